// Readers of the hot-search, skin, search, update-booking, comment, vote and new-bookmark replies.
#include "portal/list_replies.h"

#include <cstddef>

#include "core/xml_document.h"
#include "portal/parameter_list.h"
#include "portal/reply_frame.h"

// ClearSkinList hands each skin to FreeSkinInfoItem as the untyped pointer from GetAt, so the
// position of the texts in the struct is part of the contract. With 8-byte pointers, id takes 4
// bytes plus 4 of padding, which puts name at 8 and url at 16. A field inserted before them breaks
// the build here instead of the freeing at run time.
static_assert(offsetof(tagSkinInfo, name) == sizeof(void*) && offsetof(tagSkinInfo, url) == 2 * sizeof(void*),
              "skin texts in slots 2 and 3");
// Search results are freed through FreeFiveStringItem, so the five texts must be adjacent and come
// first: with 8-byte pointers, description has to start at byte 32.
static_assert(offsetof(tagContentSummary, description) == 4 * sizeof(void*), "search texts in slots 1 to 5");
// Update items are freed through FreeTwoStringItem. The number contentType therefore has to stay
// behind the two texts.
static_assert(offsetof(tagUpdateItem, contentName) == sizeof(void*), "update item texts in slots 1 and 2");

namespace {

// The entries must be char16_t arrays from new[]. Only the count is reset, so the pointer storage
// stays for the next fill; the release function drops it with RemoveAll.
void FreeTexts(CPtrArray* list) {
  for (int i = 0; i < list->GetCount(); ++i) delete[] static_cast<char16_t*>(list->GetAt(i));
  list->m_nCount = 0;
}

// The hot words of one search list: one per searchContent child that has character data.
void ReadSearchWords(const CXmlElement* owner, CPtrArray* words) {
  const CXmlElement* searchList = CXmlDocument::FindElement(owner, u"SearchContentList");
  ForEachChildNamed(words, searchList, u"searchContent", [&](const CXmlElement* node) {
    char16_t* word = CopyElementText(node);
    // The list owns a word only once Add has succeeded, so a refused word is freed here. A child
    // without text gives null and is skipped, which keeps null entries out of the list.
    if (word && !words->Add(word)) delete[] word;
  });
}

}  // namespace

// ----- Hot searches ----------------------------------------------------------------------------

void InitHotSearchInfo(tagHotSearchInfo* record) {
  if (!record) return;
  // The texts are not freed here, so a record that already holds items has to go through
  // ClearHotSearchInfo first.
  for (CPtrArray* list : {&record->topContents, &record->contentSearches, &record->authorSearches}) {
    list->RemoveAll();
    list->m_nGrowBy = 5;
  }
}

// The top contents are id and name pairs while the other two lists hold bare texts, hence the two
// ways of freeing. All three lists end up empty and ready to be refilled.
void ClearHotSearchInfo(tagHotSearchInfo* record) {
  if (!record) return;
  ClearTwoStringItems(&record->topContents);
  FreeTexts(&record->contentSearches);
  FreeTexts(&record->authorSearches);
}

void ReleaseHotSearchInfo(tagHotSearchInfo* record) {
  if (!record) return;
  // The items have to be freed before RemoveAll, because the arrays hold the only pointers to
  // them.
  ClearHotSearchInfo(record);
  record->topContents.RemoveAll();
  record->contentSearches.RemoveAll();
  record->authorSearches.RemoveAll();
}

int ParseGetHotSearchInfoRsp(const void* bytes, int length, tagHotSearchInfo* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadReplyText(text, n, u"GetHotSearchInfoRsp", [&](const CXmlElement* reply) {
      // Clearing happens inside the reply callback, so a record can be reused without leaking or
      // appending to old items, and it keeps its former content if the callback is never reached.
      ClearHotSearchInfo(record);
      const CXmlElement* top = CXmlDocument::FindElement(CXmlDocument::FindElement(reply, u"TopContent"),
                                                         u"ContentInfoList");
      ForEachChildNamed(&record->topContents, top, u"ContentInfo", [&](const CXmlElement* node) {
        tagContentRef* ref = AppendNewItem<tagContentRef>(&record->topContents);
        // The new item already belongs to the list, so its texts are stored straight into it and
        // ClearHotSearchInfo frees them later. Without an item, this return leaves only the
        // callback for this one child.
        if (!ref) return;
        ref->contentID = CopyChildText(node, u"contentID");
        ref->contentName = CopyChildText(node, u"contentName");
      });
      ReadSearchWords(CXmlDocument::FindElement(reply, u"HotContentSearch"), &record->contentSearches);
      ReadSearchWords(CXmlDocument::FindElement(reply, u"HotAuthorSearch"), &record->authorSearches);
      return 1;
    });
  });
}

// ----- Skins -----------------------------------------------------------------------------------

void InitSystemBookmarkList(tagSkinList* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  record->skins.RemoveAll();
  record->skins.m_nGrowBy = 5;
}

