// Readers of the catalogue replies: the channel and catalogue tree, catalogue pages made of blocks,
// a block's content, book recommendations, catalogue content lists, rank choices and rankings.
#include "portal/catalog_replies.h"

#include "core/xml_document.h"
#include "gfx/orvo_image.h"
#include "portal/reply_frame.h"

// ----- Blocks ----------------------------------------------------------------------------------

void ReleaseBlockParameter(tagBlockParameter* p) {
  // Frees the parameter itself as well as its texts, so the pointer must not be used afterwards.
  // Null is accepted.
  if (!p) return;
  delete[] p->text;
  delete[] p->name;
  delete[] p->value;
  delete[] p->updateTime;
  // The image is deleted only when the flag is exactly 1. With another value the image is left to
  // whoever holds it.
  if (p->ownsImage == 1) COrvoImage::DeleteAImage(p->image);
  delete p;
}

namespace {

// The parameters are freed before RemoveAll drops the pointers to them. Used both for a block's
// own parameters and for those of its contents.
void ReleaseParameterList(CPtrArray* list) {
  for (int i = 0; i < list->GetCount(); ++i) ReleaseBlockParameter(static_cast<tagBlockParameter*>(list->GetAt(i)));
  list->RemoveAll();
}

// Appends one parameter per child element. Existing entries stay, so the caller passes a list that
// is still empty.
void ReadBlockParameters(const CXmlElement* element, CPtrArray* list) {
  ForEachChild(list, element, [&](const CXmlElement* node) {
    tagBlockParameter* p = AppendNewItem<tagBlockParameter>(list);
    if (!p) return;
    // Set at creation, so an image stored in the parameter later is deleted together with it
    // unless the flag is changed.
    p->ownsImage = 1;
    p->text = CopyElementText(node);
    ReadChildFields(node, {TextField(u"name", &p->name), TextField(u"value", &p->value),
                           TextField(u"updateTime", &p->updateTime)});
  });
}

// Fills a block that is already allocated. The plain fields and the two list elements are picked
// up in one pass, then the lists are walked. Contents carry parameter lists of their own, apart
// from those of the block.
void ReadBlock(const CXmlElement* node, tagBlockInfo* block) {
  block->text = CopyElementText(node);
  const CXmlElement* contents = nullptr;
  const CXmlElement* parameters = nullptr;
  ReadChildFields(node, {TextField(u"blockID", &block->blockID), TextField(u"blockType", &block->blockType),
                         TextField(u"blockName", &block->blockName), NumberField(u"isMore", &block->isMore),
                         TextField(u"catalogId", &block->catalogId), ElementField(u"ContentInfoList", &contents),
                         ElementField(u"ParameterList", &parameters)});
  ForEachChild(&block->contents, contents, [&](const CXmlElement* item) {
    tagBlockContent* content = AppendNewItem<tagBlockContent>(&block->contents);
    if (!content) return;
    const CXmlElement* params = nullptr;
    const CXmlElement* upperParams = nullptr;
    ReadChildFields(item, {TextField(u"contentID", &content->contentID), ElementField(u"contentParamList", &params),
                           ElementField(u"ContentParamList", &upperParams)});
    // The parameter list is accepted under two spellings that differ in the first letter. When
    // both are present the lower-case one is used and the other is ignored.
    ReadBlockParameters(params ? params : upperParams, &content->parameters);
  });
  ReadBlockParameters(parameters, &block->parameters);
}

// A block array with one entry per child of the block list element.
tagBlockArray* ReadBlockArray(const CXmlElement* blockList) {
  tagBlockArray* array = new (std::nothrow) tagBlockArray{};
  // Null means only that the array object could not be allocated. A list without children gives a
  // real array with count 0 and null items.
  if (!array) return nullptr;
  int n = CXmlDocument::GetChildCount(blockList);
  if (n <= 0) return array;
  // The trailing parentheses set the slots to null, so the array can be released at any stage of
  // the filling.
  array->items = new (std::nothrow) tagBlockInfo*[static_cast<size_t>(n)]();
  if (!array->items) return array;
  // Set only after the slots exist, so a count above 0 guarantees that items is not null.
  array->count = n;
  for (int i = 0; i < n; ++i) {
    tagBlockInfo* block = new (std::nothrow) tagBlockInfo{};
    // A failed allocation leaves a null slot, so index i still stands for child i. Code that walks
    // the array must be ready for null entries, as ReleaseBlock is.
    array->items[i] = block;
    if (block) ReadBlock(CXmlDocument::GetChild(blockList, i), block);
  }
  return array;
}

}  // namespace

