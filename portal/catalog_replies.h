// The catalogue side of the portal: the channel and catalogue tree, the blocks a catalogue page is
// made of, a catalogue's paged content list, the rank choices and one page of a ranking.
#pragma once

#include "core/ptr_array.h"
#include "portal/reply_pool.h"
#include "core/wide_string.h"

class COrvoImage;
class CXmlElement;

// ----- Blocks ----------------------------------------------------------------------------------

// One parameter of a block or of a block's content item. The block views attach a picture here;
// ownsImage says whether releasing the parameter deletes it (0 for shared skin pictures).
struct tagBlockParameter {
  char16_t* text;
  char16_t* name;
  char16_t* value;
  char16_t* updateTime;
  COrvoImage* image;
  int ownsImage;
};

// One content item of a block with its parameters (tagBlockParameter).
struct tagBlockContent {
  char16_t* contentID;
  CPtrArray parameters;
};

// One block: a typed group of content items with parameters.
struct tagBlockInfo {
  char16_t* text;
  char16_t* blockID;
  char16_t* blockType;
  char16_t* blockName;
  int isMore;
  char16_t* catalogId;
  CPtrArray contents;    // tagBlockContent
  CPtrArray parameters;  // tagBlockParameter
};

// Exactly count block pointers, one per child of the block list; an entry is null when its block
// could not be allocated.
struct tagBlockArray {
  int count;
  tagBlockInfo** items;
};

struct tagBlockList {
  int totalRecordCount;
  char16_t* catalogType;
  tagBlockArray* blocks;  // null until a block list is read
};

void InitBlockList(tagBlockList* record);
void ClearBlockList(tagBlockList* record);
void ReleaseBlockList(tagBlockList* record);
void ReleaseBlock(tagBlockInfo* block);
void ReleaseBlockParameter(tagBlockParameter* parameter);
// The value of the first parameter of that exact name, or null.
const char16_t* FindBlockParameter(const tagBlockContent* content, const char16_t* name);
int ReadGetCatalogInfoRsp(tagBlockList* record, const char16_t* text, int length);
int ReadGetBlockContentRsp(tagBlockList* record, const char16_t* text, int length);
int ReadGetBookRecommendInfoRsp(tagBlockList* record, const char16_t* text, int length);
int ParseGetCatalogInfoRsp(const void* bytes, int length, tagBlockList* record);
int ParseGetBlockContentRsp(const void* bytes, int length, tagBlockList* record);
int ParseGetBookRecommendInfoRsp(const void* bytes, int length, tagBlockList* record);

// ----- Channel and catalogue tree --------------------------------------------------------------

struct tagChildCatalog {
  char16_t* catalogID;
  char16_t* catalogName;
  char16_t* catalogType;
  int isInCatalog;  // set unless the portal says "TRUE": the portal's own inverted sense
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

struct tagCatalogList {
  char16_t* timestamp;
  CPtrArray channels;  // tagChannelInfo
};

void InitTitledList(tagCatalogList* list);
void ClearCatalogList(tagCatalogList* list);
void ReleaseCatalogList(tagCatalogList* list);
// Reads a GetCatalogList (or GetCatalogListRsp) element under the document element; with embedded
// set the document element is itself the catalogue list element. 0 when the text does not parse or
// the element is missing.
int ReadGetCatalogListRsp(tagCatalogList* list, const char16_t* text, int length, int embedded);
int ParseGetCatalogListRsp(const void* bytes, int length, tagCatalogList* list);

// ----- Catalogue content -----------------------------------------------------------------------

struct tagCatalogContentItem {
  char16_t* contentID;
  char16_t* contentName;
  char16_t* recommend;
  int image;
};

struct tagCatalogContent {
  char16_t* description;
  int catalogType;
  int isOrder;
  int totalRecordCount;
  CPtrArray contents;  // tagCatalogContentItem
  // Storage of the items and their texts when the reader pooled them (freed whole by the clear and
  // release functions), else null: the items are then freed one by one.
  CReplyPool* pool;
};

void InitCatalogContent(tagCatalogContent* record);
void ClearCatalogContent(tagCatalogContent* record);
void ReleaseCatalogContent(tagCatalogContent* record);
int ReadGetCatalogContentRsp(tagCatalogContent* record, const char16_t* text, int length);
int ParseGetCatalogContentRsp(const void* bytes, int length, tagCatalogContent* record);

// ----- Ranks -----------------------------------------------------------------------------------

struct tagRankInfo {
  int catalogID;
  int rankType;
  char16_t* rankName;
};

struct tagRankTime {
  int rankTimeID;
  char16_t* rankTimeName;
};

struct tagRankTypeList {
  CPtrArray ranks;      // tagRankInfo
  CPtrArray rankTimes;  // tagRankTime
};

struct tagRankContent {
  char16_t* contentID;
  char16_t* contentName;
  char16_t* rankValue;
  char16_t* updateTime;
};

struct tagRankContentList {
  int totalRecordCount;
  CPtrArray contents;  // tagRankContent
};

// An entry of the rank browsing view's own lists.
struct tagRankItem {
  CWideString value;
  char16_t* text;
};

void InitListPair(tagRankTypeList* record);
void ReleaseRankTypeList(tagRankTypeList* record);
int ReadGetRankTypeRsp(tagRankTypeList* record, const char16_t* text, int length);
int ParseGetRankTypeRsp(const void* bytes, int length, tagRankTypeList* record);
// The rank types of getRankType2 come in the same reply element.
int ParseGetRankType2Rsp(const void* bytes, int length, tagRankTypeList* record);

void InitRankContentList(tagRankContentList* record);
void ReleaseRankContentList(tagRankContentList* record);
int ReadGetSpecifiedRankRsp(tagRankContentList* record, const char16_t* text, int length);
int ParseGetSpecifiedRankRsp(const void* bytes, int length, tagRankContentList* record);

// Frees every tagRankItem of the list and the list's storage.
void ReleaseRankItemList(CPtrArray* list);
