// Image blits onto the current canvas: plain copy, colour-keyed copy, clipped part with alpha, alpha
// blit with fade, grey copy and grey alpha blit. Each keeps its own weight base, clamp range and canvas
// row length; they share only the placement (anchor, rejection, clamping) and the colour key.
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "gfx/fast_paths.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/pixel_math.h"

using namespace glintor;

namespace {

constexpr uint16_t kKey16 = 0xF81F;

inline bool IsKey24(const uint8_t* p) { return p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF; }

inline uint16_t Convert24To565(const uint8_t* p) {
  return static_cast<uint16_t>(((p[2] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[0] >> 3));
}

// The opaque 24-to-565 rows of DrawBitBlt (below with the other rows).
void CopyRow24To565(const uint8_t* s, uint8_t* dp, int w);
#if defined(__SSE2__)
void CopyRow24To565Sse2(const uint8_t* s, uint8_t* dp, int w);
__attribute__((target("avx2"))) void CopyRow24To565Avx2(const uint8_t* s, uint8_t* dp, int w);
#endif

// Where an image lands on the canvas after anchoring, rejection and clamping.
struct Placement {
  int x, y;     // first canvas pixel
  int sx, sy;   // first source pixel
  int w, h;     // drawn size
};

// Pointers and strides of one blit, ready for the row loops.
struct Rows {
  const uint8_t* src;      // first source pixel
  const uint8_t* alpha;    // first alpha byte, or null when the alpha plane is not in force
  uint8_t* dst;            // first canvas pixel
  size_t srcStride;        // bytes
  size_t alphaStride;      // bytes
  size_t dstStride;        // bytes
  int w, h;
  bool src16, dst16;
};

}  // namespace

// Anchors (x, y) with the image's full size, rejects against the clip and clamps to the clip and the
// canvas. False when nothing is drawn.
static bool Place(COrvoGfxEngine& e, const SRECT& clip, int x, int y, int imageW, int imageH, Placement& p) {
  e.DoAlign(x, y, imageW, imageH);
  if (x >= clip.right || y >= clip.bottom || x + imageW <= clip.left || y + imageH <= clip.top) return false;
  const int L = clip.left > 0 ? clip.left : 0;
  const int T = clip.top > 0 ? clip.top : 0;
  const int R = clip.right < e.m_nCanvasWidth ? clip.right : e.m_nCanvasWidth;
  const int B = clip.bottom < e.m_nCanvasHeight ? clip.bottom : e.m_nCanvasHeight;
  p.sx = p.sy = 0;
  if (x < L) {
    p.sx = L - x;
    x = L;
  }
  if (y < T) {
    p.sy = T - y;
    y = T;
  }
  p.x = x;
  p.y = y;
  p.w = x + (imageW - p.sx) > R ? R - x : imageW - p.sx;
  p.h = y + (imageH - p.sy) > B ? B - y : imageH - p.sy;
  return p.w > 0 && p.h > 0;
}

// Common checks: an image with pixels, a canvas with pixels, and no 16-bit image on a 24-bit canvas.
static bool Drawable(const COrvoGfxEngine& e, const COrvoImage* image) {
  if (image == nullptr || image->m_pData == nullptr || e.m_pCanvasBits == nullptr) return false;
  if (image->m_nWidth <= 0 || image->m_nHeight <= 0) return false;
  return !(e.m_nCanvasDepth != 16 && image->m_nPixBits == 16);
}

static Rows MakeRows(const COrvoGfxEngine& e, const COrvoImage* image, const Placement& p, int canvasRowLength,
                     bool withAlpha) {
  Rows r;
  r.src16 = image->m_nPixBits == 16;
  r.dst16 = e.m_nCanvasDepth == 16;
  const int sbpp = r.src16 ? 2 : 3;
  const int dbpp = r.dst16 ? 2 : 3;
  const int pad = Padded(image->m_nWidth);
  r.srcStride = static_cast<size_t>(pad) * sbpp;
  r.src = image->m_pData + static_cast<size_t>(p.sy) * r.srcStride + static_cast<size_t>(p.sx) * sbpp;
  r.alphaStride = static_cast<size_t>(pad);
  r.alpha = withAlpha && image->HasUsableAlpha()
                ? image->m_pAlphaData + static_cast<size_t>(p.sy) * pad + p.sx
                : nullptr;
  r.dstStride = static_cast<size_t>(canvasRowLength) * dbpp;
  r.dst = e.m_pCanvasBits + static_cast<size_t>(p.y) * r.dstStride + static_cast<size_t>(p.x) * dbpp;
  r.w = p.w;
  r.h = p.h;
  return r;
}

// The canvas row length of the alpha blits: the canvas width rounded up to four pixels, as for an
// image's rows. The screen buffer has no padding, so for a screen whose width is not a multiple of four
// the plain width is used to stay inside it.
static int PaddedCanvasRow(const COrvoGfxEngine& e) {
  if (e.m_pCanvasBits == e.m_pScreenBits && (e.m_nCanvasWidth & 3) != 0) return e.m_nCanvasWidth;
  return Padded(e.m_nCanvasWidth);
}

void COrvoGfxEngine::DrawBitBlt(int x, int y, COrvoImage* image) {
  Placement p;
  if (!Drawable(*this, image) || !Place(*this, EffectiveClip(), x, y, image->m_nWidth, image->m_nHeight, p)) return;
  const Rows r = MakeRows(*this, image, p, m_nCanvasWidth, false);
  void (*convert)(const uint8_t*, uint8_t*, int) = CopyRow24To565;
#if defined(__SSE2__)
  if (FastPathsOn()) convert = HasAvx2() ? CopyRow24To565Avx2 : CopyRow24To565Sse2;
#endif
  for (int row = 0; row < r.h; ++row) {
    const uint8_t* s = r.src + row * r.srcStride;
    uint8_t* d = r.dst + row * r.dstStride;
    if (r.src16 == r.dst16) {
      std::memcpy(d, s, static_cast<size_t>(r.w) * (r.src16 ? 2 : 3));
    } else {
      convert(s, d, r.w);
    }
  }
}

void COrvoGfxEngine::DrawFastImage(int x, int y, COrvoImage* image) {
  Placement p;
  if (!Drawable(*this, image) || !Place(*this, EffectiveClip(), x, y, image->m_nWidth, image->m_nHeight, p)) return;
  const Rows r = MakeRows(*this, image, p, m_nCanvasWidth, false);
  for (int row = 0; row < r.h; ++row) {
    const uint8_t* s = r.src + row * r.srcStride;
    uint8_t* d = r.dst + row * r.dstStride;
    if (r.src16) {
      for (int i = 0; i < r.w; ++i) {
        const uint16_t v = Load16(s + i * 2);
        if (v != kKey16) Store16(d + i * 2, v);
      }
    } else if (r.dst16) {
      for (int i = 0; i < r.w; ++i) {
        if (!IsKey24(s + i * 3)) Store16(d + i * 2, Convert24To565(s + i * 3));
      }
    } else {
      for (int i = 0; i < r.w; ++i) {
        if (!IsKey24(s + i * 3)) std::memcpy(d + i * 3, s + i * 3, 3);
      }
    }
  }
}

// Weight 0..256 (256 leaves the canvas) from the 256-based alpha rule; every pixel goes through the
// transparency blend, 16-bit sources unpacked to 8-bit components first.
void COrvoGfxEngine::DrawClipImage(int x, int y, COrvoImage* image, int srcLeft, int srcTop, int srcRight,
                                   int srcBottom, int transparency) {
  if (!Drawable(*this, image)) return;
  const int W = image->m_nWidth;
  const int H = image->m_nHeight;
  DoAlign(x, y, W, H);
  const SRECT clip = EffectiveClip();
  if (x >= clip.right || y >= clip.bottom || x + W <= clip.left || y + H <= clip.top) return;
  // The source rectangle is kept inside the image; a part outside it has no pixels to draw.
  if (srcLeft < 0) {
    x -= srcLeft;
    srcLeft = 0;
  }
  if (srcTop < 0) {
    y -= srcTop;
    srcTop = 0;
  }
  if (srcRight > W) srcRight = W;
  if (srcBottom > H) srcBottom = H;
  int w = srcRight - srcLeft;
  int h = srcBottom - srcTop;
  const int L = clip.left > 0 ? clip.left : 0;
  const int T = clip.top > 0 ? clip.top : 0;
  const int R = clip.right < m_nCanvasWidth ? clip.right : m_nCanvasWidth;
  const int B = clip.bottom < m_nCanvasHeight ? clip.bottom : m_nCanvasHeight;
  if (x < L) {
    srcLeft += L - x;
    w -= L - x;
    x = L;
  }
  if (y < T) {
    srcTop += T - y;
    h -= T - y;
    y = T;
  }
  if (x + w > R) w = R - x;
  if (y + h > B) h = B - y;
  w = Clamp(w, 0, W);
  h = Clamp(h, 0, H);
  if (w <= 0 || h <= 0) return;
  const Placement p{x, y, srcLeft, srcTop, w, h};
  const Rows r = MakeRows(*this, image, p, m_nCanvasWidth, true);
  const int plain = Clamp(transparency, 0, 256);
  for (int row = 0; row < r.h; ++row) {
    const uint8_t* s = r.src + row * r.srcStride;
    const uint8_t* a = r.alpha ? r.alpha + row * r.alphaStride : nullptr;
    uint8_t* d = r.dst + row * r.dstStride;
    for (int i = 0; i < r.w; ++i) {
      int c0, c1, c2;   // source components: low, middle, high (bytes 0, 1, 2)
      if (r.src16) {
        const uint16_t v = Load16(s + i * 2);
        if (v == kKey16) continue;
        c0 = Low(v);
        c1 = Middle(v);
        c2 = High(v);
      } else {
        if (IsKey24(s + i * 3)) continue;
        c0 = s[i * 3];
        c1 = s[i * 3 + 1];
        c2 = s[i * 3 + 2];
      }
      const int t = a ? Clamp(256 - a[i] + transparency, 0, 256) : plain;
      if (r.dst16) {
        const uint16_t v = Load16(d + i * 2);
        Store16(d + i * 2, Pack565(Blend(c2, High(v), t), Blend(c1, Middle(v), t), Blend(c0, Low(v), t)));
      } else {
        uint8_t* q = d + i * 3;
        q[0] = Blend(c0, q[0], t);
        q[1] = Blend(c1, q[1], t);
        q[2] = Blend(c2, q[2], t);
      }
    }
  }
}

namespace {

// 16 on 16 with weights 0..255: raw 5/6/5 fields mixed with (256 - t) and t. Weight 255 and key
// pixels leave the canvas; weight 0 copies.
void TransRow16On16(const uint8_t* sp, const uint8_t* a, uint8_t* dp, int w, int fade) {
  const uint16_t* s = reinterpret_cast<const uint16_t*>(sp);
  uint16_t* d = reinterpret_cast<uint16_t*>(dp);
  for (int i = 0; i < w; ++i) {
    const uint32_t sv = s[i];
    int t = fade;
    if (a != nullptr) {
      t = 255 - a[i] + fade;
      if (t > 255) t = 255;
    }
    if (sv == kKey16 || t == 255) continue;
    if (t == 0) {
      d[i] = static_cast<uint16_t>(sv);
      continue;
    }
    const uint32_t dv = d[i];
    const uint32_t ws = 256 - t;
    const uint32_t wd = t;
    const uint32_t hi = (((sv >> 11) * ws + (dv >> 11) * wd) >> 8);
    const uint32_t mid = ((((sv >> 5) & 63) * ws + ((dv >> 5) & 63) * wd) >> 8);
    const uint32_t lo = (((sv & 31) * ws + (dv & 31) * wd) >> 8);
    d[i] = static_cast<uint16_t>((hi << 11) | (mid << 5) | lo);
  }
}

#if defined(__SSE2__)
// Weights of eight 16-on-16 pixels from their alpha bytes, or the fade alone.
inline __m128i Weight16(const uint8_t* a, int i, __m128i fadeV, __m128i limit, __m128i v255) {
  if (a == nullptr) return fadeV;
  const __m128i alpha =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i)), _mm_setzero_si128());
  return _mm_min_epi16(_mm_sub_epi16(limit, alpha), v255);
}

