// Readers of the chapter information and chapter list replies, and the release functions of the
// chapter, volume, latest-chapter and bookmark records the other replies share.
#include "portal/chapter_replies.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"

// Passing 0 for freeSelf frees the texts but leaves the item itself alive, for an item whose
// memory belongs to something else. Nonzero also deletes the item, so it must have come from new,
// and the caller's pointer dangles afterwards unless the caller resets it.
void ReleaseChapterItem(tagChapterItem* item, int freeSelf) {
  if (!item) return;
  FreeText(&item->chapterName);
  FreeText(&item->chapterID);
  FreeText(&item->productId);
  if (freeSelf) delete item;
}

// The unnamed document parameter is unused, which is why callers in this file can pass nullptr for
// it. A pointer already in *item is overwritten without being freed, so the caller must have
// released the old chapter first.
void ReadChapterItem(const CXmlDocument*, const CXmlElement* element, tagChapterItem** item) {
  if (!item) return;
  tagChapterItem* chapter = new (std::nothrow) tagChapterItem{};
  *item = chapter;
  // The result is stored in *item before this check, so a failed allocation leaves the caller with
  // null rather than a stale pointer.
  if (!chapter) return;
  ReadChildFields(element, {NumberField(u"orderNum", &chapter->orderNum), TextField(u"productId", &chapter->productId),
                            TextField(u"chapterID", &chapter->chapterID),
                            TextField(u"chapterName", &chapter->chapterName), NumberField(u"type", &chapter->type),
                            NumberField(u"chargeMode", &chapter->chargeMode)});
}

// Takes the pointer by value and so cannot null the owner's field; ClearChapterList does that
// itself right after the call.
void ReleaseLastestChapter(tagLastestChapter* record, int freeSelf) {
  if (!record) return;
  FreeText(&record->chapterID);
  FreeText(&record->chapterName);
  FreeText(&record->volumnName);
  FreeText(&record->updateTime);
  if (freeSelf) delete record;
}

// The caller owns the returned record and frees it with ReleaseLastestChapter. Its volumnName and
// updateTime stay null because the record starts zeroed, and null comes back when the allocation
// fails.
tagLastestChapter* ReadLastestChapterShort(const CXmlElement* element) {
  tagLastestChapter* latest = new (std::nothrow) tagLastestChapter{};
  if (!latest) return nullptr;
  latest->chapterID = CopyChildText(element, u"chapterID");
  latest->chapterName = CopyChildText(element, u"chapterName");
  return latest;
}

// With freeSelf 0 the numbers, such as position and contentType, keep their old values;
// ClearBookmark is the variant that resets them too.
void ReleaseBookmark(tagBookmark* b, int freeSelf) {
  if (!b) return;
  FreeText(&b->bookmarkID);
  FreeText(&b->contentID);
  FreeText(&b->contentName);
  FreeText(&b->chapterID);
  FreeText(&b->chapterName);
  FreeText(&b->time);
  FreeText(&b->smallLogo);
  if (freeSelf) delete b;
}

void ClearBookmark(tagBookmark* b) {
  if (!b) return;
  ReleaseBookmark(b, 0);
  *b = tagBookmark{};
}

// ----- Chapter information ---------------------------------------------------------------------

void InitChapterInfo(tagChapterInfo* record) {
  // Overwrites the pointers without freeing them, so this is for a fresh record. It has to run
  // before the first read, because ReadGetChapterInfoRsp starts by freeing whatever the pointers
  // hold.
  if (record) *record = tagChapterInfo{};
}

// The three chapters are separate allocations, each possibly null, and ReleaseChapterItem accepts
// null. The final assignment zeroes every pointer just freed, which makes a second clear harmless.
void ClearChapterInfo(tagChapterInfo* record) {
  if (!record) return;
  ReleaseChapterItem(record->chapterInfo, 1);
  ReleaseChapterItem(record->prevChapter, 1);
  ReleaseChapterItem(record->nextChapter, 1);
  delete[] record->content;
  delete[] record->description;
  delete[] record->audioBookDescription;
  *record = tagChapterInfo{};
}

