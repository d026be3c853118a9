// List row base: measuring, the highlighted selection background and the hook defaults.
#include "ui/controls/list_row.h"

#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Measures a row for a given width, caches its normal and selected heights, and draws by passing
// the content to hooks that a derived row overrides. SetWidth has to run before the heights mean
// anything, as both start at 0, and drawing then returns the cached values. The default hooks draw
// nothing, measure 0 and leave the pen unhandled.
CListRow::CListRow(COrvoFont* font, int highlight)
    : m_pFont(font), m_nReservedRow(0), m_nHeight(0), m_nSelHeight(0), m_bHighlight(highlight), m_nDefaultHeight(0),
      m_nLeftMargin(UiMetrics().m_nLen1b + UiMetrics().m_nLen10b),
      m_nRightMargin(UiMetrics().m_nLen1b + UiMetrics().m_nLen10b) {
  m_nDefaultHeight = font ? 2 * UiFontHeight(font) : UiMetrics().m_nLen4a + UiMetrics().m_nLen50b;
}

CListRow::~CListRow() {}

int CListRow::Draw(int x, int y, COrvoGfxEngine* engine, int width) {
  DrawNormal(x, y, engine, width);
  return GetHeight();
}

int CListRow::DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) {
  if (m_bHighlight && engine) engine->DrawFillRect(x, y, x + width, y + m_nSelHeight, GetPaletteColor(15));
  DrawSelectedContent(x, y, engine, width);
  return m_nSelHeight;
}

void CListRow::SetSelected(int flag, int redraw) {
  if (flag == 0) OnDeselect(0, redraw);
}

int CListRow::SetWidth(int width) {
  const int h = MeasureHeight(width);
  // A negative measure asks for the default height; 0 is kept, so such a row takes no space.
  m_nHeight = h < 0 ? m_nDefaultHeight : h;
  const int s = MeasureSelectedHeight(width);
  // Without a selected measure the normal height is used, or the default when that is 0 too.
  if (s > 0) m_nSelHeight = s;
  else m_nSelHeight = m_nHeight < 1 ? m_nDefaultHeight : m_nHeight;
  return s;
}

void CListRow::DrawContent(int, int, int, COrvoGfxEngine*, int) {}
void CListRow::OnDeselect(int, int) {}
int CListRow::OnPenEvent(int, int, int) { return 0; }
int CListRow::MeasureHeight(int) { return 0; }
int CListRow::MeasureSelectedHeight(int) { return 0; }
