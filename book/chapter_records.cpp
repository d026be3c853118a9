// Chapter, catalogue and bookmark records, and the reader of the chapter list reply.
#include "book/chapter_records.h"

#include <cstring>
#include <new>

#include "core/xml_document.h"
#include "portal/reply_frame.h"

namespace {

// PageList holds untyped pointers, so the part is cast back before freeing. Its order text is a
// separate new[] block and has to go before the record that points to it.
void FreePart(void* p) {
  tagChapterPart* part = static_cast<tagChapterPart*>(p);
  delete[] part->order;
  delete part;
}

// Frees what the two arrays point to before emptying them, since afterwards the addresses would be
// lost. src borrows the first source, so it is nulled here too and cannot be left pointing at
// freed text.
void FreeLists(tagChapterContent* r) {
  for (int i = 0; i < r->PageList.m_nCount; ++i) {
    if (r->PageList.m_ppData[i]) FreePart(r->PageList.m_ppData[i]);
  }
  r->PageList.RemoveAll();
  for (int i = 0; i < r->sources.m_nCount; ++i) delete[] static_cast<char16_t*>(r->sources.m_ppData[i]);
  r->sources.RemoveAll();
  r->src = nullptr;
}

// src is left out on purpose: it is borrowed from sources, and freeing it here as well would free
// that text twice.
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

// Replaces *field with a copy of the child's text when there is a child.
void ReadText(const CXmlElement* child, char16_t** field) {
  if (!child) return;
  // The copy is made first, then the old text is freed. A null copy also replaces the old text.
  char16_t* text = CopyElementText(child);
  delete[] *field;
  *field = text;
}

// Replaces *field with the child's number when there is a child.
void ReadNumber(const CXmlElement* child, int* field) {
  if (child) *field = WToI(CXmlDocument::GetText(child));
}

}  // namespace

