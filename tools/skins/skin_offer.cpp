// The skins the local portal offers for download: for every skins root of the generated set, two
// recoloured copies of its default skin ("青竹" and "暖阳"), written as skin packages to
// <output>/<skins root>/jade.skn and amber.skn. Only the colour table changes; the pictures stay.
// Usage: lectoria-skin-offer <generated skins folder> <output folder>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "skin_package.h"

namespace fs = std::filesystem;

namespace {

uint32_t Blend(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return out;
}

// Recolours one RGB value; the variant keeps dark texts dark and light grounds light.
uint32_t Recolour(uint32_t rgb, bool amber) {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int nr, ng, nb;
  if (amber) {
    nr = std::max(r, b), ng = g * 9 / 10, nb = std::min(r, b) * 6 / 10;
  } else {
    nr = r * 7 / 10, ng = std::max(g, b), nb = (r + b) / 2 * 8 / 10;
  }
  return Blend(rgb, static_cast<uint32_t>((nr << 16) | (ng << 8) | nb));
}

uint32_t SwapRB(uint32_t v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

// Rewrites the colour table lines: <Color name="i" value="XXXXXX"/>  <!-- use, BGR|RGB -->
bool RecolourConfig(const fs::path& file, bool amber) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
    pos = end == std::string::npos ? text.size() : end + 1;
    size_t v = line.find("<Color ");
    size_t at = line.find("value=\"");
    if (v != std::string::npos && at != std::string::npos && at + 13 <= line.size()) {
      uint32_t stored = static_cast<uint32_t>(std::stoul(line.substr(at + 7, 6), nullptr, 16));
      bool bgr = line.find(", BGR") != std::string::npos;
      uint32_t rgb = bgr ? SwapRB(stored) : stored;
      uint32_t now = Recolour(rgb, amber);
      char buf[8];
      std::snprintf(buf, sizeof buf, "%06X", bgr ? SwapRB(now) : now);
      line.replace(at + 7, 6, buf);
    }
    out += line;
  }
  std::ofstream o(file, std::ios::binary);
  o << out;
  return static_cast<bool>(o);
}

}  // namespace

int main(int argc, char** argv) {
  // An option such as --help is never taken for a folder name.
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::fprintf(stderr, "usage: %s <generated skins folder> <output folder>\n", argv[0]);
    return 2;
  }
  fs::path skins = argv[1], outRoot = argv[2];
  fs::path work = outRoot / "work";
  std::error_code ec;
  for (const auto& root : fs::directory_iterator(skins)) {
    if (!root.is_directory() || !fs::exists(root.path() / "default")) continue;
    for (bool amber : {false, true}) {
      fs::path copy = work / root.path().filename() / (amber ? "amber" : "jade");
      fs::remove_all(copy, ec);
      fs::create_directories(copy);
      fs::copy(root.path() / "default", copy, fs::copy_options::recursive);
      for (const auto& f : fs::directory_iterator(copy))
        if (f.path().extension() == ".xml" && !RecolourConfig(f.path(), amber)) {
          std::fprintf(stderr, "skin offer: cannot write %s\n", f.path().c_str());
          return 1;
        }
      fs::path package = outRoot / root.path().filename() / (amber ? "amber.skn" : "jade.skn");
      fs::create_directories(package.parent_path());
      std::string error = PackSkinFolder(copy, package);
      if (!error.empty()) {
        std::fprintf(stderr, "skin offer: %s\n", error.c_str());
        return 1;
      }
    }
  }
  fs::remove_all(work, ec);
  std::ofstream(outRoot / "offer.stamp") << "generated\n";
  return 0;
}
