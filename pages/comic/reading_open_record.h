// What the comic reading page (and the magazine reading page) is shown with. The texts are borrowed
// for the duration of the show; the chapter information record is handed over to the page.
#pragma once

struct tagChapterInfo;

struct tagReadingOpenRecord {
  const char16_t* contentId;
  const char16_t* location;     // a device file, or a web address when it holds "http://"
  const char16_t* chapterId;
  int startPage;                // 1-based; 0 and 1 both open the first page
  const char16_t* contentName;
  const char16_t* chapterName;
  int ordered;                  // non-zero when the content was just bought
  tagChapterInfo* chapterInfo;  // or null; the page owns it from now on
};
