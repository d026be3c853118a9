// The reader page for books read online: chapters part by part over the chapter cache, the prefetch
// of the next part or chapter, previews and orders of charged chapters, the fee page, the reading
// menu's commands and their answers, and the chapter's pictures on a channel of their own.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/local_bookmarks.h"
#include "app/reader_services.h"
#include "portal/portal_app.h"
#include "core/ptr_array.h"
#include "platform/pal.h"
#include "portal/list_replies.h"
#include "portal/portal_support.h"
#include "portal/reply_frame.h"
#include "book/chapter_content_reply.h"
#include "book/chapter_fetch.h"
#include "pages/reading/content_fetcher.h"
#include "reading_layout/image_element.h"
#include "pages/reading/reader_page.h"
#include "pages/reading/reading_env.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

const char16_t kBookmarkErrorText[] = u"加载书签出现错误.";

namespace {

// Pictures come over a channel of their own, so that a chapter's pictures never wait behind its text.
const int kImageChannelId = 114;
const int kOnlinePageChars = 6000;
const int kErrorCloses = 6;
const int kNoDialog = 255;
// The prefetch walks through the chapter's parts that are not on the device, then to the next
// chapter's first part, one request at a time; it goes at most this many parts past the part on
// screen, whatever count of parts a reply claims.
const int kPrefetchAhead = 4;

bool Exists(const std::u16string& path) { return !path.empty() && PalPathExists(path.c_str()); }

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

std::u16string Decimal(int n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d", n);
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// A file that the chapter cache holds (a part or a preview of the reading folder).
bool InChapterCache(const char16_t* file) {
  CPortalApp* app = GetPortalApp();
  if (!app || !file) return false;
  const std::u16string prefix = app->GetDataFolder() + u"\\readol\\";
  return std::u16string(file).compare(0, prefix.size(), prefix) == 0;
}

// Two fascicle ids that are both named and differ.
bool OtherFascicle(const char16_t* a, const char16_t* b) {
  return a && *a && b && *b && std::u16string(a) != b;
}

// The charge mode as the fetch takes it: 1 (nothing to order or preview) counts as 0.
int Charged(int mode) { return mode == 1 ? 0 : mode; }

}  // namespace

// ----- Entries for other pages -------------------------------------------------------------------

void OpenReadingFrame(const char16_t* chapterFile, const char16_t* contentId, const char16_t* bookName,
                      const char16_t* chapterId, int position, int forceOnline, int allowPreview, int goBackFirst) {
  CAppFrame* frame = ReadingEnv().frame;
  CPageManager* manager = frame ? frame->GetPageManager() : nullptr;
  if (!manager) return;
  // The request's texts are copies: the caller's may belong to a reply that goes away.
  const std::u16string file = Str(chapterFile), id = Str(contentId), name = Str(bookName), chapter = Str(chapterId);
  tagReadingRequest request{};
  request.contentId = id.c_str();
  request.bookName = bookName ? name.c_str() : nullptr;
  request.chapterId = chapterId ? chapter.c_str() : nullptr;
  request.position = position;
  request.chapterFile = chapterFile ? file.c_str() : nullptr;
  request.allowPreview = allowPreview;
  request.forceOnline = forceOnline ? 1 : 0;
  // An online reading names no downloaded book file; the reader page reads the chapter from the
  // portal (or from the stored reply it is given).
  request.bookFile = nullptr;
  if (goBackFirst) manager->GoBack(0);
  manager->ShowPage(EPage_BookReading, -1, reinterpret_cast<intptr_t>(&request), 0);
}

void OpenOnlineChapter(const char16_t* contentId, const char16_t* bookName, const char16_t* chapterId, int position) {
  tagContentItem item{};
  item.contentID = contentId;
  item.contentName = bookName;
  item.chapterID = chapterId;
  tagOpenPosition at{};
  at.contentID = contentId;
  at.contentKind = 1;
  at.chapterID = chapterId;
  at.position = position;
  CContentFetcher::OpenContent(&item, 32, 1, 1, 1, &at, nullptr, nullptr, nullptr, 0);
}

// ----- Opening -----------------------------------------------------------------------------------

CPortalChannel* CChapterReaderPage::Channel() const { return m_pChannel ? m_pChannel : ReadingEnv().channel; }

const char16_t* CChapterReaderPage::GetContentId() const {
  if (m_bOnline) return m_contentId.c_str();
  return m_package.m_pContentId;
}

void CChapterReaderPage::ShowPage(int id, intptr_t argument) {
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->ShowPage(id, -1, argument, 0);
}

void CChapterReaderPage::ShowClosingError(const char16_t* text) {
  m_nDialogKind = kErrorCloses;
  if (m_pFrame) m_pFrame->ShowMessageExW(this, nullptr, text, u"确定", nullptr);
}

void CChapterReaderPage::OnDialogResult(CWidget*, int) {
  const int kind = m_nDialogKind;
  m_nDialogKind = kNoDialog;
  if (kind != kErrorCloses) return;
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->GoBack(0);
}

int CChapterReaderPage::OpenOnline(const tagReadingRequest& request) { return OpenOnlineAs(request, 0); }

int CChapterReaderPage::OpenFallback(const tagReadingRequest& request) { return OpenOnlineAs(request, 1); }

int CChapterReaderPage::OpenOnlineAs(const tagReadingRequest& request, int fallback) {
  CRichTextLayout* layout = m_pView->GetLayout();
  m_pChannel = ReadingEnv().channel;
  if (m_pPackageChapter) {
    m_package.RemoveChapterFiles(m_pPackageChapter);
    m_pPackageChapter = nullptr;
  }
  m_pView->SetVisible(0);
  DropImageQueue();
  m_bOnline = 1;
  m_bookName = Str(request.bookName);
  m_contentId = Str(request.contentId);
  m_openChapterId = Str(request.chapterId);
  m_nStartOffset = request.position > 0 ? request.position : 0;
  m_pendingChapterId.clear();
  m_orderProductId.clear();
  m_savedProductId.clear();
  m_pendingTarget.clear();
  m_nPartIndex = 0;
  m_nRequestPart = -1;
  m_bPrefetchAllowed = 1;
  m_bNoPreview = request.allowPreview ? 0 : 1;
  ClearChapterContent(&m_chapter);
  layout->Clear();
  layout->SetPageCharLimit(kOnlinePageChars);
  m_bLeavePromptShown = 0;
  if (request.chapterFile && PalPathExists(request.chapterFile)) {
    std::vector<uint8_t> bytes;
    if (!portal_support::ReadFileBytes(request.chapterFile, &bytes) || bytes.empty()) {
      ShowClosingError(kBookmarkErrorText);
      return 0;
    }
    // The stored part 0 of the chapter is known to be part 0; any other stored reply may hold any part.
    const std::u16string part0 = ChapterPartFile(m_contentId.c_str(), request.chapterId, 0);
    m_nRequestPart = !part0.empty() && part0 == request.chapterFile ? 0 : -1;
    PalBlockInput(0);
    const int shown =
        LoadChapterData(1, bytes.data(), static_cast<int>(bytes.size()), 0, 1, fallback, request.chapterFile);
    PalBlockInput(1);
    return shown;
  }
  if (!request.chapterId || !*request.chapterId) {
    ShowClosingError(kChapterDataErrorText);
    return 0;
  }
  if (!fallback) {
    RequestChapter(nullptr, request.chapterId, 1, 1, 0, 0);
    return 1;
  }
  // A downloaded copy that cannot be read: the portal sends the chapter part that holds the position.
  if (!FetchChapterAtOffset(request.chapterId, 0)) {
    ShowClosingError(kChapterDataErrorText);
    return 0;
  }
  return 1;
}

// ----- Fetching ----------------------------------------------------------------------------------

void CChapterReaderPage::RequestChapter(const char16_t* partFile, const char16_t* chapterId, int showReply,
                                        int cancelPending, int charged, int part) {
  // Copies: a cached part is loaded before FetchChapter returns, and that replaces the chapter
  // record the ids may point into.
  const std::u16string id = Str(chapterId);
  const std::u16string file = Str(partFile);
  const std::u16string pending = m_pendingChapterId;
  m_bShowReply = showReply;
  if (showReply) m_nRequestPart = part;
  tagChapterFetch fetch;
  fetch.partIndex = part;
  fetch.pendingChapterId = pending.empty() ? nullptr : pending.c_str();
  fetch.orderProductId = &m_orderProductId;
  fetch.pendingTarget = &m_pendingTarget;
  fetch.explicitPath = partFile ? file.c_str() : nullptr;
  fetch.noPreview = &m_bNoPreview;
  fetch.prefetchAllowed = &m_bPrefetchAllowed;
  const int sameFascicle =
      m_chapter.pNextChapter && OtherFascicle(m_chapter.fascicleID, m_chapter.pNextChapter->fascicleID) ? 0 : 1;
  FetchChapter(Channel(), this, m_contentId.c_str(), id.c_str(), charged, sameFascicle, &fetch, showReply,
               cancelPending);
  if (fetch.previewDelivered && m_chapter.chapterID) m_pendingChapterId = m_chapter.chapterID;
}

int CChapterReaderPage::FetchChapterAtOffset(const char16_t* chapterId, int) {
  CPortalChannel* channel = Channel();
  if (!channel || !chapterId) return 0;
  m_openChapterId = chapterId;
  m_bShowReply = 1;
  m_nRequestPart = -1;
  channel->GetChapterInfo2(this, m_contentId.c_str(), chapterId, -1, nullptr, m_nStartOffset, 0, nullptr, 1, 1);
  return 1;
}

int CChapterReaderPage::LoadChapterData(int blocked, const void* bytes, int length, int part, int positionMode,
                                        int cancelPending, const char16_t* file) {
  CRichTextLayout* layout = m_pView ? m_pView->GetLayout() : nullptr;
  if (!layout) return 0;
  if (!bytes || length <= 0) {
    if (file && InChapterCache(file)) portal_support::DeleteFileAt(file);
    ShowClosingError(kChapterDataErrorText);
    return 0;
  }
  if (!blocked) PalBlockInput(0);
  layout->Clear();
  ClearChapterContent(&m_chapter);
  DropImageQueue();
  int read = ParseGetChapterInfo2Rsp(bytes, length, &m_chapter, layout, 0);
  if (read == 0) read = ParseGetChapterInfo2Rsp(bytes, length, &m_chapter, layout, 1);
  if (read != 1 || !m_chapter.chapterID) {
    // A broken reply is never served again from the cache.
    if (file && InChapterCache(file)) portal_support::DeleteFileAt(file);
    layout->Clear();
    if (!blocked) PalBlockInput(1);
    ShowClosingError(kChapterDataErrorText);
    return 0;
  }
  const int split = m_chapter.totalPage > 0;
  int showPart = part, offset = 0;
  if (positionMode && m_nStartOffset > 0) {
    int k = 0, rest = m_nStartOffset;
    if (split) {
      // The part that holds the position; a position at the very end of a part opens the next one.
      for (int i = 0; i < m_chapter.PageList.m_nCount; ++i) {
        auto* p = static_cast<tagChapterPart*>(m_chapter.PageList.GetAt(i));
        if (rest < p->count || i + 1 >= m_chapter.PageList.m_nCount) break;
        rest -= p->count;
        ++k;
      }
      if (k > 0 && k >= m_chapter.totalPage) k = m_chapter.totalPage - 1;
    }
    if (split && m_nRequestPart != k) {
      // The reply is another part (or any part) of the chapter: the part that holds the position is
      // fetched under its own name, and this reply is never stored as that part.
      std::u16string id = m_chapter.chapterID;
      layout->Clear();
      if (!blocked) PalBlockInput(1);
      m_nPartIndex = k;
      RequestChapter(nullptr, id.c_str(), 1, 1, 0, k);
      return 1;
    }
    showPart = k;
    offset = rest > 0 ? rest : 0;
  } else if (positionMode) {
    showPart = m_nRequestPart >= 0 ? m_nRequestPart : m_nPartIndex;
  }
  m_nPartIndex = showPart;
  m_nShownPart = showPart;
  // A whole chapter delivered from elsewhere is kept as its part 0.
  if (!split && m_nRequestPart < 0) {
    const std::u16string part0 = ChapterPartFile(m_contentId.c_str(), m_chapter.chapterID, 0);
    if (!part0.empty() && !PalPathExists(part0.c_str()))
      PalWriteFile(part0.c_str(), bytes, length, 0, 0, 0);
  }
  m_nStartOffset = 0;
  m_chapterName = Str(m_chapter.chapterName);
  if (split) layout->SetChapterSize(m_chapter.totalCount, m_chapter.totalPage);
  layout->ClosePage(0);
  layout->LayoutPage();
  m_pView->GoToPosition(offset);
  if (split) layout->SetPageIndex(showPart);
  m_pView->SetVisible(1);
  UpdatePageBar();
  PrefetchNext(cancelPending);
  if (!blocked) PalBlockInput(1);
  StartImageDownloads(1);
  return 1;
}

void CChapterReaderPage::PrefetchNext(int cancelPending) {
  // A preview being shown holds the walk back until its chapter is ordered.
  if (!m_chapter.chapterID || !m_bPrefetchAllowed) return;
  const std::u16string id = m_chapter.chapterID;
  // The walk reads ahead of the part on screen by kPrefetchAhead parts at most, and goes on to the
  // next chapter once every part up to the chapter's last is on the device: a reply with thousands of
  // parts must not fetch and keep them all in one go.
  const int ahead = m_nShownPart + kPrefetchAhead;
  if (m_chapter.totalPage > 0 && m_nPartIndex < m_chapter.totalPage - 1) {
    while (m_nPartIndex < m_chapter.totalPage - 1) {
      if (m_nPartIndex >= ahead) return;
      ++m_nPartIndex;
      m_bPrefetchInChapter = 1;
      const std::u16string path = ChapterPartFile(m_contentId.c_str(), id.c_str(), m_nPartIndex);
      if (path.empty()) return;
      if (!PalPathExists(path.c_str())) {
        RequestChapter(path.c_str(), id.c_str(), 0, cancelPending, 0, m_nPartIndex);
        return;
      }
    }
    // Every part is on the device: on to the next chapter.
  }
  if (m_chapter.totalPage > 0 && ahead < m_chapter.totalPage - 1) return;
  const tagChapterContent* next = m_chapter.pNextChapter;
  if (!next || !next->chapterID) return;
  m_nPartIndex = 0;
  m_bPrefetchInChapter = 0;
  const std::u16string nextId = next->chapterID;
  const std::u16string path = ChapterPartFile(m_contentId.c_str(), nextId.c_str(), 0);
  if (path.empty() || PalPathExists(path.c_str())) return;
  RequestChapter(path.c_str(), nextId.c_str(), 0, cancelPending, Charged(next->chargeMode), 0);
}

int CChapterReaderPage::OnlinePart(int part) {
  CRichTextLayout* layout = m_pView ? m_pView->GetLayout() : nullptr;
  if (!layout || !m_chapter.chapterID || part < 0 || part >= layout->GetPageCount()) return 0;
  if (m_chapter.totalPage <= 0) return 0;
  const int current = layout->GetPageIndex();
  const std::u16string id = m_chapter.chapterID;
  m_nPartIndex = part;
  const std::u16string path = ChapterPartFile(m_contentId.c_str(), id.c_str(), part);
  if (path.empty()) return 0;
  if (!PalPathExists(path.c_str())) {
    if (part > current) {
      // A later part of a chapter bought with a product id is ordered with it.
      m_pendingChapterId = id;
      m_nTargetChargeMode = m_chapter.chargeMode;
      if (m_chapter.pPrevChapter && OtherFascicle(m_chapter.pPrevChapter->fascicleID, m_chapter.fascicleID))
        m_bNoPreview = 1;
      else if (!m_savedProductId.empty())
        m_orderProductId = m_savedProductId;
    }
    RequestChapter(path.c_str(), id.c_str(), 1, 1, 0, part);
    return 1;
  }
  std::vector<uint8_t> bytes;
  portal_support::ReadFileBytes(path, &bytes);
  m_nRequestPart = part;
  PalBlockInput(0);
  LoadChapterData(1, bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()), part, 0, 1,
                  path.c_str());
  PalBlockInput(1);
  return 1;
}

