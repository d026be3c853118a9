// Per-pixel primitives: a pixel, horizontal and vertical lines (solid or dashed, any thickness),
// rectangle frames and framed fills, and frames with rounded corners. Colours in GDI order; every pixel
// is checked against the canvas and written or blended with the weight of the old pixel.
#include <vector>

#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_math.h"
#include "gfx/pixel_math.h"

using namespace glintor;

namespace {

// A pixel buffer addressed with the canvas width as row length and the canvas size as bounds.
struct Target {
  // Borrowed memory that nothing here frees. It must hold width * height pixels, because the
  // bounds test in Inside is what keeps Put and Mix within it.
  uint8_t* bits;
  // 16 selects two-byte pixels; any other value is handled as three bytes per pixel.
  int depth;
  int width;
  int height;
  int c0, c1, c2;   // colour bytes in GDI order

  void SetColour(uint32_t colour) {
    c0 = C0(colour);
    c1 = C1(colour);
    c2 = C2(colour);
  }
  bool Inside(int x, int y) const { return x >= 0 && x <= width - 1 && y >= 0 && y <= height - 1; }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + x; }

  void Put(int x, int y) const {
    if (!Inside(x, y)) return;
    if (depth == 16) {
      // Packs five, six and five bits with c0 on top: c0 = 255, c1 = 128, c2 = 0 gives 0xF800 |
      // 0x0400 | 0 = 0xFC00.
      Store16(bits + Index(x, y) * 2,
              static_cast<uint16_t>(((c0 & 0xF8) << 8) | ((c1 & 0xFC) << 3) | (c2 >> 3)));
    } else {
      uint8_t* p = bits + Index(x, y) * 3;
      // Memory order is the reverse of the colour's byte order, so c2 goes first. Mix has to keep
      // the same order.
      p[0] = static_cast<uint8_t>(c2);
      p[1] = static_cast<uint8_t>(c1);
      p[2] = static_cast<uint8_t>(c0);
    }
  }

  // Weight 255 keeps the pixel as it is.
  void Mix(int x, int y, int t) const {
    // The result depends on the old pixel, so painting a spot twice can differ from painting it
    // once. Callers that paint in mirrored halves have to keep the halves apart.
    if (!Inside(x, y) || t == 255) return;
    if (depth == 16) {
      uint8_t* p = bits + Index(x, y) * 2;
      const uint16_t v = Load16(p);
      Store16(p, Pack565(Blend(c0, High(v), t), Blend(c1, Middle(v), t), Blend(c2, Low(v), t)));
    } else {
      uint8_t* p = bits + Index(x, y) * 3;
      p[0] = Blend(c2, p[0], t);
      p[1] = Blend(c1, p[1], t);
      p[2] = Blend(c0, p[2], t);
    }
  }
};

int Abs(int v) { return v < 0 ? -v : v; }

}  // namespace

