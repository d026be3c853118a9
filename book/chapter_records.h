// The records in which the reading pages keep chapters and chapter catalogues: one chapter with its
// parts, sources and neighbours; a book's catalogue from the portal's chapter list reply or from a
// package book's navigation; a reader's bookmark. Strings are UTF-16 and owned unless said otherwise.
#pragma once

#include <cstdint>

#include "core/ptr_array.h"

class CXmlDocument;
class CXmlElement;

// One part of a chapter.
struct tagChapterPart {
  char16_t* order;  // the part's order text
  int offset;
  int count;        // the part's length in characters
};

// The most parts a chapter may have; a larger count in a reply is cut to it.
constexpr int kMaxChapterParts = 4096;

struct tagChapterContent {
  char16_t* chapterID;
  char16_t* chapterName;
  const char16_t* src;  // borrowed from sources: the first content source of a package chapter
  char16_t* updateTime;
  char16_t* volumnName;
  int orderNum;
  int type;             // -1 until read
  int chargeMode;
  char16_t* feeDescription;
  char16_t* productId;
  char16_t* fascicleID;
  int totalCount;       // the chapter's length in characters
  int totalPage;        // number of parts, 0 when not split (at most kMaxChapterParts)
  int typeAgain;
  int contentChargeMode;
  int isFinished;
  char16_t* description;
  int isMixed;
  CPtrArray PageList;   // tagChapterPart, owned
  CPtrArray sources;    // char16_t* (new[]), owned
  tagChapterContent* pPrevChapter;  // owned
  tagChapterContent* pNextChapter;  // owned
};

// A catalogue entry: a chapter (or a volume) with the reading-order links of a package book.
struct tagCatalogEntry : tagChapterContent {
  char16_t* mcpcontentid;
  tagCatalogEntry* pPrev;  // borrowed
  tagCatalogEntry* pNext;  // borrowed
};

struct tagChapterBookmark {
  char16_t* bookmarkID;
  char16_t* chapterID;
  char16_t* chapterName;
  int position;  // a character offset in the chapter
};

struct tagBookCatalog {
  char16_t* title;
  char16_t* author;
  char16_t* rootPath;
  tagChapterBookmark* pBookmark;        // owned
  tagChapterContent* pLatestChapter;   // owned
  CPtrArray entries;                    // tagCatalogEntry, owned
  uint16_t form;                        // 1 plain, other values chapters in parts
  char16_t* authorID;
  char16_t* authorName;
  char16_t* bigLogo;
  char16_t* smallLogo;
  char16_t* description;
  int count;
};

void InitChapterContent(tagChapterContent* record);
// A new record filled from element; null without an element or memory.
tagChapterContent* CreateChapterContent(const CXmlDocument* document, const CXmlElement* element);
// Fills the record from a chapter element: 1, or 0 without an element. Missing children leave their
// fields as they were.
int ReadChapterContent(tagChapterContent* record, const CXmlDocument* document, const CXmlElement* element);
// Frees every string, part, source and neighbour and resets the counters; the record stays usable.
void ClearChapterContent(tagChapterContent* record);
// Frees the same without resetting, for a record about to be freed (the record itself is not freed).
void ReleaseChapterContent(tagChapterContent* record);
// Frees a chapter record made by CreateChapterContent.
void DestroyChapterContent(tagChapterContent* record);

void InitCatalogEntry(tagCatalogEntry* entry);
// Frees the entry's contents and the entry.
void ReleaseCatalogEntry(tagCatalogEntry* entry);
// Appends a copy of source (count characters) to the record's sources; 1 or 0.
int AddChapterSource(tagChapterContent* record, const char16_t* source, int count = -1);

tagChapterBookmark* ReadChapterBookmark(const CXmlDocument* document, const CXmlElement* element);
void FreeChapterBookmark(tagChapterBookmark* bookmark);
void ClearChapterBookmark(tagChapterBookmark* bookmark);

void InitBookCatalog(tagBookCatalog* catalog);
// Releases the catalogue's contents and reads a GetChapterListRsp text into it; nothing for an
// empty text. 1 when the reply element was found.
int ReadChapterList(tagBookCatalog* catalog, const char16_t* text, int length);
// Frees the strings, the bookmark, the latest chapter and every entry; the entry list keeps its
// block; count 0.
void ReleaseBookCatalog(tagBookCatalog* catalog);
void DestroyBookCatalog(tagBookCatalog* catalog);
tagCatalogEntry* FindCatalogEntry(const tagBookCatalog* catalog, const char16_t* chapterId);
