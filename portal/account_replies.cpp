// Readers of the consumption history, catalogue subscriptions, gift lists and messages, with the
// split of a message's link markup into its parts and its display text.
#include "portal/account_replies.h"

#include <cstddef>
#include <string>

#include "core/xml_document.h"
#include "portal/parameter_list.h"
#include "portal/reply_frame.h"

// These items are freed by the slot-based release functions: each text sits in its own
// pointer-sized slot after a leading number.
static_assert(offsetof(tagConsumeRecord, catalogID) == sizeof(void*) &&
                  offsetof(tagConsumeRecord, contentName) == 3 * sizeof(void*),
              "consumption record texts in slots 2 to 4");
// Checking the first and last text is enough, as the two pointers declared between them have to
// fill the slots in between. The leading int takes a whole slot, padded where pointers are wider
// than an int.
static_assert(offsetof(tagCatalogSubscription, parentCatalogName) == sizeof(void*) &&
                  offsetof(tagCatalogSubscription, image) == 4 * sizeof(void*),
              "subscription texts in slots 2 to 5");
// Unlike the two structs above, this one has no leading number, so its fourth pointer starts three
// slots in.
static_assert(offsetof(tagPresentBook, phone) == 3 * sizeof(void*), "gift texts in slots 1 to 4");
// With two pointers and nothing before them, the second one starts exactly one slot in. A field
// put in front would stop the build here.
static_assert(offsetof(tagRecommendCatalog, Recommend5) == sizeof(void*), "recommendation texts in slots 1 and 2");

namespace {

// A new copy of text[begin, end), or null when the range is empty.
char16_t* CopyRange(const std::u16string& text, size_t begin, size_t end) {
  // Also refuses a range that ends past the text. A message that starts with its link gives the
  // range 0 to 0, so its head becomes null rather than an empty string.
  if (end <= begin || end > text.size()) return nullptr;
  // The temporary substring lives until CopyWideText returns. The caller owns the copy and
  // releases it with delete[].
  return CopyWideText(text.substr(begin, end - begin).c_str());
}

}  // namespace

// ----- Consumption history ---------------------------------------------------------------------

void InitConsumeHistory(tagConsumeHistory* record) {
  // Run this on a new record before its first parse. It overwrites couponInfo without freeing it,
  // and the parser starts by clearing the record, which would otherwise free an unset pointer.
  if (!record) return;
  record->couponInfo = nullptr;
  record->totalFee = record->totalCouponFee = record->totalRecordCount = 0;
  record->records.RemoveAll();
  record->records.m_nGrowBy = 5;
}

// Frees the items and texts but leaves the record ready for another fill. The parser calls it
// before reading, so one record can take reply after reply.
void ClearConsumeHistory(tagConsumeHistory* record) {
  if (!record) return;
  FreeText(&record->couponInfo);
  for (int i = 0; i < record->records.GetCount(); ++i) FreeConsumeRecordItem(record->records.GetAt(i), 1);
  // Only the count is reset, which keeps the array's storage for the next page. The pointers still
  // in that storage are stale, and the zero count keeps loops away from them.
  record->records.m_nCount = 0;
  record->totalFee = record->totalCouponFee = record->totalRecordCount = 0;
}

// Clearing has to come first: it walks the array to free the items, and after RemoveAll there
// would be no pointers left to walk.
void ReleaseConsumeHistory(tagConsumeHistory* record) {
  if (!record) return;
  ClearConsumeHistory(record);
  record->records.RemoveAll();
}

