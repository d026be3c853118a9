// The bookshelf's bookmark lists and user lists.
#include "pages/personal/lists/shelf_lists.h"

#include <algorithm>
#include <new>

#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/personal/lists/list_rows.h"
#include "pages/personal/personal_env.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "portal/account_replies.h"
#include "portal/list_replies.h"
#include "portal/portal_channel.h"
#include "portal/user_list_replies.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace {

// Record texts may be null; they become empty strings here, so the code below tests only with
// empty(). The result is an own copy and outlives the reply record.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

std::u16string Quoted(const std::u16string& name) { return u"《" + name + u"》"; }

std::u16string PageText(int position) { return u"第" + DecimalText(position) + u"页"; }

// Copies the record, so that a row's callback can still use the entry after the reply list has
// been released. A null record gives an entry with empty texts and zero numbers. The latest
// chapter fields stay empty here; the ordered books fill them afterwards.
tagShelfEntry EntryOf(const tagUserContent* c) {
  tagShelfEntry e;
  if (!c) return e;
  e.contentID = Text(c->contentID);
  e.contentName = Text(c->contentName);
  e.smallLogo = Text(c->smallLogo);
  e.bookmarkID = Text(c->bookmarkID);
  e.chapterID = Text(c->chapterID);
  e.chapterName = Text(c->chapterName);
  e.authorName = Text(c->authorName);
  e.contentType = c->contentType;
  e.position = c->position;
  e.isUpdate = c->isUpdate;
  e.isSerial = c->isSerial;
  return e;
}

// Rounds up: 41 entries at 20 a page give (41 + 19) / 20 = 3 pages, and 40 give 59 / 20 = 2. A
// total of zero or less gives 0 pages.
int PagesOf(int total, int size) { return total <= 0 ? 0 : (total + size - 1) / size; }

}  // namespace

// ---- common -------------------------------------------------------------------------------------------

CShelfListPanel::CShelfListPanel() : m_nTotal(0) {}

// Requests pass this panel to the channel as the one to answer, so a reply must not reach it once
// it is gone. The listener is cleared only while it is still this panel; one set since by another
// panel stays in place.
CShelfListPanel::~CShelfListPanel() {
  CPortalChannel* channel = PersonalChannel();
  if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
}

// Counts list rows, not entries: book headers, gaps, the placeholder row and the page bar are
// included.
int CShelfListPanel::GetRowCount() const { return m_pList ? m_pList->GetItemCount() : 0; }

// Gives null for an index out of range, for the page bar and for an item of another class, so
// callers have to test the result.
CUserListRow* CShelfListPanel::Row(int index) const {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount() || HasPageBarRow(index)) return nullptr;
  return dynamic_cast<CUserListRow*>(m_pList->GetItem(index));
}

// Compares addresses: the item at the index is the page bar's own object or it is not. The index
// isn't checked here, so callers first make sure that it is below the row count.
int CShelfListPanel::HasPageBarRow(int index) const {
  return m_pList && m_pList->GetPageBar() && m_pList->GetItem(index) == static_cast<CListItem*>(m_pList->GetPageBar())
             ? 1
             : 0;
}

// The arguments live on this stack frame and travel as an integer, so their address is valid only
// until ShowPage returns. A reply without data or without a file name opens nothing.
void CShelfListPanel::ShowDetail(const void* data, int length, const char16_t* file) {
  if (!data || length <= 0 || !file || !*file) return;
  tagReplyPageArgs args{data, length, file};
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
}

// The first half of opening a book's detail: the request goes out here, and the reply comes back
// to the panel's OnPortalReply as RT_GET_CONTENT_INFO, which hands it to ShowDetail. The focus is
// given up even when no request can be sent.
void CShelfListPanel::AskDetail(const std::u16string& contentId, const char16_t* catalogId) {
  CPortalChannel* channel = PersonalChannel();
  if (m_pList) m_pList->SetFocus(0);
  if (!channel || contentId.empty() || !PersonalPageAvailable(m_pFrame, EPage_BookDetail)) return;
  channel->GetContentInfo(this, contentId.c_str(), catalogId, 4, 11, 1, 1, 1);
}

// The reader's request only borrows the entry's strings, so the entry has to live until the hook
// returns. Row callbacks meet this by holding their own copy.
void CShelfListPanel::OpenForReading(const tagShelfEntry& entry, int whatCode) {
  if (m_pList) m_pList->SetFocus(0);
  if (!CatalogEnv().pfnOpenContent) {
    ShowUnsupportedOperation(m_pFrame);
    return;
  }
  // Empty chapter texts are passed as null, not as empty strings. The content's id and name are
  // passed as they are, even when empty.
  tagLastReadRequest request{entry.contentID.c_str(), entry.contentName.c_str(),
                             entry.chapterID.empty() ? nullptr : entry.chapterID.c_str(),
                             entry.chapterName.empty() ? nullptr : entry.chapterName.c_str(), entry.contentType,
                             entry.position};
  CatalogEnv().pfnOpenContent(&request, whatCode);
}

