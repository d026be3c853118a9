// Readers of the chapter information and chapter list replies, and the release functions of the
// chapter, volume, latest-chapter and bookmark records the other replies share.
#include "portal/chapter_replies.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"

void ReleaseChapterItem(tagChapterItem* item, int freeSelf) {
  if (!item) return;
  FreeText(&item->chapterName);
  FreeText(&item->chapterID);
  FreeText(&item->productId);
  if (freeSelf) delete item;
}

void ReadChapterItem(const CXmlDocument*, const CXmlElement* element, tagChapterItem** item) {
  if (!item) return;
  tagChapterItem* chapter = new (std::nothrow) tagChapterItem{};
  *item = chapter;
  if (!chapter) return;
  chapter->orderNum = ReadChildNumber(element, u"orderNum");
  chapter->productId = CopyChildText(element, u"productId");
  chapter->chapterID = CopyChildText(element, u"chapterID");
  chapter->chapterName = CopyChildText(element, u"chapterName");
  chapter->type = ReadChildNumber(element, u"type");
  chapter->chargeMode = ReadChildNumber(element, u"chargeMode");
}

void ReleaseLastestChapter(tagLastestChapter* record, int freeSelf) {
  if (!record) return;
  FreeText(&record->chapterID);
  FreeText(&record->chapterName);
  FreeText(&record->volumnName);
  FreeText(&record->updateTime);
  if (freeSelf) delete record;
}

tagLastestChapter* ReadLastestChapterShort(const CXmlElement* element) {
  tagLastestChapter* latest = new (std::nothrow) tagLastestChapter{};
  if (!latest) return nullptr;
  latest->chapterID = CopyChildText(element, u"chapterID");
  latest->chapterName = CopyChildText(element, u"chapterName");
  return latest;
}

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
  if (record) *record = tagChapterInfo{};
}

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

int ReadGetChapterInfoRsp(tagChapterInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetChapterInfoRsp", [&](const CXmlElement* reply) {
    ClearChapterInfo(record);
    if (const CXmlElement* chapter = CXmlDocument::FindElement(reply, u"ChapterInfo")) {
      ReadChapterItem(nullptr, chapter, &record->chapterInfo);
      if (const CXmlElement* prev = CXmlDocument::FindElement(chapter, u"PrevChapter")) {
        ReadChapterItem(nullptr, prev, &record->prevChapter);
      }
      if (const CXmlElement* next = CXmlDocument::FindElement(chapter, u"NextChapter")) {
        ReadChapterItem(nullptr, next, &record->nextChapter);
      }
      record->content = CopyChildText(chapter, u"content");
    }
    record->description = CopyChildText(reply, u"description");
    record->isMixed = ReadChildNonZeroFlag(reply, u"isMixed");
    record->audioBookDescription = CopyChildText(reply, u"audioBookDescription");
    return 1;
  });
}

int ParseGetChapterInfoRsp(const void* bytes, int length, tagChapterInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetChapterInfoRsp(record, text, n); });
}

// ----- Chapter list ----------------------------------------------------------------------------

void ReadChapterInfoList(const CXmlDocument*, const CXmlElement* element, CPtrArray* chapters) {
  if (!chapters) return;
  ForEachChild(chapters, element, [&](const CXmlElement* node) {
    tagChapterItem* chapter = AppendNewItem<tagChapterItem>(chapters);
    if (!chapter) return;
    chapter->chapterID = CopyChildText(node, u"chapterID");
    chapter->chapterName = CopyChildText(node, u"chapterName");
    chapter->type = ReadChildNumber(node, u"type");
  });
}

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
  volume->chapters.RemoveAll();
  if (freeSelf) delete volume;
}

void ClearVolumnList(CPtrArray* volumes) {
  if (!volumes) return;
  for (int i = 0; i < volumes->GetCount(); ++i) ReleaseVolumnInfo(static_cast<tagVolumnInfo*>(volumes->GetAt(i)), 1);
  volumes->m_nCount = 0;
}

void InitChapterList(tagChapterList* record) {
  if (!record) return;
  record->bookmark = nullptr;
  record->lastestChapter = nullptr;
  record->totalRecordCount = 0;
  record->volumes.RemoveAll();
  record->volumes.m_nGrowBy = 5;
  record->authorID = record->authorName = record->bigLogo = record->smallLogo = record->description = nullptr;
}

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

int ReadGetChapterListRsp(tagChapterList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetChapterListRsp", [&](const CXmlElement* reply) {
    ClearChapterList(record);
    if (const CXmlElement* mark = CXmlDocument::FindElement(reply, u"Bookmark")) {
      record->bookmark = new (std::nothrow) tagBookmark{};
      if (record->bookmark) {
        record->bookmark->chapterID = CopyChildText(mark, u"chapterID");
        record->bookmark->chapterName = CopyChildText(mark, u"chapterName");
        record->bookmark->position = ReadChildNumber(mark, u"position");
      }
    }
    if (const CXmlElement* latest = CXmlDocument::FindElement(reply, u"LastestChapter")) {
      record->lastestChapter = new (std::nothrow) tagLastestChapter{};
      if (record->lastestChapter) {
        record->lastestChapter->chapterID = CopyChildText(latest, u"chapterID");
        record->lastestChapter->volumnName = CopyChildText(latest, u"volumnName");
        record->lastestChapter->chapterName = CopyChildText(latest, u"chapterName");
        record->lastestChapter->updateTime = CopyChildText(latest, u"updateTime");
      }
    }
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    if (const CXmlElement* volumes = CXmlDocument::FindElement(reply, u"VolumnInfoList")) {
      ReadVolumnInfoList(nullptr, volumes, &record->volumes);
    }
    record->authorID = CopyChildText(reply, u"authorID");
    record->authorName = CopyChildText(reply, u"authorName");
    record->bigLogo = CopyChildText(reply, u"bigLogo");
    record->smallLogo = CopyChildText(reply, u"smallLogo");
    record->description = CopyChildText(reply, u"description");
    return 1;
  });
}

int ParseGetChapterListRsp(const char16_t* path, tagChapterList* record) {
  char16_t* text = nullptr;
  int n = ReadReplyFile(path, &text);
  if (!n) return 0;
  int result = ReadGetChapterListRsp(record, text, n);
  delete[] text;
  return result;
}
