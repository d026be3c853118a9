// lectoria-portal: the local portal as a program, for the main job and for trying the client by hand.
// Usage: lectoria-portal [--port N] [--host ADDR] [--fixtures DIR] [--journal FILE] [--gzip]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "tools/portal/demo_magazines.h"
#include "tools/portal/local_portal.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::fprintf(stderr,
               "usage: lectoria-portal [--port N] [--host ADDR] [--fixtures DIR] [--journal FILE] [--gzip]\n"
               "  --port N        port to listen on (default 8080; 0 picks a free one)\n"
               "  --host ADDR     address to listen on (default 127.0.0.1)\n"
               "  --fixtures DIR  fixture folder (default: the built-in demo fixtures)\n"
               "  --journal FILE  append every request as a JSON line to FILE\n"
               "  --gzip          gzip every portal reply\n");
}
}  // namespace

int main(int argc, char** argv) {
  int port = 8080;
  std::string host = "127.0.0.1";
  std::string fixtures = portal_tool::LocalPortal::DefaultFixtureDir();
  std::string journal;
  bool gzip = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
    } else if (arg == "--gzip") {
      gzip = true;
    } else {
      Usage();
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }

  portal_tool::LocalPortal portal(fixtures);
  portal.SetJournalFile(journal);
  portal.SetGzipAll(gzip);
  AddDemoMagazines(portal);
  int bound = portal.Start(port, host);
  if (bound < 0) {
    std::fprintf(stderr, "lectoria-portal: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("lectoria-portal: listening on %s (fixtures %s)\n", portal.PortalUrl().c_str(), fixtures.c_str());
  std::fflush(stdout);
  while (!g_stop) ::usleep(100 * 1000);
  portal.Stop();
  return 0;
}
