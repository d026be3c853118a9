// Generated comic chapters of the demo catalogue (猫咪侦探社, M2001).
#include "tools/portal/demo_comics.h"

#include "tools/fixtures/qx_builder.h"

namespace portal_tool {

// Generates three comic chapters, stores each in the portal as the reply for "/files/<id>.cmc" and
// returns those paths in table order. A result code of -1 keeps the result-code header off these
// answers. The second chapter stays 240x320 whatever size is passed in.
std::vector<std::string> AddDemoComics(LocalPortal& portal, int width, int height) {
  const struct {
    const char* id;
    fixtures::QxComic comic;
  } chapters[] = {
      {"M2001001", fixtures::DemoComic(5, width, height)},
      {"M2001002", fixtures::DemoComic(4, 240, 320)},
      {"M2001003", fixtures::TransitionComic({7, 17, 55, 68, 90, 59}, width, height, 8)},
  };
  std::vector<std::string> paths;
  for (const auto& c : chapters) {
    Reply reply;
    reply.resultCode = -1;
    reply.body = fixtures::BuildComic(c.comic);
    reply.headers.emplace_back("Content-Type", "application/octet-stream");
    std::string path = std::string("/files/") + c.id + ".cmc";
    portal.SetReply(path, std::move(reply));
    paths.push_back(path);
  }
  return paths;
}

}  // namespace portal_tool