void CChapterReaderPage::OnlineChapter(int next) {
  const tagChapterContent* target = next ? m_chapter.pNextChapter : m_chapter.pPrevChapter;
  if (!target || !target->chapterID) return;
  const std::u16string id = target->chapterID;
  const int mode = target->chargeMode;
  const std::u16string product = Str(target->productId);
  const bool crossing = next ? (m_chapter.fascicleID && *m_chapter.fascicleID &&
                                (!target->fascicleID || !*target->fascicleID ||
                                 std::u16string(target->fascicleID) != m_chapter.fascicleID))
                             : (target->fascicleID && *target->fascicleID &&
                                (!m_chapter.fascicleID || !*m_chapter.fascicleID ||
                                 std::u16string(target->fascicleID) != m_chapter.fascicleID));
  m_savedProductId.clear();
  if (CPortalChannel* channel = Channel()) channel->Cancel();
  m_nPartIndex = 0;
  m_nStartOffset = 0;
  m_nTargetChargeMode = mode;
  m_pendingChapterId = id;
  if (crossing) {
    m_bNoPreview = 1;
  } else if ((mode == 2 || mode == 3) && !product.empty()) {
    m_orderProductId = product;
    m_savedProductId = product;
  }
  // Going back never uses a preview.
  RequestChapter(nullptr, id.c_str(), 1, 1, next ? Charged(mode) : 0, 0);
}

