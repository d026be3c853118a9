// Card-turn frames: a source picture drawn into a destination narrowed or shortened, with one edge pulled
// towards the middle as if the card rotated about its opposite edge. The destination's alpha plane is
// transparent wherever no source pixel lands, so the frame can be drawn over a background.
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/orvo_gfx_engine.h"

namespace {

// Largest destination side the effects make; larger requests (a huge scale) draw nothing.
constexpr int kMaxSide = 16384;

inline int Padded(int width) { return (width + 3) & ~3; }

// Integer quotient rounded to the nearest integer when the quotient is not negative (an exact half goes
// down), truncated toward zero when it is negative. den is never 0 here.
inline long long RoundedQuotient(long long num, long long den) {
  if ((num >= 0) == (den > 0) || num == 0) {
    long long n = num < 0 ? -num : num, d = den < 0 ? -den : den;
    long long q = n / d, rem = n % d;
    if (2 * rem > d) ++q;
    return q;
  }
  return num / den;
}

// v truncated to hundredths, then rounded to a whole number (a half goes up).
inline int Hundredths(double v) {
  if (!(v > -2.0e7 && v < 2.0e7)) return v > 0 ? 2000000000 : -2000000000;  // far outside any picture
  const long long n = (long long)(v * 100.0);
  return int(n / 100 + ((2 * (n % 100) >= 100) ? 1 : 0));
}

inline bool SourceAlpha(const COrvoImage* src) { return src->m_bTrans && src->HasUsableAlpha(); }

// The destination gets the size, the source's depth, an alpha plane of the same size cleared to 0 and
// its alpha flag. False when the frame cannot be made.
bool PrepareDestination(const COrvoImage* src, COrvoImage* dst, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  dst->Resize(width, height, src->m_nPixBits);
  dst->ResizeAlpha(width, height);
  if (dst->m_pData == nullptr || dst->m_pAlphaData == nullptr) return false;
  dst->m_bTrans = 1;
  std::memset(dst->m_pAlphaData, 0, size_t(Padded(width)) * size_t(height));
  return true;
}

bool Usable(const COrvoImage* src, const COrvoImage* dst) {
  return src != nullptr && dst != nullptr && src != dst && src->m_pData != nullptr && src->m_nWidth > 0 &&
         src->m_nHeight > 0;
}

// Copies source pixel (sx, sy) to destination (dx, dy) when that lies inside the destination, with the
// source's alpha (or 255).
struct PixelMover {
  const COrvoImage* src;
  COrvoImage* dst;
  int bytes;  // bytes per pixel of both images
  int srcRow, dstRow, srcAlphaRow, dstAlphaRow;
  bool alpha;

  PixelMover(const COrvoImage* s, COrvoImage* d)
      : src(s),
        dst(d),
        bytes(s->m_nPixBits == 16 ? 2 : 3),
        srcRow(s->GetScanLineLength()),
        dstRow(d->GetScanLineLength()),
        srcAlphaRow(Padded(s->m_nWidth)),
        dstAlphaRow(Padded(d->m_nWidth)),
        alpha(SourceAlpha(s)) {}

  void Move(int sx, int sy, long long dx, long long dy) const {
    if (dx < 0 || dy < 0 || dx >= dst->m_nWidth || dy >= dst->m_nHeight) return;
    std::memcpy(dst->m_pData + size_t(dy) * dstRow + size_t(dx) * bytes,
                src->m_pData + size_t(sy) * srcRow + size_t(sx) * bytes, size_t(bytes));
    dst->m_pAlphaData[size_t(dy) * dstAlphaRow + size_t(dx)] =
        alpha ? src->m_pAlphaData[size_t(sy) * srcAlphaRow + size_t(sx)] : 255;
  }
};

// Positions squeezed from n to n2 entries: i, or R(i x n2 / n).
std::vector<long long> SqueezeTable(int n, int n2) {
  std::vector<long long> t(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) t[i] = (n2 == n) ? i : (i == 0 ? 0 : RoundedQuotient((long long)i * n2, n));
  return t;
}

}  // namespace

