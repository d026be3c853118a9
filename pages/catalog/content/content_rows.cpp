// The text block and picture rows of the content pages.
#include "pages/catalog/content/content_rows.h"

#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_image.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"
#include "ui/framework/widget.h"

// Builds the rows a content page stacks in its list: wrapped text with an optional button under
// it, and a centred picture. A row is measured for a width first and drawn later; the text row
// does its wrapping while measuring and leaves the result in its label, which drawing then reads.
// Both rows share the m_nLen8a padding, half above and half below, so a change in measuring needs
// the same change in drawing.
CTextBlockRow::CTextBlockRow(CAppFrame* frame, COrvoFont* font, const std::u16string& text, int colourIndex,
                             int selectable, int align)
    : CListRow(font, selectable), m_pFrame(frame), m_pLabel(nullptr), m_text(text), m_bSelectable(selectable),
      m_nTag(0), m_pButton(nullptr), m_pSelButton(nullptr) {
  m_pLabel = CreateMultiLineLabel(frame, nullptr, 0, 0, 1, 1, m_text.c_str(), UiMetrics().m_nFontNormal, 0, align);
  if (m_pLabel) {
    m_pLabel->SetHiTextColorIndex(colourIndex);
    m_pLabel->SetLineSpacing(UiMetrics().m_nLen3a);
  }
}

CTextBlockRow::~CTextBlockRow() { delete m_pLabel; }

void CTextBlockRow::SetButton(const char16_t* label, const char16_t* normal, const char16_t* focused) {
  m_pButton = m_pFrame ? m_pFrame->LoadImage(normal) : nullptr;
  m_pSelButton = m_pFrame ? m_pFrame->LoadImage(focused) : nullptr;
  m_buttonLabel = label ? label : u"";
}

// The 3 is the gap between text and button, which DrawContent adds again when it places the
// picture.
int CTextBlockRow::ButtonHeight() const { return m_pButton ? m_pButton->Height() + 3 : 0; }

int CTextBlockRow::MeasureHeight(int width) {
  if (!m_pLabel) return UiFontHeight(GetFont()) + ButtonHeight();
  const int w = width - m_nLeftMargin - m_nRightMargin;
  int h = 0;
  if (!m_text.empty()) {
    // The label wraps to the width in Refresh, so its height is known only afterwards. It is then
    // stored as the label's size because DrawContent takes the text height from there.
    m_pLabel->SetSize(w > 1 ? w : 1, 1);
    m_pLabel->Refresh(1);
    h = m_pLabel->GetTextHeight();
    m_pLabel->SetSize(w > 1 ? w : 1, h);
  }
  return h + ButtonHeight() + UiMetrics().m_nLen8a;
}

int CTextBlockRow::LineCount() { return m_pLabel ? m_pLabel->GetLineCount() : 0; }

void CTextBlockRow::DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) {
  if (!m_pLabel) return;
  const int top = y + UiMetrics().m_nLen8a / 2;
  if (!m_pButton) {
    if (selected && engine) engine->DrawFillRect(x, y, x + width, y + GetHeight(), GetPaletteColor(15));
    m_pLabel->SetPosition(x + m_nLeftMargin, top);
    m_pLabel->Paint();
    return;
  }
  // With a button the button itself shows the focus.
  int textHeight = 0;
  if (!m_text.empty()) {
    m_pLabel->SetPosition(x + m_nLeftMargin, top);
    m_pLabel->Paint();
    textHeight = m_pLabel->GetHeight();
  }
  if (!engine) return;
  COrvoImage* image = selected && m_pSelButton ? m_pSelButton : m_pButton;
  // For y 100, m_nLen8a 8, a text 40 high and a button 30 high, top is 104 and cy is 104 + 40 + 3
  // + 15 = 162.
  const int cx = x + width / 2, cy = top + textHeight + 3 + m_pButton->Height() / 2;
  engine->SetAlignStyle(EAnchor_HCenter | EAnchor_VCenter);
  engine->DrawTransImage(cx, cy, image, 0);
  UiDrawString(engine, cx, cy, selected ? 0xFFFFFFu : GetPaletteColor(37), GetFont(), m_buttonLabel.c_str());
  // The anchor is engine state, so it is put back for whatever is drawn next.
  engine->SetAlignStyle(EAnchor_Left | EAnchor_Top);
}

CPictureRow::CPictureRow(COrvoFont* font, COrvoImage* image, int owned)
    : CListRow(font, 0), m_pImage(image), m_bOwned(owned) {}

CPictureRow::~CPictureRow() {
  // A picture that is not owned must outlive the row.
  if (m_bOwned) COrvoImage::DeleteAImage(m_pImage);
}

int CPictureRow::MeasureHeight(int) { return m_pImage ? m_pImage->Height() + UiMetrics().m_nLen8a : 0; }

void CPictureRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  if (!m_pImage || !engine) return;
  engine->DrawTransImage(x + (width - m_pImage->Width()) / 2, y + UiMetrics().m_nLen8a / 2, m_pImage, 0);
}

int PanelRowWidth(const CListPanel* panel) {
  if (!panel) return 0;
  const CPagedList* list = panel->GetList();
  return list && list->GetWidth() > 0 ? list->GetWidth() : panel->GetWidth();
}
