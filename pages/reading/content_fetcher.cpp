// The content opener: from a what-code and an item to the page that reads it.
#include "pages/reading/content_fetcher.h"

#include <memory>
#include <vector>

#include "app/local_bookmarks.h"
#include "app/reader_services.h"
#include "portal/portal_app.h"
#include "platform/pal.h"
#include "portal/chapter_replies.h"
#include "portal/portal_support.h"
#include "portal/user_list_replies.h"
#include "portal/list_replies.h"
#include "book/chapter_fetch.h"
#include "pages/reading/reader_page.h"
#include "pages/reading/reading_env.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace {

// Created by the first Instance() call and destroyed by Reset(). ForgetOrderListener looks at it
// directly so that a listener going away does not create an opener.
std::unique_ptr<CContentFetcher> g_fetcher;

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }
// The result points into s, so it is valid only while that string lives unchanged. An empty text
// becomes null, which is how a missing id or name is told to the callee.
const char16_t* OrNull(const std::u16string& s) { return s.empty() ? nullptr : s.c_str(); }

// Callers here pass the address of a local record as the argument, so that record lives only until
// the caller returns.
void ShowPageById(int id, intptr_t argument) {
  CAppFrame* frame = ReadingEnv().frame;
  CPageManager* manager = frame ? frame->GetPageManager() : nullptr;
  if (manager) manager->ShowPage(id, -1, argument, 0);
}

void Unsupported() {
  if (ReadingEnv().frame) ShowUnsupportedOperation(ReadingEnv().frame);
}

// The cast of a null frame is null too, so no frame and a frame without reader services both give
// null. Callers must test the result.
CLocalBookmarks* History() {
  IReaderServices* app = dynamic_cast<IReaderServices*>(ReadingEnv().frame);
  return app ? app->Bookmarks() : nullptr;
}

}  // namespace

// Empty means there is no complete download, whatever the cause: no portal app, an id that is not
// plain, no record, or a task in another state. Whether the book's file still exists is not
// checked here; a caller that needs this asks PalPathExists.
std::u16string ReadDownloadedBookPath(const char16_t* contentId) {
  CPortalApp* app = GetPortalApp();
  // The id names the task record: it must be one plain file name.
  if (!app || !portal_support::IsPlainId(contentId)) return std::u16string();
  std::vector<uint8_t> bytes;
  if (!portal_support::ReadFileBytes(app->GetDataFolder() + u"\\downcatch\\" + contentId + u".ifo", &bytes))
    return std::u16string();
  std::vector<std::u16string> lines(1);
  // The record is read as 16-bit units, low byte first. An odd last byte is dropped: with 5 bytes,
  // i takes 0 and 2 and the fifth byte is never read.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    // Only CR followed by LF ends a line. The CR has been stored by then, so it is popped: "a",
    // CR, LF leaves "a" and opens a new empty line. A lone LF stays in the text.
    if (c == u'\n' && !lines.back().empty() && lines.back().back() == u'\r') {
      lines.back().pop_back();
      lines.emplace_back();
    } else if (c == 0) {
      // A zero unit ends the record; the line collected so far is kept.
      break;
    } else {
      lines.back().push_back(c);
    }
  }
  // Line 10 is the task's state (4: complete), line 2 the book's file.
  if (lines.size() <= 10 || lines[10] != u"4" || lines[2].empty()) return std::u16string();
  return lines[2];
}

// There is one opener for the program, so a reply is handled with the item and flags that the last
// Open stored.
CContentFetcher* CContentFetcher::Instance() {
  if (!g_fetcher) g_fetcher.reset(new CContentFetcher());
  return g_fetcher.get();
}

// Pointers got from Instance() are dead after this; the next Instance() starts with a new opener.
void CContentFetcher::Reset() { g_fetcher.reset(); }

CPortalChannel* CContentFetcher::Channel() const { return ReadingEnv().channel; }