// Pointers are overwritten without being freed, so this is meant for a record fresh from new,
// whose plain members hold indeterminate values. On a filled record it would leak the strings and
// neighbours.
void InitChapterContent(tagChapterContent* r) {
  if (!r) return;
  r->chapterID = r->chapterName = nullptr;
  r->src = nullptr;
  r->updateTime = r->volumnName = nullptr;
  r->orderNum = 0;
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

tagChapterContent* CreateChapterContent(const CXmlDocument* document, const CXmlElement* element) {
  if (!element) return nullptr;
  tagChapterContent* r = new (std::nothrow) tagChapterContent;
  if (!r) return nullptr;
  // Must come before reading: ReadText deletes the old value of a field, which would be a wild
  // pointer in a record straight from new.
  InitChapterContent(r);
  ReadChapterContent(r, document, element);
  return r;
}

// Collects the child elements in one pass, then converts them field by field. Strings and numbers
// are replaced, but parts are appended to PageList, so a record reused for another chapter needs
// ClearChapterContent first.
int ReadChapterContent(tagChapterContent* r, const CXmlDocument*, const CXmlElement* element) {
  if (!r || !element) return 0;
  // Only the children there are change the record.
  const CXmlElement *orderNum = nullptr, *chapterID = nullptr, *chapterId = nullptr, *chapterName = nullptr;
  const CXmlElement *volumnName = nullptr, *updateTime = nullptr, *type = nullptr, *chargeMode = nullptr;
  const CXmlElement *feeDescription = nullptr, *productId = nullptr, *productID = nullptr, *fascicleID = nullptr;
  const CXmlElement *totalCount = nullptr, *totalPage = nullptr, *list = nullptr;
  ReadChildFields(element, {ElementField(u"orderNum", &orderNum), ElementField(u"chapterID", &chapterID),
                            ElementField(u"chapterId", &chapterId), ElementField(u"chapterName", &chapterName),
                            ElementField(u"volumnName", &volumnName), ElementField(u"updateTime", &updateTime),
                            ElementField(u"type", &type), ElementField(u"chargeMode", &chargeMode),
                            ElementField(u"feeDescription", &feeDescription), ElementField(u"productId", &productId),
                            ElementField(u"productID", &productID), ElementField(u"fascicleID", &fascicleID),
                            ElementField(u"totalCount", &totalCount), ElementField(u"totalPage", &totalPage),
                            ElementField(u"PageList", &list)});
  ReadNumber(orderNum, &r->orderNum);
  // The id may come under either spelling; when both are present, chapterID wins. The product id
  // below is chosen the same way, with productId first.
  ReadText(chapterID ? chapterID : chapterId, &r->chapterID);
  ReadText(volumnName, &r->volumnName);
  ReadText(chapterName, &r->chapterName);
  ReadText(updateTime, &r->updateTime);
  if (type) r->type = r->typeAgain = WToI(CXmlDocument::GetText(type));
  ReadNumber(chargeMode, &r->chargeMode);
  ReadText(feeDescription, &r->feeDescription);
  ReadText(productId ? productId : productID, &r->productId);
  ReadText(fascicleID, &r->fascicleID);
  ReadNumber(totalCount, &r->totalCount);
  ReadNumber(totalPage, &r->totalPage);
  // Counts from the portal drive loops over parts: a chapter has at most kMaxChapterParts of them.
  if (r->totalPage < 0) r->totalPage = 0;
  // A reply with 5000 parts is kept as 4096, and one with -3 has already become 0.
  if (r->totalPage > kMaxChapterParts) r->totalPage = kMaxChapterParts;
  if (r->totalCount < 0) r->totalCount = 0;
  int n = CXmlDocument::GetChildCount(list);
  // The limit counts child nodes, not parts made, so nodes skipped in the loop use it up as well.
  if (n > kMaxChapterParts) n = kMaxChapterParts;
  for (int i = 0; i < n; ++i) {
    const CXmlElement* item = CXmlDocument::GetChild(list, i);
    if (!CXmlDocument::GetName(item) || static_cast<const CXmlElement*>(item)->IsTextNode()) continue;
    // The braces zero the part, so a missing child leaves a null order, which FreePart can delete,
    // and zero numbers.
    tagChapterPart* part = new (std::nothrow) tagChapterPart{};
    if (!part) continue;
    ReadChildFields(item, {TextField(u"order", &part->order), NumberField(u"offset", &part->offset),
                           NumberField(u"count", &part->count)});
    // A part the array did not take still belongs to this function and is freed here. PageList can
    // therefore hold fewer parts than totalPage says.
    if (!r->PageList.Add(part)) FreePart(part);
  }
  return 1;
}

// orderNum, type and chargeMode keep their values here; a later read changes them when the
// matching child is present.
void ClearChapterContent(tagChapterContent* r) {
  if (!r) return;
  ReleaseChapterContent(r);
  r->totalCount = r->totalPage = r->typeAgain = 0;
  r->contentChargeMode = r->isFinished = r->isMixed = 0;
}

// The neighbours are owned, so releasing them recurses through their own neighbours. These links
// must not form a loop: if A had B as next and B had A as previous, the release would come back to
// A while A is still being released.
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

// Entries must be freed here and not through DestroyChapterContent, which would miss mcpcontentid
// and delete the object as its base type. pPrev and pNext are borrowed links and are left alone.
void ReleaseCatalogEntry(tagCatalogEntry* e) {
  if (!e) return;
  FreeText(&e->mcpcontentid);
  ReleaseChapterContent(e);
  delete e;
}

int AddChapterSource(tagChapterContent* r, const char16_t* source, int count) {
  if (!r || !source) return 0;
  int n = 0;
  // A count of zero or more is an upper limit, and an earlier terminator still ends the copy:
  // "abc" with count 5 copies 3 characters, with count 2 it copies "ab". A negative count takes
  // the whole text.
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
  // Set again after every successful add, but to the first source: after adding "a" and then "b",
  // src still points to "a".
  r->src = static_cast<const char16_t*>(r->sources.GetAt(0));
  return 1;
}

tagChapterBookmark* ReadChapterBookmark(const CXmlDocument*, const CXmlElement* element) {
  if (!element) return nullptr;
  tagChapterBookmark* b = new (std::nothrow) tagChapterBookmark{};
  if (!b) return nullptr;
  ReadChildFields(element, {TextField(u"bookmarkID", &b->bookmarkID), TextField(u"chapterID", &b->chapterID),
                            TextField(u"chapterName", &b->chapterName), NumberField(u"position", &b->position)});
  return b;
}

// Frees the strings but not the record; an owner such as ReleaseBookCatalog deletes that
// separately.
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
  // Neither ReadChapterList nor ReleaseBookCatalog touches form, so this value stays until other
  // code sets it.
  c->form = 1;
  c->authorID = c->authorName = c->bigLogo = c->smallLogo = c->description = nullptr;
  c->count = 0;
}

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
  // The count is reset directly instead of through RemoveAll, so the array's block can be filled
  // again by the next ReadChapterList.
  c->entries.m_nCount = 0;
  c->count = 0;
}

