// A tiny PNG writer for pictures the tests leave for a person to look at: RGB565 or 24-bit (B, G, R)
// rows in, an 8-bit RGB PNG out (zlib for the compression and the checksums).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
  };
  auto chunk = [&](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
  };
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), rgb.begin() + size_t(y) * width * 3, rgb.begin() + size_t(y + 1) * width * 3);
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
  packed.resize(packedSize);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, uint32_t(width));
  put32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

// Pixels of a bitmap-like buffer (16: RGB565 words; else B, G, R bytes) as RGB bytes.
inline std::vector<uint8_t> ToRgb(const uint8_t* bits, int width, int height, int depth, int stride) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + size_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      if (depth == 16) {
        const uint16_t v = uint16_t(row[x * 2] | (row[x * 2 + 1] << 8));
        const int r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
        rgb.push_back(uint8_t((r << 3) | (r >> 2)));
        rgb.push_back(uint8_t((g << 2) | (g >> 4)));
        rgb.push_back(uint8_t((b << 3) | (b >> 2)));
      } else {
        rgb.push_back(row[x * 3 + 2]);
        rgb.push_back(row[x * 3 + 1]);
        rgb.push_back(row[x * 3]);
      }
    }
  }
  return rgb;
}
