// Replies of the discovery and community operations and two small personal lists: hot searches,
// skins, search results, update bookings, comments, votes and the new-bookmark pair.
#pragma once

#include "core/ptr_array.h"
#include "portal/account_replies.h"
#include "portal/content_info_reply.h"
#include "portal/user_list_replies.h"

struct tagHotSearchInfo {
  CPtrArray topContents;     // tagContentRef
  CPtrArray contentSearches; // texts: hot search words for content
  CPtrArray authorSearches;  // texts: hot search words for authors
};

struct tagSkinInfo {
  int id;
  char16_t* name;
  char16_t* url;  // where the skin package is downloaded
};

struct tagSkinList {
  int totalRecordCount;
  CPtrArray skins;  // tagSkinInfo
};

struct tagContentSummary {
  char16_t* contentID;
  char16_t* name;
  char16_t* authorID;
  char16_t* authorName;
  char16_t* description;
};

struct tagSearchResult {
  int totalRecordCount;
  CPtrArray results;  // tagContentSummary
};

struct tagUpdateItem {
  char16_t* contentID;
  char16_t* contentName;
  int contentType;
};

// Kind 0 reads GetBookUpdateListRsp, 1 UnbookUpdateRsp (the list left after cancelling a booking).
struct tagBookUpdateList {
  int kind;
  int totalRecordCount;
  CPtrArray items;  // tagUpdateItem
};

struct tagCommentList {
  int totalRecordCount;
  CPtrArray comments;  // tagCommentInfo
  // Storage of the comments and their texts when the reader pooled them (freed whole by the clear
  // and release functions), else null: the comments are then freed one by one.
  CReplyPool* pool;
};

// Kind 0: a vote on a content item, 1: a vote on a comment. The reader keeps the kind.
struct tagVoteResult {
  int kind;
  char16_t* contentID;
  char16_t* commentID;
  int flowerValue;
  int eggValue;
};

void InitHotSearchInfo(tagHotSearchInfo* record);
void ClearHotSearchInfo(tagHotSearchInfo* record);
void ReleaseHotSearchInfo(tagHotSearchInfo* record);
int ParseGetHotSearchInfoRsp(const void* bytes, int length, tagHotSearchInfo* record);

// Records of a count and one list share the system bookmark list's initialiser.
void InitSystemBookmarkList(tagSkinList* record);
void ClearSkinList(tagSkinList* record);
void ReleaseSkinList(tagSkinList* record);
int ParseGetSkinListRsp(const void* bytes, int length, tagSkinList* record);

void InitSystemBookmarkList(tagSearchResult* record);
void ClearSearchResult(tagSearchResult* record);
void ReleaseSearchResult(tagSearchResult* record);
int ParseSearchContentRsp(const void* bytes, int length, tagSearchResult* record);

// Records of a kind, a count and one list share the gift list's initialiser.
void InitPresentBookList(tagBookUpdateList* record);
void ClearBookUpdateList(tagBookUpdateList* record);
void ReleaseBookUpdateList(tagBookUpdateList* record);
int ParseGetBookUpdateListRsp(const void* bytes, int length, tagBookUpdateList* record);
int ParseUnbookUpdateRsp(const void* bytes, int length, tagBookUpdateList* record);

int ParseGetNewBookmarkRsp(const void* bytes, int length, tagSystemBookmarkList* systemList,
                           tagUserContentList* userList);

void InitCommentList(tagCommentList* record);
void ClearCommentList(tagCommentList* record);
void ReleaseCommentList(tagCommentList* record);
int ParseGetCommentRsp(const void* bytes, int length, tagCommentList* record);

void InitVoteResult(tagVoteResult* record);
void ClearVoteResult(tagVoteResult* record);
void ReleaseVoteResult(tagVoteResult* record);
int ParseSubmitVoteRsp(const void* bytes, int length, tagVoteResult* record);
int ParseSubmitCommentVoteRsp(const void* bytes, int length, tagVoteResult* record);
