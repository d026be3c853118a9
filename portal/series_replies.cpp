// Readers of the series content list, series information, author information and news replies.
#include "portal/series_replies.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"

namespace {

void ReadContentRefs(const CXmlElement* list, CPtrArray* items) {
  ForEachChild(items, list, [&](const CXmlElement* node) {
    tagContentRef* ref = AppendNewItem<tagContentRef>(items);
    if (!ref) return;
    ref->contentID = CopyChildText(node, u"contentID");
    ref->contentName = CopyChildText(node, u"contentName");
  });
}

}  // namespace

// ----- Series content list ---------------------------------------------------------------------

void InitTitledList(tagSerialContentList* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

void ClearSerialContentList(tagSerialContentList* record) {
  if (!record) return;
  for (int i = 0; i < record->items.GetCount(); ++i) {
    auto* item = static_cast<tagSeriesItem*>(record->items.GetAt(i));
    delete[] item->contentID;
    delete[] item->contentName;
    delete[] item->bigLogo;
    delete[] item->smallLogo;
    delete item;
  }
  record->items.m_nCount = 0;
  record->totalRecordCount = 0;
}

void ReleaseSerialContentList(tagSerialContentList* record) {
  if (!record) return;
  ClearSerialContentList(record);
  record->items.RemoveAll();
}

int ReadGetSerialContentInfoRsp(tagSerialContentList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetSerialContentInfoRsp", [&](const CXmlElement* reply) {
    ClearSerialContentList(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    ForEachChild(&record->items, CXmlDocument::FindElement(reply, u"ContentInfoList"), [&](const CXmlElement* node) {
      tagSeriesItem* item = AppendNewItem<tagSeriesItem>(&record->items);
      if (!item) return;
      item->contentID = CopyChildText(node, u"contentID");
      item->contentName = CopyChildText(node, u"contentName");
      item->bigLogo = CopyChildText(node, u"bigLogo");
      item->smallLogo = CopyChildText(node, u"smallLogo");
      item->isLastest = ReadChildTrueFlag(node, u"isLastest");
    });
    return 1;
  });
}

int ParseGetSerialContentInfoRsp(const void* bytes, int length, tagSerialContentList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetSerialContentInfoRsp(record, text, n); });
}

// ----- Series information ----------------------------------------------------------------------

void InitSerialInfo(tagSerialInfo* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  record->serialContent = tagSerialContent{};
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

void ClearSerialInfo(tagSerialInfo* record) {
  if (!record) return;
  ClearTwoStringItems(&record->items);
  FreeText(&record->serialContent.serialID);
  FreeText(&record->serialContent.serialName);
  FreeText(&record->serialContent.description);
  record->totalRecordCount = 0;
}

void ReleaseSerialInfo(tagSerialInfo* record) {
  if (!record) return;
  ClearSerialInfo(record);
  record->items.RemoveAll();
}

int ReadGetSerialInfoRsp(tagSerialInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetSerialInfoRsp", [&](const CXmlElement* reply) {
    ClearSerialInfo(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    if (const CXmlElement* series = CXmlDocument::FindElement(reply, u"SerialContent")) {
      record->serialContent.serialID = CopyChildText(series, u"serialID");
      record->serialContent.serialName = CopyChildText(series, u"serialName");
      record->serialContent.description = CopyChildText(series, u"description");
    }
    ReadContentRefs(CXmlDocument::FindElement(reply, u"ContentInfoList"), &record->items);
    return 1;
  });
}

int ParseGetSerialInfoRsp(const void* bytes, int length, tagSerialInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetSerialInfoRsp(record, text, n); });
}

// ----- Author information ----------------------------------------------------------------------

