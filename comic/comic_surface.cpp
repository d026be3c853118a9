// Comic drawing surfaces and their copies.
#include "comic/comic_surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "host/imaging.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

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
  // One row by hand, the others copied from it.
  std::fill(Row(top) + left, Row(top) + right, colour);
  const size_t bytes = static_cast<size_t>(right - left) * 2;
  for (int y = top + 1; y < bottom; ++y) std::memcpy(Row(y) + left, Row(top) + left, bytes);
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

namespace {

// Row gathering for the stretched copy. The column map is the same for every row, so it is turned once
// into byte shuffles of 8 output pixels each: a group whose 8 source pixels lie within 32 consecutive
// pixels takes one load and one shuffle per 8 source pixels it spans and one store per row; other
// groups are copied pixel by pixel. Rows are done two at a time so they share the shuffles.
struct RowGather {
  std::vector<int> vectorGroups;  // output offsets (multiples of 8) done by shuffles
  std::vector<int> groupBase;     // their first source column
  std::vector<uint8_t> masks;     // 64 bytes per vector group: one shuffle per source block
  std::vector<int> scalar;        // output offsets copied one by one
  int maxBlocks = 0;
  bool simd = false;
};

#if defined(__x86_64__) || defined(__i386__)
bool HasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
__attribute__((target("ssse3"))) inline __m128i Part(const uint16_t* from, const uint8_t* m, int block) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8 * block)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 16 * block)));
}
// Two rows at once share the group's shuffles. Every group of a call takes the same number of source
// blocks (the most any group needs; unused blocks shuffle to nothing), so the loop does not branch.
template <int B>
__attribute__((target("ssse3"))) void GatherRowsBlocks(uint16_t* d0, const uint16_t* s0, uint16_t* d1,
                                                       const uint16_t* s1, const RowGather& g) {
  const size_t groups = g.vectorGroups.size();
  const int* out = g.vectorGroups.data();
  const int* base = g.groupBase.data();
  const uint8_t* masks = g.masks.data();
  for (size_t k = 0; k < groups; ++k) {
    const uint8_t* m = masks + 64 * k;
    const uint16_t* a = s0 + base[k];
    const uint16_t* b = s1 + base[k];
    __m128i va = Part(a, m, 0), vb = Part(b, m, 0);
    if (B > 1) va = _mm_or_si128(va, Part(a, m, 1)), vb = _mm_or_si128(vb, Part(b, m, 1));
    if (B > 2) va = _mm_or_si128(va, Part(a, m, 2)), vb = _mm_or_si128(vb, Part(b, m, 2));
    if (B > 3) va = _mm_or_si128(va, Part(a, m, 3)), vb = _mm_or_si128(vb, Part(b, m, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + out[k]), va);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d1 + out[k]), vb);
  }
}
void GatherRowsShuffled(uint16_t* d0, const uint16_t* s0, uint16_t* d1, const uint16_t* s1, const RowGather& g) {
  switch (g.maxBlocks) {
    case 1: GatherRowsBlocks<1>(d0, s0, d1, s1, g); break;
    case 2: GatherRowsBlocks<2>(d0, s0, d1, s1, g); break;
    case 3: GatherRowsBlocks<3>(d0, s0, d1, s1, g); break;
    default: GatherRowsBlocks<4>(d0, s0, d1, s1, g); break;
  }
}
// One row alone (the last of an odd count) goes through the same loop, written twice.
void GatherRowShuffled(uint16_t* d, const uint16_t* s, const RowGather& g) { GatherRowsShuffled(d, s, d, s, g); }
#else
bool HasShuffles() { return false; }
void GatherRowShuffled(uint16_t*, const uint16_t*, const RowGather&) {}
void GatherRowsShuffled(uint16_t*, const uint16_t*, uint16_t*, const uint16_t*, const RowGather&) {}
#endif