int CChapterReaderPage::OpenFeePrompt(const void* data, int length) {
  // The fee page reads the order offer from the reply; the reading stays below it.
  const std::u16string chapter = !m_pendingChapterId.empty() ? m_pendingChapterId : m_openChapterId;
  tagReaderFeeArgs args{};
  args.contentKind = 1;
  args.chapterId = chapter.c_str();
  args.contentId = m_contentId.c_str();
  args.bookName = m_bookName.c_str();
  args.online = 1;
  args.data = data;
  args.length = length;
  m_bSaveOnHide = 0;
  if (ReadingEnv().pfnShowFeePage) ReadingEnv().pfnShowFeePage(&args, EPage_BookReading);
  else ShowPage(EPage_FeeProcess, reinterpret_cast<intptr_t>(&args));
  m_bSaveOnHide = 1;
  return 0;
}

void CChapterReaderPage::OnChapterReply(CPortalChannel* channel, int event, const void* data, int length,
                                        int requestType, const char16_t* file) {
  if (channel != Channel()) return;
  if (event == EPortal_Cancelled) {
    m_pendingChapterId.clear();
    return;
  }
  if (event != EPortal_Reply) {
    // A failed transfer leaves what is on screen; its target file is gone with it. An answer that was
    // no document at all, to a part asked for reading, is a chapter that cannot be shown: the reading
    // closes.
    m_pendingTarget.clear();
    const bool shown = m_bShowReply && (requestType == RT_GET_CHAPTER_INFO2 || requestType == RT_SUBSCRIBE_CONTENT2_CHAPTER);
    if (event == EPortal_Failed && shown && channel->WasReplyUnusable()) {
      m_pendingChapterId.clear();
      ShowClosingError(kChapterDataErrorText);
    }
    return;
  }
  const int code = channel->GetResultCode();
  switch (requestType) {
    case RT_GET_CHAPTER_INFO2:
      m_pendingTarget.clear();
      if (m_bShowReply) {
        if (code == 2016) {
          OpenFeePrompt(data, length);
          m_pendingChapterId.clear();
          return;
        }
        LoadChapterData(0, data, length, 0, 1, 0, file);
        m_nStartOffset = 0;
      } else if (code == 0 && data && length > 0) {
        // A prefetch refused or empty ends the walk; asking again would get the same answer.
        PrefetchNext(0);
      }
      break;
    case RT_GET_RELOAD_CHAPTER_INFO:
      m_pendingTarget.clear();
      break;
    case RT_SUBSCRIBE_CONTENT2_CHAPTER:
    case RT_SUBSCRIBE_CONTENT2:
      m_bNoPreview = 0;
      m_pendingTarget.clear();
      m_savedProductId.clear();
      if (code == 0 && requestType == RT_SUBSCRIBE_CONTENT2 && m_chapter.chapterID) {
        // The chapter is bought: its preview becomes its part 0.
        const std::u16string part0 = ChapterPartFile(m_contentId.c_str(), m_chapter.chapterID, 0);
        if (!part0.empty() && Exists(part0 + u".fchp")) portal_support::MoveFileOver(part0 + u".fchp", part0);
        channel->ResetReply();
        m_pendingChapterId.clear();
        PrefetchNext(0);
      } else if (requestType == RT_SUBSCRIBE_CONTENT2_CHAPTER && data && length > 0) {
        if (code == 2016) {
          OpenFeePrompt(data, length);
          m_pendingChapterId.clear();
          return;
        }
        m_pendingChapterId.clear();
        LoadChapterData(0, data, length, 0, 1, 0, file);
        m_nStartOffset = 0;
      }
      m_pendingChapterId.clear();
      break;
    default:
      break;
  }
}

