// The reader page for package books: opening, parts and chapters, pictures, the saved position and
// the chapter's unpacked files.
#include "pages/reading/reader_page.h"

#include "app/local_bookmarks.h"
#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "pages/reading/chapter_list_view.h"
#include "ui/framework/app_services.h"
#include "core/ptr_array.h"
#include "reading_layout/image_element.h"
#include "pages/reading/reading_env.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

// Drives one reading view from two sources: a downloaded package book, handled here, and an online
// chapter, to which most methods hand over when m_bOnline is set. Open picks the source, reopens
// the package only for a different book and passes the chapter to ShowChapter, which turns a
// chapter offset into a part and an offset within it for MoveToPart to lay out. CurrentPosition
// does the reverse sum, and SavePosition sends the result to the history, the portal and, on
// request, the catalogue. LoadSkin has to make the view before Open can succeed, and
// m_pPackageChapter points into the package's catalogue, so it is cleared before the package is
// released.
const char16_t kChapterDataErrorText[] = u"章节数据错误";

namespace {

const char16_t kLoadingText[] = u"数据载入中";

// Page records of a plain book hold 1000 characters; books in parts lay out one part at a time.
const int kPlainBookPageChars = 1000;
const int kPartBookPageChars = 6000;

}  // namespace

// A request part of -1 accepts a reply for any part, and dialog kind 255 differs from 6, the kind
// whose dismissal closes the reading. Saving on hide starts switched on.
CChapterReaderPage::CChapterReaderPage(CAppFrame* frame)
    : m_pFrame(frame), m_pView(nullptr), m_pHistory(nullptr), m_pHost(nullptr), m_pfnFontChoice(nullptr),
      m_pPackageChapter(nullptr), m_nPartIndex(0), m_bLeavePromptAllowed(0), m_bLeavePromptShown(0), m_bOnline(0),
      m_pChannel(nullptr), m_bPrefetchInChapter(1), m_nShownPart(0), m_nStartOffset(0), m_nTargetChargeMode(0), m_bNoPreview(1),
      m_bPrefetchAllowed(1), m_bShowReply(0), m_bSaveOnHide(1), m_nRequestPart(-1), m_nDialogKind(255),
      m_pImageQueue(nullptr), m_nImageIndex(0), m_pImageChannel(nullptr) {
  InitChapterContent(&m_chapter);
}

// Only the view, the picture queue and the picture channel are deleted here; the history, the host
// and m_pChannel are left to others. The queue is emptied first because its items are not its own.
CChapterReaderPage::~CChapterReaderPage() {
  DropImageQueue();
  delete m_pImageQueue;
  delete m_pImageChannel;
  if (m_pView) DeleteWidgetObject(m_pView);
  ReleaseChapterContent(&m_chapter);
}

// Does nothing once a view exists, so CreateView may be called again. When the view cannot be
// made, m_pView stays null and a later call can try again.
void CChapterReaderPage::LoadSkin(int x, int y, int width, int height, int fontSizeChoice) {
  if (m_pView || !m_pFrame) return;
  m_pView = CReadingView::CreateReadingView(m_pFrame);
  if (!m_pView) return;
  m_pView->SetPosition(x, y);
  m_pView->SetSize(width, height);
  m_pView->SetReaderPage(this);
  m_pView->CreateChildren(fontSizeChoice);
  m_pView->SetCanFocus(1);
}

// Dismissing the message closes the reading, as for a chapter read online.
void CChapterReaderPage::ShowChapterError() { ShowClosingError(kChapterDataErrorText); }

