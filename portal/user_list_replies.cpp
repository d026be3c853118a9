// Readers of the system bookmark, user bookmark, favourite and update-booking lists: one item shape
// whose fields each list fills by its own column.
#include "portal/user_list_replies.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"

namespace {

// Which kind of list an item is read for.
enum ListKind { kSystemBookmarks, kUserBookmarks, kFavorites, kSubscriptions };

// Reads the item's columns of its kind of list into c (when there is one), and hands over the
// latest-chapter and bookmark-list elements to those who ask for them.
void ReadUserContent(const CXmlElement* node, ListKind kind, tagUserContent* c, const CXmlElement** latest = nullptr,
                     const CXmlElement** bookmarks = nullptr) {
  const bool system = kind == kSystemBookmarks;
  // The fullest case is the system bookmark with 12 fields; user bookmarks reach 10 with both
  // elements, update bookings 9 and favourites 7. Recount against 16 when adding a column, since
  // nothing checks n.
  tagChildField fields[16];
  int n = 0;
  // Without a content record the two elements are still looked up, so an item whose content could
  // not be allocated keeps its latest chapter and bookmarks.
  if (c) {
    fields[n++] = TextField(u"contentID", &c->contentID);
    fields[n++] = TextField(u"contentName", &c->contentName);
    // Columns left out for a kind are not read even if the reply carries them, so contentType of a
    // favourite stays 0.
    if (kind != kFavorites) fields[n++] = NumberField(u"contentType", &c->contentType);
    fields[n++] = TextField(u"bigLogo", &c->bigLogo);
    fields[n++] = TextField(u"smallLogo", &c->smallLogo);
    if (system) {
      fields[n++] = TextField(u"bookmarkID", &c->bookmarkID);
      fields[n++] = TextField(u"chapterName", &c->chapterName);
      fields[n++] = NumberField(u"position", &c->position);
    }
    if (system || kind == kSubscriptions) fields[n++] = TextField(u"chapterID", &c->chapterID);
    if (!system) {
      fields[n++] = TextField(u"authorName", &c->authorName);
      fields[n++] = TrueFlagField(u"isSerial", &c->isSerial);
    }
    if (system) {
      fields[n++] = TextField(u"time", &c->time);
      fields[n++] = NumberField(u"isUpdate", &c->isUpdate);
    }
    if (system || kind == kUserBookmarks) fields[n++] = NumberField(u"chapterTotalTime", &c->chapterTotalTime);
  }
  if (latest) fields[n++] = ElementField(u"LastestChapter", latest);
  if (bookmarks) fields[n++] = ElementField(u"BookmarkList", bookmarks);
  ReadChildFields(node, fields, n);
}

ListKind KindOf(const tagUserContentList* list) {
  // The favourite flag wins when both are set, the same order in which ReadGetUserBookmarkRsp
  // picks the reply name. The two must agree, or the columns of one list would be read from the
  // reply of another.
  if (list->isFavorite) return kFavorites;
  if (list->isSubscription) return kSubscriptions;
  return kUserBookmarks;
}

}  // namespace

void ReleaseUserContent(tagUserContent* c, int freeSelf) {
  if (!c) return;
  // These are the nine text pointers of tagUserContent. A text field added to the struct must be
  // added here too, or it leaks with each item.
  for (char16_t** text : {&c->contentID, &c->contentName, &c->bigLogo, &c->smallLogo, &c->bookmarkID, &c->chapterID,
                          &c->chapterName, &c->authorName, &c->time}) {
    FreeText(text);
  }
  if (freeSelf) delete c;
}

void ReleaseUserContentItem(tagUserContentItem* item, int freeSelf) {
  if (!item) return;
  ReleaseUserContent(item->content, 1);
  // The pointers are nulled and the array emptied for the case where freeSelf is 0 and the item
  // lives on; a second release then finds nothing to free twice.
  item->content = nullptr;
  ReleaseLastestChapter(item->lastestChapter, 1);
  item->lastestChapter = nullptr;
  for (int i = 0; i < item->bookmarks.GetCount(); ++i) {
    ReleaseBookmark(static_cast<tagBookmark*>(item->bookmarks.GetAt(i)), 1);
  }
  item->bookmarks.RemoveAll();
  if (freeSelf) delete item;
}

// ----- System bookmarks ------------------------------------------------------------------------