void ClearSkinList(tagSkinList* record) {
  if (!record) return;
  // The count is set to zero right after this loop, so no freed pointer stays reachable through
  // the list and a second clear finds nothing to free.
  for (int i = 0; i < record->skins.GetCount(); ++i) FreeSkinInfoItem(record->skins.GetAt(i), 1);
  record->skins.m_nCount = 0;
  record->totalRecordCount = 0;
}

void ReleaseSkinList(tagSkinList* record) {
  if (!record) return;
  ClearSkinList(record);
  record->skins.RemoveAll();
}

int ParseGetSkinListRsp(const void* bytes, int length, tagSkinList* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadReplyText(text, n, u"GetSkinListRsp", [&](const CXmlElement* reply) {
      ClearSkinList(record);
      record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
      ForEachChildNamed(&record->skins, CXmlDocument::FindElement(reply, u"Skins"), u"SkinInfo",
                        [&](const CXmlElement* node) {
                          tagSkinInfo* skin = AppendNewItem<tagSkinInfo>(&record->skins);
                          if (!skin) return;
                          // The targets are fields of the item already in the list, so whatever is
                          // read here is freed by ClearSkinList.
                          ReadChildFields(node, {NumberField(u"id", &skin->id), TextField(u"name", &skin->name),
                                                 TextField(u"url", &skin->url)});
                        });
      return 1;
    });
  });
}

// ----- Search results --------------------------------------------------------------------------

void InitSystemBookmarkList(tagSearchResult* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  record->results.RemoveAll();
  record->results.m_nGrowBy = 5;
}

void ClearSearchResult(tagSearchResult* record) {
  if (!record) return;
  for (int i = 0; i < record->results.GetCount(); ++i) FreeFiveStringItem(record->results.GetAt(i), 1);
  record->results.m_nCount = 0;
  record->totalRecordCount = 0;
}

void ReleaseSearchResult(tagSearchResult* record) {
  if (!record) return;
  ClearSearchResult(record);
  record->results.RemoveAll();
}

int ParseSearchContentRsp(const void* bytes, int length, tagSearchResult* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadReplyText(text, n, u"SearchContentRsp", [&](const CXmlElement* reply) {
      ClearSearchResult(record);
      // This is the total stated by the reply, not the number of items read; the latter is the
      // count of the results array.
      record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
      ForEachChildNamed(&record->results, CXmlDocument::FindElement(reply, u"ContentInfoList"), u"ContentInfo",
                        [&](const CXmlElement* node) {
                          tagContentSummary* s = AppendNewItem<tagContentSummary>(&record->results);
                          if (!s) return;
                          ReadChildFields(node, {TextField(u"contentID", &s->contentID), TextField(u"name", &s->name),
                                                 TextField(u"authorID", &s->authorID),
                                                 TextField(u"authorName", &s->authorName),
                                                 TextField(u"description", &s->description)});
                        });
      return 1;
    });
  });
}

// ----- Update bookings -------------------------------------------------------------------------

void InitPresentBookList(tagBookUpdateList* record) {
  if (!record) return;
  // The kind starts at 0, so a caller that wants the other reply has to set it after this call, as
  // ParseUnbookUpdateRsp does.
  record->kind = record->totalRecordCount = 0;
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

void ClearBookUpdateList(tagBookUpdateList* record) {
  if (!record) return;
  for (int i = 0; i < record->items.GetCount(); ++i) FreeTwoStringItem(record->items.GetAt(i), 1);
  record->items.m_nCount = 0;
  record->kind = record->totalRecordCount = 0;
}

void ReleaseBookUpdateList(tagBookUpdateList* record) {
  if (!record) return;
  ClearBookUpdateList(record);
  record->items.RemoveAll();
}

int ParseGetBookUpdateListRsp(const void* bytes, int length, tagBookUpdateList* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    // The reply name must be chosen before ClearBookUpdateList runs, since that resets kind to 0.
    // A record that came in with kind 1 therefore has kind 0 once its reply has been read.
    const char16_t* replyName = record->kind == 1 ? u"UnbookUpdateRsp" : u"GetBookUpdateListRsp";
    return ReadReplyText(text, n, replyName, [&](const CXmlElement* reply) {
      ClearBookUpdateList(record);
      record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
      // Every child of the list is taken as an item whatever its element name, unlike the skin and
      // search readers, which accept one name only.
      ForEachChild(&record->items, CXmlDocument::FindElement(reply, u"ContentInfoList"), [&](const CXmlElement* node) {
        tagUpdateItem* item = AppendNewItem<tagUpdateItem>(&record->items);
        if (!item) return;
        ReadChildFields(node, {TextField(u"contentID", &item->contentID),
                               NumberField(u"contentType", &item->contentType),
                               TextField(u"contentName", &item->contentName)});
      });
      return 1;
    });
  });
}

int ParseUnbookUpdateRsp(const void* bytes, int length, tagBookUpdateList* record) {
  if (!record) return 0;
  record->kind = 1;
  return ParseGetBookUpdateListRsp(bytes, length, record);
}

// ----- New bookmarks ---------------------------------------------------------------------------