int CContentFetcher::OpenContent(const tagContentItem* item, int what, int online, int kind, int free,
                                 const tagOpenPosition* position, IPortalListener* orderListener,
                                 const char16_t* productId, const char16_t* catalogId, int pageOrder,
                                 int orderRequester) {
  return Instance()->Open(item, what, online, kind, free, position, orderListener, productId, catalogId, pageOrder,
                          orderRequester);
}

// A listener must call this before it is destroyed, or a later order reply would be passed to a
// dead object. Another listener's registration is left alone.
void CContentFetcher::ForgetOrderListener(IPortalListener* listener) {
  if (g_fetcher && g_fetcher->m_pOrderListener == listener) g_fetcher->m_pOrderListener = nullptr;
}

// Returns 0 when nothing was started, 1 when a page or dialog was brought up at once, else what
// the channel's request returned. The item's texts are copied into members because the replies are
// handled after this call, when the caller's item may be gone.
int CContentFetcher::Open(const tagContentItem* item, int what, int online, int kind, int free,
                          const tagOpenPosition* position, IPortalListener* orderListener, const char16_t* productId,
                          const char16_t* catalogId, int pageOrder, int orderRequester) {
  // A null item is read as one with all texts missing, so the copies below need no tests of their
  // own.
  tagContentItem empty{};
  if (!item) item = &empty;
  m_contentId = Str(item->contentID);
  m_contentName = Str(item->contentName);
  m_chapterId = Str(item->chapterID);
  m_chapterName = Str(item->chapterName);
  m_cover = Str(item->smallLogo);
  m_authorName = Str(item->authorName);
  m_authorId = Str(item->authorID);
  m_description = Str(item->description);
  CPortalChannel* ch = Channel();
  // Codes 7 and 29 concern no content, so they are served before the kind is checked and before
  // the kind, position and listener are stored.
  if (what == 7) {
    // The portal is asked only while the reminder mode it holds is not known to be the one stored.
    const int pending = ReadingEnv().pfnUpdateTypePending ? ReadingEnv().pfnUpdateTypePending() : 1;
    if (ch && pending && UiIsLoggedIn()) return ch->GetUserInfo(this, 1, 1);
    // No request is needed, so the reply handler is run directly. With null data it stores no user
    // info and only shows the settings page; ch may be null here.
    OnPortalResponse(ch, EPortal_Reply, nullptr, 0, RT_GET_USER_INFO, nullptr);
    return 1;
  }
  if (what == 29) return ch ? ch->GetHotSearchInfo(this, 0, 1, 1) : 0;
  // A kind out of range is refused before the flags below change, though the item texts above have
  // been replaced already.
  if (kind < EContent_Book || kind > EContent_Magazine) {
    if (ReadingEnv().frame) ReadingEnv().frame->ShowMessageExW(nullptr, nullptr, u"暂不支持该功能", u"确定", nullptr);
    return 0;
  }
  m_bHasPosition = position ? 1 : 0;
  m_nPosition = position ? position->position : 0;
  m_nKind = kind;
  m_bOnline = online;
  m_bFree = free;
  m_pOrderListener = orderListener;
  m_nOrderRequester = orderRequester;
  // Cleared on each content request so that the fallback of an earlier code 96 does not act on
  // this one's replies.
  m_bLocalFallback = 0;
  if (!ch) return 0;
  // Both point into the members. Assigning m_chapterId can leave chapter pointing at freed text,
  // which is why case 48 goes on with its own pointer afterwards.
  const char16_t* content = OrNull(m_contentId);
  const char16_t* chapter = OrNull(m_chapterId);
  switch (what) {
    case 25:
      // 40 entries match the catalogue's PAGE_SIZE. With the local fallback off, the reply opens
      // the catalogue and not a chapter.
      return content ? ch->GetChapterList(this, content, 1, 40, 0, 0, 1, 1) : 0;
    case 32:
      if (!content || !chapter) return 0;
      // A free chapter, or one without a product id, is asked for directly; otherwise the product
      // is subscribed to together with the chapter.
      if (free || !productId || !*productId)
        return ch->GetChapterInfo2(this, content, chapter, 0, nullptr, 0, 1, nullptr, 1, 1);
      return ch->SubscribeContent2(this, productId, content, chapter, nullptr, catalogId, pageOrder, nullptr, 1, 1);
    case 38:
      if (free || !productId || !*productId) return ch->DownloadContent(this, content, nullptr, chapter, kind, online, 1, 1);
      // A magazine is kept per issue, so "-1" goes in the chapter's place; a book or comic passes
      // its chapter, or null when it has none.
      return ch->SubscribeContent3(this, productId, content, kind == EContent_Magazine ? u"-1" : chapter, catalogId, 1, 1);
    case 48:
      if (!position) return 0;
      // A downloaded copy is tried first and ends the request when it opens. The last argument 0
      // keeps the local bookmark out, so the given position stands.
      if (OpenLocalCopy(1, position, 0)) return 1;
      if (kind == EContent_Book) {
        const char16_t* at = position->chapterID ? position->chapterID : chapter;
        if (!content || !at) return 0;
        // The reply holds the part at the position; it is shown from a file of its own, never as a
        // cached part.
        m_chapterId = at;
        const std::u16string file = Str(ChapterPartFile(content, at, 0).c_str());
        std::u16string target = file.empty() ? std::u16string() : file + u".open";
        return ch->GetChapterInfo2(this, content, at, -1, nullptr, position->position, 0, OrNull(target), 1, 1);
      }
      if (kind == EContent_Comic) {
        m_bOnline = 1;
        // DownloadComicChapter reads the chapter from m_chapterId, so the position's chapter must
        // be stored before the call. Without one, the item's own chapter remains.
        if (position->chapterID) m_chapterId = position->chapterID;
        return DownloadComicChapter();
      }
      m_bOnline = 1;
      AskMagazineAgain();
      // The dialog is the result for now; a portal request follows only from OnDialogResult.
      return 1;
    case 96:
      // With this set, a failed request tries the downloaded copy, and a chapter list reply leads
      // into a chapter where one can be chosen, not to the catalogue.
      m_bLocalFallback = 1;
      if (kind == EContent_Book) return content ? ch->GetChapterList(this, content, 1, 40, 0, 0, 1, 1) : 0;
      if (kind == EContent_Comic && !chapter) {
        // With no chapter to resume, the comic's list reply must open the catalogue, so the
        // fallback is switched off again.
        m_bLocalFallback = 0;
        return content ? ch->GetChapterList(this, content, 1, 40, 0, 0, 1, 1) : 0;
      }
      if (kind == EContent_Magazine) {
        // Checked before the bookmarks are asked for, because a bookmark cannot open an issue
        // whose file is gone.
        const std::u16string file = ReadDownloadedBookPath(content);
        if (file.empty() || !PalPathExists(file.c_str())) {
          AskMagazineAgain();
          return 1;
        }
      }
      m_bOnline = 1;
      return ch->GetNewBookmark(this, 1, 30, 0, 0, 0, 1, 1);
    case 97:
      return OpenLocalCopy(0, nullptr, 1);
    default:
      return 0;
  }
}