void COrvoGfxEngine::CardImage_QL(COrvoImage* src, COrvoImage* dst, int cut, int skew) {
  if (!Usable(src, dst)) return;
  if (cut == 0 && skew == 0) {
    CopyImage(src, dst);
    return;
  }
  const int W = src->m_nWidth, H = src->m_nHeight, W2 = W - cut, h = H / 2;
  if (!PrepareDestination(src, dst, W2, H)) return;
  const std::vector<long long> col = SqueezeTable(W, W2);
  const PixelMover mover(src, dst);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const long long off = (long long)x * skew;
      long long row = y;
      if (h - y != 0 && off != 0) row = y + RoundedQuotient((long long)(h - y) * off, (long long)h * W);
      mover.Move(x, y, col[x], row);
    }
  }
}

void COrvoGfxEngine::CardImage_QR(COrvoImage* src, COrvoImage* dst, int cut, int skew) {
  CardImage_QL(src, dst, cut, skew);
}

namespace {

// The vertical forms: rows squeezed to H - cut, columns pulled towards the middle column by a skew that
// grows towards the bottom (QD) or towards the top (QU).
void CardVertical(COrvoGfxEngine* engine, COrvoImage* src, COrvoImage* dst, int skew, int cut, bool top) {
  if (!Usable(src, dst)) return;
  if (cut == 0 && skew == 0) {
    engine->CopyImage(src, dst);
    return;
  }
  const int W = src->m_nWidth, H = src->m_nHeight, H2 = H - cut, w = W / 2;
  if (!PrepareDestination(src, dst, W, H2)) return;
  const std::vector<long long> row = SqueezeTable(H, H2);
  const PixelMover mover(src, dst);
  for (int y = 0; y < H; ++y) {
    const long long pull = (long long)(top ? H - y : y) * skew;
    for (int x = 0; x < W; ++x) {
      long long column = x;
      if (w - x != 0 && pull != 0) column = x + RoundedQuotient((long long)(w - x) * pull, (long long)w * H);
      mover.Move(x, y, column, row[y]);
    }
  }
}

}  // namespace

void COrvoGfxEngine::CardImage_QD(COrvoImage* src, COrvoImage* dst, int skew, int cut) {
  CardVertical(this, src, dst, skew, cut, false);
}

void COrvoGfxEngine::CardImage_QU(COrvoImage* src, COrvoImage* dst, int skew, int cut) {
  CardVertical(this, src, dst, skew, cut, true);
}

void COrvoGfxEngine::CardImage_Q(COrvoImage* src, COrvoImage* dst, int a, int b, int direction) {
  if (direction == 2) {
    CardImage_QU(src, dst, b, a);
  } else if (direction == 3) {
    CardImage_QD(src, dst, b, a);
  } else {
    CardImage_QL(src, dst, a, b);
  }
}

