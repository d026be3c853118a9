// The message page: rows by message type, the link to the detail page, the booking cancel and the
// deletion that returns to the message list.
#include "pages/personal/space/message_page.h"

#include <new>

#include "pages/catalog/catalog_records.h"
#include "pages/personal/personal_env.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "portal/portal_channel.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/push_button.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Shows one message as a column of rows chosen by its type, and carries out what can be done with
// it. The panel keeps its own copy of the message handed over by the list, and its rows pass their
// taps back to it. It then sends the request through the portal channel and handles the answer in
// OnPortalReply, which opens the detail page, shows a notice or goes back to the list. The page
// around it supplies the title bar and soft keys and asks before deleting. On the way back it
// passes the address of one of the two codes below, which have static storage and so outlive the
// page; their values are those the message list's Reload understands.
const int kMessageBackKept = 1;
const int kMessageBackDeleted = 2;

namespace {

enum { kTextRowTag = 0x4D50, kLinkRowTag = 0x4D51, kUnbookRowTag = 0x4D52 };

int LeftMargin() { return PersonalMetrics().msgEdge + PersonalMetrics().msgInset; }

}  // namespace

// Turns the tags private to this file into 0 for text, 1 for a link and 2 for the booking cancel.
// Null and rows with other tags give -1.
int MessageRowKind(CListItem* row) {
  if (!row) return -1;
  switch (row->m_nTag) {
    case kTextRowTag: return 0;
    case kLinkRowTag: return 1;
    case kUnbookRowTag: return 2;
    default: return -1;
  }
}

// ---- rows ---------------------------------------------------------------------------------------------

CMessageTextRow::CMessageTextRow(CAppFrame* frame, COrvoFont* font, const char16_t* text)
    : CListRow(font, 0), m_pLabel(nullptr) {
  m_nTag = kTextRowTag;
  m_pData = LIST_ITEM_INERT;
  const int sw = frame ? frame->GetScreenWidth() : 240;
  m_pLabel = MakeWrappedLabel(frame, text ? text : u"", sw - LeftMargin(), PersonalMetrics().listFont);
}

CMessageTextRow::~CMessageTextRow() { delete m_pLabel; }

const char16_t* CMessageTextRow::GetText() const { return m_pLabel ? m_pLabel->GetText() : nullptr; }

// The height follows the wrapped text, so a long message makes a taller row, unlike in the message
// list.
int CMessageTextRow::MeasureHeight(int) {
  return (m_pLabel ? m_pLabel->GetTextHeight() : 0) + 2 * PersonalMetrics().msgMargin;
}

void CMessageTextRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + LeftMargin(), y + PersonalMetrics().msgInset / 2);
}

CMessageLinkRow::CMessageLinkRow(CAppFrame* frame, COrvoFont* font, CMessageContentPanel* panel,
                                 const char16_t* name, const char16_t* contentId)
    : CListRow(font, 0), m_pPanel(panel), m_pLabel(nullptr), m_contentId(contentId ? contentId : u"") {
  m_nTag = kLinkRowTag;
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  const auto& pm = PersonalMetrics();
  const int sw = frame ? frame->GetScreenWidth() : 240;
  // Starts with a width of 1, because the final width is measured with the label's own font, which
  // exists only once the label does.
  m_pLabel = MakeRowLabel(frame, name, 1, pm.listFont, 33, 1);
  if (m_pLabel) {
    m_pLabel->SetSelImage(u"\\selected.png");
    int w = UiTextWidth(m_pLabel->GetFont(), name) + 2;
    // Keeps the label, and with it the touchable area, as wide as the text but inside both
    // margins. On a 240 screen with a margin of 10, a text of 100 gives 102, while a text of 300
    // is cut to 220.
    if (w > sw - 2 * LeftMargin()) w = sw - 2 * LeftMargin();
    m_pLabel->SetSize(w, m_pLabel->GetHeight());
    m_pLabel->Refresh(1);
  }
}

CMessageLinkRow::~CMessageLinkRow() { delete m_pLabel; }

int CMessageLinkRow::MeasureHeight(int) {
  return (m_pLabel ? m_pLabel->GetHeight() : 0) + 2 * PersonalMetrics().msgMargin;
}

void CMessageLinkRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + LeftMargin(), y + PersonalMetrics().msgInset / 2);
}

int CMessageLinkRow::OnPenEvent(int action, int x, int y) {
  if (!m_pLabel || !m_pLabel->HitTest(tagUiPoint{x, y})) return 0;
  if (action == EPenAction_Down) {
    // The selection of all rows is cleared before this label takes the focus, so that just the
    // touched link is marked.
    if (m_pPanel) m_pPanel->ClearRowSelection();
    m_pLabel->SetFocus(1);
    return EResult_Handled;
  }
  if (action == EPenAction_Up) {
    m_pLabel->SetFocus(0);
    Open();
    return EResult_Handled;
  }
  return 0;
}