// The 5/6/5 mix of TransRow16On16 on eight lanes: each field times 256 - t plus the canvas field times
// t stays below 2^14, so 16-bit lanes hold it exactly.
inline __m128i Mix565x8(__m128i sv, __m128i dv, __m128i t) {
  const __m128i ws = _mm_sub_epi16(_mm_set1_epi16(256), t);
  const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
  const __m128i hi =
      _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(sv, 11), ws), _mm_mullo_epi16(_mm_srli_epi16(dv, 11), t));
  const __m128i mid = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(sv, 5), m6), ws),
                                    _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(dv, 5), m6), t));
  const __m128i lo =
      _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(sv, m5), ws), _mm_mullo_epi16(_mm_and_si128(dv, m5), t));
  // (hi >> 8) << 11, (mid >> 8) << 5 and lo >> 8, with the fields' own bits kept by masks.
  const __m128i hiBits = _mm_and_si128(_mm_slli_epi16(hi, 3), _mm_set1_epi16(static_cast<int16_t>(0xF800)));
  const __m128i midBits = _mm_and_si128(_mm_srli_epi16(mid, 3), _mm_set1_epi16(0x07E0));
  return _mm_or_si128(_mm_or_si128(hiBits, midBits), _mm_srli_epi16(lo, 8));
}

