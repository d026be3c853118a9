// The feedback page, its panel and entry row, the send and the prompts.
#include "pages/personal/feedback/feedback_page.h"

#include <new>

#include "pages/personal/personal_env.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "platform/pal.h"
#include "ui/controls/text_box.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/ui_metrics.h"

// ---- entry row ----------------------------------------------------------------------------------------

CFeedbackEntryRow::CFeedbackEntryRow(CAppFrame* frame, COrvoFont* font) : CListRow(font, 0), m_pBox(nullptr) {
  // The two inert settings come before the box is made, so they hold even when CTextBox::Create
  // fails. The other methods then check m_pBox, and the row measures zero.
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  tagInputFieldParams params{EEdit_Text, 0, 255};
  m_pBox = CTextBox::Create(frame, params, nullptr);
  if (m_pBox) {
    m_pBox->SetCanFocus(1);
    m_pBox->SetVisible(1);
    m_pBox->SetHint(u"请输入反馈内容");
    const int sw = frame ? frame->GetScreenWidth() : 240;
    // The left margin is taken off both sides: on a 240-wide screen with a margin of 6 the box is
    // 228 wide. Its height is six times the list font size.
    m_pBox->SetSize(sw - 2 * m_nLeftMargin, 6 * PersonalMetrics().listFont);
    // Out of sight until the row is drawn.
    m_pBox->SetPosition(0, -(frame ? frame->GetScreenHeight() : 320));
  }
}

CFeedbackEntryRow::~CFeedbackEntryRow() {
  // Focus is given up while the box still exists, then the row deletes it as its owner.
  if (m_pBox) m_pBox->SetFocus(0);
  delete m_pBox;
}

int CFeedbackEntryRow::MeasureHeight(int) { return m_pBox ? m_pBox->GetHeight() : 0; }

// The box is a widget with its own position, so it has to be moved to wherever the list draws the
// row, or it would stay behind when the list scrolls. Hit tests and OnEditFocus use the position
// set here. The comparison avoids setting the same position at each repaint.
void CFeedbackEntryRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  if (!m_pBox) return;
  if (m_pBox->GetLeft() != x + m_nLeftMargin || m_pBox->GetTop() != y) m_pBox->SetPosition(x + m_nLeftMargin, y);
  m_pBox->OnDraw();
}

// A press or release inside the box gives it focus, and one elsewhere in the row takes focus away.
// Other pen actions leave focus as it is.
int CFeedbackEntryRow::OnPenEvent(int action, int x, int y) {
  if (!m_pBox) return 0;
  if (action == EPenAction_Up || action == EPenAction_Down)
    m_pBox->SetFocus(m_pBox->HitTest(tagUiPoint{x, y}) ? 1 : 0);
  return EResult_Handled;
}

// ---- panel --------------------------------------------------------------------------------------------

CFeedbackPanel::CFeedbackPanel() : m_pEntry(nullptr), m_nOverlap(0) {}

CFeedbackPanel::~CFeedbackPanel() { Clear(); }

// m_pEntry points at a row held by the list, so it is reset together with the rows and cannot be
// used after them.
void CFeedbackPanel::Clear() {
  if (m_pList) m_pList->RemoveAll();
  m_pEntry = nullptr;
}