// Frees the whole block from the inside out: the parameters of a content, the content, the block's
// own parameters, then the block. Accepts null because a block array may hold empty slots.
void ReleaseBlock(tagBlockInfo* block) {
  if (!block) return;
  delete[] block->text;
  delete[] block->blockID;
  delete[] block->blockType;
  delete[] block->blockName;
  delete[] block->catalogId;
  for (int i = 0; i < block->contents.GetCount(); ++i) {
    auto* content = static_cast<tagBlockContent*>(block->contents.GetAt(i));
    if (!content) continue;
    delete[] content->contentID;
    ReleaseParameterList(&content->parameters);
    delete content;
  }
  block->contents.RemoveAll();
  ReleaseParameterList(&block->parameters);
  delete block;
}

// Returns the value of the first parameter with this name. The text still belongs to the parameter
// and is valid only until its block is released, so the caller must not free it. Null can mean
// that no parameter matched or that the matching one has no value.
const char16_t* FindBlockParameter(const tagBlockContent* content, const char16_t* name) {
  if (!content || !name) return nullptr;
  for (int i = 0; i < content->parameters.GetCount(); ++i) {
    auto* p = static_cast<const tagBlockParameter*>(content->parameters.GetAt(i));
    if (p && SameName(p->name, name)) return p->value;
  }
  return nullptr;
}

void InitBlockList(tagBlockList* record) {
  // Overwrites the record without freeing, so it suits a new record and not one that already holds
  // blocks.
  if (record) *record = tagBlockList{};
}

// Releases the blocks, their slot array and the array object, in that order, as each is reached
// through the next.
void ClearBlockList(tagBlockList* record) {
  if (!record) return;
  FreeText(&record->catalogType);
  if (tagBlockArray* array = record->blocks) {
    for (int i = 0; i < array->count; ++i) ReleaseBlock(array->items[i]);
    delete[] array->items;
    delete array;
    // Readers attach a new array only when the reply has blocks, so without this a reply lacking
    // them would leave a freed array in the record.
    record->blocks = nullptr;
  }
  record->totalRecordCount = 0;
}

// Clearing already gives everything back: the block array is deleted whole, so there is no kept
// storage left to drop as there is with the CPtrArray lists.
void ReleaseBlockList(tagBlockList* record) { ClearBlockList(record); }

// Reads from text that is already decoded. ParseGetCatalogInfoRsp leads here from raw bytes, so
// both ways fill the record by the same rules.
int ReadGetCatalogInfoRsp(tagBlockList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetCatalogInfoRsp", [&](const CXmlElement* reply) {
    // Reached only when the reply element is found, so a failed read keeps the blocks that were
    // there.
    ClearBlockList(record);
    record->catalogType = CopyChildText(reply, u"catalogType");
    if (const CXmlElement* blocks = CXmlDocument::FindElement(reply, u"BlockList")) {
      record->blocks = ReadBlockArray(blocks);
    }
    return 1;
  });
}

// This reply holds one block, not a list. It is wrapped in an array of length 1 so that callers
// and ClearBlockList handle it like a catalogue page.
int ReadGetBlockContentRsp(tagBlockList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetBlockContentRsp", [&](const CXmlElement* reply) {
    ClearBlockList(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    const CXmlElement* node = CXmlDocument::FindElement(reply, u"Block");
    // A reply without a block counts as success: the record then has its total and no blocks.
    if (!node) return 1;
    tagBlockArray* array = new (std::nothrow) tagBlockArray{};
    tagBlockInfo** items = new (std::nothrow) tagBlockInfo*[1]();
    tagBlockInfo* block = new (std::nothrow) tagBlockInfo{};
    // The three allocations succeed or fail together. On failure the ones that worked are deleted
    // (deleting null does nothing), and the record stays without blocks while the read still
    // returns 1.
    if (!array || !items || !block) {
      delete array;
      delete[] items;
      delete block;
      return 1;
    }
    ReadBlock(node, block);
    items[0] = block;
    array->count = 1;
    array->items = items;
    // Attached last, when the block is filled and count and items agree.
    record->blocks = array;
    return 1;
  });
}

