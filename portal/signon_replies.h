// The sign-on reply with everything the client needs at start, the version check reply and the
// user information reply.
#pragma once

#include "core/ptr_array.h"
#include "portal/reply_records.h"

class CParameterList;

struct tagClientInfo {
  char16_t* updateVersion;
  char16_t* updateURL;
  char16_t* mustUpdate;
  char16_t* updateMessage;
};

struct tagUserInfo {
  char16_t* userID;
  char16_t* pageID;
};

struct tagPageInfo {
  char16_t* pageID;
  char16_t* pageName;
};

struct tagTextAd {
  char16_t* txtAdContent;
  char16_t* txtBookId;
};

struct tagLoginPage {
  char16_t* imageUrl;
  char16_t* imageId;
  char16_t* descrption;
};

// The last sign-on answer (the application keeps one for its whole life).
struct tagAuthenticateResult {
  tagClientInfo* clientInfo;
  tagUserInfo* userInfo;
  CPtrArray* pages;    // tagPageInfo
  int messageCount;
  tagBookmark bookmark;
  CPtrArray* textAds;  // tagTextAd
  char16_t* catalogID;
  char16_t* catalogName;
  char16_t* ticketInfo;
  tagLoginPage loginPage;
  tagCatalogList catalogList;
};

void InitAuthenticateResult(tagAuthenticateResult* record);
void ReleaseAuthenticateUserData(tagAuthenticateResult* record);
void ReleaseAuthenticateResult(tagAuthenticateResult* record);
void ReleaseSignOnPair(tagAuthenticateResult* record);

int ParseAuthenticate4Rsp(const void* bytes, int length, tagAuthenticateResult* record);
int ReadAuthenticate4Rsp(const char16_t* text, int length, tagAuthenticateResult* record);
int ParseCheckUpdateRsp(const void* bytes, int length, tagAuthenticateResult* record);
int ParseGetUserInfoRsp(const void* bytes, int length, int* total, CParameterList* parameters);
