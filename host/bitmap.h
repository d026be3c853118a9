// A bitmap that GDI-style drawing selects: the pixel buffer of the back buffer (or of an image) with its
// geometry. The graphics engine keeps one as its "bitmap handle" and draws text and GDI shapes into it.
#pragma once
#include <cstdint>

namespace host {

struct HostBitmap {
  uint8_t* bits = nullptr;   // first pixel of the top row
  int width = 0;
  int height = 0;
  int depth = 0;             // bits per pixel: 16 (RGB565) or 24 (B, G, R)
  int strideBytes = 0;       // bytes from one row to the next
};

}  // namespace host
