// Readers of the product information and issue list replies of buying, and of the download
// information of a bought file.
#include "portal/order_replies.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"

// ----- Issue list ------------------------------------------------------------------------------

void ReleaseFascicleInfo(tagFascicleInfo* issue) {
  if (!issue) return;
  delete[] issue->fascicleID;
  delete[] issue->productID;
  delete[] issue->feeDescription;
  delete[] issue->chargeDesc;
  delete issue;
}

void InitFascicleList(tagFascicleList* record) {
  if (record) *record = tagFascicleList{};
}

void ClearFascicleList(tagFascicleList* record) {
  if (!record) return;
  if (record->fascicles) {
    for (int i = 0; i < record->fascicles->GetCount(); ++i) {
      ReleaseFascicleInfo(static_cast<tagFascicleInfo*>(record->fascicles->GetAt(i)));
    }
    record->fascicles->RemoveAll();
    delete record->fascicles;
    record->fascicles = nullptr;
  }
  record->totalRecordCount = 0;
}

void ReleaseFascicleList(tagFascicleList* record) { ClearFascicleList(record); }

int ReadGetFascicleListRsp(tagFascicleList* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetFascicleListRsp", [&](const CXmlElement* reply) {
    ClearFascicleList(record);
    record->totalRecordCount = ReadChildNumber(reply, u"totalRecordCount");
    const CXmlElement* list = CXmlDocument::FindElement(reply, u"FascicleInfoList");
    if (!list) return 1;
    record->fascicles = new (std::nothrow) CPtrArray(5);
    if (!record->fascicles) return 1;
    ForEachChild(record->fascicles, list, [&](const CXmlElement* node) {
      tagFascicleInfo* issue = AppendNewItem<tagFascicleInfo>(record->fascicles);
      if (!issue) return;
      issue->fascicleID = CopyChildText(node, u"fascicleID");
      issue->productID = CopyChildText(node, u"productID");
      issue->feeDescription = CopyChildText(node, u"feeDescription");
      issue->isOrdered = ReadChildTrueFlag(node, u"isOrdered");
    });
    return 1;
  });
}

int ParseGetFascicleListRsp(tagFascicleList* record, const void* bytes, int length) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetFascicleListRsp(record, text, n); });
}

// ----- Product information ---------------------------------------------------------------------

void InitContentProductInfo(tagContentProductInfo* record) {
  if (record) *record = tagContentProductInfo{};
}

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
  ReleaseFascicleInfo(record->fascicleInfo);
  record->fascicleInfo = nullptr;
  FreeText(&record->chargeText);
}

int ReadGetContentProductInfoRsp(tagContentProductInfo* record, const char16_t* text, int length) {
  if (!record) return 0;
  return ReadReplyText(text, length, u"GetContentProductInfoRsp", [&](const CXmlElement* reply) {
    ReleaseContentProductInfo(record);
    *record = tagContentProductInfo{};
    record->isOrdered = ReadChildTrueFlag(reply, u"isOrdered");
    record->chargeMode = ReadChildNumber(reply, u"chargeMode");
    record->couponInfo = CopyChildText(reply, u"couponInfo");
    if (const CXmlElement* node = CXmlDocument::FindElement(reply, u"ProductInfo")) {
      record->productInfo = new (std::nothrow) tagProductInfo{};
      if (tagProductInfo* p = record->productInfo) {
        p->productID = CopyChildText(node, u"productID");
        p->feeDescription = CopyChildText(node, u"feeDescription");
        p->chargeDesc = CopyChildText(node, u"chargeDesc");
      }
    }
    if (const CXmlElement* node = CXmlDocument::FindElement(reply, u"CatalogInfo")) {
      record->catalogInfo = new (std::nothrow) tagProductCatalog{};
      if (tagProductCatalog* c = record->catalogInfo) {
        c->catalogID = CopyChildText(node, u"catalogID");
        c->catalogType = ReadChildNumber(node, u"catalogType");
        c->catalogName = CopyChildText(node, u"catalogName");
        c->feeDescription = CopyChildText(node, u"feeDescription");
        c->chargeDesc = CopyChildText(node, u"chargeDesc");
      }
    }
    if (const CXmlElement* list = CXmlDocument::FindElement(reply, u"BatchProductInfoList")) {
      record->batchProducts = new (std::nothrow) CPtrArray(5);
      if (CPtrArray* offers = record->batchProducts) {
        ForEachChild(offers, list, [&](const CXmlElement* node) {
          tagBatchProductInfo* offer = AppendNewItem<tagBatchProductInfo>(offers);
          if (!offer) return;
          offer->serialCount = ReadChildNumber(node, u"serialCount");
          offer->feeDescription = CopyChildText(node, u"feeDescription");
          offer->chargeDesc = CopyChildText(node, u"chargeDesc");
        });
      }
    }
    if (const CXmlElement* node = CXmlDocument::FindElement(reply, u"FascicleInfo")) {
      record->fascicleInfo = new (std::nothrow) tagFascicleInfo{};
      if (tagFascicleInfo* f = record->fascicleInfo) {
        f->fascicleID = CopyChildText(node, u"fascicleID");
        f->productID = CopyChildText(node, u"productID");
        f->feeDescription = CopyChildText(node, u"feeDescription");
        f->chargeDesc = CopyChildText(node, u"chargeDesc");
      }
    }
    record->chargeText = CopyChildText(reply, u"chargeText");
    record->isMixed = ReadChildNumber(reply, u"isMixed");
    return 1;
  });
}

int ParseGetContentProductInfoRsp(tagContentProductInfo* record, const void* bytes, int length) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadGetContentProductInfoRsp(record, text, n); });
}

// ----- Download information --------------------------------------------------------------------

int ReadDownloadInfo(const CXmlDocument*, const CXmlElement* element, tagDownloadInfo* record) {
  if (!element || !record) return 0;
  ReleaseDownloadInfo(record, 0);
  *record = tagDownloadInfo{};
  record->url = CopyChildText(element, u"url");
  record->size = ReadChildNumber(element, u"size");
  record->mimeType = CopyChildText(element, u"mimeType");
  record->transactionId = CopyChildText(element, u"transactionId");
  return 1;
}

int ReadDownloadContentRsp(const char16_t* text, int length, tagDownloadInfo* record) {
  if (!text || length <= 0 || !record) return 0;
  CXmlDocument document;
  if (!document.Parse(text, length)) return 0;
  const CXmlElement* element = CXmlDocument::FindElement(document.GetRoot(), u"DownloadContentRsp->DownloadInfo");
  if (!element) return 0;
  ReadDownloadInfo(&document, element, record);
  return record->url ? 1 : 0;
}

int ParseDownloadContentRsp(const void* bytes, int length, tagDownloadInfo* record) {
  return ParseReplyBytes(bytes, length,
                         [&](const char16_t* text, int n) { return ReadDownloadContentRsp(text, n, record); });
}

void ReleaseDownloadInfo(tagDownloadInfo* record, int freeSelf) {
  if (!record) return;
  FreeText(&record->url);
  FreeText(&record->mimeType);
  FreeText(&record->transactionId);
  if (freeSelf) delete record;
}