// A link without a content id is still shown, but a tap on it requests nothing.
void CMessageLinkRow::Open() {
  if (m_pPanel && !m_contentId.empty()) m_pPanel->AskContentInfo(m_contentId);
}

void CMessageLinkRow::OnDeselect(int, int) {
  if (m_pLabel) m_pLabel->SetFocus(0);
}

CMessageUnbookRow::CMessageUnbookRow(CAppFrame* frame, COrvoFont* font, CMessageContentPanel* panel,
                                     const char16_t* contentId)
    : CListRow(font, 0), m_pPanel(panel), m_pButton(nullptr), m_contentId(contentId ? contentId : u"") {
  m_nTag = kUnbookRowTag;
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  m_pButton = CreatePushButtonAlt(frame, this, nullptr);
  if (m_pButton) {
    m_pButton->SetCaption(u"取消预订");
    m_pButton->SetVisible(1);
  }
}

CMessageUnbookRow::~CMessageUnbookRow() { delete m_pButton; }

int CMessageUnbookRow::MeasureHeight(int) { return 2 * UiFontHeight(m_pFont); }

void CMessageUnbookRow::DrawContent(int, int x, int y, COrvoGfxEngine*, int) {
  if (m_pButton) DrawWidgetAt(m_pButton, x + LeftMargin(), y + (m_nHeight - m_pButton->GetHeight()) / 2);
}

// The button receives the raw pen events and reports back through OnEditDone, which starts the
// cancel. With a content id the whole row counts as handled, also beside the button; without one
// the row ignores the pen.
int CMessageUnbookRow::OnPenEvent(int action, int x, int y) {
  if (m_contentId.empty() || !m_pButton) return 0;
  if (m_pButton->HitTest(tagUiPoint{x, y})) {
    if (action == EPenAction_Down && m_pPanel) m_pPanel->ClearRowSelection();
    m_pButton->OnPenEvent(action, x, y);
  }
  return EResult_Handled;
}

int CMessageUnbookRow::OnEditDone(CWidget* sender) {
  if (sender == m_pButton) Unbook();
  return 0;
}

void CMessageUnbookRow::Unbook() {
  if (m_pButton) m_pButton->SetFocus(0);
  if (m_pPanel && !m_contentId.empty()) m_pPanel->AskUnbook(m_contentId);
}

void CMessageUnbookRow::OnDeselect(int, int) {
  if (m_pButton) m_pButton->SetFocus(0);
}

// ---- panel --------------------------------------------------------------------------------------------

CMessageContentPanel::CMessageContentPanel() {}

CMessageContentPanel::~CMessageContentPanel() {
  // The link and booking rows hold a plain pointer to this panel, so they are removed while it is
  // still whole.
  if (m_pList) m_pList->RemoveAll();
  CPortalChannel* channel = PersonalChannel();
  // Clears the listener only if it is still this panel, so that one registered later is not cut
  // off.
  if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
}

// A null item just empties the list; the copy of the last message stays in m_pItem.
void CMessageContentPanel::ShowMessage(const tagMessageItem* item) {
  if (!m_pList) return;
  m_pList->RemoveAll();
  if (item) {
    // The copy is complete before the old one is released, so the item passed in may even be the
    // panel's own. If the allocation fails, m_pItem becomes null and the list stays empty.
    std::unique_ptr<tagMessageItem> copy(new (std::nothrow) tagMessageItem(*item));
    m_pItem = std::move(copy);
  }
  const tagMessageItem* m = m_pItem.get();
  if (m && item) {
    auto text = [&](const char16_t* t) { AddRow(new (std::nothrow) CMessageTextRow(m_pFrame, m_pFont, t)); };
    auto link = [&]() {
      // Without a link name there is no row to tap, even if the message has a link id.
      if (m->linkName) AddRow(new (std::nothrow) CMessageLinkRow(m_pFrame, m_pFont, this, m->linkName, m->linkId));
    };
    // Type 2 reads as head, link, tail and time, with the booking cancel last, and its head row
    // appears even when the text is missing. Types 3 and 4 leave out the tail and the cancel.
    // Other types show the plain content and the time.
    switch (m->messageType) {
      case 2:
        text(m->head ? m->head : u"");
        link();
        if (m->tail) text(m->tail);
        if (m->time) text(m->time);
        // The id behind the link also names the booking to cancel, so the button is added only
        // when there is one.
        if (m->linkId) AddRow(new (std::nothrow) CMessageUnbookRow(m_pFrame, m_pFont, this, m->linkId));
        break;
      case 3:
      case 4:
        if (m->head) text(m->head);
        link();
        if (m->time) text(m->time);
        break;
      default:
        if (m->content) text(m->content);
        if (m->time) text(m->time);
        break;
    }
  }
  m_pList->ScrollToSelection();
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
}

