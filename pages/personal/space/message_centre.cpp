// The message centre panel, its summary and message rows, paging, deleting and opening.
#include "pages/personal/space/message_centre.h"

#include <cstring>
#include <new>

#include "pages/personal/personal_env.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "portal/portal_channel.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/labels.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Keeps a list of service messages, one page of 20 at a time, and lets the user open, delete or
// clear them. RequestPage asks the portal channel for a page, and the answer arrives in
// OnPortalReply, where FillList replaces the rows and the page bar is built anew. Each message row
// owns a copy of its message, because the parsed answer is released once the rows exist. Pen
// events on a row go to the panel, which asks before deleting or shows the message page. A page
// turn is only pending until its answer comes, so a failed request leaves the current page number
// alone.
char16_t* Dup(const char16_t* s) {
  if (!s) return nullptr;
  size_t n = 0;
  while (s[n]) ++n;
  // The extra unit holds the terminator, which the copy below includes. A failed allocation gives
  // null, the same as a missing text, so readers of the copied strings must check for null anyway.
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) std::memcpy(copy, s, (n + 1) * sizeof(char16_t));
  return copy;
}

std::u16string SummaryText(int unread, int total) {
  return u"最新消息:" + DecimalText(unread) + u"/" + DecimalText(total);
}

}  // namespace

// ---- message item -------------------------------------------------------------------------------------

tagMessageItem::tagMessageItem(const tagMessage& m)
    : isRead(m.isRead), messageID(Dup(m.messageID)), content(Dup(m.content)), time(Dup(m.time)),
      linkName(Dup(m.linkText)), head(Dup(m.head)), tail(Dup(m.tail)), linkId(Dup(m.linkTarget)),
      messageType(m.messageType) {}

// Copies the strings themselves, since each item frees its own seven in the destructor. The
// message page relies on this to keep a message independently of the list row it came from.
tagMessageItem::tagMessageItem(const tagMessageItem& o)
    : isRead(o.isRead), messageID(Dup(o.messageID)), content(Dup(o.content)), time(Dup(o.time)),
      linkName(Dup(o.linkName)), head(Dup(o.head)), tail(Dup(o.tail)), linkId(Dup(o.linkId)),
      messageType(o.messageType) {}

tagMessageItem::~tagMessageItem() {
  for (char16_t* p : {messageID, content, time, linkName, head, tail, linkId}) delete[] p;
}

// ---- summary row --------------------------------------------------------------------------------------

CMessageSummaryRow::CMessageSummaryRow(CAppFrame* frame, COrvoFont* font, int unread, int total)
    : CListRow(font, 0), m_pFrame(frame), m_pLine(frame ? frame->LoadImage(u"\\userspace\\line.png") : nullptr),
      m_pLabel(nullptr), m_nUnread(unread), m_nTotal(total) {
  const auto& pm = PersonalMetrics();
  m_pData = LIST_ITEM_INERT;
  const int sw = frame ? frame->GetScreenWidth() : 240;
  m_pLabel = MakeRowLabel(frame, SummaryText(unread, total).c_str(), sw - (pm.msgEdge + pm.msgInset), pm.listFont, 33, 0);
}

CMessageSummaryRow::~CMessageSummaryRow() { delete m_pLabel; }

// Changes the numbers and the shown text together, so a message can be marked read without asking
// for the page again.
void CMessageSummaryRow::SetCounts(int unread, int total) {
  m_nUnread = unread;
  m_nTotal = total;
  if (m_pLabel) m_pLabel->SetText(SummaryText(unread, total).c_str());
}

const char16_t* CMessageSummaryRow::GetText() const { return m_pLabel ? m_pLabel->GetText() : nullptr; }

int CMessageSummaryRow::MeasureHeight(int) {
  const auto& pm = PersonalMetrics();
  return (m_pLabel ? m_pLabel->GetHeight() : 0) + pm.msgInset;
}

void CMessageSummaryRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int) {
  const auto& pm = PersonalMetrics();
  const int a = pm.msgEdge + pm.msgInset;
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + a, y + pm.msgMargin);
  const int lh = m_pLabel ? m_pLabel->GetHeight() : 0;
  if (engine && m_pLine) engine->DrawTransImage(x, y + pm.msgMargin + lh + pm.msgMargin, m_pLine, 0);
}

// ---- message row ----------------------------------------------------------------------------------------