// Same block list as a catalogue page, but neither the catalogue type nor the total is read, so
// after the clear they stay null and 0.
int ReadGetBookRecommendInfoRsp(tagBlockList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetBookRecommendInfoRsp", [&](const CXmlElement* reply) {
    ClearBlockList(record);
    if (const CXmlElement* blocks = CXmlDocument::FindElement(reply, u"BlockList")) {
      record->blocks = ReadBlockArray(blocks);
    }
    return 1;
  });
}

// Does not test the record itself: the reader it calls returns 0 for null. The two functions below
// rely on the same check.
int ParseGetCatalogInfoRsp(const void* bytes, int length, tagBlockList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetCatalogInfoRsp(record, text, n); });
}

int ParseGetBlockContentRsp(const void* bytes, int length, tagBlockList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetBlockContentRsp(record, text, n); });
}

int ParseGetBookRecommendInfoRsp(const void* bytes, int length, tagBlockList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetBookRecommendInfoRsp(record, text, n); });
}

// ----- Channel and catalogue tree --------------------------------------------------------------

namespace {

void FreeChildCatalog(tagChildCatalog* c) {
  delete[] c->catalogID;
  delete[] c->catalogName;
  delete[] c->catalogType;
  delete[] c->image;
  delete c;
}

// The children are freed before the list that points to them is emptied. Like the functions for
// the levels above and below, it expects a non-null pointer.
void FreeCatalog(tagCatalogInfo* c) {
  delete[] c->catalogID;
  delete[] c->catalogName;
  delete[] c->catalogType;
  delete[] c->image;
  for (int i = 0; i < c->children.GetCount(); ++i) FreeChildCatalog(static_cast<tagChildCatalog*>(c->children.GetAt(i)));
  c->children.RemoveAll();
  delete c;
}

// Top of the release chain: a channel frees its catalogues, and they free their children, so
// ClearCatalogList needs to know only about channels.
void FreeChannel(tagChannelInfo* ch) {
  delete[] ch->channelID;
  delete[] ch->channelName;
  for (int i = 0; i < ch->catalogs.GetCount(); ++i) FreeCatalog(static_cast<tagCatalogInfo*>(ch->catalogs.GetAt(i)));
  ch->catalogs.RemoveAll();
  delete ch;
}

// Reads three levels: channels, their catalogues and the child catalogues. An item is appended to
// its parent's list before its own fields and children are read, so what has been read so far can
// already be reached from the list. If an item cannot be created, its whole branch is skipped and
// the next sibling is read.
void ReadCatalogTree(const CXmlElement* reply, tagCatalogList* list) {
  list->timestamp = CopyChildText(reply, u"timestamp");
  ForEachChild(&list->channels, CXmlDocument::FindElement(reply, u"ChannelList"), [&](const CXmlElement* chNode) {
    tagChannelInfo* ch = AppendNewItem<tagChannelInfo>(&list->channels);
    if (!ch) return;
    const CXmlElement* catalogs = nullptr;
    ReadChildFields(chNode, {TextField(u"channelID", &ch->channelID), TextField(u"channelName", &ch->channelName),
                             ElementField(u"CatalogList", &catalogs)});
    ForEachChild(&ch->catalogs, catalogs, [&](const CXmlElement* node) {
      tagCatalogInfo* c = AppendNewItem<tagCatalogInfo>(&ch->catalogs);
      if (!c) return;
      const CXmlElement* children = nullptr;
      ReadChildFields(node, {TextField(u"catalogID", &c->catalogID), TextField(u"catalogName", &c->catalogName),
                             TextField(u"catalogType", &c->catalogType), TextField(u"image", &c->image),
                             TrueFlagField(u"hasChildCatalog", &c->hasChildCatalog),
                             TrueFlagField(u"isRecommend", &c->isRecommend),
                             ElementField(u"ChildCatalogList", &children)});
      ForEachChild(&c->children, children, [&](const CXmlElement* sub) {
        tagChildCatalog* child = AppendNewItem<tagChildCatalog>(&c->children);
        if (!child) return;
        const CXmlElement* inCatalog = nullptr;
        ReadChildFields(sub, {TextField(u"catalogID", &child->catalogID),
                              TextField(u"catalogName", &child->catalogName),
                              TextField(u"catalogType", &child->catalogType), ElementField(u"isInCatalog", &inCatalog),
                              TextField(u"image", &child->image)});
        const char16_t* inCatalogText = CXmlDocument::GetText(inCatalog);
        child->isInCatalog = inCatalogText && !IsTrueText(inCatalogText) ? 1 : 0;
      });
    });
  });
}

}  // namespace