// The entries are released while the array still lists them, and only then is the list dropped.
// The catalogue struct itself is not deleted.
void DestroyBookCatalog(tagBookCatalog* c) {
  if (!c) return;
  ReleaseBookCatalog(c);
  c->entries.RemoveAll();
}

// Searches in list order, so the first of several equal ids is returned. The entry stays owned by
// the catalogue, and the pointer is dead after the next ReadChapterList or release.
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
  // The old contents go before the text is parsed, so a text that fails to parse or lacks the
  // reply element leaves an empty catalogue. The argument checks above return earlier and leave
  // the old contents in place.
  ReleaseBookCatalog(c);
  CXmlDocument document;
  if (!document.Parse(text, length)) return 0;
  CXmlElement* reply = FindReplyElement(document, u"GetChapterListRsp");
  if (!reply) return 0;
  const CXmlElement *mark = nullptr, *latest = nullptr, *volumes = nullptr, *authorID = nullptr;
  const CXmlElement *authorName = nullptr, *bigLogo = nullptr, *smallLogo = nullptr, *description = nullptr;
  // count takes the total stated in the reply and is not tied to the length of entries, which also
  // holds volume rows. Loops over entries must use m_nCount.
  ReadChildFields(reply, {ElementField(u"Bookmark", &mark), ElementField(u"LastestChapter", &latest),
                          NumberField(u"totalRecordCount", &c->count), ElementField(u"VolumnInfoList", &volumes),
                          ElementField(u"authorID", &authorID), ElementField(u"authorName", &authorName),
                          ElementField(u"bigLogo", &bigLogo), ElementField(u"smallLogo", &smallLogo),
                          ElementField(u"description", &description)});
  if (mark) c->pBookmark = ReadChapterBookmark(&document, mark);
  if (latest) c->pLatestChapter = CreateChapterContent(&document, latest);
  int nv = CXmlDocument::GetChildCount(volumes);
  // Flattens the two levels into one list: a row for the volume, followed by its chapters. Two
  // volumes of three chapters give eight entries.
  for (int v = 0; v < nv; ++v) {
    const CXmlElement* volume = CXmlDocument::GetChild(volumes, v);
    if (!CXmlDocument::GetName(volume) || volume->IsTextNode()) continue;
    tagCatalogEntry* entry = new (std::nothrow) tagCatalogEntry;
    if (!entry) continue;
    InitCatalogEntry(entry);
    // A volume row carries its title in chapterName; its chapterID stays null and its type -1.
    entry->chapterName = CopyChildText(volume, u"volumnName");
    // When the volume row cannot be added, its chapters are skipped too, as they would otherwise
    // stand under the previous volume.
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
      // The item already owns copied strings, so a failed add has to release its contents along
      // with it.
      if (!c->entries.Add(item)) ReleaseCatalogEntry(item);
    }
  }
  // These texts are copied because the elements belong to the local document, which is destroyed
  // on return.
  ReadText(authorID, &c->authorID);
  ReadText(authorName, &c->authorName);
  ReadText(bigLogo, &c->bigLogo);
  ReadText(smallLogo, &c->smallLogo);
  ReadText(description, &c->description);
  return 1;
}
