// The search box: its field and button, their placement, the press and the pen.
#include "ui/controls/search_box.h"

#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/controls/input_field.h"
#include "ui/controls/push_button.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_metrics.h"

// Pairs an input field with a push button, keeps them side by side and shares the pen between
// them. CreateSearchBox makes the box and its two parts, which the box owns and deletes.
// SetPosition and OnDraw both place the parts again, so they follow the box and the field's
// current width. A pen event goes to the button first and reaches the field only if the button
// does not handle it. A keyword is reported from OnEditDone, while OnPen reports only null
// keywords.
CSearchBox::CSearchBox() : m_pField(nullptr), m_pButton(nullptr), m_pSearchListener(nullptr) {}

CSearchBox::~CSearchBox() {
  delete m_pField;
  delete m_pButton;
}

CSearchBox* CreateSearchBox(CAppFrame* frame, int visible) {
  CSearchBox* box = new (std::nothrow) CSearchBox();
  if (!box) return nullptr;
  box->Create(frame, visible);
  // MakeParts can fail with the field already made; deleting the box frees it, and the button
  // pointer is still null then.
  if (!box->MakeParts()) {
    delete box;
    return nullptr;
  }
  box->SetCanFocus(1);
  box->m_pField->SetHint(u"请输入关键字");
  return box;
}

int CSearchBox::MakeParts() {
  m_pField = CreateInputField(m_pFrame, tagInputFieldParams{0, 0, 128}, nullptr);
  if (!m_pField) return 0;
  int bw = 0, bh = 0;
  if (MeasureImage(u"\\Control\\button_21.png", &bw, &bh) == 0) {
    const tagScreenMetrics& m = UiMetrics();
    const int sw = m_pFrame ? m_pFrame->GetScreenWidth() : m.m_nScreenWidth;
    // The field takes what the button picture leaves of the screen width. With a screen of 480,
    // m_nLen10b 10, m_nLen5a 5, m_nLen4a 4 and a picture of 100 by 40, it becomes 365 by 36.
    // Without a measurable picture it keeps the size it was created with.
    m_pField->SetSize(sw - m.m_nLen10b - m.m_nLen5a - bw, bh - m.m_nLen4a);
  }
  // The field waits unfocused; its edit box stays hidden until the field is edited.
  m_pField->SetFocus(0);
  m_pButton = CreatePushButtonAlt(m_pFrame, this, nullptr);
  if (!m_pButton) return 0;
  m_pButton->SetCaption(u"本地搜索");
  return 1;
}

int CSearchBox::MeasureImage(const char16_t* path, int* width, int* height) {
  if (!path || !path[0] || !m_pFrame) return -1;
  COrvoImage* image = m_pFrame->LoadImage(path);
  if (!image || image->m_nWidth <= 0 || image->m_nHeight <= 0) return -1;
  if (width) *width = image->m_nWidth;
  if (height) *height = image->m_nHeight;
  return 0;
}

void CSearchBox::GetPreferredSize(int* width, int* height) {
  const int fw = m_pField ? m_pField->GetWidth() : 0, fh = m_pField ? m_pField->GetHeight() : 0;
  const int bw = m_pButton ? m_pButton->GetWidth() : 0, bh = m_pButton ? m_pButton->GetHeight() : 0;
  if (width) *width = fw + UiMetrics().m_nLen5a + bw;
  if (height) *height = fh > bh ? fh : bh;
}

int CSearchBox::HitTest(const tagUiPoint& p) {
  int w = 0, h = 0;
  GetPreferredSize(&w, &h);
  return p.x >= m_nX && p.x < m_nX + w && p.y > m_nY && p.y < m_nY + h;
}

int CSearchBox::SetFocus(int flag) { return m_pField ? m_pField->SetFocus(flag) : 0; }

void CSearchBox::PlaceParts() {
  if (m_pField) m_pField->SetPosition(m_nX, m_nY + UiMetrics().m_nLen2e);
  if (m_pButton)
    m_pButton->SetPosition(m_nX + (m_pField ? m_pField->GetWidth() : 0) + UiMetrics().m_nLen5a, m_nY);
}

int CSearchBox::SetPosition(int x, int y) {
  const int r = CWidget::SetPosition(x, y);
  PlaceParts();
  return r;
}

void CSearchBox::OnDraw() {
  PlaceParts();
  if (m_pField) m_pField->Paint();
  if (m_pButton) m_pButton->Paint();
}

int CSearchBox::OnEditDone(CWidget* sender) {
  const char16_t* text = m_pField ? m_pField->GetText() : nullptr;
  // With text in the field only the button starts a search; with an empty field every sender gets
  // the message.
  if (text && text[0]) {
    if (sender != m_pButton) return 0;
    if (m_pSearchListener) m_pSearchListener->OnSearch(text, 0);
    return EResult_Handled;
  }
  UiShowTimedMessage(m_pFrame, nullptr, nullptr, u"请输入关键字", nullptr, nullptr, 3000);
  return 0;
}

// The parts decide what a pen event does, not the box's own tap machine.
int CSearchBox::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  return OnPen(action, x, y);
}

int CSearchBox::OnPen(int action, int x, int y) {
  if (!m_pField || !m_pButton) return 0;
  if (m_pButton->OnPenEvent(action, x, y) == EResult_Handled) {
    if (action == EPenAction_Up) {
      // A release that slid off the button only clears the button's focus and reports nothing.
      if (m_pButton->HitTest(tagUiPoint{x, y})) {
        m_pField->SetFocus(0);
        if (m_pSearchListener) m_pSearchListener->OnSearch(nullptr, 0);
      } else {
        m_pButton->SetFocus(0);
      }
    }
    return EResult_Handled;
  }
  const int inField = m_pField->HitTest(tagUiPoint{x, y});
  if (inField && !m_pField->HasFocus()) {
    m_pButton->SetFocus(0);
    m_pField->SetOwnFocus(1);
    return EResult_Handled;
  }
  // An event outside a focused field is used up by taking the focus away, whatever its action, so
  // it reaches nothing else.
  if (!inField && m_pField->HasFocus()) {
    m_pField->SetFocus(0);
    return EResult_Handled;
  }
  // What is left here is either inside a focused field or outside an unfocused one; the second is
  // not the box's business.
  if (!m_pField->HasFocus()) return 0;
  if (m_pField->OnPen(action, x, y) != EResult_Handled) return 0;
  // The field only marked itself focused on the first tap: the next release starts the editing.
  if (action == EPenAction_Up && !m_pField->IsEditShown() && UiGetPendingInputField() != m_pField)
    m_pField->SetFocus(1);
  if (m_pSearchListener) m_pSearchListener->OnSearch(nullptr, 1);
  return EResult_Handled;
}