// Accepts null, so the result of a nothrow new can be passed straight in; a failed allocation then
// costs that one row and the rest of the list is still built.
void CShelfListPanel::AddShelfRow(CUserListRow* row) {
  if (row) AddRow(row);
}

// Runs after the rows and the page bar are in place, so that the layout covers them all; the
// refresh comes last and shows the finished layout. List replies that failed to parse end here
// too, with the earlier rows still in the list.
void CShelfListPanel::FinishRows() {
  if (!m_pList) return;
  m_pList->SetFocus(0);
  m_pList->Relayout(0);
  m_pList->UpdateLayout();
  if (m_pFrame) m_pFrame->SendRefreshMessage(0);
}

// ---- recent reading (system bookmarks) ----------------------------------------------------------------

CSystemBookmarkList::CSystemBookmarkList() : m_nPrompt(0) { SetEmptyText(u"暂无阅读历史记录"); }

// Also serves as the reload after a deletion. The answer arrives in OnPortalReply as
// RT_GET_NEW_BOOKMARK.
void CSystemBookmarkList::Request() {
  // The user range is left out of the request (count 0).
  if (CPortalChannel* channel = PersonalChannel()) channel->GetNewBookmark(this, 1, 30, 1, 0, 0, 1, 1);
}

// Content types 2 and 3 carry a page number, other types don't. With position 5 and chapter "A" a
// paged type gives "A(第5页)", and without a chapter "第5页"; another type gives "A" or an empty text.
std::u16string CSystemBookmarkList::SecondLine(const tagShelfEntry& e) {
  const bool paged = e.contentType == 2 || e.contentType == 3;
  if (!e.chapterName.empty()) return paged ? e.chapterName + u"(" + PageText(e.position) + u")" : e.chapterName;
  return paged ? PageText(e.position) : std::u16string();
}

// Returns 1 when the reply was parsed, even if there is no list control to fill. The old rows and
// entries are dropped only after a successful parse, so a bad reply leaves the list as it was.
int CSystemBookmarkList::LoadReply(const void* data, int length) {
  tagSystemBookmarkList system;
  tagUserContentList user;
  InitSystemBookmarkList(&system);
  InitUserContentList(&user);
  // The parser fills the system and the user list from the same reply; this panel reads only the
  // system one, but has to initialise and release both.
  const int ok = ParseGetNewBookmarkRsp(data, length, &system, &user) == 1;
  if (ok && m_pList) {
    m_pList->RemoveAll();
    m_entries.clear();
    m_nTotal = std::max(0, system.totalRecordCount);
    // The entries are collected first and the rows are built from them in a second pass. A row
    // that can't be allocated is skipped, so m_entries may hold more than the list shows.
    for (int i = 0; i < system.items.GetCount(); ++i) {
      auto* c = static_cast<const tagUserContent*>(system.items.GetAt(i));
      if (c) m_entries.push_back(EntryOf(c));
    }
    for (const tagShelfEntry& e : m_entries) {
      tagListRowLook look;
      look.lines = {Quoted(e.contentName), SecondLine(e)};
      // Line indexes count from 0: the mark goes on the second line, or on the title when the
      // second line is empty.
      if (e.isUpdate) look.newMarkLine = look.lines[1].empty() ? 0 : 1;
      look.button = ERowButton_Close;
      look.indent = PersonalMetrics().margin;
      auto* row = new (std::nothrow) CUserListRow(m_pFrame, m_pFont, look);
      if (!row) continue;
      // The callbacks capture the entry by value. A reference into m_entries would dangle as soon
      // as the next reply clears the vector.
      row->m_onOpen = [this, e] { OpenForReading(e, 48); };
      row->m_onButton = [this, e] { AskDelete(e); };
      AddShelfRow(row);
    }
    // One page; the bar carries "清空".
    if (!m_entries.empty()) {
      m_pList->SetPageCount(1);
      m_pList->BuildPageBar(0, 1);
    }
  }
  // Reached whether or not the parse succeeded. By now the rows hold copies, so nothing on screen
  // points into the records.
  ReleaseSystemBookmarkList(&system);
  ReleaseUserContentList(&user);
  FinishRows();
  return ok;
}

// Deletion replies aren't read: the list is asked again, and its rows are rebuilt from what the
// portal then reports.
void CSystemBookmarkList::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                        const char16_t* file) {
  switch (requestType) {
    case RT_DELETE_BOOKMARK:
    case RT_DELETE_ALL_SYSTEM_BOOKMARK: Request(); break;
    case RT_GET_NEW_BOOKMARK: LoadReply(data, length); break;
    case RT_GET_CONTENT_INFO: ShowDetail(data, length, file); break;
    default: break;
  }
}

