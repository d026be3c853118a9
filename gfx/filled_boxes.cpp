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
      MixRow565(reinterpret_cast<uint16_t*>(m_pCanvasBits) + index, s.width, tables);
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
      MixRow565(reinterpret_cast<uint16_t*>(m_pCanvasBits) + index, s.width, tables);
    } else {
      MixRow24(m_pCanvasBits + index * 3, s.width, colour, t);
    }
  }
}