// Returns 0 without a message when there is no view or layout yet; a package chapter that cannot
// be shown gives 0 with the error on screen.
int CChapterReaderPage::Open(const tagReadingRequest& request) {
  if (!m_pView || !m_pView->GetLayout()) return 0;
  if (!request.bookFile || request.forceOnline) return OpenOnline(request);
  // Cleared before any layout work, since LoadItemImage, CurrentPosition and the page bar choose
  // their source by this flag.
  m_bOnline = 0;
  DropImageQueue();
  // The open package is reused only if its catalogue has entries and the file path matches; the
  // content id is compared only when the request gives one.
  const bool sameBook = m_package.m_pPackageFile && m_package.m_catalog.count > 0 &&
                        std::u16string(m_package.m_pPackageFile) == request.bookFile &&
                        (!request.contentId || (m_package.m_pContentId &&
                                                std::u16string(m_package.m_pContentId) == request.contentId));
  // Another book, or another chapter of this one: the chapter on screen loses its unpacked files.
  if (m_pPackageChapter) {
    // Reopening the chapter already on screen, for example at a bookmark, keeps its unpacked
    // files.
    const bool sameChapter = sameBook && request.chapterId && m_pPackageChapter->chapterID &&
                             std::u16string(m_pPackageChapter->chapterID) == request.chapterId;
    if (!sameChapter) m_package.RemoveChapterFiles(m_pPackageChapter);
    // Cleared even for the same chapter, and after the removal above, which still needs the entry.
    // The package release below would otherwise leave it dangling.
    m_pPackageChapter = nullptr;
  }
  if (!sameBook) {
    m_package.Release();
    m_package.SetContentId(request.contentId);
    m_pFrame->ShowMessageExW(nullptr, nullptr, kLoadingText, nullptr, nullptr);
    const int opened = m_package.Open(request.bookFile);
    // Hidden before the result is looked at, so the loading message goes away on failure too.
    m_pFrame->HideMessage();
    if (!opened) {
      // The downloaded copy cannot be read: the chapter comes from the stored reply the request
      // names, or from the portal.
      m_package.Release();
      return OpenFallback(request);
    }
  }
  // Set on each opening because the same layout serves both forms of book, and before ShowChapter
  // fills it.
  m_pView->GetLayout()->SetPageCharLimit(IsPlainBook() ? kPlainBookPageChars : kPartBookPageChars);
  m_bookName = request.bookName ? request.bookName : (m_package.m_catalog.title ? m_package.m_catalog.title : u"");
  tagCatalogEntry* chapter = nullptr;
  if (request.chapterId) chapter = m_package.FindChapter(request.chapterId);
  // Without a chapter (or with one the book does not have): the first chapter with a source.
  for (int i = 0; !chapter && i < m_package.m_catalog.entries.m_nCount; ++i) {
    // Entries without a source have no text to show. With a bare heading first and a chapter
    // second, the chapter is taken.
    auto* entry = static_cast<tagCatalogEntry*>(m_package.m_catalog.entries.GetAt(i));
    if (entry->src) chapter = entry;
  }
  // A new opening lets OfferLeavePrompt make its offer once more.
  m_bLeavePromptShown = 0;
  m_pView->SetVisible(1);
  m_pView->SetOpeningAnimation(1);
  if (!chapter) {
    ShowChapterError();
    return 0;
  }
  // The requested position belongs to the requested chapter only; a chapter chosen in its place
  // starts at 0.
  return ShowChapter(chapter, request.chapterId && chapter == m_package.FindChapter(request.chapterId) ? request.position : 0);
}

// A negative position counts as 0. A plain book keeps part 0 and the whole offset, and the layout
// finds the page.
int CChapterReaderPage::ShowChapter(tagCatalogEntry* chapter, int position) {
  m_pPackageChapter = chapter;
  int part = 0, offset = position < 0 ? 0 : position;
  if (!IsPlainBook() && chapter->totalPage > 0) {
    // The part that holds the position; a position at the very end of a part opens the next one.
    for (int i = 0; i < chapter->PageList.m_nCount; ++i) {
      auto* p = static_cast<tagChapterPart*>(chapter->PageList.GetAt(i));
      // With parts of 100, 80 and 50 characters, position 150 gives part 1 at offset 50, and
      // position 100 gives part 1 at offset 0. The last part takes whatever is left, so position
      // 500 stops at part 2.
      if (offset < p->count || i + 1 >= chapter->PageList.m_nCount) break;
      offset -= p->count;
      ++part;
    }
    // Keeps the index below totalPage, the limit GoToPart also uses, when the list has more
    // records than that.
    if (part >= chapter->totalPage && part > 0) part = chapter->totalPage - 1;
  }
  m_nPartIndex = part;
  if (!MoveToPart(part, offset)) {
    ShowChapterError();
    return 0;
  }
  return 1;
}