// For a new list only. The timestamp is set to null without being freed, and ClearCatalogList
// later depends on it being null or an owned text.
void InitTitledList(tagCatalogList* list) {
  if (!list) return;
  list->timestamp = nullptr;
  list->channels.RemoveAll();
  list->channels.m_nGrowBy = 5;
}

void ClearCatalogList(tagCatalogList* list) {
  if (!list) return;
  FreeText(&list->timestamp);
  for (int i = 0; i < list->channels.GetCount(); ++i) FreeChannel(static_cast<tagChannelInfo*>(list->channels.GetAt(i)));
  // Empty the list but keep its storage for the next fill.
  list->channels.m_nCount = 0;
}

// Adds to the clear only the return of the array's storage.
void ReleaseCatalogList(tagCatalogList* list) {
  if (!list) return;
  ClearCatalogList(list);
  list->channels.RemoveAll();
}

// With embedded set, the root element is taken as the reply whatever its name. Otherwise the reply
// is looked up by name inside the document.
int ReadGetCatalogListRsp(tagCatalogList* list, const char16_t* text, int length, int embedded) {
  if (!list || !text || length <= 0) return 0;
  CXmlDocument document;
  if (!document.Parse(text, length)) return 0;
  CXmlElement* reply = nullptr;
  if (embedded) {
    reply = document.GetRoot();
  } else {
    // Two element names are accepted: GetCatalogList is tried first, and the longer one only when
    // that is not found.
    reply = FindReplyElement(document, u"GetCatalogList");
    if (!reply) reply = FindReplyElement(document, u"GetCatalogListRsp");
  }
  if (!reply) return 0;
  // Placed after the last failure exit, so text that does not parse or holds no reply leaves the
  // old tree in place.
  ClearCatalogList(list);
  ReadCatalogTree(reply, list);
  return 1;
}

int ParseGetCatalogListRsp(const void* bytes, int length, tagCatalogList* list) {
  // Replies from raw bytes are read with embedded 0, so the reply element must be found by its
  // name.
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetCatalogListRsp(list, text, n, 0); });
}

// ----- Catalogue content -----------------------------------------------------------------------

void InitCatalogContent(tagCatalogContent* record) {
  if (!record) return;
  record->description = nullptr;
  record->catalogType = record->isOrder = record->totalRecordCount = 0;
  record->contents.RemoveAll();
  record->contents.m_nGrowBy = 5;
  // ClearCatalogContent chooses how to free the items by this pointer, so it must be null before
  // the first fill.
  record->pool = nullptr;
}

// Items have one of two owners. With a pool, they and their texts go when the pool is freed.
// Without one, they are separate allocations and are deleted one by one. Mixing both kinds in one
// record would break this.
void ClearCatalogContent(tagCatalogContent* record) {
  if (!record) return;
  // The description is read without the pool, so it is freed on its own in both cases.
  FreeText(&record->description);
  if (record->pool) {
    CReplyPool::Free(record->pool);
    record->pool = nullptr;
  } else {
    for (int i = 0; i < record->contents.GetCount(); ++i) {
      auto* item = static_cast<tagCatalogContentItem*>(record->contents.GetAt(i));
      delete[] item->contentID;
      delete[] item->contentName;
      delete[] item->recommend;
      delete item;
    }
  }
  // Freeing the pool leaves the array full of stale pointers, and the zero count is what keeps
  // them from being used.
  record->contents.m_nCount = 0;
  record->catalogType = record->isOrder = record->totalRecordCount = 0;
}