CMessageRow::CMessageRow(CAppFrame* frame, COrvoFont* font, CMessageCentrePanel* panel, tagMessageItem* item)
    : CListRow(font, 0), m_pFrame(frame), m_pPanel(panel), m_pItem(item), m_pRead(nullptr), m_pNew(nullptr),
      m_pLine(nullptr), m_pDelete(nullptr), m_pLabel(nullptr), m_nWidth(0) {
  m_bAbsolutePen = 1;
  m_pData = LIST_ITEM_INERT;
  // OpenMessage looks for this tag before it casts a list item to CMessageRow, as the list also
  // holds items of other classes.
  m_nTag = kMessageRowTag;
  if (frame) {
    m_pRead = frame->LoadImage(u"\\realNew\\messageread.png");
    m_pNew = frame->LoadImage(u"\\realNew\\messagenew.png");
    m_pLine = frame->LoadImage(u"\\userspace\\line.png");
  }
  m_pDelete = CRowButton::Create(frame, this, nullptr);
  const auto& pm = PersonalMetrics();
  m_pLabel = CreateTextLabel(frame, nullptr, 0, 0, 1, pm.listFont, item && item->content ? item->content : u"", nullptr,
                             u"\\selected.png", pm.listFont, item && !item->isRead, 0, 0);
  if (m_pLabel) {
    m_pLabel->SetCanFocus(1);
    m_pLabel->SetNormalColorIndex(33);
    m_pLabel->SetHiTextColorIndex(33);
  }
}

// The item goes with the row, so a pointer from GetItem is good only as long as the row lives.
CMessageRow::~CMessageRow() {
  delete m_pDelete;
  delete m_pLabel;
  delete m_pItem;
}

void CMessageRow::UpdateFont() {
  if (m_pLabel && m_pItem) m_pLabel->SetFont(PersonalMetrics().listFont, m_pItem->isRead ? 0 : 1);
  // A width of 0 means the row was never measured; the first MeasureHeight will then size the
  // label with the new font.
  if (m_nWidth > 0) MeasureHeight(m_nWidth);
}

int CMessageRow::MeasureHeight(int width) {
  const auto& pm = PersonalMetrics();
  m_nWidth = width;
  const int a = pm.msgEdge + pm.msgInset;
  const int bw = m_pDelete ? m_pDelete->GetWidth() : 0;
  // The label gets what the margins, icon, button and reserve leave over. With margins of 10, an
  // icon of 16, a button of 40 and a reserve of 8, a 240 wide row leaves 166. The lower limit of 1
  // keeps the width positive on a very narrow row.
  int lw = width - a - ImageWidth(m_pRead) - bw - pm.msgLabelReserve;
  if (lw < 1) lw = 1;
  if (m_pLabel) {
    m_pLabel->SetSize(lw, pm.msgLabelExtra + pm.listFont);
    m_pLabel->Refresh(1);
  }
  // The height does not depend on the message text, so a long message takes no more room in the
  // list than a short one.
  return pm.msgLabelExtra + pm.listFont + ImageHeight(m_pLine);
}

void CMessageRow::DrawContent(int, int x, int y, COrvoGfxEngine* engine, int width) {
  const auto& pm = PersonalMetrics();
  const int a = pm.msgEdge + pm.msgInset;
  const int h = m_nHeight;
  const int tall = pm.listFont > ImageHeight(m_pNew) ? pm.listFont : ImageHeight(m_pNew);
  const int iy = y + (h - tall) / 2;
  COrvoImage* icon = m_pItem && m_pItem->isRead ? m_pRead : m_pNew;
  if (engine && icon) engine->DrawTransImage(x + a, iy, icon, 0);
  // The offset uses the width of the read icon in both states, so the text does not shift sideways
  // when a message becomes read.
  if (m_pLabel) DrawWidgetAt(m_pLabel, x + a + ImageWidth(m_pRead) + pm.msgGap, y + pm.msgLabelExtra / 2);
  if (m_pDelete) DrawWidgetAt(m_pDelete, x + width - m_pDelete->GetWidth() - pm.msgButtonGap, iy);
  if (engine && m_pLine) engine->DrawTransImage(x, y + h - ImageHeight(m_pLine), m_pLine, 0);
}

// The button is tested before the label. Pen down only moves the focus between the two and returns
// 0; the action itself runs on pen up.
int CMessageRow::OnPenEvent(int action, int x, int y) {
  if (m_pDelete && m_pDelete->HitTest(tagUiPoint{x, y})) {
    if (m_pLabel) m_pLabel->SetFocus(0);
    if (action == EPenAction_Down) {
      m_pDelete->SetFocus(1);
      return 0;
    }
    if (action == EPenAction_Up) {
      m_pDelete->SetFocus(0);
      if (m_pPanel) m_pPanel->ConfirmDelete(m_pItem);
      return EResult_Handled;
    }
    return 0;
  }
  if (m_pLabel && m_pLabel->HitTest(tagUiPoint{x, y})) {
    if (m_pDelete) m_pDelete->SetFocus(0);
    if (action == EPenAction_Down) {
      m_pLabel->SetFocus(1);
      return 0;
    }
    if (action == EPenAction_Up) {
      m_pLabel->SetFocus(0);
      // Opening shows another page: nothing of this row is used afterwards.
      if (m_pPanel) m_pPanel->OpenMessage(m_pItem);
      return EResult_Handled;
    }
  }
  return 0;
}

