// Chapter, catalogue and bookmark records, and the reader of the chapter list reply.
#include "reader/chapter_records.h"

#include <cstring>
#include <new>

#include "core/xml_document.h"
#include "portal/reply_frame.h"

namespace {

// Builds, fills and frees the records of a book's chapter list. The Init functions give a chapter,
// entry or catalogue a known empty state, the readers copy text and numbers from parsed XML into
// it, and the release functions give back what it owns. ReadChapterList runs the whole path: it
// empties the catalogue, parses the reply and appends volumes and chapters to one flat entry list.
// A chapter, entry or catalogue must go through its Init function before it is read into or
// released, because both steps free the pointers they find.
void FreePart(void* p) {
  tagChapterPart* part = static_cast<tagChapterPart*>(p);
  delete[] part->order;
  delete part;
}

// Each part owns its order string, so parts go through FreePart, while the sources are plain
// character arrays. src points into the first source and must be cleared together with them.
void FreeLists(tagChapterContent* r) {
  for (int i = 0; i < r->PageList.m_nCount; ++i) {
    if (r->PageList.m_ppData[i]) FreePart(r->PageList.m_ppData[i]);
  }
  r->PageList.RemoveAll();
  for (int i = 0; i < r->sources.m_nCount; ++i) delete[] static_cast<char16_t*>(r->sources.m_ppData[i]);
  r->sources.RemoveAll();
  r->src = nullptr;
}

void FreeStrings(tagChapterContent* r) {
  FreeText(&r->chapterID);
  FreeText(&r->chapterName);
  FreeText(&r->updateTime);
  FreeText(&r->volumnName);
  FreeText(&r->feeDescription);
  FreeText(&r->productId);
  FreeText(&r->fascicleID);
  FreeText(&r->description);
}

// Replaces *field with a copy of the named child's text when the child exists.
void ReadText(const CXmlElement* element, const char16_t* name, char16_t** field) {
  // An absent child leaves the field as it was, so reading a second element into the same record
  // updates just the texts that element carries.
  if (!CXmlDocument::FindElement(element, name)) return;
  char16_t* text = CopyChildText(element, name);
  delete[] *field;
  *field = text;
}

bool HasChild(const CXmlElement* element, const char16_t* name) {
  return CXmlDocument::FindElement(element, name) != nullptr;
}

}  // namespace

// Overwrites the pointers without freeing them, so it is for a fresh record; a filled one has to
// be released first or its strings and parts are lost.
void InitChapterContent(tagChapterContent* r) {
  if (!r) return;
  r->chapterID = r->chapterName = nullptr;
  r->src = nullptr;
  r->updateTime = r->volumnName = nullptr;
  r->orderNum = 0;
  // -1 marks a type that was not read, because 0 could be a real value from the reply.
  r->type = -1;
  r->chargeMode = 0;
  r->feeDescription = r->productId = r->fascicleID = nullptr;
  r->totalCount = r->totalPage = r->typeAgain = 0;
  r->contentChargeMode = r->isFinished = 0;
  r->description = nullptr;
  r->isMixed = 0;
  r->PageList.RemoveAll();
  r->PageList.m_nGrowBy = 5;
  r->sources.RemoveAll();
  r->sources.m_nGrowBy = 5;
  r->pPrevChapter = r->pNextChapter = nullptr;
}

// The caller owns the result and frees it with DestroyChapterContent. Null means there was no
// element or no memory.
tagChapterContent* CreateChapterContent(const CXmlDocument* document, const CXmlElement* element) {
  if (!element) return nullptr;
  tagChapterContent* r = new (std::nothrow) tagChapterContent;
  if (!r) return nullptr;
  InitChapterContent(r);
  ReadChapterContent(r, document, element);
  return r;
}

