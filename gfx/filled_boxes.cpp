// Filled boxes: opaque and translucent boxes, colour bands whose weight changes per column, and quick
// fills that skip the anchor and the clip. Colours in RGB order (0x00RRGGBB on the back buffer). Rows are
// walked as spans with no per-pixel bounds check: the span is clamped to the clip and to the canvas first.
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "gfx/fast_paths.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/pixel_math.h"

using namespace glintor;

namespace {

struct Span {
  int x, y, width, height;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The transparency blend of one colour at one weight depends, per field, only on the old field's
// value: three small tables made once per call turn the blend of a 565 pixel into three lookups.
struct FieldTables {
  uint16_t high[32];
  uint16_t middle[64];
  uint16_t low[32];
  FieldTables(uint32_t colour, int t) {
    for (int v = 0; v < 32; ++v) {
      high[v] = static_cast<uint16_t>((Blend(C2(colour), v << 3, t) >> 3) << 11);
      low[v] = static_cast<uint16_t>(Blend(C0(colour), v << 3, t) >> 3);
    }
    for (int v = 0; v < 64; ++v) middle[v] = static_cast<uint16_t>((Blend(C1(colour), v << 2, t) >> 2) << 5);
  }
  uint16_t Mix(uint16_t v) const { return high[v >> 11] | middle[(v >> 5) & 63] | low[v & 31]; }
};

void MixRow565(uint16_t* p, int count, const FieldTables& tables) {
  for (int i = 0; i < count; ++i) p[i] = tables.Mix(p[i]);
}

// Fills a span of 565 pixels, eight bytes at a time once aligned: the plain fill.
void Fill565Plain(uint16_t* p, size_t count, uint16_t v) {
  while (count > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
    *p++ = v;
    --count;
  }
  const uint64_t pattern = v * 0x0001000100010001ull;
  uint64_t* q = reinterpret_cast<uint64_t*>(p);
  const size_t words = count / 4;
  for (size_t i = 0; i < words; ++i) q[i] = pattern;
  p += words * 4;
  for (size_t i = 0; i < (count & 3); ++i) p[i] = v;
}

#if defined(__SSE2__)
// Aligned 16-byte stores, four to a step.
void Fill565Sse2(uint16_t* p, size_t count, uint16_t v) {
  while (count > 0 && (reinterpret_cast<uintptr_t>(p) & 15) != 0) {
    *p++ = v;
    --count;
  }
  const __m128i pattern = _mm_set1_epi16(static_cast<int16_t>(v));
  for (; count >= 32; count -= 32, p += 32) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), pattern);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 8), pattern);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), pattern);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 24), pattern);
  }
  for (; count >= 8; count -= 8, p += 8) _mm_store_si128(reinterpret_cast<__m128i*>(p), pattern);
  while (count-- > 0) *p++ = v;
}

// Aligned 32-byte stores, four to a step, for processors with AVX2.
__attribute__((target("avx2"))) void Fill565Avx2(uint16_t* p, size_t count, uint16_t v) {
  while (count > 0 && (reinterpret_cast<uintptr_t>(p) & 31) != 0) {
    *p++ = v;
    --count;
  }
  const __m256i pattern = _mm256_set1_epi16(static_cast<int16_t>(v));
  for (; count >= 64; count -= 64, p += 64) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), pattern);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p + 16), pattern);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p + 32), pattern);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p + 48), pattern);
  }
  for (; count >= 16; count -= 16, p += 16) _mm256_store_si256(reinterpret_cast<__m256i*>(p), pattern);
  while (count-- > 0) *p++ = v;
}
#endif

// The translucent mix of a 565 row by the blend itself, eight or sixteen pixels at a time: each field
// widened to eight bits as High, Middle and Low give it, blended with the colour's byte, packed back.
// |c - o| * t stays below 2^16 for weights up to 256, so 16-bit lanes hold the product exactly. The
// tables finish the tail, so the output is the tables' bit for bit.
struct MixColour {
  int c0, c1, c2, t;
};

