// Image operations of the engine: copy, screen snapshot, mirror, flip, quarter turns, scaling (24-bit
// bilinear, 16-bit nearest, enlargement capped at three times), joins, tiling to a width, the row-graded
// alpha fade and the trapezoid warp. Two-image forms take the source first and the destination second;
// the one-image forms run through a temporary copy.
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "gfx/fast_paths.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/pixel_math.h"

using namespace glintor;

namespace {

int Bpp(const COrvoImage* image) { return image->m_nPixBits / 8; }
size_t RowBytes(const COrvoImage* image) { return static_cast<size_t>(Padded(image->m_nWidth)) * Bpp(image); }
bool HasPixels(const COrvoImage* image) {
  return image != nullptr && image->m_pData != nullptr && image->m_nWidth > 0 && image->m_nHeight > 0;
}
// The source's alpha plane is copied along only when it is in force and covers the image.
bool AlphaInForce(const COrvoImage* image) { return image != nullptr && image->HasUsableAlpha(); }

void ZeroPixels(COrvoImage* image) {
  if (HasPixels(image)) std::memset(image->m_pData, 0, RowBytes(image) * image->m_nHeight);
}

// Gives dst the result's pixel buffer and, when the source's alpha is in force, an alpha plane of the
// result's size with the flag set. False when the result has no pixels to write.
bool PrepareResult(const COrvoImage* src, COrvoImage* dst, int width, int height) {
  dst->Resize(width, height, src->m_nPixBits);
  if (AlphaInForce(src)) {
    dst->m_bTrans = 1;
    dst->ResizeAlpha(width, height);
  }
  return HasPixels(dst);
}

bool DstAlpha(const COrvoImage* src, const COrvoImage* dst) {
  return AlphaInForce(src) && dst->m_pAlphaData != nullptr;
}

// Runs a two-image operation in place through a temporary copy.
template <typename Op>
void InPlace(COrvoGfxEngine* engine, COrvoImage* image, Op op) {
  if (image == nullptr) return;
  COrvoImage* temp = COrvoImage::CreateImage(0, 0, 24);
  if (temp == nullptr) return;
  engine->CopyImage(image, temp);
  op(temp, image);
  COrvoImage::DeleteAImage(temp);
}

}  // namespace

void COrvoGfxEngine::CopyImage(COrvoImage* src, COrvoImage* dst) {
  if (src == nullptr || dst == nullptr || src == dst) return;
  dst->Resize(src->m_nWidth, src->m_nHeight, src->m_nPixBits);
  if (HasPixels(src) && HasPixels(dst)) {
    std::memcpy(dst->m_pData, src->m_pData, RowBytes(src) * src->m_nHeight);
  } else {
    ZeroPixels(dst);  // a source with a size but no pixels gives a cleared copy
  }
  if (src->m_bTrans) {
    dst->m_bTrans = 1;
    dst->ResizeAlpha(src->m_nAlphaWidth, src->m_nAlphaHeight);
    if (src->m_pAlphaData != nullptr && dst->m_pAlphaData != nullptr && src->m_nAlphaWidth > 0 &&
        src->m_nAlphaHeight > 0) {
      std::memcpy(dst->m_pAlphaData, src->m_pAlphaData,
                  static_cast<size_t>(Padded(src->m_nAlphaWidth)) * src->m_nAlphaHeight);
    }
  }
}

// Copies a rectangle of the screen buffer (never the redirected canvas) into the image, cut at the
// screen's edges. Rows are read only as far as the screen row reaches; the padding is cleared.
void COrvoGfxEngine::CopyScreenImage(int x, int y, int width, int height, COrvoImage* image) {
  if (image == nullptr) return;
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  if (x + width > m_nScreenWidth) width = m_nScreenWidth - x;
  if (y + height > m_nScreenHeight) height = m_nScreenHeight - y;
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  image->Resize(width, height, m_nScreenDepth);
  image->m_bTrans = 0;
  if (!HasPixels(image) || m_pScreenBits == nullptr) return;
  const int bpp = Bpp(image);
  const size_t screenRow = static_cast<size_t>(m_nScreenWidth) * bpp;
  const size_t rowBytes = RowBytes(image);
  const size_t available = static_cast<size_t>(m_nScreenWidth - x) * bpp;
  const size_t take = rowBytes < available ? rowBytes : available;
  for (int r = 0; r < height; ++r) {
    unsigned char* d = image->m_pData + r * rowBytes;
    std::memcpy(d, m_pScreenBits + (y + r) * screenRow + static_cast<size_t>(x) * bpp, take);
    std::memset(d + take, 0, rowBytes - take);
  }
}

