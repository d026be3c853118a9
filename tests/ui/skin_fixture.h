// A temporary device root for skin and settings tests, with helpers to write skin folders and to copy
// the generated skin set into the program's data folder.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class TempDeviceRoot {
 public:
  TempDeviceRoot() {
    char pattern[] = "/tmp/lectoria-ui-XXXXXX";
    root = mkdtemp(pattern);
    setenv("LECTORIA_DEVICE_ROOT", root.c_str(), 1);
    data = root / "Program Files" / "Pagoro" / "Lectoria";
    fs::create_directories(data);
  }
  ~TempDeviceRoot() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const fs::path& relative, const std::string& bytes) const {
    fs::path p = data / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& relative) const {
    std::ifstream in(data / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The generated skin set of the build, copied into the data folder.
  void CopyGeneratedSkins() const {
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  fs::path root;
  fs::path data;
};

// The device path of the data folder.
inline const char16_t* DataFolder() { return u"\\Program Files\\Pagoro\\Lectoria"; }

// Writes a solid-colour RGBA PNG of the given size (libpng).
void WriteSolidPng(const fs::path& file, int width, int height, uint32_t rgb);
