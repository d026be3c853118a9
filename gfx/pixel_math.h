// Pixel and colour arithmetic shared by the software drawing of the engine: the two colour orders,
// RGB565 unpacking and packing, and the transparency blend whose weight is that of the old pixel.
// Each drawing operation keeps its own weight range and skip rules; only these exact formulas are shared.
#pragma once
#include <cstdint>
#include <cstring>

namespace glintor {

inline int C0(uint32_t c) { return static_cast<int>(c & 0xFF); }
inline int C1(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int C2(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// GDI colour order (0x00BBGGRR on the back buffer): c0 goes to the high field.
inline uint16_t GdiTo565(uint32_t c) {
  return static_cast<uint16_t>(((C0(c) & 0xF8) << 8) | ((C1(c) & 0xFC) << 3) | (C2(c) >> 3));
}
// RGB colour order (0x00RRGGBB on the back buffer): c2 goes to the high field.
inline uint16_t RgbTo565(uint32_t c) {
  return static_cast<uint16_t>(((C2(c) & 0xF8) << 8) | ((C1(c) & 0xFC) << 3) | (C0(c) >> 3));
}

// 8-bit components of a 565 pixel; the low bits stay zero.
inline int High(uint16_t v) { return (v >> 8) & 0xF8; }
inline int Middle(uint16_t v) { return (v >> 3) & 0xFC; }
inline int Low(uint16_t v) { return (v << 3) & 0xFF; }
inline uint16_t Pack565(int high, int middle, int low) {
  return static_cast<uint16_t>(((high & 0xF8) << 8) | ((middle & 0xFC) << 3) | ((low & 0xFF) >> 3));
}

// Transparency blend of a new component c into an old component o with the old pixel's weight t:
// 0 gives c, 256 gives o. Computed wide so that an out-of-range weight cannot overflow; the result is
// stored as a byte.
inline uint8_t Blend(int c, int o, int t) {
  int64_t r;
  if (c > o) {
    r = c - ((static_cast<int64_t>(c - o) * t) >> 8);
  } else {
    r = c + ((static_cast<int64_t>(o - c) * t) >> 8);
  }
  return static_cast<uint8_t>(r);
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Padded(int width) { return (width + 3) & ~3; }

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace glintor
