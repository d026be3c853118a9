// The chapter catalogue list: opening a request, the pages of rows, paging and the chosen row.
#include "pages/reading/chapter_list_view.h"

#include <new>

#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "portal/reply_frame.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_env.h"
#include "pages/reading/reader_page.h"
#include "ui/controls/labels.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/ui_metrics.h"

namespace {

const char16_t kContinueCaption[] = u"最近阅读:";
const char16_t kLatestCaption[] = u"最新章节:";
const char16_t kLocalTitle[] = u"本地加载";

// Building a std::u16string from a null pointer is undefined, so a missing text becomes an empty
// one here.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// The position the reader page saved last, waiting for the catalogue of its book.
struct tagRememberedPosition {
  bool set = false;
  std::u16string contentId, chapterId, chapterName;
  int position = 0;
};

// One slot for the whole program, made on first use. SetCatalogReadingPosition fills it, and a
// fill of page 0 or Refresh takes it when the content id matches.
tagRememberedPosition& Remembered() {
  static tagRememberedPosition remembered;
  return remembered;
}

// The request OpenChapterCatalog handed over, with copies of its texts.
struct tagPendingRequest {
  // Its text pointers refer to the strings below. Copying this struct therefore copies pointers
  // into the source's strings, and they must be set again on the copy.
  tagOpenBookRequest request{};
  std::u16string name, contentId, file, chapterId, chapterName;
  bool set = false;
};

tagPendingRequest& Pending() {
  static tagPendingRequest pending;
  return pending;
}

// Turns an absent text back into null, which is what tests such as request->file rely on. The
// pointer lasts only until the string is next changed.
const char16_t* OrNull(const std::u16string& s) { return s.empty() ? nullptr : s.c_str(); }

// The reading request a downloaded chapter opens with (read by the book reading page while it shows).
tagReadingRequest g_readingRequest{};
// These own the texts g_readingRequest points to. Assigning to one can leave the record's old
// pointer stale, so the strings are filled first and the record is rebuilt after them.
std::u16string g_readingFile, g_readingId, g_readingName, g_readingChapter;

// Replaces the catalogue's bookmark with a copy of the position.
void ReplaceBookmark(tagBookCatalog& c, const char16_t* chapterId, const char16_t* chapterName, int position) {
  // The old bookmark is freed before the new texts are copied, so the arguments must not point
  // into it. If the allocation below fails, the catalogue is left with no bookmark.
  if (c.pBookmark) {
    FreeChapterBookmark(c.pBookmark);
    delete c.pBookmark;
    c.pBookmark = nullptr;
  }
  c.pBookmark = new (std::nothrow) tagChapterBookmark{};
  if (!c.pBookmark) return;
  c.pBookmark->chapterID = CopyWideText(chapterId);
  c.pBookmark->chapterName = CopyWideText(chapterName);
  c.pBookmark->position = position;
}

}  // namespace

void SetCatalogReadingPosition(const char16_t* contentId, const char16_t* chapterId, const char16_t* chapterName,
                               int position) {
  // A position with any part missing is ignored and the one already waiting stays. An empty
  // chapter name is accepted, though such a position gets no continue row.
  if (!contentId || !chapterId || !chapterName) return;
  tagRememberedPosition& r = Remembered();
  r.set = true;
  r.contentId = contentId;
  r.chapterId = chapterId;
  r.chapterName = chapterName;
  r.position = position;
}

void ClearCatalogReadingPosition() { Remembered() = tagRememberedPosition(); }

const tagOpenBookRequest* PendingCatalogRequest() { return Pending().set ? &Pending().request : nullptr; }

