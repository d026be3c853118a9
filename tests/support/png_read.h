// Reading PNG files back in tests (shots and dumps): 8-bit RGB pixels, row by row.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};

// False when the file is missing or not a PNG.
bool ReadPng(const std::string& path, RgbImage* out);

}  // namespace testsupport