// The layout is cleared before loading, so a failure leaves it empty and the callers show the
// chapter error.
int CChapterReaderPage::MoveToPart(int part, int offset) {
  CRichTextLayout* layout = m_pView ? m_pView->GetLayout() : nullptr;
  if (!layout || !m_pPackageChapter) return 0;
  layout->Clear();
  if (IsPlainBook()) {
    if (!m_package.LoadChapterPart(m_pPackageChapter, layout, 0)) return 0;
    layout->ClosePage(0);
    layout->SetPageIndex(part);
    layout->LayoutPage();
    if (part < layout->GetPageCount()) {
      // In a plain book the part is a page of the layout, and a nonzero offset takes precedence
      // over it. The page actually reached is therefore read from the layout later, not from
      // m_nPartIndex.
      if (offset) m_pView->GoToPosition(offset);
      else m_pView->GoToPage(part);
    }
  } else {
    if (!m_package.LoadChapterPart(m_pPackageChapter, layout, part)) return 0;
    layout->SetChapterSize(m_pPackageChapter->totalCount, m_pPackageChapter->totalPage);
    layout->ClosePage(0);
    layout->LayoutPage();
    // The layout holds one part only, so the offset counts from the start of that part.
    m_pView->GoToPosition(offset);
    if (m_pPackageChapter->totalPage > 0) layout->SetPageIndex(part);
  }
  m_nPartIndex = part;
  UpdatePageBar();
  return 1;
}

// Called after each move so that the host's bar and menu match the screen; without a host there is
// nothing to update.
void CChapterReaderPage::UpdatePageBar() {
  if (!m_pHost || !m_pView || !m_pView->GetLayout()) return;
  if (m_bOnline) {
    CRichTextLayout* layout = m_pView->GetLayout();
    const int count = m_pView->GetPageCount();
    const int current = layout->GetPageIndex();
    const char16_t* extra = nullptr;
    // On the last page of the last chapter: more books when the book is finished, else the chapters
    // still to come.
    if (!m_chapter.pNextChapter && current + 1 >= count)
      extra = m_chapter.isFinished ? u"更多精彩图书" : u"预订后续章节";
    m_pHost->UpdatePageBar(count, current, current > 0, current + 1 < count, m_chapter.pPrevChapter != nullptr,
                           m_chapter.pNextChapter != nullptr, extra);
    // The second argument tells the host whether the menu is for a package book: 0 here, 1 below.
    m_pHost->RebuildMenu(m_chapter.contentChargeMode, 0);
    return;
  }
  const int count = m_pView->GetPageCount();
  // A plain book turns pages inside one loaded layout, while a book in parts loads each part anew
  // and counts by m_nPartIndex.
  const int current = IsPlainBook() ? m_pView->GetLayout()->GetPageIndex() : m_nPartIndex;
  m_pHost->UpdatePageBar(count, current, current > 0, current + 1 < count,
                         m_pPackageChapter && m_pPackageChapter->pPrev, m_pPackageChapter && m_pPackageChapter->pNext,
                         nullptr);
  m_pHost->RebuildMenu(m_pPackageChapter ? m_pPackageChapter->contentChargeMode : 0, 1);
}

void CChapterReaderPage::CreateView(CAppFrame* frame, int x, int y, int width, int height) {
  if (!m_pFrame) m_pFrame = frame;
  // Font choice 4 applies when no settings source has been given.
  LoadSkin(x, y, width, height, m_pfnFontChoice ? m_pfnFontChoice() : 4);
}

void CChapterReaderPage::OnViewShow(intptr_t argument) {
  // The size is applied before Open, so the chapter is laid out at the current setting.
  if (m_pView && m_pView->GetLayout() && m_pfnFontChoice) m_pView->GetLayout()->ChangeFontSizeIndex(m_pfnFontChoice());
  const tagReadingRequest* request = reinterpret_cast<const tagReadingRequest*>(argument);
  if (request) {
    Open(*request);
  } else if (m_pView) {
    m_pView->SetVisible(0);
  }
  if (m_pView) m_pView->SetOpeningAnimation(1);
}

