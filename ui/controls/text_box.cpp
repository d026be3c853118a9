// The multi-line text box's own drawing of wrapped text, and the feedback introduction row.
#include "ui/controls/text_box.h"

#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_metrics.h"

// ---- CTextBox ---------------------------------------------------------------------------------------

CTextBox::CTextBox() : m_pLayout(CTextLayout::Create()), m_nDrawnLines(0), m_szLastLine{} {}

CTextBox::~CTextBox() { delete m_pLayout; }

CTextBox* CTextBox::Create(CAppFrame* frame, const tagInputFieldParams& params, const char16_t* element) {
  CTextBox* box = new (std::nothrow) CTextBox();
  if (!box) return nullptr;
  // The constructor cannot report a failed layout allocation, so it is checked here and the
  // half-made box is deleted. Init runs only on a box that has its layout.
  if (!box->m_pLayout) {
    delete box;
    return nullptr;
  }
  box->Init(frame, params, element, 1);
  return box;
}

// The base class runs first because it prepares m_pDisplay, which is then laid out. The wrap width
// must stay the same expression as in OnDraw, which compares the two to notice a resize.
void CTextBox::RefreshDisplay() {
  CInputField::RefreshDisplay();
  if (!m_pLayout) return;
  m_pLayout->SetFont(m_pFont);
  m_pLayout->SetText(m_pDisplay);
  m_pLayout->SetWidth(m_nWidth - UiMetrics().m_nLen2e);
}

void CTextBox::OnDraw() {
  if (!m_pEngine) return;
  // Cleared before the early return below, so the getters report no lines when no wrapped text was
  // drawn.
  m_nDrawnLines = 0;
  m_szLastLine[0] = 0;
  const int l = m_nX, t = m_nY, r = m_nX + m_nWidth, b = m_nY + m_nHeight;
  uint32_t text;
  if (m_bFocus) {
    m_pEngine->DrawRect(l - 1, t - 1, r + 1, b + 1, GetPaletteColor(33), 1);
    text = GetPaletteColor(35);
  } else {
    m_pEngine->FillRect(l, t, r, b, GetPaletteColor(31));
    m_pEngine->DrawRect(l - 1, t - 1, r + 1, b + 1, GetPaletteColor(30), 1);
    text = GetPaletteColor(32);
  }
  const bool empty = !m_pDisplay || !m_pDisplay[0];
  // While the native edit is shown it displays the text itself, so only the frame is drawn here.
  // The hint appears only for an empty box that is not being edited.
  if (m_bEditShown || empty || !m_pFont || !m_pLayout) {
    if (empty && !m_bEditShown && m_pHint && m_pHint[0])
      UiDrawString(m_pEngine, l + 2, t + 1, GetPaletteColor(32), m_pFont, m_pHint);
    UiPaintImeBar();
    return;
  }
  // The box may have been resized since the text was laid out.
  if (m_pLayout->GetWidth() != m_nWidth - UiMetrics().m_nLen2e) m_pLayout->SetWidth(m_nWidth - UiMetrics().m_nLen2e);
  const int fh = UiFontHeight(m_pFont);
  const int count = m_pLayout->GetLineCount();
  const int fit = m_nLines;
  // The ellipsised last line lives as long as the loop: it is copied into m_szLastLine after drawing.
  char16_t joined[LAST_LINE_MAX];
  for (int i = 0; i < count && i < fit; ++i) {
    const CWideString* line = m_pLayout->GetLine(i);
    const char16_t* s = line && line->m_pText ? line->m_pText : u"";
    const int y = t + 1 + i * fh;
    int n = 0;
    // True only when lines are left over: with 5 lines and room for 3, the row with i == 2 gets
    // the dots. With exactly 3 lines none does.
    if (count > fit && i == fit - 1) {
      // The last line that fits says that more follows.
      while (s[n] && n < LAST_LINE_MAX - 4) {
        joined[n] = s[n];
        ++n;
      }
      joined[n] = joined[n + 1] = joined[n + 2] = u'.';
      joined[n + 3] = 0;
      // Adding the dots can make the line wider than the box, so it is cut again to the width; if
      // that gives null, the uncut line is drawn.
      const char16_t* shown = COrvoGfxEngine::EllipsisString(joined, -1, m_pFont, m_nWidth);
      if (!shown) shown = joined;
      m_pEngine->DrawString(l + 1, y, text, m_pFont->GetFontHandle(), shown, -1);
      s = shown;
    } else {
      m_pEngine->DrawString(l + 1, y, text, m_pFont->GetFontHandle(), s, -1);
    }
    // Each row overwrites the copy, so the last one drawn remains, shortened to 255 characters if
    // need be.
    for (n = 0; s[n] && n < LAST_LINE_MAX - 1; ++n) m_szLastLine[n] = s[n];
    m_szLastLine[n] = 0;
    ++m_nDrawnLines;
  }
  UiPaintImeBar();
}

// ---- CTextRow ---------------------------------------------------------------------------------------

const char16_t* const kFeedbackIntroText =
    u"  为了更好的满足您的需求,请将您的意见或建议反馈给我们.您的需求是我们行动的方向,您的任何反馈都是对我们的帮助!";

CTextRow::CTextRow(CAppFrame* frame, intptr_t, COrvoFont* font) : CListRow(font, 1), m_pLabel(nullptr) {
  const int sw = frame ? frame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
  // The label takes the screen width less both margins; on a 240 wide screen with margins of 5
  // that is 230. It starts at (0, 0) and DrawContent moves it into place.
  m_pLabel = CreateMultiLineLabel(frame, nullptr, 0, 0, sw - m_nLeftMargin - m_nRightMargin, 1, kFeedbackIntroText,
                                  UiMetrics().m_nFontNormal, 0, EAnchor_Left | EAnchor_Top);
  if (m_pLabel) m_pLabel->SetCanFocus(0);
}

CTextRow::~CTextRow() { delete m_pLabel; }

// A row whose label could not be made measures 0 and draws nothing. The amount added here has to
// cover the offset DrawContent puts above the label.
int CTextRow::MeasureHeight(int) { return m_pLabel ? m_pLabel->GetHeight() + UiMetrics().m_nLen20a : 0; }

void CTextRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  if (!m_pLabel) return;
  // The row's place is known only when it is drawn, so the label is moved just before painting.
  m_pLabel->SetPosition(x + m_nLeftMargin, y + UiMetrics().m_nLen10b);
  m_pLabel->Paint();
}

void CTextRow::RelayoutLabel(intptr_t, int flag) {
  if (m_pLabel) m_pLabel->Refresh(flag);
}

void CTextRow::SetFocus(int flag) {
  if (m_pLabel) m_pLabel->SetFocus(flag);
}

void CTextRow::SetPosition(int x, int y) {
  if (m_pLabel) m_pLabel->SetPosition(x, y);
}