// TransRow16On16 eight pixels at a time. Eight pixels that all keep the canvas are not stored; the
// others store the canvas value back where a pixel is skipped. The plain row does the tail.
void TransRow16On16Sse2(const uint8_t* sp, const uint8_t* a, uint8_t* dp, int w, int fade) {
  const uint16_t* s = reinterpret_cast<const uint16_t*>(sp);
  uint16_t* d = reinterpret_cast<uint16_t*>(dp);
  const __m128i v255 = _mm_set1_epi16(255);
  const __m128i fadeV = _mm_set1_epi16(static_cast<int16_t>(fade));
  const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(255 + fade));
  const __m128i key = _mm_set1_epi16(static_cast<int16_t>(kKey16));
  int i = 0;
  for (; i + 8 <= w; i += 8) {
    const __m128i t = Weight16(a, i, fadeV, limit, v255);
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i skip = _mm_or_si128(_mm_cmpeq_epi16(t, v255), _mm_cmpeq_epi16(sv, key));
    const int skipped = _mm_movemask_epi8(skip);
    if (skipped == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i mixed = Mix565x8(sv, dv, t);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(skip, dv), _mm_andnot_si128(skip, mixed)));
  }
  if (i < w) TransRow16On16(sp + i * 2, a ? a + i : nullptr, dp + i * 2, w - i, fade);
}