void COrvoGfxEngine::CardImage_QR2(COrvoImage* src, COrvoImage* dst, int cut, int skew) {
  if (!Usable(src, dst)) return;
  if (cut == 0 && skew == 0) {
    CopyImage(src, dst);
    return;
  }
  const int W = src->m_nWidth, H = src->m_nHeight, W2 = W - cut, h = H / 2;
  if (!PrepareDestination(src, dst, W2, H)) return;
  const int bytes = src->m_nPixBits == 16 ? 2 : 3;
  const int srcRow = src->GetScanLineLength(), dstRow = dst->GetScanLineLength();
  const int srcAlphaRow = Padded(W), dstAlphaRow = Padded(W2);
  const bool alpha = SourceAlpha(src);
  for (int c = 0; c < W2; ++c) {
    const long long den = (long long)h * W - (long long)c * skew;
    if (den <= 0) continue;  // the column stays transparent
    const long long sx = (long long)c * W / W2, fx = (long long)c * W % W2;
    const long long sx1 = sx + 1 > W - 1 ? sx : sx + 1;
    const long long norm = den * W2;
    for (int r = 0; r < H; ++r) {
      const long long num = den * h - (long long)h * W * (h - r);
      if (num < 0 || num > (long long)(H - 1) * den) continue;
      const long long sy = num / den, fy = num % den;
      const long long sy1 = sy + 1 > H - 1 ? sy : sy + 1;
      auto blend = [&](long long tl, long long tr, long long bl, long long br) {
        return (unsigned char)((tl * den * W2 + (tr - tl) * fx * den + (bl - tl) * fy * W2 +
                                (tl - tr - bl + br) * fy * fx) / norm);
      };
      const unsigned char* top = src->m_pData + size_t(sy) * srcRow;
      const unsigned char* bottom = src->m_pData + size_t(sy1) * srcRow;
      unsigned char* out = dst->m_pData + size_t(r) * dstRow + size_t(c) * bytes;
      for (int k = 0; k < bytes; ++k) {
        out[k] = blend(top[sx * bytes + k], top[sx1 * bytes + k], bottom[sx * bytes + k], bottom[sx1 * bytes + k]);
      }
      unsigned char a = 255;
      if (alpha) {
        const unsigned char* at = src->m_pAlphaData + size_t(sy) * srcAlphaRow;
        const unsigned char* ab = src->m_pAlphaData + size_t(sy1) * srcAlphaRow;
        a = blend(at[sx], at[sx1], ab[sx], ab[sx1]);
      }
      dst->m_pAlphaData[size_t(r) * dstAlphaRow + size_t(c)] = a;
    }
  }
}

void COrvoGfxEngine::CardImage(COrvoImage* src, COrvoImage* dst, float scale, float strength, int mode) {
  if (!Usable(src, dst)) return;
  const int W = src->m_nWidth, H = src->m_nHeight;
  int dw = W, dh = H;
  const float scaled = (mode > 1 ? float(H) : float(W)) * scale;
  if (!(scaled > -1.0f && scaled < float(kMaxSide) + 1.0f)) return;
  if (mode > 1) {
    dh = int(scaled);
  } else {
    dw = int(scaled);
  }
  if (!PrepareDestination(src, dst, dw, dh)) return;
  const double f = strength, s = scale;
  const int h = (mode == 0 || mode == 1) ? H / 2 : W / 2;
  const bool fromSource = SourceAlpha(src);
  const int bytes = src->m_nPixBits == 16 ? 2 : 3;
  const int srcRow = src->GetScanLineLength(), dstRow = dst->GetScanLineLength();
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // A picture one pixel thin has no half to pull towards: the pull is 0 then.
      double pull = 0;
      int column, row;
      switch (mode) {
        case 0:
          if (h != 0) pull = double(h - y) * x * f / h;
          column = Hundredths(x * s);
          row = Hundredths(y + pull);
          break;
        case 1:
          if (h != 0) pull = double(x - W) * (y - h) * f / h;
          column = Hundredths(x * s);
          row = Hundredths(y + pull);
          break;
        case 2:
          if (h != 0) pull = double(h - x) * y * f / h;
          row = Hundredths(y * s);
          column = Hundredths(x + pull);
          break;
        default:
          if (h != 0) pull = double(y - H) * (x - h) * f / h;
          row = Hundredths(y * s);
          column = Hundredths(x + pull);
          break;
      }
      if (column < 0 || row < 0 || column >= dw || row >= dh) continue;
      std::memcpy(dst->m_pData + size_t(row) * dstRow + size_t(column) * bytes,
                  src->m_pData + size_t(y) * srcRow + size_t(x) * bytes, size_t(bytes));
      CopyAlpha(fromSource ? 1 : 0, dst->m_pAlphaData, column, row, dw, src->m_pAlphaData, x, y, W);
    }
  }
}