void ReleaseChapterInfo(tagChapterInfo* record) { ClearChapterInfo(record); }

// Clearing happens inside the callback, so a call that does not get as far as the callback leaves
// the record's previous contents in place.
int ReadGetChapterInfoRsp(tagChapterInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetChapterInfoRsp", [&](const CXmlElement* reply) {
    ClearChapterInfo(record);
    const CXmlElement* chapter = nullptr;
    ReadChildFields(reply, {ElementField(u"ChapterInfo", &chapter), TextField(u"description", &record->description),
                            NonZeroFlagField(u"isMixed", &record->isMixed),
                            TextField(u"audioBookDescription", &record->audioBookDescription)});
    // The neighbours and the content text are looked up inside the ChapterInfo element, not beside
    // it, so without that element all of them stay null and the result is still 1. Each chapter is
    // allocated separately, so users of the record must check the three pointers one by one.
    if (chapter) {
      ReadChapterItem(nullptr, chapter, &record->chapterInfo);
      const CXmlElement* prev = nullptr;
      const CXmlElement* next = nullptr;
      ReadChildFields(chapter, {ElementField(u"PrevChapter", &prev), ElementField(u"NextChapter", &next),
                                TextField(u"content", &record->content)});
      if (prev) ReadChapterItem(nullptr, prev, &record->prevChapter);
      if (next) ReadChapterItem(nullptr, next, &record->nextChapter);
    }
    return 1;
  });
}

int ParseGetChapterInfoRsp(const void* bytes, int length, tagChapterInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetChapterInfoRsp(record, text, n); });
}

// ----- Chapter list ----------------------------------------------------------------------------

void ReadChapterInfoList(const CXmlDocument*, const CXmlElement* element, CPtrArray* chapters) {
  // Items made here have no productId and no order number or charge mode from the reply;
  // ReadChapterItem is the reader that takes those.
  if (!chapters) return;
  ForEachChild(chapters, element, [&](const CXmlElement* node) {
    tagChapterItem* chapter = AppendNewItem<tagChapterItem>(chapters);
    if (!chapter) return;
    ReadChildFields(node, {TextField(u"chapterID", &chapter->chapterID),
                           TextField(u"chapterName", &chapter->chapterName), NumberField(u"type", &chapter->type)});
  });
}

// A volume joins the list before its fields are read, so one without a ChapterInfoList still
// counts. For example, a first volume with three chapters and a second without the element give
// two entries, holding 3 and 0 chapters.
void ReadVolumnInfoList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* volumes) {
  if (!volumes) return;
  ForEachChild(volumes, element, [&](const CXmlElement* node) {
    tagVolumnInfo* volume = AppendNewItem<tagVolumnInfo>(volumes);
    if (!volume) return;
    volume->volumnName = CopyChildText(node, u"volumnName");
    if (const CXmlElement* chapters = CXmlDocument::FindElement(node, u"ChapterInfoList")) {
      ReadChapterInfoList(document, chapters, &volume->chapters);
    }
  });
}

void ReleaseVolumnInfo(tagVolumnInfo* volume, int freeSelf) {
  if (!volume) return;
  FreeText(&volume->volumnName);
  for (int i = 0; i < volume->chapters.GetCount(); ++i) {
    ReleaseChapterItem(static_cast<tagChapterItem*>(volume->chapters.GetAt(i)), 1);
  }
  // RemoveAll drops the array of pointers but does not delete what they point to, so the loop
  // above has to come first.
  volume->chapters.RemoveAll();
  if (freeSelf) delete volume;
}

void ClearVolumnList(CPtrArray* volumes) {
  if (!volumes) return;
  for (int i = 0; i < volumes->GetCount(); ++i) ReleaseVolumnInfo(static_cast<tagVolumnInfo*>(volumes->GetAt(i)), 1);
  // Only the count is reset, so the array can be filled again without a new allocation. The slots
  // beyond the count still hold dangling pointers and must not be read.
  volumes->m_nCount = 0;
}