// Numbers are guarded by HasChild so that a missing child keeps the earlier value instead of
// replacing it. PageList is appended to, not replaced: reading an element with 3 parts twice into
// one record leaves 6. Parts dropped for lack of memory do not change the result of 1.
int ReadChapterContent(tagChapterContent* r, const CXmlDocument*, const CXmlElement* element) {
  if (!r || !element) return 0;
  if (HasChild(element, u"orderNum")) r->orderNum = ReadChildNumber(element, u"orderNum");
  // Two spellings of the tag are accepted, and the first wins when both are present. productId
  // below works the same way.
  ReadText(element, HasChild(element, u"chapterID") ? u"chapterID" : u"chapterId", &r->chapterID);
  ReadText(element, u"volumnName", &r->volumnName);
  ReadText(element, u"chapterName", &r->chapterName);
  ReadText(element, u"updateTime", &r->updateTime);
  if (HasChild(element, u"type")) r->type = r->typeAgain = ReadChildNumber(element, u"type");
  if (HasChild(element, u"chargeMode")) r->chargeMode = ReadChildNumber(element, u"chargeMode");
  ReadText(element, u"feeDescription", &r->feeDescription);
  ReadText(element, HasChild(element, u"productId") ? u"productId" : u"productID", &r->productId);
  ReadText(element, u"fascicleID", &r->fascicleID);
  if (HasChild(element, u"totalCount")) r->totalCount = ReadChildNumber(element, u"totalCount");
  if (HasChild(element, u"totalPage")) r->totalPage = ReadChildNumber(element, u"totalPage");
  const CXmlElement* list = CXmlDocument::FindElement(element, u"PageList");
  int n = CXmlDocument::GetChildCount(list);
  for (int i = 0; i < n; ++i) {
    const CXmlElement* item = CXmlDocument::GetChild(list, i);
    // Text nodes, such as the white space between tags, also count as children and would otherwise
    // become empty parts.
    if (!CXmlDocument::GetName(item) || static_cast<const CXmlElement*>(item)->IsTextNode()) continue;
    tagChapterPart* part = new (std::nothrow) tagChapterPart{CopyChildText(item, u"order"),
                                                             ReadChildNumber(item, u"offset"),
                                                             ReadChildNumber(item, u"count")};
    if (!part) continue;
    // The list takes ownership only when Add succeeds; a refused part is still ours to free.
    if (!r->PageList.Add(part)) FreePart(part);
  }
  return 1;
}

// Keeps the record itself for reuse. orderNum, type and chargeMode keep their values.
void ClearChapterContent(tagChapterContent* r) {
  if (!r) return;
  ReleaseChapterContent(r);
  r->totalCount = r->totalPage = r->typeAgain = 0;
  r->contentChargeMode = r->isFinished = r->isMixed = 0;
}

// The neighbours are owned and destroyed along with their own neighbours, so the links must not
// lead back to this record: a cycle would free a record twice.
void ReleaseChapterContent(tagChapterContent* r) {
  if (!r) return;
  FreeStrings(r);
  FreeLists(r);
  DestroyChapterContent(r->pPrevChapter);
  DestroyChapterContent(r->pNextChapter);
  r->pPrevChapter = r->pNextChapter = nullptr;
}

void DestroyChapterContent(tagChapterContent* r) {
  if (!r) return;
  ReleaseChapterContent(r);
  delete r;
}

void InitCatalogEntry(tagCatalogEntry* e) {
  if (!e) return;
  InitChapterContent(e);
  e->mcpcontentid = nullptr;
  e->pPrev = e->pNext = nullptr;
}

// Deletes the entry too, unlike ReleaseChapterContent, so the pointer is dead afterwards. The
// pPrev and pNext entries are not freed here.
void ReleaseCatalogEntry(tagCatalogEntry* e) {
  if (!e) return;
  FreeText(&e->mcpcontentid);
  ReleaseChapterContent(e);
  delete e;
}

// A negative count copies up to the terminator; otherwise count is an upper limit and an earlier
// zero still ends the copy. With "ab" and a count of 5, n stops at 2 and 3 characters are
// allocated. The record owns the copy.
int AddChapterSource(tagChapterContent* r, const char16_t* source, int count) {
  if (!r || !source) return 0;
  int n = 0;
  if (count >= 0) {
    while (n < count && source[n]) ++n;
  } else {
    while (source[n]) ++n;
  }
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return 0;
  std::memcpy(copy, source, n * sizeof(char16_t));
  copy[n] = 0;
  if (!r->sources.Add(copy)) {
    delete[] copy;
    return 0;
  }
  // src stays on the first source however many are added, and is borrowed from the list.
  r->src = static_cast<const char16_t*>(r->sources.GetAt(0));
  return 1;
}

tagChapterBookmark* ReadChapterBookmark(const CXmlDocument*, const CXmlElement* element) {
  if (!element) return nullptr;
  tagChapterBookmark* b = new (std::nothrow) tagChapterBookmark{};
  if (!b) return nullptr;
  b->bookmarkID = CopyChildText(element, u"bookmarkID");
  b->chapterID = CopyChildText(element, u"chapterID");
  b->chapterName = CopyChildText(element, u"chapterName");
  b->position = ReadChildNumber(element, u"position");
  return b;
}

// Frees the strings but not the record, which its holder deletes, as ReleaseBookCatalog does.
void FreeChapterBookmark(tagChapterBookmark* b) {
  if (!b) return;
  FreeText(&b->bookmarkID);
  FreeText(&b->chapterID);
  FreeText(&b->chapterName);
}

void ClearChapterBookmark(tagChapterBookmark* b) {
  if (!b) return;
  FreeChapterBookmark(b);
  b->position = 0;
}

void InitBookCatalog(tagBookCatalog* c) {
  if (!c) return;
  c->title = c->author = c->rootPath = nullptr;
  c->pBookmark = nullptr;
  c->pLatestChapter = nullptr;
  c->entries.RemoveAll();
  c->entries.m_nGrowBy = 5;
  c->form = 1;
  c->authorID = c->authorName = c->bigLogo = c->smallLogo = c->description = nullptr;
  c->count = 0;
}