// The same sixteen pixels at a time for processors with AVX2.
__attribute__((target("avx2"))) void TransRow16On16Avx2(const uint8_t* sp, const uint8_t* a, uint8_t* dp, int w,
                                                         int fade) {
  const uint16_t* s = reinterpret_cast<const uint16_t*>(sp);
  uint16_t* d = reinterpret_cast<uint16_t*>(dp);
  const __m256i v255 = _mm256_set1_epi16(255);
  const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(255 + fade));
  const __m256i key = _mm256_set1_epi16(static_cast<int16_t>(kKey16));
  const __m256i m5 = _mm256_set1_epi16(31), m6 = _mm256_set1_epi16(63), v256 = _mm256_set1_epi16(256);
  const __m256i hiMask = _mm256_set1_epi16(static_cast<int16_t>(0xF800)), midMask = _mm256_set1_epi16(0x07E0);
  int i = 0;
  for (; i + 16 <= w; i += 16) {
    __m256i t = _mm256_set1_epi16(static_cast<int16_t>(fade));
    if (a != nullptr) {
      const __m256i alpha = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
      t = _mm256_min_epi16(_mm256_sub_epi16(limit, alpha), v255);
    }
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i skip = _mm256_or_si256(_mm256_cmpeq_epi16(t, v255), _mm256_cmpeq_epi16(sv, key));
    const unsigned skipped = static_cast<unsigned>(_mm256_movemask_epi8(skip));
    if (skipped == 0xFFFFFFFFu) continue;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i ws = _mm256_sub_epi16(v256, t);
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(sv, 11), ws),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(dv, 11), t));
    const __m256i mid = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(sv, 5), m6), ws),
                                         _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(dv, 5), m6), t));
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(sv, m5), ws),
                                        _mm256_mullo_epi16(_mm256_and_si256(dv, m5), t));
    const __m256i mixed = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(hi, 3), hiMask),
                                                          _mm256_and_si256(_mm256_srli_epi16(mid, 3), midMask)),
                                          _mm256_srli_epi16(lo, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(mixed, dv, skip));
  }
  if (i < w) TransRow16On16Sse2(sp + i * 2, a ? a + i : nullptr, dp + i * 2, w - i, fade);
}
#endif

// The transparency blend in 32-bit arithmetic for the hot rows (components 0..255, weights 0..255).
inline int Mix8(int c, int o, int t) { return c > o ? c - (((c - o) * t) >> 8) : c + (((o - c) * t) >> 8); }

