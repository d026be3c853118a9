// Decoding of one rectangle of a JPEG 2000 page picture at full resolution into the graphics engine's
// 24-bit image layout: rows of the width rounded up to four pixels, blue, green, red, top row first.
#pragma once
#include <cstdint>

struct tagJp2Output {
  unsigned char* pData = nullptr;   // malloc'd; freed by the caller with FreeJp2Output
  int nWidth = 0;
  int nHeight = 0;
};

struct tagJp2Rect {
  int x0, y0, x1, y1;
};

void FreeJp2Output(tagJp2Output* out);

class CJp2TileDecoder {
 public:
  // path: system code page. 1 when out holds the rectangle; 0 (data null) on any failure.
  int DecodeRegion(const char* path, uint32_t offset, const tagJp2Rect& rect, tagJp2Output* out);
  // The same from a wide device path.
  int DecodeRegionWide(const char16_t* path, uint32_t offset, const tagJp2Rect& rect, tagJp2Output* out);

  int32_t m_nWritePosition = 0;
};
