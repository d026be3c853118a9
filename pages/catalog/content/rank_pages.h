// The rankings: the rank page (page 12) with its three title tabs "图书", "漫画" and "杂志", each a
// browsing view with the sub-catalogue and rank-type drop-downs, "查询" and one tab per rank period
// listing the top ten; and the rank content page (page 13), the whole of one ranking, 20 entries a
// page, numbered across pages. A row opens the item's detail page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "portal/catalog_replies.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/list_items.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/tab_container.h"
#include "ui/framework/tabbed_page.h"

class CPushButton;
class CRankListPanel;
class CRankTabView;
class CRootView;

// Page 13's opening record: the top-ten panel whose "more" asked for the ranking, and the reply.
struct tagRankPageRequest {
  CRankListPanel* panel;
  const void* data;
  int length;
};

// One ranking entry as the lists keep it (owned copies).
struct tagRankEntry {
  std::u16string contentID, contentName, rankValue, updateTime;
};

// Copies the entries of a getSpecifiedRank reply; false when it does not parse.
bool ReadRankEntries(const void* data, int length, std::vector<tagRankEntry>* entries, int* total);

// A ranking row: "<number>.<name>", optionally with the more button at its right end.
class CRankRow : public CBadgeTextItem {
 public:
  CRankRow(CAppFrame* frame, COrvoFont* font, IListItemOwner* owner, int number, const tagRankEntry& entry,
           int withMore, int width);
  int Number() const { return m_nNumber; }
  const std::u16string& Text() const { return m_text; }
  // The row height: the selection picture's, or 27 pixels on a 240x320 screen without it.
  static int RowHeight(CAppFrame* frame);

 private:
  int m_nNumber;
  std::u16string m_text;
};

// The ranking rows of a list, in order, without the page-jump bar.
std::vector<CRankRow*> RankRows(CListCtrl* list);

// A combo box that keeps a value text beside each entry.
class CValueComboBox : public CComboBox {
 public:
  void AddValueItem(const char16_t* text, const char16_t* value);
  // The value at an index, or null outside the values.
  const char16_t* GetValue(int index) const;
  void ClearValues();

 private:
  std::vector<std::u16string> m_values;
};

// The top ten of one rank period, under the view's period tab.
class CRankListPanel : public CListPanel, public IListItemOwner {
 public:
  CRankListPanel(int rankTime, CRankTabView* view);
  ~CRankListPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  void OnItemPart(void* data, intptr_t tag, int part) override;

  // Asks the top ten for the view's current choices.
  void Request(int allowCache);
  // Asks the first 20 entries of the ranking last asked, to open them on the rank content page.
  void OpenMore();
  void OpenContent(int index);

  CRankTabView* View() const { return m_pView; }
  int RankTime() const { return m_nRankTime; }
  int Total() const { return m_nTotal; }
  const std::vector<tagRankEntry>& Entries() const { return m_entries; }
  // The catalogue id, rank type and rank time texts of the last request.
  const std::u16string& CatalogIdText() const { return m_catalogId; }
  const std::u16string& RankTypeText() const { return m_rankType; }
  const std::u16string& RankTimeText() const { return m_rankTimeText; }
  // Ranking rows shown (the page-jump bar is not one).
  int RowCount() const;
  CRankRow* Row(int index) const;

 private:
  CRankTabView* m_pView;
  int m_nRankTime;
  int m_nTotal;
  int m_bOpenMore;
  std::vector<tagRankEntry> m_entries;
  std::u16string m_catalogId, m_rankType, m_rankTimeText;
  void Clear();
};

// The five words a rank block opens page 12 with.
struct tagRankPageArgs;

// One title tab's browsing view: the two drop-downs, "查询", and the period tabs with their panels.
class CRankTabView : public CTabContainerPage, public IPortalListener {
 public:
  CRankTabView(CPageManager* manager, int tabKey);
  ~CRankTabView() override;

  void OnCreate() override;
  void OnDraw() override;
  int OnPenEvent(int action, int x, int y) override;
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  CListPanel* MakePanel(int key, tagTabRecord* record) override;
  int OnEditDone(CWidget* sender) override;
  void* HookA() override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;