// 24 on 16: the canvas pixel unpacked and mixed with the image bytes by the transparency blend.
void TransRow24On16(const uint8_t* s, const uint8_t* a, uint8_t* dp, int w, int fade) {
  uint16_t* d = reinterpret_cast<uint16_t*>(dp);
  for (int i = 0; i < w; ++i, s += 3) {
    int t = fade;
    if (a != nullptr) {
      t = 255 - a[i] + fade;
      if (t > 255) t = 255;
    }
    if (t == 255 || IsKey24(s)) continue;
    if (t == 0) {
      d[i] = Convert24To565(s);
      continue;
    }
    const uint16_t v = d[i];
    d[i] = Pack565(Mix8(s[2], High(v), t), Mix8(s[1], Middle(v), t), Mix8(s[0], Low(v), t));
  }
}

#if defined(__SSE2__)
// Four packed 24-bit pixels at byte offsets first, first + 3, first + 6 and first + 9 of v as 32-bit
// lanes (the top byte of each lane is the next pixel's first byte).
template <int first>
inline __m128i Gather24(__m128i v) {
  const __m128i a = _mm_srli_si128(v, first), b = _mm_srli_si128(v, first + 3);
  const __m128i c = _mm_srli_si128(v, first + 6), d = _mm_srli_si128(v, first + 9);
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
}

// Mix8 on eight 16-bit lanes: |c - o| * t stays below 2^16, so the product and shift are exact.
inline __m128i Mix8x8(__m128i c, __m128i o, __m128i t) {
  const __m128i greater = _mm_cmpgt_epi16(c, o);
  const __m128i diff = _mm_sub_epi16(_mm_max_epi16(c, o), _mm_min_epi16(c, o));
  const __m128i m = _mm_srli_epi16(_mm_mullo_epi16(diff, t), 8);
  return _mm_add_epi16(c, _mm_sub_epi16(_mm_xor_si128(m, greater), greater));  // c - m where c > o
}

// TransRow24On16 eight pixels at a time; a skipped pixel stores back the canvas value it read. The
// loads stay inside the eight pixels (24 bytes) and their alpha bytes; the plain row does the tail.
void TransRow24On16Sse2(const uint8_t* s, const uint8_t* a, uint8_t* dp, int w, int fade) {
  uint16_t* d = reinterpret_cast<uint16_t*>(dp);
  const __m128i zero = _mm_setzero_si128();
  const __m128i v255 = _mm_set1_epi16(255);
  const __m128i fadeV = _mm_set1_epi16(static_cast<int16_t>(fade));
  const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(255 + fade));
  const __m128i byte32 = _mm_set1_epi32(0xFF);
  const __m128i rgb32 = _mm_set1_epi32(0xFFFFFF);
  const __m128i key32 = _mm_set1_epi32(0xFF00FF);
  const __m128i f8 = _mm_set1_epi16(0xF8), fc = _mm_set1_epi16(0xFC), ff = _mm_set1_epi16(0xFF);
  int i = 0;
  for (; i + 8 <= w; i += 8, s += 24) {
    const __m128i lo = Gather24<0>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    const __m128i hi = Gather24<4>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)));
    const __m128i c0 = _mm_packs_epi32(_mm_and_si128(lo, byte32), _mm_and_si128(hi, byte32));
    const __m128i c1 = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), byte32),
                                       _mm_and_si128(_mm_srli_epi32(hi, 8), byte32));
    const __m128i c2 = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), byte32),
                                       _mm_and_si128(_mm_srli_epi32(hi, 16), byte32));
    const __m128i key = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_and_si128(lo, rgb32), key32),
                                        _mm_cmpeq_epi32(_mm_and_si128(hi, rgb32), key32));
    __m128i t = fadeV;
    if (a != nullptr) {
      const __m128i alpha = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i)), zero);
      t = _mm_min_epi16(_mm_sub_epi16(limit, alpha), v255);
    }
    const __m128i skip = _mm_or_si128(_mm_cmpeq_epi16(t, v255), key);
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i r2 = Mix8x8(c2, _mm_and_si128(_mm_srli_epi16(dv, 8), f8), t);
    const __m128i r1 = Mix8x8(c1, _mm_and_si128(_mm_srli_epi16(dv, 3), fc), t);
    const __m128i r0 = Mix8x8(c0, _mm_and_si128(_mm_slli_epi16(dv, 3), ff), t);
    const __m128i packed = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(r2, f8), 8), _mm_slli_epi16(_mm_and_si128(r1, fc), 3)),
        _mm_srli_epi16(r0, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(skip, dv), _mm_andnot_si128(skip, packed)));
  }
  if (i < w) TransRow24On16(s, a ? a + i : nullptr, dp + i * 2, w - i, fade);
}

