// The tab holder: a small page that hosts exactly one inner panel, made the first time the holder is
// shown, placed over the holder's own area and opened with the show argument at every show.
#pragma once
#include <cstdint>

#include "ui/framework/page_base.h"
#include "ui/framework/tab_container.h"

class CListPanel;

class CTabHolderPage : public CPageBase {
 public:
  explicit CTabHolderPage(CPageManager* manager);
  ~CTabHolderPage() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  // Keys go to the inner panel (its list acts on them while it holds the focus).
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  // The tabbed page's refresh (the navigation bar's refresh command) reaches the current tab here.
  void* HookA() override {
    Refresh();
    return this;
  }

  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnPageHide() override { HideInner(); }
  void OnPageReturn(CContainerWidget*, intptr_t argument) override { ReturnInner(argument); }

  virtual void Refresh() {}
  virtual void ShowInner(intptr_t argument);
  virtual void HideInner();
  virtual void ReturnInner(intptr_t value);
  virtual void PlaceInner(CListPanel* panel);
  virtual CListPanel* CreateInner(intptr_t argument) {
    (void)argument;
    return nullptr;
  }

  // Makes the holder at the frame (visible, focusable).
  void CreateHolder(CAppFrame* frame);
  CListPanel* GetInner() const { return m_pInner; }

 protected:
  CListPanel* m_pInner;  // owned
};

// A tab of two sub-tabs, each a list panel made the first time it is chosen. Every show opens the
// current sub-tab again (the first one the first time); the refresh asks its list again.
class CTwoListTabPage : public CTabContainerPage {
 public:
  typedef CListPanel* (*TPanelMaker)(CAppFrame* frame);
  CTwoListTabPage(CPageManager* manager, const char16_t* first, TPanelMaker firstMaker, const char16_t* second,
                  TPanelMaker secondMaker);

  void AddTabs() override;
  CListPanel* MakePanel(int key, tagTabRecord* record) override;
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void* HookA() override;
  int CurrentKey() const;

 private:
  const char16_t* m_titles[2];
  TPanelMaker m_makers[2];
};