// The bar has a single use in this list, so the command number is ignored and each command leads
// to the question about deleting everything.
int CSystemBookmarkList::OnPageBarCommand(CListCtrl*, int) {
  AskDeleteAll();
  return 1;
}

// The answer comes later, in OnDialogResult, and carries only a button code. What was asked is
// therefore kept in m_nPrompt and m_deleteId, and both must be set before the dialog opens.
void CSystemBookmarkList::AskDelete(const tagShelfEntry& entry) {
  if (m_pList) m_pList->SetFocus(0);
  m_nPrompt = 0;
  m_deleteId = entry.bookmarkID;
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定删除?", u"确定", u"取消");
}

// An id from an earlier question may remain in m_deleteId; it does no harm, because m_nPrompt is
// tested first when the answer comes.
void CSystemBookmarkList::AskDeleteAll() {
  m_nPrompt = 1;
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定全部删除?", u"确定", u"取消");
}

// Only the left button (确定) confirms. With another result nothing is sent and the list stays
// unchanged.
void CSystemBookmarkList::OnDialogResult(CWidget*, int result) {
  CPortalChannel* channel = PersonalChannel();
  if (result != EDlg_Left || !channel) return;
  if (m_nPrompt == 1) {
    channel->DeleteAllSystemBookmark(this, 1, 1);
  } else if (!m_deleteId.empty()) {
    // The bookmark asked about, whichever row is selected when the answer comes.
    channel->DeleteBookmark(this, m_deleteId.c_str(), 1, 1);
  }
}

// ---- the user's bookmarks -----------------------------------------------------------------------------

CUserBookmarkList::CUserBookmarkList() : m_nPage(1), m_nPrompt(0) { SetEmptyText(u"暂无已添加书签"); }

// Both ways of showing the list come through here, so returning from another page also starts
// again at the first page.
void CUserBookmarkList::Open() {
  m_nPage = 1;
  Request();
}

// The first index follows from the page, which counts from 1: page 1 asks from 1, page 2 from 11,
// page 3 from 21. The system range has count 0, the reverse of the recent reading request.
void CUserBookmarkList::Request() {
  if (CPortalChannel* channel = PersonalChannel()) channel->GetNewBookmark(this, 1, 0, m_nPage * 10 - 9, 10, 0, 1, 1);
}

// The list control counts pages from 0, m_nPage from 1. LoadReply takes the 1 off again when it
// builds the bar.
int CUserBookmarkList::OnPageChanged(CListCtrl*, int page) {
  m_nPage = page + 1;
  Request();
  return 1;
}

// Type 3 shows the page alone and ignores both names. Type 2 with chapter "A" and position 5 gives
// "A(第5页)"; other types show the name without a page.
std::u16string CUserBookmarkList::BookmarkText(int contentType, const std::u16string& chapterName,
                                               const std::u16string& contentName, int position) {
  const std::u16string text = chapterName.empty() ? contentName : chapterName;
  if (contentType == 3) return PageText(position);
  if (contentType == 2) return text + u"(" + PageText(position) + u")";
  return text;
}

