// lectoria-portal: the local portal as a program, for the main job and for trying the client by hand.
// Usage: lectoria-portal [--port N] [--host ADDR] [--fixtures DIR] [--journal FILE] [--gzip] [--no-ranges]
//                        [--skins DIR --screen WxH]
// Besides its fixtures it serves generated comics at /content/comic/demo<N>.qx.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "tools/fixtures/package_writer.h"
#include "tools/fixtures/qx_builder.h"
#include "tools/portal/demo_comics.h"
#include "tools/portal/demo_magazines.h"
#include "tools/portal/local_portal.h"

namespace {
// The handler below may do little more than set this flag, as stopping the portal waits for a
// thread and is no work for a signal handler. The main thread polls the flag every 100 ms and does
// the stopping itself.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::fprintf(stderr,
               "usage: lectoria-portal [--port N] [--host ADDR] [--fixtures DIR] [--journal FILE] [--gzip] [--no-ranges]\n"
               "  --port N        port to listen on (default 8080; 0 picks a free one)\n"
               "  --host ADDR     address to listen on (default 127.0.0.1)\n"
               "  --fixtures DIR  fixture folder (default: the built-in demo fixtures)\n"
               "  --journal FILE  append every request as a JSON line to FILE\n"
               "  --gzip          gzip every portal reply\n"
               "  --no-ranges     answer ranged content requests with 200 and the whole file\n"
               "  --skins DIR     the generated skin packages on offer (one folder per skins root)\n"
               "  --screen WxH    the client's screen size, which picks the skins root (default 240x320)\n"
               "  --slow-books MS the demo package books stop halfway for MS milliseconds (a running download)\n");
}
}  // namespace

// Runs in a fixed order: read the options, set up the portal, start it, then wait for a signal.
// Exit status is 0 after a normal stop or a help request, 1 when the address cannot be listened
// on, and 2 for bad usage.
int main(int argc, char** argv) {
  int port = 8080;
  std::string host = "127.0.0.1";
  std::string fixtures = portal_tool::LocalPortal::DefaultFixtureDir();
  std::string journal;
  bool gzip = false;
  bool noRanges = false;
  std::string skins;
  int width = 240, height = 320;
  int slowBooks = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the current option and moves i onto it, so the loop does not read
    // the value as an option of its own. A missing value ends the program here with status 2.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lectoria-portal: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      port = std::atoi(value("--port"));
    } else if (arg == "--host") {
      host = value("--host");
    } else if (arg == "--fixtures") {
      fixtures = value("--fixtures");
    } else if (arg == "--journal") {
      journal = value("--journal");
    } else if (arg == "--skins") {
      skins = value("--skins");
    } else if (arg == "--screen") {
      // Both numbers must convert: "480x800" gives 480 and 800, while "480" converts only one and
      // ends with the usage text.
      if (std::sscanf(value("--screen"), "%dx%d", &width, &height) != 2) {
        Usage();
        return 2;
      }
    } else if (arg == "--gzip") {
      gzip = true;
    } else if (arg == "--no-ranges") {
      noRanges = true;
    } else if (arg == "--slow-books") {
      slowBooks = std::atoi(value("--slow-books"));
    } else {
      Usage();
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }

  // All replies and settings are in place before Start, so the first request already sees the
  // complete setup.
  portal_tool::LocalPortal portal(fixtures);
  portal.SetJournalFile(journal);
  portal.SetGzipAll(gzip);
  portal.SetIgnoreRanges(noRanges);
  // Generated comics: a long one for the two common screens, and one with every page transition.
  const struct {
    const char* path;
    fixtures::QxComic comic;
  } comics[] = {
      {"/content/comic/demo1.qx", fixtures::DemoComic(8, 240, 320)},
      {"/content/comic/demo2.qx", fixtures::DemoComic(8, 480, 800)},
      {"/content/comic/transitions.qx",
       fixtures::TransitionComic({7, 17, 55, 68, 90, 59, 129, 119, 87, 13, 94, 141, 109, 50, 127, 51, 53, 95, 146},
                                 240, 320, 8)},
  };
  for (const auto& c : comics) {
    portal_tool::Reply reply;
    // These are plain files, not portal operations, so the answer carries no result-code header.
    reply.resultCode = -1;
    reply.body = fixtures::BuildComic(c.comic);
    portal.SetReply(c.path, reply);
  }
  if (!skins.empty()) portal.SetSkinOffer(skins, width, height);
  // Without the option these two paths get no reply here, since a set reply would win over the
  // fixture files.
  if (slowBooks > 0) {
    const struct {
      const char* path;
      fixtures::PackageBook book;
    } books[] = {{"/files/B1003.rm", fixtures::SampleBook(1, "纸船与河流")},
                 {"/files/B1004.rm", fixtures::SampleBook(2, "青石巷")}};
    for (const auto& b : books) {
      portal_tool::Reply reply;
      reply.resultCode = -1;
      reply.body = fixtures::WritePackage(b.book);
      // Half of the package goes out, then the pause, then the rest: with 5000 a client sees an
      // unfinished download for five seconds.
      reply.faults.stallMs = slowBooks;
      portal.SetReply(b.path, reply);
    }
  }
  AddDemoMagazines(portal);
  AddDemoComics(portal, width, height);
  int bound = portal.Start(port, host);
  if (bound < 0) {
    std::fprintf(stderr, "lectoria-portal: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  // Installed only once the portal listens; until then either signal ends the program in the
  // default way.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("lectoria-portal: listening on %s (fixtures %s)\n", portal.PortalUrl().c_str(), fixtures.c_str());
  // Output to a pipe or file is buffered, so a script waiting for this line to learn the port
  // would otherwise not see it.
  std::fflush(stdout);
  while (!g_stop) ::usleep(100 * 1000);
  // Stopping wakes stalled answers, so a long --slow-books pause does not hold up the exit.
  portal.Stop();
  return 0;
}
