// The fetch decision of online chapters over the chapter cache.
#include "book/chapter_fetch.h"

#include <vector>

#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"

// Serves a chapter part from its cached file, or from a preview beside it, and asks the portal
// only when neither can be used. The path built here is both the file looked for and the target
// handed to the channel, and an empty path stops the fetch. State between calls lives in the
// caller's fetch structure: the unfinished target, the product to order and the prefetch flag. The
// return value is 0 on every path, so results show only through the listener and those fields.
std::u16string ChapterPartFile(const char16_t* contentId, const char16_t* chapterId, int part) {
  CPortalApp* app = GetPortalApp();
  if (!app || !chapterId || part < 0) return std::u16string();
  return portal_support::ChapterCachePath(app->GetDataFolder(), contentId, chapterId, part, -1, 0);
}

namespace {

bool Exists(const std::u16string& path) { return !path.empty() && PalPathExists(path.c_str()); }

bool Empty(const std::u16string* s) { return !s || s->empty(); }

}  // namespace

int FetchChapter(CPortalChannel* channel, IPortalListener* listener, const char16_t* contentId,
                 const char16_t* chapterId, int charged, int sameFascicle, tagChapterFetch* fetch, int showReply,
                 int cancelPending) {
  if (!channel || !fetch) return 0;
  const std::u16string path = fetch->explicitPath ? std::u16string(fetch->explicitPath)
                                                  : ChapterPartFile(contentId, chapterId, fetch->partIndex);
  if (path.empty()) return 0;
  // The target of an unfinished earlier fetch is incomplete: it goes.
  if (fetch->pendingTarget) {
    // This must come before the Exists check: if the unfinished target is this same path, the
    // partial file would otherwise be served as the chapter. An empty string means nothing is left
    // over.
    if (!fetch->pendingTarget->empty()) portal_support::DeleteFileAt(*fetch->pendingTarget);
    *fetch->pendingTarget = path;
  }
  // Without a noPreview pointer, previews are off.
  const int noPreview = fetch->noPreview ? *fetch->noPreview : 1;
  std::u16string deliver;
  bool preview = false;
  if (Exists(path)) {
    deliver = path;
  } else if (charged && fetch->pendingChapterId) {
    // The preview sits beside the full part, so part.xml would have part.xml.fchp. It is
    // considered only when the full part is missing.
    const std::u16string q = path + u".fchp";
    if (noPreview) {
      portal_support::DeleteFileAt(q);
    } else if (showReply && Exists(q)) {
      // Only a chapter to be shown uses its preview; a prefetch that found one has nothing to do.
      deliver = q;
      preview = true;
    }
  }
  if (deliver.empty()) {
    const std::u16string product = fetch->orderProductId ? *fetch->orderProductId : std::u16string();
    // The product id is used once: it is copied, then cleared, so a later call cannot order with
    // it again.
    if (fetch->orderProductId) fetch->orderProductId->clear();
    if (showReply) {
      if (!noPreview && !product.empty() && fetch->pendingChapterId) {
        channel->SubscribeContent2(listener, product.c_str(), contentId, chapterId, nullptr, nullptr,
                                   fetch->partIndex, path.c_str(), 1, cancelPending);
      } else {
        channel->GetChapterInfo2(listener, contentId, chapterId, fetch->partIndex, nullptr, 0, 0, path.c_str(), 1,
                                 cancelPending);
      }
    } else if (charged && !noPreview && sameFascicle) {
      const std::u16string q = path + u".fchp";
      // The download now writes the preview, so that is the file to delete if it stays unfinished.
      if (fetch->pendingTarget) *fetch->pendingTarget = q;
      if (Exists(q)) {
        // A preview already on the device is complete; clearing the target keeps the next call
        // from deleting it.
        if (fetch->pendingTarget) fetch->pendingTarget->clear();
      } else {
        channel->GetReloadChapterInfo(listener, contentId, chapterId, nullptr, 0, q.c_str(), 0, cancelPending);
      }
    } else {
      channel->GetChapterInfo2(listener, contentId, chapterId, fetch->partIndex, nullptr, 0, 0, path.c_str(), 0,
                               cancelPending);
    }
    return 0;
  }

  // Served from the device. A preview of a chapter to be bought holds the prefetch back while it is
  // shown, and the chapter is then ordered in the background.
  std::u16string product;
  std::u16string toOrder;
  // Both ids are copied before the listener runs, since the product id is cleared below and the
  // order is placed only afterwards.
  if (preview && charged && !Empty(fetch->orderProductId) && fetch->pendingChapterId) {
    product = *fetch->orderProductId;
    toOrder = fetch->pendingChapterId;
    if (fetch->prefetchAllowed) *fetch->prefetchAllowed = 0;
  }
  if (fetch->orderProductId) fetch->orderProductId->clear();
  // Keeps a result code left by an earlier request from being read with this file.
  channel->m_nResultCode = 0;
  std::vector<uint8_t> bytes;
  const bool read = portal_support::ReadFileBytes(deliver, &bytes);
  // The extra zero ends the text but is not counted: a 10-byte file is passed as 11 bytes with
  // length 10. A failed read passes null and 0.
  bytes.push_back(0);
  if (listener) {
    listener->OnPortalResponse(channel, EPortal_Reply, read ? bytes.data() : nullptr,
                               read ? static_cast<int>(bytes.size() - 1) : 0, RT_GET_CHAPTER_INFO2, deliver.c_str());
  }
  // Checked after the callback, so a listener that sets the flag back to nonzero also cancels the
  // background order.
  if (!fetch->prefetchAllowed || *fetch->prefetchAllowed) return 0;
  fetch->previewDelivered = 1;
  // toOrder is empty unless a preview was served with a product id, and it must match the chapter
  // requested.
  if (chapterId && toOrder == chapterId) {
    channel->SubscribeContent2(listener, product.c_str(), contentId, chapterId, nullptr, nullptr, -1, nullptr, 0,
                               cancelPending);
  }
  *fetch->prefetchAllowed = 1;
  return 0;
}