// Here online chooses the page. Nonzero shows file as a chapter in the reading frame; zero opens
// the catalogue, and m_bOnline then tells whether file is a stored chapter list reply or a
// downloaded package.
void CContentFetcher::OpenReader(const char16_t* file, int online, const char16_t* chapterId, int position) {
  if (CAppFrame* frame = ReadingEnv().frame) frame->HideMessage();
  if (online) {
    OpenReadingFrame(file, OrNull(m_contentId), OrNull(m_contentName), chapterId, position, m_bOnline, 0, 0);
    return;
  }
  tagCatalogOpenArgs args{OrNull(m_contentName), OrNull(m_contentId), file, m_nKind, m_bOnline, chapterId,
                          nullptr, position};
  if (ReadingEnv().pfnOpenChapterCatalog) ReadingEnv().pfnOpenChapterCatalog(&args, 0);
  else Unsupported();
}

// Returns 1 when a page was opened from a downloaded copy and 0 when not, so that callers can turn
// to the portal. Ids in position take precedence over the stored item; useLocal lets the reader's
// local bookmark take part.
int CContentFetcher::OpenLocalCopy(int check, const tagOpenPosition* position, int useLocal) {
  const std::u16string content = position && position->contentID ? Str(position->contentID) : m_contentId;
  const std::u16string chapter = position && position->chapterID ? Str(position->chapterID) : m_chapterId;
  if (m_nKind == EContent_Comic || m_nKind == EContent_Magazine) {
    // A comic is kept per chapter, a magazine per issue; each opens in its own viewer.
    const std::u16string file = ReadDownloadedBookPath(m_nKind == EContent_Comic ? chapter.c_str() : content.c_str());
    if (file.empty() || !PalPathExists(file.c_str()) || !ReadingEnv().pfnOpenDownloadedCopy) return 0;
    const std::u16string chapterName = position && position->chapterName ? Str(position->chapterName) : m_chapterName;
    int at = position ? position->position : m_nPosition;
    const char16_t* localChapter = nullptr;
    const char16_t* localTime = nullptr;
    int localPosition = 0;
    CLocalBookmarks* history = useLocal ? History() : nullptr;
    // A magazine has no chapter of its own, so its bookmark is looked up with the content id in
    // the chapter's place.
    const char16_t* markChapter = m_nKind == EContent_Comic ? OrNull(chapter) : content.c_str();
    if (history && history->Find(content.c_str(), markChapter, &localChapter, &localPosition, &localTime) == 1) {
      // The local bookmark wins when there is no other or it is the newer one.
      const char16_t* given = position ? position->time : nullptr;
      // Times are compared as text, so both must be in one form whose text order is time order:
      // "20240103" beats "20240102". Equal times, or a missing one, keep the given position.
      if (!position || (given && localTime && std::u16string(localTime) > std::u16string(given))) at = localPosition;
    }
    tagOpenPosition open{content.c_str(), m_nKind, OrNull(m_contentName), OrNull(chapter), OrNull(chapterName), at,
                         nullptr};
    if (CAppFrame* frame = ReadingEnv().frame) frame->HideMessage();
    ReadingEnv().pfnOpenDownloadedCopy(m_nKind, &open, file.c_str());
    return 1;
  }
  if (m_nKind != EContent_Book) return 0;
  const std::u16string file = ReadDownloadedBookPath(content.c_str());
  if (file.empty() || !PalPathExists(file.c_str())) {
    if (check) return 0;
    return 0;
  }
  const char16_t* localChapter = nullptr;
  int localPosition = 0;
  CLocalBookmarks* history = useLocal ? History() : nullptr;
  const bool local = history && history->Find(content.c_str(), OrNull(chapter), &localChapter, &localPosition, nullptr) == 1;
  // A given position decides alone; no times are compared as for comics. Without one, a local
  // bookmark at "c7", position 120, opens there, and with no bookmark the text stays empty and the
  // catalogue opens, even if the item named a chapter.
  std::u16string at = position ? chapter : (local && localChapter ? Str(localChapter) : std::u16string());
  int pos = position ? position->position : localPosition;
  if (at.empty()) {
    OpenReader(file.c_str(), 0, nullptr, 0);
    return 1;
  }
  m_bOnline = 0;
  // A downloaded book is read from its file.
  CAppFrame* frame = ReadingEnv().frame;
  CPageManager* manager = frame ? frame->GetPageManager() : nullptr;
  if (!manager) return 0;
  const std::u16string name = m_contentName;
  // The texts all come from locals, so they hold throughout ShowPage even if the new page starts
  // another Open and overwrites the members.
  tagReadingRequest request{file.c_str(), content.c_str(), OrNull(name), at.c_str(), pos, nullptr, 0, 0};
  manager->ShowPage(EPage_BookReading, -1, reinterpret_cast<intptr_t>(&request), 0);
  return 1;
}

