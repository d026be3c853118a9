// The tab container (a page-like view with its own top tab bar "Tab2" and one list panel per tab, made
// on demand), the settings page's two-tab body built on it, and the content page that holds one list
// panel below its title bar.
#pragma once
#include "ui/framework/command_event.h"
#include "ui/framework/page_base.h"
#include "ui/framework/tabbed_page.h"
#include "ui/framework/titled_page.h"

class CListPanel;
class CTopTabBar;

class CTabContainerPage : public CPageBase, public ICommandListener {
 public:
  explicit CTabContainerPage(CPageManager* manager);
  ~CTabContainerPage() override;

  int SetFocus(int flag) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  // Keys go to the panel on screen (the tab bar holds the focus order, not the keys).
  int OnKeyEvent(int key, int action, int extra) override;
  void* HookA() override;

  // Page events: shown, hidden, returned to.
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnPageHide() override;
  void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) override;

  // ICommandListener: the tab bar's selections.
  int OnCommandEvent(CWidget* sender, const tagCommandEvent& event) override;
  intptr_t OnCommandValue(intptr_t, intptr_t) override { return reinterpret_cast<intptr_t>(this); }

  virtual int SwitchToPanel(CListPanel* panel, intptr_t data, int key);
  virtual void DetachPanel(CListPanel* panel, intptr_t value = 0);
  virtual void ReattachPanel(CListPanel* panel, intptr_t argument);
  virtual void AttachPanel(CListPanel* panel, int key);
  virtual void AddTab(const char16_t* title, int key);
  virtual const char16_t* GetPanelTitle(CListPanel* panel) const;
  virtual const char16_t* GetTabTitle(int key) const;
  virtual CListPanel* FindPanel(int key) const;
  // {left, top, right, bottom} of the view, the top below the tab bar.
  virtual void GetContentRect(int* rect) const;
  virtual CListPanel* CreatePanel(int key, tagTabRecord* record);
  virtual void ShowFirstPanel(intptr_t argument);
  // Derived views return the panel for a key, making and attaching it the first time.
  virtual CListPanel* MakePanel(int key, tagTabRecord* record) { (void)key; (void)record; return nullptr; }
  virtual CTopTabBar* CreateTabBar();
  virtual void AddTabs() {}
  virtual void PlacePanel(CListPanel* panel);

  CListPanel* GetCurrentPanel();
  // Used by panels that switch their container's tab themselves: 0 when the key has no panel or the
  // current panel does not hold the focus.
  intptr_t OnTabCommand(int key, intptr_t data);
  int GetTabBarTop() const;

  void SetTabListener(ITabListener* listener) { m_pTabListener = listener; }
  ICommandListener* CommandInterface() { return this; }
  CTopTabBar* GetTabBar() const { return m_pTabBar; }
  int GetTabCount() const { return m_tabs.m_nCount; }
  tagTabRecord* GetTabRecord(int i) const;

 protected:
  CListPanel* m_pCurrentPanel;  // not owned
  CPtrArray m_tabs;             // tagTabRecord*, owned; each record owns its panel
  CTopTabBar* m_pTabBar;        // owned
  ITabListener* m_pTabListener; // not owned
};

// Makers of the settings page's two panels; the settings folder installs them.
struct tagSettingsPanelMakers {
  CListPanel* (*pfnCreateSettingsPanel)(CAppFrame* frame) = nullptr;
  CListPanel* (*pfnCreateUpdateReminderPanel)(CAppFrame* frame) = nullptr;
};
tagSettingsPanelMakers& SettingsPanelMakers();

// The settings page's body: "阅读" (key 0) and "系统" (key 1).
class CSettingsTabView : public CTabContainerPage {
 public:
  explicit CSettingsTabView(CPageManager* manager) : CTabContainerPage(manager) {}
  void AddTabs() override;
  CListPanel* MakePanel(int key, tagTabRecord* record) override;
};

// A content page holding one list panel (owned) below its title bar.
class CPanelContentPage : public CContentPage {
 public:
  explicit CPanelContentPage(CPageManager* manager) : CContentPage(manager), m_pPanel(nullptr) {}
  ~CPanelContentPage() override;

  void AttachInnerView(intptr_t argument) override;
  void DetachInnerView(intptr_t value) override;
  void OnReturnHook(intptr_t value) override;
  // Creates the panel on the frame when it is not yet and places it below the title bar.
  virtual void PlaceInnerView();

  void SetPanel(CListPanel* panel) { m_pPanel = panel; }
  CListPanel* GetPanel() const { return m_pPanel; }

 protected:
  CListPanel* m_pPanel;
};
