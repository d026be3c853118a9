// The skin packer's writer: writes a skin folder as a skin package (516-byte header with the total size and its
// CRC-32, then one 84-byte entry header per folder and file, each followed by its data), the format
// the program's skin installer reads. Folders come before the entries inside them.
#include "skin_package.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutBE(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
uint32_t Crc(const uint8_t* p, size_t n) { return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n))); }

}  // namespace

std::string PackSkinFolder(const fs::path& folder, const fs::path& package) {
  std::vector<fs::path> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());  // a folder sorts before its contents
  std::vector<uint8_t> pkg(516, 0);
  std::memcpy(pkg.data(), "LECTORIA SKIN PACKAGE", 21);
  for (const fs::path& p : entries) {
    std::string name = "\\" + fs::relative(p, folder).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    if (name.size() >= 64) {
      return "name too long: " + name;
    }
    bool isFolder = fs::is_directory(p);
    std::vector<uint8_t> data;
    if (!isFolder) {
      std::ifstream in(p, std::ios::binary);
      data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t at = pkg.size();
    pkg.resize(at + 84, 0);
    PutLE(pkg, at + 4, isFolder ? 5 : 1);
    std::memcpy(pkg.data() + at + 8, name.data(), name.size());
    PutLE(pkg, at + 72, static_cast<uint32_t>(data.size()));
    PutLE(pkg, at + 76, static_cast<uint32_t>(at + 84));
    PutBE(pkg, at + 80, Crc(pkg.data() + at, 84));
    pkg.insert(pkg.end(), data.begin(), data.end());
  }
  PutLE(pkg, 220, static_cast<uint32_t>(pkg.size()));
  PutBE(pkg, 224, Crc(pkg.data(), 516));
  std::ofstream out(package, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pkg.data()), static_cast<std::streamsize>(pkg.size()));
  return out ? std::string() : "cannot write " + package.string();
}