// The bytes are turned into text first, then the reply element is looked up by name, and only then
// does the inner callback fill the record.
int ParseGetConsumeHistoryListRsp(const void* bytes, int length, tagConsumeHistory* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadReplyText(text, n, u"GetConsumeHistoryListRsp", [&](const CXmlElement* reply) {
      // The old contents go only once the reply element has been found. Input that fails before
      // this point leaves the record as it was.
      ClearConsumeHistory(record);
      // Stays null when the reply has no ConsumeRecordList. The scalar fields are still read in
      // that case.
      const CXmlElement* records = nullptr;
      ReadChildFields(reply, {TextField(u"couponInfo", &record->couponInfo),
                              NumberField(u"totalFee", &record->totalFee),
                              NumberField(u"totalCouponFee", &record->totalCouponFee),
                              NumberField(u"totalRecordCount", &record->totalRecordCount),
                              ElementField(u"ConsumeRecordList", &records)});
      ForEachChild(&record->records, records, [&](const CXmlElement* node) {
        tagConsumeRecord* r = AppendNewItem<tagConsumeRecord>(&record->records);
        // An item that could not be created is skipped and the reading goes on, so the list can be
        // shorter than totalRecordCount, which is copied from the reply and not counted here.
        if (!r) return;
        const CXmlElement* timeNode = nullptr;
        ReadChildFields(node, {NumberField(u"chargeMode", &r->chargeMode), TextField(u"catalogID", &r->catalogID),
                               TextField(u"contentID", &r->contentID), TextField(u"contentName", &r->contentName),
                               NumberField(u"fee", &r->fee), NumberField(u"couponFee", &r->couponFee),
                               ElementField(u"time", &timeNode)});
        const char16_t* time = CXmlDocument::GetText(timeNode);
        // Copies at most indexes 0 to 30, so a text of 40 characters keeps its first 31. No
        // terminator is written here: the array relies on the new item starting out zeroed.
        for (int i = 0; time && time[i] && i < 31; ++i) r->time[i] = time[i];
      });
      return 1;
    });
  });
}

// ----- Catalogue subscriptions -----------------------------------------------------------------

void InitCatalogSubscriptionList(tagCatalogSubscriptionList* record) {
  // For a new record only: recommend is set to null without freeing what it pointed to.
  if (!record) return;
  record->totalRecordCount = 0;
  record->subscriptions.RemoveAll();
  record->subscriptions.m_nGrowBy = 5;
  record->recommend = nullptr;
}

// Frees the subscriptions and the separate recommendation, then leaves the record empty but
// usable.
void ClearCatalogSubscriptionList(tagCatalogSubscriptionList* record) {
  if (!record) return;
  for (int i = 0; i < record->subscriptions.GetCount(); ++i) {
    FreeSubscribedCatalogItem(record->subscriptions.GetAt(i), 1);
  }
  record->subscriptions.m_nCount = 0;
  FreeTwoStringItem(record->recommend, 1);
  // The parser assigns recommend only when the reply carries that element. Without this reset a
  // reply lacking it would leave a freed pointer behind, and the next clear would free it again.
  record->recommend = nullptr;
  record->totalRecordCount = 0;
}

void ReleaseCatalogSubscriptionList(tagCatalogSubscriptionList* record) {
  if (!record) return;
  ClearCatalogSubscriptionList(record);
  record->subscriptions.RemoveAll();
}

// Works like the consumption reader, with one more owned object beside the list: the
// recommendation.
int ParseGetCatalogSubscriptionListRsp(const void* bytes, int length, tagCatalogSubscriptionList* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadReplyText(text, n, u"GetCatalogSubscriptionListRsp", [&](const CXmlElement* reply) {
      ClearCatalogSubscriptionList(record);
      const CXmlElement* catalogs = nullptr;
      const CXmlElement* rec = nullptr;
      ReadChildFields(reply, {NumberField(u"totalRecordCount", &record->totalRecordCount),
                              ElementField(u"CatalogInfoList", &catalogs),
                              ElementField(u"RecommendCatalogInfo", &rec)});
      ForEachChild(&record->subscriptions, catalogs, [&](const CXmlElement* node) {
        auto* s = AppendNewItem<tagCatalogSubscription>(&record->subscriptions);
        if (!s) return;
        ReadChildFields(node, {NumberField(u"parentCatalogID", &s->parentCatalogID),
                               TextField(u"parentCatalogName", &s->parentCatalogName),
                               TextField(u"catalogID", &s->catalogID), TextField(u"catalogName", &s->catalogName),
                               TextField(u"image", &s->image), NumberField(u"fee", &s->fee)});
      });
      // Without the element, or when the allocation fails, recommend stays null and the parse
      // still returns 1, so readers must test the pointer.
      if (rec) {
        record->recommend = new (std::nothrow) tagRecommendCatalog{};
        if (record->recommend) {
          record->recommend->Recommend2 = CopyChildText(rec, u"Recommend2");
          record->recommend->Recommend5 = CopyChildText(rec, u"Recommend5");
        }
      }
      return 1;
    });
  });
}

