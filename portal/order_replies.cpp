// Readers of the product information and issue list replies of buying, and of the download
// information of a bought file.
#include "portal/order_replies.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"

// ----- Issue list ------------------------------------------------------------------------------

void ReleaseFascicleInfo(tagFascicleInfo* issue) {
  // Accepts null, so a caller can pass an optional issue unchecked. Serves list items as well as
  // the single issue of a product offer; the text that one kind lacks is null, and delete[] on
  // null does nothing.
  if (!issue) return;
  delete[] issue->fascicleID;
  delete[] issue->productID;
  delete[] issue->feeDescription;
  delete[] issue->chargeDesc;
  delete issue;
}

// Overwrites the pointers without freeing them, so it is for a fresh record; a filled one goes
// through ClearFascicleList first or its list leaks.
void InitFascicleList(tagFascicleList* record) {
  if (record) *record = tagFascicleList{};
}

// Empties the record but does not free the record itself. The list pointer ends as null and the
// count as 0, so a second call finds nothing to free.
void ClearFascicleList(tagFascicleList* record) {
  if (!record) return;
  if (record->fascicles) {
    // The array holds untyped pointers, so the issues have to be freed through their real type
    // before the array lets go of them.
    for (int i = 0; i < record->fascicles->GetCount(); ++i) {
      ReleaseFascicleInfo(static_cast<tagFascicleInfo*>(record->fascicles->GetAt(i)));
    }
    record->fascicles->RemoveAll();
    delete record->fascicles;
    record->fascicles = nullptr;
  }
  record->totalRecordCount = 0;
}

// Same work as ClearFascicleList: the tagFascicleList struct stays the caller's to free.
void ReleaseFascicleList(tagFascicleList* record) { ClearFascicleList(record); }

// The record must have been initialised before the first read, because its old list is freed here.
int ReadGetFascicleListRsp(tagFascicleList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetFascicleListRsp", [&](const CXmlElement* reply) {
    // Clearing happens inside the callback, so the old page survives when ReadReplyText returns
    // without calling it, and a repeated read does not leak the previous page.
    ClearFascicleList(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    const CXmlElement* list = CXmlDocument::FindElement(reply, u"FascicleInfoList");
    // A reply without a list still counts as read: the result is 1 with totalRecordCount set and
    // fascicles null. Callers must test fascicles before walking it.
    if (!list) return 1;
    record->fascicles = new (std::nothrow) CPtrArray(5);
    if (!record->fascicles) return 1;
    ForEachChild(record->fascicles, list, [&](const CXmlElement* node) {
      // The item belongs to the array from here on, so ClearFascicleList frees it later. Without
      // an item this node is skipped and the reply still counts as read.
      tagFascicleInfo* issue = AppendNewItem<tagFascicleInfo>(record->fascicles);
      if (!issue) return;
      ReadChildFields(node, {TextField(u"fascicleID", &issue->fascicleID), TextField(u"productID", &issue->productID),
                             TextField(u"feeDescription", &issue->feeDescription),
                             TrueFlagField(u"isOrdered", &issue->isOrdered)});
    });
    return 1;
  });
}

// The byte form: ParseReplyBytes supplies the UTF-16 text and its length, and the text reader
// above does the rest, including the null check on the record.
int ParseGetFascicleListRsp(tagFascicleList* record, const void* bytes, int length) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetFascicleListRsp(record, text, n); });
}

// ----- Product information ---------------------------------------------------------------------

void InitContentProductInfo(tagContentProductInfo* record) {
  // Like InitFascicleList, drops pointers without freeing them, so use it before the first read
  // and not on a filled record.
  if (record) *record = tagContentProductInfo{};
}

// Frees what the record owns and nulls the nested pointers, but leaves isOrdered, chargeMode and
// isMixed as they are. The record itself is not freed.
void ReleaseContentProductInfo(tagContentProductInfo* record) {
  if (!record) return;
  FreeText(&record->couponInfo);
  if (tagProductInfo* p = record->productInfo) {
    delete[] p->productID;
    delete[] p->feeDescription;
    delete[] p->chargeDesc;
    delete p;
    record->productInfo = nullptr;
  }
  if (tagProductCatalog* c = record->catalogInfo) {
    delete[] c->catalogID;
    delete[] c->catalogName;
    delete[] c->feeDescription;
    delete[] c->chargeDesc;
    delete c;
    record->catalogInfo = nullptr;
  }
  if (CPtrArray* offers = record->batchProducts) {
    // Offers have no release function of their own: their two texts go first, then the struct,
    // then the emptied array.
    for (int i = 0; i < offers->GetCount(); ++i) {
      auto* offer = static_cast<tagBatchProductInfo*>(offers->GetAt(i));
      delete[] offer->feeDescription;
      delete[] offer->chargeDesc;
      delete offer;
    }
    offers->RemoveAll();
    delete offers;
    record->batchProducts = nullptr;
  }
  // The function gets a copy of the pointer, so the field has to be nulled here to keep a second
  // release from freeing the issue again.
  ReleaseFascicleInfo(record->fascicleInfo);
  record->fascicleInfo = nullptr;
  FreeText(&record->chargeText);
}