// Leaves the catalogue ready to be filled again, which ReadChapterList relies on.
void ReleaseBookCatalog(tagBookCatalog* c) {
  if (!c) return;
  FreeText(&c->title);
  FreeText(&c->author);
  FreeText(&c->rootPath);
  FreeText(&c->authorID);
  FreeText(&c->authorName);
  FreeText(&c->bigLogo);
  FreeText(&c->smallLogo);
  FreeText(&c->description);
  if (c->pBookmark) {
    FreeChapterBookmark(c->pBookmark);
    delete c->pBookmark;
    c->pBookmark = nullptr;
  }
  DestroyChapterContent(c->pLatestChapter);
  c->pLatestChapter = nullptr;
  for (int i = 0; i < c->entries.m_nCount; ++i) {
    ReleaseCatalogEntry(static_cast<tagCatalogEntry*>(c->entries.m_ppData[i]));
    c->entries.m_ppData[i] = nullptr;
  }
  // The count is reset directly, so the array's slots stay for the next fill; DestroyBookCatalog
  // is the one that calls RemoveAll.
  c->entries.m_nCount = 0;
  c->count = 0;
}

void DestroyBookCatalog(tagBookCatalog* c) {
  if (!c) return;
  ReleaseBookCatalog(c);
  c->entries.RemoveAll();
}

// Returns the first match, still owned by the catalogue and valid until the next release or read.
tagCatalogEntry* FindCatalogEntry(const tagBookCatalog* c, const char16_t* chapterId) {
  if (!c || !chapterId) return nullptr;
  for (int i = 0; i < c->entries.m_nCount; ++i) {
    tagCatalogEntry* e = static_cast<tagCatalogEntry*>(c->entries.m_ppData[i]);
    if (e && SameName(e->chapterID, chapterId)) return e;
  }
  return nullptr;
}

int ReadChapterList(tagBookCatalog* c, const char16_t* text, int length) {
  if (!c || !text || length <= 0) return 0;
  // The old content goes before the new text is parsed, so a reply that fails to parse leaves an
  // empty catalogue and a result of 0.
  ReleaseBookCatalog(c);
  CXmlDocument document;
  if (!document.Parse(text, length)) return 0;
  CXmlElement* reply = FindReplyElement(document, u"GetChapterListRsp");
  if (!reply) return 0;
  if (const CXmlElement* b = CXmlDocument::FindElement(reply, u"Bookmark")) {
    c->pBookmark = ReadChapterBookmark(&document, b);
  }
  if (const CXmlElement* l = CXmlDocument::FindElement(reply, u"LastestChapter")) {
    c->pLatestChapter = CreateChapterContent(&document, l);
  }
  // This is the total the reply states, and it can differ from the number of entries, which also
  // include the volumes.
  c->count = ReadChildNumber(reply, u"totalRecordCount");
  const CXmlElement* volumes = CXmlDocument::FindElement(reply, u"VolumnInfoList");
  int nv = CXmlDocument::GetChildCount(volumes);
  for (int v = 0; v < nv; ++v) {
    const CXmlElement* volume = CXmlDocument::GetChild(volumes, v);
    if (!CXmlDocument::GetName(volume) || volume->IsTextNode()) continue;
    tagCatalogEntry* entry = new (std::nothrow) tagCatalogEntry;
    if (!entry) continue;
    InitCatalogEntry(entry);
    // A volume becomes a heading entry with just a name, its chapterID still null, followed by its
    // chapters. Two volumes with 2 and 3 chapters give 7 entries.
    entry->chapterName = CopyChildText(volume, u"volumnName");
    // Without its heading the volume is skipped along with its chapters, so they cannot appear
    // under the previous volume.
    if (!c->entries.Add(entry)) {
      ReleaseCatalogEntry(entry);
      continue;
    }
    const CXmlElement* chapters = CXmlDocument::FindElement(volume, u"ChapterInfoList");
    int nc = CXmlDocument::GetChildCount(chapters);
    for (int i = 0; i < nc; ++i) {
      const CXmlElement* chapter = CXmlDocument::GetChild(chapters, i);
      if (!CXmlDocument::GetName(chapter) || chapter->IsTextNode()) continue;
      tagCatalogEntry* item = new (std::nothrow) tagCatalogEntry;
      if (!item) continue;
      InitCatalogEntry(item);
      ReadChapterContent(item, &document, chapter);
      if (!c->entries.Add(item)) ReleaseCatalogEntry(item);
    }
  }
  ReadText(reply, u"authorID", &c->authorID);
  ReadText(reply, u"authorName", &c->authorName);
  ReadText(reply, u"bigLogo", &c->bigLogo);
  ReadText(reply, u"smallLogo", &c->smallLogo);
  ReadText(reply, u"description", &c->description);
  return 1;
}