void COrvoGfxEngine::MirroImage(COrvoImage* src, COrvoImage* dst) {
  if (src == nullptr || dst == nullptr || src == dst || !HasPixels(src)) return;
  const int W = src->m_nWidth, H = src->m_nHeight, bpp = Bpp(src);
  if (!PrepareResult(src, dst, W, H)) return;
  const size_t row = RowBytes(src);
  for (int y = 0; y < H; ++y) {
    const unsigned char* s = src->m_pData + y * row;
    unsigned char* d = dst->m_pData + y * row;
    for (int x = 0; x < W; ++x) std::memcpy(d + x * bpp, s + (W - 1 - x) * bpp, bpp);
    std::memset(d + static_cast<size_t>(W) * bpp, 0, row - static_cast<size_t>(W) * bpp);
  }
  if (DstAlpha(src, dst)) {
    const int pad = Padded(W);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) dst->m_pAlphaData[y * pad + x] = src->m_pAlphaData[y * pad + (W - 1 - x)];
    }
  }
}

void COrvoGfxEngine::MirroImage(COrvoImage* image) {
  InPlace(this, image, [this](COrvoImage* s, COrvoImage* d) { MirroImage(s, d); });
}

void COrvoGfxEngine::FlipImage(COrvoImage* src, COrvoImage* dst) {
  if (src == nullptr || dst == nullptr || src == dst || !HasPixels(src)) return;
  const int W = src->m_nWidth, H = src->m_nHeight;
  if (!PrepareResult(src, dst, W, H)) return;
  const size_t row = RowBytes(src);
  for (int y = 0; y < H; ++y) std::memcpy(dst->m_pData + y * row, src->m_pData + (H - 1 - y) * row, row);
  if (DstAlpha(src, dst)) {
    const size_t pad = Padded(W);
    for (int y = 0; y < H; ++y) std::memcpy(dst->m_pAlphaData + y * pad, src->m_pAlphaData + (H - 1 - y) * pad, pad);
  }
}

void COrvoGfxEngine::FlipImage(COrvoImage* image) {
  InPlace(this, image, [this](COrvoImage* s, COrvoImage* d) { FlipImage(s, d); });
}

// Quarter turns. The result is H x W; clockwise selects where source pixel (j, i) lands.
static void Rotate(COrvoImage* src, COrvoImage* dst, bool clockwise) {
  if (src == nullptr || dst == nullptr || src == dst || !HasPixels(src)) return;
  const int W = src->m_nWidth, H = src->m_nHeight, bpp = Bpp(src);
  if (!PrepareResult(src, dst, H, W)) return;
  ZeroPixels(dst);
  const size_t srow = RowBytes(src), drow = RowBytes(dst);
  const int spad = Padded(W), dpad = Padded(H);
  const bool alpha = DstAlpha(src, dst);
  for (int i = 0; i < H; ++i) {
    for (int j = 0; j < W; ++j) {
      const int dc = clockwise ? H - 1 - i : i;
      const int dr = clockwise ? j : W - 1 - j;
      std::memcpy(dst->m_pData + dr * drow + dc * bpp, src->m_pData + i * srow + j * bpp, bpp);
      if (alpha) dst->m_pAlphaData[dr * dpad + dc] = src->m_pAlphaData[i * spad + j];
    }
  }
}

void COrvoGfxEngine::RotateImageL(COrvoImage* src, COrvoImage* dst) { Rotate(src, dst, false); }
void COrvoGfxEngine::RotateImageR(COrvoImage* src, COrvoImage* dst) { Rotate(src, dst, true); }
void COrvoGfxEngine::RotateImageL(COrvoImage* image) {
  InPlace(this, image, [](COrvoImage* s, COrvoImage* d) { Rotate(s, d, false); });
}
void COrvoGfxEngine::RotateImageR(COrvoImage* image) {
  InPlace(this, image, [](COrvoImage* s, COrvoImage* d) { Rotate(s, d, true); });
}