void ReleaseCatalogContent(tagCatalogContent* record) {
  if (!record) return;
  ClearCatalogContent(record);
  record->contents.RemoveAll();
}

namespace {

// The common part of the two entry points below. It fills the record from a reply element that has
// already been found.
int ReadCatalogContentReply(tagCatalogContent* record, const CXmlElement* reply) {
  ClearCatalogContent(record);
  const CXmlElement* contents = nullptr;
  // No pool is passed, as it does not exist yet. This pass supplies the list element whose child
  // count sets the pool's size.
  ReadChildFields(reply, {TextField(u"description", &record->description),
                          NumberField(u"catalogType", &record->catalogType),
                          TrueFlagField(u"isOrder", &record->isOrder),
                          NumberField(u"totalRecordCount", &record->totalRecordCount),
                          ElementField(u"ContentInfoList", &contents)});
  // For 20 children the request is 20 times the item size plus 20 * 64 = 1280 bytes for texts.
  // Without a list element no pool is made.
  if (contents) {
    // An item with its three short texts takes about this much.
    record->pool = CReplyPool::Create(size_t(CXmlDocument::GetChildCount(contents)) *
                                      (sizeof(tagCatalogContentItem) + 64));
  }
  // Items and their texts must both come from this same pointer. If it is null they have to be
  // separate heap blocks, since ClearCatalogContent will then delete them singly.
  CReplyPool* pool = record->pool;
  ForEachChild(&record->contents, contents, [&](const CXmlElement* node) {
    tagCatalogContentItem* item = AppendPooledItem<tagCatalogContentItem>(&record->contents, pool);
    if (!item) return;
    ReadChildFields(node,
                    {TextField(u"contentID", &item->contentID), TextField(u"contentName", &item->contentName),
                     TextField(u"recommend", &item->recommend), NumberField(u"image", &item->image)},
                    pool);
  });
  return 1;
}

}  // namespace

int ReadGetCatalogContentRsp(tagCatalogContent* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetCatalogContentRsp",
                       [&](const CXmlElement* reply) { return ReadCatalogContentReply(record, reply); });
}

int ParseGetCatalogContentRsp(const void* bytes, int length, tagCatalogContent* record) {
  if (!record) return 0;
  // Goes from the bytes straight to the named element, where the other readers here first receive
  // the text. The filling is the same as for ReadGetCatalogContentRsp.
  return ParseReplyElement(bytes, length, u"GetCatalogContentRsp",
                           [&](const CXmlElement* reply) { return ReadCatalogContentReply(record, reply); });
}

// ----- Ranks -----------------------------------------------------------------------------------

namespace {

// Frees both lists of the record. It serves as the clear before a new read and as the final
// release, so the arrays' storage is given up each time.
void EmptyRankTypes(tagRankTypeList* record) {
  for (int i = 0; i < record->ranks.GetCount(); ++i) {
    auto* rank = static_cast<tagRankInfo*>(record->ranks.GetAt(i));
    delete[] rank->rankName;
    delete rank;
  }
  record->ranks.RemoveAll();
  for (int i = 0; i < record->rankTimes.GetCount(); ++i) {
    auto* time = static_cast<tagRankTime*>(record->rankTimes.GetAt(i));
    delete[] time->rankTimeName;
    delete time;
  }
  record->rankTimes.RemoveAll();
}

// Frees the ranked items but does not touch totalRecordCount, which the next successful read sets
// again.
void EmptyRankContents(tagRankContentList* record) {
  for (int i = 0; i < record->contents.GetCount(); ++i) {
    auto* item = static_cast<tagRankContent*>(record->contents.GetAt(i));
    delete[] item->contentID;
    delete[] item->contentName;
    delete[] item->rankValue;
    delete[] item->updateTime;
    delete item;
  }
  record->contents.RemoveAll();
}

}  // namespace

// Prepares the two lists of a new record. Existing items would be dropped without being freed, so
// release a used record first.
void InitListPair(tagRankTypeList* record) {
  if (!record) return;
  record->ranks.RemoveAll();
  record->ranks.m_nGrowBy = 5;
  record->rankTimes.RemoveAll();
  record->rankTimes.m_nGrowBy = 5;
}

