// Reader of the content information reply with its catalogue, series items, related blocks and
// comments, and the record's clear and release functions.
#include "portal/content_info_reply.h"

#include <cstddef>

#include "core/xml_document.h"
#include "portal/parameter_list.h"
#include "portal/reply_frame.h"

// Comments are freed by the five-text release function: their texts come first, one slot each.
static_assert(offsetof(tagCommentInfo, content) == 4 * sizeof(void*), "comment texts in the first five slots");
// FreeTwoStringItem receives these records as bare pointers from the lists, so their layout is
// part of the contract. With 8-byte pointers the second text must sit at offset 8; a field
// inserted before it would make the free function treat that field as a text.
static_assert(offsetof(tagContentRef, contentName) == sizeof(void*) && offsetof(tagNameValue, value) == sizeof(void*),
              "pairs of texts in the first two slots");

namespace {

// Only resets and frees no text or item, so it suits a fresh record or the end of
// ClearContentInfo, after everything has been released. A new field of tagContentInfo has to be
// added here, and a new text also to the list in ClearContentInfo.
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
  // RemoveAll discards the item pointers without deleting the items. The growth setting is written
  // again after it for all four lists.
  for (CPtrArray* list : {&r->volumes, &r->serialContents, &r->blocks, &r->comments}) {
    list->RemoveAll();
    list->m_nGrowBy = 5;
  }
}

// The texts are deleted directly rather than reset, since the item goes with them; delete[]
// accepts the texts that are null. The item itself must not be null.
void FreeSerialItem(tagSerialContentItem* item) {
  delete[] item->text;
  delete[] item->contentID;
  delete[] item->contentName;
  delete item;
}

}  // namespace

// Serves both lists of a block, the content references and the name and value pairs, because both
// records have the same two-text layout. The array's storage is kept; ReleaseContentBlock drops it
// with RemoveAll afterwards.
void ClearTwoStringItems(CPtrArray* items) {
  if (!items) return;
  for (int i = 0; i < items->GetCount(); ++i) FreeTwoStringItem(items->GetAt(i), 1);
  items->m_nCount = 0;
}

// Frees the comments one by one, so the list must hold individually allocated comments. Comments
// taken from a CReplyPool belong to the pool, which is freed as a whole, and must not pass through
// here.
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
  // Unlike contents, which is a member of the block, parameters is a separately allocated array
  // that exists only if the reply had a ParameterList. Its items go first, then its storage, then
  // the array object.
  if (block->parameters) {
    ClearTwoStringItems(block->parameters);
    block->parameters->RemoveAll();
    delete block->parameters;
    block->parameters = nullptr;
  }
  if (freeSelf) delete block;
}

// Leaves contentType at 0, whereas ClearContentInfo leaves it at 1, so a record that has been
// initialised but not yet cleared or read is not marked as a book. It must run before the first
// clear or read, which free whatever the pointers hold.
void InitContentInfo(tagContentInfo* record) {
  if (record) ZeroContentInfo(record);
}

// Works in two stages: everything owned is freed first, then ZeroContentInfo resets the whole
// record. Swapping them would lose the pointers and leak the texts and items.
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
  // The counts of serialContents and blocks are not reset by these loops, so until ZeroContentInfo
  // runs below, both lists hold dangling pointers.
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

// Drops the list storage but not the items, so calling it on a filled record would leak them;
// ReleaseContentInfo clears the record first for that reason.
void FreeContentInfoLists(tagContentInfo* record) {
  if (!record) return;
  record->volumes.RemoveAll();
  record->serialContents.RemoveAll();
  record->blocks.RemoveAll();
  record->comments.RemoveAll();
}

void ReleaseContentInfo(tagContentInfo* record) {
  // Both steps accept a null record, so no check is needed here.
  ClearContentInfo(record);
  FreeContentInfoLists(record);
}