namespace {

// Exact division by a divisor fixed for a whole scaling: one wide multiplication in place of a
// division per byte. Exact for every numerator up to 2^64 / divisor; larger divisors divide plainly.
struct Divider {
  uint64_t divisor;
  uint64_t magic;
  bool plain;
  explicit Divider(uint64_t d) : divisor(d), magic(0), plain(d < 2 || d > (1ull << 27)) {
    if (!plain) magic = static_cast<uint64_t>(((static_cast<unsigned __int128>(1) << 64) + d - 1) / d);
  }
  uint64_t Divide(uint64_t n) const {
    if (plain) return n / divisor;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(n) * magic) >> 64);
  }
};

// Bilinear scaling with exact integer weights. Rows on which the vertical weight wy reaches H - 1 take
// no vertical interpolation; with lastColumnCopy the last result column copies the source's last column
// without blending.
void Bilinear(const unsigned char* src, int W, int H, size_t srcRow, unsigned char* dst, int W2, int H2,
              size_t dstRow, int bpp, bool lastColumnCopy) {
  const uint64_t N = static_cast<uint64_t>(W2) * H2;
  const Divider divide(N);
  const int columns = lastColumnCopy ? W2 - 1 : W2;
  // Column terms are the same on every row.
  struct Column {
    int x0, x1;
    uint64_t wx, remX;
  };
  std::vector<Column> cols(columns > 0 ? columns : 0);
  for (int c = 0; c < columns; ++c) {
    const int64_t accX = static_cast<int64_t>(c) * W;
    const int qx = static_cast<int>(accX / W2);
    const uint64_t remX = static_cast<uint64_t>(accX % W2);
    const int x0 = qx < W ? qx : W - 1;
    cols[c] = {x0 * bpp, ((remX == 0 || qx >= W - 1) ? x0 : qx + 1) * bpp, W2 - remX, remX};
  }
  for (int r = 0; r < H2; ++r) {
    const int64_t accY = static_cast<int64_t>(r) * H;
    const int q = static_cast<int>(accY / H2);
    const uint64_t remY = static_cast<uint64_t>(accY % H2);
    const uint64_t wy = H2 - remY;
    const int row0 = q < H ? q : H - 1;
    int row1 = remY != 0 ? q + 1 : q;
    const bool flat = wy >= static_cast<uint64_t>(H - 1);
    if (flat) row1 = row0;
    if (row1 > H - 1) row1 = H - 1;
    const unsigned char* __restrict s0 = src + row0 * srcRow;
    const unsigned char* __restrict s1 = src + row1 * srcRow;
    unsigned char* __restrict d = dst + r * dstRow;
    const Column* __restrict table = cols.data();
    for (int c = 0; c < columns; ++c) {
      const Column k = table[c];
      const uint64_t wtl = k.wx * wy, wtr = k.remX * wy, wbl = k.wx * remY, wbr = k.remX * remY;
      for (int b = 0; b < bpp; ++b) {
        const uint64_t sum = s0[k.x0 + b] * wtl + s0[k.x1 + b] * wtr + s1[k.x0 + b] * wbl + s1[k.x1 + b] * wbr;
        d[c * bpp + b] = static_cast<unsigned char>(divide.Divide(sum + N / 2));
      }
    }
    if (lastColumnCopy && W2 >= 1) {
      int lastRow = wy < static_cast<uint64_t>(H) ? q + 1 : q;
      if (lastRow > H - 1) lastRow = H - 1;
      std::memcpy(d + (W2 - 1) * bpp, src + lastRow * srcRow + static_cast<size_t>(W - 1) * bpp, bpp);
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The down pass of BilinearRows32 eight bytes at a time; returns how many bytes it wrote. magic is
// below 2^32, so each quotient is one 32 x 32 -> 64-bit multiplication.
__attribute__((target("avx2"))) size_t BlendDownAvx2(const uint32_t* h0, const uint32_t* h1, uint32_t wy,
                                                     uint32_t remY, uint32_t half, uint64_t magic, int shift,
                                                     unsigned char* d, size_t width) {
  const __m256i vwy = _mm256_set1_epi32(static_cast<int>(wy)), vremY = _mm256_set1_epi32(static_cast<int>(remY));
  const __m256i vhalf = _mm256_set1_epi32(static_cast<int>(half));
  const __m256i vmagic = _mm256_set1_epi64x(static_cast<long long>(magic));
  const __m128i count = _mm_cvtsi32_si128(shift);
  size_t i = 0;
  for (; i + 8 <= width; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0 + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1 + i));
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, vwy), _mm256_mullo_epi32(b, vremY)), vhalf);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sum, vmagic), count);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sum, 32), vmagic), count);
    const __m256i q = _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));  // eight quotients, 0..255
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(q, q), _mm256_packus_epi32(q, q));
    const uint32_t low = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
    const uint32_t high = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
    std::memcpy(d + i, &low, 4);
    std::memcpy(d + i + 4, &high, 4);
  }
  return i;
}
#endif

