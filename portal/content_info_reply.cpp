// Reader of the content information reply with its catalogue, series items, related blocks and
// comments, and the record's clear and release functions.
#include "portal/content_info_reply.h"

#include <cstddef>

#include "core/xml_document.h"
#include "portal/parameter_list.h"
#include "portal/reply_frame.h"

// Comments are freed by the five-text release function: their texts come first, one slot each.
static_assert(offsetof(tagCommentInfo, content) == 4 * sizeof(void*), "comment texts in the first five slots");
static_assert(offsetof(tagContentRef, contentName) == sizeof(void*) && offsetof(tagNameValue, value) == sizeof(void*),
              "pairs of texts in the first two slots");

namespace {

void ZeroContentInfo(tagContentInfo* r) {
  r->contentID = r->contentName = r->authorID = r->authorName = nullptr;
  r->serialID = r->serialName = r->description = r->longDescription = nullptr;
  r->count = r->contentType = 0;
  r->bigLogo = r->smallLogo = r->mark = nullptr;
  r->clickValue = r->subscriptionValue = r->commentValue = r->recommendedValue = 0;
  r->flowerValue = r->favoriteValue = r->readerValue = r->listenerValue = r->totalTime = 0;
  r->speaker = nullptr;
  r->canDownload = r->isSerial = r->canBookUpdate = r->isFinished = r->isUpdate = 0;
  r->publisher = r->isbn = r->validity = r->infomation = nullptr;
  r->chargeMode = r->chargeDesc = r->fascicleDesc = nullptr;
  r->lastestChapter = nullptr;
  r->totalChapterCount = 0;
  r->serialContentCount = r->serialIsMore = 0;
  for (CPtrArray* list : {&r->volumes, &r->serialContents, &r->blocks, &r->comments}) {
    list->RemoveAll();
    list->m_nGrowBy = 5;
  }
}

void FreeSerialItem(tagSerialContentItem* item) {
  delete[] item->text;
  delete[] item->contentID;
  delete[] item->contentName;
  delete item;
}

}  // namespace

void ClearTwoStringItems(CPtrArray* items) {
  if (!items) return;
  for (int i = 0; i < items->GetCount(); ++i) FreeTwoStringItem(items->GetAt(i), 1);
  items->m_nCount = 0;
}

void ClearCommentItems(CPtrArray* comments) {
  if (!comments) return;
  for (int i = 0; i < comments->GetCount(); ++i) FreeFiveStringItem(comments->GetAt(i), 1);
  comments->m_nCount = 0;
}

void ReleaseContentBlock(tagContentBlock* block, int freeSelf) {
  if (!block) return;
  FreeText(&block->blockName);
  ClearTwoStringItems(&block->contents);
  block->contents.RemoveAll();
  if (block->parameters) {
    ClearTwoStringItems(block->parameters);
    block->parameters->RemoveAll();
    delete block->parameters;
    block->parameters = nullptr;
  }
  if (freeSelf) delete block;
}

void InitContentInfo(tagContentInfo* record) {
  if (record) ZeroContentInfo(record);
}

void ClearContentInfo(tagContentInfo* record) {
  if (!record) return;
  for (char16_t** text : {&record->contentID, &record->contentName, &record->authorID, &record->authorName,
                          &record->serialID, &record->serialName, &record->description, &record->longDescription,
                          &record->bigLogo, &record->smallLogo, &record->mark, &record->speaker, &record->publisher,
                          &record->isbn, &record->validity, &record->infomation, &record->chargeMode,
                          &record->chargeDesc, &record->fascicleDesc}) {
    FreeText(text);
  }
  ReleaseLastestChapter(record->lastestChapter, 1);
  record->lastestChapter = nullptr;
  ClearVolumnList(&record->volumes);
  for (int i = 0; i < record->serialContents.GetCount(); ++i) {
    FreeSerialItem(static_cast<tagSerialContentItem*>(record->serialContents.GetAt(i)));
  }
  for (int i = 0; i < record->blocks.GetCount(); ++i) {
    ReleaseContentBlock(static_cast<tagContentBlock*>(record->blocks.GetAt(i)), 1);
  }
  ClearCommentItems(&record->comments);
  ZeroContentInfo(record);
  // A reply without the element is a book.
  record->contentType = 1;
}

