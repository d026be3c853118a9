// Showing a comic chapter the portal named: its getChapterInfo answer gives the address of the
// chapter's container, which the comic reading page (24) then streams. When that page is on screen
// already (an episode chosen in its end menu) the new chapter opens in place.
#pragma once

class CPageManager;

// Takes a reply to getChapterInfo for a comic and shows it; ordered: the chapter was bought just now
// (the comic page takes the order's ids). 1 when it was shown.
int ShowComicChapterReply(CPageManager* manager, const void* data, int length, const char16_t* contentId,
                          const char16_t* contentName, int startPage, int ordered = 0);