void CChapterReaderPage::OnViewHide() {
  // The hosting page has taken the view off the screen already: what counts is a chapter on it.
  const bool shown = m_bOnline ? m_chapter.chapterID != nullptr : m_pPackageChapter != nullptr;
  // With m_bSaveOnHide at 0, neither the position is saved nor the running transfer cancelled.
  if (m_pView && shown && m_bSaveOnHide) {
    SavePosition();
    // The catalogue offers the place left to continue from.
    const int position = CurrentPosition();
    const char16_t* chapter = m_bOnline ? m_chapter.chapterID : (m_pPackageChapter ? m_pPackageChapter->chapterID : nullptr);
    const char16_t* name = m_bOnline ? m_chapter.chapterName : (m_pPackageChapter ? m_pPackageChapter->chapterName : nullptr);
    // The environment's hook, when set, replaces the catalogue's own function.
    auto remember = ReadingEnv().pfnRememberReadingPosition ? ReadingEnv().pfnRememberReadingPosition
                                                            : &SetCatalogReadingPosition;
    if (position >= 0 && chapter && GetContentId()) remember(GetContentId(), chapter, name ? name : u"", position);
  }
  // A transfer of this page still running is not wanted any more; another page's is left alone.
  CPortalChannel* channel = Channel();
  if (channel && channel->m_pListener == this && m_bSaveOnHide) channel->Cancel();
}

void CChapterReaderPage::OnViewReturn(CContainerWidget* closedPage, intptr_t) {
  // The book recommendations are offered at the end of the book: back from them the reading closes
  // too, onto the page below it.
  if (closedPage && closedPage->GetPageId() == EPage_BookRecommend) {
    CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
    if (manager) {
      manager->GoBack(0);
      // Leaves at once, so the save and font change below are not done on a page being closed.
      return;
    }
  }
  if (!m_pView) return;
  SavePosition();
  if (m_pfnFontChoice) ChangeFontSize(m_pfnFontChoice());
}

// A part out of range returns 0 silently and leaves the screen as it is; a part that fails to load
// shows the error. A plain book only turns to the page, without reloading.
int CChapterReaderPage::GoToPart(int part) {
  if (m_bOnline) return OnlinePart(part);
  if (!m_pPackageChapter || part < 0) return 0;
  if (IsPlainBook()) {
    CRichTextLayout* layout = m_pView->GetLayout();
    if (part >= layout->GetPageCount()) return 0;
    m_nPartIndex = part;
    m_pView->GoToPage(part);
    UpdatePageBar();
    return 1;
  }
  if (part >= m_pPackageChapter->totalPage) return 0;
  if (!MoveToPart(part, 0)) {
    ShowChapterError();
    return 0;
  }
  return 1;
}

int CChapterReaderPage::PreviousPart() {
  if (m_bOnline) {
    CRichTextLayout* layout = m_pView ? m_pView->GetLayout() : nullptr;
    const int current = layout ? layout->GetPageIndex() : 0;
    if (!layout || current <= 0 || current >= layout->GetPageCount()) return 0;
    return OnlinePart(current - 1);
  }
  if (!m_pPackageChapter) return 0;
  const int current = IsPlainBook() ? m_pView->GetLayout()->GetPageIndex() : m_nPartIndex;
  if (current <= 0) return 0;
  return GoToPart(current - 1);
}

int CChapterReaderPage::NextPart() {
  if (m_bOnline) {
    CRichTextLayout* layout = m_pView ? m_pView->GetLayout() : nullptr;
    if (!layout || layout->GetPageIndex() + 1 >= layout->GetPageCount()) return 0;
    return OnlinePart(layout->GetPageIndex() + 1);
  }
  if (!m_pPackageChapter) return 0;
  const int current = IsPlainBook() ? m_pView->GetLayout()->GetPageIndex() : m_nPartIndex;
  // The upper bound is checked by GoToPart, which returns 0 after the last part.
  return GoToPart(current + 1);
}

int CChapterReaderPage::OpenChapter(const char16_t* chapterId, int position) {
  tagCatalogEntry* next = chapterId ? m_package.FindChapter(chapterId) : nullptr;
  // An unknown chapter or one without a source is refused before anything is removed, so the
  // current chapter stays readable.
  if (!next || !next->src) return 0;
  if (m_pPackageChapter && m_pPackageChapter != next) m_package.RemoveChapterFiles(m_pPackageChapter);
  return ShowChapter(next, position);
}

void CChapterReaderPage::PreviousChapter() {
  if (m_bOnline) {
    OnlineChapter(0);
    return;
  }
  if (m_pPackageChapter && m_pPackageChapter->pPrev) OpenChapter(m_pPackageChapter->pPrev->chapterID, 0);
}

