// Host settings. The program has no command-line options: everything host-side comes from the
// environment (LECTORIA_*), read once at start and checked, with a clear message for a bad value.
#pragma once
#include <string>
#include <vector>

namespace host {

struct HostConfig {
  int width = 240;               // LECTORIA_SCREEN, one of the nine supported sizes
  int height = 320;
  int zoom = 1;                  // LECTORIA_ZOOM, whole-number window magnification 1..8
  bool headless = false;         // LECTORIA_HEADLESS (default: headless when there is no display)
  std::string deviceRoot;        // LECTORIA_DEVICE_ROOT (resolved, see host/paths.h)
  std::string font;              // LECTORIA_FONT: a font file; empty for the default font
  std::string portal;            // LECTORIA_PORTAL: portal base address, e.g. http://127.0.0.1:8080
  std::vector<std::string> cards;  // LECTORIA_CARDS: storage-card folders inside the device root
  std::string script;            // LECTORIA_SCRIPT: headless event script
  std::string shots;             // LECTORIA_SHOTS: folder for the script's shots (default ".")
};

// The nine screen sizes the layout knows.
struct ScreenSize {
  int width, height;
};
extern const ScreenSize kScreenSizes[9];
bool IsSupportedScreen(int width, int height);

// Reads the environment into config. False with a one-line message naming the variable when a
// value is refused.
bool LoadHostConfig(HostConfig* config, std::string* error);

}  // namespace host