void COrvoGfxEngine::DrawPixel(int x, int y, unsigned char* buffer, int depth, uint32_t colour,
                               int transparency) {
  if (buffer == nullptr) return;
  // Bounds and row length come from the canvas even for a caller's buffer, so that buffer needs
  // the canvas's dimensions. The clip rectangle is not consulted here.
  Target tg{buffer, depth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  tg.SetColour(colour);
  if (transparency == 0) {
    tg.Put(x, y);
  } else {
    tg.Mix(x, y, transparency);
  }
}

void COrvoGfxEngine::DrawHLine(int x1, int y, int x2, int thickness, uint32_t colour, int dash, int gap,
                               int transparency) {
  if (m_pCanvasBits == nullptr) return;
  if (thickness < 1) thickness = 1;
  const SRECT c = EffectiveClip();
  // The clip serves just for this early exit. The loop below is not trimmed to it and relies on
  // the canvas check in Mix.
  if (x1 >= c.right || y >= c.bottom || x2 <= c.left || y + thickness <= c.top) return;
  if (x1 > x2) {
    const int s = x1;
    x1 = x2;
    x2 = s;
  }
  // x2 is exclusive: 10 to 20 paints columns 10 to 19. Equal ends still give one pixel.
  int length = x2 - x1;
  if (length < 1) length = 1;
  Target tg{m_pCanvasBits, m_nCanvasDepth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  tg.SetColour(colour);
  const bool dashed = dash != 0 && gap != 0;
  int s = 0;
  int e = dash;
  int k = gap;
  for (int p = 0; p < length; ++p) {
    if (dashed) {
      // Both ends of the window s..e count as painted, and the step that moves the window is
      // itself skipped. With dash 3 and gap 2, columns 0 to 3 are painted, 4 to 6 skipped, 7 and 8
      // painted, 9 to 11 skipped.
      if (s <= p && p <= e) {
        k = gap;
      } else {
        if (k == 0) {
          s += dash + gap;
          e += dash + gap;
        }
        --k;
        continue;
      }
    }
    // Thickness grows downwards from y, not evenly about it.
    for (int row = 0; row < thickness; ++row) tg.Mix(x1 + p, y + row, transparency);
  }
}

void COrvoGfxEngine::DrawVLine(int x, int y1, int y2, int thickness, uint32_t colour, int dash, int gap,
                               int transparency) {
  if (m_pCanvasBits == nullptr) return;
  if (thickness < 1) thickness = 1;
  const SRECT c = EffectiveClip();
  if (x >= c.right || y1 >= c.bottom || x + thickness <= c.left || y2 <= c.top) return;
  if (y1 > y2) {
    const int s = y1;
    y1 = y2;
    y2 = s;
  }
  // Trimming moves the start of the line, and p counts from the trimmed start, so a dash pattern
  // begins at the clip's top edge when the line starts above it.
  if (y1 < c.top) y1 = c.top;
  if (y2 > c.bottom) y2 = c.bottom;
  int length = y2 - y1;
  if (length < 1) length = 1;
  Target tg{m_pCanvasBits, m_nCanvasDepth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  tg.SetColour(colour);
  const bool dashed = dash != 0 && gap != 0;
  int s = 0;
  int k = gap;
  // Unlike DrawHLine, the end is included: 10 to 20 paints rows 10 to 20.
  for (int p = 0; p <= length; ++p) {
    if (dashed) {
      // The window here excludes s + dash. With dash 3 and gap 2, rows 0 to 2 are painted, 3 to 5
      // skipped, 6 and 7 painted, 8 to 10 skipped.
      if (s <= p && p < s + dash) {
        k = gap;
      } else {
        if (k == 0) s += dash + gap;
        --k;
        continue;
      }
    }
    for (int col = 0; col < thickness; ++col) tg.Mix(x + col, y1 + p, transparency);
  }
}

namespace {

enum class FrameMode { kWrite, kBlend };

// Square frame with an optional fill, walked from left towards right and from top towards bottom.
void Frame(Target& tg, int left, int top, int right, int bottom, FrameMode mode, int t, uint32_t border,
           uint32_t fill, bool filled, int thickness) {
  if (thickness < 1) thickness = 1;
  const int dx = right > left ? 1 : -1;
  const int dy = bottom > top ? 1 : -1;
  int w = Abs(right - left);
  int h = Abs(bottom - top);
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // kWrite replaces the pixel and ignores t; kBlend uses t as the weight of the old pixel.
  auto paint = [&](int x, int y) {
    if (mode == FrameMode::kWrite) {
      tg.Put(x, y);
    } else {
      tg.Mix(x, y, t);
    }
  };
  for (int j = 0; j < h; ++j) {
    const int y = top + j * dy;
    // Set again on each row, because a filled row leaves the fill colour in tg.
    tg.SetColour(border);
    // With h = 10 and thickness 2, rows 0, 1, 8 and 9 are solid border. When h is at most twice
    // the thickness every row is, and no fill appears.
    if (j < thickness || j >= h - thickness) {
      for (int i = 0; i < w; ++i) paint(left + i * dx, y);
      continue;
    }
    for (int i = 0; i < thickness; ++i) {
      const int x = left + i * dx;
      paint(x, y);
      paint(x + (w - thickness), y);
    }
    if (filled) {
      tg.SetColour(fill);
      // Starts just inside the border: w = 10 and thickness 2 give six fill pixels, offsets 2 to
      // 7. The loop does not run when the two sides leave no room.
      for (int i = 0; i < w - 2 * thickness; ++i) paint(left + dx * thickness + i * dx, y);
    }
  }
}

bool Rejected(const SRECT& c, int left, int top, int right, int bottom) {
  // The far edges are exclusive, so a box that merely touches the clip is dropped. One that
  // overlaps it partly is painted untrimmed.
  return left >= c.right || top >= c.bottom || right <= c.left || bottom <= c.top;
}

}  // namespace

void COrvoGfxEngine::DrawTransRect(int left, int top, int right, int bottom, int transparency, uint32_t colour,
                                   int thickness) {
  if (m_pCanvasBits == nullptr || Rejected(EffectiveClip(), left, top, right, bottom)) return;
  Target tg{m_pCanvasBits, m_nCanvasDepth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  Frame(tg, left, top, right, bottom, FrameMode::kBlend, Clamp(transparency, 0, 255), colour, 0, false,
        thickness);
}

void COrvoGfxEngine::FillTransRect(int left, int top, int right, int bottom, int transparency, uint32_t border,
                                   uint32_t fill, int thickness) {
  // A null canvas needs no test here, since the buffer form returns on it.
  FillTransRect(left, top, right, bottom, m_pCanvasBits, m_nCanvasDepth, transparency, border, fill, thickness);
}

void COrvoGfxEngine::FillTransRect(int left, int top, int right, int bottom, unsigned char* buffer, int depth,
                                   int transparency, uint32_t border, uint32_t fill, int thickness) {
  if (buffer == nullptr || Rejected(EffectiveClip(), left, top, right, bottom)) return;
  Target tg{buffer, depth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  Frame(tg, left, top, right, bottom, FrameMode::kBlend, transparency, border, fill, true, thickness);
}

void COrvoGfxEngine::FillRect_P(int left, int top, int right, int bottom, unsigned char* buffer, int depth,
                                uint32_t border, uint32_t fill, int thickness) {
  if (buffer == nullptr || Rejected(EffectiveClip(), left, top, right, bottom)) return;
  Target tg{buffer, depth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  // The weight of 0 is a filler; kWrite never reads it.
  Frame(tg, left, top, right, bottom, FrameMode::kWrite, 0, border, fill, true, thickness);
}

namespace {

// Rounded frame painted as mirrored pairs around the centre; insets of each row come from two
// ellipses (outer and inner edge of the border).
void RoundFrame(Target& tg, int left, int top, int right, int bottom, int t, uint32_t border, uint32_t fill,
                bool filled, int thickness, int rx, int ry) {
  const int dx = right > left ? 1 : -1;
  const int dy = bottom > top ? 1 : -1;
  int w = Abs(right - left);
  int h = Abs(bottom - top);
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // Half sizes rounded up. For w = 10, m is 5: offsets 0 to 4 from each side leave column 5 for
  // centre. For w = 9 the same offsets meet without a gap.
  const int m = (w + 1) / 2;
  const int n = (h + 1) / 2;
  COrvoEllipse outer(thickness + ry, thickness + rx);
  COrvoEllipse inner(ry, rx);
  // o(i) is the first border column of row i and in(i) the first fill column, both counted inwards
  // from the side. The value looked up falls to 1 at the last corner row, i = thickness + ry - 1.
  auto o = [&](int i) { return rx - outer.GetPos_Y(thickness + ry - i, 0) + thickness - 1; };
  auto in = [&](int i) { return rx - inner.GetPos_Y(ry - (i - thickness), 0) + thickness - 1; };
  // Paints a run a0..a1 of row i in all four mirrored places.
  auto run = [&](int i, int a0, int a1) {
    // Columns must stay below m, or the left and right copies would overlap and blend twice. A run
    // with a0 above a1 paints nothing.
    for (int a = a0; a <= a1; ++a) {
      tg.Mix(left + a * dx, top + i * dy, t);
      tg.Mix(right - a * dx, top + i * dy, t);
      tg.Mix(left + a * dx, bottom - i * dy, t);
      tg.Mix(right - a * dx, bottom - i * dy, t);
    }
  };
  // For an even width the middle column is its own mirror image, so it is painted apart from run,
  // once per row.
  auto centre = [&](int i) {
    tg.Mix(left + m * dx, top + i * dy, t);
    tg.Mix(left + m * dx, bottom - i * dy, t);
  };
  // Rows start at 1, so the lines at top and bottom themselves stay unpainted.
  for (int i = 1; i <= thickness; ++i) {
    tg.SetColour(border);
    run(i, o(i), m - 1);
    if (w % 2 == 0) centre(i);
  }
  for (int i = thickness + 1; i <= thickness + ry - 1; ++i) {
    const int ni = in(i);
    tg.SetColour(border);
    run(i, o(i), ni - 1);
    if (filled) {
      tg.SetColour(fill);
      run(i, ni, m - 1);
    }
  }
  // Past the corners the sides are straight, so the border is a fixed thickness wide and no
  // ellipse is needed.
  for (int i = thickness + ry; i <= n - 1; ++i) {
    tg.SetColour(border);
    run(i, 0, thickness - 1);
    if (filled) {
      tg.SetColour(fill);
      run(i, thickness, m - 1);
    }
  }
  if (filled && w % 2 == 0) {
    tg.SetColour(fill);
    // Begins below the border band, whose middle column was already painted in the border colour.
    for (int i = thickness + 1; i <= n - 1; ++i) centre(i);
  }
  // With an even height the middle row mirrors onto itself. The loops above stop at n - 1, so it
  // is blended once here.
  if (h % 2 == 0) {
    const int y = top + (h / 2) * dy;
    tg.SetColour(border);
    for (int a = 0; a < thickness; ++a) {
      tg.Mix(left + a * dx, y, t);
      tg.Mix(right - a * dx, y, t);
    }
    if (filled) {
      tg.SetColour(fill);
      for (int a = thickness; a <= m - 1; ++a) {
        tg.Mix(left + a * dx, y, t);
        tg.Mix(right - a * dx, y, t);
      }
      if (w % 2 == 0) tg.Mix(left + m * dx, y, t);
    }
  }
}

// Radii too small or too large for the box turn the rounded frame into a square one.
void LimitRadii(int left, int top, int right, int bottom, int& rx, int& ry) {
  const int w = Abs(right - left) < 1 ? 1 : Abs(right - left);
  const int h = Abs(bottom - top) < 1 ? 1 : Abs(bottom - top);
  // A width of 40 accepts rx from 2 to 10. Below a width of 8 no radius fits, and one zero radius
  // is enough for the callers to choose the square form.
  if (rx < 2 || rx > (w >> 2)) rx = 0;
  if (ry < 2 || ry > (h >> 2)) ry = 0;
}

}  // namespace

void COrvoGfxEngine::DrawTransRoundRect(int left, int top, int right, int bottom, int transparency,
                                        uint32_t colour, int thickness, int rx, int ry) {
  if (m_pCanvasBits == nullptr || Rejected(EffectiveClip(), left, top, right, bottom)) return;
  // RoundFrame uses the thickness as given, whereas Frame raises it to 1 itself.
  if (thickness < 1) thickness = 1;
  LimitRadii(left, top, right, bottom, rx, ry);
  if (rx == 0 || ry == 0) {
    DrawTransRect(left, top, right, bottom, transparency, colour, thickness);
    return;
  }
  Target tg{m_pCanvasBits, m_nCanvasDepth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  RoundFrame(tg, left, top, right, bottom, transparency, colour, 0, false, thickness, rx, ry);
}

void COrvoGfxEngine::FillTransRoundRect(int left, int top, int right, int bottom, int transparency,
                                        uint32_t border, uint32_t fill, int thickness, int rx, int ry) {
  if (m_pCanvasBits == nullptr || Rejected(EffectiveClip(), left, top, right, bottom)) return;
  if (thickness < 1) thickness = 1;
  // Limited before the branch, because both paths below hand the value on to Mix unchanged.
  transparency = Clamp(transparency, 0, 255);
  LimitRadii(left, top, right, bottom, rx, ry);
  if (rx == 0 || ry == 0) {
    FillTransRect(left, top, right, bottom, transparency, border, fill, thickness);
    return;
  }
  Target tg{m_pCanvasBits, m_nCanvasDepth, m_nCanvasWidth, m_nCanvasHeight, 0, 0, 0};
  RoundFrame(tg, left, top, right, bottom, transparency, border, fill, true, thickness, rx, ry);
}