// The same scaling in two passes of 32-bit sums: each source row is first blended across (exact,
// no rounding), then two such rows down, which gives the very sum of the four-term formula. The
// rounding division by N is a multiplication and a shift: with m = ceil(2^shift / N) and
// 256 N^2 <= 2^shift the quotient is exact for every sum below 256 N. Returns false, leaving dst
// alone, when the sizes are too large for 32-bit sums or that shift.
bool BilinearRows32(const unsigned char* src, int W, int H, size_t srcRow, unsigned char* dst, int W2, int H2,
                    size_t dstRow, int bpp, bool lastColumnCopy) {
  const uint64_t N = static_cast<uint64_t>(W2) * H2;
  // 255 N + N / 2 < 2^32, 256 N^2 <= 2^53 and the multiplier below 2^32.
  if (N == 0 || N > (1ull << 22)) return false;
  int shift = 8;
  while ((1ull << shift) < 256 * N * N) ++shift;
  const uint64_t magic = ((1ull << shift) + N - 1) / N;
  const uint32_t half = static_cast<uint32_t>(N / 2);
  const int columns = lastColumnCopy ? W2 - 1 : W2;
  const size_t width = static_cast<size_t>(columns > 0 ? columns : 0) * bpp;
  struct Column {
    int x0, x1;  // byte offsets of the two source pixels
    uint32_t w0, w1;
  };
  std::vector<Column> cols(columns > 0 ? columns : 0);
  for (int c = 0; c < columns; ++c) {
    const int64_t accX = static_cast<int64_t>(c) * W;
    const int qx = static_cast<int>(accX / W2);
    const uint32_t remX = static_cast<uint32_t>(accX % W2);
    const int x0 = qx < W ? qx : W - 1;
    const int x1 = (remX == 0 || qx >= W - 1) ? x0 : qx + 1;
    cols[c] = {x0 * bpp, x1 * bpp, static_cast<uint32_t>(W2) - remX, remX};
  }
  // Blended source rows, kept while consecutive result rows share them.
  std::vector<uint32_t> across[2] = {std::vector<uint32_t>(width), std::vector<uint32_t>(width)};
  int held[2] = {-1, -1};
  // Blends a source row into a slot other than the one holding keep.
  auto blendAcross = [&](int row, int keep) -> const uint32_t* {
    for (int k = 0; k < 2; ++k)
      if (held[k] == row) return across[k].data();
    // Rows only move down: the slot with the upper row is the one no longer needed.
    int slot = held[0] < held[1] ? 0 : 1;
    if (held[slot] == keep) slot = 1 - slot;
    const unsigned char* s = src + static_cast<size_t>(row) * srcRow;
    uint32_t* out = across[slot].data();
    if (bpp == 3) {
      for (const Column& k : cols) {
        out[0] = s[k.x0] * k.w0 + s[k.x1] * k.w1;
        out[1] = s[k.x0 + 1] * k.w0 + s[k.x1 + 1] * k.w1;
        out[2] = s[k.x0 + 2] * k.w0 + s[k.x1 + 2] * k.w1;
        out += 3;
      }
    } else {
      for (const Column& k : cols)
        for (int b = 0; b < bpp; ++b) *out++ = s[k.x0 + b] * k.w0 + s[k.x1 + b] * k.w1;
    }
    held[slot] = row;
    return across[slot].data();
  };
  for (int r = 0; r < H2; ++r) {
    const int64_t accY = static_cast<int64_t>(r) * H;
    const int q = static_cast<int>(accY / H2);
    const uint32_t remY = static_cast<uint32_t>(accY % H2);
    const uint32_t wy = static_cast<uint32_t>(H2) - remY;
    const int row0 = q < H ? q : H - 1;
    int row1 = remY != 0 ? q + 1 : q;
    if (wy >= static_cast<uint32_t>(H - 1)) row1 = row0;
    if (row1 > H - 1) row1 = H - 1;
    const uint32_t* h0 = blendAcross(row0, -2);
    const uint32_t* h1 = blendAcross(row1, row0);
    unsigned char* d = dst + static_cast<size_t>(r) * dstRow;
    size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (glintor::HasAvx2()) i = BlendDownAvx2(h0, h1, wy, remY, half, magic, shift, d, width);
#endif
    for (; i < width; ++i) {
      const uint32_t sum = h0[i] * wy + h1[i] * remY + half;
      d[i] = static_cast<unsigned char>((sum * magic) >> shift);
    }
    if (lastColumnCopy && W2 >= 1) {
      int lastRow = wy < static_cast<uint32_t>(H) ? q + 1 : q;
      if (lastRow > H - 1) lastRow = H - 1;
      std::memcpy(d + static_cast<size_t>(W2 - 1) * bpp, src + lastRow * srcRow + static_cast<size_t>(W - 1) * bpp, bpp);
    }
  }
  return true;
}