#if defined(__SSE2__)
inline __m128i MixField8(__m128i c, __m128i o, __m128i t) {
  const __m128i greater = _mm_cmpgt_epi16(c, o);
  const __m128i m = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_max_epi16(c, o), _mm_min_epi16(c, o)), t), 8);
  return _mm_add_epi16(c, _mm_sub_epi16(_mm_xor_si128(m, greater), greater));  // c - m where c > o
}

void MixRow565Sse2(uint16_t* p, int count, const FieldTables& tables, const MixColour& k) {
  const __m128i c0 = _mm_set1_epi16(static_cast<int16_t>(k.c0)), c1 = _mm_set1_epi16(static_cast<int16_t>(k.c1));
  const __m128i c2 = _mm_set1_epi16(static_cast<int16_t>(k.c2)), t = _mm_set1_epi16(static_cast<int16_t>(k.t));
  const __m128i f8 = _mm_set1_epi16(0xF8), fc = _mm_set1_epi16(0xFC), ff = _mm_set1_epi16(0xFF);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i r2 = MixField8(c2, _mm_and_si128(_mm_srli_epi16(v, 8), f8), t);
    const __m128i r1 = MixField8(c1, _mm_and_si128(_mm_srli_epi16(v, 3), fc), t);
    const __m128i r0 = MixField8(c0, _mm_and_si128(_mm_slli_epi16(v, 3), ff), t);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                     _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r2, f8), 8),
                                               _mm_slli_epi16(_mm_and_si128(r1, fc), 3)),
                                  _mm_srli_epi16(r0, 3)));
  }
  MixRow565(p + i, count - i, tables);
}

__attribute__((target("avx2"))) inline __m256i MixField16(__m256i c, __m256i o, __m256i t) {
  const __m256i greater = _mm256_cmpgt_epi16(c, o);
  const __m256i m =
      _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_max_epi16(c, o), _mm256_min_epi16(c, o)), t), 8);
  return _mm256_add_epi16(c, _mm256_sub_epi16(_mm256_xor_si256(m, greater), greater));
}

__attribute__((target("avx2"))) void MixRow565Avx2(uint16_t* p, int count, const FieldTables& tables,
                                                    const MixColour& k) {
  const __m256i c0 = _mm256_set1_epi16(static_cast<int16_t>(k.c0)), c1 = _mm256_set1_epi16(static_cast<int16_t>(k.c1));
  const __m256i c2 = _mm256_set1_epi16(static_cast<int16_t>(k.c2)), t = _mm256_set1_epi16(static_cast<int16_t>(k.t));
  const __m256i f8 = _mm256_set1_epi16(0xF8), fc = _mm256_set1_epi16(0xFC), ff = _mm256_set1_epi16(0xFF);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i r2 = MixField16(c2, _mm256_and_si256(_mm256_srli_epi16(v, 8), f8), t);
    const __m256i r1 = MixField16(c1, _mm256_and_si256(_mm256_srli_epi16(v, 3), fc), t);
    const __m256i r0 = MixField16(c0, _mm256_and_si256(_mm256_slli_epi16(v, 3), ff), t);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i),
                        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r2, f8), 8),
                                                        _mm256_slli_epi16(_mm256_and_si256(r1, fc), 3)),
                                        _mm256_srli_epi16(r0, 3)));
  }
  MixRow565Sse2(p + i, count - i, tables, k);
}
#endif

// Mixes count 565 pixels with the colour at weight t: the widest rows this processor runs, or the
// tables alone when the fast paths are off.
void MixSpan565(uint16_t* p, int count, const FieldTables& tables, uint32_t colour, int t) {
#if defined(__SSE2__)
  if (FastPathsOn()) {
    const MixColour k{C0(colour), C1(colour), C2(colour), t};
    if (HasAvx2()) {
      MixRow565Avx2(p, count, tables, k);
    } else {
      MixRow565Sse2(p, count, tables, k);
    }
    return;
  }
#else
  (void)colour;
  (void)t;
#endif
  MixRow565(p, count, tables);
}

using FillFunction = void (*)(uint16_t*, size_t, uint16_t);

// The widest fill this processor runs, or the plain one when the fast paths are off.
FillFunction PickFill565() {
#if defined(__SSE2__)
  if (FastPathsOn()) return HasAvx2() ? Fill565Avx2 : Fill565Sse2;
#endif
  return Fill565Plain;
}