// Sixteen packed 24-bit pixels as three vectors of 16-bit components (bytes 0, 1 and 2 of each pixel),
// for processors with AVX2. Each 128-bit half takes eight pixels (24 bytes) from two overlapping loads:
// the first four pixels from the load at the group's start, the last four from the load eight bytes on.
// The loads stay inside the 48 bytes.
struct Unpacked24 {
  __m256i c0, c1, c2;
};

__attribute__((target("avx2"))) inline Unpacked24 Unpack24x16(const uint8_t* s) {
  const __m256i first = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 24)), 1);
  const __m256i second = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)), 1);
  // Byte j of pixel k (3k + j) into the low byte of lane k: pixels 0-3 from the first load, pixels
  // 4-7 from the second at 3k + j - 8; -1 clears a byte.
#define LECTORIA_PICK(j)                                                                                   \
  _mm256_or_si256(                                                                                        \
      _mm256_shuffle_epi8(first, _mm256_setr_epi8(j, -1, 3 + j, -1, 6 + j, -1, 9 + j, -1, -1, -1, -1, -1, \
                                                  -1, -1, -1, -1, j, -1, 3 + j, -1, 6 + j, -1, 9 + j, -1, \
                                                  -1, -1, -1, -1, -1, -1, -1, -1)),                       \
      _mm256_shuffle_epi8(second, _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 4 + j, -1, 7 + j, -1,  \
                                                   10 + j, -1, 13 + j, -1, -1, -1, -1, -1, -1, -1, -1, -1, \
                                                   4 + j, -1, 7 + j, -1, 10 + j, -1, 13 + j, -1)))
  Unpacked24 u;
  u.c0 = LECTORIA_PICK(0);
  u.c1 = LECTORIA_PICK(1);
  u.c2 = LECTORIA_PICK(2);
#undef LECTORIA_PICK
  return u;
}

__attribute__((target("avx2"))) inline __m256i Mix8x16(__m256i c, __m256i o, __m256i t) {
  const __m256i greater = _mm256_cmpgt_epi16(c, o);
  const __m256i diff = _mm256_sub_epi16(_mm256_max_epi16(c, o), _mm256_min_epi16(c, o));
  const __m256i m = _mm256_srli_epi16(_mm256_mullo_epi16(diff, t), 8);
  return _mm256_add_epi16(c, _mm256_sub_epi16(_mm256_xor_si256(m, greater), greater));
}

// TransRow24On16 sixteen pixels at a time for processors with AVX2; sixteen pixels that all keep the
// canvas are not loaded or stored. The SSE2 row does the tail.
__attribute__((target("avx2"))) void TransRow24On16Avx2(const uint8_t* s, const uint8_t* a, uint8_t* dp, int w,
                                                         int fade) {
  uint16_t* d = reinterpret_cast<uint16_t*>(dp);
  const __m256i v255 = _mm256_set1_epi16(255);
  const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(255 + fade));
  const __m256i f8 = _mm256_set1_epi16(0xF8), fc = _mm256_set1_epi16(0xFC), ff = _mm256_set1_epi16(0xFF);
  int i = 0;
  for (; i + 16 <= w; i += 16, s += 48) {
    __m256i t = _mm256_set1_epi16(static_cast<int16_t>(fade));
    if (a != nullptr) {
      const __m256i alpha = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
      t = _mm256_min_epi16(_mm256_sub_epi16(limit, alpha), v255);
    }
    const __m256i clear = _mm256_cmpeq_epi16(t, v255);
    if (static_cast<unsigned>(_mm256_movemask_epi8(clear)) == 0xFFFFFFFFu) continue;
    const Unpacked24 c = Unpack24x16(s);
    const __m256i key = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi16(c.c0, ff), _mm256_cmpeq_epi16(c.c2, ff)),
                                         _mm256_cmpeq_epi16(c.c1, _mm256_setzero_si256()));
    const __m256i skip = _mm256_or_si256(clear, key);
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i r2 = Mix8x16(c.c2, _mm256_and_si256(_mm256_srli_epi16(dv, 8), f8), t);
    const __m256i r1 = Mix8x16(c.c1, _mm256_and_si256(_mm256_srli_epi16(dv, 3), fc), t);
    const __m256i r0 = Mix8x16(c.c0, _mm256_and_si256(_mm256_slli_epi16(dv, 3), ff), t);
    const __m256i packed = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r2, f8), 8), _mm256_slli_epi16(_mm256_and_si256(r1, fc), 3)),
        _mm256_srli_epi16(r0, 3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(packed, dv, skip));
  }
  if (i < w) TransRow24On16Sse2(s, a ? a + i : nullptr, dp + i * 2, w - i, fade);
}

