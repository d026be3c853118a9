// The book detail page: the title bar ("<<" back, the item's name, "菜单"), the information panel
// above a tab view with the tabs "摘要", "评论" and "推荐", and a popup menu of the item's commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "portal/content_info_reply.h"
#include "portal/portal_channel.h"
#include "pages/catalog/content/book_info_panel.h"
#include "ui/controls/list_items.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/icon_button_grid.h"
#include "ui/framework/tab_container.h"
#include "ui/framework/titled_page.h"

// Menu command ids.
enum TBookDetailMenu {
  EBookMenu_Comment = 0,
  EBookMenu_Recommend = 1,
  EBookMenu_Present = 4,
  EBookMenu_Settings = 7,
  EBookMenu_Feedback = 12,
};
// The menu's ids in order: "赠书" only for charge mode "1".
std::vector<int> BookMenuIds(const char16_t* chargeMode);

// What a row of a detail tab stands for, and what a tap on it does.
enum TDetailRowKind {
  EDetailRow_Author = 1,
  EDetailRow_Charge,
  EDetailRow_Fascicle,
  EDetailRow_State,
  EDetailRow_WordCount,
  EDetailRow_Intro,
  EDetailRow_Header,
  EDetailRow_LatestChapter,
  EDetailRow_Chapter,
  EDetailRow_Comment,
  EDetailRow_Series,
  EDetailRow_Block,
};

struct tagDetailRow {
  std::u16string text;
  int kind = 0;
  int selectable = 0;
  int badge = 0;       // 1 free, 2 new
  int more = 0;        // carries the more button
  size_t labelLength = 0;  // the bracketed label the text starts with, drawn apart
  const void* data = nullptr;  // the chapter, comment, series or block item of the record
};

// The introduction's lines for a row of that inner width: the first beside the label, then at most
// five below it, the fifth cut with "..." when more would follow.
struct tagIntroLines {
  std::u16string first;
  std::vector<std::u16string> below;
};
tagIntroLines WrapIntroduction(COrvoFont* font, const std::u16string& label, const std::u16string& text, int room);

std::vector<tagDetailRow> BuildDetailRows(const tagContentInfo& info);
std::vector<tagDetailRow> BuildCommentRows(const tagContentInfo& info);
std::vector<tagDetailRow> BuildRelatedRows(const tagContentInfo& info);

class CBookDetailTabView;
class CRootView;

// One tab of the detail tab view: its rows built from the page's record, its taps and their replies.
class CDetailTabPanel : public CListPanel, public IListItemOwner, public IGridSelectorListener {
 public:
  CDetailTabPanel(int key, CBookDetailTabView* owner);
  ~CDetailTabPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnListShown(intptr_t a) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  void OnItemPart(void* data, intptr_t tag, int part) override;
  void OnDraw() override;
  // A recommended catalogue of the related tab: its channel page, on that catalogue's tab.
  void OnCellChosen(const char16_t* text, const char16_t* value, int index, int rows, int columns) override;
  // The related tab's catalogue grid, or null.
  CGridSelector* CatalogGrid() const { return m_pGrid; }

  // Runs what a tap on row index (part 2: its more button) does.
  void TapRow(int index, int part);
  const std::vector<tagDetailRow>& Rows() const { return m_rows; }

 private:
  int m_nKey;
  CBookDetailTabView* m_pOwner;
  std::vector<tagDetailRow> m_rows;
  CGridSelector* m_pGrid;  // owned by the list
  void Build();
  void AddCatalogGrid(const tagContentInfo& info, int width, int rowHeight);
  void OpenChapterRow(const tagContentInfo& info, const tagDetailRow& r, int part);
  CPageManager* Pages() const;
};

class CBookDetailTabView : public CTabContainerPage {
 public:
  explicit CBookDetailTabView(CPageManager* manager) : CTabContainerPage(manager), m_pContent(nullptr) {}
  void AddTabs() override;
  CListPanel* MakePanel(int key, tagTabRecord* record) override;
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void LoadSkin(CAppFrame* frame) override;

  tagContentInfo* Content() const { return m_pContent; }
  // Selects a tab as a tap on the tab bar would.
  void SelectTab(int key);

 private:
  tagContentInfo* m_pContent;
};

class CBookDetailPage : public CSubViewPage, public IPortalListener, public CBookInfoPanel::IOwner {
 public:
  explicit CBookDetailPage(CPageManager* manager);
  ~CBookDetailPage() override;

  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  void OnDraw() override;
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnHide(intptr_t value) override;
  void OnPageMessage(intptr_t senderId, intptr_t code, intptr_t record) override;

  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  // The menu grid reports the id of the button tapped (it has already closed).
  int OnMenuSelect(CWidget* sender, int id) override;

  // CBookInfoPanel::IOwner
  void DeleteReplyFile() override;
  void OpenContent(int whatCode) override;
  void OnDownloadReply(CPortalChannel* channel, const void* data, int length);

  // Runs a menu command by id.
  void OnMenuSelect(int id);
  const tagContentInfo& Content() const { return m_contentInfo; }
  CBookInfoPanel* InfoPanel() const { return m_pInfoPanel; }
  CBookDetailTabView* TabView() const { return static_cast<CBookDetailTabView*>(m_pSubView); }
  CIconButtonGrid* Menu() const { return m_pMenu; }
  const std::vector<int>& MenuIds() const { return m_menuIds; }
  const std::u16string& ReplyFile() const { return m_replyFile; }

 private:
  tagContentInfo m_contentInfo;
  CBookInfoPanel* m_pInfoPanel;
  CIconButtonGrid* m_pMenu;
  std::vector<int> m_menuIds;
  std::u16string m_replyFile;
  void BuildMenu();
};

// The record other pages send page 10 with codes 51 (favourite added) and 76 (flower sent).
struct tagCountMessage {
  const char16_t* contentID;
  const char16_t* countText;
};

CContainerWidget* CreateBookDetailPage(CAppFrame* frame, CRootView* rootView, int kind);
