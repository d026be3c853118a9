// Comic drawing surfaces and their copies.
#include "comic/comic_surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "host/imaging.h"

CComicSurface* CComicSurface::Create(int width, int height) {
  if (width <= 0 || height <= 0 || !host::IsPictureSizeAllowed(width, height)) return nullptr;
  uint16_t* bits = new (std::nothrow) uint16_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
  if (!bits) return nullptr;
  std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
  CComicSurface* s = new (std::nothrow) CComicSurface(width, height, bits);
  if (!s) delete[] bits;
  return s;
}

CComicSurface::~CComicSurface() { delete[] m_pBits; }

void CComicSurface::Fill(int left, int top, int right, int bottom, uint16_t colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_nWidth);
  bottom = std::min(bottom, m_nHeight);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, colour);
}

host::HostBitmap CComicSurface::AsBitmap() {
  host::HostBitmap b;
  b.bits = reinterpret_cast<uint8_t*>(m_pBits);
  b.width = m_nWidth;
  b.height = m_nHeight;
  b.depth = 16;
  b.strideBytes = m_nWidth * 2;
  return b;
}

namespace {

// Clips a copy of (w, h) from (sx, sy) in a source of sw x sh to (dx, dy) in a destination of dw x dh.
bool ClipCopy(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int srcW, int srcH, int dstW, int dstH) {
  if (*w <= 0 || *h <= 0) return false;
  int64_t x0 = *sx, y0 = *sy, x1 = static_cast<int64_t>(*sx) + *w, y1 = static_cast<int64_t>(*sy) + *h;
  int64_t u = *dx, v = *dy;
  if (x0 < 0) { u -= x0; x0 = 0; }
  if (y0 < 0) { v -= y0; y0 = 0; }
  x1 = std::min<int64_t>(x1, srcW);
  y1 = std::min<int64_t>(y1, srcH);
  // Destination clip, shifting the source along.
  if (u < 0) { x0 -= u; u = 0; }
  if (v < 0) { y0 -= v; v = 0; }
  if (u + (x1 - x0) > dstW) x1 = x0 + (dstW - u);
  if (v + (y1 - y0) > dstH) y1 = y0 + (dstH - v);
  if (x1 <= x0 || y1 <= y0) return false;
  *sx = static_cast<int>(x0);
  *sy = static_cast<int>(y0);
  *w = static_cast<int>(x1 - x0);
  *h = static_cast<int>(y1 - y0);
  *dx = static_cast<int>(u);
  *dy = static_cast<int>(v);
  return true;
}

}  // namespace

void ComicBlit(CComicSurface* dst, int dx, int dy, int w, int h, const CComicSurface* src, int sx, int sy) {
  if (!dst || !src) return;
  if (!ClipCopy(&dx, &dy, &w, &h, &sx, &sy, src->Width(), src->Height(), dst->Width(), dst->Height())) return;
  const size_t bytes = static_cast<size_t>(w) * 2;
  if (dst == src && dy > sy) {
    for (int y = h - 1; y >= 0; --y) std::memmove(dst->Row(dy + y) + dx, src->Row(sy + y) + sx, bytes);
  } else {
    for (int y = 0; y < h; ++y) std::memmove(dst->Row(dy + y) + dx, src->Row(sy + y) + sx, bytes);
  }
}

void ComicBlitToBitmap(host::HostBitmap* dst, int dx, int dy, int w, int h, const CComicSurface* src, int sx,
                       int sy) {
  if (!dst || !dst->bits || dst->depth != 16 || !src) return;
  if (!ClipCopy(&dx, &dy, &w, &h, &sx, &sy, src->Width(), src->Height(), dst->width, dst->height)) return;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = dst->bits + static_cast<size_t>(dy + y) * static_cast<size_t>(dst->strideBytes) +
                   static_cast<size_t>(dx) * 2;
    std::memcpy(row, src->Row(sy + y) + sx, static_cast<size_t>(w) * 2);
  }
}

void ComicStretchCopy(CComicSurface* dst, int dx, int dy, int dw, int dh, const CComicSurface* src, int sx, int sy,
                      int sw, int sh) {
  if (!dst || !src || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Columns go through a scratch as wide as the view: columns at or past it are never copied.
  const int W = dst->Width(), H = dst->Height();
  const int cols = std::min(dw, W);
  std::vector<int> srcCol(static_cast<size_t>(cols));
  int first = -1, last = -1;
  for (int i = 0; i < cols; ++i) {
    srcCol[i] = sx + static_cast<int>(static_cast<int64_t>(i) * sw / dw);
    const int x = dx + i;
    if (x < 0 || x >= W || srcCol[i] < 0 || srcCol[i] >= src->Width()) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return;
  for (int j = 0; j < dh; ++j) {
    const int y = dy + j;
    if (y < 0) continue;
    if (y >= H) break;
    const int sr = sy + static_cast<int>(static_cast<int64_t>(j) * sh / dh);
    if (sr < 0 || sr >= src->Height() || sr >= sy + sh) continue;
    const uint16_t* s = src->Row(sr);
    uint16_t* d = dst->Row(y) + dx;
    for (int i = first; i <= last; ++i) {
      const int c = srcCol[i];
      if (c >= 0 && c < src->Width() && dx + i >= 0 && dx + i < W) d[i] = s[c];
    }
  }
}

uint16_t ComicColor565(uint32_t c) {
  const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