void FreeContentInfoLists(tagContentInfo* record) {
  if (!record) return;
  record->volumes.RemoveAll();
  record->serialContents.RemoveAll();
  record->blocks.RemoveAll();
  record->comments.RemoveAll();
}

void ReleaseContentInfo(tagContentInfo* record) {
  ClearContentInfo(record);
  FreeContentInfoLists(record);
}

void ReadCommentList(const CXmlDocument*, const CXmlElement* element, CPtrArray* comments) {
  if (!comments) return;
  ForEachChild(comments, element, [&](const CXmlElement* node) {
    tagCommentInfo* c = AppendNewItem<tagCommentInfo>(comments);
    if (!c) return;
    c->commentID = CopyChildText(node, u"commentID");
    c->fromUser = CopyChildText(node, u"fromUser");
    c->time = CopyChildText(node, u"time");
    c->content = CopyChildText(node, u"content");
    c->flowerValue = ReadChildNumber(node, u"flowerValue");
    c->eggValue = ReadChildNumber(node, u"eggValue");
    c->nickName = CopyChildText(node, u"nickName");
    c->order = ReadChildNumber(node, u"order");
    c->isTop = ReadChildNumber(node, u"isTop");
    c->isCream = ReadChildNumber(node, u"isCream");
  });
}

void ReadBlockContentList(const CXmlDocument*, const CXmlElement* element, CPtrArray* contents) {
  if (!contents) return;
  ForEachChild(contents, element, [&](const CXmlElement* node) {
    tagContentRef* ref = AppendNewItem<tagContentRef>(contents);
    if (!ref) return;
    ref->contentID = CopyChildText(node, u"contentID");
    ref->contentName = CopyChildText(node, u"contentName");
  });
}

void ReadNameValueList(const CXmlDocument*, const CXmlElement* element, CPtrArray* pairs) {
  if (!pairs) return;
  ForEachChild(pairs, element, [&](const CXmlElement* node) {
    tagNameValue* pair = AppendNewItem<tagNameValue>(pairs);
    if (!pair) return;
    pair->name = CopyChildText(node, u"name");
    pair->value = CopyChildText(node, u"value");
  });
}

void ReadContentBlockList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* blocks) {
  if (!blocks) return;
  ForEachChild(blocks, element, [&](const CXmlElement* node) {
    tagContentBlock* block = AppendNewItem<tagContentBlock>(blocks);
    if (!block) return;
    block->blockName = CopyChildText(node, u"blockName");
    block->isMore = ReadChildNumber(node, u"isMore");
    ReadBlockContentList(document, CXmlDocument::FindElement(node, u"BlockContentList"), &block->contents);
    if (const CXmlElement* params = CXmlDocument::FindElement(node, u"ParameterList")) {
      block->parameters = new (std::nothrow) CPtrArray(5);
      if (block->parameters) ReadNameValueList(document, params, block->parameters);
    }
  });
}

void ReadSerialContentItems(const CXmlDocument*, const CXmlElement* element, CPtrArray* items) {
  if (!items) return;
  ForEachChild(items, element, [&](const CXmlElement* node) {
    if (!CXmlDocument::FindElement(node, u"contentID")) return;
    tagSerialContentItem* item = AppendNewItem<tagSerialContentItem>(items);
    if (!item) return;
    item->text = CopyElementText(node);
    item->contentID = CopyChildText(node, u"contentID");
    item->contentName = CopyChildText(node, u"contentName");
    item->isLastest = ReadChildTrueFlag(node, u"isLastest");
  });
}