// 24-bit pixels to 565 with no key or alpha: the opaque copy of DrawBitBlt.
void CopyRow24To565(const uint8_t* s, uint8_t* dp, int w) {
  for (int i = 0; i < w; ++i) Store16(dp + i * 2, Convert24To565(s + i * 3));
}

// Eight pixels at a time: the 565 value built in 32-bit lanes, narrowed exactly by sign extension
// and a saturating pack. The plain row does the tail.
void CopyRow24To565Sse2(const uint8_t* s, uint8_t* dp, int w) {
  const __m128i hiMask = _mm_set1_epi32(0xF800), midMask = _mm_set1_epi32(0x07E0), loMask = _mm_set1_epi32(0x1F);
  int i = 0;
  for (; i + 8 <= w; i += 8, s += 24) {
    const __m128i v[2] = {Gather24<0>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
                          Gather24<4>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)))};
    __m128i out[2];
    for (int k = 0; k < 2; ++k) {
      const __m128i p = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v[k], 8), hiMask),
                                                  _mm_and_si128(_mm_srli_epi32(v[k], 5), midMask)),
                                     _mm_and_si128(_mm_srli_epi32(v[k], 3), loMask));
      out[k] = _mm_srai_epi32(_mm_slli_epi32(p, 16), 16);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i * 2), _mm_packs_epi32(out[0], out[1]));
  }
  if (i < w) CopyRow24To565(s, dp + i * 2, w - i);
}

__attribute__((target("avx2"))) void CopyRow24To565Avx2(const uint8_t* s, uint8_t* dp, int w) {
  const __m256i f8 = _mm256_set1_epi16(0xF8), fc = _mm256_set1_epi16(0xFC);
  int i = 0;
  for (; i + 16 <= w; i += 16, s += 48) {
    const Unpacked24 c = Unpack24x16(s);
    const __m256i packed = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(c.c2, f8), 8),
                                                           _mm256_slli_epi16(_mm256_and_si256(c.c1, fc), 3)),
                                           _mm256_srli_epi16(c.c0, 3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp + i * 2), packed);
  }
  if (i < w) CopyRow24To565Sse2(s, dp + i * 2, w - i);
}
#endif

void TransRow24On24(const uint8_t* s, const uint8_t* a, uint8_t* d, int w, int fade) {
  for (int i = 0; i < w; ++i, s += 3, d += 3) {
    int t = fade;
    if (a != nullptr) {
      t = 255 - a[i] + fade;
      if (t > 255) t = 255;
    }
    if (t == 255 || IsKey24(s)) continue;
    if (t == 0) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      continue;
    }
    d[0] = Blend(s[0], d[0], t);
    d[1] = Blend(s[1], d[1], t);
    d[2] = Blend(s[2], d[2], t);
  }
}

}  // namespace

void COrvoGfxEngine::DrawTransImage(int x, int y, COrvoImage* image, int fade) {
  Placement p;
  if (!Drawable(*this, image) || !Place(*this, EffectiveClip(), x, y, image->m_nWidth, image->m_nHeight, p)) return;
  const Rows r = MakeRows(*this, image, p, PaddedCanvasRow(*this), true);
  fade = Clamp(fade, 0, 255);
  void (*row24On16)(const uint8_t*, const uint8_t*, uint8_t*, int, int) = TransRow24On16;
  void (*row16On16)(const uint8_t*, const uint8_t*, uint8_t*, int, int) = TransRow16On16;
#if defined(__SSE2__)
  if (FastPathsOn()) {
    row24On16 = HasAvx2() ? TransRow24On16Avx2 : TransRow24On16Sse2;
    row16On16 = HasAvx2() ? TransRow16On16Avx2 : TransRow16On16Sse2;
  }
#endif
  for (int row = 0; row < r.h; ++row) {
    const uint8_t* s = r.src + row * r.srcStride;
    const uint8_t* a = r.alpha ? r.alpha + row * r.alphaStride : nullptr;
    uint8_t* d = r.dst + row * r.dstStride;
    if (r.src16) {
      row16On16(s, a, d, r.w, fade);
    } else if (r.dst16) {
      row24On16(s, a, d, r.w, fade);
    } else {
      TransRow24On24(s, a, d, r.w, fade);
    }
  }
}

void COrvoGfxEngine::DrawTransImage(SPOINT position, COrvoImage* image, int fade) {
  DrawTransImage(position.x, position.y, image, fade);
}

