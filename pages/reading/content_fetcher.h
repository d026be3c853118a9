// The content opener: the one way pages open a book, a comic or a magazine for reading. A page calls
// CContentFetcher::OpenContent with the item and a what-code; the opener asks the portal what it
// needs (the chapter list, a chapter, a download, the bookmarks, the user information) on the main
// channel, or uses the downloaded copy, and ends by showing the page that reads it.
//
// What-codes: 7 user information then the settings page; 25 the chapter list then the chapter
// catalogue; 29 the hot search words then the search page; 32 fetch a chapter and read it (ordering
// it first when it is charged and a product id is given); 38 download a chapter or an issue; 48 open
// at a bookmark (the local copy when there is one); 96 open with the newest bookmark; 97 the local copy.
//
// A detail page's "read" button: OpenContent(&item, 25, 1, 1, 1, nullptr, nullptr, nullptr, nullptr, 0)
// with contentID and contentName set. Reading one chapter: OpenOnlineChapter (reader_page.h).
#pragma once

#include <string>

#include "portal/portal_channel.h"
#include "ui/controls/message_box.h"

struct tagContentItem {
  const char16_t* smallLogo;
  const char16_t* contentName;
  const char16_t* authorName;
  const char16_t* authorID;
  const char16_t* contentID;
  const char16_t* description;
  const char16_t* chapterID;
  const char16_t* chapterName;
};

// A reading position handed in by a page or built from a bookmark.
struct tagOpenPosition {
  const char16_t* contentID;
  int contentKind;
  const char16_t* contentName;
  const char16_t* chapterID;
  const char16_t* chapterName;
  int position;          // character offset, or page order for comics and magazines
  const char16_t* time;  // when the bookmark was made, or null
};

enum TContentKind { EContent_Book = 1, EContent_Comic = 2, EContent_Magazine = 3 };

class CContentFetcher : public IPortalListener, public IDialogListener {
 public:
  // The one opener, over ReadingEnv's main channel (made on first use).
  static CContentFetcher* Instance();
  // Drops the opener (tests, and the application's end).
  static void Reset();

  // online: read online (for a comic chapter: read it, not queue its download); free: nothing to
  // order first (else productId orders it); catalogId and pageOrder go with the order; the order
  // listener gets the answers of subscribeContent2 and subscribeContent3; orderRequester is the page an
  // order made on the fee page returns to (-1: none). Returns 1 when something was started.
  static int OpenContent(const tagContentItem* item, int what, int online, int kind, int free,
                         const tagOpenPosition* position, IPortalListener* orderListener, const char16_t* productId,
                         const char16_t* catalogId, int pageOrder, int orderRequester = -1);
  // A listener that goes away: no order answer is handed to it any more.
  static void ForgetOrderListener(IPortalListener* listener);

  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;

  // The answer to "the magazine was deleted, download it again?": yes opens its detail page.
  void OnDialogResult(CWidget* dialog, int result) override;

  // Opens the downloaded copy (check: 0 when it is missing); 1 when a page was opened.
  int OpenLocalCopy(int check, const tagOpenPosition* position, int useLocal);

 private:
  int Open(const tagContentItem* item, int what, int online, int kind, int free, const tagOpenPosition* position,
           IPortalListener* orderListener, const char16_t* productId, const char16_t* catalogId, int pageOrder,
           int orderRequester);
  void OpenReader(const char16_t* file, int online, const char16_t* chapterId, int position);
  int OpenFeePage(const void* data, int length, int chapterOnly);
  CPortalChannel* Channel() const;
  void AskMagazineAgain();
  int DownloadComicChapter();
  void OnBookmarkReply(const void* data, int length);

  std::u16string m_contentId, m_contentName, m_chapterId, m_chapterName;
  std::u16string m_cover, m_authorName, m_authorId, m_description;
  int m_bOnline = 0;
  int m_nKind = EContent_Book;
  int m_bFree = 1;
  int m_bLocalFallback = 0;
  int m_nPosition = 0;
  int m_bHasPosition = 0;
  IPortalListener* m_pOrderListener = nullptr;
  int m_nOrderRequester = -1;
};

// The downloaded copy of a content item: its file when its download is complete; "" otherwise.
std::u16string ReadDownloadedBookPath(const char16_t* contentId);