// The pool goes both to the item and to its texts, so a comment and its strings share one
// lifetime. Passing it to just one of the two calls would mix pooled and separately freed memory
// within a comment.
void ReadCommentList(const CXmlDocument*, const CXmlElement* element, CPtrArray* comments, CReplyPool* pool) {
  if (!comments) return;
  ForEachChild(comments, element, [&](const CXmlElement* node) {
    tagCommentInfo* c = AppendPooledItem<tagCommentInfo>(comments, pool);
    if (!c) return;
    ReadChildFields(node,
                    {TextField(u"commentID", &c->commentID), TextField(u"fromUser", &c->fromUser),
                     TextField(u"nickName", &c->nickName), TextField(u"time", &c->time),
                     TextField(u"content", &c->content), NumberField(u"flowerValue", &c->flowerValue),
                     NumberField(u"eggValue", &c->eggValue), NumberField(u"order", &c->order),
                     NumberField(u"isTop", &c->isTop), NumberField(u"isCream", &c->isCream)},
                    pool);
  });
}

// Each entry must stay a two-text record, since ClearTwoStringItems later frees the list without
// knowing its type.
void ReadBlockContentList(const CXmlDocument*, const CXmlElement* element, CPtrArray* contents) {
  if (!contents) return;
  ForEachChild(contents, element, [&](const CXmlElement* node) {
    tagContentRef* ref = AppendNewItem<tagContentRef>(contents);
    if (!ref) return;
    ref->contentID = CopyChildText(node, u"contentID");
    ref->contentName = CopyChildText(node, u"contentName");
  });
}

// Fills a block's parameter list with pairs that are released the same way as the content
// references.
void ReadNameValueList(const CXmlDocument*, const CXmlElement* element, CPtrArray* pairs) {
  if (!pairs) return;
  ForEachChild(pairs, element, [&](const CXmlElement* node) {
    tagNameValue* pair = AppendNewItem<tagNameValue>(pairs);
    if (!pair) return;
    pair->name = CopyChildText(node, u"name");
    pair->value = CopyChildText(node, u"value");
  });
}

// A block is appended before its nested lists are read, so it stays in the list even when it has
// no contents or its parameter array cannot be allocated.
void ReadContentBlockList(const CXmlDocument* document, const CXmlElement* element, CPtrArray* blocks) {
  if (!blocks) return;
  ForEachChild(blocks, element, [&](const CXmlElement* node) {
    tagContentBlock* block = AppendNewItem<tagContentBlock>(blocks);
    if (!block) return;
    const CXmlElement* contents = nullptr;
    const CXmlElement* params = nullptr;
    ReadChildFields(node, {TextField(u"blockName", &block->blockName), NumberField(u"isMore", &block->isMore),
                           ElementField(u"BlockContentList", &contents), ElementField(u"ParameterList", &params)});
    ReadBlockContentList(document, contents, &block->contents);
    if (params) {
      // The array is made only when the element is present, so null means either no ParameterList
      // or a failed allocation. Code using block->parameters must check for null, and an empty
      // array is a different case.
      block->parameters = new (std::nothrow) CPtrArray(5);
      if (block->parameters) ReadNameValueList(document, params, block->parameters);
    }
  });
}

// The children are looked up before an item is allocated, so that a child that is not a series
// item leaves no empty entry behind.
void ReadSerialContentItems(const CXmlDocument*, const CXmlElement* element, CPtrArray* items) {
  if (!items) return;
  ForEachChild(items, element, [&](const CXmlElement* node) {
    const CXmlElement* id = nullptr;
    const CXmlElement* name = nullptr;
    const CXmlElement* latest = nullptr;
    ReadChildFields(node, {ElementField(u"contentID", &id), ElementField(u"contentName", &name),
                           ElementField(u"isLastest", &latest)});
    // The list element also carries an isMore child, which has no contentID and is dropped here.
    // For example, a list with isMore and two items gives two entries, not three.
    if (!id) return;
    tagSerialContentItem* item = AppendNewItem<tagSerialContentItem>(items);
    if (!item) return;
    // This is the text of the item element itself, apart from the texts of its children.
    item->text = CopyElementText(node);
    item->contentID = CopyElementText(id);
    item->contentName = CopyElementText(name);
    item->isLastest = IsTrueText(CXmlDocument::GetText(latest));
  });
}