int ReadGetContentProductInfoRsp(tagContentProductInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetContentProductInfoRsp", [&](const CXmlElement* reply) {
    // Release before reset: the assignment overwrites the pointers, and the texts and nested
    // records behind them would leak in the other order. It also zeroes the numbers, so fields
    // absent from this reply do not keep values from the last one.
    ReleaseContentProductInfo(record);
    *record = tagContentProductInfo{};
    // Preset to null so that an element absent from the reply leaves its part of the record null.
    const CXmlElement* product = nullptr;
    const CXmlElement* catalog = nullptr;
    const CXmlElement* list = nullptr;
    const CXmlElement* issue = nullptr;
    // First pass: plain fields go straight into the record, while the nested elements are just
    // noted and read one by one below.
    ReadChildFields(reply, {TrueFlagField(u"isOrdered", &record->isOrdered),
                            NumberField(u"chargeMode", &record->chargeMode),
                            TextField(u"couponInfo", &record->couponInfo), ElementField(u"ProductInfo", &product),
                            ElementField(u"CatalogInfo", &catalog), ElementField(u"BatchProductInfoList", &list),
                            ElementField(u"FascicleInfo", &issue), TextField(u"chargeText", &record->chargeText),
                            NumberField(u"isMixed", &record->isMixed)});
    if (product) {
      // The braces zero the new struct, so texts the element does not carry stay null and can be
      // released later. If the allocation fails, this part stays null and the reply is still
      // accepted.
      record->productInfo = new (std::nothrow) tagProductInfo{};
      if (tagProductInfo* p = record->productInfo) {
        ReadChildFields(product, {TextField(u"productID", &p->productID),
                                  TextField(u"feeDescription", &p->feeDescription),
                                  TextField(u"chargeDesc", &p->chargeDesc)});
      }
    }
    if (catalog) {
      record->catalogInfo = new (std::nothrow) tagProductCatalog{};
      if (tagProductCatalog* c = record->catalogInfo) {
        ReadChildFields(catalog, {TextField(u"catalogID", &c->catalogID), NumberField(u"catalogType", &c->catalogType),
                                  TextField(u"catalogName", &c->catalogName),
                                  TextField(u"feeDescription", &c->feeDescription),
                                  TextField(u"chargeDesc", &c->chargeDesc)});
      }
    }
    if (list) {
      // The array exists as soon as the list element does, so an empty list gives a non-null
      // batchProducts with no offers, while a missing element gives null.
      record->batchProducts = new (std::nothrow) CPtrArray(5);
      if (CPtrArray* offers = record->batchProducts) {
        ForEachChild(offers, list, [&](const CXmlElement* node) {
          tagBatchProductInfo* offer = AppendNewItem<tagBatchProductInfo>(offers);
          if (!offer) return;
          ReadChildFields(node, {NumberField(u"serialCount", &offer->serialCount),
                                 TextField(u"feeDescription", &offer->feeDescription),
                                 TextField(u"chargeDesc", &offer->chargeDesc)});
        });
      }
    }
    if (issue) {
      // The same struct as in the issue list, but read with chargeDesc in place of isOrdered,
      // which stays 0 here.
      record->fascicleInfo = new (std::nothrow) tagFascicleInfo{};
      if (tagFascicleInfo* f = record->fascicleInfo) {
        ReadChildFields(issue, {TextField(u"fascicleID", &f->fascicleID), TextField(u"productID", &f->productID),
                                TextField(u"feeDescription", &f->feeDescription),
                                TextField(u"chargeDesc", &f->chargeDesc)});
      }
    }
    return 1;
  });
}

int ParseGetContentProductInfoRsp(tagContentProductInfo* record, const void* bytes, int length) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetContentProductInfoRsp(record, text, n); });
}

// ----- Download information --------------------------------------------------------------------

int ReadDownloadInfo(const CXmlDocument*, const CXmlElement* element, tagDownloadInfo* record) {
  // Both checks come before the release, so a null element leaves the old record untouched.
  if (!element || !record) return 0;
  // Passing 0 frees the texts but keeps the struct, which is refilled next. The record must
  // therefore hold null or owned pointers on entry.
  ReleaseDownloadInfo(record, 0);
  *record = tagDownloadInfo{};
  ReadChildFields(element, {TextField(u"url", &record->url), NumberField(u"size", &record->size),
                            TextField(u"mimeType", &record->mimeType),
                            TextField(u"transactionId", &record->transactionId)});
  // Success means the element was read, not that it named a url; ReadDownloadContentRsp checks
  // that itself.
  return 1;
}

int ReadDownloadContentRsp(const char16_t* text, int length, tagDownloadInfo* record) {
  if (!text || length <= 0 || !record) return 0;
  // The element found below points into this document, so the document has to live until the
  // fields have been read.
  CXmlDocument document;
  if (!document.Parse(text, length)) return 0;
  // The arrow in the path steps one level down: DownloadContentRsp first, then DownloadInfo inside
  // it.
  const CXmlElement* element = CXmlDocument::FindElement(document.GetRoot(), u"DownloadContentRsp->DownloadInfo");
  if (!element) return 0;
  // From here the old contents are gone, even when the result is 0 for want of a url.
  ReadDownloadInfo(&document, element, record);
  return record->url ? 1 : 0;
}

int ParseDownloadContentRsp(const void* bytes, int length, tagDownloadInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadDownloadContentRsp(text, n, record); });
}

// With freeSelf nonzero the struct goes too, so it must then come from new; pass 0 for a record on
// the stack or inside another object.
void ReleaseDownloadInfo(tagDownloadInfo* record, int freeSelf) {
  if (!record) return;
  FreeText(&record->url);
  FreeText(&record->mimeType);
  FreeText(&record->transactionId);
  if (freeSelf) delete record;
}
