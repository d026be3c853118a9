// The series, author and news replies of the catalogue pages.
#pragma once

#include "core/ptr_array.h"
#include "portal/catalog_replies.h"
#include "portal/content_info_reply.h"

struct tagSeriesItem {
  char16_t* contentID;
  char16_t* contentName;
  char16_t* bigLogo;
  char16_t* smallLogo;
  int isLastest;  // the newest item of the series
};

// The items of the series a content item belongs to, one page at a time.
struct tagSerialContentList {
  int totalRecordCount;
  CPtrArray items;  // tagSeriesItem
};

struct tagSerialContent {
  char16_t* serialID;
  char16_t* serialName;
  char16_t* description;
};

struct tagSerialInfo {
  int totalRecordCount;
  tagSerialContent serialContent;
  CPtrArray items;  // tagContentRef
};

struct tagAuthorInfo {
  char16_t* authorID;
  char16_t* authorName;
  CPtrArray properties;  // tagNameValue (property name and value)
  int totalRecordCount;
  CPtrArray items;       // tagContentRef: the author's works
};

struct tagNewsItem {
  char16_t* newsID;
  char16_t* newsName;
  char16_t* time;
  char16_t* image;
  char16_t* content;
};

struct tagNewsInfo {
  tagNewsItem* lastNewsInfo;  // the previous article: id and name only
  tagNewsItem* nextNewsInfo;  // the next article: id and name only
  tagNewsItem newsInfo;       // the article itself
};

void InitTitledList(tagSerialContentList* record);
void ClearSerialContentList(tagSerialContentList* record);
void ReleaseSerialContentList(tagSerialContentList* record);
int ReadGetSerialContentInfoRsp(tagSerialContentList* record, const char16_t* text, int length);
int ParseGetSerialContentInfoRsp(const void* bytes, int length, tagSerialContentList* record);

void InitSerialInfo(tagSerialInfo* record);
void ClearSerialInfo(tagSerialInfo* record);
void ReleaseSerialInfo(tagSerialInfo* record);
int ReadGetSerialInfoRsp(tagSerialInfo* record, const char16_t* text, int length);
int ParseGetSerialInfoRsp(const void* bytes, int length, tagSerialInfo* record);

void InitAuthorInfo(tagAuthorInfo* record);
void ClearAuthorInfo(tagAuthorInfo* record);
void ReleaseAuthorInfo(tagAuthorInfo* record);
int ReadGetAuthorInfoRsp(tagAuthorInfo* record, const char16_t* text, int length);
int ParseGetAuthorInfoRsp(const void* bytes, int length, tagAuthorInfo* record);

void InitNewsInfo(tagNewsInfo* record);
void ReleaseNewsInfo(tagNewsInfo* record);
void ReleaseNewsItem(tagNewsItem* item, int freeSelf);
int ReadGetNewsInfoRsp(tagNewsInfo* record, const char16_t* text, int length);
int ParseGetNewsInfoRsp(const void* bytes, int length, tagNewsInfo* record);
