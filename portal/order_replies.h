// Buying content and starting its download: what can be bought to get at an item, one page of a
// serial's issues, and where and how to download a bought file.
#pragma once

#include "core/ptr_array.h"

class CXmlDocument;
class CXmlElement;

// One issue of a serial. Items of an issue list carry isOrdered; the issue of a product offer
// carries chargeDesc.
struct tagFascicleInfo {
  char16_t* fascicleID;
  char16_t* productID;
  char16_t* feeDescription;
  char16_t* chargeDesc;
  int isOrdered;
};

struct tagFascicleList {
  int totalRecordCount;
  CPtrArray* fascicles;  // tagFascicleInfo; null until an issue list was read
};

struct tagProductInfo {
  char16_t* productID;
  char16_t* feeDescription;
  char16_t* chargeDesc;
};

// The catalogue (book package) an item belongs to.
struct tagProductCatalog {
  char16_t* catalogID;
  int catalogType;
  char16_t* catalogName;
  char16_t* feeDescription;
  char16_t* chargeDesc;
};

// An offer for several issues at once.
struct tagBatchProductInfo {
  int serialCount;
  char16_t* feeDescription;
  char16_t* chargeDesc;
};

struct tagContentProductInfo {
  int isOrdered;
  int chargeMode;
  char16_t* couponInfo;
  tagProductInfo* productInfo;
  tagProductCatalog* catalogInfo;
  CPtrArray* batchProducts;  // tagBatchProductInfo
  tagFascicleInfo* fascicleInfo;
  char16_t* chargeText;
  int isMixed;
};

struct tagDownloadInfo {
  char16_t* url;
  int size;
  char16_t* mimeType;
  char16_t* transactionId;
};

void InitFascicleList(tagFascicleList* record);
void ClearFascicleList(tagFascicleList* record);
void ReleaseFascicleList(tagFascicleList* record);
void ReleaseFascicleInfo(tagFascicleInfo* issue);
int ReadGetFascicleListRsp(tagFascicleList* record, const char16_t* text, int length);
int ParseGetFascicleListRsp(tagFascicleList* record, const void* bytes, int length);

void InitContentProductInfo(tagContentProductInfo* record);
void ReleaseContentProductInfo(tagContentProductInfo* record);
int ReadGetContentProductInfoRsp(tagContentProductInfo* record, const char16_t* text, int length);
int ParseGetContentProductInfoRsp(tagContentProductInfo* record, const void* bytes, int length);

// Reads a DownloadInfo element into the record; 0 when the element is null.
int ReadDownloadInfo(const CXmlDocument* document, const CXmlElement* element, tagDownloadInfo* record);
void ReleaseDownloadInfo(tagDownloadInfo* record, int freeSelf);
// The reply to downloadContent: the DownloadInfo under DownloadContentRsp. 1 when it was read and
// names a url; 0 when the text does not parse or the element is missing (the record is then left as
// it was) or when it names no url.
int ReadDownloadContentRsp(const char16_t* text, int length, tagDownloadInfo* record);
int ParseDownloadContentRsp(const void* bytes, int length, tagDownloadInfo* record);
