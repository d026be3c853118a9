// The user's lists kept by the portal: system bookmarks (reading positions), the items with user
// bookmarks, favourites and update bookings, all read by one family of readers.
#pragma once

#include "core/ptr_array.h"
#include "portal/chapter_replies.h"

class CXmlDocument;
class CXmlElement;

// One content item of a user list; each list fills the fields it carries.
struct tagUserContent {
  char16_t* contentID;
  char16_t* contentName;
  int contentType;
  char16_t* bigLogo;
  char16_t* smallLogo;
  char16_t* bookmarkID;
  char16_t* chapterID;
  char16_t* chapterName;
  int position;
  char16_t* authorName;
  int isSerial;
  char16_t* time;
  int isUpdate;
  int chapterTotalTime;
};

struct tagSystemBookmarkList {
  int totalRecordCount;
  CPtrArray items;  // tagUserContent
};

struct tagUserContentItem {
  tagUserContent* content;
  tagLastestChapter* lastestChapter;  // chapterID and chapterName; null when the item has none
  CPtrArray bookmarks;                // tagBookmark
};

// The user-bookmark list, or the favourites or the update bookings when the caller sets that flag.
struct tagUserContentList {
  int isFavorite;
  int isSubscription;
  int totalRecordCount;
  CPtrArray items;  // tagUserContentItem
};

void InitSystemBookmarkList(tagSystemBookmarkList* record);
void ClearSystemBookmarkList(tagSystemBookmarkList* record);
void ReleaseSystemBookmarkList(tagSystemBookmarkList* record);
int ReadGetSystemBookmarkRsp(tagSystemBookmarkList* record, const char16_t* text, int length);
int ParseGetSystemBookmarkRsp(const void* bytes, int length, tagSystemBookmarkList* record);

void InitUserContentList(tagUserContentList* record);
void ClearUserContentList(tagUserContentList* record);
void ReleaseUserContentList(tagUserContentList* record);
// Looks for GetFavoriteRsp when isFavorite is set, else GetSubscriptionListRsp when isSubscription is
// set, else GetUserBookmarkRsp.
int ReadGetUserBookmarkRsp(tagUserContentList* record, const char16_t* text, int length);
int ParseGetUserBookmarkRsp(const void* bytes, int length, tagUserContentList* record);
int ParseGetFavoriteRsp(const void* bytes, int length, tagUserContentList* record);
int ParseGetSubscriptionListRsp(const void* bytes, int length, tagUserContentList* record);

// Read the total and the items of a list element into a cleared record.
void ReadSystemBookmarks(const CXmlDocument* document, const CXmlElement* element, tagSystemBookmarkList* list);
void ReadUserContents(const CXmlDocument* document, const CXmlElement* element, tagUserContentList* list);

void ReleaseUserContent(tagUserContent* record, int freeSelf);
void ReleaseUserContentItem(tagUserContentItem* item, int freeSelf);
