// The chapter catalogue page (page 6): a content page that hosts the chapter catalogue list under its
// title bar ("目录", the right soft key "菜单"), with a menu of the book's community commands and a
// refresh of the page of chapters on screen.
#pragma once
#include <cstdint>

#include "portal/portal_channel.h"
#include "pages/reading/chapter_list_view.h"
#include "ui/controls/popup_menu.h"
#include "ui/framework/tab_container.h"

class CRootView;

class CKYTViewPage : public CPanelContentPage, public IChapterListHost, public IPortalListener, public IMenuOwner {
 public:
  // Menu entries (their values).
  enum {
    MENU_COMMENT = 0, MENU_RECOMMEND = 1, MENU_FLOWERS = 2, MENU_COLLECT = 3, MENU_SETTINGS = 4, MENU_SUMMARY = 5,
    MENU_REFRESH = 6
  };

  explicit CKYTViewPage(CPageManager* manager);
  ~CKYTViewPage() override;

  void OnCreate() override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnShow(intptr_t argument) override;
  void OnReturn(CContainerWidget* closedPage, intptr_t argument) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;

  // IChapterListHost
  void ShowCatalogTitle(const char16_t* text) override;
  // IMenuOwner
  int OnMenuChoice(CListCtrl* menu, int index, intptr_t value, CListItem* entry) override;
  // IPortalListener: the replies to the menu's requests.
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;

  void OnMenuSelect(int value);
  using CPanelContentPage::OnMenuSelect;  // the widget's menu handler stays callable beside this one
  // Forwards the reading position the reader left to the list.
  void SetReadingPosition(const char16_t* contentId, const char16_t* chapterId, const char16_t* chapterName,
                          int position);
  CChapterListView* View() const { return static_cast<CChapterListView*>(m_pPanel); }
  CPopupMenu* GetMenu() const { return m_pMenu; }

 private:
  CPopupMenu* m_pMenu;  // owned, made anew each time the menu opens
};

CContainerWidget* CreateKYTViewPage(CAppFrame* frame, CRootView* rootView, int kind);