// Clears the bytes past the first used ones of each row: a result's row padding is zero, not
// whatever its new buffer held.
void ClearRowPadding(unsigned char* dst, int rows, size_t used, size_t rowBytes) {
  if (used >= rowBytes) return;
  for (int r = 0; r < rows; ++r) std::memset(dst + static_cast<size_t>(r) * rowBytes + used, 0, rowBytes - used);
}

// The two-pass scaling where the sizes allow it and the fast paths are on, else the plain one.
void Scale(const unsigned char* src, int W, int H, size_t srcRow, unsigned char* dst, int W2, int H2, size_t dstRow,
           int bpp, bool lastColumnCopy) {
  ClearRowPadding(dst, H2, static_cast<size_t>(W2) * bpp, dstRow);
  if (glintor::FastPathsOn() && BilinearRows32(src, W, H, srcRow, dst, W2, H2, dstRow, bpp, lastColumnCopy)) return;
  Bilinear(src, W, H, srcRow, dst, W2, H2, dstRow, bpp, lastColumnCopy);
}

// Nearest neighbour in 16.16 fixed point; the last row and column take the source's last ones.
int NearestIndex(int i, int64_t step, int count, int last) {
  if (i == last) return count - 1;
  const int64_t v = (32768 + i * step) >> 16;
  return v >= count ? count - 1 : static_cast<int>(v);
}

}  // namespace

void COrvoGfxEngine::StretchImage(COrvoImage* src, COrvoImage* dst, const SSIZE& size) {
  if (src == nullptr || dst == nullptr || src == dst) return;
  const int W = src->m_nWidth, H = src->m_nHeight;
  const int W2 = size.cx < 3 * W ? size.cx : 3 * W;
  const int H2 = size.cy < 3 * H ? size.cy : 3 * H;
  if (W2 == W && H2 == H) {
    CopyImage(src, dst);
    return;
  }
  if (!HasPixels(src) || W2 <= 0 || H2 <= 0) return;
  if (!PrepareResult(src, dst, W2, H2)) return;
  const bool alpha = DstAlpha(src, dst);
  if (src->m_nPixBits == 24) {
    Scale(src->m_pData, W, H, RowBytes(src), dst->m_pData, W2, H2, RowBytes(dst), 3, true);
    if (alpha) Scale(src->m_pAlphaData, W, H, Padded(W), dst->m_pAlphaData, W2, H2, Padded(W2), 1, true);
    return;
  }
  if (src->m_nPixBits == 16) {
    const int64_t stepX = (static_cast<int64_t>(W) * 65536) / W2;
    const int64_t stepY = (static_cast<int64_t>(H) * 65536) / H2;
    const size_t srow = RowBytes(src), drow = RowBytes(dst);
    ClearRowPadding(dst->m_pData, H2, static_cast<size_t>(W2) * 2, drow);
    if (alpha) ClearRowPadding(dst->m_pAlphaData, H2, static_cast<size_t>(W2), Padded(W2));
    for (int r = 0; r < H2; ++r) {
      const int sy = NearestIndex(r, stepY, H, H2 - 1);
      for (int c = 0; c < W2; ++c) {
        const int sx = NearestIndex(c, stepX, W, W2 - 1);
        std::memcpy(dst->m_pData + r * drow + c * 2, src->m_pData + sy * srow + sx * 2, 2);
        if (alpha) dst->m_pAlphaData[r * Padded(W2) + c] = src->m_pAlphaData[sy * Padded(W) + sx];
      }
    }
    return;
  }
  ZeroPixels(dst);
}

