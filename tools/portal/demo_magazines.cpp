// Generated magazines of the demo catalogue.
#include "tools/portal/demo_magazines.h"

#include "tools/fixtures/ql_builder.h"

namespace portal_tool {

// Builds one magazine per table row from its title and page count, stores it in the portal as the
// reply for "/files/<id>.ql" and returns the paths in table order. The bytes live in the portal's
// reply map, so no fixture file is needed.
std::vector<std::string> AddDemoMagazines(LocalPortal& portal) {
  struct Issue {
    const char* id;
    const char* title;
    int pages;
  };
  const Issue issues[] = {{"Z3001", "海风月刊", 8}, {"Z3002", "城市生活", 4}, {"Z3003", "旅行家", 5},
                         {"Z3006", "城市生活", 3}};
  std::vector<std::string> paths;
  for (const Issue& issue : issues) {
    fixtures::DemoMagazineOptions o;
    o.title = issue.title;
    o.pages = issue.pages;
    Reply reply;
    reply.resultCode = -1;
    reply.body = fixtures::MakeDemoMagazine(o);
    reply.headers.emplace_back("Content-Type", "application/octet-stream");
    std::string path = std::string("/files/") + issue.id + ".ql";
    portal.SetReply(path, std::move(reply));
    paths.push_back(path);
  }
  return paths;
}

}  // namespace portal_tool