// Turns each book into a group of rows: a header with its name, one row per bookmark and a blank
// gap. The handling of RT_DELETE_BOOKMARK recognises a page with one bookmark by this layout, so a
// change to the rows here must be carried over there.
int CUserBookmarkList::LoadReply(const void* data, int length) {
  tagSystemBookmarkList system;
  tagUserContentList user;
  InitSystemBookmarkList(&system);
  InitUserContentList(&user);
  const int ok = ParseGetNewBookmarkRsp(data, length, &system, &user) == 1;
  if (ok && m_pList) {
    m_pList->RemoveAll();
    m_nTotal = std::max(0, user.totalRecordCount);
    for (int i = 0; i < user.items.GetCount(); ++i) {
      auto* item = static_cast<const tagUserContentItem*>(user.items.GetAt(i));
      // Without its content part a book has no name or id to open, so it is left out together with
      // its bookmarks.
      if (!item || !item->content) continue;
      const tagShelfEntry content = EntryOf(item->content);
      tagListRowLook header;
      // A book without a name still gets a header, with a space between the title marks.
      header.lines = {Quoted(content.contentName.empty() ? u" " : content.contentName)};
      header.selectable = 0;
      header.lineImage = 0;
      if (content.isUpdate) header.newMarkLine = 0;
      AddShelfRow(new (std::nothrow) CUserListRow(m_pFrame, m_pFont, header));
      for (int k = 0; k < item->bookmarks.GetCount(); ++k) {
        auto* b = static_cast<const tagBookmark*>(item->bookmarks.GetAt(k));
        if (!b) continue;
        // Starts from the book's entry and replaces only the fields that belong to the bookmark,
        // so the content id, name and type needed for opening stay those of the book.
        tagShelfEntry e = content;
        e.bookmarkID = Text(b->bookmarkID);
        e.chapterID = Text(b->chapterID);
        e.chapterName = Text(b->chapterName);
        e.position = b->position;
        tagListRowLook look;
        look.lines = {BookmarkText(content.contentType, e.chapterName, content.contentName, b->position)};
        look.button = ERowButton_Close;
        look.lineImage = 0;
        auto* row = new (std::nothrow) CUserListRow(m_pFrame, m_pFont, look);
        if (!row) continue;
        // The chapter name of the content part goes with the bookmark's own chapter.
        tagShelfEntry open = e;
        open.chapterName = content.chapterName;
        row->m_onOpen = [this, open] { OpenForReading(open, 48); };
        // Deletion uses the bookmark's id in e, whereas opening uses the separate copy with the
        // changed chapter name.
        row->m_onButton = [this, e] { AskDelete(e); };
        AddShelfRow(row);
      }
      // A row without text or selection that separates the books. It counts as a row, which makes
      // a page with one bookmark four rows long with its bar.
      tagListRowLook gap;
      gap.selectable = 0;
      AddShelfRow(new (std::nothrow) CUserListRow(m_pFrame, m_pFont, gap));
    }
    // The bar comes last, behind the final gap, where HasPageBarRow(3) expects it on a page with
    // one bookmark. A total of 25 gives 3 pages.
    if (m_nTotal > 0 && m_pList->GetItemCount() > 0) {
      m_pList->SetPageCount(PagesOf(m_nTotal, 10));
      m_pList->BuildPageBar(m_nPage - 1, 1);
    }
  }
  ReleaseSystemBookmarkList(&system);
  ReleaseUserContentList(&user);
  FinishRows();
  return ok;
}

void CUserBookmarkList::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                      const char16_t* file) {
  switch (requestType) {
    case RT_DELETE_BOOKMARK: {
      // The page showed a single bookmark (fewer than two rows, or header, bookmark, gap and page bar):
      // it is empty now, so the page before it is shown.
      const int rows = GetRowCount();
      // The row count is still that of the page shown before the reload. On page 3 with one
      // bookmark left, page 2 is asked; page 1 stays page 1. A book with two bookmarks makes five
      // rows, so the page is kept.
      if (rows < 2 || (rows == 4 && HasPageBarRow(3))) m_nPage = std::max(1, m_nPage - 1);
      Request();
      break;
    }
    case RT_DELETE_ALL_USER_BOOKMARK:
      // The earlier page number has no meaning once everything is deleted.
      m_nPage = 1;
      Request();
      break;
    case RT_GET_NEW_BOOKMARK: LoadReply(data, length); break;
    case RT_GET_CONTENT_INFO: ShowDetail(data, length, file); break;
    default: break;
  }
}

int CUserBookmarkList::OnPageBarCommand(CListCtrl*, int) {
  AskDeleteAll();
  return 1;
}

// Copies the id, since the row that holds the bookmark may be rebuilt before the answer arrives.
void CUserBookmarkList::AskDelete(const tagShelfEntry& bookmark) {
  if (m_pList) m_pList->SetFocus(0);
  m_nPrompt = 0;
  m_deleteId = bookmark.bookmarkID;
  PersonalAsk(m_pFrame, this, nullptr, u"确定删除?", u"确定", u"取消");
}

void CUserBookmarkList::AskDeleteAll() {
  m_nPrompt = 1;
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定全部删除?", u"确定", u"取消");
}

// m_nPrompt tells which question is being answered. The deletion's reply then triggers the reload,
// so no row is removed here.
void CUserBookmarkList::OnDialogResult(CWidget*, int result) {
  CPortalChannel* channel = PersonalChannel();
  if (result != EDlg_Left || !channel) return;
  if (m_nPrompt == 1) {
    channel->DeleteAllUserBookmark(this, 1, 1);
  } else if (!m_deleteId.empty()) {
    channel->DeleteBookmark(this, m_deleteId.c_str(), 1, 1);
  }
}

// ---- update bookings ----------------------------------------------------------------------------------

CBookUpdateListPanel::CBookUpdateListPanel() : m_nCurrent(0), m_nRequested(0), m_bDetailPending(0) {
  SetEmptyText(u"暂无已预订更新书籍");
}

// Resets both indexes: the page asked for and the page last shown with rows.
void CBookUpdateListPanel::Open() {
  m_nCurrent = m_nRequested = 0;
  Request();
}

// The page index counts from 0 and the portal's entries from 1: index 0 asks from 1, index 2 from
// 41.
void CBookUpdateListPanel::Request() {
  if (CPortalChannel* channel = PersonalChannel())
    channel->GetBookUpdateList(this, m_nRequested * 20 + 1, 20, 0, 1, 1);
}