void COrvoGfxEngine::StretchImage(COrvoImage* image, const SSIZE& size) {
  if (image == nullptr || (image->m_nWidth == size.cx && image->m_nHeight == size.cy)) return;
  InPlace(this, image, [this, &size](COrvoImage* s, COrvoImage* d) { StretchImage(s, d, size); });
}

void COrvoGfxEngine::StretchBitmapData(unsigned char* src, SSIZE& srcSize, unsigned char* dst, SSIZE& dstSize,
                                       int bitsPerPixel) {
  if (src == nullptr || dst == nullptr) return;
  const int bpp = bitsPerPixel / 8;
  const int W = srcSize.cx, H = srcSize.cy;
  if (bpp <= 0 || W <= 0 || H <= 0) return;
  const int W2 = dstSize.cx < 3 * W ? dstSize.cx : 3 * W;
  const int H2 = dstSize.cy < 3 * H ? dstSize.cy : 3 * H;
  if (W2 <= 0 || H2 <= 0) return;
  const size_t srow = static_cast<size_t>(Padded(W)) * bpp;
  if (W2 == W && H2 == H) {
    std::memcpy(dst, src, srow * H);
    return;
  }
  Bilinear(src, W, H, srow, dst, W2, H2, static_cast<size_t>(Padded(W2)) * bpp, bpp, false);
}

// a becomes a with b on its right. Parts of rows that neither image covers are cleared. An empty a
// takes b's depth.
void COrvoGfxEngine::JointImageH(COrvoImage* a, COrvoImage* b) {
  if (a == nullptr || a == b) return;
  const bool aEmpty = !HasPixels(a);
  const int wa = aEmpty ? 0 : a->m_nWidth, ha = aEmpty ? 0 : a->m_nHeight;
  const bool bUsable = HasPixels(b) && (aEmpty || b->m_nPixBits == a->m_nPixBits);
  const int wb = bUsable ? b->m_nWidth : 0, hb = bUsable ? b->m_nHeight : 0;
  const int depth = aEmpty && bUsable ? b->m_nPixBits : a->m_nPixBits;
  COrvoImage* temp = COrvoImage::CreateImage(0, 0, 24);
  if (temp == nullptr) return;
  CopyImage(a, temp);
  a->Resize(wa + wb, ha > hb ? ha : hb, depth);
  if (HasPixels(a)) {
    ZeroPixels(a);
    const int bpp = Bpp(a);
    const size_t row = RowBytes(a);
    for (int r = 0; r < a->m_nHeight; ++r) {
      unsigned char* d = a->m_pData + r * row;
      if (r < ha) std::memcpy(d, temp->m_pData + r * RowBytes(temp), static_cast<size_t>(wa) * bpp);
      if (r < hb) std::memcpy(d + static_cast<size_t>(wa) * bpp, b->m_pData + r * RowBytes(b), static_cast<size_t>(wb) * bpp);
    }
  }
  COrvoImage::DeleteAImage(temp);
}

