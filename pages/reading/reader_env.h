// What the reading pages need of the application: the main request channel (the community commands
// and the chapter lists), the second one (system bookmarks, which must not cancel what the page
// asked), and the opening of an online chapter, which the online reading provides. The application
// fills it at start; tests fill it with their own channels.
#pragma once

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

struct tagReaderEnv {
  CPortalChannel* channel = nullptr;
  CPortalChannel* channel2 = nullptr;
  // Opens an online chapter for reading; while it is absent the catalogue says the road is not built.
  void (*pfnOpenOnlineChapter)(CAppFrame* frame, const tagOnlineChapterRequest& request) = nullptr;
};

tagReaderEnv& ReaderEnv();