// ----- Gift lists ------------------------------------------------------------------------------

void InitPresentBookList(tagPresentBookList* record) {
  if (!record) return;
  record->kind = record->totalRecordCount = 0;
  record->items.RemoveAll();
  record->items.m_nGrowBy = 5;
}

// Also puts kind back to 0, so a caller that wants the received list must set kind after this
// call.
void ClearPresentBookList(tagPresentBookList* record) {
  if (!record) return;
  for (int i = 0; i < record->items.GetCount(); ++i) FreeFourStringItem(record->items.GetAt(i), 1);
  record->items.m_nCount = 0;
  record->kind = record->totalRecordCount = 0;
}

void ReleasePresentBookList(tagPresentBookList* record) {
  if (!record) return;
  ClearPresentBookList(record);
  record->items.RemoveAll();
}

namespace {

// Shared by both gift lists. The list's kind must be set before the call, since it decides which
// child element holds the books.
void ReadPresentBookList(const CXmlElement* element, tagPresentBookList* list) {
  list->totalRecordCount = ReadChildNumber(element, u"totalRecordCount");
  // Kind 1 reads AcceptBookList and other values read PresentBookList.
  const CXmlElement* items = CXmlDocument::FindElement(element, list->kind == 1 ? u"AcceptBookList" : u"PresentBookList");
  ForEachChild(&list->items, items, [&](const CXmlElement* node) {
    tagPresentBook* book = AppendNewItem<tagPresentBook>(&list->items);
    if (!book) return;
    ReadChildFields(node, {TextField(u"contentId", &book->contentId), TextField(u"contentName", &book->contentName),
                           TextField(u"time", &book->time), TextField(u"phone", &book->phone)});
  });
}

}  // namespace

// One reply carries two sections and fills two records. Both records are required, even if the
// caller needs only one of them.
int ParseGetPresentBookListRsp(const void* bytes, int length, tagPresentBookList* given,
                               tagPresentBookList* received) {
  if (!given || !received) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadReplyText(text, n, u"GetPresentBookListRsp", [&](const CXmlElement* reply) {
      // Both lists are cleared before either section is looked up, so a section absent from the
      // reply leaves its list empty instead of showing books of an earlier reply.
      ClearPresentBookList(given);
      ClearPresentBookList(received);
      if (const CXmlElement* gave = CXmlDocument::FindElement(reply, u"GetPresentBooksRsp")) {
        ReadPresentBookList(gave, given);
      }
      if (const CXmlElement* got = CXmlDocument::FindElement(reply, u"GetAcceptBooksRsp")) {
        // Has to stand between the clear, which sets kind to 0, and the read, which picks the
        // element name by it.
        received->kind = 1;
        ReadPresentBookList(got, received);
      }
      return 1;
    });
  });
}

// ----- Messages --------------------------------------------------------------------------------

void InitMessageList(tagMessageList* record) {
  if (!record) return;
  record->kind = record->totalRecordCount = record->unreadRecordCount = 0;
  record->messages.RemoveAll();
  record->messages.m_nGrowBy = 5;
}

// Frees the messages with their split parts and resets kind along with the counts. ReadMessages
// therefore looks at kind before it calls this.
void ClearMessageList(tagMessageList* record) {
  if (!record) return;
  for (int i = 0; i < record->messages.GetCount(); ++i) FreeMessageItem(record->messages.GetAt(i), 1);
  record->messages.m_nCount = 0;
  record->kind = record->totalRecordCount = record->unreadRecordCount = 0;
}

void ReleaseMessageList(tagMessageList* record) {
  if (!record) return;
  ClearMessageList(record);
  record->messages.RemoveAll();
}

