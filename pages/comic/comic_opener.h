// Opening a comic chapter from the catalogue: the chapter's information (getChapterInfo) names the
// address of its container, which the comic reading page (24) then streams. When that page is on
// screen already (an episode chosen in its end menu) the new chapter opens in place.
#pragma once

class CPageManager;
struct tagLastReadRequest;

// chapterId null: the chapter the portal gives for the comic (its first, or the reader's last one).
void OpenComicChapter(CPageManager* manager, const char16_t* contentId, const char16_t* contentName,
                      const char16_t* chapterId, int startPage);
// The catalogue's content opener: comics open as above, at the request's page; other kinds of content
// are not read here yet ("不支持的操作").
void OpenCatalogContent(const tagLastReadRequest* request, int whatCode);
// Takes a reply to getChapterInfo for a comic and shows it; 1 when it was shown.
int ShowComicChapterReply(CPageManager* manager, const void* data, int length, const char16_t* contentId,
                          const char16_t* contentName, int startPage);
