// The page counter bar of the reading pages: collapsed it shows "3/12" in a small label at its left and
// an optional extra button at its right; a tap expands a page navigator over its bottom, and a
// navigator command collapses it again and goes to the owner as a command event (kind = the command
// code, second = the resulting page).
#pragma once
#include <cstdint>

#include "ui/framework/command_event.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/popup_menu.h"
#include "ui/framework/widget.h"

class CImageButton;
class COrvoFont;
class CTextLabel;

class CPageNaviBar : public CWidget, public IMenuOwner {
 public:
  CPageNaviBar();
  ~CPageNaviBar() override;

  int OnNotify(CWidget* sender, int a, int code, intptr_t value) override;
  int OnEditDone(CWidget* sender) override;
  int OnPenEvent(int action, int x, int y) override;
  // The counter label keeps to the bar's top left and its height.
  int SetPosition(int x, int y) override;
  int SetSize(int cx, int cy) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int OnMenuChoice(CListCtrl* menu, int index, intptr_t value, CListItem* entry) override;

  void Init(CAppFrame* frame, const char16_t* element);
  void SetListener(ICommandListener* listener) { m_pCommandListener = listener; }
  void SetPageCount(int n) { m_nPageCount = n; }
  void SetCurrentPage(int n) { m_nCurrentPage = n; }
  void UpdateCounter();
  // Replaces the navigator by one in chapter mode (1) or page mode (0).
  void CreateNavigator(int chapterMode);
  void EnableButton(int code);
  void DisableButtons();
  int IsExpanded() const { return m_bExpanded; }
  void SetExpanded(int flag);
  // With a caption the extra button is made once and placed at the bar's bottom right; null deletes it.
  void SetExtraButton(const char16_t* caption);
  // A fresh navigator for count pages with current chosen: only the first, previous, next and last
  // buttons asked for are enabled, no extra button, the counter brought up to date.
  void ShowPages(int count, int current, int first, int previous, int next, int last);

  CTextLabel* GetLabel() const { return m_pLabel; }
  CImageButton* GetExtraButton() const { return m_pExtraButton; }
  CPageNavigator* GetNavigator() const { return m_pNavigator; }
  int GetNavigatorY() const { return m_nNavigatorY; }
  int GetPageCount() const { return m_nPageCount; }
  int GetCurrentPage() const { return m_nCurrentPage; }

 private:
  ICommandListener* m_pCommandListener;
  CTextLabel* m_pLabel;
  CImageButton* m_pExtraButton;
  CPageNavigator* m_pNavigator;
  int m_bExpanded;
  int m_nPageCount;
  int m_nCurrentPage;
  COrvoFont* m_pFont;
  int m_nNavigatorY;
  // A navigator replaced while one of its own handlers runs waits here until that handler is done.
  int m_nNavigatorCalls;
  CPtrArray m_retired;

  CPageNavigator* MakeNavigator(int chapterMode);
  void RetireNavigator(CPageNavigator* navigator);
  void SendCommand(int kind, int first, int second, int userFlag);
};

CPageNaviBar* CreatePageNaviBar(CAppFrame* frame, const char16_t* element);