// Runs whenever the list is shown and starts from nothing: the entry row and its box are made
// anew, so text typed into the former box is gone.
void CFeedbackPanel::BuildRows() {
  Clear();
  if (!m_pList) return;
  AddRow(new (std::nothrow) CTextRow(m_pFrame, 0, m_pFont));
  CFeedbackEntryRow* entry = new (std::nothrow) CFeedbackEntryRow(m_pFrame, m_pFont);
  if (entry) {
    if (entry->GetBox()) entry->GetBox()->SetEditListener(this);
    m_pEntry = entry;
    AddRow(entry);
  }
  // The new list starts at the top, so there is no earlier keyboard scroll to undo.
  m_nOverlap = 0;
  m_pList->ScrollToPercent(0);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

// The result belongs to the box and may be null or empty; OnSend and OnCancel test for both before
// treating it as typed text.
const char16_t* CFeedbackPanel::GetFeedbackText() {
  if (!m_pEntry || !m_pEntry->GetBox()) return nullptr;
  return m_pEntry->GetBox()->GetText();
}

void CFeedbackPanel::SetEntryFocus(int flag) {
  if (m_pEntry && m_pEntry->GetBox()) m_pEntry->GetBox()->SetFocus(flag);
}

// Keeps the box visible above the input panel. If the box ends at 300 and the panel starts at 220,
// the list scrolls by 80 and m_nOverlap remembers 80; losing focus scrolls back by 80. A box
// already clear of the panel causes no scroll.
void CFeedbackPanel::OnEditFocus(CNativeEdit*, int code) {
  if (!m_pList || !m_pEntry || !m_pEntry->GetBox()) return;
  if (code == EEditFocus_Gained) {
    PalRect sip{};
    PalGetSipRect(&sip);
    const int bottom = m_pEntry->GetBox()->GetBottom();
    if (sip.top < bottom) {
      m_nOverlap = bottom - sip.top;
      m_pList->ScrollBy(m_nOverlap);
    }
  } else if (code == EEditFocus_Lost && m_nOverlap != 0) {
    m_pList->ScrollBy(-m_nOverlap);
    m_nOverlap = 0;
  }
}

// ---- page ---------------------------------------------------------------------------------------------

CFeedbackPage::CFeedbackPage(CPageManager* manager) : CPanelContentPage(manager), m_nPrompt(0), m_bSent(0) {}

CFeedbackPage::~CFeedbackPage() {
  CPortalChannel* channel = PersonalChannel();
  // The channel is detached only if it still reports to this page, so a listener set since then by
  // someone else stays.
  if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
}

CContainerWidget* CreateFeedbackPage(CAppFrame* frame, CRootView* rootView, int) {
  CFeedbackPage* page = new (std::nothrow) CFeedbackPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CFeedbackPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"Feedback", 1);
  if (frame) {
    SetPosition(0, 0);
    SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
  if (m_pTitleBar) m_pTitleBar->Layout(0, 0);
  CFeedbackPanel* panel = new (std::nothrow) CFeedbackPanel();
  if (!panel) return;
  SetPanel(panel);
  PlaceInnerView();
}

void CFeedbackPage::OnCreate() {
  CTitledPage::OnCreate();
  if (auto* bar = static_cast<CTitleBar*>(m_pTitleBar)) {
    bar->SetZoneText(u"反馈", 0);
    bar->SetZoneText(u"发送", -1);
  }
}

// Text goes to the portal with this page as listener, and OnPortalResponse carries on from there.
// An empty box brings up a timed prompt instead, and OnDialogResult then returns focus to the box.
int CFeedbackPage::OnSend() {
  CFeedbackPanel* panel = GetFeedbackPanel();
  if (m_bSent || !panel) return 0;
  const char16_t* text = panel->GetFeedbackText();
  if (text && text[0]) {
    panel->SetEntryFocus(0);
    if (CPortalChannel* channel = PersonalChannel()) channel->Feedback(this, text, 1, 1, 1);
    return EResult_Handled;
  }
  // The prompt kind is stored before the dialog is opened because OnDialogResult has nothing else
  // to tell it which question was answered.
  m_nPrompt = EFeedbackPrompt_Empty;
  panel->SetEntryFocus(0);
  PersonalTimed(m_pFrame, this, u"请先输入反馈内容", 3000);
  return EResult_Handled;
}

int CFeedbackPage::OnCancel() {
  CFeedbackPanel* panel = GetFeedbackPanel();
  // Once the feedback is sent the thank-you prompt does the leaving, so a cancel during it is
  // swallowed and the page does not go back twice.
  if (m_bSent || !panel) return EResult_Handled;
  const char16_t* text = panel->GetFeedbackText();
  if (text && text[0]) {
    m_nPrompt = EFeedbackPrompt_Cancel;
    panel->SetEntryFocus(0);
    PersonalAsk(m_pFrame, this, nullptr, u"确定取消?", u"确定", u"取消");
    return 0;
  }
  Leave();
  return EResult_Handled;
}

void CFeedbackPage::Leave() {
  if (m_pPageManager) m_pPageManager->GoBack(0);
}

void CFeedbackPage::OnPortalResponse(CPortalChannel*, int event, const void*, int, int requestType, const char16_t*) {
  // Other events and replies to other requests leave the page and its text as they are.
  if (event != EPortal_Reply || requestType != RT_FEEDBACK) return;
  m_bSent = 1;
  m_nPrompt = EFeedbackPrompt_Sent;
  PersonalTimed(m_pFrame, this, u"欢迎您写下阅读感受与建议和大家一起分享，从而让掌上书苑成长.", 3000);
}

void CFeedbackPage::OnDialogResult(CWidget*, int result) {
  // The kind is copied and reset before acting, since Leave hands control to the page manager and
  // no member should be needed after it.
  const int prompt = m_nPrompt;
  m_nPrompt = EFeedbackPrompt_None;
  CFeedbackPanel* panel = GetFeedbackPanel();
  switch (prompt) {
    case EFeedbackPrompt_Cancel:
      if (result == EDlg_Left) Leave();
      else if (result == EDlg_Right && panel) panel->SetEntryFocus(1);
      break;
    case EFeedbackPrompt_Empty:
      if (panel) panel->SetEntryFocus(1);
      break;
    // The result is not looked at: however the thank-you message ends, the page leaves.
    case EFeedbackPrompt_Sent:
      Leave();
      break;
    default:
      break;
  }
}
