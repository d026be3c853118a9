// Readers of the series content list, series information, author information and news replies.
#include "portal/series_replies.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"

namespace {

// Reads series lists, series information, author information and news from portal replies into
// records that own their texts and items. For each kind, a byte entry point passes the text on to
// a text reader, which clears the record inside its callback and then copies the fields. Clearing
// a list record frees the items but keeps the array for the next fill, while releasing it empties
// the array too. Every record must be initialised before its first read, because the reader starts
// by freeing the old contents.
void ReadContentRefs(const CXmlElement* list, CPtrArray* items) {
  ForEachChild(items, list, [&](const CXmlElement* node) {
    tagContentRef* ref = AppendNewItem<tagContentRef>(items);
    // Ends the callback for this node only; the callback has no result through which to report the
    // failure.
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
  // Drops the pointers without freeing the items, so the record must not own any at this point.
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
  // The items are already deleted, so the count has to drop to 0 or the next clear would delete
  // them again.
  record->items.m_nCount = 0;
  record->totalRecordCount = 0;
}

// Clears first because RemoveAll forgets the item pointers without the typed deletes they need.
void ReleaseSerialContentList(tagSerialContentList* record) {
  if (!record) return;
  ClearSerialContentList(record);
  record->items.RemoveAll();
}

int ReadGetSerialContentInfoRsp(tagSerialContentList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetSerialContentInfoRsp", [&](const CXmlElement* reply) {
    // Done inside the callback, so the old contents survive whenever the callback is not reached.
    ClearSerialContentList(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    ForEachChild(&record->items, CXmlDocument::FindElement(reply, u"ContentInfoList"), [&](const CXmlElement* node) {
      tagSeriesItem* item = AppendNewItem<tagSeriesItem>(&record->items);
      if (!item) return;
      // The table stores addresses inside the item, so the item must exist before the table is
      // built.
      ReadChildFields(node, {TextField(u"contentID", &item->contentID), TextField(u"contentName", &item->contentName),
                             TextField(u"bigLogo", &item->bigLogo), TextField(u"smallLogo", &item->smallLogo),
                             TrueFlagField(u"isLastest", &item->isLastest)});
    });
    return 1;
  });
}

// The length given here counts bytes, while n is the length passed on with the text.
int ParseGetSerialContentInfoRsp(const void* bytes, int length, tagSerialContentList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetSerialContentInfoRsp(record, text, n); });
}

// ----- Series information ----------------------------------------------------------------------

void InitSerialInfo(tagSerialInfo* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  // Overwrites the three text pointers without freeing them; a filled record has to be released
  // before it is initialised again.
  record->serialContent = tagSerialContent{};
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

void ClearSerialInfo(tagSerialInfo* record) {
  if (!record) return;
  // Content references and the author's name-value pairs are both freed through this helper and
  // are filled with two texts each. A third text in either type would need this call looked at
  // again.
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
    // Both pointers refer to elements of the parsed reply and are used only within this callback.
    // They stay null if the element is not found.
    const CXmlElement* series = nullptr;
    const CXmlElement* items = nullptr;
    ReadChildFields(reply, {NumberField(u"totalRecordCount", &record->totalRecordCount),
                            ElementField(u"SerialContent", &series), ElementField(u"ContentInfoList", &items)});
    // Without a SerialContent element the texts stay null from the clear, and the reply still
    // counts as read.
    if (series) {
      tagSerialContent& s = record->serialContent;
      ReadChildFields(series, {TextField(u"serialID", &s.serialID), TextField(u"serialName", &s.serialName),
                               TextField(u"description", &s.description)});
    }
    ReadContentRefs(items, &record->items);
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

// Frees both arrays' items but leaves the arrays usable, so that the reader can fill the same
// record again.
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
    const CXmlElement* author = nullptr;
    const CXmlElement* items = nullptr;
    ReadChildFields(reply, {ElementField(u"AuthorInfo", &author),
                            NumberField(u"totalRecordCount", &record->totalRecordCount),
                            ElementField(u"ContentInfoList", &items)});
    // PropertyList lies inside AuthorInfo, so properties can only be read when that element was
    // found. The content list is its sibling and is read either way.
    if (author) {
      const CXmlElement* properties = nullptr;
      ReadChildFields(author, {TextField(u"authorID", &record->authorID), TextField(u"authorName", &record->authorName),
                               ElementField(u"PropertyList", &properties)});
      ForEachChild(&record->properties, properties, [&](const CXmlElement* node) {
        tagNameValue* p = AppendNewItem<tagNameValue>(&record->properties);
        if (!p) return;
        p->name = CopyChildText(node, u"propertyName");
        p->value = CopyChildText(node, u"propertyValue");
      });
    }
    ReadContentRefs(items, &record->items);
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
  // freeSelf is 0 for the article stored inside the record itself, which must not be deleted, and
  // 1 for the neighbours, which are separate allocations.
  if (freeSelf) delete item;
}

void InitNewsInfo(tagNewsInfo* record) {
  if (record) *record = tagNewsInfo{};
}

// Leaves the record in its initial state, so releasing it twice does no harm and the reader can
// use this as its clearing step.
void ReleaseNewsInfo(tagNewsInfo* record) {
  if (!record) return;
  ReleaseNewsItem(record->lastNewsInfo, 1);
  ReleaseNewsItem(record->nextNewsInfo, 1);
  ReleaseNewsItem(&record->newsInfo, 0);
  *record = tagNewsInfo{};
}

namespace {

// Returns a new item owned by the record, or null when there is no such neighbour or no memory.
// Only the id and name are read; the other texts stay null from the value initialisation.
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
    // Each of the three elements by its lower-case name, else by the capitalised one.
    const CXmlElement* last[2] = {};
    const CXmlElement* next[2] = {};
    const CXmlElement* article[2] = {};
    ReadChildFields(reply, {ElementField(u"lastNewsInfo", &last[0]), ElementField(u"LastNewsInfo", &last[1]),
                            ElementField(u"nextNewsInfo", &next[0]), ElementField(u"NextNewsInfo", &next[1]),
                            ElementField(u"newsInfo", &article[0]), ElementField(u"NewsInfo", &article[1])});
    // If both spellings are present, the lower-case element wins.
    record->lastNewsInfo = ReadNeighbour(last[0] ? last[0] : last[1]);
    record->nextNewsInfo = ReadNeighbour(next[0] ? next[0] : next[1]);
    const CXmlElement* news = article[0] ? article[0] : article[1];
    // A reply without an article is still a success: the neighbours already read are kept and
    // newsInfo stays empty.
    if (!news) return 1;
    tagNewsItem& n = record->newsInfo;
    ReadChildFields(news, {TextField(u"newsID", &n.newsID), TextField(u"newsName", &n.newsName),
                           TextField(u"time", &n.time), TextField(u"image", &n.image),
                           TextField(u"content", &n.content)});
    return 1;
  });
}

// Passes on the result of the text reader, which is 0 for a null record.
int ParseGetNewsInfoRsp(const void* bytes, int length, tagNewsInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetNewsInfoRsp(record, text, n); });
}
