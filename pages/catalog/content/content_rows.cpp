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

CTextBlockRow::CTextBlockRow(CAppFrame* frame, COrvoFont* font, const std::u16string& text, int colourIndex,
                             int selectable, int align)
    : CListRow(font, selectable), m_pFrame(frame), m_pLabel(nullptr), m_text(text), m_bSelectable(selectable),
      m_nTag(0) {
  m_pLabel = CreateMultiLineLabel(frame, nullptr, 0, 0, 1, 1, m_text.c_str(), UiMetrics().m_nFontNormal, 0, align);
  if (m_pLabel) {
    m_pLabel->SetHiTextColorIndex(colourIndex);
    m_pLabel->SetLineSpacing(UiMetrics().m_nLen3a);
  }
}

CTextBlockRow::~CTextBlockRow() { delete m_pLabel; }

int CTextBlockRow::MeasureHeight(int width) {
  if (!m_pLabel) return UiFontHeight(GetFont());
  const int w = width - m_nLeftMargin - m_nRightMargin;
  m_pLabel->SetSize(w > 1 ? w : 1, 1);
  m_pLabel->Refresh(1);
  const int h = m_pLabel->GetTextHeight();
  m_pLabel->SetSize(w > 1 ? w : 1, h);
  return h + UiMetrics().m_nLen8a;
}

int CTextBlockRow::LineCount() { return m_pLabel ? m_pLabel->GetLineCount() : 0; }

void CTextBlockRow::DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) {
  if (!m_pLabel) return;
  if (selected && engine) engine->DrawFillRect(x, y, x + width, y + GetHeight(), GetPaletteColor(15));
  m_pLabel->SetPosition(x + m_nLeftMargin, y + UiMetrics().m_nLen8a / 2);
  m_pLabel->Paint();
}

CPictureRow::CPictureRow(COrvoFont* font, COrvoImage* image) : CListRow(font, 0), m_pImage(image) {}

CPictureRow::~CPictureRow() { COrvoImage::DeleteAImage(m_pImage); }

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
