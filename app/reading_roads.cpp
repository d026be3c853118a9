// Joins the hooks of the reading pages, the chapter catalogue, the fee page, the comic and magazine
// pages and the bookshelf.
#include "app/reading_roads.h"

#include <string>

#include "app/reader_app.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/magazine/magazine_reading_page.h"
#include "pages/comic/comic_opener.h"
#include "pages/comic/reading_open_record.h"
#include "pages/personal/download_list_panel.h"
#include "download_store/download_task.h"
#include "pages/personal/settings_panels.h"
#include "pages/reading/chapter_list_view.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reader_page.h"
#include "pages/reading/reading_env.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/tabbed_page.h"

namespace {

CAppFrame* Frame(CAppFrame* frame) {
  if (!frame) frame = ReadingEnv().frame;
  return frame ? frame : GetReaderApp();
}

CPageManager* Pages(CAppFrame* frame) {
  frame = Frame(frame);
  return frame ? frame->GetPageManager() : nullptr;
}

// A content item a catalogue page, a list or the bookshelf asks to read, through the content opener. A
// comic is read chapter by chapter: without a chapter the portal gives its first (or the reader's last).
void OpenContentForPages(const tagLastReadRequest* r, int whatCode) {
  if (!r) return;
  tagContentItem item{};
  item.contentID = r->contentID;
  item.contentName = r->contentName;
  item.chapterID = r->chapterID;
  item.chapterName = r->chapterName;
  const int kind = r->contentType > 0 ? r->contentType : EContent_Book;
  tagOpenPosition at{r->contentID, kind, r->contentName, r->chapterID, r->chapterName, r->position, nullptr};
  const bool withPosition = r->chapterID || kind == EContent_Comic;
  CContentFetcher::OpenContent(&item, whatCode, 1, kind, 1, withPosition ? &at : nullptr, nullptr, nullptr, nullptr,
                               0);
}

void OpenCataloguePage(const tagCatalogOpenArgs* a, int goBack) {
  if (!a) return;
  tagOpenBookRequest request{a->bookName, a->contentId, a->file, a->contentKind, 0, a->online,
                             {nullptr, a->chapterId, a->chapterName, a->position}};
  OpenChapterCatalog(Frame(nullptr), request, goBack);
}

// A chapter chosen in the catalogue of an online book, or of a comic.
void OpenCatalogueChapter(CAppFrame*, const tagOnlineChapterRequest& r) {
  if (r.contentKind == EContent_Comic) {
    // The chapter is read (choice 0) or its file joins the downloads (choice 1, "[下载]").
    tagContentItem item{};
    item.contentID = r.contentId;
    item.contentName = r.bookName;
    item.chapterID = r.chapterId;
    item.chapterName = r.chapterName;
    tagOpenPosition at{r.contentId, EContent_Comic, r.bookName, r.chapterId, r.chapterName, r.position, nullptr};
    CContentFetcher::OpenContent(&item, 38, r.choice == 0 ? 1 : 0, EContent_Comic, 1, &at, nullptr, nullptr, nullptr,
                                 0);
    return;
  }
  OpenOnlineChapter(r.contentId, r.bookName, r.chapterId, r.position);
}

// A chapter bought on the fee page: read from the answer that came with the order, else asked again.
void OpenOrderedChapter(CAppFrame*, const tagOrderedChapter& c) {
  if (c.file && *c.file) {
    OpenReadingFrame(c.file, c.contentId, c.contentName, c.chapterId, 0, 1, 0, 0);
    return;
  }
  OpenOnlineChapter(c.contentId, c.contentName, c.chapterId, 0);
}

// A comic chapter the portal named: read on the comic page. One bought just now (after the order)
// carries the order's ids into the comic page; when the comic page itself asked, the fee page gives way
// to it first and the chapter opens there in place.
void OpenOrderedComicChapter(CAppFrame* frame, const tagOrderedComicChapter& c, int fromComicPage, int goBack) {
  CPageManager* pages = Pages(frame);
  if (pages && fromComicPage && goBack && pages->GetCurrentPage() &&
      pages->GetCurrentPage()->GetPageId() == EPage_FeeProcess)
    pages->GoBack(0);
  if (c.reply && c.replyLength > 0 &&
      ShowComicChapterReply(pages, c.reply, c.replyLength, c.contentId, c.contentName, c.startPage, c.afterOrder))
    return;
  // The answer names nothing the comic page can read (no web address): asking again would get the same.
  if (CAppFrame* f = Frame(frame)) f->ShowMessageExW(nullptr, nullptr, u"数据错误", u"确定", nullptr);
}

// A comic or a magazine finished downloading: its file opens in its viewer.
void OpenDownloadedComic(CAppFrame* frame, const tagDownloadTask& t, int) {
  CPageManager* pages = Pages(frame);
  if (!pages || !t.filePath) return;
  tagReadingOpenRecord record{t.contentID, t.filePath, t.chapterID, 0, t.contentName, t.chapterName, 0, nullptr};
  pages->ShowPage(EPage_ComicReading, -1, reinterpret_cast<intptr_t>(&record), 0);
}

void OpenDownloadedMagazine(CAppFrame* frame, const tagDownloadTask& t, int) {
  CPageManager* pages = Pages(frame);
  if (!pages || !t.filePath) return;
  tagMagazineOpenRecord record{t.contentID, t.contentName, t.filePath, 0, 0};
  pages->ShowPage(EPage_MagazineReading, -1, reinterpret_cast<intptr_t>(&record), 0);
}

// The content opener's download answer: to the bookshelf's download queue, or a comic chapter to the
// comic page, the same road the detail page's download takes.
int StartFetcherDownload(const void* data, int length, const tagContentItem* item, int kind, int chapterOnly,
                         int position) {
  if (!item) return 0;
  tagFeeContent content{item->smallLogo, item->contentName, item->authorName, item->authorID,
                        item->contentID, item->description, item->chapterID, item->chapterName};
  return StartContentDownload(Pages(nullptr), data, length, content, kind, chapterOnly, nullptr, -1, 0, 0, position);
}

// A downloaded comic chapter or magazine issue the opener found on the device.
void OpenFetcherCopy(int kind, const tagOpenPosition* at, const char16_t* file) {
  CPageManager* pages = Pages(nullptr);
  if (!pages || !at || !file) return;
  if (kind == EContent_Comic) {
    tagReadingOpenRecord record{at->contentID, file, at->chapterID, at->position, at->contentName, at->chapterName, 0,
                                nullptr};
    pages->ShowPage(EPage_ComicReading, -1, reinterpret_cast<intptr_t>(&record), 0);
  } else if (kind == EContent_Magazine) {
    tagMagazineOpenRecord record{at->contentID, at->contentName, file, at->position, 0};
    pages->ShowPage(EPage_MagazineReading, -1, reinterpret_cast<intptr_t>(&record), 0);
  }
}

int UpdateTypePending() { return g_bUpdateTypePending; }
// The user information came: whatever it held, the reminder mode is no longer waited for.
void StoreUserInfo(const void* data, int length) {
  StoreUpdateTypeOfUserInfo(data, length);
  g_bUpdateTypePending = 0;
}

// The navigation bar's search (what-code 29: the hot search words) and settings (7: the user
// information) ask the content opener, whose reply opens the page.
void OpenThroughFetcher(int whatCode) {
  tagContentItem item{};
  CContentFetcher::OpenContent(&item, whatCode, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, -1);
}

}  // namespace

