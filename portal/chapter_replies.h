// Chapter records shared by several replies (a chapter, a book's latest chapter, a volume, a
// bookmark) and the chapter information and chapter list replies that carry them.
#pragma once

#include "core/ptr_array.h"

class CXmlDocument;
class CXmlElement;

// One chapter. Items of a volume's chapter list carry only the id, the name and the type.
struct tagChapterItem {
  int orderNum;
  char16_t* chapterID;
  char16_t* chapterName;
  int type;
  char16_t* productId;
  int chargeMode;
};

// The latest chapter of a book (named after the portal's element).
struct tagLastestChapter {
  char16_t* chapterID;
  char16_t* chapterName;
  char16_t* volumnName;
  char16_t* updateTime;
};

// One volume with its chapters (tagChapterItem).
struct tagVolumnInfo {
  char16_t* volumnName;
  CPtrArray chapters;
};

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

// The reply to a chapter information request: the chapter, its neighbours and its content reference.
struct tagChapterInfo {
  tagChapterItem* chapterInfo;
  tagChapterItem* prevChapter;
  tagChapterItem* nextChapter;
  char16_t* content;
  char16_t* description;
  int isMixed;
  char16_t* audioBookDescription;
};

// One page of a book's chapter catalogue.
struct tagChapterList {
  tagBookmark* bookmark;
  tagLastestChapter* lastestChapter;
  int totalRecordCount;
  CPtrArray volumes;  // tagVolumnInfo
  char16_t* authorID;
  char16_t* authorName;
  char16_t* bigLogo;
  char16_t* smallLogo;
  char16_t* description;
};

void InitChapterInfo(tagChapterInfo* record);
void ClearChapterInfo(tagChapterInfo* record);
void ReleaseChapterInfo(tagChapterInfo* record);
int ReadGetChapterInfoRsp(tagChapterInfo* record, const char16_t* text, int length);
int ParseGetChapterInfoRsp(const void* bytes, int length, tagChapterInfo* record);

// Allocates a zeroed item into *item and fills its six fields from the element.
void ReadChapterItem(const CXmlDocument* document, const CXmlElement* element, tagChapterItem** item);
void ReleaseChapterItem(tagChapterItem* item, int freeSelf);

void InitChapterList(tagChapterList* record);
void ClearChapterList(tagChapterList* record);
void ReleaseChapterList(tagChapterList* record);
int ReadGetChapterListRsp(tagChapterList* record, const char16_t* text, int length);
// Reads the chapter list reply from the file it was stored in.
int ParseGetChapterListRsp(const char16_t* path, tagChapterList* record);

// One tagVolumnInfo per child of a volume list element; one tagChapterItem (id, name and type) per
// child of a chapter list element.
void ReadVolumnInfoList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* volumes);
void ReadChapterInfoList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* chapters);
// Frees a volume's name, its chapters and their storage, then the volume when freeSelf is set.
void ReleaseVolumnInfo(tagVolumnInfo* volume, int freeSelf);
// Releases every volume of a list and empties it (the list keeps its storage).
void ClearVolumnList(CPtrArray* volumes);
// Reads chapterID and chapterName of a latest-chapter element into a new record.
tagLastestChapter* ReadLastestChapterShort(const CXmlElement* element);

void ReleaseLastestChapter(tagLastestChapter* record, int freeSelf);
void ReleaseBookmark(tagBookmark* bookmark, int freeSelf);
// Frees the bookmark's texts and zeroes it (for a bookmark embedded in another record).
void ClearBookmark(tagBookmark* bookmark);
