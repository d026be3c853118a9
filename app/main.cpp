// Lectoria's entry point: reads the host settings from the environment (the program has no
// command-line options), refuses a screen size the layout does not know, and runs the program.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "host/config.h"
#include "host/paths.h"
#include "host/skin_install.h"
#include "host/text.h"
#include "platform/pal.h"
#include "platform/screen_metrics.h"
#include "app/reader_app.h"

int main(int argc, char** argv) {
  host::HostConfig config;
  std::string error;
  if (!host::LoadHostConfig(&config, &error)) {
    std::fprintf(stderr, "lectoria: %s\n", error.c_str());
    return 2;
  }
  if (!IsSupportedScreenSize(config.width, config.height)) {
    std::fprintf(stderr, "lectoria: screen %dx%d is not one of the supported sizes\n", config.width, config.height);
    return 2;
  }
  umask(077);                      // the program's folders are 0700 and its files 0600
  std::signal(SIGPIPE, SIG_IGN);   // a peer that hangs up is a failed write, not the end of the program
  if (!host::EnsureDeviceRoot()) {
    std::fprintf(stderr, "lectoria: cannot create the device root %s\n", config.deviceRoot.c_str());
    return 2;
  }

  // The first start on a device root installs the skins generated with the program.
  {
    char16_t folder[PAL_MAX_PATH];
    std::string programFolder;
    if (PalGetAppFolder(folder, PAL_MAX_PATH) && host::MapPath(folder, &programFolder)) {
      std::string generated = host::FindGeneratedSkins();
      if (!generated.empty() && host::InstallGeneratedSkins(generated, programFolder) < 0)
        std::fprintf(stderr, "lectoria: the skins in %s could not be installed in %s\n", generated.c_str(),
                     programFolder.c_str());
    }
  }

  // Arguments are not options; they are only the text handed to a running instance.
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  std::u16string commandLine = host::Utf8ToUtf16(line);

  SetMainAppFactory(&CReaderApp::Create);
  tagEntryOptions options;
  options.nWidth = config.width;
  options.nHeight = config.height;
  options.nZoom = config.zoom;
  options.bHeadless = config.headless;
  options.bSingleInstance = true;
  if (config.headless && !config.script.empty()) {
    int code = LectoriaScriptMain(options, commandLine.c_str(), config.script, config.shots.empty() ? "." : config.shots,
                                  &error);
    if (!error.empty()) std::fprintf(stderr, "lectoria: %s\n", error.c_str());
    return code;
  }
  EndOnSignals();
  return LectoriaMain(options, commandLine.c_str());
}