// a becomes a with b below it. With either alpha in force the result has an alpha plane: a part without
// one is opaque, and where b is narrower than a the uncovered pixels are cleared and transparent.
void COrvoGfxEngine::JointImageV(COrvoImage* a, COrvoImage* b) {
  if (a == nullptr || a == b) return;
  const bool aEmpty = !HasPixels(a);
  const int wa = aEmpty ? (b ? b->m_nWidth : 0) : a->m_nWidth;
  const int ha = aEmpty ? 0 : a->m_nHeight;
  const bool bUsable = HasPixels(b) && (aEmpty || b->m_nPixBits == a->m_nPixBits);
  const int hb = b ? (b->m_nHeight > 0 ? b->m_nHeight : 0) : 0;
  const int wb = b ? b->m_nWidth : 0;
  const int depth = aEmpty && bUsable ? b->m_nPixBits : a->m_nPixBits;
  const bool aAlpha = AlphaInForce(a);
  const bool bAlpha = AlphaInForce(b);
  COrvoImage* temp = COrvoImage::CreateImage(0, 0, 24);
  if (temp == nullptr) return;
  CopyImage(a, temp);
  a->Resize(wa, ha + hb, depth);
  const bool withAlpha = aAlpha || bAlpha;
  a->m_bTrans = withAlpha ? 1 : 0;
  if (withAlpha) a->ResizeAlpha(wa, ha + hb);
  if (HasPixels(a)) {
    ZeroPixels(a);
    const int bpp = Bpp(a);
    const size_t row = RowBytes(a);
    if (ha > 0) std::memcpy(a->m_pData, temp->m_pData, row * ha);
    const int cols = wb < wa ? wb : wa;
    for (int r = 0; bUsable && r < hb; ++r) {
      std::memcpy(a->m_pData + (ha + r) * row, b->m_pData + r * RowBytes(b), static_cast<size_t>(cols) * bpp);
    }
    if (withAlpha && a->m_pAlphaData != nullptr) {
      const size_t pad = Padded(wa);
      unsigned char* plane = a->m_pAlphaData;
      if (aAlpha) {
        std::memcpy(plane, temp->m_pAlphaData, pad * ha);
      } else {
        std::memset(plane, 255, pad * ha);
      }
      for (int r = 0; r < hb; ++r) {
        unsigned char* d = plane + (ha + r) * pad;
        std::memset(d, 0, pad);
        if (!bUsable) continue;
        if (bAlpha) {
          std::memcpy(d, b->m_pAlphaData + r * Padded(wb), cols);
        } else {
          std::memset(d, 255, cols);
        }
      }
    }
  }
  COrvoImage::DeleteAImage(temp);
}

void COrvoGfxEngine::MergeImageH(COrvoGfxEngine* engine, COrvoImage* dst, COrvoImage* tile, int width) {
  if (engine == nullptr || dst == nullptr || tile == nullptr) return;
  engine->JointImageH(dst, tile);
  const int tw = tile->m_nWidth, th = tile->m_nHeight;
  if (tw <= 0 || th <= 0) return;
  for (int k = 0; k <= width; k += tw) engine->JointImageH(dst, tile);
  if (dst->m_nWidth != width) engine->StretchImage(dst, SSIZE(width, th));
}

void COrvoGfxEngine::MergeImageH(COrvoGfxEngine* engine, COrvoImage* dst, COrvoImage* left, COrvoImage* middle,
                                 COrvoImage* right, int width) {
  if (engine == nullptr || dst == nullptr || middle == nullptr) return;
  int rest = width;
  if (left != nullptr) {
    engine->JointImageH(dst, left);
    rest -= left->m_nWidth;
  }
  if (right != nullptr) rest -= right->m_nWidth;
  if (rest > 0) {
    COrvoImage* temp = COrvoImage::CreateImage(0, 0, 24);
    if (temp != nullptr) {
      MergeImageH(engine, temp, middle, rest);
      engine->JointImageH(dst, temp);
      COrvoImage::DeleteAImage(temp);
    }
  }
  if (right != nullptr) engine->JointImageH(dst, right);
}

// Fades the alpha plane row by row: row r loses amount + 2r levels.
void COrvoGfxEngine::TransImage(COrvoImage* image, int amount) {
  if (image == nullptr || image->m_pAlphaData == nullptr) return;
  const int pad = Padded(image->m_nAlphaWidth);
  for (int r = 0; r < image->m_nAlphaHeight; ++r) {
    const int64_t d = static_cast<int64_t>(amount) + 2 * r;
    unsigned char* row = image->m_pAlphaData + static_cast<size_t>(r) * pad;
    for (int c = 0; c < image->m_nAlphaWidth; ++c) {
      const int64_t v = row[c];
      row[c] = v <= d ? 0 : static_cast<unsigned char>(v - d > 255 ? 255 : v - d);
    }
  }
}

