// A small 16-bit canvas for the text and shape tests, with a view of it as rows of characters:
// '#' where a pixel differs from the white background, '.' elsewhere.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/bitmap.h"

struct TextCanvas {
  TextCanvas(int width, int height, int depth = 16)
      : bytes(size_t(height) * size_t(RowBytes(width, depth)), 0xFF) {
    bitmap.bits = bytes.data();
    bitmap.width = width;
    bitmap.height = height;
    bitmap.depth = depth;
    bitmap.strideBytes = RowBytes(width, depth);
  }
  static int RowBytes(int width, int depth) { return ((width * (depth == 16 ? 2 : 3)) + 3) & ~3; }

  uint16_t Pixel16(int x, int y) const {
    const uint8_t* p = bytes.data() + size_t(y) * bitmap.strideBytes + size_t(x) * 2;
    return uint16_t(p[0] | (p[1] << 8));
  }
  bool Touched(int x, int y) const {
    int bpp = bitmap.depth == 16 ? 2 : 3;
    const uint8_t* p = bytes.data() + size_t(y) * bitmap.strideBytes + size_t(x) * bpp;
    for (int k = 0; k < bpp; ++k)
      if (p[k] != 0xFF) return true;
    return false;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
      std::string row;
      for (int x = 0; x < bitmap.width; ++x) row += Touched(x, y) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  // Rows with trailing '.' removed and trailing empty rows dropped: compact expectations.
  std::vector<std::string> Ink() const {
    std::vector<std::string> rows = Rows();
    for (std::string& r : rows) r.erase(r.find_last_not_of('.') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  std::vector<uint8_t> bytes;
  host::HostBitmap bitmap;
};
