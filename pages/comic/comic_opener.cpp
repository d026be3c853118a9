// The comic opener: one request in flight at a time, answered on the main channel.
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

namespace {

class CComicOpener : public IPortalListener {
 public:
  CPageManager* manager = nullptr;
  std::u16string contentId, contentName;
  int startPage = 0;

  void OnPortalResponse(CPortalChannel*, int event, const void* data, int length, int requestType,
                        const char16_t*) override {
    if (requestType != RT_GET_CHAPTER_INFO || event != EPortal_Reply) return;
    if (!ShowComicChapterReply(manager, data, length, contentId.c_str(), contentName.c_str(), startPage)) {
      IReaderServices* app = GetReaderServices();
      if (app) app->ShowTimedMessage(nullptr, nullptr, u"数据错误", nullptr, nullptr, 3000);
    }
  }
};

CComicOpener g_opener;

}  // namespace

int ShowComicChapterReply(CPageManager* manager, const void* data, int length, const char16_t* contentId,
                          const char16_t* contentName, int startPage) {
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
  tagReadingOpenRecord record{contentId,
                              info->content,
                              chapter ? chapter->chapterID : nullptr,
                              startPage,
                              contentName,
                              chapter ? chapter->chapterName : nullptr,
                              0,
                              info};
  CContainerWidget* current = manager->GetCurrentPage();
  if (current && current->GetPageId() == EPage_ComicReading) {
    // The comic on screen gives way to the chapter in place.
    CComicView* view = static_cast<CComicPage*>(current)->GetComicView();
    if (view) {
      view->CloseContent();
      view->HideEndMenu();
      view->OnPageShow(&record);
      return 1;
    }
  }
  manager->ShowPage(EPage_ComicReading, -1, reinterpret_cast<intptr_t>(&record), 0);
  return 1;
}

void OpenComicChapter(CPageManager* manager, const char16_t* contentId, const char16_t* contentName,
                      const char16_t* chapterId, int startPage) {
  IReaderServices* app = GetReaderServices();
  CPortalChannel* channel = app ? app->Channel(1) : nullptr;
  if (!channel || !contentId || !manager) return;
  g_opener.manager = manager;
  g_opener.contentId = contentId;
  g_opener.contentName = contentName ? contentName : u"";
  g_opener.startPage = startPage;
  channel->SetListener(&g_opener);
  channel->DownloadContent(&g_opener, contentId, nullptr, chapterId, 2, 1, 1, 1);
}

void OpenCatalogContent(const tagLastReadRequest* request, int) {
  IReaderServices* app = GetReaderServices();
  CPageManager* manager = app ? app->AppFrame()->GetPageManager() : nullptr;
  if (!request || request->contentType != 2) {
    if (app) ShowUnsupportedOperation(app->AppFrame());
    return;
  }
  OpenComicChapter(manager, request->contentID, request->contentName, request->chapterID, request->position);
}