// Only the requested index moves now. m_nCurrent follows when the reply brings rows, so the bar
// can keep marking the earlier page if the new one is empty.
int CBookUpdateListPanel::OnPageChanged(CListCtrl*, int page) {
  m_nRequested = page;
  Request();
  return 1;
}

// Cancels at once, without a question. The call also names the range to show next and its reply
// carries the updated list, so no separate Request follows.
void CBookUpdateListPanel::Unbook(const std::u16string& contentId) {
  CPortalChannel* channel = PersonalChannel();
  if (m_pList) m_pList->SetFocus(0);
  if (!channel || contentId.empty()) return;
  // This booking and the page bar: the page will be empty, so the one before it is asked.
  if (GetRowCount() == 2 && HasPageBarRow(1)) m_nRequested = std::max(0, m_nRequested - 1);
  channel->UnbookUpdate(this, contentId.c_str(), m_nRequested * 20 + 1, 20, 1, 1);
}

// A list request and a cancelled booking answer with the same kind of list; only the parser
// differs, and the rows are built by one piece of code. Other reply types are ignored, except the
// content information for the detail page.
void CBookUpdateListPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                         const char16_t* file) {
  if (requestType == RT_GET_CONTENT_INFO) {
    ShowDetail(data, length, file);
    return;
  }
  if (requestType != RT_GET_BOOK_UPDATE_LIST && requestType != RT_UNBOOK_UPDATE) return;
  tagBookUpdateList list;
  InitPresentBookList(&list);
  const int ok = requestType == RT_GET_BOOK_UPDATE_LIST ? ParseGetBookUpdateListRsp(data, length, &list)
                                                        : ParseUnbookUpdateRsp(data, length, &list);
  if (ok == 1 && m_pList) {
    m_pList->RemoveAll();
    m_nTotal = std::max(0, list.totalRecordCount);
    if (m_nTotal > 0) {
      for (int i = 0; i < list.items.GetCount(); ++i) {
        auto* item = static_cast<const tagUpdateItem*>(list.items.GetAt(i));
        if (!item) continue;
        // Ids and names are kept to 127 characters.
        const std::u16string id = Text(item->contentID).substr(0, 127);
        tagListRowLook look;
        look.lines = {Quoted(Text(item->contentName).substr(0, 127))};
        look.button = ERowButton_Caption;
        look.caption = u"取消预订";
        look.buttonImage = u"\\Control\\button_22.png";
        look.buttonSelImage = u"\\Control\\button_21.png";
        look.buttonGreyImage = u"\\Control\\button_23.png";
        auto* row = new (std::nothrow) CUserListRow(m_pFrame, m_pFont, look);
        if (!row) continue;
        row->m_onOpen = [this, id] { AskDetail(id, u"-19"); };
        row->m_onButton = [this, id] { Unbook(id); };
        AddShelfRow(row);
      }
      // Confirms the page change only when rows were really added.
      if (m_pList->GetItemCount() > 0) m_nCurrent = m_nRequested;
    }
    // Done for an empty total as well, where the page count becomes 0. A total of 41 gives 3
    // pages.
    m_pList->SetPageCount(PagesOf(m_nTotal, 20));
    m_pList->BuildPageBar(m_nCurrent, 0);
  }
  ReleaseBookUpdateList(&list);
  FinishRows();
}

// ---- ordered books ------------------------------------------------------------------------------------

CSubscriptionListPanel::CSubscriptionListPanel() : m_nCurrent(0), m_nRequested(0) { SetEmptyText(u"暂无已订购书籍"); }

// Used when the list is opened anew; a plain return to it goes through OnListShown and keeps the
// page.
void CSubscriptionListPanel::Open() {
  m_nCurrent = m_nRequested = 0;
  Request();
}

void CSubscriptionListPanel::Request() {
  if (CPortalChannel* channel = PersonalChannel())
    channel->GetSubscriptionList(this, m_nRequested * 20 + 1, 20, 0, 1, 1);
}

// Returning to this list asks nothing from the portal: the loaded rows stay and the first
// selectable one is selected. The focus is given up last, after the selection.
void CSubscriptionListPanel::OnListShown(intptr_t) {
  if (!m_pList) return;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    CListItem* item = m_pList->GetItem(i);
    if (item && item->IsSelectable()) {
      m_pList->SelectIndex(i);
      break;
    }
  }
  m_pList->SetFocus(0);
}

int CSubscriptionListPanel::OnPageChanged(CListCtrl*, int page) {
  m_nRequested = page;
  Request();
  return 1;
}