void InitSystemBookmarkList(tagSystemBookmarkList* record) {
  if (!record) return;
  record->totalRecordCount = 0;
  // Drops the pointers without releasing the items, so a filled list must be released before it is
  // initialised again.
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

void ClearSystemBookmarkList(tagSystemBookmarkList* record) {
  if (!record) return;
  for (int i = 0; i < record->items.GetCount(); ++i) {
    ReleaseUserContent(static_cast<tagUserContent*>(record->items.GetAt(i)), 1);
  }
  // The items are already deleted, so the count has to drop to 0, or the next clear would release
  // them a second time.
  record->items.m_nCount = 0;
  record->totalRecordCount = 0;
}

void ReleaseSystemBookmarkList(tagSystemBookmarkList* record) {
  if (!record) return;
  ClearSystemBookmarkList(record);
  record->items.RemoveAll();
}

void ReadSystemBookmarks(const CXmlDocument*, const CXmlElement* element, tagSystemBookmarkList* list) {
  if (!list) return;
  // The total is the number the reply states and is not compared with the items read, so use
  // items.GetCount() for loops.
  list->totalRecordCount = ReadChildNumber(element, u"totalRecordCount");
  ForEachChild(&list->items, CXmlDocument::FindElement(element, u"ContentInfoList"), [&](const CXmlElement* node) {
    // The item belongs to the list before its texts are read, so clearing the list frees it
    // however few fields were filled. A child whose item cannot be made is skipped.
    tagUserContent* content = AppendNewItem<tagUserContent>(&list->items);
    if (content) ReadUserContent(node, kSystemBookmarks, content);
  });
}

int ReadGetSystemBookmarkRsp(tagSystemBookmarkList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetSystemBookmarkRsp", [&](const CXmlElement* reply) {
    // Clearing waits until the reply element is at hand, and must come before reading because
    // ReadSystemBookmarks appends.
    ClearSystemBookmarkList(record);
    ReadSystemBookmarks(nullptr, reply, record);
    return 1;
  });
}

int ParseGetSystemBookmarkRsp(const void* bytes, int length, tagSystemBookmarkList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetSystemBookmarkRsp(record, text, n); });
}

// ----- User bookmarks, favourites and update bookings ------------------------------------------

void InitUserContentList(tagUserContentList* record) {
  if (!record) return;
  // Resets the flags as well, so a caller picks the kind of list after this call, not before.
  record->isFavorite = record->isSubscription = 0;
  record->totalRecordCount = 0;
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

void ClearUserContentList(tagUserContentList* record) {
  if (!record) return;
  for (int i = 0; i < record->items.GetCount(); ++i) {
    ReleaseUserContentItem(static_cast<tagUserContentItem*>(record->items.GetAt(i)), 1);
  }
  // The two flags survive clearing. ReadGetUserBookmarkRsp relies on this: it clears the record
  // and then ReadUserContents works out the kind from the flags.
  record->items.m_nCount = 0;
  record->totalRecordCount = 0;
}

void ReleaseUserContentList(tagUserContentList* record) {
  if (!record) return;
  ClearUserContentList(record);
  record->items.RemoveAll();
}

void ReadUserContents(const CXmlDocument*, const CXmlElement* element, tagUserContentList* list) {
  if (!list) return;
  const ListKind kind = KindOf(list);
  list->totalRecordCount = ReadChildNumber(element, u"totalRecordCount");
  ForEachChild(&list->items, CXmlDocument::FindElement(element, u"ContentInfoList"), [&](const CXmlElement* node) {
    tagUserContentItem* item = AppendNewItem<tagUserContentItem>(&list->items);
    if (!item) return;
    // The braces zero the record, so columns that this kind of list does not read stay 0 or null.
    // A failed allocation leaves content null, and users of the list must check for that.
    item->content = new (std::nothrow) tagUserContent{};
    const CXmlElement* latest = nullptr;
    const CXmlElement* bookmarks = nullptr;
    // Only the user-bookmark list asks for the nested bookmarks; for the other kinds the pointer
    // stays null and the bookmark array gets no entries.
    ReadUserContent(node, kind, item->content, &latest, kind == kUserBookmarks ? &bookmarks : nullptr);
    if (latest) item->lastestChapter = ReadLastestChapterShort(latest);
    if (kind != kUserBookmarks) return;
    ForEachChild(&item->bookmarks, bookmarks, [&](const CXmlElement* mark) {
      tagBookmark* b = AppendNewItem<tagBookmark>(&item->bookmarks);
      if (!b) return;
      // The content's id, name and logo are not read into these bookmarks, since they stand once
      // in the enclosing item's content.
      ReadChildFields(mark, {TextField(u"bookmarkID", &b->bookmarkID), TextField(u"chapterID", &b->chapterID),
                             TextField(u"chapterName", &b->chapterName), NumberField(u"position", &b->position),
                             TextField(u"time", &b->time), NumberField(u"chapterTotalTime", &b->chapterTotalTime)});
    });
  });
}

int ReadGetUserBookmarkRsp(tagUserContentList* record, const char16_t* text, int length) {
  if (!record) return 0;
  const char16_t* replyName = record->isFavorite       ? u"GetFavoriteRsp"
                              : record->isSubscription ? u"GetSubscriptionListRsp"
                                                       : u"GetUserBookmarkRsp";
  return ReadReplyText(text, length, replyName, [&](const CXmlElement* reply) {
    ClearUserContentList(record);
    ReadUserContents(nullptr, reply, record);
    return 1;
  });
}

int ParseGetUserBookmarkRsp(const void* bytes, int length, tagUserContentList* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetUserBookmarkRsp(record, text, n); });
}

int ParseGetFavoriteRsp(const void* bytes, int length, tagUserContentList* record) {
  // The flag must be set before the shared parser runs, as it selects both the reply name and the
  // columns. It stays set afterwards, so the record remains a favourites list until it is
  // initialised again.
  if (record) record->isFavorite = 1;
  return ParseGetUserBookmarkRsp(bytes, length, record);
}

int ParseGetSubscriptionListRsp(const void* bytes, int length, tagUserContentList* record) {
  if (record) record->isSubscription = 1;
  return ParseGetUserBookmarkRsp(bytes, length, record);
}