// Copies the request into the static pending record and passes that record's address as the page
// argument, either back to the catalogue already below or to a new one. CKYTViewPage::OnReturn
// recognises the request by this address.
void OpenChapterCatalog(CAppFrame* frame, const tagOpenBookRequest& request, int goBack) {
  CPageManager* pages = frame ? frame->GetPageManager() : nullptr;
  if (!pages) return;
  tagPendingRequest& p = Pending();
  // The texts may belong to the pending record itself (a request opened again).
  tagPendingRequest copy;
  // All texts are copied into a separate record before the pending one is touched. Writing
  // straight into it could destroy a text that the request still points to.
  copy.name = Str(request.name);
  copy.contentId = Str(request.contentId);
  copy.file = Str(request.file);
  copy.chapterId = Str(request.bookmark.chapterID);
  copy.chapterName = Str(request.bookmark.chapterName);
  copy.request = request;
  p = copy;
  // After the assignment p.request still holds the caller's pointers. Each one is aimed at p's own
  // strings, and the bookmark id, of which no copy is kept, is dropped.
  p.request.name = OrNull(p.name);
  p.request.contentId = OrNull(p.contentId);
  p.request.file = OrNull(p.file);
  p.request.bookmark.bookmarkID = nullptr;
  p.request.bookmark.chapterID = OrNull(p.chapterId);
  p.request.bookmark.chapterName = OrNull(p.chapterName);
  p.set = true;
  const intptr_t argument = reinterpret_cast<intptr_t>(&p.request);
  if (goBack) pages->GoBack(argument);
  else pages->ShowPage(EPage_KYTView, -1, argument, 0);
}

CChapterListView::CChapterListView()
    : m_nContentKind(1), m_bLocal(0), m_nPage(0), m_nRequestedPage(0), m_pHost(nullptr), m_nContinuePosition(0) {}

CChapterListView::~CChapterListView() {
  CPortalChannel* ch = ReadingEnv().channel;
  if (ch && ch->m_pListener == this) {
    ch->Cancel();
    ch->SetListener(nullptr);
  }
}

// Empty strings mean there is no continue row; Fill tests them to decide whether to add one.
void CChapterListView::ForgetContinue() {
  m_continueChapterId.clear();
  m_continueChapterName.clear();
  m_nContinuePosition = 0;
}

void CChapterListView::ShowError(const char16_t* title, const char16_t* text) {
  if (m_pFrame) m_pFrame->ShowMessageExW(nullptr, title, text, u"确定", nullptr);
}

// The argument must be zero or the address of a tagOpenBookRequest, since it is cast without a
// check.
void CChapterListView::OnListShownWith(intptr_t a, intptr_t) {
  Open(reinterpret_cast<const tagOpenBookRequest*>(a));
}

void CChapterListView::Open(const tagOpenBookRequest* request) {
  ForgetContinue();
  m_nRequestedPage = 0;
  m_nPage = 0;
  // Without a request only the page numbers and the continue position are reset; the catalogue and
  // its rows stay.
  if (!request) return;
  m_title.clear();
  if (!request->online) {
    OpenLocal(request);
    return;
  }
  m_bLocal = 0;
  m_bookName = Str(request->name);
  m_title = m_bookName;
  if (m_pHost) m_pHost->ShowCatalogTitle(m_title.c_str());
  // Kept for TakeReply, which fills the list with this page number once a reply has been read.
  // Negative start pages count as page 0.
  m_nRequestedPage = request->startPage > 0 ? request->startPage : 0;
  m_nContentKind = request->contentKind;
  // The rows hold the released catalogue's records: they go with it.
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  m_package.Release();
  m_package.SetContentId(request->contentId);
  m_file.clear();
  // The file holds a saved chapter list reply and is read just like one from the portal. Without a
  // file the list stays empty, as no request is sent here.
  if (request->file) {
    uint8_t* bytes = nullptr;
    const int n = PalReadFile(request->file, &bytes);
    if (n > 0 && bytes) TakeReply(bytes, n);
    delete[] bytes;
  }
}