static inline void StoreGrey(uint8_t* d, bool dst16, int grey) {
  if (dst16) {
    Store16(d, static_cast<uint16_t>(((grey & 0xF8) << 8) | ((grey & 0xFC) << 3) | (grey >> 3)));
  } else {
    d[0] = d[1] = d[2] = static_cast<uint8_t>(grey);
  }
}

void COrvoGfxEngine::DrawGrayImage(int x, int y, COrvoImage* image, int brightness) {
  Placement p;
  if (!Drawable(*this, image) || !Place(*this, EffectiveClip(), x, y, image->m_nWidth, image->m_nHeight, p)) return;
  const Rows r = MakeRows(*this, image, p, m_nCanvasWidth, false);
  const int dbpp = r.dst16 ? 2 : 3;
  for (int row = 0; row < r.h; ++row) {
    const uint8_t* s = r.src + row * r.srcStride;
    uint8_t* d = r.dst + row * r.dstStride;
    for (int i = 0; i < r.w; ++i) {
      int grey;
      if (r.src16) {
        const uint16_t v = Load16(s + i * 2);
        if (v == kKey16) continue;
        grey = (3 * High(v) + 6 * Middle(v) + Low(v)) / 10;
      } else {
        const uint8_t* q = s + i * 3;
        if (IsKey24(q)) continue;
        grey = (3 * q[2] + 6 * q[1] + q[0]) / 10;
      }
      const int64_t g = static_cast<int64_t>(grey) + brightness;
      StoreGrey(d + i * dbpp, r.dst16, g < 0 ? 0 : (g > 255 ? 255 : static_cast<int>(g)));
    }
  }
}

// Alpha blit turned grey. On 16 on 16 the raw fields are mixed with (255 - t) and t and the grey is the
// 5-bit mean of the three fields (the fade, on the 8-bit scale, is added as fade >> 3); the other depth
// pairs blend 8-bit components and take the weighted grey of the result plus the fade.
void COrvoGfxEngine::DrawTransGrayImage(int x, int y, COrvoImage* image, int fade) {
  Placement p;
  if (!Drawable(*this, image) || !Place(*this, EffectiveClip(), x, y, image->m_nWidth, image->m_nHeight, p)) return;
  const Rows r = MakeRows(*this, image, p, PaddedCanvasRow(*this), true);
  fade = Clamp(fade, 0, 255);
  const int dbpp = r.dst16 ? 2 : 3;
  for (int row = 0; row < r.h; ++row) {
    const uint8_t* s = r.src + row * r.srcStride;
    const uint8_t* a = r.alpha ? r.alpha + row * r.alphaStride : nullptr;
    uint8_t* d = r.dst + row * r.dstStride;
    for (int i = 0; i < r.w; ++i) {
      int t = fade;
      if (a != nullptr) {
        t = 255 - a[i] + fade;
        if (t > 255) t = 255;
      }
      if (r.src16) {
        const uint16_t sv = Load16(s + i * 2);
        if (sv == kKey16 || t == 255) continue;
        int hi = sv >> 11, mid = (sv >> 5) & 63, lo = sv & 31;
        if (t != 0) {
          const uint16_t dv = Load16(d + i * 2);
          hi = (hi * (255 - t) + (dv >> 11) * t) >> 8;
          mid = (mid * (255 - t) + ((dv >> 5) & 63) * t) >> 8;
          lo = (lo * (255 - t) + (dv & 31) * t) >> 8;
        }
        int g = ((lo + mid + hi) >> 2) + (fade >> 3);
        if (g > 31) g = 31;
        Store16(d + i * 2, static_cast<uint16_t>((g << 11) | ((2 * g) << 5) | g));
        continue;
      }
      const uint8_t* q = s + i * 3;
      if (t == 255 || IsKey24(q)) continue;
      int hi, mid, lo;
      if (r.dst16) {
        const uint16_t v = Load16(d + i * 2);
        hi = Blend(q[2], High(v), t);
        mid = Blend(q[1], Middle(v), t);
        lo = Blend(q[0], Low(v), t);
      } else {
        const uint8_t* o = d + i * 3;
        hi = Blend(q[2], o[2], t);
        mid = Blend(q[1], o[1], t);
        lo = Blend(q[0], o[0], t);
      }
      const int g = (3 * hi + 6 * mid + lo) / 10 + fade;
      StoreGrey(d + i * dbpp, r.dst16, g > 255 ? 255 : g);
    }
  }
}
