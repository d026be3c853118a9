// The downloaded books page (page 48), the home page of the offline mode: the complete downloads
// under a title bar with "<<登录" (back to the sign-on) and "退出", and a search box over the list.
#pragma once
#include <string>

#include "ui/controls/message_box.h"
#include "ui/controls/search_box.h"
#include "ui/framework/page_base.h"

class COrvoFont;
class CRootView;
class CDownloadListPanel;

class CDownloadedBooksPage : public CPageBase, public IDialogListener, public ISearchListener {
 public:
  explicit CDownloadedBooksPage(CPageManager* manager);
  ~CDownloadedBooksPage() override;

  void LoadSkin(CAppFrame* frame) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;

  // "<<登录": the sign-on runs again from the splash page; "退出": the exit question.
  void OnLeftSoftKey();
  void OnRightSoftKey();
  void OnDialogResult(CWidget* dialog, int result) override;
  int OnSearch(const char16_t* keyword, int flag) override;

  CDownloadListPanel* GetList() const { return m_pList; }
  CSearchBox* GetSearchBox() const { return m_pSearch; }
  tagUiRect BackRect() const;
  tagUiRect RightRect() const;

 private:
  CDownloadListPanel* m_pList;
  CSearchBox* m_pSearch;
  tagUiRect m_title;
  COrvoFont* m_pFont;
  int m_nPressed;  // 1 back, 2 right
};

CContainerWidget* CreateDownloadedBooksPage(CAppFrame* frame, CRootView* rootView, int kind);
