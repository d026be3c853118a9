// The vocabulary of catalogue screens: block types, the kinds of controls a block row makes, the
// actions a tap on them asks of the block view, the action payload a row fills, and the margins,
// gaps and font heights of block rows by screen size.
#pragma once
#include <string>

class CWidget;
class CBookListBlock;
struct tagBlockInfo;

enum TBlockType {
  EBlock_CoverShelf = 1, EBlock_Recommend = 2, EBlock_PictureText = 3, EBlock_PictureList = 4, EBlock_Search = 6,
  EBlock_RankList = 7, EBlock_CatalogList = 8, EBlock_CatalogGrid = 9, EBlock_AuthorGrid = 10,
  EBlock_Recommend2 = 11, EBlock_CatalogText = 12, EBlock_AuthorShelf = 14, EBlock_AuthorTagged = 15,
  EBlock_CatalogTagged = 16, EBlock_NewsList = 17, EBlock_TextList = 18, EBlock_NewsTagged = 19,
  EBlock_NameList = 20, EBlock_UpdateText = 21, EBlock_Entry = 23,
};

enum TBlockControlKind {
  ECtl_Decoration = 0, ECtl_CoverLeft = 2, ECtl_CoverCentre = 3, ECtl_CoverRight = 4, ECtl_Text = 5,
  ECtl_ContentLink = 6, ECtl_CatalogTag = 7, ECtl_More = 8, ECtl_Order = 9, ECtl_ViewAll = 10,
  ECtl_CatalogLink = 11, ECtl_IdLink = 12, ECtl_SearchField = 13, ECtl_SearchButton = 14, ECtl_BookUpdate = 15,
  ECtl_TextAdvert = 16, ECtl_LastReading = 17, ECtl_MessageCount = 18, ECtl_WelcomeCatalog = 19, ECtl_Ticket = 20,
};

enum TBlockAction {
  EAct_ContentDetail = 1, EAct_Author = 2, EAct_BlockMore = 3, EAct_Rank = 4, EAct_CategoryTab = 5,
  EAct_ZoneChannel = 6, EAct_CatalogContent = 7, EAct_CatalogBlocks = 8, EAct_CatalogInChannel = 9, EAct_Search = 10,
  EAct_SubscribePackage = 11, EAct_News = 12, EAct_BookUpdate = 13, EAct_AdvertDetail = 14, EAct_LastReading = 15,
  EAct_UserSpace = 16, EAct_OrderQuestion = 17,
};

// What a row tells its owner with an action: filled when the row lays out (the search keyword when
// its button is released). The meaning of targetId, title and extra depends on the block type.
struct tagBlockActionData {
  std::u16string blockID;
  std::u16string blockName;
  std::u16string targetId;   // catalogId / catalogID / authorID / rankTime / searchRange
  std::u16string title;      // the block name or its catalogName
  std::u16string extra;      // catalogType / rankType / the search field's text
  std::u16string rankRange;
  bool hasTargetId = false;
  bool hasExtra = false;
};

// One control of a row: its kind, the widget (owned by the row) and up to three payload words.
struct tagBlockControl {
  int kind = 0;
  CWidget* widget = nullptr;
  const void* payload[3] = {nullptr, nullptr, nullptr};
};

// The row's report to its list (events 0 focus, 1 tap, 2 order-button question, 3 and 4 make a y
// position visible).
class IBlockEventSink {
 public:
  virtual int OnBlockEvent(CBookListBlock* row, tagBlockActionData* data, int event, tagBlockControl* control,
                           int* out) = 0;

 protected:
  ~IBlockEventSink() = default;
};

// The order-button question's record, handed in place of the row with action 17.
struct tagOrderQuestion {
  CBookListBlock* row;
  int answer;
};

class CBlockListCtrl;
class IBlockActionListener {
 public:
  // row is the tapped row, or a tagOrderQuestion for action 17; control the tapped control's record.
  virtual void OnBlockAction(CBlockListCtrl* list, int action, void* row, tagBlockControl* control) = 0;
  virtual void OnBlockNothing1() {}
  virtual void OnGotoPage(int page) = 0;
  virtual void OnBlockNothing2() {}

 protected:
  ~IBlockActionListener() = default;
};

// Margins, gaps and fonts of block rows and the block view by screen size.
struct tagBlockMetrics {
  int leftMargin, rightMargin, topMargin, gap, lineGap, fontA, fontB, emptyStep, searchMargin;
  int titleGap;     // after a title bar when the block has items
  int columnGap;    // between grid columns
  int widthCut;     // the view's rows are the screen width less this
  int swipe;        // a drag to the right longer than this goes back
};
const tagBlockMetrics& BlockMetrics();

// The screen index 0-8 of the current metrics (240x320 ... 800x480); 0 for unknown sizes.
int BlockScreenIndex();
// 1 on the screens that take the big logos (480 wide and more).
int BlockUsesBigLogo();