void ShowReaderFeePage(const tagReaderFeeArgs* a, int requester) {
  if (!a) return;
  tagFeeRequest request{};
  request.contentKind = a->contentKind > 0 ? a->contentKind : EContent_Book;
  request.contentId = a->contentId;
  request.contentName = a->bookName;
  request.chapterId = a->chapterId;
  request.chapterName = a->chapterName;
  request.chapterOnly = a->chapterOnly;
  request.coverUrl = a->coverUrl;
  request.authorName = a->authorName;
  request.authorId = a->authorId;
  request.description = a->description;
  // No order needed after all: the chapter is asked once more, but not again for the same chapter, so
  // that a portal repeating the same answer cannot keep the reader asking.
  static std::u16string retried;
  const std::u16string chapter = std::u16string(a->contentId ? a->contentId : u"") + u"/" + (a->chapterId ? a->chapterId : u"");
  if (ShowFeeProcessFor(Pages(nullptr), a->data, a->length, request, requester) != 0 || !a->chapterId ||
      request.contentKind != EContent_Book || retried == chapter) {
    retried.clear();
    return;
  }
  retried = chapter;
  OpenOnlineChapter(a->contentId, a->bookName, a->chapterId, a->position);
}

void InstallReadingRoads() {
  CatalogEnv().pfnOpenContent = &OpenContentForPages;
  ReadingEnv().pfnOpenChapterCatalog = &OpenCataloguePage;
  ReadingEnv().pfnShowFeePage = &ShowReaderFeePage;
  ReadingEnv().pfnOpenOnlineChapter = &OpenCatalogueChapter;
  FeeHooks().pfnOpenOrderedChapter = &OpenOrderedChapter;
  FeeHooks().pfnOpenComicChapter = &OpenOrderedComicChapter;
  DownloadOpenHooks().pfnOpenComic = &OpenDownloadedComic;
  DownloadOpenHooks().pfnOpenMagazine = &OpenDownloadedMagazine;
  ReadingEnv().pfnStartContentDownload = &StartFetcherDownload;
  ReadingEnv().pfnOpenDownloadedCopy = &OpenFetcherCopy;
  ReadingEnv().pfnUpdateTypePending = &UpdateTypePending;
  ReadingEnv().pfnStoreUserInfo = &StoreUserInfo;
  TabbedPageHooks().pfnOpenThroughFetcher = &OpenThroughFetcher;
}
