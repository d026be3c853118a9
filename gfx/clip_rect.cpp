// The one clip rectangle of the library, shared by every engine and every canvas. All zero means no
// clip; push and pop do not nest, they overwrite and reset the one rectangle.
#include "gfx/orvo_gfx_engine.h"

SRECT COrvoGfxEngine::m_sClipRect;

void COrvoGfxEngine::SetClipRect(SRECT rect, const void*) { m_sClipRect = rect; }

void COrvoGfxEngine::CancelClipRect(const void*) { m_sClipRect.SetRect(0, 0, 0, 0); }

// Widens the rectangle edge by edge to take in rect. The right and bottom edges are bounded by the
// screen's last column and row.
void COrvoGfxEngine::SetClip(SRECT rect) {
  SRECT& c = m_sClipRect;
  if (rect.left < c.left && rect.left >= 0) c.left = rect.left;
  if (rect.right > c.right) c.right = rect.right >= m_nScreenWidth ? m_nScreenWidth - 1 : rect.right;
  if (rect.top < c.top && rect.top >= 0) c.top = rect.top;
  if (rect.bottom > c.bottom) c.bottom = rect.bottom >= m_nScreenHeight ? m_nScreenHeight - 1 : rect.bottom;
}

void COrvoGfxEngine::PushAndSetClip(SRECT rect) { m_sClipRect = rect; }

void COrvoGfxEngine::PopClip() { m_sClipRect.SetRect(0, 0, m_nCanvasWidth, m_nCanvasHeight); }

void COrvoGfxEngine::ResetClip() { PopClip(); }

SRECT COrvoGfxEngine::Clip() { return m_sClipRect; }

SRECT COrvoGfxEngine::EffectiveClip() const {
  const SRECT& c = m_sClipRect;
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    return SRECT(0, 0, m_nCanvasWidth, m_nCanvasHeight);
  }
  return c;
}