void COrvoGfxEngine::CopyAlpha(int fromSource, unsigned char* dstAlpha, int dstX, int dstY, int dstWidth,
                               unsigned char* srcAlpha, int srcX, int srcY, int srcWidth) {
  if (dstAlpha == nullptr) return;
  unsigned char v = 255;
  if (fromSource != 0) {
    if (srcAlpha == nullptr) return;
    v = srcAlpha[static_cast<size_t>(srcY) * Padded(srcWidth) + srcX];
  }
  dstAlpha[static_cast<size_t>(dstY) * Padded(dstWidth) + dstX] = v;
}

// Trapezoid warp: modes 0 and 1 squeeze each column about the middle row, more towards the right (0) or
// the left (1) edge, sampling bilinearly; other modes give a plain scaled copy of the result's size.
void COrvoGfxEngine::RotateStretchImage(COrvoImage* src, COrvoImage* dst, SSIZE size, unsigned char mode) {
  if (!HasPixels(src) || dst == nullptr || src == dst || src->m_nPixBits != 24) return;
  const int W = src->m_nWidth, H = src->m_nHeight, h = H / 2;
  int RW = W, RH = H;
  if (mode == 0 || mode == 1) {
    RW = W - size.cx;
  } else if (mode == 2 || mode == 3) {
    RH = H - size.cy;
  }
  if (RW <= 0 || RH <= 0) return;
  dst->Resize(RW, RH, src->m_nPixBits);
  dst->m_bTrans = 1;
  dst->ResizeAlpha(RW, RH);
  if (!HasPixels(dst) || dst->m_pAlphaData == nullptr) return;
  ZeroPixels(dst);
  std::memset(dst->m_pAlphaData, 0, static_cast<size_t>(Padded(RW)) * RH);
  const bool srcAlpha = AlphaInForce(src);
  const size_t srow = RowBytes(src), drow = RowBytes(dst);
  const int spad = Padded(W), dpad = Padded(RW);
  for (int r = 0; r < RH; ++r) {
    for (int c = 0; c < RW; ++c) {
      int64_t num, den;
      int64_t fxNum = static_cast<int64_t>(c) * W, fxDen = RW;
      if (mode == 0) {
        num = static_cast<int64_t>(h) * (static_cast<int64_t>(r) * W - static_cast<int64_t>(c) * size.cy);
        den = static_cast<int64_t>(h) * W - static_cast<int64_t>(c) * size.cy;
      } else if (mode == 1) {
        num = static_cast<int64_t>(h) * (static_cast<int64_t>(r - size.cy) * W + static_cast<int64_t>(c) * size.cy);
        den = static_cast<int64_t>(h - size.cy) * W + static_cast<int64_t>(c) * size.cy;
      } else {
        num = static_cast<int64_t>(r) * H;
        den = RH;
      }
      if (den == 0) continue;
      if (den < 0) {
        num = -num;
        den = -den;
      }
      if (num < 0 || num > den * (H - 1)) continue;
      const int sx = static_cast<int>(fxNum / fxDen);
      if (sx > W - 1) continue;
      const int sy = static_cast<int>(num / den);
      const int64_t fy = num % den, fx = fxNum % fxDen;
      const int sx1 = sx + 1 > W - 1 ? sx : sx + 1;
      const int sy1 = sy + 1 > H - 1 ? sy : sy + 1;
      auto sample = [&](const unsigned char* base, size_t stride, int bpp, int k) {
        const int64_t tl = base[sy * stride + sx * bpp + k], tr = base[sy * stride + sx1 * bpp + k];
        const int64_t bl = base[sy1 * stride + sx * bpp + k], br = base[sy1 * stride + sx1 * bpp + k];
        const int64_t v = (tl * den * fxDen + (tr - tl) * fx * den + (bl - tl) * fy * fxDen +
                           (tl - tr - bl + br) * fy * fx) / (den * fxDen);
        return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
      };
      for (int k = 0; k < 3; ++k) dst->m_pData[r * drow + c * 3 + k] = sample(src->m_pData, srow, 3, k);
      dst->m_pAlphaData[r * dpad + c] = srcAlpha ? sample(src->m_pAlphaData, spad, 1, 0) : 255;
    }
  }
}