void CChapterReaderPage::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                          int requestType, const char16_t* file) {
  if (channel && channel == m_pImageChannel) {
    if (requestType == RT_FILE_DOWNLOAD || event != EPortal_Reply) OnPictureReply(event, file);
    return;
  }
  switch (requestType) {
    case RT_GET_CHAPTER_INFO2:
    case RT_GET_RELOAD_CHAPTER_INFO:
    case RT_SUBSCRIBE_CONTENT2_CHAPTER:
    case RT_SUBSCRIBE_CONTENT2:
      OnChapterReply(channel, event, data, length, requestType, file);
      return;
    default:
      break;
  }
  if (event == EPortal_Cancelled && channel == Channel()) m_pendingChapterId.clear();
  if (event == EPortal_Reply) OnMenuReply(requestType, data, length, file);
}

// ----- Position ----------------------------------------------------------------------------------

int CChapterReaderPage::OnlinePosition() {
  CRichTextLayout* layout = m_pView ? m_pView->GetLayout() : nullptr;
  if (!layout || !m_chapter.chapterID) return -1;
  int position = layout->GetPosition();
  if (position < 0) return -1;
  const int part = layout->GetPageIndex();
  if (part > 0 && m_chapter.totalPage > 0) {
    for (int i = 0; i < part && i < m_chapter.PageList.m_nCount; ++i)
      position += static_cast<tagChapterPart*>(m_chapter.PageList.GetAt(i))->count;
    if (m_chapter.totalCount > 0 && position > m_chapter.totalCount) position = m_chapter.totalCount;
  }
  return position;
}

