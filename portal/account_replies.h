// The account lists of the personal library: consumption history, monthly catalogue subscriptions,
// books given and received as gifts, and the user's messages with their embedded link markup.
#pragma once

#include "core/ptr_array.h"

class CXmlElement;

// One consumption. The time is kept inside the item, cut to 31 characters.
struct tagConsumeRecord {
  int chargeMode;
  char16_t* catalogID;
  char16_t* contentID;
  char16_t* contentName;
  int fee;
  int couponFee;
  char16_t time[32];
};

struct tagConsumeHistory {
  char16_t* couponInfo;
  int totalFee;
  int totalCouponFee;
  int totalRecordCount;
  CPtrArray records;  // tagConsumeRecord
};

struct tagCatalogSubscription {
  int parentCatalogID;
  char16_t* parentCatalogName;
  char16_t* catalogID;
  char16_t* catalogName;
  char16_t* image;
  int fee;
};

struct tagRecommendCatalog {
  char16_t* Recommend2;
  char16_t* Recommend5;
};

struct tagCatalogSubscriptionList {
  int totalRecordCount;
  CPtrArray subscriptions;         // tagCatalogSubscription
  tagRecommendCatalog* recommend;  // null when the reply has none
};

struct tagPresentBook {
  char16_t* contentId;
  char16_t* contentName;
  char16_t* time;
  char16_t* phone;
};

// One of the two gift lists: kind 0 the books the user gave, 1 the books the user received.
struct tagPresentBookList {
  int kind;
  int totalRecordCount;
  CPtrArray items;  // tagPresentBook
};

struct tagMessage {
  char16_t* messageID;
  int messageType;
  int isRead;
  char16_t* fromUser;
  char16_t* fromUserName;
  char16_t* time;
  char16_t* content;  // for types 2 to 4 the display text built from the markup
  char16_t* head;
  char16_t* tail;
  char16_t* linkTarget;
  char16_t* linkText;
  char16_t* leaveWord;
};

// Kind 0 reads GetMessageRsp, 1 DeleteMessageRsp (the page left after deleting).
struct tagMessageList {
  int kind;
  int totalRecordCount;
  int unreadRecordCount;
  CPtrArray messages;  // tagMessage
};

void InitConsumeHistory(tagConsumeHistory* record);
void ClearConsumeHistory(tagConsumeHistory* record);
void ReleaseConsumeHistory(tagConsumeHistory* record);
int ParseGetConsumeHistoryListRsp(const void* bytes, int length, tagConsumeHistory* record);

void InitCatalogSubscriptionList(tagCatalogSubscriptionList* record);
void ClearCatalogSubscriptionList(tagCatalogSubscriptionList* record);
void ReleaseCatalogSubscriptionList(tagCatalogSubscriptionList* record);
int ParseGetCatalogSubscriptionListRsp(const void* bytes, int length, tagCatalogSubscriptionList* record);

void InitPresentBookList(tagPresentBookList* record);
void ClearPresentBookList(tagPresentBookList* record);
void ReleasePresentBookList(tagPresentBookList* record);
// Fills the given list from GetPresentBooksRsp and the received list from GetAcceptBooksRsp.
int ParseGetPresentBookListRsp(const void* bytes, int length, tagPresentBookList* given,
                               tagPresentBookList* received);

void InitMessageList(tagMessageList* record);
void ClearMessageList(tagMessageList* record);
void ReleaseMessageList(tagMessageList* record);
int ParseGetMessageRsp(const void* bytes, int length, tagMessageList* record);
int ParseDeleteMessageRsp(const void* bytes, int length, tagMessageList* record);

// Splits the link markup of a message of type 2 to 4 into its parts and rebuilds the display text.
void SplitMessageContent(tagMessage* message);