// Rebuilds the rows and m_items together. If the reply can't be parsed, both keep their earlier
// content.
void CSubscriptionListPanel::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                           const char16_t*) {
  if (requestType != RT_GET_SUBSCRIPTION_LIST) return;
  tagUserContentList list;
  InitUserContentList(&list);
  if (ParseGetSubscriptionListRsp(data, length, &list) == 1 && m_pList) {
    m_items.clear();
    m_pList->RemoveAll();
    m_nTotal = std::max(0, list.totalRecordCount);
    // The total is part of the loop condition, so a reply that reports none gives no rows, even if
    // it contains items.
    for (int i = 0; m_nTotal > 0 && i < list.items.GetCount(); ++i) {
      auto* item = static_cast<const tagUserContentItem*>(list.items.GetAt(i));
      if (!item || !item->content) continue;
      tagShelfEntry e = EntryOf(item->content);
      if (item->lastestChapter) {
        e.latestChapterID = Text(item->lastestChapter->chapterID);
        e.latestChapterName = Text(item->lastestChapter->chapterName);
      }
      // Replaces the flag copied by EntryOf: here a book counts as updated when it is a serial and
      // the reply names a latest chapter.
      e.isUpdate = e.isSerial && item->lastestChapter ? 1 : 0;
      // Added before the row is allocated, so an entry can be in m_items without having a row.
      m_items.push_back(e);
      tagListRowLook look;
      look.lines = {Quoted(e.contentName)};
      if (e.isUpdate) look.newMarkLine = 0;
      auto* row = new (std::nothrow) CUserListRow(m_pFrame, m_pFont, look);
      if (!row) continue;
      // Opens at position 0 whatever position the record holds. The captured entry is constant
      // inside the lambda, so the change is made on a copy.
      row->m_onOpen = [this, e] {
        tagShelfEntry open = e;
        open.position = 0;
        OpenForReading(open, 96);
      };
      AddShelfRow(row);
    }
    // A list that fits on one page gets no bar: 20 books have none, 21 give 2 pages. m_nCurrent is
    // brought up to date only in this case.
    if (m_nTotal > 20) {
      m_pList->SetPageCount(PagesOf(m_nTotal, 20));
      m_nCurrent = m_nRequested;
      m_pList->BuildPageBar(m_nCurrent, 0);
    }
  }
  ReleaseUserContentList(&list);
  FinishRows();
}

// ---- book packages ------------------------------------------------------------------------------------

CCatalogSubscriptionPanel::CCatalogSubscriptionPanel() { SetEmptyText(u"暂无已办理包月书包"); }

void CCatalogSubscriptionPanel::Request() {
  if (CPortalChannel* channel = PersonalChannel()) channel->GetCatalogSubscriptionList(this, 1, 0, 1, 1);
}

// The id and name are stored because the reply handler needs them to build the page request. They
// share their place with the cancel question, so the latest row action decides what both refer to,
// even when the page isn't available.
void CCatalogSubscriptionPanel::OpenCatalog(const std::u16string& id, const std::u16string& name) {
  CPortalChannel* channel = PersonalChannel();
  if (m_pList) m_pList->SetFocus(0);
  m_catalogId = id;
  m_catalogName = name;
  if (!channel || id.empty() || !PersonalPageAvailable(m_pFrame, EPage_CatalogInfo)) return;
  channel->GetCatalogInfo(this, id.c_str(), nullptr, 0, 1, 0, 1, 1);
}

// Stores the package before asking, since the answer itself doesn't say which one was meant.
void CCatalogSubscriptionPanel::AskUnsubscribe(const std::u16string& id, const std::u16string& name) {
  if (m_pList) m_pList->SetFocus(0);
  m_catalogId = id;
  m_catalogName = name;
  PersonalAsk(m_pFrame, this, nullptr, u"本书包退订当日生效(包月特权可享受至本月底),确定退订?", u"确认", u"取消");
}

// Serves two dialogs. The left button confirms cancelling the package, provided it has an id; a
// time-out is how the success message ends, and reloads the list. Other results only give up the
// focus.
void CCatalogSubscriptionPanel::OnDialogResult(CWidget*, int result) {
  CPortalChannel* channel = PersonalChannel();
  if (result == EDlg_Left) {
    if (channel && !m_catalogId.empty()) channel->UnsubscribeCatalog(this, m_catalogId.c_str(), 1, 1);
  } else if (result == EDlg_TimedOut) {
    Request();
  } else if (m_pList) {
    m_pList->SetFocus(0);
  }
}

