// Device paths: the program names files with backslash paths rooted in the phone's file system; here
// they live in one device-root folder. The mapping refuses anything that would leave that folder and
// finds names case-insensitively, as the phone's file system did.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/PalInternal.h"

namespace pal_internal {

std::string DeviceRoot() {
  const char* root = std::getenv("LECTORIA_DEVICE_ROOT");
  std::string r;
  if (root && *root) {
    r = root;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    r = std::string(xdg) + "/lectoria";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    r = std::string(home) + "/.local/share/lectoria";
  } else {
    r = "/tmp/lectoria";
  }
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// The name as it exists in dir: the exact name when present, else the first case-insensitive match
// in name order, else the name as given (for files about to be created).
std::string ResolveComponent(const std::string& dir, const std::string& name) {
  struct stat st;
  std::string exact = dir + "/" + name;
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return name;
  std::string best;
  while (dirent* e = readdir(d)) {
    if (EqualsIgnoringCase(name, e->d_name) && (best.empty() || best > e->d_name)) best = e->d_name;
  }
  closedir(d);
  return best.empty() ? name : best;
}

}  // namespace

bool MapPath(const char16_t* devicePath, std::string& out) {
  if (!devicePath || !devicePath[0]) return false;
  size_t n = 0;
  while (devicePath[n]) ++n;
  std::string utf8;
  EncodeUtf8(devicePath, n, utf8);
  if (utf8.find(':') != std::string::npos) return false;  // drive names and streams
  if (utf8.find('\0') != std::string::npos) return false;

  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= utf8.size()) {
    size_t sep = utf8.find_first_of("\\/", pos);
    if (sep == std::string::npos) sep = utf8.size();
    std::string part = utf8.substr(pos, sep - pos);
    pos = sep + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;  // above the device root
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string path = DeviceRoot();
  for (const std::string& part : parts) path += "/" + ResolveComponent(path, part);
  out = path;
  return true;
}

}  // namespace pal_internal