void CChapterListView::OpenLocal(const tagOpenBookRequest* request) {
  if (request->name && m_pHost) m_pHost->ShowCatalogTitle(request->name);
  if (!request->file) return;
  // The content id is the file's name without its folder and extension.
  const std::u16string path = request->file;
  const size_t slash = path.find_last_of(u"\\/");
  if (slash == std::u16string::npos) {
    ShowError(kLocalTitle, u"路径错误");
    return;
  }
  // For the path "\books\a.b.zip" this cuts "a.b.zip" and then, at the last dot only, leaves "a.b"
  // as the id. A name without a dot is used whole.
  std::u16string id = path.substr(slash + 1);
  const size_t dot = id.find_last_of(u'.');
  if (dot != std::u16string::npos) id.resize(dot);
  const bool same = m_bLocal && m_package.m_pContentId && id == m_package.m_pContentId &&
                    m_package.m_catalog.entries.m_nCount > 0 && m_file == path && PalPathExists(path.c_str());
  // The package is opened again unless the same file is already loaded with entries and still
  // exists on disk. Reopening the same book thus costs only a new fill.
  if (!same) {
    m_package.Release();
    m_package.SetContentId(id.c_str());
    ClearAndReset(0);
    if (m_pList) m_pList->DeleteAllItems();
    if (m_pFrame) m_pFrame->ShowMessageExW(nullptr, nullptr, u"数据载入中", nullptr, nullptr);
    const int opened = m_package.Open(path.c_str());
    // Hidden before the result is looked at, so that the error message shown on failure is not the
    // one taken down.
    if (m_pFrame) m_pFrame->HideMessage();
    if (!opened) {
      // Clearing both fields keeps the next attempt on this path from matching as already loaded.
      m_bLocal = 0;
      m_file.clear();
      ShowError(kLocalTitle, u"加载书目录失败");
      return;
    }
    m_file = path;
  }
  // The catalogue's own title serves only when the request names none, and it can be read only now
  // that the package is open.
  m_title = request->name ? Str(request->name) : Str(m_package.m_catalog.title);
  m_bookName = m_title;
  if (!request->name && m_pHost) m_pHost->ShowCatalogTitle(m_title.c_str());
  // The request's position goes into the catalogue's bookmark, so page 0 offers it.
  // A position from the reading history carries no chapter name: the book's own name of it is shown.
  if (request->bookmark.chapterID) {
    const char16_t* name = request->bookmark.chapterName;
    if (!name) {
      const tagCatalogEntry* entry = m_package.FindChapter(request->bookmark.chapterID);
      name = entry ? entry->chapterName : nullptr;
    }
    // If no name can be found the catalogue's existing bookmark is left in place.
    if (name) ReplaceBookmark(m_package.m_catalog, request->bookmark.chapterID, name, request->bookmark.position);
  }
  m_bLocal = 1;
  m_nContentKind = 1;
  // Comes after the bookmark is replaced, because Fill reads the bookmark to build the continue
  // row.
  Fill(1, request->startPage > 0 ? request->startPage : 0, 1);
}

// Decodes a chapter list reply, loads it into the catalogue and shows it as the page last asked
// for. Both the opening file and the portal's replies come through here. Data that fails any check
// leaves the catalogue and the rows unchanged.
void CChapterListView::TakeReply(const void* data, int length) {
  char16_t* text = nullptr;
  const int n = data && length > 0 ? DecodeUtf8Reply(data, length, &text) : 0;
  if (n <= 0 || !text) {
    delete[] text;
    return;
  }
  // Only a chapter list is read; anything else leaves the catalogue as it was.
  if (std::u16string(text, n).find(u"GetChapterListRsp") == std::u16string::npos) {
    delete[] text;
    return;
  }
  tagBookCatalog reply;
  InitBookCatalog(&reply);
  // The text is first read into a scratch catalogue. Only if that succeeds is it read into the
  // real one, so a malformed reply cannot damage the catalogue whose records the rows on screen
  // point to.
  const int read = ReadChapterList(&reply, text, n);
  DestroyBookCatalog(&reply);
  if (read) ReadChapterList(&m_package.m_catalog, text, n);
  delete[] text;
  // Filled unpaged, as the entries of an online reply are shown in full rather than cut out by
  // page number.
  if (read) Fill(0, m_nRequestedPage, m_nContentKind);
}

int CChapterListView::GetPageCount() const {
  const int total = m_package.m_catalog.count;
  // Rounds up, so a single chapter over a full page counts as another: PAGE_SIZE + 1 chapters give
  // (2 * PAGE_SIZE) / PAGE_SIZE = 2 pages.
  return total > 0 ? (total + PAGE_SIZE - 1) / PAGE_SIZE : 0;
}

void CChapterListView::FitLine(CBadgeBookItem* row) {
  if (!row) return;
  row->SetWidth(m_pList && m_pList->GetWidth() > 0 ? m_pList->GetWidth() : GetWidth());
}

