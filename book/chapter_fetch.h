// The fetch decision of online chapters: a part of a chapter is served from the chapter cache
// (<data folder>\readol\<content id>\<chapter id>_<part>.dat), or from the preview of a charged
// chapter (the same name with ".fchp"), or asked of the portal: getChapterInfo2 for a part, the
// preview getReloadChapterInfo while the chapter before it is read, subscribeContent2 to order a part
// of a chapter bought with a product id. A cached file is handed to the listener at once, as if it had
// just arrived (event 13, request type 32).
#pragma once
#include <string>

class CPortalChannel;
class IPortalListener;

// One fetch; the pointers address the reader page's own state, which the fetch reads and updates.
struct tagChapterFetch {
  int partIndex = 0;                          // the part to fetch
  const char16_t* pendingChapterId = nullptr; // the chapter a navigation or an order waits for
  std::u16string* orderProductId = nullptr;   // product to order with (read, then cleared)
  std::u16string* pendingTarget = nullptr;    // target file of the request in flight
  const char16_t* explicitPath = nullptr;     // the part file to use; null: the cache file of partIndex
  int* noPreview = nullptr;                   // previews are neither used nor fetched
  int* prefetchAllowed = nullptr;             // cleared while a preview is delivered for an order
  int previewDelivered = 0;                   // out: a preview was shown and the chapter ordered
};

// charged: the chapter's charge mode when it is neither 0 nor 1, else 0. sameFascicle: 0 when the
// chapter lies in another fascicle than the one on screen. showReply: 1 for a chapter to be shown,
// 0 for a prefetch. Returns 0.
int FetchChapter(CPortalChannel* channel, IPortalListener* listener, const char16_t* contentId,
                 const char16_t* chapterId, int charged, int sameFascicle, tagChapterFetch* fetch, int showReply,
                 int cancelPending);

// The cache file of part n of a chapter (creating the folders), "" for ids that may not name a file.
std::u16string ChapterPartFile(const char16_t* contentId, const char16_t* chapterId, int part);
