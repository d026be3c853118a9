// Navigation pages (a sliding title strip on top and the navigation tab bar at the bottom that leads to
// the other top-level screens) and tabbed pages, whose title strip switches between tab pages made on
// demand and kept in tab records.
#pragma once
#include "ui/framework/titled_page.h"

class CNaviPage : public CTitledPage {
 public:
  explicit CNaviPage(CPageManager* manager) : CTitledPage(manager) {}
  void OnCreate() override;
};

// One tab: its page (owned, may be null), caption and key.
struct tagTabRecord {
  tagTabRecord(CWidget* page, const char16_t* title, int key);
  virtual ~tagTabRecord();
  CWidget* page;
  CWideString title;
  int key;
};

// Hooks other folders install: how the navigation bar's search and settings entries ask the content
// fetcher for their data (what-code 29: hot search words, 7: user information).
struct tagTabbedPageHooks {
  void (*pfnOpenThroughFetcher)(int whatCode) = nullptr;
};
tagTabbedPageHooks& TabbedPageHooks();

class CTabbedPage : public CNaviPage {
 public:
  // The tab-host part: tab pages attached under an existing tab call it after a refresh.
  class CTabHost {
   public:
    virtual void* OnTabPageRefreshed(CWidget* view) { (void)view; return this; }
    virtual ~CTabHost() = default;
  };

  explicit CTabbedPage(CPageManager* manager);
  ~CTabbedPage() override;

  int HookC() override;
  int OnBackRequest() override;
  void* HookD() override;
  int AllowHomeKey() override { return 0; }
  void OnShow(intptr_t argument) override;
  void OnHide(intptr_t value) override;
  void OnReturn(CContainerWidget* closedPage, intptr_t argument) override;
  int OnMenuCommand(CWidget* sender, int first, int second, int userFlag) override;
  int OnNaviCommand(CWidget* sender, const tagCommandEvent& event) override;
  void* ReleaseInnerFocus() override;
  void* RestoreInnerFocus() override;
  int LayoutInnerView() override;
  intptr_t OnCommandValue(intptr_t a, intptr_t b) override { (void)a; (void)b; return reinterpret_cast<intptr_t>(HookD()); }

  virtual void ShowTabPage(CPageBase* tabPage, intptr_t argument, int key);
  virtual void HideTabPage(CPageBase* tabPage, intptr_t value = 0);
  virtual void ReturnToTabPage(CPageBase* tabPage, CContainerWidget* closedPage, intptr_t argument);
  virtual void OnTabReselected(CPageBase* tabPage, int key);
  virtual void OnNaviMenuOpened(CPageBase* tabPage, int key) { (void)tabPage; (void)key; }
  virtual intptr_t GetShowArgument(CPageBase* tabPage, int key);
  virtual CPageBase* GetTabPage(int key) { (void)key; return nullptr; }
  virtual void PlaceTabPage(tagTabRecord* record);

  void AddTab(const char16_t* title, int key, const char16_t* subtext);
  void AttachTabPage(CPageBase* page, int key);
  CPageBase* FindTabPage(int key) const;

  int GetTabCount() const { return m_tabs.m_nCount; }
  tagTabRecord* GetTabRecord(int i) const;
  CPageBase* GetCurrentTabPage() const { return m_pCurrentTab; }
  int GetFirstKey() const { return m_nFirstKey; }
  CTabHost* TabHost() { return &m_tabHost; }

 protected:
  CTabHost m_tabHost;
  CPtrArray m_tabs;
  CPageBase* m_pCurrentTab;
  int m_nFirstKey;

  void SelectOwnId();
  void PlaceView(CWidget* view);
  // After the skin is read: the page fills the frame's screen and both bars are laid out for it.
  void FitScreen(CAppFrame* frame);
};