// For a head "Gift: ", a quoted target "42", a link text "Dune" and a tail " now", content becomes
// "Gift: 《Dune》 now" and the four parts are kept separately. Run it once per message: the parts
// are assigned without freeing earlier values, and the rebuilt content no longer holds the markup.
void SplitMessageContent(tagMessage* m) {
  if (!m || !m->content) return;
  // Works on a copy, because content is deleted and replaced below while the leave-word search
  // still needs the original markup.
  const std::u16string t = m->content;
  const size_t npos = std::u16string::npos;
  size_t tag = t.find(u"<content");
  if (tag != npos) {
    m->head = CopyRange(t, 0, tag);
    size_t quote = t.find(u'"', tag);
    if (quote != npos) {
      // The link target is the text between the first two quotes after the tag starts. Without a
      // second quote it stays unset.
      size_t close = t.find(u'"', quote + 1);
      if (close != npos) m->linkTarget = CopyRange(t, quote + 1, close);
    }
    size_t gt = t.find(u'>', quote != npos ? quote : tag);
    if (gt != npos) {
      size_t end = t.find(u"</content>", gt + 1);
      if (end != npos) {
        m->linkText = CopyRange(t, gt + 1, end);
        // The closing tag is 10 characters long, so the tail starts 10 past its position. A link
        // at the very end of the message gives an empty range and a null tail.
        m->tail = CopyRange(t, end + 10, t.size());
      }
    }
    if (m->head || m->linkText || m->tail) {
      std::u16string display;
      if (m->head) display += m->head;
      display += u"《";
      if (m->linkText) display += m->linkText;
      display += u"》";
      // A tail that carries a leave word is kept out of the display text, since it would show raw
      // markup. It is still stored in tail, and the word itself is extracted below.
      if (m->tail && !std::u16string(m->tail).empty() && std::u16string(m->tail).find(u"<leaveWord>") == npos) {
        display += m->tail;
      }
      char16_t* rebuilt = CopyWideText(display.c_str());
      // The old content is freed only after the new copy exists, so a failed allocation keeps the
      // original text.
      if (rebuilt) {
        delete[] m->content;
        m->content = rebuilt;
      }
    }
  }
  // Done outside the link branch, so a message without a link can still give a leave word. The
  // opening tag is 11 characters long, hence the offset of 11.
  size_t open = t.find(u"<leaveWord>");
  if (open != npos) {
    size_t close = t.find(u"</leaveWord>", open + 11);
    if (close != npos) m->leaveWord = CopyRange(t, open + 11, close);
  }
}

namespace {

// Reads both message replies, which differ only in the name of their outer element.
int ReadMessages(tagMessageList* record, const char16_t* text, int length) {
  // The name must be chosen before the reply is read, because the clear inside the callback sets
  // kind back to 0.
  const char16_t* replyName = record->kind == 1 ? u"DeleteMessageRsp" : u"GetMessageRsp";
  return ReadReplyText(text, length, replyName, [&](const CXmlElement* reply) {
    ClearMessageList(record);
    const CXmlElement* messages = nullptr;
    ReadChildFields(reply, {NumberField(u"totalRecordCount", &record->totalRecordCount),
                            NumberField(u"unreadRecordCount", &record->unreadRecordCount),
                            ElementField(u"MessageList", &messages)});
    ForEachChild(&record->messages, messages, [&](const CXmlElement* node) {
      tagMessage* m = AppendNewItem<tagMessage>(&record->messages);
      if (!m) return;
      ReadChildFields(node, {TextField(u"messageID", &m->messageID), NumberField(u"messageType", &m->messageType),
                             TrueFlagField(u"isRead", &m->isRead), TextField(u"fromUser", &m->fromUser),
                             TextField(u"fromUserName", &m->fromUserName), TextField(u"time", &m->time),
                             TextField(u"content", &m->content)});
      // The type and the content are both filled by the field read above, so this test has to
      // follow it. Messages of other types keep their content exactly as received.
      if (m->content && m->messageType >= 2 && m->messageType <= 4) SplitMessageContent(m);
    });
    return 1;
  });
}

}  // namespace

int ParseGetMessageRsp(const void* bytes, int length, tagMessageList* record) {
  if (!record) return 0;
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) { return ReadMessages(record, text, n); });
}

int ParseDeleteMessageRsp(const void* bytes, int length, tagMessageList* record) {
  if (!record) return 0;
  // Tells ReadMessages which reply name to look for. Once the reply is found, the clear sets it
  // back to 0, so kind does not show afterwards that the page came from a deletion.
  record->kind = 1;
  return ParseGetMessageRsp(bytes, length, record);
}
