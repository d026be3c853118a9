// The package book reader: opens a downloaded package book as a publication (container.xml, the
// package document's metadata, the book.ncx navigation with nested chapters and parts), fills its
// catalogue, and lays one content document of a chapter out through the markup walker. Every path
// taken from the book stays inside the book's own folder.
#pragma once

#include "book/chapter_records.h"
#include "book/package_container.h"

class IMarkupVisitor;

// Which of its four sections the package document had (non-null when present).
struct tagPackageDoc {
  const void* metadata;
  const void* manifest;
  const void* spine;
  const void* guide;
};

// One row of the package metadata table: the element read, its label, its value (owned, null when
// absent).
struct tagPackageMetaRow {
  const char16_t* element;
  const char16_t* label;
  char16_t* value;
};

// The package metadata table, filled by the last package document read (one per process).
int GetPackageMetaRowCount();
const tagPackageMetaRow* GetPackageMetaRow(int index);
void ClearPackageMetadata();

class CBookPackage {
 public:
  // A chapter file larger than this is not read.
  static const int kMaxChapterBytes = 32 << 20;

  CBookPackage();
  virtual ~CBookPackage();
  CBookPackage(const CBookPackage&) = delete;
  CBookPackage& operator=(const CBookPackage&) = delete;

  // 1 when the book was opened and its navigation read, 0 otherwise.
  int Open(const char16_t* container);
  // Lays out the content document of part index of a chapter entry. 1 when it was parsed and walked
  // (or is empty); 0 when it is missing and cannot be extracted, or does not parse.
  int LoadChapterPart(const tagChapterContent* entry, IMarkupVisitor* visitor, int index);
  // The folder of the entry's first content document, without a trailing separator; 1, or 0 when the
  // entry has no usable source.
  int GetChapterFolder(const tagChapterContent* entry, char16_t* out, int capacity);
  // The file of a picture that a chapter's markup names (src relative to the chapter's folder),
  // extracted from its chunk when it is not there yet. 1 when the file exists afterwards; 0 when the
  // source leads out of the book folder or cannot be found.
  int GetPicturePath(const tagChapterContent* entry, const char16_t* src, char16_t* out, int capacity);
  // Removes the unpacked files of a chapter: the folder that holds its first content document, with
  // everything in it, but only when that folder lies strictly inside the book folder and outside
  // META-INF. 1 when a folder was removed.
  int RemoveChapterFiles(const tagChapterContent* entry);
  tagCatalogEntry* FindChapter(const char16_t* chapterId) { return FindCatalogEntry(&m_catalog, chapterId); }
  void SetContentId(const char16_t* id);
  // Releases the unpacker's tables and the catalogue, before the object is reused for another book.
  void Release();

  char16_t* m_pRootPath;   // container.xml's rootfile full-path
  char16_t* m_pMediaType;
  tagPackageDoc m_packageDoc;
  tagBookCatalog m_catalog;
  CPackageUnpacker m_unpacker;
  char16_t* m_pPackageFile;
  char16_t* m_pContentId;

 private:
  int ReadPackageContainer(const char16_t* metaInf);
  int ReadPackageOpf(const char16_t* metaInf);
  int ReadPackageNcx(const char16_t* metaInf);
  int ReadNavPoint(const void* element);
  // The file of a source below the content root, inside the book folder (fragment dropped).
  int SourcePath(const char16_t* source, char16_t* out, int capacity) const;
  int WalkBytes(const unsigned char* bytes, int length, IMarkupVisitor* visitor);
};