void InitAuthorInfo(tagAuthorInfo* record) {
  if (!record) return;
  record->authorID = record->authorName = nullptr;
  record->properties.RemoveAll();
  record->properties.m_nGrowBy = 5;
  record->totalRecordCount = 0;
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

void ClearAuthorInfo(tagAuthorInfo* record) {
  if (!record) return;
  FreeText(&record->authorID);
  FreeText(&record->authorName);
  ClearTwoStringItems(&record->properties);
  ClearTwoStringItems(&record->items);
  record->totalRecordCount = 0;
}

void ReleaseAuthorInfo(tagAuthorInfo* record) {
  if (!record) return;
  ClearAuthorInfo(record);
  record->properties.RemoveAll();
  record->items.RemoveAll();
}

int ReadGetAuthorInfoRsp(tagAuthorInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetAuthorInfoRsp", [&](const CXmlElement* reply) {
    ClearAuthorInfo(record);
    if (const CXmlElement* author = CXmlDocument::FindElement(reply, u"AuthorInfo")) {
      record->authorID = CopyChildText(author, u"authorID");
      record->authorName = CopyChildText(author, u"authorName");
      ForEachChild(&record->properties, CXmlDocument::FindElement(author, u"PropertyList"),
                   [&](const CXmlElement* node) {
                     tagNameValue* p = AppendNewItem<tagNameValue>(&record->properties);
                     if (!p) return;
                     p->name = CopyChildText(node, u"propertyName");
                     p->value = CopyChildText(node, u"propertyValue");
                   });
    }
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    ReadContentRefs(CXmlDocument::FindElement(reply, u"ContentInfoList"), &record->items);
    return 1;
  });
}

int ParseGetAuthorInfoRsp(const void* bytes, int length, tagAuthorInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetAuthorInfoRsp(record, text, n); });
}

// ----- News ------------------------------------------------------------------------------------

void ReleaseNewsItem(tagNewsItem* item, int freeSelf) {
  if (!item) return;
  FreeText(&item->newsID);
  FreeText(&item->newsName);
  FreeText(&item->time);
  FreeText(&item->image);
  FreeText(&item->content);
  if (freeSelf) delete item;
}

void InitNewsInfo(tagNewsInfo* record) {
  if (record) *record = tagNewsInfo{};
}

void ReleaseNewsInfo(tagNewsInfo* record) {
  if (!record) return;
  ReleaseNewsItem(record->lastNewsInfo, 1);
  ReleaseNewsItem(record->nextNewsInfo, 1);
  ReleaseNewsItem(&record->newsInfo, 0);
  *record = tagNewsInfo{};
}

namespace {

// The element of the lower-case name, else the one of the capitalised name.
const CXmlElement* FindEitherCase(const CXmlElement* reply, const char16_t* lower, const char16_t* upper) {
  const CXmlElement* found = CXmlDocument::FindElement(reply, lower);
  return found ? found : CXmlDocument::FindElement(reply, upper);
}

tagNewsItem* ReadNeighbour(const CXmlElement* node) {
  if (!node) return nullptr;
  tagNewsItem* item = new (std::nothrow) tagNewsItem{};
  if (!item) return nullptr;
  item->newsID = CopyChildText(node, u"newsID");
  item->newsName = CopyChildText(node, u"newsName");
  return item;
}

}  // namespace

int ReadGetNewsInfoRsp(tagNewsInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetNewsInfoRsp", [&](const CXmlElement* reply) {
    ReleaseNewsInfo(record);
    record->lastNewsInfo = ReadNeighbour(FindEitherCase(reply, u"lastNewsInfo", u"LastNewsInfo"));
    record->nextNewsInfo = ReadNeighbour(FindEitherCase(reply, u"nextNewsInfo", u"NextNewsInfo"));
    const CXmlElement* article = FindEitherCase(reply, u"newsInfo", u"NewsInfo");
    if (!article) return 1;
    record->newsInfo.newsID = CopyChildText(article, u"newsID");
    record->newsInfo.newsName = CopyChildText(article, u"newsName");
    record->newsInfo.time = CopyChildText(article, u"time");
    record->newsInfo.image = CopyChildText(article, u"image");
    record->newsInfo.content = CopyChildText(article, u"content");
    return 1;
  });
}

int ParseGetNewsInfoRsp(const void* bytes, int length, tagNewsInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetNewsInfoRsp(record, text, n); });
}
