// Reply records shared by several replies: the bookmark record and the channel and catalogue tree.
#pragma once

#include "core/PtrArray.h"

// A bookmark or reading position; each reader fills the fields its reply carries.
struct tagBookmark {
  char16_t* bookmarkID;
  char16_t* contentID;
  int contentType;
  char16_t* contentName;
  char16_t* chapterID;
  char16_t* chapterName;
  int position;
  char16_t* time;
  char16_t* smallLogo;
  int isUpdate;
  int chapterTotalTime;
};
// Frees the bookmark's texts and zeroes it.
void ClearBookmark(tagBookmark* bookmark);

struct tagChildCatalog {
  char16_t* catalogID;
  char16_t* catalogName;
  char16_t* catalogType;
  int isInCatalog;
  char16_t* image;
};

struct tagCatalogInfo {
  char16_t* catalogID;
  char16_t* catalogName;
  char16_t* catalogType;
  char16_t* image;
  int isRecommend;
  int hasChildCatalog;
  CPtrArray children;  // tagChildCatalog
};

struct tagChannelInfo {
  char16_t* channelID;
  char16_t* channelName;
  CPtrArray catalogs;  // tagCatalogInfo
};

// The channel and catalogue tree.
struct tagCatalogList {
  char16_t* timestamp;
  CPtrArray channels;  // tagChannelInfo
};

void InitTitledList(tagCatalogList* list);
void ClearCatalogList(tagCatalogList* list);
void ReleaseCatalogList(tagCatalogList* list);
// Reads a GetCatalogListRsp (or GetCatalogList) reply; with embedded set the document element is
// itself the catalogue list element. 0 when the text does not parse or the element is missing.
int ReadGetCatalogListRsp(tagCatalogList* list, const char16_t* text, int length, int embedded);