  // Fills the sub-catalogue list from a channel of the catalogue tree; the number of entries.
  int FillCatalogCombo(const tagChannelInfo* channel);
  // Asks the ranking again without the cache when the view is complete, else starts over.
  void Refresh();
  // Shows both lists and the button only when both lists have entries.
  void UpdateVisibility();
  void CloseDropDowns();
  // The query button's action.
  int Query();

  int TabKey() const { return m_nTabKey; }
  CValueComboBox* Combo1() const { return m_pCombo1; }
  CValueComboBox* Combo2() const { return m_pCombo2; }
  CPushButton* Button() const { return m_pButton; }
  CRankListPanel* CurrentRankPanel() const { return static_cast<CRankListPanel*>(m_pCurrentPanel); }
  CRankListPanel* RankPanel(int rankTime) const { return static_cast<CRankListPanel*>(FindPanel(rankTime)); }
  // The entries of the two lists when the last ranking arrived.
  int Selection1() const { return m_nSelection1; }
  int Selection2() const { return m_nSelection2; }
  void RememberSelections();
  const char16_t* SelectionText(int which) const;
  int OpenRankTime() const { return m_bHaveRecord ? m_record[4] : 0; }

 private:
  int m_nTabKey;
  CValueComboBox* m_pCombo1;
  CValueComboBox* m_pCombo2;
  CPushButton* m_pButton;
  int m_nSelection1, m_nSelection2;
  int m_bHaveRecord;
  int m_record[5];                 // tabKey, catalogId, -, rankType, rankTime
  std::u16string m_recordName;     // the record's catalogue name
  int UseCachedCatalog();
  void RequestCatalogList();
  void RequestRankTypes();
  void LoadRankTypes(const void* data, int length);
  void ShowRankTimeTab();
  void ClearCombos();
  void PlaceControls();
};

class CRankPage : public CTabbedPage {
 public:
  explicit CRankPage(CPageManager* manager);

  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  int OnMenuCommand(CWidget* sender, int first, int second, int userFlag) override;
  void OnTabReselected(CPageBase* tabPage, int key) override;
  CPageBase* GetTabPage(int key) override { return TabView(key); }

  // The view of a title tab, made at its first use.
  CRankTabView* TabView(int key);
  CRankTabView* CurrentView() const { return static_cast<CRankTabView*>(m_pCurrentTab); }
  // The page's own background while the current view shows both lists, else the plain colour.
  void DrawBackground() override;
};

// Page 13's panel: 20 entries a page of one ranking.
class CRankContentPanel : public CListPanel, public IListItemOwner {
 public:
  enum { PAGE_SIZE = 20 };
  CRankContentPanel();
  ~CRankContentPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  void OnItemPart(void* data, intptr_t tag, int part) override;

  // A null panel keeps the previous one.
  void SetRankPanel(CRankListPanel* panel) {
    if (panel) m_pRankPanel = panel;
  }
  void RequestRank(int allowCache);
  void OnPageJump(int page);
  void OpenContent(int index);

  int CurrentPage() const { return m_nCurrentPage; }
  int PageCount() const { return m_nPageCount; }
  int Total() const { return m_nTotal; }
  int RowCount() const;
  CRankRow* Row(int index) const;

 private:
  CRankListPanel* m_pRankPanel;
  int m_nCurrentPage, m_nRequestedPage, m_nPageCount, m_nTotal;
  std::vector<tagRankEntry> m_entries;
  bool ShowReply(const void* data, int length);
};

class CRankContentPage : public CPanelContentPage {
 public:
  explicit CRankContentPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnKey(int, int) override { return 0; }
  CRankContentPanel* Panel() const { return static_cast<CRankContentPanel*>(m_pPanel); }
};

// "图书-<sub-catalogue>-<rank type>-<period>" of the ranking a top-ten panel shows (at most 259 characters).
std::u16string ComposeRankTitle(const CRankListPanel* panel);

CContainerWidget* CreateRankPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateRankContentPage(CAppFrame* frame, CRootView* rootView, int kind);
