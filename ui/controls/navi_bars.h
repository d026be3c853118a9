// The navigation pages' two bars on the top tab bar: the bottom navigation bar (book, comic and
// magazine channels, a swappable tab that starts as the bookshelf, and a "more" tab opening the main
// menu, whose chosen section docks on the swappable tab) and the title strip (a row of equal labels
// that slides under the pen between two arrows and snaps to whole items).
#pragma once
#include <cstdint>

#include "ui/controls/main_menu.h"
#include "ui/controls/tab_bar.h"

// Keys of the bottom bar's tabs: the channel pages and the bookshelf.
enum TBottomTabKey { EBottomTab_Book = 7, EBottomTab_Comic = 41, EBottomTab_Magazine = 42, EBottomTab_Shelf = 8 };

class CBottomTabBar : public CTopTabBar, public IMainMenuChoiceListener {
 public:
  enum { TAB_COUNT = 5 };

  CBottomTabBar();
  ~CBottomTabBar() override;

  void OnDraw() override;
  int OnTap(int x, int y) override;
  void FillMenu() override {}
  void Layout(int reserved, int resize) override;
  int SelectByKey(int key) override;
  int Create(CAppFrame* frame, const char16_t* element) override;

  void OnMainMenuChoice(int userFlag, int pageId, int tabIndex, tagMenuEntryParam* record, COrvoImage* icon,
                        COrvoImage* iconSelected) override;

  CMainMenuPopup* GetMainMenu() const { return static_cast<CMainMenuPopup*>(m_pMenu); }
  int GetDockedSection() const { return m_nDockedSection; }
  int GetLastTab() const { return m_nLastTab; }
  int GetLastPage() const { return m_nLastPage; }
  int SwapSlot() const { return m_nTabCount - 2; }

 private:
  // Puts a main-menu section on the swappable tab: its icons there, it leaves the menu and the
  // section docked before comes back.
  void Dock(int section);
  void Notify(int first, int second, intptr_t value);

  int m_nDockedSection;
  int m_nLastTab;
  int m_nLastPage;
};

CBottomTabBar* CreateBottomTabBar(CAppFrame* frame, const char16_t* element);

class CLeftTabBar : public CTopTabBar {
 public:
  CLeftTabBar();
  ~CLeftTabBar() override;

  void OnDraw() override;
  int OnPenDown(int x, int y) override;
  int OnPenMove(int x, int y) override;
  int OnPenUp(int x, int y) override;
  int HitSelect(int type, int x, int y) override;
  void SetMoreSlotItem(int key, const char16_t* text, const char16_t* subText) override;
  void Layout(int reserved, int resize) override;
  void Select(int index) override;
  int Create(CAppFrame* frame, const char16_t* element) override;
  // The plain append: no overflow handling on the strip.
  tagTabItem* AddItem(const char16_t* text, const char16_t* subText, int key, int flag, COrvoImage* normal,
                      COrvoImage* selected) override;

  virtual int ScrollBy(int dx, int reserved);

  int GetStep() const { return m_nStep; }
  int GetHalfStep() const { return m_nHalfStep; }
  int IsTitleAdded() const { return m_bTitleAdded; }
  // Which arrows the last drawing showed.
  int LeftArrowShown() const { return m_bLeftArrowShown; }
  int RightArrowShown() const { return m_bRightArrowShown; }

 private:
  int m_nPenX, m_nPenY;
  COrvoImage* m_pLeftArrow;
  COrvoImage* m_pRightArrow;
  int m_nHalfStep, m_nStep;
  int m_nLeftArrowX, m_nLeftArrowY, m_nRightArrowX, m_nRightArrowY;
  int m_bTitleAdded;
  int m_bLeftArrowShown, m_bRightArrowShown;
};

CLeftTabBar* CreateLeftTabBar(CAppFrame* frame, const char16_t* element);
