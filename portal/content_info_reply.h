// The content information reply: everything the detail pages show about one book, comic or
// magazine, with its catalogue, series, related blocks and first comments; also the comment record
// and list reader shared with the comment list reply.
#pragma once

#include "core/ptr_array.h"
#include "portal/reply_pool.h"
#include "portal/chapter_replies.h"

// A content item's id and name.
struct tagContentRef {
  char16_t* contentID;
  char16_t* contentName;
};

// A name and value pair.
struct tagNameValue {
  char16_t* name;
  char16_t* value;
};

// One other item of the series.
struct tagSerialContentItem {
  char16_t* text;  // the item element's own character data
  char16_t* contentID;
  char16_t* contentName;
  int isLastest;
};

// A related-content block.
struct tagContentBlock {
  char16_t* blockName;
  int isMore;
  CPtrArray contents;      // tagContentRef
  CPtrArray* parameters;   // tagNameValue; null when the block has no parameter list
};

// One comment.
struct tagCommentInfo {
  char16_t* commentID;
  char16_t* fromUser;
  char16_t* nickName;
  char16_t* time;
  char16_t* content;
  int flowerValue;
  int eggValue;
  int order;
  int isTop;
  int isCream;
};

struct tagContentInfo {
  char16_t* contentID;
  char16_t* contentName;
  char16_t* authorID;
  char16_t* authorName;
  char16_t* serialID;
  char16_t* serialName;
  char16_t* description;
  char16_t* longDescription;
  int count;
  int contentType;
  char16_t* bigLogo;
  char16_t* smallLogo;
  char16_t* mark;
  int clickValue;
  int subscriptionValue;
  int commentValue;
  int recommendedValue;
  int flowerValue;
  int favoriteValue;
  int readerValue;
  int listenerValue;
  int totalTime;
  char16_t* speaker;
  int canDownload;
  int isSerial;
  int canBookUpdate;
  int isFinished;
  int isUpdate;
  char16_t* publisher;
  char16_t* isbn;
  char16_t* validity;
  char16_t* infomation;
  char16_t* chargeMode;
  char16_t* chargeDesc;
  char16_t* fascicleDesc;
  tagLastestChapter* lastestChapter;
  int totalChapterCount;
  CPtrArray volumes;         // tagVolumnInfo
  int serialContentCount;
  int serialIsMore;
  CPtrArray serialContents;  // tagSerialContentItem
  CPtrArray blocks;          // tagContentBlock
  CPtrArray comments;        // tagCommentInfo
};

void InitContentInfo(tagContentInfo* record);
void ClearContentInfo(tagContentInfo* record);
void ReleaseContentInfo(tagContentInfo* record);
// Frees whatever item storage the four lists still hold.
void FreeContentInfoLists(tagContentInfo* record);
int ReadGetContentInfoRsp(tagContentInfo* record, const char16_t* text, int length);
int ParseGetContentInfoRsp(const void* bytes, int length, tagContentInfo* record);

// List readers: one item per child of the list element.
// With a pool, the comments and their texts are carved from it.
void ReadCommentList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* comments,
                     CReplyPool* pool = nullptr);
void ReadContentBlockList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* blocks);
void ReadBlockContentList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* contents);
void ReadNameValueList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* pairs);
// Only the children that have a contentID become series items.
void ReadSerialContentItems(const CXmlDocument* document, const CXmlElement* element, CPtrArray* items);

// Frees every comment of a list (FreeFiveStringItem) and empties it, keeping the storage.
void ClearCommentItems(CPtrArray* comments);
// Frees every pair of a list of tagNameValue or tagContentRef and empties it, keeping the storage.
void ClearTwoStringItems(CPtrArray* items);
void ReleaseContentBlock(tagContentBlock* block, int freeSelf);
