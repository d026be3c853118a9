// The downloadContent question and the hand-over of its answer to the bookshelf.
#include "pages/personal/download_starter.h"

#include <string>

#include "app/reader_app.h"
#include "pages/catalog/catalog_records.h"
#include "pages/personal/download_task.h"
#include "pages/personal/personal_env.h"
#include "portal/order_replies.h"
#include "portal/portal_channel.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace {

// Keeps the id and name between the question and its answer, because the answer's handler takes
// them from here and not from the reply.
class CDownloadStarter : public IPortalListener {
 public:
  std::u16string contentId, contentName;
  int contentType = 1;

  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t*) override {
    if (requestType != RT_DOWNLOAD_CONTENT) return;
    // Lets go of the channel before the result is checked, so a failed answer releases it too. A
    // listener set by someone else in the meantime is left in place.
    if (channel && channel->m_pListener == this) channel->SetListener(nullptr);
    if (event != 13 || !channel || channel->GetResultCode() != 0) return;
    tagDownloadInfo info{};
    if (ParseDownloadContentRsp(data, length, &info) == 1 && info.url) {
      // The request borrows its texts from info and from this object, so ShowPage has to run
      // before ReleaseDownloadInfo below.
      tagDownloadRequest r{};
      r.tabKey = 2;
      r.subTab = 1;
      r.size = info.size;
      r.url = info.url;
      r.contentName = contentName.c_str();
      r.contentID = contentId.c_str();
      r.fileKind = info.mimeType;
      r.transactionId = info.transactionId;
      CReaderApp* app = GetReaderApp();
      CPageManager* manager = app ? app->GetPageManager() : nullptr;
      if (manager) manager->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&r), 0);
    }
    // Reached whether or not the answer could be parsed, so partly filled texts are freed as well.
    ReleaseDownloadInfo(&info, 0);
  }
};

CDownloadStarter g_starter;

}  // namespace

void StartContentDownload(const tagLastReadRequest* request, int) {
  CPortalChannel* channel = PersonalChannel();
  if (!request || !request->contentID || !channel) return;
  // Copied because the caller's request need not live until the answer arrives.
  g_starter.contentId = request->contentID;
  g_starter.contentName = request->contentName ? request->contentName : u"";
  g_starter.contentType = request->contentType;
  channel->DownloadContent(&g_starter, request->contentID, nullptr, nullptr, request->contentType, 0, 1, 1);
}
