// Reading and checking the LECTORIA_* environment variables.
#include "host/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/paths.h"

namespace host {

const ScreenSize kScreenSizes[9] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                                    {480, 640}, {480, 720}, {480, 800}, {800, 480}};

// The order counts: 240x400 is in the table, but 400x240 is not.
bool IsSupportedScreen(int width, int height) {
  for (const ScreenSize& s : kScreenSizes) {
    if (s.width == width && s.height == height) return true;
  }
  return false;
}

namespace {

// A variable set to an empty text counts as unset, so its default applies.
const char* Env(const char* name) {
  const char* v = getenv(name);
  return v && *v ? v : nullptr;
}

// The whole text must be a number: "2x" fails on the rest, an empty text on the missing digits.
// errno is cleared first because strtol reports overflow through it and does not reset it. On
// failure *out is untouched.
bool ParseInt(const char* text, int low, int high, int* out) {
  char* stop = nullptr;
  errno = 0;
  long v = strtol(text, &stop, 10);
  if (stop == text || *stop || errno || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool IsFolder(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Values are gathered in a local c and copied out at the end, so a refused value leaves *config as
// it was. The first bad variable ends the reading.
bool LoadHostConfig(HostConfig* config, std::string* error) {
  HostConfig c;
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };

  if (const char* screen = Env("LECTORIA_SCREEN")) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The fourth conversion catches trailing text: "240x320" converts three items, while
    // "240x320p" converts four and is refused.
    if (sscanf(screen, "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || !IsSupportedScreen(w, h)) {
      std::string list;
      for (const ScreenSize& s : kScreenSizes) list += (list.empty() ? "" : ", ") + std::to_string(s.width) + "x" + std::to_string(s.height);
      return fail(std::string("LECTORIA_SCREEN=") + screen + " is not a supported screen size; use one of " + list);
    }
    c.width = w;
    c.height = h;
  }

  // This must come after the screen size is read. Both limits have to hold: 320x480 gets 2, while
  // 800x480 gets 1.
  c.zoom = (c.width <= 320 && c.height <= 480) ? 2 : 1;
  if (const char* zoom = Env("LECTORIA_ZOOM")) {
    if (!ParseInt(zoom, 1, 8, &c.zoom)) return fail(std::string("LECTORIA_ZOOM=") + zoom + " must be a whole number from 1 to 8");
  }

  if (const char* headless = Env("LECTORIA_HEADLESS")) {
    std::string h = headless;
    if (h == "1" || h == "yes" || h == "true") {
      c.headless = true;
    } else if (h == "0" || h == "no" || h == "false") {
      c.headless = false;
    } else {
      return fail("LECTORIA_HEADLESS=" + h + " must be 1 or 0");
    }
  } else {
    // Without an explicit setting, either display variable is enough for a window.
    c.headless = !Env("DISPLAY") && !Env("WAYLAND_DISPLAY");
  }

  c.deviceRoot = DeviceRoot();
  // The empty check comes first, so that the first character is looked at only when there is one.
  if (c.deviceRoot.empty() || c.deviceRoot[0] != '/') {
    return fail("LECTORIA_DEVICE_ROOT=" + c.deviceRoot + " must be an absolute path");
  }

  if (const char* font = Env("LECTORIA_FONT")) {
    if (access(font, R_OK) != 0) return fail(std::string("LECTORIA_FONT=") + font + " is not a readable font file");
    c.font = font;
  }

  if (const char* portal = Env("LECTORIA_PORTAL")) {
    std::string p = portal;
    if (p.compare(0, 7, "http://") != 0 && p.compare(0, 8, "https://") != 0) {
      return fail("LECTORIA_PORTAL=" + p + " must be an http:// or https:// address");
    }
    while (!p.empty() && p.back() == '/') p.pop_back();
    c.portal = p;
  }

  if (const char* cards = Env("LECTORIA_CARDS")) {
    // Folder names inside the device root, separated by ':'.
    std::string list = cards;
    size_t pos = 0;
    // Running up to and including the size lets the last name through: there end becomes the size
    // and pos goes one past it, which ends the loop. "A::B" gives A and B, as empty names are
    // skipped.
    while (pos <= list.size()) {
      size_t end = list.find(':', pos);
      if (end == std::string::npos) end = list.size();
      std::string name = list.substr(pos, end - pos);
      pos = end + 1;
      if (name.empty()) continue;
      // A separator or a dot name could lead out of the device root, so only plain names pass.
      if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        return fail("LECTORIA_CARDS: \"" + name + "\" must be a folder name inside the device root");
      }
      c.cards.push_back(name);
    }
  } else if (IsFolder(c.deviceRoot + "/Storage Card")) {
    // This default applies only when LECTORIA_CARDS is unset; a value of ":" therefore gives no
    // cards at all.
    c.cards.push_back("Storage Card");
  }

  if (const char* script = Env("LECTORIA_SCRIPT")) {
    if (access(script, R_OK) != 0) return fail(std::string("LECTORIA_SCRIPT=") + script + " is not a readable file");
    c.script = script;
  }
  c.shots = Env("LECTORIA_SHOTS") ? Env("LECTORIA_SHOTS") : ".";

  *config = c;
  return true;
}

}  // namespace host