// Reached when the portal answers with code 2016. The record borrows the members' texts and the
// reply's data, so it holds only during the call that shows the page.
int CContentFetcher::OpenFeePage(const void* data, int length, int chapterOnly) {
  tagReaderFeeArgs args{};
  args.online = m_bOnline;
  args.contentKind = m_nKind;
  args.contentId = OrNull(m_contentId);
  args.bookName = OrNull(m_contentName);
  args.chapterId = OrNull(m_chapterId);
  args.position = m_nPosition;
  args.data = data;
  args.length = length;
  // A comic chapter asked for reading is read once bought; any other content joins the downloads.
  args.chapterOnly = chapterOnly;
  args.chapterName = OrNull(m_chapterName);
  args.coverUrl = OrNull(m_cover);
  args.authorName = OrNull(m_authorName);
  args.authorId = OrNull(m_authorId);
  args.description = OrNull(m_description);
  // Only the hook receives the order requester; the plain page gets the record alone.
  if (ReadingEnv().pfnShowFeePage) ReadingEnv().pfnShowFeePage(&args, m_nOrderRequester);
  else ShowPageById(EPage_FeeProcess, reinterpret_cast<intptr_t>(&args));
  return 0;
}

void CContentFetcher::OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length,
                                       int requestType, const char16_t* file) {
  if (event == EPortal_Failed) {
    // An opened local copy hides the failure. Without one, the failure goes on to the check below,
    // which reports only an unusable chapter reply.
    if (m_bLocalFallback && OpenLocalCopy(1, nullptr, 1)) return;
    // A chapter answered with something that is no document at all cannot be read.
    const bool chapter = requestType == RT_GET_CHAPTER_INFO2 || requestType == RT_SUBSCRIBE_CONTENT2_CHAPTER;
    if (chapter && channel && channel->WasReplyUnusable()) {
      if (CAppFrame* frame = ReadingEnv().frame) frame->ShowMessageExW(nullptr, nullptr, kChapterDataErrorText, u"确定", nullptr);
    }
    return;
  }
  if (event != EPortal_Reply) return;
  // Open may call this with a null channel for code 7, so a missing channel counts as result 0.
  const int code = channel ? channel->GetResultCode() : 0;
  switch (requestType) {
    case RT_GET_USER_INFO:
      if (data && length > 0 && ReadingEnv().pfnStoreUserInfo) ReadingEnv().pfnStoreUserInfo(data, length);
      ShowPageById(EPage_Settings, 0);
      break;
    case RT_GET_CONTENT_INFO: {
      tagReaderReplyArgs args{data, length, file};
      ShowPageById(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_GET_HOT_SEARCH_INFO: {
      tagReaderSearchArgs args{1, nullptr, 1, nullptr, nullptr, 6, data, length};
      ShowPageById(EPage_Search, reinterpret_cast<intptr_t>(&args));
      break;
    }
    case RT_GET_CHAPTER_LIST: {
      // An offline request for a book with no complete download turns online here. The branches
      // below can then take m_bOnline 0 to mean that a package path exists.
      if (!m_bOnline && ReadDownloadedBookPath(OrNull(m_contentId)).empty()) m_bOnline = 1;
      if (!file) {
        if (m_bLocalFallback && !m_bOnline) OpenLocalCopy(0, nullptr, 1);
        break;
      }
      if (m_bLocalFallback) {
        tagChapterList list{};
        InitChapterList(&list);
        if (ParseGetChapterListRsp(file, &list) == 1) {
          // The list's bookmark (the chapter and the place the reader left) when it names a chapter,
          // else the first chapter from its start.
          const char16_t* chapter = nullptr;
          int at = 0;
          if (list.bookmark && list.bookmark->chapterID && *list.bookmark->chapterID) {
            chapter = list.bookmark->chapterID;
            // A negative stored position is read as the chapter's start.
            at = list.bookmark->position > 0 ? list.bookmark->position : 0;
          }
          // Volumes without chapters are passed over: if the first is empty and the second begins
          // with "c1", "c1" is chosen. The loop ends at the first chapter id found.
          for (int v = 0; !chapter && v < list.volumes.m_nCount; ++v) {
            auto* volume = static_cast<const tagVolumnInfo*>(list.volumes.GetAt(v));
            auto* first = volume && volume->chapters.m_nCount > 0
                              ? static_cast<const tagChapterItem*>(volume->chapters.GetAt(0))
                              : nullptr;
            if (first && first->chapterID) chapter = first->chapterID;
          }
          if (chapter && m_bOnline) {
            // The chapter's reply is opened with m_chapterId and m_nPosition, so both must be set
            // before the request.
            m_chapterId = chapter;
            m_nPosition = at;
            // The reply holds the part at the position; it is shown from a file of its own.
            const std::u16string part0 = ChapterPartFile(OrNull(m_contentId), chapter, 0);
            const std::u16string target = part0.empty() ? std::u16string() : part0 + u".open";
            channel->GetChapterInfo2(this, OrNull(m_contentId), chapter, -1, nullptr, at, 0, OrNull(target), 1, 0);
          } else if (chapter) {
            tagOpenPosition open{OrNull(m_contentId), m_nKind, OrNull(m_contentName), chapter, nullptr, at, nullptr};
            // Since a position is passed, a downloaded book opens at the list's chapter and not at
            // the local bookmark's.
            OpenLocalCopy(0, &open, 1);
          } else if (m_bOnline) {
            OpenReader(file, 0, nullptr, 0);
          } else {
            OpenLocalCopy(0, nullptr, 1);
          }
        } else if (!m_bOnline) {
          OpenLocalCopy(0, nullptr, 1);
        }
        // The chosen chapter points into the list, so the release must follow its last use. It
        // also runs after a failed parse.
        ReleaseChapterList(&list);
        break;
      }
      if (m_bOnline) {
        OpenReader(file, 0, nullptr, 0);
      } else {
        const std::u16string book = ReadDownloadedBookPath(OrNull(m_contentId));
        OpenReader(book.c_str(), 0, nullptr, 0);
      }
      break;
    }
    case RT_GET_CHAPTER_INFO2:
    case RT_SUBSCRIBE_CONTENT2_CHAPTER:
      // Tested before the file check, so that a fee answer opens its page even when it brought no
      // file.
      if (code == 2016) {
        OpenFeePage(data, length, 0);
        break;
      }
      if (!file || !data || length <= 0) break;
      if (!m_bOnline && ReadDownloadedBookPath(OrNull(m_contentId)).empty()) m_bOnline = 1;
      m_bOnline = 1;
      OpenReader(file, 1, OrNull(m_chapterId), m_nPosition);
      break;
    case RT_GET_CHAPTER_INFO:
    case RT_DOWNLOAD_CONTENT: {
      if (code == 2016) {
        OpenFeePage(data, length, requestType == RT_GET_CHAPTER_INFO ? 1 : 0);
        break;
      }
      if (!ReadingEnv().pfnStartContentDownload) {
        Unsupported();
        break;
      }
      // Rebuilt from the copies Open made, as the caller's item may be gone. Its pointers hold
      // only while the members are unchanged.
      tagContentItem item{OrNull(m_cover), OrNull(m_contentName), OrNull(m_authorName), OrNull(m_authorId),
                          OrNull(m_contentId), OrNull(m_description), OrNull(m_chapterId), OrNull(m_chapterName)};
      // A comic chapter asked for reading (not for the download queue) comes as the chapter's answer.
      const int chapterOnly = requestType == RT_GET_CHAPTER_INFO ? 1 : 0;
      // An answer without a file to fetch starts nothing and shows nothing.
      if (data && length > 0)
        ReadingEnv().pfnStartContentDownload(data, length, &item, m_nKind, chapterOnly, m_nPosition);
      break;
    }
    case RT_GET_NEW_BOOKMARK:
      OnBookmarkReply(data, length);
      break;
    case RT_SUBSCRIBE_CONTENT2:
    case RT_SUBSCRIBE_CONTENT3:
      // Null when no listener was given or when it has since left through ForgetOrderListener; the
      // reply is then dropped.
      if (m_pOrderListener) m_pOrderListener->OnPortalResponse(channel, event, data, length, requestType, file);
      break;
    default:
      break;
  }
}

int CContentFetcher::DownloadComicChapter() {
  CPortalChannel* ch = Channel();
  if (!ch || m_contentId.empty()) return 0;
  // Without a chapter the portal answers with the comic's first (or the reader's last) chapter.
  return ch->DownloadContent(this, m_contentId.c_str(), nullptr, OrNull(m_chapterId), EContent_Comic, 1, 1, 1);
}

// The opener itself receives the answer, in OnDialogResult, which uses the stored m_contentId.
// Without a frame nothing is asked.
void CContentFetcher::AskMagazineAgain() {
  if (CAppFrame* frame = ReadingEnv().frame)
    frame->ShowMessageExW(this, u"错误", u"您选择的杂志已被删除,是否进入摘要页重新下载?", u"确定", u"取消");
}

void CContentFetcher::OnDialogResult(CWidget*, int result) {
  CPortalChannel* ch = Channel();
  // Any result but the left button leaves things as they are. The left one requests the content's
  // details, and that reply shows the detail page.
  if (result != EDlg_Left || !ch || m_contentId.empty()) return;
  ch->GetContentInfo(this, m_contentId.c_str(), nullptr, 4, 11, 1, 1, 1);
}

// Chooses where to resume from the server's bookmarks and leaves it to OpenLocalCopy to weigh that
// against the local one. A missing or unreadable reply leaves the local copy alone to try.
void CContentFetcher::OnBookmarkReply(const void* data, int length) {
  tagSystemBookmarkList marks{};
  tagUserContentList users{};
  InitSystemBookmarkList(&marks);
  InitUserContentList(&users);
  if (!data || length <= 0 || !ParseGetNewBookmarkRsp(data, length, &marks, &users)) {
    if (m_bLocalFallback) OpenLocalCopy(1, nullptr, 1);
  } else {
    // The newest server bookmark of this item (and chapter, when one is asked for).
    const tagUserContent* found = nullptr;
    // Stops at the first match, so taking the newest relies on the reply listing newer bookmarks
    // first.
    for (int i = 0; !found && i < marks.items.m_nCount; ++i) {
      auto* c = static_cast<const tagUserContent*>(marks.items.GetAt(i));
      if (!c || c->contentType != m_nKind || Str(c->contentID) != m_contentId) continue;
      // With no chapter asked for, a bookmark in any chapter of the item matches.
      if (!m_chapterId.empty() && Str(c->chapterID) != m_chapterId) continue;
      found = c;
    }
    tagOpenPosition at{};
    // Declared outside the block below because the position record points into them and is used
    // after that block ends.
    std::u16string chapter, chapterName, time;
    if (found) {
      chapter = Str(found->chapterID);
      chapterName = Str(found->chapterName);
      time = Str(found->time);
      at = tagOpenPosition{OrNull(m_contentId), m_nKind, OrNull(m_contentName), OrNull(chapter), OrNull(chapterName),
                           found->position, OrNull(time)};
    }
    // Without a match, null is passed and the local bookmark decides. If no downloaded copy opens,
    // a comic is fetched from the portal; a magazine stops here.
    if (!OpenLocalCopy(1, found ? &at : nullptr, 1) && m_nKind == EContent_Comic) {
      if (found && !chapter.empty()) m_chapterId = chapter;
      DownloadComicChapter();
    }
  }
  // The match points into this list, so both lists are released only at the end, on the failed
  // path as well.
  ReleaseSystemBookmarkList(&marks);
  ReleaseUserContentList(&users);
}