void CMessageContentPanel::ClearRowSelection() {
  if (!m_pList) return;
  for (int i = 0; i < m_pList->GetItemCount(); ++i)
    if (CListItem* it = m_pList->GetItem(i)) it->SetSelected(0, 0);
}

void CMessageContentPanel::DeleteMessage() {
  CPortalChannel* channel = PersonalChannel();
  if (!m_pItem || !m_pItem->messageID || !channel) return;
  CPtrArray ids(1);
  ids.Add(m_pItem->messageID);
  // Asks for the first 20 records in return, though this panel never reads them: it looks only at
  // the result code, and the list fetches its own page after code 2.
  channel->DeleteMessage(this, &ids, 1, 20, 1, 1);
  ids.RemoveAll();
}

void CMessageContentPanel::AskContentInfo(const std::u16string& contentId) {
  CPortalChannel* channel = PersonalChannel();
  // Nothing is requested when the detail page is not available, as the answer serves only to open
  // that page.
  if (channel && PersonalPageAvailable(m_pFrame, EPage_BookDetail))
    channel->GetContentInfo(this, contentId.c_str(), nullptr, 4, 11, 1, 1, 1);
}

void CMessageContentPanel::AskUnbook(const std::u16string& contentId) {
  CPortalChannel* channel = PersonalChannel();
  if (channel) channel->UnbookUpdate(this, contentId.c_str(), 0, 0, 1, 1);
}

void CMessageContentPanel::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                         const char16_t* file) {
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  switch (requestType) {
    case RT_DELETE_MSG:
      // Without a channel there is no result code to check, and the deletion counts as done.
      if (channel && channel->m_nResultCode != 0) {
        PersonalTimed(m_pFrame, this, u"删除消息失败", 2000, u"取消");
      } else if (manager) {
        // Going back ends this page: nothing of the panel is used afterwards.
        manager->GoBack(reinterpret_cast<intptr_t>(&kMessageBackDeleted));
      }
      return;
    case RT_GET_CONTENT_INFO:
      if (data && length > 0 && manager) {
        // The arguments live on the stack and point into the answer, so they are valid only until
        // this handler returns.
        tagReplyPageArgs args{data, length, file};
        manager->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
      }
      return;
    case RT_UNBOOK_UPDATE:
      PersonalTimed(m_pFrame, nullptr, u"取消预订更新成功", 3000);
      return;
    default:
      return;
  }
}

// ---- page ---------------------------------------------------------------------------------------------

CMessageContentPage::CMessageContentPage(CPageManager* manager) : CPanelContentPage(manager) {}

// The page is built in two steps: the constructor only links it to its manager, and LoadSkin
// creates the contents. Null means the allocation failed.
CContainerWidget* CreateMessageContentPage(CAppFrame* frame, CRootView* rootView, int) {
  CMessageContentPage* page = new (std::nothrow) CMessageContentPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CMessageContentPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"MessageContent", 1);
  if (frame) {
    SetPosition(0, 0);
    SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
  if (m_pTitleBar) m_pTitleBar->Layout(0, 0);
  CMessageContentPanel* panel = new (std::nothrow) CMessageContentPanel();
  // Without a panel the page stays usable as a frame: OnReturn and OnDialogResult both check
  // GetMessagePanel before using it.
  if (!panel) return;
  SetPanel(panel);
  PlaceInnerView();
}

void CMessageContentPage::OnCreate() {
  CTitledPage::OnCreate();
  if (auto* bar = static_cast<CTitleBar*>(m_pTitleBar)) {
    bar->SetZoneText(u"消息", 0);
    bar->SetZoneText(u"删除", -1);
  }
}

void CMessageContentPage::OnReturn(CContainerWidget*, intptr_t argument) {
  OnReturnHook(0);
  // The argument is the address of the list row's item, passed on by OpenMessage. ShowMessage
  // copies it, so the row need not outlive this call. A zero argument leaves the shown message as
  // it is.
  if (argument && GetMessagePanel()) GetMessagePanel()->ShowMessage(reinterpret_cast<const tagMessageItem*>(argument));
}

int CMessageContentPage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) {
  // Going back with the kept code tells the list to stay as it is, without a new request.
  if (m_pPageManager) m_pPageManager->GoBack(reinterpret_cast<intptr_t>(&kMessageBackKept));
  return EResult_Handled;
}

int CMessageContentPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) {
  // The page itself is the listener, so the answer comes to OnDialogResult below. The page is left
  // only after the service has confirmed the deletion.
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定删除?", u"确定", u"取消");
  return EResult_Handled;
}

void CMessageContentPage::OnDialogResult(CWidget*, int result) {
  if (result == EDlg_Left && GetMessagePanel()) GetMessagePanel()->DeleteMessage();
}