void ReleaseRankTypeList(tagRankTypeList* record) {
  if (record) EmptyRankTypes(record);
}

// Fills two independent lists from one reply: the ranks and the time spans they can be asked for.
int ReadGetRankTypeRsp(tagRankTypeList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetRankTypeRsp", [&](const CXmlElement* reply) {
    EmptyRankTypes(record);
    const CXmlElement* rankList = CXmlDocument::FindElement(reply, u"RankList");
    // Either every child is a rank, or (when one child is named Ranks) every child is a wrapper with
    // the catalogue id and its rank.
    const bool wrapped = CXmlDocument::GetNthChildNamed(rankList, 0, u"Ranks") != nullptr;
    ForEachChild(&record->ranks, rankList, [&](const CXmlElement* node) {
      // Stays 0 in the plain layout, where a rank carries no catalogue id.
      int catalogID = 0;
      const CXmlElement* rank = node;
      if (wrapped) {
        catalogID = ReadChildNumber(node, u"CatalogID");
        rank = CXmlDocument::FindElement(node, u"Rank");
        // Tested before the append, so a wrapper without a rank adds no entry. The list can then
        // be shorter than the element's child count.
        if (!rank) return;
      }
      tagRankInfo* info = AppendNewItem<tagRankInfo>(&record->ranks);
      if (!info) return;
      info->catalogID = catalogID;
      // Read from the rank element, which is the node itself in the plain layout and its Rank
      // child in the wrapped one.
      info->rankType = ReadChildNumber(rank, u"rankType");
      info->rankName = CopyChildText(rank, u"rankName");
    });
    ForEachChild(&record->rankTimes, CXmlDocument::FindElement(reply, u"RankTimeList"), [&](const CXmlElement* node) {
      tagRankTime* time = AppendNewItem<tagRankTime>(&record->rankTimes);
      if (!time) return;
      time->rankTimeID = ReadChildNumber(node, u"rankTimeID");
      time->rankTimeName = CopyChildText(node, u"rankTimeName");
    });
    return 1;
  });
}

int ParseGetRankTypeRsp(const void* bytes, int length, tagRankTypeList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetRankTypeRsp(record, text, n); });
}

int ParseGetRankType2Rsp(const void* bytes, int length, tagRankTypeList* record) {
  // Takes the same path and the same reply name as the first request. The reader recognises the
  // plain and wrapped layouts by itself.
  return ParseGetRankTypeRsp(bytes, length, record);
}

// For a new record: the total starts at 0 and the list empty.
void InitRankContentList(tagRankContentList* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  record->contents.RemoveAll();
  record->contents.m_nGrowBy = 5;
}

void ReleaseRankContentList(tagRankContentList* record) {
  if (record) EmptyRankContents(record);
}

// The total comes from the reply and the items from its list, so the two need not match when the
// reply holds only part of a ranking.
int ReadGetSpecifiedRankRsp(tagRankContentList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetSpecifiedRankRsp", [&](const CXmlElement* reply) {
    EmptyRankContents(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    ForEachChild(&record->contents, CXmlDocument::FindElement(reply, u"RankContentList"), [&](const CXmlElement* node) {
      tagRankContent* item = AppendNewItem<tagRankContent>(&record->contents);
      // A failed allocation drops this one entry. The rest are still read, and the function still
      // returns 1.
      if (!item) return;
      ReadChildFields(node, {TextField(u"contentID", &item->contentID), TextField(u"contentName", &item->contentName),
                             TextField(u"rankValue", &item->rankValue), TextField(u"updateTime", &item->updateTime)});
    });
    return 1;
  });
}

int ParseGetSpecifiedRankRsp(const void* bytes, int length, tagRankContentList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetSpecifiedRankRsp(record, text, n); });
}

// Works on a bare list instead of a record. It accepts a null list and skips null entries, then
// empties the array so that a second call finds nothing to free.
void ReleaseRankItemList(CPtrArray* list) {
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* item = static_cast<tagRankItem*>(list->GetAt(i));
    if (!item) continue;
    delete[] item->text;
    delete item;
  }
  list->RemoveAll();
}
