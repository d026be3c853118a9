// The user space (page 11): a tabbed page with four tabs, consumption (key 2, shown when no tab is
// asked for), messages (0), gifts (1) and the user information (3). Each tab is a holder made the
// first time the tab is shown; the holders make their panels on their own first show.
#pragma once
#include <cstdint>

#include "pages/personal/tab_holder_page.h"
#include "ui/framework/tab_container.h"
#include "ui/framework/tabbed_page.h"

class CRootView;

enum TSpaceTab {
  ESpaceTab_Messages = 0,
  ESpaceTab_Gifts = 1,
  ESpaceTab_Consumption = 2,
  ESpaceTab_UserInfo = 3,
};

class CSpaceMessageTab : public CTabHolderPage {
 public:
  explicit CSpaceMessageTab(CPageManager* manager) : CTabHolderPage(manager) {}
  CListPanel* CreateInner(intptr_t argument) override;
  void Refresh() override;
  int SetFocus(int flag) override;
};

class CSpaceConsumeTab : public CTabHolderPage {
 public:
  explicit CSpaceConsumeTab(CPageManager* manager) : CTabHolderPage(manager) {}
  CListPanel* CreateInner(intptr_t argument) override;
  void Refresh() override;
};

class CSpaceUserInfoTab : public CTabHolderPage {
 public:
  explicit CSpaceUserInfoTab(CPageManager* manager) : CTabHolderPage(manager) {}
  CListPanel* CreateInner(intptr_t argument) override;
  void Refresh() override;
  void HideInner() override;
};

class CSpaceGiftTab : public CTwoListTabPage {
 public:
  explicit CSpaceGiftTab(CPageManager* manager);
};

class CSpacePage : public CTabbedPage {
 public:
  explicit CSpacePage(CPageManager* manager) : CTabbedPage(manager) {}

  void LoadSkin(CAppFrame* frame) override;
  void OnCreate() override;
  int OnKey(int, int) override { return 0; }
  void OnShow(intptr_t argument) override;
  CPageBase* GetTabPage(int key) override { return CreateTabPage(key); }
  void OnNaviMenuOpened(CPageBase* tabPage, int key) override;

  void ShowRequestedTab(intptr_t argument);
  // The holder of a key, made and attached on first use; null for keys outside 0-3.
  CPageBase* CreateTabPage(int key);
};

CContainerWidget* CreateSpacePage(CAppFrame* frame, CRootView* rootView, int kind);