// Rebuilds all rows in the order continue, latest chapter, heading, entries. With paged set, the
// catalogue holds the whole book and the page is cut out of it; otherwise all its entries are
// shown and page only numbers them. The kind decides whether download links appear, which is the
// case for 2.
void CChapterListView::Fill(int paged, int page, int kind) {
  ClearAndReset(0);
  if (m_pList) m_pList->DeleteAllItems();
  ForgetContinue();
  tagBookCatalog& c = m_package.m_catalog;
  const char16_t* contentId = m_package.m_pContentId;
  if (page == 0) {
    tagRememberedPosition& r = Remembered();
    // The remembered position is used up only by page 0 of its own book; for another book it stays
    // waiting. It is copied into the bookmark before the slot is cleared, as the texts belong to
    // the slot.
    if (r.set && contentId && r.contentId == contentId) {
      ReplaceBookmark(c, r.chapterId.c_str(), r.chapterName.c_str(), r.position);
      r = tagRememberedPosition();
    }
    if (c.pBookmark && c.pBookmark->chapterID) {
      m_continueChapterId = c.pBookmark->chapterID;
      m_continueChapterName = Str(c.pBookmark->chapterName);
      m_nContinuePosition = c.pBookmark->position;
    }
  }
  const int inset = UiMetrics().m_nLen3a;
  const int rowHeight = UiFontHeight(m_pFont) + 2 * inset;
  const int width = m_pList && m_pList->GetWidth() > 0 ? m_pList->GetWidth() : GetWidth();
  if (!m_continueChapterId.empty() && !m_continueChapterName.empty()) {
    CBadgeBookItem* row = new (std::nothrow)
        CBadgeBookItem(m_pFrame, m_pFont, kContinueCaption, this, 0, rowHeight, 0, EBadge_None, 0, nullptr);
    if (row) {
      row->AddLine(m_continueChapterName.c_str(), 1);
      // The row needs no record, since its target is kept in the m_continue fields. OnRowChosen
      // rejects null data, however, so the list itself stands in.
      row->m_pData = this;
      // Tags are the row kind plus one, which leaves 0 for rows that cannot be chosen.
      // OnItemActivated, OnItemPart and GetRowKind subtract the one again.
      row->m_nTag = ROW_CONTINUE + 1;
      FitLine(row);
      AddRow(row);
    }
  }
  if (c.pLatestChapter && c.pLatestChapter->chapterName) {
    std::u16string line = c.pLatestChapter->chapterName;
    // A chapter "A" updated at "T" reads "A(T更)"; without an update time it is just "A".
    if (c.pLatestChapter->updateTime && c.pLatestChapter->updateTime[0])
      line += u"(" + Str(c.pLatestChapter->updateTime) + u"更)";
    CBadgeBookItem* row = new (std::nothrow)
        CBadgeBookItem(m_pFrame, m_pFont, kLatestCaption, this, 0, rowHeight, 0, EBadge_None, 0, nullptr);
    if (row) {
      row->AddLine(line.c_str(), 1);
      // The second line is the download link: OnRowChosen takes part 1 as the choice to download
      // and part 0 as the choice to read.
      if (kind == 2) row->AddLine(u"[下载]", 1);
      row->m_pData = c.pLatestChapter;
      row->m_nTag = ROW_LATEST + 1;
      FitLine(row);
      AddRow(row);
    }
  }
  if (CBadgeTextItem* heading = new (std::nothrow) CBadgeTextItem(m_pFrame, m_pFont, nullptr, rowHeight)) {
    heading->SetContent(u"[目录]", EBadge_None, 0, 0, 1, 0, 0);
    heading->SetMetrics(inset, 0, inset, inset);
    heading->Layout(width, 0);
    AddRow(heading);
  }
  const int count = c.entries.m_nCount;
  const int first = paged ? page * PAGE_SIZE : 0;
  // The last page is cut at the entry count: with PAGE_SIZE + 3 entries, page 1 runs from
  // PAGE_SIZE to PAGE_SIZE + 3 and shows three. A page past the end gets no entry rows.
  const int end = paged ? (first + PAGE_SIZE < count ? first + PAGE_SIZE : count) : count;
  for (int i = first; i < end; ++i) {
    auto* entry = static_cast<tagCatalogEntry*>(c.entries.GetAt(i));
    // Nameless entries are skipped without replacement, so a page may show fewer than PAGE_SIZE
    // rows.
    if (!entry || !entry->chapterName) continue;
    // Volumes are rows of their own that lead nowhere.
    const int chapter = paged ? (entry->sources.m_nCount > 0 ? 1 : 0) : (entry->chapterID ? 1 : 0);
    CBadgeTextItem* row = new (std::nothrow) CBadgeTextItem(m_pFrame, m_pFont, this, rowHeight);
    if (!row) break;
    // A comic's chapter rows carry the "[下载]" link beside the name.
    row->SetContent(entry->chapterName, entry->type == 0 ? EBadge_Free : EBadge_None, kind == 2 && chapter ? 1 : 0,
                    chapter, 1, 0, 0);
    row->SetMetrics(chapter ? inset * 2 : inset, 0, inset, inset);
    row->Layout(width, 0);
    // The row borrows the catalogue's entry, so the rows must be deleted whenever that catalogue
    // is released.
    row->m_pData = entry;
    row->m_nTag = chapter ? ROW_ENTRY + 1 : 0;
    AddRow(row);
  }
  // Names the page really on screen, while m_nRequestedPage may already name one still being
  // fetched.
  m_nPage = page;
  const int pages = GetPageCount();
  if (m_pList) {
    // One page or less gets no page bar: PAGE_SIZE chapters give 0 here, one chapter more gives 2.
    m_pList->SetPageCount(c.count > PAGE_SIZE ? pages : 0);
    if (c.count > PAGE_SIZE) m_pList->BuildPageBar(page, 0);
    m_pList->UpdateLayout();
    m_pList->SetFocus(0);
  }
  Redraw();
}

