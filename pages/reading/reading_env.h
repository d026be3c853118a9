// What the reading pages and the content opener need of the application: the request channels (the
// main one for chapters, chapter lists and the menu commands; the second for system bookmarks, which
// must not cancel what the page asked), the frame whose page manager shows pages, the opening of an
// online chapter, and the few links to pages that live in folders above this
// one (the chapter catalogue, the content download). The application fills it at start; tests fill it
// with their own channel and frame. A link left null makes its road answer "不支持的操作".
#pragma once
#include <cstdint>

class CAppFrame;
class CPortalChannel;

// A chapter of an online book (or of a comic) chosen in the chapter catalogue.
struct tagOnlineChapterRequest {
  const char16_t* contentId;
  const char16_t* bookName;
  const char16_t* chapterId;
  const char16_t* chapterName;
  int position;     // character offset in the chapter
  int contentKind;  // 1 book, 2 comic
  int choice;       // the part of the row tapped: 0 read, 1 the row's second part (a comic's download)
};

// What the chapter catalogue page is opened with.
struct tagCatalogOpenArgs {
  const char16_t* bookName;
  const char16_t* contentId;
  const char16_t* file;        // a stored getChapterList reply (online) or the downloaded book
  int contentKind;             // 1 book, 2 comic
  int online;                  // 1 online, 0 downloaded
  const char16_t* chapterId;   // the reading position to offer, or null
  const char16_t* chapterName;
  int position;
};

struct tagReadingEnv {
  CPortalChannel* channel = nullptr;        // the main channel: chapters, menu commands, the opener
  CPortalChannel* secondChannel = nullptr;  // system bookmarks (null: the main channel)
  CAppFrame* frame = nullptr;               // its page manager shows the pages
  // Opens an online chapter for reading (the online reading provides it); while it is absent the
  // catalogue says the road is not built.
  void (*pfnOpenOnlineChapter)(CAppFrame* frame, const tagOnlineChapterRequest& request) = nullptr;
  // Opens the chapter catalogue page (id 6); goBack: return to the catalogue below instead.
  void (*pfnOpenChapterCatalog)(const tagCatalogOpenArgs* args, int goBack) = nullptr;
  // Gives the chapter catalogue page the reading position saved on leaving the reading, for its
  // "最近阅读:" row (null: the catalogue's own SetCatalogReadingPosition).
  void (*pfnRememberReadingPosition)(const char16_t* contentId, const char16_t* chapterId,
                                     const char16_t* chapterName, int position) = nullptr;
  // Shows the fee page for an answer that asks for an order (requester: the page that asked); while
  // absent the page is shown with the reader's own record (tagReaderFeeArgs). The application always
  // sets it: its fee page reads a record of its own.
  void (*pfnShowFeePage)(const struct tagReaderFeeArgs* args, int requesterPageId) = nullptr;
  // Hands a downloadContent answer (a comic chapter's getChapterInfo answer when chapterOnly) to the
  // download queue or the comic page; 1 when it was taken.
  // position: the page a comic chapter opens at.
  int (*pfnStartContentDownload)(const void* data, int length, const struct tagContentItem* item, int kind,
                                 int chapterOnly, int position) = nullptr;
  // The user's update reminder mode: 1 while the portal has not confirmed it (the settings then ask
  // for the user's information first); storing takes the mode of a getUserInfo answer.
  int (*pfnUpdateTypePending)() = nullptr;
  void (*pfnStoreUserInfo)(const void* data, int length) = nullptr;
  // Opens the downloaded copy of a comic chapter (kind 2) or a magazine (kind 3) from its file.
  void (*pfnOpenDownloadedCopy)(int kind, const struct tagOpenPosition* at, const char16_t* file) = nullptr;
};

tagReadingEnv& ReadingEnv();

// The records that the reader hands to pages of other folders; each has the layout of that page's
// own opening record.
struct tagReaderReplyArgs {  // page 10: a getContentInfo reply
  const void* data;
  int length;
  const char16_t* file;
};
struct tagReaderRemarkArgs {  // page 44: the first page of comments
  const char16_t* contentID;
  const void* data;
  int length;
};
struct tagReaderRecommendArgs {  // page 3: recommend a book or one of its chapters
  const char16_t* contentID;
  const char16_t* chapterID;
};
struct tagReaderDonateArgs {  // page 55: present a book
  const char16_t* description;
  const char16_t* contentID;
};
struct tagReaderCountMessage {  // sent to page 10 after a favourite (51) or a flower (76)
  const char16_t* contentID;
  const char16_t* countText;
};
struct tagReaderSearchArgs {  // page 9: the hot search words
  int mode;
  const void* localList;
  int hotFlag;
  const char16_t* keyword;
  const char16_t* typeText;
  int fieldType;
  const void* data;
  int length;
};
struct tagReaderRecommendBooksArgs {  // page 31: recommended books (the block pages' record)
  const char16_t* title;
  const void* data;
  int length;
  const char16_t* file;
  int flag;
  const char16_t* contentID;
  const char16_t* blockId = nullptr;      // the page reads these too: none from the reader
  const char16_t* catalogId = nullptr;
  const char16_t* catalogName = nullptr;
};
// Page 29 (the fee page) opened when the service asks for an order (result 2016) before a chapter or
// a download can be had; data is the reply with the order offer.
struct tagReaderFeeArgs {
  int online;                 // 1: reading online
  int contentKind;            // 1 book, 2 comic, 3 magazine
  const char16_t* contentId;
  const char16_t* bookName;
  const char16_t* chapterId;
  int position;
  const void* data;           // the reply holding the order offer, or null
  int length;
  int chapterOnly;            // one comic chapter asked for reading (not the download queue)
  const char16_t* chapterName;
  const char16_t* coverUrl;
  const char16_t* authorName;
  const char16_t* authorId;
  const char16_t* description;
};