void CMessageRow::OnDeselect(int, int) {
  if (m_pLabel) m_pLabel->SetFocus(0);
  if (m_pDelete) m_pDelete->SetFocus(0);
}

// ---- panel --------------------------------------------------------------------------------------------

CMessageCentrePanel::CMessageCentrePanel() : m_nTotal(0), m_nPage(1), m_nPendingPage(-1), m_bClear(0) {
  SetEmptyText(u"暂无最新消息");
}

CMessageCentrePanel::~CMessageCentrePanel() {
  CPortalChannel* channel = PersonalChannel();
  // Another listener may have taken the channel over in the meantime, and it must stay registered.
  // If the panel is still the listener, it has to go, or an answer would reach a destroyed object.
  if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
}

CMessageCentrePanel* CreateMessageListPanel(CAppFrame* frame) {
  CMessageListPanel* panel = new (std::nothrow) CMessageListPanel();
  if (panel) InitPanelWithDefaultFont(panel, frame);
  return panel;
}

CListRow* CMessageListPanel::MakeSummaryRow(int unread, int total) {
  return new (std::nothrow) CMessageSummaryRow(m_pFrame, m_pFont, unread, total);
}

CListRow* CMessageListPanel::MakeMessageRow(tagMessageItem* item) {
  return new (std::nothrow) CMessageRow(m_pFrame, m_pFont, this, item);
}

int CMessageCentrePanel::SetFocus(int flag) {
  if (m_pList) m_pList->SetFocus(flag);
  return CListPanel::SetFocus(flag);
}

// The cast rests on the order in FillList, which adds the summary before the message rows. After a
// clear m_nTotal is 0 and there is no summary to return.
CMessageSummaryRow* CMessageCentrePanel::GetSummaryRow() const {
  if (!m_pList || m_pList->GetItemCount() == 0 || m_nTotal <= 0) return nullptr;
  return static_cast<CMessageSummaryRow*>(m_pList->GetItem(0));
}

void CMessageCentrePanel::Reload(const int* code) {
  if (!code) {
    m_nPage = 1;
  } else if (*code == 1) {
    return;
  } else if (*code == 2) {
    // Three items are the summary, one message and the page bar, so the deleted message was the
    // last on its page. With 41 messages page 3 holds only the 41st; once that is gone page 2 is
    // the last, and the request has to ask for it.
    if (m_pList && m_pList->GetItemCount() == 3 && m_nPage > 1) --m_nPage;
  } else if (*code == 3) {
    m_nPendingPage = -1;
  }
  RequestPage(m_nPage - 1);
}

void CMessageCentrePanel::RequestPage(int index) {
  CPortalChannel* channel = PersonalChannel();
  // Records count from 1: index 0 starts at record 1 and index 2 at record 41.
  if (channel) channel->GetMessage(this, index * 20 + 1, 20, 0, 0, 0, 1, 1);
}

// m_nPage stays as it is until OnPortalReply takes the pending index over.
void CMessageCentrePanel::OnGoToPage(int index) {
  m_nPendingPage = index;
  RequestPage(index);
}

int CMessageCentrePanel::OnPageChanged(CListCtrl*, int page) {
  OnGoToPage(page);
  return 1;
}

int CMessageCentrePanel::OnPageBarCommand(CListCtrl*, int) {
  ConfirmClear();
  return 1;
}

void CMessageCentrePanel::ConfirmClear() {
  m_bClear = 1;
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定全部删除?", u"确定", u"取消");
}

void CMessageCentrePanel::ConfirmDelete(tagMessageItem* item) {
  // The flag tells OnDialogResult which of the two questions was answered, so both askers must set
  // it. The id is copied because the row and its item may be gone by the time the answer comes.
  m_bClear = 0;
  m_deleteId = item && item->messageID ? item->messageID : u"";
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定删除?", u"确定", u"取消");
}

void CMessageCentrePanel::OnDialogResult(CWidget*, int result) {
  if (result != EDlg_Left) return;
  CPortalChannel* channel = PersonalChannel();
  if (!channel) return;
  if (m_bClear) {
    channel->DeleteAllMessage(this, 0, 1, 1);
    return;
  }
  // The message asked about, not whichever row is selected by the time the answer comes.
  if (m_deleteId.empty()) return;
  // Steps back before the request, because the delete call also names the page to be sent in
  // return. Deleting the 41st message from page 3 therefore asks for 20 records from record 21.
  if (m_pList && m_pList->GetItemCount() == 3 && m_nPage > 1) --m_nPage;
  CPtrArray ids(1);
  // The array only borrows the characters of m_deleteId, which must stay unchanged until the call
  // below is done.
  ids.Add(const_cast<char16_t*>(m_deleteId.c_str()));
  channel->DeleteMessage(this, &ids, (m_nPage - 1) * 20 + 1, 20, 1, 1);
  ids.RemoveAll();
}