void PlanGather(const int* col, int n, int srcW, RowGather* g) {
  g->vectorGroups.clear();
  g->groupBase.clear();
  g->masks.clear();
  g->scalar.clear();
  g->maxBlocks = 0;
  g->simd = HasShuffles() && srcW >= 32;
  const int groups = g->simd ? n / 8 : 0;
  // First the number of 8-pixel source blocks every group is given: the most any group needs (a group
  // spanning more than 32 pixels is copied pixel by pixel).
  std::vector<bool> fits(static_cast<size_t>(groups), false);
  for (int k = 0; k < groups; ++k) {
    const int span = col[8 * k + 7] - col[8 * k];
    if (span > 31) continue;
    fits[k] = true;
    g->maxBlocks = std::max(g->maxBlocks, span / 8 + 1);
  }
  const int blocks = g->maxBlocks;
  for (int k = 0; k < groups; ++k) {
    const int i = 8 * k;
    if (!fits[k]) {
      for (int j = 0; j < 8; ++j) g->scalar.push_back(i + j);
      continue;
    }
    // Reads stay inside the row: near its end the window moves left, and still holds the group
    // because its last column is inside the row.
    const int base = std::min(col[i], srcW - 8 * blocks);
    g->vectorGroups.push_back(i);
    g->groupBase.push_back(base);
    uint8_t m[64];
    std::memset(m, 0x80, sizeof m);
    for (int j = 0; j < 8; ++j) {
      const int o = col[i + j] - base;
      const int block = o / 8, b = 2 * (o % 8);
      m[16 * block + 2 * j] = static_cast<uint8_t>(b);
      m[16 * block + 2 * j + 1] = static_cast<uint8_t>(b + 1);
    }
    g->masks.insert(g->masks.end(), m, m + 64);
  }
  for (int i = 8 * groups; i < n; ++i) g->scalar.push_back(i);
}

}  // namespace

void ComicStretchCopy(CComicSurface* dst, int dx, int dy, int dw, int dh, const CComicSurface* src, int sx, int sy,
                      int sw, int sh) {
  if (!dst || !src || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Columns go through a scratch as wide as the view: columns at or past it are never copied.
  const int W = dst->Width(), H = dst->Height();
  const int cols = std::min(dw, W);
  // The destination columns that land inside both surfaces form one run [first, last].
  int first = -1, last = -1;
  thread_local std::vector<int> srcCol;
  srcCol.resize(static_cast<size_t>(cols));
  for (int i = 0; i < cols; ++i) {
    const int c = sx + static_cast<int>(static_cast<int64_t>(i) * sw / dw);
    srcCol[i] = c;
    const bool inside = dx + i >= 0 && dx + i < W && c >= 0 && c < src->Width();
    if (inside && first < 0) first = i;
    if (inside) last = i;
  }
  if (first < 0) return;
  // Columns grow with i, so once inside the run stays inside up to its last column.
  const int n = last - first + 1;
  const int* col = srcCol.data() + first;
  const bool identity = col[n - 1] - col[0] == n - 1;
  thread_local RowGather gather;
  if (!identity) PlanGather(col, n, src->Width(), &gather);
  int lastRow = -1, lastY = -1;
  // A gathered row waits for a second one so both share the group shuffles.
  uint16_t* heldD = nullptr;
  const uint16_t* heldS = nullptr;
  // Source row sy + j * sh / dh, stepped without a division per row.
  int64_t rowQuotient = 0, rowRemainder = 0;
  for (int j = 0; j < dh; ++j) {
    const int sr = sy + static_cast<int>(rowQuotient);
    rowRemainder += sh;
    if (rowRemainder >= dh) {
      rowQuotient += rowRemainder / dh;
      rowRemainder %= dh;
    }
    const int y = dy + j;
    if (y < 0) continue;
    if (y >= H) break;
    if (sr < 0 || sr >= src->Height() || sr >= sy + sh) continue;
    uint16_t* d = dst->Row(y) + dx + first;
    if (sr == lastRow) {
      // The same source row as the row before: copy that row.
      if (heldD) {
        GatherRowShuffled(heldD, heldS, gather);
        heldD = nullptr;
      }
      std::memcpy(d, dst->Row(lastY) + dx + first, static_cast<size_t>(n) * 2);
    } else if (identity) {
      std::memmove(d, src->Row(sr) + col[0], static_cast<size_t>(n) * 2);
    } else {
      const uint16_t* s = src->Row(sr);
      if (gather.simd) {
        if (heldD) {
          GatherRowsShuffled(heldD, heldS, d, s, gather);
          heldD = nullptr;
        } else {
          heldD = d;
          heldS = s;
        }
      }
      for (int i : gather.scalar) d[i] = s[col[i]];
    }
    if (dst != src) {
      lastRow = sr;
      lastY = y;
    }
  }
  if (heldD) GatherRowShuffled(heldD, heldS, gather);
}

uint16_t ComicColor565(uint32_t c) {
  const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