int ParseGetNewBookmarkRsp(const void* bytes, int length, tagSystemBookmarkList* systemList,
                           tagUserContentList* userList) {
  if (!systemList || !userList) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadReplyText(text, n, u"GetNewBookmarkRsp", [&](const CXmlElement* reply) {
      // Both lists are cleared before either section is looked up, so a section absent from the
      // reply leaves its list empty rather than holding older entries.
      ClearSystemBookmarkList(systemList);
      ClearUserContentList(userList);
      if (const CXmlElement* system = CXmlDocument::FindElement(reply, u"GetSystemBookmarkRsp")) {
        ReadSystemBookmarks(nullptr, system, systemList);
      }
      if (const CXmlElement* user = CXmlDocument::FindElement(reply, u"GetUserBookmarkRsp")) {
        ReadUserContents(nullptr, user, userList);
      }
      return 1;
    });
  });
}

// ----- Comments --------------------------------------------------------------------------------

void InitCommentList(tagCommentList* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  record->comments.RemoveAll();
  record->comments.m_nGrowBy = 5;
  // ClearCommentList chooses its way of freeing by this pointer, so it has to be null before the
  // first clear or parse. An existing pool is not freed here.
  record->pool = nullptr;
}

void ClearCommentList(tagCommentList* record) {
  if (!record) return;
  // Pooled comments and their texts lie inside the pool and must not be deleted one by one. The
  // list is emptied, the pool is freed whole, and the pointer is nulled so that a repeated clear
  // takes the other branch with an empty list.
  if (record->pool) {
    record->comments.m_nCount = 0;
    CReplyPool::Free(record->pool);
    record->pool = nullptr;
  } else {
    ClearCommentItems(&record->comments);
  }
  record->totalRecordCount = 0;
}

void ReleaseCommentList(tagCommentList* record) {
  if (!record) return;
  ClearCommentList(record);
  record->comments.RemoveAll();
}

int ParseGetCommentRsp(const void* bytes, int length, tagCommentList* record) {
  if (!record) return 0;
  return ParseReplyElement(bytes, length, u"GetCommentRsp", [&](const CXmlElement* reply) {
    ClearCommentList(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    if (const CXmlElement* list = CXmlDocument::FindElement(reply, u"CommentList")) {
      // A comment with its five short texts takes about this much.
      const size_t estimate = size_t(CXmlDocument::GetChildCount(list)) * (sizeof(tagCommentInfo) + 96);
      // With 8-byte pointers a comment record takes 64 bytes, so 20 comments give an estimate of
      // 20 * (64 + 96) = 3200 bytes. The pool is stored in the record before reading, so
      // ClearCommentList frees the comments the way they were allocated; a null pool means
      // separate allocations.
      record->pool = CReplyPool::Create(estimate);
      ReadCommentList(nullptr, list, &record->comments, record->pool);
    }
    return 1;
  });
}

// ----- Votes -----------------------------------------------------------------------------------

void InitVoteResult(tagVoteResult* record) {
  // The text pointers are overwritten without being freed, so a filled record needs
  // ClearVoteResult instead.
  if (record) *record = tagVoteResult{};
}

void ClearVoteResult(tagVoteResult* record) {
  if (!record) return;
  delete[] record->contentID;
  delete[] record->commentID;
  *record = tagVoteResult{};
}

// The record has no list storage to give back, so clearing it already releases everything.
void ReleaseVoteResult(tagVoteResult* record) { ClearVoteResult(record); }

int ParseSubmitVoteRsp(const void* bytes, int length, tagVoteResult* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    const bool onComment = record->kind == 1;
    return ReadReplyText(text, n, onComment ? u"SubmitCommentVoteRsp" : u"SubmitVoteRsp", [&](const CXmlElement* reply) {
      // ClearVoteResult zeroes the whole record, kind included. A kind of 1 is saved, wiped to 0
      // and put back, so the next parse into this record again expects SubmitCommentVoteRsp.
      const int kind = record->kind;
      ClearVoteResult(record);
      record->kind = kind;
      const CXmlElement* item = CXmlDocument::FindElement(reply, onComment ? u"Comment" : u"ContentInfo");
      // A reply without the item still counts as read: both ids are null, both values are 0 and
      // the kind is kept.
      if (!item) return 1;
      // Only the id that matches the kind is filled; the other stays null from the clear.
      ReadChildFields(item, {onComment ? TextField(u"commentID", &record->commentID)
                                       : TextField(u"contentID", &record->contentID),
                             NumberField(u"flowerValue", &record->flowerValue),
                             NumberField(u"eggValue", &record->eggValue)});
      return 1;
    });
  });
}

int ParseSubmitCommentVoteRsp(const void* bytes, int length, tagVoteResult* record) {
  if (!record) return 0;
  // The kind remains 1 afterwards, so a record reused for a vote on a content item needs it set
  // back to 0 before ParseSubmitVoteRsp.
  record->kind = 1;
  return ParseSubmitVoteRsp(bytes, length, record);
}