void MixRow24(uint8_t* p, int count, uint32_t colour, int t) {
  const int b0 = C0(colour), b1 = C1(colour), b2 = C2(colour);
  for (int i = 0; i < count; ++i, p += 3) {
    p[0] = Blend(b0, p[0], t);
    p[1] = Blend(b1, p[1], t);
    p[2] = Blend(b2, p[2], t);
  }
}

}  // namespace

// Anchors both corners with the box's size, rejects against the clip and clamps the span to the clip
// and to the canvas (a clip reaching past the canvas must not lead the span outside the buffer).
static Span AlignedSpan(COrvoGfxEngine& e, SRECT clip, int left, int top, int right, int bottom) {
  const int w = right - left;
  const int h = bottom - top;
  e.DoAlign(left, top, w, h);
  e.DoAlign(right, bottom, w, h);
  if (left >= clip.right || top >= clip.bottom || right <= clip.left || bottom <= clip.top) return {0, 0, 0, 0};
  const int L = clip.left > 0 ? clip.left : 0;
  const int T = clip.top > 0 ? clip.top : 0;
  const int R = clip.right < e.m_nCanvasWidth ? clip.right : e.m_nCanvasWidth;
  const int B = clip.bottom < e.m_nCanvasHeight ? clip.bottom : e.m_nCanvasHeight;
  const int x = left > L ? left : L;
  const int y = top > T ? top : T;
  return {x, y, (right < R ? right : R) - x, (bottom < B ? bottom : B) - y};
}

void COrvoGfxEngine::DrawFillRect(int left, int top, int right, int bottom, uint32_t colour) {
  if (m_pCanvasBits == nullptr) return;
  const Span s = AlignedSpan(*this, EffectiveClip(), left, top, right, bottom);
  if (s.Empty()) return;
  if (m_nCanvasDepth == 16) {
    const uint16_t v = RgbTo565(colour);
    const FillFunction Fill565 = PickFill565();
    uint16_t* first = reinterpret_cast<uint16_t*>(m_pCanvasBits) + static_cast<size_t>(s.y) * m_nCanvasWidth + s.x;
    if (s.width == m_nCanvasWidth) {
      Fill565(first, static_cast<size_t>(s.width) * s.height, v);  // whole rows: one span
      return;
    }
    for (int r = 0; r < s.height; ++r) Fill565(first + static_cast<size_t>(r) * m_nCanvasWidth, s.width, v);
  } else {
    for (int r = 0; r < s.height; ++r) {
      uint8_t* p = m_pCanvasBits + (static_cast<size_t>(s.y + r) * m_nCanvasWidth + s.x) * 3;
      for (int i = 0; i < s.width; ++i, p += 3) {
        p[0] = static_cast<uint8_t>(C0(colour));
        p[1] = static_cast<uint8_t>(C1(colour));
        p[2] = static_cast<uint8_t>(C2(colour));
      }
    }
  }
}

void COrvoGfxEngine::DrawTransBox(int left, int top, int right, int bottom, uint32_t colour, int transparency) {
  if (m_pCanvasBits == nullptr) return;
  const int t = Clamp(transparency, 0, 256);
  const Span s = AlignedSpan(*this, EffectiveClip(), left, top, right, bottom);
  if (s.Empty()) return;
  const FieldTables tables(colour, t);
  for (int r = 0; r < s.height; ++r) {
    const size_t index = static_cast<size_t>(s.y + r) * m_nCanvasWidth + s.x;
    if (m_nCanvasDepth == 16) {
      MixSpan565(reinterpret_cast<uint16_t*>(m_pCanvasBits) + index, s.width, tables, colour, t);
    } else {
      MixRow24(m_pCanvasBits + index * 3, s.width, colour, t);
    }
  }
}

