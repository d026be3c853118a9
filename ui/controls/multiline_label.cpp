// Multi-line label layout, drawing, key scrolling and truncation; the waiting animation.
#include "ui/controls/multiline_label.h"

#include <new>

#include "host/queue.h"
#include "host/text.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_metrics.h"

// ---- CMultiLineLabel --------------------------------------------------------------------------------

CMultiLineLabel::CMultiLineLabel()
    : m_pLayout(nullptr), m_nLineSpacing(0), m_bFitHeight(0), m_nScrollLow(0), m_nScrollHigh(0) {}

CMultiLineLabel::~CMultiLineLabel() { delete m_pLayout; }

// Null comes back when the label can't be allocated. The layout is set before Refresh(1), because
// Refresh returns early without one; that call then fits the height to the text, so cy stays in
// force only when no lines come out.
CMultiLineLabel* CreateMultiLineLabel(CAppFrame* frame, const char16_t* element, int x, int y, int cx, int cy,
                                      const char16_t* text, int fontSize, int bold, int align) {
  CMultiLineLabel* label = new (std::nothrow) CMultiLineLabel();
  if (!label) return nullptr;
  label->Construct(frame, element, x, y, cx, cy, text, nullptr, nullptr, fontSize, bold, align);
  label->m_pLayout = CTextLayout::Create();
  label->m_nLineSpacing = 0;
  label->Refresh(1);
  return label;
}

// A flag of 1 resizes the label to its lines: three lines of a 20-pixel font with spacing 4 give 4
// * 2 + 3 * 20 = 68. With empty text or no layout only the flag changes. SetLineSpacing just
// stores its value, so a fitted height follows it at the next Refresh.
void CMultiLineLabel::Refresh(int flag) {
  m_bFitHeight = flag;
  if (!m_text.m_pText || m_text.m_nLength == 0 || !m_pLayout) return;
  m_pLayout->SetFont(m_pFont);
  m_pLayout->SetWidth(m_nWidth);
  m_pLayout->SetTextRef(&m_text);
  const int lines = m_pLayout->GetLineCount();
  if (flag == 1 && lines > 0) SetSize(m_nWidth, m_nLineSpacing * (lines - 1) + lines * UiFontHeight(m_pFont));
  const int th = GetTextHeight();
  m_nTextX = 0;
  // Text of height 68 in a label of 100 starts at (100 - 68) / 2 = 16. Text that doesn't fit
  // starts at 0, so its first line stays in view. Any earlier scroll offset is lost here.
  m_nTextY = ((m_nAlign & EAnchor_VCenter) && th < m_nHeight) ? (m_nHeight - th) / 2 : 0;
  m_nScrollLow = 20;
  m_nScrollHigh = 220;
}

// No spacing follows the last line: 3 * (20 + 4) - 4 = 68, the same sum as in Refresh. Zero lines
// return early, as the formula would give minus the spacing.
int CMultiLineLabel::GetTextHeight() {
  if (!m_pLayout || !m_pFont) return 0;
  const int lines = m_pLayout->GetLineCount();
  if (lines == 0) return 0;
  return lines * (UiFontHeight(m_pFont) + m_nLineSpacing) - m_nLineSpacing;
}

int CMultiLineLabel::GetLineCount() { return m_pLayout ? m_pLayout->GetLineCount() : 0; }

const char16_t* CMultiLineLabel::GetLineText(int index) {
  const CWideString* line = m_pLayout ? m_pLayout->GetLine(index) : nullptr;
  return line ? line->m_pText : nullptr;
}

// Text that already fits in count lines is left alone and gets no dots. Otherwise the last kept
// line is edited inside the layout, while m_text stays whole and the label's height is not
// recomputed.
void CMultiLineLabel::TruncateLines(int count, int withEllipsis) {
  if (!m_pLayout || m_pLayout->GetLineCount() <= count) return;
  if (withEllipsis && count >= 1) {
    CWideString* last = const_cast<CWideString*>(m_pLayout->GetLine(count - 1));
    if (last) {
      // The last kept line ends in "..." in place of its last three characters; a line shorter than
      // three characters becomes "..." whole.
      const int keep = last->m_nLength >= 3 ? last->m_nLength - 3 : 0;
      CWideString shortened;
      if (keep > 0) shortened.Assign(last->m_pText, keep);
      else shortened.Assign(u"", -1);
      shortened.Append(u"...", 3);
      if (shortened.m_pText) last->Assign(shortened.m_pText, -1);
    }
  }
  m_pLayout->TruncateLines(count);
}