void CMessageCentrePanel::OpenMessage(tagMessageItem* item) {
  if (!item) return;
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->ShowPage(EPage_MessageContent, -1, reinterpret_cast<intptr_t>(item), 0);
  // Stops here for a message already read, so opening it again neither lowers the unread count a
  // second time nor sends another request.
  if (item->isRead) return;
  item->isRead = 1;
  // The counts and the row's font are corrected on the spot, since coming back from the message
  // page with code 1 does not reload the list.
  if (CMessageSummaryRow* summary = GetSummaryRow())
    summary->SetCounts(summary->GetUnread() - 1, summary->GetTotal());
  if (m_pList)
    for (int i = 0; i < m_pList->GetItemCount(); ++i) {
      CListItem* it = m_pList->GetItem(i);
      if (it && it->m_nTag == kMessageRowTag) {
        auto* row = static_cast<CMessageRow*>(it);
        if (row->GetItem() == item) row->UpdateFont();
      }
    }
  CPortalChannel* channel = PersonalChannel();
  if (channel && item->messageID) channel->ReadMessage(this, item->messageID, 0, 1);
}

// Parses into a temporary list that is released on both ways out. The old rows are removed only
// after a successful parse, so an unreadable answer leaves the shown page in place.
int CMessageCentrePanel::FillList(const void* data, int length, int requestType) {
  tagMessageList list;
  InitMessageList(&list);
  int ok = 0;
  if (requestType == RT_GET_MSG) ok = ParseGetMessageRsp(data, length, &list);
  else if (requestType == RT_DELETE_MSG) ok = ParseDeleteMessageRsp(data, length, &list);
  if (ok != 1) {
    ReleaseMessageList(&list);
    return 0;
  }
  if (m_pList) m_pList->RemoveAll();
  // A negative total is taken as 0, which leaves the list without rows.
  m_nTotal = list.totalRecordCount < 0 ? 0 : list.totalRecordCount;
  if (m_nTotal > 0 && list.messages.GetCount() > 0) {
    AddRow(MakeSummaryRow(list.unreadRecordCount, list.totalRecordCount));
    for (int i = 0; i < list.messages.GetCount(); ++i) {
      auto* m = static_cast<const tagMessage*>(list.messages.GetAt(i));
      if (!m) continue;
      tagMessageItem* item = new (std::nothrow) tagMessageItem(*m);
      if (!item) continue;
      CListRow* row = MakeMessageRow(item);
      // A row takes over its item; without a row the item has no owner and must be freed here.
      if (!row) {
        delete item;
        continue;
      }
      AddRow(row);
    }
  }
  ReleaseMessageList(&list);
  return 1;
}

void CMessageCentrePanel::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                        const char16_t*) {
  const int code = channel ? channel->m_nResultCode : 0;
  if (requestType == RT_GET_MSG || requestType == RT_DELETE_MSG) {
    if (code != 0) {
      PersonalAsk(m_pFrame, nullptr, nullptr, requestType == RT_GET_MSG ? u"阅读消息失败,请稍后重试" : u"删除消息失败",
                  u"确定", nullptr);
    } else {
      // The pending index counts from 0 and m_nPage from 1, so index 2 becomes page 3. This has to
      // happen before the page bar is built from m_nPage.
      if (m_nPendingPage >= 0) m_nPage = m_nPendingPage + 1;
      if (FillList(data, length, requestType) && m_pList) {
        // Rounds up to whole pages: 40 messages give 59 / 20 = 2 pages, 41 give 60 / 20 = 3, and
        // none give 0.
        m_pList->SetPageCount((m_nTotal + 19) / 20);
        m_pList->BuildPageBar(m_nPage - 1, 1);
        m_pList->Relayout(0);
        m_pList->ScrollToSelection();
        m_pList->UpdateLayout();
      }
    }
  } else if (requestType == RT_DELETE_ALL_MSG) {
    if (code == 0) {
      if (m_pList) m_pList->RemoveAll();
      m_nTotal = 0;
      // 4 matches no special case in Reload, so it simply requests the current page. A local is
      // enough, as Reload reads the code only during the call.
      const int four = 4;
      Reload(&four);
    } else {
      PersonalAsk(m_pFrame, nullptr, nullptr, u"清空消息失败,请稍后重试", u"确定", nullptr);
    }
  }
  // Cleared after failures too, so a page turn that did not work cannot be applied by a later
  // answer.
  m_nPendingPage = -1;
  if (m_pFrame) m_pFrame->SendRefreshMessage(0);
}