void CChapterReaderPage::SaveOnlinePosition() {
  const int position = OnlinePosition();
  if (position < 0 || m_contentId.empty()) return;
  CPortalChannel* second = ReadingEnv().secondChannel;
  if (second) second->AddSystemBookmark(nullptr, m_contentId.c_str(), m_chapter.chapterID, position, 0, 0, 1);
  if (m_pHistory) m_pHistory->Add(m_contentId.c_str(), m_chapter.chapterID, position);
}

// ----- Menu commands -----------------------------------------------------------------------------

int CChapterReaderPage::OnMenuCommand(int command) {
  CPortalChannel* channel = Channel();
  const char16_t* content = GetContentId();
  const char16_t* chapter = m_bOnline ? m_chapter.chapterID : (m_pPackageChapter ? m_pPackageChapter->chapterID : nullptr);
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  switch (command) {
    case 0:
      if (channel && content) channel->GetComment(this, content, 1, 20, 0, 1, 1);
      break;
    case 1: {
      tagReaderRecommendArgs args{content, chapter};
      ShowPage(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case 2:
      if (channel && content) channel->SubmitVote(this, content, 1, 1, 1);
      break;
    case 3:
      if (channel && content) channel->AddFavorite(this, content, 1, 1);
      break;
    case 4:
      if (channel && content) channel->GetPresentBookInfo(this, content, 1, 1);
      break;
    case 5: {
      const int position = CurrentPosition();
      if (channel && content && chapter) channel->AddUserBookmark(this, content, chapter, position < 0 ? 0 : position, 1, 1);
      break;
    }
    case 6:
      if (!m_bOnline) {
        tagCatalogOpenArgs args{m_bookName.c_str(), content, m_package.m_pPackageFile, 1, 0, nullptr, nullptr, 0};
        if (ReadingEnv().pfnOpenChapterCatalog) ReadingEnv().pfnOpenChapterCatalog(&args, 0);
        else ShowPage(EPage_KYTView, 0);
      } else if (channel && content) {
        channel->GetChapterList(this, content, 1, 40, 0, 1, 1, 1);
      }
      break;
    case 7: {
      // The opener shows its pages on this frame while the application has named none.
      CAppFrame* named = ReadingEnv().frame;
      if (!named) ReadingEnv().frame = m_pFrame;
      tagContentItem item{};
      CContentFetcher::OpenContent(&item, 7, 0, 1, 1, nullptr, nullptr, nullptr, nullptr, 0);
      ReadingEnv().frame = named;
      break;
    }
    case 8:
      if (channel && content) channel->GetContentInfo(this, content, nullptr, 4, 11, 1, 1, 1);
      break;
    case 30:
      ShowPage(5, 0);
      break;
    case 5000:
      if (manager) manager->GoBack(0);
      m_bLeavePromptShown = 1;
      break;
    case 5001:
      ShowPage(EPage_BookChannel, 0);
      break;
    default:
      break;
  }
  return 0xF000;
}

void CChapterReaderPage::RequestRecommendations() {
  CPortalChannel* channel = Channel();
  const char16_t* content = GetContentId();
  m_nPartIndex = 0;
  if (channel && content) channel->GetBookRecommendInfo(this, content, nullptr, 1, 1, 1);
}

void CChapterReaderPage::OnMenuReply(int requestType, const void* data, int length, const char16_t* file) {
  const char16_t* content = GetContentId();
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  switch (requestType) {
    case RT_GET_CONTENT_INFO: {
      tagReaderReplyArgs args{data, length, file};
      ShowPage(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_GET_CHAPTER_LIST: {
      tagCatalogOpenArgs args{m_bookName.c_str(), content, file, 1, m_bOnline ? 1 : 0, m_chapter.chapterID,
                              m_chapter.chapterName, OnlinePosition() < 0 ? 0 : OnlinePosition()};
      // Back to the catalogue when the reading was opened from it.
      CContainerWidget* self = manager ? manager->GetCurrentPage() : nullptr;
      CContainerWidget* below = self ? self->GetPrevPage() : nullptr;
      const int goBack = below && below->GetPageId() == EPage_KYTView;
      if (ReadingEnv().pfnOpenChapterCatalog) ReadingEnv().pfnOpenChapterCatalog(&args, goBack);
      else ShowPage(EPage_KYTView, 0);
      break;
    }
    case RT_GET_BOOK_RECOMMEND_INFO: {
      tagReaderRecommendBooksArgs args{};
      args.title = m_chapter.isFinished ? u"更多精彩图书" : u"预订后续章节";
      args.data = data;
      args.length = length;
      args.file = file;
      args.flag = 1;
      args.contentID = content;
      ShowPage(EPage_BookRecommend, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_ADD_USER_BOOKMARK: {
      std::u16string text = u"您已成功将“" + m_chapterName + u"”设为书签,请进入书架-书签查看";
      if (!m_bOnline && m_pPackageChapter && m_pPackageChapter->chapterName)
        text = u"您已成功将“" + std::u16string(m_pPackageChapter->chapterName) + u"”设为书签,请进入书架-书签查看";
      UiShowTimedMessage(m_pFrame, this, nullptr, text.c_str(), nullptr, nullptr, 3000);
      break;
    }
    case RT_ADD_FAVORITE: {
      int value = 0;
      ParseAddFavoriteRsp(data, length, &value);
      const std::u16string count = Decimal(value);
      tagReaderCountMessage message{content, count.c_str()};
      if (manager) manager->SendToPage(EPage_BookDetail, 46, RT_ADD_FAVORITE, reinterpret_cast<intptr_t>(&message));
      UiShowTimedMessage(m_pFrame, this, nullptr, u"收藏成功,请进入书架-收藏查看", nullptr, nullptr, 3000);
      break;
    }
    case RT_GET_COMMENT: {
      tagReaderRemarkArgs args{content, data, length};
      ShowPage(EPage_Remark, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_SUBMIT_VOTE: {
      tagVoteResult vote{};
      if (ParseSubmitVoteRsp(data, length, &vote) && vote.kind == 0) {
        const std::u16string count = Decimal(vote.flowerValue);
        tagReaderCountMessage message{content, count.c_str()};
        if (manager) manager->SendToPage(EPage_BookDetail, 46, RT_SUBMIT_VOTE, reinterpret_cast<intptr_t>(&message));
      }
      ReleaseVoteResult(&vote);
      if (IReaderServices* app = GetReaderServices()) app->ShowFlowerSentToast();
      else UiShowTimedMessage(m_pFrame, nullptr, nullptr, u"送花成功!", nullptr, nullptr, 3000);
      break;
    }
    case RT_GET_PRESENT_BOOK_INFO: {
      char16_t* description = nullptr;
      ParseGetPresentBookInfoRsp(data, length, &description);
      tagReaderDonateArgs args{description, content};
      ShowPage(EPage_DonateBook, reinterpret_cast<intptr_t>(&args));
      delete[] description;
      break;
    }
    default:
      break;
  }
}

// ----- Pictures ----------------------------------------------------------------------------------

void CChapterReaderPage::QueueOnlinePicture(CInlineImageItem* item) {
  if (!item || !m_chapter.chapterID || !item->GetSource()) return;
  CPortalApp* app = GetPortalApp();
  // Both ids come from the portal and the src from the chapter's markup: each must name one plain
  // file or folder, or the picture is not fetched.
  if (!app || !portal_support::IsPlainId(m_contentId.c_str()) || !portal_support::IsPlainId(m_chapter.chapterID)) {
    item->ShowErrorPicture();
    return;
  }
  std::u16string src = item->GetSource();
  // A query or a fragment is not part of the file's name.
  const size_t query = src.find_first_of(u"?#");
  if (query != std::u16string::npos) src.resize(query);
  std::u16string name;
  const size_t slash = src.rfind(u'/');
  if (slash != std::u16string::npos) {
    name = src.substr(slash + 1);
  } else {
    const size_t back = src.rfind(u'\\');
    if (back == std::u16string::npos) return;  // neither separator: not looked up
    name = src.substr(back + 1);
  }
  if (!portal_support::IsPlainId(name.c_str()) || name == u".") {
    item->ShowErrorPicture();
    return;
  }
  const std::u16string folder = app->GetDataFolder() + u"\\readol\\" + m_contentId + u"\\" + m_chapter.chapterID;
  const std::u16string path = folder + u"\\" + name;
  if (path.size() >= static_cast<size_t>(PAL_MAX_PATH)) {
    item->ShowErrorPicture();
    return;
  }
  portal_support::CreateFolder(app->GetDataFolder() + u"\\readol");
  portal_support::CreateFolder(app->GetDataFolder() + u"\\readol\\" + m_contentId);
  portal_support::CreateFolder(folder);
  item->SetLocalPath(path.c_str());
  if (PalPathExists(path.c_str())) {
    item->LoadPicture();
    return;
  }
  if (!m_pImageQueue) m_pImageQueue = new (std::nothrow) CPtrArray();
  if (m_pImageQueue) m_pImageQueue->Add(item);
}

int CChapterReaderPage::GetImageQueueCount() const { return m_pImageQueue ? m_pImageQueue->m_nCount : 0; }

void CChapterReaderPage::DropImageQueue() {
  if (m_pImageChannel) m_pImageChannel->Cancel();
  if (m_pImageQueue) m_pImageQueue->RemoveAll();
  m_nImageIndex = 0;
}

void CChapterReaderPage::StartImageDownloads(int cancelPending) {
  // One picture at a time; a picture whose download cannot even start is marked failed and the next
  // one goes.
  while (m_pImageQueue && m_nImageIndex < m_pImageQueue->m_nCount) {
    auto* item = static_cast<CInlineImageItem*>(m_pImageQueue->GetAt(m_nImageIndex));
    if (!item || !item->GetSource() || !item->GetLocalPath()) return;
    if (!m_pImageChannel) {
      m_pImageChannel = CPortalChannel::Create(GetPortalApp(), kImageChannelId, this, 1);
      if (!m_pImageChannel) return;
    }
    const int index = m_nImageIndex;
    if (m_pImageChannel->DownloadImage(this, item->GetSource(), item->GetLocalPath(), 1, 0, cancelPending)) return;
    // Refused: unless the refusal was already reported (which moved the queue on), mark it here.
    if (m_nImageIndex != index) return;
    item->ShowErrorPicture();
    ++m_nImageIndex;
    cancelPending = 0;
  }
}

void CChapterReaderPage::OnPictureReply(int event, const char16_t*) {
  if (!m_pImageQueue || m_nImageIndex >= m_pImageQueue->m_nCount) return;
  if (event == EPortal_Cancelled) return;
  auto* item = static_cast<CInlineImageItem*>(m_pImageQueue->GetAt(m_nImageIndex));
  if (item) {
    if (event == EPortal_Reply) {
      if (!item->LoadPicture()) item->ShowErrorPicture();
    } else {
      item->ShowErrorPicture();
    }
  }
  ++m_nImageIndex;
  // A picture that changed its box lays the page out again at the same place.
  if (m_pView && m_pView->GetLayout()) m_pView->GetLayout()->RefreshChangedPictures();
  StartImageDownloads(0);
  if (CPortalApp* app = GetPortalApp()) app->PostRedraw();
}