int ReadGetContentInfoRsp(tagContentInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetContentInfoRsp", [&](const CXmlElement* reply) {
    const CXmlElement* info = CXmlDocument::FindElement(reply, u"ContentInfo");
    // A reply without the item keeps what the record holds.
    if (!info) return 1;
    ClearContentInfo(record);
    record->contentID = CopyChildText(info, u"contentID");
    record->contentName = CopyChildText(info, u"contentName");
    record->authorID = CopyChildText(info, u"authorID");
    record->authorName = CopyChildText(info, u"authorName");
    record->serialID = CopyChildText(info, u"serialID");
    record->serialName = CopyChildText(info, u"serialName");
    record->description = CopyChildText(info, u"description");
    record->longDescription = CopyChildText(info, u"longDescription");
    record->count = ReadChildNumber(info, u"count");
    if (CXmlDocument::FindElement(info, u"contentType")) record->contentType = ReadChildNumber(info, u"contentType");
    record->bigLogo = CopyChildText(info, u"bigLogo");
    record->smallLogo = CopyChildText(info, u"smallLogo");
    record->mark = CopyChildText(info, u"mark");
    record->clickValue = ReadChildNumber(info, u"clickValue");
    record->subscriptionValue = ReadChildNumber(info, u"subscriptionValue");
    record->commentValue = ReadChildNumber(info, u"commentValue");
    record->recommendedValue = ReadChildNumber(info, u"recommendedValue");
    record->flowerValue = ReadChildNumber(info, u"flowerValue");
    record->favoriteValue = ReadChildNumber(info, u"favoriteValue");
    record->readerValue = ReadChildNumber(info, u"readerValue");
    record->listenerValue = ReadChildNumber(info, u"listenerValue");
    record->totalTime = ReadChildNumber(info, u"totalTime");
    record->speaker = CopyChildText(info, u"speaker");
    record->canDownload = ReadChildTrueFlag(info, u"canDownload");
    record->isSerial = ReadChildTrueFlag(info, u"isSerial");
    record->canBookUpdate = ReadChildTrueFlag(info, u"canBookUpdate");
    record->isFinished = ReadChildOneFlag(info, u"isFinished");
    record->isUpdate = ReadChildOneFlag(info, u"isUpdate");
    if (const CXmlElement* rights = CXmlDocument::FindElement(info, u"copyright")) {
      record->publisher = CopyChildText(rights, u"publisher");
      record->isbn = CopyChildText(rights, u"isbn");
      record->validity = CopyChildText(rights, u"validity");
      record->infomation = CopyChildText(rights, u"infomation");
    }
    record->chargeMode = CopyChildText(info, u"chargeMode");
    record->chargeDesc = CopyChildText(info, u"chargeDesc");
    record->fascicleDesc = CopyChildText(info, u"fascicleDesc");
    if (const CXmlElement* latest = CXmlDocument::FindElement(info, u"LastestChapter")) {
      record->lastestChapter = ReadLastestChapterShort(latest);
    }
    record->totalChapterCount = ReadChildNumber(info, u"totalChapterCount");
    ReadVolumnInfoList(nullptr, CXmlDocument::FindElement(info, u"VolumnInfoList"), &record->volumes);
    record->serialContentCount = ReadChildNumber(info, u"serialContentCount");
    if (const CXmlElement* series = CXmlDocument::FindElement(info, u"SerialContentList")) {
      record->serialIsMore = ReadChildNumber(series, u"isMore");
      ReadSerialContentItems(nullptr, series, &record->serialContents);
    }
    ReadContentBlockList(nullptr, CXmlDocument::FindElement(info, u"BlockList"), &record->blocks);
    ReadCommentList(nullptr, CXmlDocument::FindElement(info, u"CommentList"), &record->comments);
    return 1;
  });
}

int ParseGetContentInfoRsp(const void* bytes, int length, tagContentInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetContentInfoRsp(record, text, n); });
}
