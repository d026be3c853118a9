// GDI-style rectangles and rounded rectangles of the engine: a one-pixel pen and a solid brush drawn on
// the canvas bitmap (the screen even while an image is the canvas), limited by the clip rectangle.
// The pixel rule is the host's (host/text_shapes.h).
#include "gfx/orvo_gfx_engine.h"
#include "host/text_shapes.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct ShapeColours {
  uint32_t pen, brush;
};

// The pen exists when its colour is not "none" and the outline flag is set; the brush exists when its
// colour, read as a signed value, is not negative.
ShapeColours Resolve(uint32_t pen, uint32_t brush, int outline) {
  ShapeColours c;
  c.pen = (pen != kNone && outline != 0) ? (pen & 0x00FFFFFFu) : host::kNoColor;
  c.brush = int32_t(brush) < 0 ? host::kNoColor : (brush & 0x00FFFFFFu);
  return c;
}

}  // namespace

namespace {

void DrawGdiShape(host::HostBitmap* bitmap, const SRECT& clipRect, int left, int top, int right, int bottom,
                  uint32_t pen, uint32_t brush, int outline, bool rounded) {
  if (bitmap == nullptr || bitmap->bits == nullptr) return;
  const ShapeColours c = Resolve(pen, brush, outline);
  host::TextRect clip{clipRect.left, clipRect.top, clipRect.right, clipRect.bottom};
  const bool clipped = clipRect.left != 0 || clipRect.top != 0 || clipRect.right != 0 || clipRect.bottom != 0;
  if (rounded) {
    // The corner ellipse is half the rectangle wide and half of it high, whatever the caller asked.
    host::DrawRoundRectShape(*bitmap, left, top, right, bottom, (right - left) / 2, (bottom - top) / 2, c.pen,
                             c.brush, clipped ? &clip : nullptr);
  } else {
    host::DrawRectangleShape(*bitmap, left, top, right, bottom, c.pen, c.brush, clipped ? &clip : nullptr);
  }
}

}  // namespace

void COrvoGfxEngine::DrawRect(int left, int top, int right, int bottom, uint32_t colour, int outline) {
  DrawGdiShape(m_hCanvasBitmap, m_sClipRect, left, top, right, bottom, colour, kNone, outline, false);
}

void COrvoGfxEngine::FillRect(int left, int top, int right, int bottom, uint32_t colour) {
  DrawGdiShape(m_hCanvasBitmap, m_sClipRect, left, top, right, bottom, kNone, colour, 0, false);
}

void COrvoGfxEngine::FillRect(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush,
                              int outline) {
  DrawGdiShape(m_hCanvasBitmap, m_sClipRect, left, top, right, bottom, pen, brush, outline, false);
}

void COrvoGfxEngine::DrawRoundRect(int left, int top, int right, int bottom, uint32_t colour, int outline, int,
                                   int) {
  DrawGdiShape(m_hCanvasBitmap, m_sClipRect, left, top, right, bottom, colour, kNone, outline, true);
}

void COrvoGfxEngine::FillRoundRect(int left, int top, int right, int bottom, uint32_t pen, uint32_t brush,
                                   int outline, int, int) {
  DrawGdiShape(m_hCanvasBitmap, m_sClipRect, left, top, right, bottom, pen, brush, outline, true);
}
