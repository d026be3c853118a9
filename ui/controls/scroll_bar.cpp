// Scroll bar arithmetic (range, position, thumb offset and length), drawing, and pen paging and dragging.
#include "ui/controls/scroll_bar.h"

#include <cstdlib>
#include <new>

#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Keeps a thumb's pixel offset in step with a position in a range, draws it and lets the pen move
// it. SetRange and SetPos turn a position into an offset through UpdateThumb, while pen paging and
// dragging change only the offset and report it as a percentage to the scroll listener, leaving
// m_nPos alone. CScrollBar sizes its thumb from the page, so the range and height should be set
// before SetPageSize stores the length.
CScrollBarBase::CScrollBarBase()
    : m_nMax(1), m_nMin(0), m_nPos(0), m_nMarginLeft(1), m_nMarginTop(1), m_nMarginRight(1), m_nMarginBottom(1),
      m_nThumbLength(0), m_nThumbOffset(0) {
  UpdateThumb();
  m_nThumbLength = 47;
}

CScrollBarBase::~CScrollBarBase() {}

int CScrollBarBase::GetThumbLength() { return 47; }

// A negative maximum becomes 0, but the position is stored as given; only SetPos clamps it.
void CScrollBarBase::SetRange(int minimum, int maximum, int position) {
  m_nMin = minimum;
  m_nMax = maximum < 0 ? 0 : maximum;
  m_nPos = position;
  UpdateThumb();
}

// Returns 1 only for a position from the minimum up to just below the maximum. The maximum itself
// is stored but returns 0, as do clamped values.
int CScrollBarBase::SetPos(int position) {
  int result;
  if (position < m_nMin) {
    m_nPos = m_nMin;
    result = 0;
  } else if (position < m_nMax) {
    m_nPos = position;
    result = 1;
  } else {
    m_nPos = m_nMax;
    result = 0;
  }
  UpdateThumb();
  return result;
}

void CScrollBarBase::SetThumbOffset(int offset) {
  int track = GetTrackLength();
  if (track < 0) track = 0;
  if (offset > track) offset = track;
  if (offset < 0) offset = 0;
  m_nThumbOffset = offset;
}

int CScrollBarBase::GetPercent() const {
  int range = m_nMax - m_nMin;
  // Avoids dividing by zero: an empty range counts as fully scrolled.
  if (range == 0) return 100;
  // Adding half the range rounds to the nearest percent: position 50 in 0 to 200 gives (5000 +
  // 100) / 200 = 25.
  return (m_nPos * 100 + range / 2) / range;
}

int CScrollBarBase::GetOffsetPercent() const {
  // A bar with no room between its margins (a text view's bar before it is sized) reports the top.
  int h = m_nHeight - m_nMarginTop - m_nMarginBottom;
  if (h <= 0) return 0;
  // Rounds up, so any offset above zero reports at least 1: offset 1 in a height of 200 gives 299
  // / 200 = 1, and offset 0 gives 0.
  return (m_nThumbOffset * 100 + h - 1) / h;
}

void CScrollBarBase::UpdateThumb() {
  int track = GetTrackLength();
  if (track < 0) track = 0;
  // Goes through whole percents: a track of 90 at 25 percent gives 2300 / 100 = 23. At or past the
  // maximum the thumb is pinned to the end of the track.
  if (m_nPos < m_nMax) m_nThumbOffset = (track * GetPercent() + 50) / 100;
  else m_nThumbOffset = track;
}

void CScrollBarBase::SetMargins(int left, int top, int right, int bottom) {
  m_nMarginLeft = left;
  m_nMarginTop = top;
  m_nMarginRight = right;
  m_nMarginBottom = bottom;
}

void CScrollBarBase::OnDraw() {
  if (!m_pEngine) return;
  m_pEngine->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, 0);
  int top = m_nY + m_nMarginTop + m_nThumbOffset;
  m_pEngine->DrawFillRect(m_nX + m_nMarginLeft, top, m_nX + m_nWidth - m_nMarginRight, top + m_nThumbLength, 0xffffff);
}

CScrollBar::CScrollBar()
    : m_nPageSize(0), m_nPageCount(0), m_nBarWidth(0), m_nThumbAlpha(128), m_pScrollListener(nullptr),
      m_bThumbGrabbed(0), m_nLastPenX(0), m_nLastPenY(0), m_bPenCaptured(0), m_bDrawTrack(1) {}

CScrollBar::~CScrollBar() {}

CScrollBar* CScrollBar::Create(CAppFrame* frame) {
  CScrollBar* bar = new (std::nothrow) CScrollBar();
  if (!bar) return nullptr;
  const auto& m = UiMetrics();
  bar->CWidget::Create(frame, 1);
  bar->m_nMarginTop = 0;
  bar->m_nMarginBottom = 0;
  bar->m_nMarginLeft = m.m_nLen1b;
  bar->m_nMarginRight = m.m_nLen1b;
  bar->m_nBarWidth = m.m_nLen4a;
  bar->CWidget::SetSize(m.m_nLen4a, m.m_nLen10b);
  bar->SetRange(0, 0, 0);
  bar->m_nPageSize = 0;
  bar->m_nPageCount = 0;
  return bar;
}

