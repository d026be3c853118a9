// The opening records the catalogue pages hand to the pages they show. A record is read only while
// the new page handles its show; the caller keeps it.
#pragma once

// Pages 7, 41, 42, 43: which catalogue to select or to add as the extra tab.
struct tagChannelPageArgs {
  int reserved0;
  const char16_t* catalogType;  // compared with the zone catalogues' type
  const char16_t* catalogName;
  const char16_t* catalogId;
  int reserved4;
  int extraTab;                 // 1: the catalogue becomes the remembered extra tab
};

// Pages 22, 25, 26, 27, 31: a block or catalogue reply and what it belongs to.
struct tagBlockPageRequest {
  const char16_t* caption;
  const void* data;
  int length;
  const char16_t* file;
  int value;                    // the channel kind of the view that asked
  const char16_t* key;          // the news id (page 22)
  const char16_t* blockId;
  const char16_t* catalogId;
  const char16_t* catalogName;
};

// Page 12: the rank page opened from a rank block.
struct tagRankPageArgs {
  int tabKey;                   // the channel kind
  int catalogId;
  const char16_t* catalogName;
  int rankType;
  int rankTime;
};

// Page 10: a getContentInfo reply.
struct tagReplyPageArgs {
  const void* data;
  int length;
  const char16_t* file;
};

// Page 49: a getAuthorInfo reply.
struct tagAuthorPageArgs {
  const void* data;
  int length;
  int reserved2;
  int reserved3;
  int contentType;
};

// Page 9: a search reply with its keyword.
struct tagSearchPageArgs {
  int mode;
  const void* localList;
  int hotFlag;
  const char16_t* keyword;
  const char16_t* typeText;
  int fieldType;
  const void* data;
  int length;
};

// Page 11: the tab of the user space to show first (0: messages).
struct tagSpacePageArgs {
  int tab;
};

// The content record handed to the content opener (what-code 48 opens at a bookmark).
struct tagLastReadRequest {
  const char16_t* contentID;
  const char16_t* contentName;
  const char16_t* chapterID;
  const char16_t* chapterName;
  int contentType;
  int position;
};

// Page 50: the long introduction of an item.
struct tagIntroductionArgs {
  int contentType;
  const char16_t* text;
};

// Page 44: the first page of an item's comments.
struct tagRemarkPageArgs {
  const char16_t* contentID;
  const void* data;
  int length;
};

// Page 3: recommend an item (or a chapter of it) to friends.
struct tagRecommendPageArgs {
  const char16_t* contentID;
  const char16_t* chapterID;
};

// Page 55: present a book, with the service's description.
struct tagDonatePageArgs {
  const char16_t* description;
  const char16_t* contentID;
};