void CCatalogSubscriptionPanel::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                              const char16_t* file) {
  switch (requestType) {
    case RT_GET_CATALOG_SUBSCRIPTION_LIST: {
      tagCatalogSubscriptionList list;
      InitCatalogSubscriptionList(&list);
      if (ParseGetCatalogSubscriptionListRsp(data, length, &list) == 1 && m_pList) {
        m_pList->RemoveAll();
        m_nTotal = std::max(0, list.totalRecordCount);
        // Counts the rows really added, not the records received, so the placeholder below also
        // appears when every record was skipped.
        int made = 0;
        for (int i = 0; i < list.subscriptions.GetCount(); ++i) {
          auto* s = static_cast<const tagCatalogSubscription*>(list.subscriptions.GetAt(i));
          // Either an id or a name is enough for a row. One without an id is shown, but opening or
          // cancelling it sends nothing.
          if (!s || (!s->catalogID && !s->catalogName)) continue;
          const std::u16string id = Text(s->catalogID), name = Text(s->catalogName);
          tagListRowLook look;
          look.lines = {name};
          look.button = ERowButton_Caption;
          look.caption = u"退订";
          look.buttonImage = u"\\Control\\button_2.png";
          look.buttonSelImage = u"\\Control\\button_1.png";
          look.buttonGreyImage = u"\\Control\\button_3.png";
          auto* row = new (std::nothrow) CUserListRow(m_pFrame, m_pFont, look);
          if (!row) continue;
          row->m_onOpen = [this, id, name] { OpenCatalog(id, name); };
          row->m_onButton = [this, id, name] { AskUnsubscribe(id, name); };
          AddShelfRow(row);
          ++made;
        }
        // The placeholder is an ordinary row without callbacks, so GetRowCount gives 1 here
        // although there is no package.
        if (made == 0) {
          tagListRowLook empty;
          empty.lines = {u"暂无已办理包月书包"};
          empty.centred = 1;
          empty.selectable = 0;
          empty.lineImage = 0;
          AddShelfRow(new (std::nothrow) CUserListRow(m_pFrame, m_pFont, empty));
        }
      }
      ReleaseCatalogSubscriptionList(&list);
      FinishRows();
      break;
    }
    case RT_GET_CATALOG_INFO: {
      // The caption and id come from the last row action, so without a stored id there is no
      // package to show.
      if (m_catalogId.empty()) break;
      // The request borrows the member strings and the reply's data, and its own address is valid
      // only until ShowPage returns. Fields not set below stay zero.
      tagBlockPageRequest r{};
      r.caption = m_catalogName.c_str();
      r.catalogName = m_catalogName.c_str();
      r.catalogId = m_catalogId.c_str();
      r.data = data;
      r.length = length;
      r.file = file;
      CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
      if (manager) manager->ShowPage(EPage_CatalogInfo, -1, reinterpret_cast<intptr_t>(&r), 0);
      break;
    }
    case RT_UNSUBSCRIBE_CATALOG:
      // The list isn't reloaded here: the message runs out first, and its EDlg_TimedOut result
      // makes OnDialogResult call Request. With a result code other than 0 no message appears.
      if (channel && channel->GetResultCode() == 0) PersonalTimed(m_pFrame, this, u"退订成功", 3000);
      break;
    default: break;
  }
}

// ---- favourites ---------------------------------------------------------------------------------------

CFavoriteListPanel::CFavoriteListPanel() : m_nPage(1), m_nPrompt(0), m_nItems(0) { SetEmptyText(u"暂无已收藏书籍"); }

// Page 1 asks from 1, page 2 from 21. Showing the list calls this directly, with no reset to page
// 1.
void CFavoriteListPanel::Request() {
  if (CPortalChannel* channel = PersonalChannel()) channel->GetFavorite(this, m_nPage * 20 - 19, 20, 0, 1, 1);
}

// Converts the control's index from 0 to the page number from 1 that Request calculates with.
int CFavoriteListPanel::OnPageChanged(CListCtrl*, int page) {
  m_nPage = page + 1;
  Request();
  return 1;
}

int CFavoriteListPanel::OnPageBarCommand(CListCtrl*, int) {
  AskDeleteAll();
  return 1;
}

// Asks nothing while no favourite is loaded. The id is copied, because a reload may replace the
// row before the person answers.
void CFavoriteListPanel::AskDelete(const std::u16string& contentId) {
  if (m_nItems <= 0) return;
  if (m_pList) m_pList->SetFocus(0);
  m_nPrompt = 0;
  m_deleteId = contentId;
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定删除?", u"确定", u"取消");
}

void CFavoriteListPanel::AskDeleteAll() {
  m_nPrompt = 1;
  PersonalAsk(m_pFrame, this, u"掌上书苑", u"确定全部删除?", u"确定", u"取消");
}

// Sends what m_nPrompt says was asked. The rows change only later, when the deletion's reply makes
// OnPortalReply ask for the list again.
void CFavoriteListPanel::OnDialogResult(CWidget*, int result) {
  CPortalChannel* channel = PersonalChannel();
  if (result != EDlg_Left || !channel) return;
  if (m_nPrompt == 1) {
    channel->DeleteAllFavorite(this, 1, 1);
  } else if (!m_deleteId.empty()) {
    channel->DeleteFavorite(this, m_deleteId.c_str(), 0, 20, 1, 1);
  }
}