namespace {
bool IsCatalogueRow(CListItem* item) {
  return dynamic_cast<CBadgeBookItem*>(item) || dynamic_cast<CBadgeTextItem*>(item);
}
}  // namespace

// Row numbers count only catalogue rows. If the list holds some other item, a heading and an
// entry, row 1 is the entry.
CListItem* CChapterListView::RowItem(int row) const {
  for (int i = 0, n = 0; m_pList && i < m_pList->GetItemCount(); ++i) {
    CListItem* item = m_pList->GetItem(i);
    if (!IsCatalogueRow(item)) continue;
    if (n++ == row) return item;
  }
  return nullptr;
}

int CChapterListView::GetRowCount() const {
  int n = 0;
  for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i)
    if (IsCatalogueRow(m_pList->GetItem(i))) ++n;
  return n;
}

int CChapterListView::GetRowKind(int row) const {
  CListItem* item = RowItem(row);
  // A volume row has tag 0 and so gives -1, the same answer as a row that does not exist.
  return item ? item->m_nTag - 1 : -1;
}

int CChapterListView::FindRow(int kind) const {
  for (int i = 0; i < GetRowCount(); ++i)
    if (GetRowKind(i) == kind) return i;
  return -1;
}

std::u16string CChapterListView::GetRowText(int row) const {
  CListItem* item = RowItem(row);
  if (auto* book = dynamic_cast<CBadgeBookItem*>(item)) {
    // A book row's labels are joined without a separator.
    std::u16string text;
    for (int i = 0; i < book->GetLabelCount(); ++i)
      if (book->GetLabel(i)) text += Str(book->GetLabel(i)->GetText());
    return text;
  }
  if (auto* line = dynamic_cast<CBadgeTextItem*>(item))
    return line->GetTextLabel() ? Str(line->GetTextLabel()->GetText()) : std::u16string();
  return std::u16string();
}

