// Showing a comic chapter from its getChapterInfo answer.
#include "pages/comic/comic_opener.h"

#include <new>
#include <string>

#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "ui/framework/app_frame.h"
#include "pages/catalog/catalog_records.h"
#include "pages/comic/comic_reading_page.h"
#include "portal/chapter_replies.h"
#include "portal/portal_channel.h"
#include "ui/framework/container_widget.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

// Turns a chapter reply into an open comic. The reply is parsed into a new tagChapterInfo, and a
// record of borrowed texts carries it either to the view already on screen or to a new page
// through ShowPage. It returns 0 when the reply cannot be parsed, names no web address or the page
// cannot be made, and then frees the chapter data itself.
int ShowComicChapterReply(CPageManager* manager, const void* data, int length, const char16_t* contentId,
                          const char16_t* contentName, int startPage, int ordered) {
  if (!manager) return 0;
  tagChapterInfo* info = new (std::nothrow) tagChapterInfo;
  if (!info) return 0;
  InitChapterInfo(info);
  // The portal names a web address; a device path from a reply would open the phone's own files.
  if (!ParseGetChapterInfoRsp(data, length, info) || !info->content ||
      std::u16string(info->content).find(u"http://") == std::u16string::npos ||
      !manager->CanCreatePage(EPage_ComicReading)) {
    ReleaseChapterInfo(info);
    delete info;
    return 0;
  }
  const tagChapterItem* chapter = info->chapterInfo;
  // On success the chapter data passes to the view, which frees it later; it must not be released
  // here. The other texts are only borrowed, so the view has to copy them.
  tagReadingOpenRecord record{contentId,
                              info->content,
                              chapter ? chapter->chapterID : nullptr,
                              startPage,
                              contentName,
                              chapter ? chapter->chapterName : nullptr,
                              ordered,
                              info};
  CContainerWidget* current = manager->GetCurrentPage();
  if (current && current->GetPageId() == EPage_ComicReading) {
    // The comic on screen gives way to the chapter in place.
    CComicView* view = static_cast<CComicPage*>(current)->GetComicView();
    if (view) {
      // The old engine is closed before the view takes the new record.
      view->CloseContent();
      view->HideEndMenu();
      view->OnPageShow(&record);
      return 1;
    }
  }
  manager->ShowPage(EPage_ComicReading, -1, reinterpret_cast<intptr_t>(&record), 0);
  return 1;
}
