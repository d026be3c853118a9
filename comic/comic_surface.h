// The comic engine's drawing surfaces: 16-bit RGB565 pixel blocks with clipped copies (both the source
// and the destination rectangle clipped, shifting together), solid fills and the nearest-neighbour
// stretched copy of the squeeze and zoom transitions.
#pragma once
#include <cstdint>

#include "host/bitmap.h"

class CComicSurface {
 public:
  // Null when the size is not positive, too large or memory runs out.
  static CComicSurface* Create(int width, int height);
  ~CComicSurface();
  CComicSurface(const CComicSurface&) = delete;
  CComicSurface& operator=(const CComicSurface&) = delete;

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  uint16_t* Row(int y) { return m_pBits + static_cast<intptr_t>(y) * m_nWidth; }
  const uint16_t* Row(int y) const { return m_pBits + static_cast<intptr_t>(y) * m_nWidth; }
  uint16_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, uint16_t v) { Row(y)[x] = v; }

  // Fills (left, top, right, bottom), right and bottom exclusive, clipped to the surface.
  void Fill(int left, int top, int right, int bottom, uint16_t colour);
  void FillAll(uint16_t colour) { Fill(0, 0, m_nWidth, m_nHeight, colour); }
  // The surface as a bitmap description (for PNG output and painting).
  host::HostBitmap AsBitmap();

 private:
  CComicSurface(int w, int h, uint16_t* bits) : m_nWidth(w), m_nHeight(h), m_pBits(bits) {}
  int m_nWidth, m_nHeight;
  uint16_t* m_pBits;
};

// Copies the rectangle (sx, sy, w, h) of src to (dx, dy) of dst, clipped to both surfaces.
void ComicBlit(CComicSurface* dst, int dx, int dy, int w, int h, const CComicSurface* src, int sx, int sy);
// The same onto a 16-bit host bitmap (the back buffer).
void ComicBlitToBitmap(host::HostBitmap* dst, int dx, int dy, int w, int h, const CComicSurface* src, int sx, int sy);
// Nearest-neighbour copy of the source rectangle into the destination rectangle: destination column i
// takes source column sx + i * sw / dw, row j source row sy + j * sh / dh. Nothing when a size is not
// positive; destination columns stop at the scratch width (the view width).
void ComicStretchCopy(CComicSurface* dst, int dx, int dy, int dw, int dh, const CComicSurface* src, int sx, int sy,
                      int sw, int sh);
// One stretched copy's rectangles and source, as ComicStretchCopy takes them.
struct tagComicStretch {
  int dx, dy, dw, dh;
  const CComicSurface* src;
  int sx, sy, sw, sh;
};
// Two stretched copies into one destination, with the result of one done after the other. When they
// neither overlap nor read the destination, their rows are interleaved: more reads are in flight.
void ComicStretchCopyPair(CComicSurface* dst, const tagComicStretch& first, const tagComicStretch& second);
// Tests run the stretched copy on each of its row paths in turn: 0 pixel by pixel, 1 at most the
// 128-bit shuffles, 2 (the default) whatever the processor has and LECTORIA_FAST_PATHS allows.
void LimitComicStretchForTest(int level);

// A GDI colour 0x00BBGGRR as RGB565.
uint16_t ComicColor565(uint32_t colorRef);