void CChapterReaderPage::NextChapter() {
  if (m_bOnline) {
    OnlineChapter(1);
    return;
  }
  if (m_pPackageChapter && m_pPackageChapter->pNext) OpenChapter(m_pPackageChapter->pNext->chapterID, 0);
}

int CChapterReaderPage::OfferLeavePrompt() {
  // A host decides by itself. Without one, an allowed prompt is offered once: the first call
  // returns 0, later ones return 1 and the view leaves, until the next Open.
  if (m_pHost) return m_pHost->ShowLeavePrompt();
  if (!m_bLeavePromptAllowed || m_bLeavePromptShown) return 1;
  m_bLeavePromptShown = 1;
  return 0;
}

void CChapterReaderPage::LoadItemImage(CInlineImageItem* item) {
  if (m_bOnline) {
    QueueOnlinePicture(item);
    return;
  }
  if (!item || !m_pPackageChapter) return;
  char16_t path[260];
  // A picture without a source, without a path in the package or missing on disk gets the error
  // picture.
  if (item->GetSource() && m_package.GetPicturePath(m_pPackageChapter, item->GetSource(), path, 260) &&
      PalPathExists(path)) {
    item->SetLocalPath(path);
    item->LoadPicture();
  } else {
    item->ShowErrorPicture();
  }
}

// Adds the lengths of the parts before the current one: with parts of 100 and 80, offset 50 in
// part 1 gives 150. The sum is capped at the chapter's total when that is known.
int CChapterReaderPage::CurrentPosition() {
  if (m_bOnline) return OnlinePosition();
  CRichTextLayout* layout = m_pView ? m_pView->GetLayout() : nullptr;
  if (!layout || !m_pPackageChapter) return -1;
  int position = layout->GetPosition();
  if (position < 0) return -1;
  if (!IsPlainBook() && m_nPartIndex > 0 && m_pPackageChapter->totalPage > 0) {
    for (int i = 0; i < m_nPartIndex && i < m_pPackageChapter->PageList.m_nCount; ++i)
      position += static_cast<tagChapterPart*>(m_pPackageChapter->PageList.GetAt(i))->count;
    if (m_pPackageChapter->totalCount > 0 && position > m_pPackageChapter->totalCount)
      position = m_pPackageChapter->totalCount;
  }
  return position;
}

int CChapterReaderPage::SavePosition(int updateCatalogue) {
  if (m_bOnline) {
    SaveOnlinePosition();
    return 1;
  }
  const int position = CurrentPosition();
  // The position test must come first: CurrentPosition gives -1 when no chapter is open, which
  // keeps the null chapter from being read.
  if (position < 0 || !m_package.m_pContentId || !m_pPackageChapter->chapterID) return 0;
  // Signed on, the portal keeps the position too, on the second channel so that nothing the page
  // asked on the main one is cancelled.
  CPortalChannel* channel = ReadingEnv().secondChannel;
  if (channel && UiIsLoggedIn())
    channel->AddSystemBookmark(nullptr, m_package.m_pContentId, m_pPackageChapter->chapterID, position, 0, 0, 1);
  if (updateCatalogue)
    SetCatalogReadingPosition(m_package.m_pContentId, m_pPackageChapter->chapterID,
                              m_pPackageChapter->chapterName ? m_pPackageChapter->chapterName : u"", position);
  if (!m_pHistory) return 0;
  // The history's Add returns 0 on success, turned here into 1. Without a history the result is 0
  // even if the portal was told.
  return m_pHistory->Add(m_package.m_pContentId, m_pPackageChapter->chapterID, position) == 0 ? 1 : 0;
}

void CChapterReaderPage::ChangeFontSize(int choice) {
  if (m_pView && m_pView->GetLayout()) m_pView->GetLayout()->ChangeFontSizeIndex(choice);
}

void CChapterReaderPage::Leave() {
  if (m_bOnline) {
    SavePosition();
    return;
  }
  if (!m_pPackageChapter) return;
  // Saved while the chapter is still set, since the position and chapter id come from it. Clearing
  // it afterwards makes a second call do nothing.
  SavePosition();
  m_package.RemoveChapterFiles(m_pPackageChapter);
  m_pPackageChapter = nullptr;
}