void CMultiLineLabel::OnDraw() {
  CStaticLabel::OnDraw();
  if (!m_pEngine || !m_pLayout || !m_pFont || !m_text.m_pText || m_text.m_nLength == 0) return;
  const int fh = UiFontHeight(m_pFont);
  int x = m_nX, y = m_nY;
  // The offsets count only when the height isn't fitted, so centring and scrolling show only in
  // that mode.
  if (!m_bFitHeight) {
    x += m_nTextX;
    y += m_nTextY;
  }
  const uint32_t colour = GetPaletteColor(2);
  const int lines = m_pLayout->GetLineCount();
  for (int i = 0; i < lines; ++i) {
    const CWideString* line = m_pLayout->GetLine(i);
    if (line && line->m_pText) UiDrawString(m_pEngine, x, y, colour, m_pFont, line->m_pText);
    // A null line takes its step too, so the lines after it keep their places.
    y += fh + m_nLineSpacing;
  }
}

int CMultiLineLabel::OnKey(int key, int) {
  // With the bounds Refresh sets, the range is the height minus 200: a height of 260 gives 60, and
  // m_nTextY then runs from 0 down to -60 in steps of 10. A height of 200 or less does not scroll.
  const int a = m_nHeight + m_nScrollLow - m_nScrollHigh;
  if (a <= 0) return 0;
  // An offset outside the range, such as a positive one left by centring, goes back to 0, and this
  // key press scrolls no further.
  if (m_nTextY > 0 || a + m_nTextY < 0) {
    m_nTextY = 0;
  } else if (key == EUiKey_Up) {
    // Scrolling stops at the top and at the end of the text instead of overshooting.
    if (m_nTextY + 10 <= 0) m_nTextY += 10;
  } else if (key == EUiKey_Down) {
    if (a + m_nTextY - 10 >= 0) m_nTextY -= 10;
  }
  return 0;
}

// ---- CWaitingAnimation ------------------------------------------------------------------------------

namespace {
int (*g_appPopupQuery)() = nullptr;
}

void SetAppPopupQuery(int (*query)()) { g_appPopupQuery = query; }
int IsAppPopupShown() { return g_appPopupQuery ? g_appPopupQuery() : 0; }

CWaitingAnimation::CWaitingAnimation() : m_nFrame(-1), m_frames(5), m_nDrawX(0), m_nDrawY(0), m_nLastTick(0) {}

CWaitingAnimation::~CWaitingAnimation() { m_frames.RemoveAll(); }

// File names count up from first: first 1 and count 3 load numbers 1, 2 and 3. A name that can't
// be formatted is added as a null image, which OnDraw skips. The widget takes its size from the
// first frame alone.
CWaitingAnimation* CreateWaitingAnimation(CAppFrame* frame, const char16_t* pattern, int count, int first) {
  CWaitingAnimation* a = new (std::nothrow) CWaitingAnimation();
  if (!a) return nullptr;
  a->Create(frame, 1);
  if (pattern && count >= 1 && frame) {
    for (int i = 0; i < count; ++i) {
      char16_t path[260];
      if (host::FormatUtf16(path, 260, pattern, first + i) < 0) path[0] = 0;
      COrvoImage* image = path[0] ? frame->LoadImage(path) : nullptr;
      a->m_frames.Add(image);
    }
    COrvoImage* firstFrame = static_cast<COrvoImage*>(a->m_frames.GetAt(0));
    if (firstFrame && firstFrame->Width() > 0) a->SetSize(firstFrame->Width(), firstFrame->Height());
  }
  a->m_nFrame = a->m_frames.m_nCount > 0 ? 0 : -1;
  return a;
}

int CWaitingAnimation::NextFrame() {
  // The empty case leaves before the modulo, which would divide by zero.
  if (m_frames.m_nCount == 0) return m_nFrame = -1;
  m_nFrame = (m_nFrame + 1) % m_frames.m_nCount;
  return m_nFrame;
}

// The first call only notes the time, so frame 0 gets its full 200 ms. A late call moves on one
// frame, not several. The unsigned difference survives a wrap of the tick counter: 50 - 0xFFFFFFF0
// is 66.
void CWaitingAnimation::OnDraw() {
  const uint32_t now = host::GetTickCount();
  if (m_nLastTick == 0) {
    m_nLastTick = now;
  } else if (now - m_nLastTick >= 200) {
    NextFrame();
    m_nLastTick = now;
  }
  if (!m_pEngine) return;
  if (m_nFrame != -1) {
    COrvoImage* image = static_cast<COrvoImage*>(m_frames.GetAt(m_nFrame));
    if (image) m_pEngine->DrawTransImage(m_nDrawX, m_nDrawY, image, 0);
  }
  UiSetChanged(m_pEngine, IsAppPopupShown() ? 0 : 1);
}