// Mixes one pixel of a band at weight t (RGB order).
static void MixOne(uint8_t* bits, int depth, size_t index, uint32_t colour, int t) {
  if (depth == 16) {
    uint16_t* p = reinterpret_cast<uint16_t*>(bits) + index;
    const uint16_t v = *p;
    *p = Pack565(Blend(C2(colour), High(v), t), Blend(C1(colour), Middle(v), t), Blend(C0(colour), Low(v), t));
  } else {
    uint8_t* p = bits + index * 3;
    p[0] = Blend(C0(colour), p[0], t);
    p[1] = Blend(C1(colour), p[1], t);
    p[2] = Blend(C2(colour), p[2], t);
  }
}

void COrvoGfxEngine::DrawHStepBox(int left, int top, int right, int bottom, uint32_t colour, int step) {
  if (m_pCanvasBits == nullptr) return;
  const Span s = AlignedSpan(*this, EffectiveClip(), left, top, right, bottom);
  if (s.Empty()) return;
  const int half = s.width >> 1;
  for (int r = 0; r < s.height; ++r) {
    const size_t row = static_cast<size_t>(s.y + r) * m_nCanvasWidth + s.x;
    for (int i = 0; i < s.width; ++i) {
      const int d = i - half;
      const int64_t w = static_cast<int64_t>(d < 0 ? -d : d) + step;
      MixOne(m_pCanvasBits, m_nCanvasDepth, row + i, colour, w < 0 ? 0 : (w > 256 ? 256 : static_cast<int>(w)));
    }
  }
}

void COrvoGfxEngine::DrawVStepBox(int left, int top, int right, int bottom, uint32_t colour, int) {
  if (m_pCanvasBits == nullptr) return;
  const Span s = AlignedSpan(*this, EffectiveClip(), left, top, right, bottom);
  if (s.Empty()) return;
  for (int r = 0; r < s.height; ++r) {
    const size_t row = static_cast<size_t>(s.y + r) * m_nCanvasWidth + s.x;
    for (int i = 0; i < s.width; ++i) {
      MixOne(m_pCanvasBits, m_nCanvasDepth, row + i, colour, i < 254 ? 254 - i : 0);
    }
  }
}

// Quick fills: no anchor, no clip; the box is kept to the canvas with its right and bottom bounded by the
// last column and row, which stay unfilled.
static Span QuickSpan(const COrvoGfxEngine& e, int left, int top, int right, int bottom) {
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > e.m_nCanvasWidth - 1) right = e.m_nCanvasWidth - 1;
  if (bottom > e.m_nCanvasHeight - 1) bottom = e.m_nCanvasHeight - 1;
  return {left, top, right - left, bottom - top};
}

void COrvoGfxEngine::FillRect_Q(int left, int top, int right, int bottom, uint32_t colour) {
  if (m_pCanvasBits == nullptr) return;
  const Span s = QuickSpan(*this, left, top, right, bottom);
  if (s.Empty()) return;
  const uint16_t v = RgbTo565(colour);
  for (int r = 0; r < s.height; ++r) {
    const size_t row = static_cast<size_t>(s.y + r) * m_nCanvasWidth + s.x;
    for (int i = 0; i < s.width; ++i) {
      if (m_nCanvasDepth == 16) {
        reinterpret_cast<uint16_t*>(m_pCanvasBits)[row + i] = v;
      } else {
        uint8_t* p = m_pCanvasBits + (row + i) * 3;
        p[0] = static_cast<uint8_t>(C0(colour));
        p[1] = static_cast<uint8_t>(C1(colour));
        p[2] = static_cast<uint8_t>(C2(colour));
      }
    }
  }
}

void COrvoGfxEngine::FillTransRect_Q(int left, int top, int right, int bottom, uint32_t colour,
                                     int transparency) {
  if (m_pCanvasBits == nullptr) return;
  const int t = Clamp(transparency, 0, 256);
  const Span s = QuickSpan(*this, left, top, right, bottom);
  if (s.Empty()) return;
  const FieldTables tables(colour, t);
  for (int r = 0; r < s.height; ++r) {
    const size_t index = static_cast<size_t>(s.y + r) * m_nCanvasWidth + s.x;
    if (m_nCanvasDepth == 16) {
      MixSpan565(reinterpret_cast<uint16_t*>(m_pCanvasBits) + index, s.width, tables, colour, t);
    } else {
      MixRow24(m_pCanvasBits + index * 3, s.width, colour, t);
    }
  }
}