void InitChapterList(tagChapterList* record) {
  if (!record) return;
  record->bookmark = nullptr;
  record->lastestChapter = nullptr;
  record->totalRecordCount = 0;
  // This forgets any volumes without deleting them, so a record already filled must go through
  // ClearChapterList instead.
  record->volumes.RemoveAll();
  record->volumes.m_nGrowBy = 5;
  record->authorID = record->authorName = record->bigLogo = record->smallLogo = record->description = nullptr;
}

// Keeps the volume array's storage for the next page, unlike ReleaseChapterList, which drops it as
// well.
void ClearChapterList(tagChapterList* record) {
  if (!record) return;
  ReleaseBookmark(record->bookmark, 1);
  record->bookmark = nullptr;
  ReleaseLastestChapter(record->lastestChapter, 1);
  record->lastestChapter = nullptr;
  record->totalRecordCount = 0;
  ClearVolumnList(&record->volumes);
  FreeText(&record->authorID);
  FreeText(&record->authorName);
  FreeText(&record->bigLogo);
  FreeText(&record->smallLogo);
  FreeText(&record->description);
}

void ReleaseChapterList(tagChapterList* record) {
  if (!record) return;
  ClearChapterList(record);
  record->volumes.RemoveAll();
}

// The nested elements are first collected as pointers and then read after the plain fields. If the
// bookmark or latest chapter cannot be allocated, its pointer stays null, the rest is still read
// and the result is 1.
int ReadGetChapterListRsp(tagChapterList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetChapterListRsp", [&](const CXmlElement* reply) {
    ClearChapterList(record);
    const CXmlElement* mark = nullptr;
    const CXmlElement* latest = nullptr;
    const CXmlElement* volumes = nullptr;
    // totalRecordCount is taken from the reply and not computed from the volumes, so it may say
    // 120 while this page's volumes hold 20 chapters.
    ReadChildFields(reply, {ElementField(u"Bookmark", &mark), ElementField(u"LastestChapter", &latest),
                            NumberField(u"totalRecordCount", &record->totalRecordCount),
                            ElementField(u"VolumnInfoList", &volumes), TextField(u"authorID", &record->authorID),
                            TextField(u"authorName", &record->authorName), TextField(u"bigLogo", &record->bigLogo),
                            TextField(u"smallLogo", &record->smallLogo),
                            TextField(u"description", &record->description)});
    if (mark) {
      record->bookmark = new (std::nothrow) tagBookmark{};
      // Three of the bookmark's fields are filled here. The others, bookmarkID and contentID among
      // them, stay null or 0 from the zeroed allocation.
      if (tagBookmark* b = record->bookmark) {
        ReadChildFields(mark, {TextField(u"chapterID", &b->chapterID), TextField(u"chapterName", &b->chapterName),
                               NumberField(u"position", &b->position)});
      }
    }
    if (latest) {
      record->lastestChapter = new (std::nothrow) tagLastestChapter{};
      if (tagLastestChapter* l = record->lastestChapter) {
        ReadChildFields(latest, {TextField(u"chapterID", &l->chapterID), TextField(u"volumnName", &l->volumnName),
                                 TextField(u"chapterName", &l->chapterName),
                                 TextField(u"updateTime", &l->updateTime)});
      }
    }
    if (volumes) ReadVolumnInfoList(nullptr, volumes, &record->volumes);
    return 1;
  });
}

int ParseGetChapterListRsp(const char16_t* path, tagChapterList* record) {
  char16_t* text = nullptr;
  int n = ReadReplyFile(path, &text);
  // A zero count means there is no text to read, and the function leaves before touching the
  // record.
  if (!n) return 0;
  int result = ReadGetChapterListRsp(record, text, n);
  // The buffer is owned here and is freed whatever the reader returned, including the 0 it gives
  // for a null record.
  delete[] text;
  return result;
}