// Replies to deletions and detail requests are dealt with in the switch and return; only the list
// reply goes on to the code below it.
void CFavoriteListPanel::OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                                       const char16_t* file) {
  switch (requestType) {
    case RT_GET_CONTENT_INFO: ShowDetail(data, length, file); return;
    case RT_DELETE_FAVORITE:
      // The page held only this favourite: the page before it is asked, not an empty page.
      if (m_nItems <= 1) m_nPage = std::max(1, m_nPage - 1);
      Request();
      return;
    case RT_DELETE_ALL_FAVORITE:
      m_nPage = 1;
      Request();
      return;
    case RT_GET_FAVORITE: break;
    default: return;
  }
  // With a failed result the method ends before anything is touched, so the rows, m_nItems and the
  // layout stay as they are.
  if (!channel || channel->GetResultCode() != 0) return;
  tagUserContentList list;
  InitUserContentList(&list);
  // Set between the initialisation and the parse, so that the parser finds the list already marked
  // as one of favourites.
  list.isFavorite = 1;
  if (ParseGetFavoriteRsp(data, length, &list) == 1 && m_pList) {
    m_pList->RemoveAll();
    // Has to start again together with the rows, because AskDelete and the deletion reply take it
    // as the number of favourites on the page.
    m_nItems = 0;
    m_nTotal = std::max(0, list.totalRecordCount);
    for (int i = 0; m_nTotal > 0 && i < list.items.GetCount(); ++i) {
      auto* item = static_cast<const tagUserContentItem*>(list.items.GetAt(i));
      if (!item || !item->content) continue;
      tagShelfEntry e = EntryOf(item->content);
      tagListRowLook look;
      std::u16string latest;
      // Only serials show their latest chapter; for other books the text stays empty, even if the
      // reply names one.
      if (e.isSerial && item->lastestChapter) latest = Text(item->lastestChapter->chapterName);
      // Three lines are given each time, with empty texts for missing parts, so the chapter keeps
      // index 1 for the new mark and the author index 2.
      look.lines = {Quoted(e.contentName), latest, e.authorName.empty() ? u"" : u"作者: " + e.authorName};
      if (!latest.empty()) look.newMarkLine = 1;
      // The band image depends on whether the row has a chapter line.
      look.bandImage = latest.empty() ? u"\\select2.png" : u"\\select3.png";
      look.button = ERowButton_Close;
      look.indent = PersonalMetrics().buttonGap;
      auto* row = new (std::nothrow) CUserListRow(m_pFrame, m_pFont, look);
      if (!row) continue;
      const std::u16string id = e.contentID;
      row->m_onOpen = [this, id] { AskDetail(id, u"-13"); };
      row->m_onButton = [this, id] { AskDelete(id); };
      AddShelfRow(row);
      ++m_nItems;
    }
    // Depends on the rows added, not on the total: a page without rows gets no bar, and so no
    // command to delete everything.
    if (m_nItems > 0) {
      m_pList->SetPageCount(PagesOf(m_nTotal, 20));
      m_pList->BuildPageBar(m_nPage - 1, 1);
    }
  }
  ReleaseUserContentList(&list);
  FinishRows();
}

// ---- makers -------------------------------------------------------------------------------------------

template <class T>
static CListPanel* MakeShelfPanel(CAppFrame* frame) {
  // Gives null when the allocation fails. Otherwise the panel is initialised with the frame before
  // it is returned, since its rows and page changes rely on m_pFrame.
  T* panel = new (std::nothrow) T();
  if (panel) InitPanelWithDefaultFont(panel, frame);
  return panel;
}

// Each maker returns the base class, so the callers can create and hold a panel without knowing
// its own class.
CListPanel* CreateSystemBookmarkList(CAppFrame* frame) { return MakeShelfPanel<CSystemBookmarkList>(frame); }
CListPanel* CreateUserBookmarkList(CAppFrame* frame) { return MakeShelfPanel<CUserBookmarkList>(frame); }
CListPanel* CreateBookUpdateListPanel(CAppFrame* frame) { return MakeShelfPanel<CBookUpdateListPanel>(frame); }
CListPanel* CreateSubscriptionListPanel(CAppFrame* frame) { return MakeShelfPanel<CSubscriptionListPanel>(frame); }
CListPanel* CreateCatalogSubscriptionPanel(CAppFrame* frame) {
  return MakeShelfPanel<CCatalogSubscriptionPanel>(frame);
}
CListPanel* CreateFavoriteListPanel(CAppFrame* frame) { return MakeShelfPanel<CFavoriteListPanel>(frame); }