void CScrollBar::SetHeight(int height) {
  CWidget::SetSize(m_nWidth, height);
  UpdateThumb();
}

void CScrollBar::SetPageSize(int page) {
  m_nPageSize = page < 1 ? 1 : page;
  m_nThumbLength = GetThumbLength();
}

// Also refreshes m_nPageCount, which OnDraw needs above zero to draw the thumb. With a page of
// 100, a maximum of 300 and a height of 200 without margins, the count is 450 / 100 = 4 and the
// length 20200 / 400 = 50. A page size of 0 means none has been set and gives 0.
int CScrollBar::GetThumbLength() {
  if (m_nPageSize == 0) return 0;
  const int page = m_nPageSize;
  m_nPageCount = (m_nMax + page + page / 2) / page;
  const int total = m_nMax + page;
  if (total <= 0) return 0;
  return (page * (m_nHeight - m_nMarginTop - m_nMarginBottom) + total / 2) / total;
}

void CScrollBar::OnDraw() {
  if (!m_pEngine) return;
  const int len1b = UiMetrics().m_nLen1b;
  if (m_bDrawTrack)
    m_pEngine->FillRect(m_nX, m_nY, m_nX + m_nWidth + len1b, m_nY + m_nHeight - len1b, GetPaletteColor(20));
  if (m_nPageCount > 0) {
    int top = m_nY + m_nMarginTop + m_nThumbOffset;
    uint32_t c = GetPaletteColor(22);
    m_pEngine->FillTransRect(m_nX, top, m_nX + m_nWidth, top + m_nThumbLength, m_nThumbAlpha, c, c, 1);
  }
}

void CScrollBar::Report() {
  if (m_pScrollListener) m_pScrollListener->OnScrollPercent(GetOffsetPercent());
}

// The distance is taken from the pen point OnPen stored last, so OnPen must call this before it
// stores the new one. SetThumbOffset stops the thumb at both ends of the track.
void CScrollBar::DragTo(int y) {
  int dy = y - m_nLastPenY;
  if (std::abs(dy) >= UiMetrics().m_nLen3a) {
    SetThumbOffset(m_nThumbOffset + dy);
    Report();
  }
}

// Returns 0 when the pen is outside the active area. A press inside returns 3 for grabbing the
// thumb, 4 for paging up, 5 for paging down and 6 when there is no thumb; other handled events
// return 1.
int CScrollBar::OnPen(int action, int x, int y) {
  const int len1b = UiMetrics().m_nLen1b;
  tagUiRect active{m_nX, m_nY + m_nMarginTop + len1b, m_nX + m_nWidth, m_nY + m_nHeight - m_nMarginBottom - len1b};
  const int inside = PointInRect(0, tagUiPoint{x, y}, active);
  // Leaving the active area ends the capture, so moves do not drag again until a new press inside.
  if (!inside) m_bPenCaptured = 0;
  if ((action == EPenAction_Down || !m_bPenCaptured) && !inside) return 0;

  if (action == EPenAction_Down) {
    m_bPenCaptured = 1;
    const int thumb = GetThumbLength();
    if (thumb == 0) return 6;
    const int thumbTop = m_nY + m_nMarginTop + m_nThumbOffset;
    if (y >= thumbTop && y <= thumbTop + thumb) {
      m_bThumbGrabbed = 1;
      m_nLastPenX = x;
      m_nLastPenY = y;
      return 3;
    }
    if (y < thumbTop) {
      // Pages up by one thumb length and stops at the top: with a thumb of 50, offset 80 becomes
      // 30 and then 0.
      SetThumbOffset(m_nThumbOffset <= thumb ? 0 : m_nThumbOffset - thumb);
      Report();
      return 4;
    }
    // Pages down by one thumb length while a whole thumb still fits below. With a height of 200
    // and a thumb of 50, offset 60 becomes 110, and the next press goes to the end at 150.
    if (m_nThumbOffset + 2 * thumb < m_nHeight) SetThumbOffset(m_nThumbOffset + thumb);
    else SetThumbOffset(m_nHeight - thumb);
    Report();
    return 5;
  }
  if (action == EPenAction_Move && m_bPenCaptured) {
    if (m_bThumbGrabbed) DragTo(y);
    m_nLastPenX = x;
    m_nLastPenY = y;
    return 1;
  }
  if (action == EPenAction_Up) {
    m_bPenCaptured = 0;
    if (m_bThumbGrabbed) {
      DragTo(y);
      m_nLastPenX = x;
      m_nLastPenY = y;
      m_bThumbGrabbed = 0;
    }
    return 1;
  }
  return m_bPenCaptured ? 1 : 0;
}