// Called when the page returns to the top. A request opens anew; without one, the list changes
// only if the reader left a position for this very book.
void CChapterListView::Refresh(const tagOpenBookRequest* request) {
  if (request) {
    Open(request);
    return;
  }
  tagRememberedPosition& r = Remembered();
  const char16_t* contentId = m_package.m_pContentId;
  if (!r.set || !contentId || r.contentId != contentId) return;
  if (m_nPage != 0) {
    // Shown when page 0 is filled next.
    ReplaceBookmark(m_package.m_catalog, r.chapterId.c_str(), r.chapterName.c_str(), r.position);
    // The position now lives in the bookmark. GoToPage puts it back into the slot, which is how it
    // reaches page 0 later.
    r = tagRememberedPosition();
    return;
  }
  // The slot is not cleared here because Fill(…, 0, …) must still find the position in it, and
  // clears it itself.
  Fill(m_bLocal, 0, m_bLocal ? 1 : m_nContentKind);
}

void CChapterListView::RequestPage(int page, int allowCache) {
  CPortalChannel* ch = ReadingEnv().channel;
  const char16_t* contentId = m_package.m_pContentId;
  if (!ch || !contentId) return;
  // The portal counts chapters from 1, so page 0 asks from 1 and page 2 from 2 * PAGE_SIZE + 1.
  // The answer comes to OnPortalResponse.
  ch->GetChapterList(this, contentId, page * PAGE_SIZE + 1, PAGE_SIZE, 0, allowCache, 1, 1);
}

// Shows a page of a local book at once, but only requests one of an online book, whose rows change
// when the reply arrives. The bookmark is first saved to the shared slot, since the reply is read
// into the same catalogue. A newer position already waiting there is not overwritten.
void CChapterListView::GoToPage(int page) {
  if (page < 0) return;
  tagBookCatalog& c = m_package.m_catalog;
  // The continue row comes back when page 0 shows again.
  if (c.pBookmark && c.pBookmark->chapterID && !Remembered().set && m_package.m_pContentId)
    SetCatalogReadingPosition(m_package.m_pContentId, c.pBookmark->chapterID,
                              c.pBookmark->chapterName ? c.pBookmark->chapterName : u"", c.pBookmark->position);
  m_nRequestedPage = page;
  if (m_bLocal) {
    // A page past the end is ignored. Page 0 is let through even for an empty catalogue.
    if (page * PAGE_SIZE >= c.entries.m_nCount && page > 0) return;
    Fill(1, page, 1);
  } else {
    RequestPage(page, 0);
  }
}

void CChapterListView::Reload() { GoToPage(m_nPage); }

int CChapterListView::OnPageChanged(CListCtrl*, int page) {
  GoToPage(page);
  return 1;
}

int CChapterListView::OnItemActivated(CListCtrl*, int, CListItem* item) {
  // Rows with no positive tag, such as volumes, are left unhandled.
  if (!item || item->m_nTag <= 0) return 0;
  OnRowChosen(item->m_nTag - 1, item->m_pData, 0);
  return 1;
}

void CChapterListView::OnItemPart(void* data, intptr_t tag, int part) {
  // The caption of a book row ("最近阅读:", "最新章节:") leads where its chapter line does.
  if (part < 0) part = 0;
  if (tag > 0) OnRowChosen(static_cast<int>(tag) - 1, data, part);
}