// A null record gives 0 before any parsing. The other pieces of the reply hang under one
// ContentInfo element, and a missing one still gives 1, so a result of 1 does not prove that the
// record was refreshed.
int ReadGetContentInfoRsp(tagContentInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetContentInfoRsp", [&](const CXmlElement* reply) {
    const CXmlElement* info = CXmlDocument::FindElement(reply, u"ContentInfo");
    // A reply without the item keeps what the record holds.
    if (!info) return 1;
    // Placed after the check for the element so that the old contents survive a reply without it.
    // It also sets contentType to 1, the default that the code below relies on.
    ClearContentInfo(record);
    const CXmlElement* type = nullptr;
    const CXmlElement* rights = nullptr;
    const CXmlElement* latest = nullptr;
    const CXmlElement* volumes = nullptr;
    const CXmlElement* series = nullptr;
    const CXmlElement* blocks = nullptr;
    const CXmlElement* comments = nullptr;
    // One pass fills the plain fields and notes the nested elements for later. contentType is
    // taken as an element rather than a number so that its absence can be told from a value:
    // absent keeps the 1 set by the clear, while a text of 3 gives 3 and a text of 0 gives 0. The
    // flags use two different readers, TrueFlagField and OneFlagField, so each element must keep
    // its own.
    ReadChildFields(
        info, {TextField(u"contentID", &record->contentID), TextField(u"contentName", &record->contentName),
               TextField(u"authorID", &record->authorID), TextField(u"authorName", &record->authorName),
               TextField(u"serialID", &record->serialID), TextField(u"serialName", &record->serialName),
               TextField(u"description", &record->description),
               TextField(u"longDescription", &record->longDescription), NumberField(u"count", &record->count),
               ElementField(u"contentType", &type), TextField(u"bigLogo", &record->bigLogo),
               TextField(u"smallLogo", &record->smallLogo), TextField(u"mark", &record->mark),
               NumberField(u"clickValue", &record->clickValue),
               NumberField(u"subscriptionValue", &record->subscriptionValue),
               NumberField(u"commentValue", &record->commentValue),
               NumberField(u"recommendedValue", &record->recommendedValue),
               NumberField(u"flowerValue", &record->flowerValue), NumberField(u"favoriteValue", &record->favoriteValue),
               NumberField(u"readerValue", &record->readerValue), NumberField(u"listenerValue", &record->listenerValue),
               NumberField(u"totalTime", &record->totalTime), TextField(u"speaker", &record->speaker),
               TrueFlagField(u"canDownload", &record->canDownload), TrueFlagField(u"isSerial", &record->isSerial),
               TrueFlagField(u"canBookUpdate", &record->canBookUpdate),
               OneFlagField(u"isFinished", &record->isFinished), OneFlagField(u"isUpdate", &record->isUpdate),
               ElementField(u"copyright", &rights), TextField(u"chargeMode", &record->chargeMode),
               TextField(u"chargeDesc", &record->chargeDesc), TextField(u"fascicleDesc", &record->fascicleDesc),
               ElementField(u"LastestChapter", &latest),
               NumberField(u"totalChapterCount", &record->totalChapterCount),
               ElementField(u"VolumnInfoList", &volumes),
               NumberField(u"serialContentCount", &record->serialContentCount),
               ElementField(u"SerialContentList", &series), ElementField(u"BlockList", &blocks),
               ElementField(u"CommentList", &comments)});
    // Without the element the record stays a book.
    if (type) record->contentType = WToI(CXmlDocument::GetText(type));
    if (rights) {
      ReadChildFields(rights, {TextField(u"publisher", &record->publisher), TextField(u"isbn", &record->isbn),
                               TextField(u"validity", &record->validity),
                               TextField(u"infomation", &record->infomation)});
    }
    // The short reader takes just the id and name, so volumnName and updateTime are null here,
    // unlike in a record filled by the chapter list reply. The record becomes the owner, and
    // ClearContentInfo frees it.
    if (latest) record->lastestChapter = ReadLastestChapterShort(latest);
    ReadVolumnInfoList(nullptr, volumes, &record->volumes);
    // isMore belongs to the series list, while serialContentCount was read from ContentInfo
    // itself. That count is the reply's own figure and can differ from the number of items in
    // serialContents, so loops must use the list's count.
    if (series) {
      record->serialIsMore = ReadChildNumber(series, u"isMore");
      ReadSerialContentItems(nullptr, series, &record->serialContents);
    }
    ReadContentBlockList(nullptr, blocks, &record->blocks);
    ReadCommentList(nullptr, comments, &record->comments);
    return 1;
  });
}

// The callback passes on n, the length of the converted text, and not the byte length given to
// this function; the two count different units.
int ParseGetContentInfoRsp(const void* bytes, int length, tagContentInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetContentInfoRsp(record, text, n); });
}
