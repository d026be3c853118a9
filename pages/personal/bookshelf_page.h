// The bookshelf (page 8): the personal library, kept for the whole run, with five tabs on its title
// strip — bookmarks, downloads, favourites, orders and update bookings. The download tab holds the
// downloaded books ("已下载", with a search box) and the running downloads ("正在下载", with
// "全部启动" and "全部暂停").
#pragma once
#include "pages/personal/tab_holder_page.h"
#include "ui/controls/search_box.h"
#include "ui/framework/tab_container.h"
#include "ui/framework/tabbed_page.h"

class CDownloadListPanel;
class CIconButton;
class CRootView;
struct tagDownloadRequest;

class CBookShelfDownloadTab : public CTabContainerPage, public ISearchListener {
 public:
  explicit CBookShelfDownloadTab(CPageManager* manager);
  ~CBookShelfDownloadTab() override;

  void AddTabs() override;
  CListPanel* MakePanel(int key, tagTabRecord* record) override;
  void PlacePanel(CListPanel* panel) override;
  int SwitchToPanel(CListPanel* panel, intptr_t data, int key) override;
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnDraw() override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;
  int OnSearch(const char16_t* keyword, int flag) override;

  // Button state from the queue: "全部启动" and "全部暂停" enabled or not.
  void SetButtons(int startAll, int pauseAll);

  CDownloadListPanel* Panel(int key) const;
  CSearchBox* GetSearchBox() const { return m_pSearch; }
  CIconButton* StartAllButton() const { return m_pStartAll; }
  CIconButton* PauseAllButton() const { return m_pPauseAll; }

 private:
  void MakeControls();
  void ShowControlsFor(int key);

  CSearchBox* m_pSearch;
  CIconButton* m_pStartAll;
  CIconButton* m_pPauseAll;
  int m_nGap, m_nLeft, m_nMargin;
  int m_nBoxHeight;
};

// "收藏" and "预订": one panel each.
class CBookShelfFavoriteTab : public CTabHolderPage {
 public:
  explicit CBookShelfFavoriteTab(CPageManager* manager) : CTabHolderPage(manager) {}
  CListPanel* CreateInner(intptr_t argument) override;
  void Refresh() override;
};

class CBookShelfBookingTab : public CTabHolderPage {
 public:
  explicit CBookShelfBookingTab(CPageManager* manager) : CTabHolderPage(manager) {}
  CListPanel* CreateInner(intptr_t argument) override;
  void Refresh() override;
};

class CBookShelfPage : public CTabbedPage {
 public:
  explicit CBookShelfPage(CPageManager* manager);

  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  int OnMenuCommand(CWidget* sender, int first, int second, int userFlag) override;
  CPageBase* GetTabPage(int key) override;

  // The holder of a tab key, made at its first use; null for a key without a holder.
  CPageBase* CreateTabPage(int key);
  CBookShelfDownloadTab* DownloadTab();
};

CContainerWidget* CreateBookShelfPage(CAppFrame* frame, CRootView* rootView, int kind);