// Leads a chosen chapter one of three ways: a local book to the reading page, a comic to the
// content opener, other online books to the environment's hook. The choice is 0 to read or 1 to
// download, and any other value is ignored.
void CChapterListView::OnRowChosen(int kind, void* data, int choice) {
  if ((choice != 0 && choice != 1) || !data) return;
  std::u16string chapterId, chapterName;
  int position = 0;
  if (kind == ROW_CONTINUE) {
    chapterId = m_continueChapterId;
    chapterName = m_continueChapterName;
    position = m_nContinuePosition;
  } else if (kind == ROW_LATEST || kind == ROW_ENTRY) {
    // The data is a catalogue entry or the latest chapter's record, and the cast from void* checks
    // nothing. Both must therefore begin with the layout of tagChapterContent.
    auto* chapter = static_cast<tagChapterContent*>(data);
    chapterId = Str(chapter->chapterID);
    chapterName = Str(chapter->chapterName);
  } else {
    return;
  }
  if (chapterId.empty()) return;
  if (m_bLocal && m_nContentKind != 2) {
    // A chapter of the downloaded book opens in the reader over this page.
    CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
    if (!pages || !m_package.m_pPackageFile) return;
    g_readingFile = m_package.m_pPackageFile;
    g_readingId = Str(m_package.m_pContentId);
    g_readingName = m_title;
    g_readingChapter = chapterId;
    // Built last, because its pointers come from the strings assigned just above. They are globals
    // since the reader still uses the request after this method has returned.
    g_readingRequest = tagReadingRequest{g_readingFile.c_str(), g_readingId.c_str(),
                                         g_readingName.empty() ? nullptr : g_readingName.c_str(),
                                         g_readingChapter.c_str(), position, nullptr, 0, 0};
    pages->ShowPage(EPage_BookReading, -1, reinterpret_cast<intptr_t>(&g_readingRequest), 0);
    return;
  }
  if (m_nContentKind == 2) {
    // A comic's chapter is read at once (choice 0) or its file joins the downloads ("[下载]", choice 1).
    const tagBookCatalog& c = m_package.m_catalog;
    const int w = m_pFrame ? m_pFrame->GetScreenWidth() : 0, h = m_pFrame ? m_pFrame->GetScreenHeight() : 0;
    // Must stay alive until OpenContent returns, as both the item and the open position point into
    // it.
    const std::u16string name = m_bookName.empty() ? m_title : m_bookName;
    tagContentItem item{};
    item.contentID = m_package.m_pContentId;
    item.contentName = name.empty() ? nullptr : name.c_str();
    item.chapterID = chapterId.c_str();
    item.chapterName = chapterName.empty() ? nullptr : chapterName.c_str();
    item.authorID = c.authorID;
    item.authorName = c.authorName;
    // A 480x800 screen gets the big logo. A 320x480 one gets the small logo, because the width
    // must exceed 320.
    item.smallLogo = w > 320 && h >= 480 ? c.bigLogo : c.smallLogo;
    item.description = c.description;
    tagOpenPosition at{m_package.m_pContentId, 2, item.contentName, item.chapterID, item.chapterName, position,
                       nullptr};
    CContentFetcher::OpenContent(&item, 38, choice == 0 ? 1 : 0, 2, 1, &at, nullptr, nullptr, nullptr, 0);
    return;
  }
  const tagReadingEnv& env = ReadingEnv();
  // The hook is optional; without it the user is told that the operation is not supported.
  if (!env.pfnOpenOnlineChapter) {
    ShowUnsupportedOperation(m_pFrame);
    return;
  }
  // The chapter texts are locals of this method, so the hook must copy whatever it needs after it
  // returns.
  tagOnlineChapterRequest request{m_package.m_pContentId, m_bookName.empty() ? m_title.c_str() : m_bookName.c_str(),
                                  chapterId.c_str(), chapterName.c_str(), position, m_nContentKind, choice};
  env.pfnOpenOnlineChapter(m_pFrame, request);
}

void CChapterListView::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                        int requestType, const char16_t* file) {
  if (event == EPortal_Reply && channel && channel->GetResultCode() == 0) {
    OnPortalReply(channel, data, length, requestType, file);
    return;
  }
  // A request that failed is said so in the panel's words, over the channel's.
  if (event == EPortal_Failed)
    ShowError(nullptr, u"操作失败,请稍后重试");
  // A page that was refused or failed: the bar shows the page still on screen.
  if (requestType == RT_GET_CHAPTER_LIST) {
    // Takes back the page number GoToPage set in advance, so that a later fill does not use a page
    // that failed to arrive.
    m_nRequestedPage = m_nPage;
    if (m_pList && GetPageCount() > 1) {
      m_pList->BuildPageBar(m_nPage, 0);
      m_pList->UpdateLayout();
    }
  }
}

void CChapterListView::OnPortalReply(CPortalChannel*, const void* data, int length, int requestType,
                                     const char16_t* file) {
  if (requestType == RT_GET_CHAPTER_LIST) {
    TakeReply(data, length);
  } else if (requestType == RT_GET_CONTENT_INFO) {
    CPageManager* pages = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
    // The book detail page's opening record: the reply's bytes and its file.
    struct {
      const void* data;
      int length;
      const char16_t* file;
    } args{data, length, file};
    if (pages) pages->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
  }
}
