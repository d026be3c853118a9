// The chapter catalogue page (page 6): a content page that hosts the chapter catalogue list under its
// title bar ("目录", the right soft key "菜单"), with a menu of the book's community commands and a
// refresh of the page of chapters on screen.
#pragma once
#include <cstdint>

#include "portal/portal_channel.h"
#include "pages/reading/chapter_list_view.h"
#include "ui/framework/tab_container.h"

class CIconButtonGrid;
class CRootView;

class CKYTViewPage : public CPanelContentPage, public IChapterListHost, public IPortalListener {
 public:
  // The commands of the menu's buttons; the refresh is the page's own command, not on the menu.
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
  // The menu grid's choice: the command of the button tapped (the grid has hidden itself).
  int OnMenuSelect(CWidget* sender, int command) override;
  // IPortalListener: the replies to the menu's requests.
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;

  void OnMenuSelect(int value);
  // Forwards the reading position the reader left to the list.
  void SetReadingPosition(const char16_t* contentId, const char16_t* chapterId, const char16_t* chapterName,
                          int position);
  CChapterListView* View() const { return static_cast<CChapterListView*>(m_pPanel); }
  CIconButtonGrid* GetMenu() const { return m_pMenu; }

 private:
  // owned, made anew each time the menu opens; a popup of the page while shown
  CIconButtonGrid* m_pMenu;
  void DeleteMenu();
  void HideMenu();
};

CContainerWidget* CreateKYTViewPage(CAppFrame* frame, CRootView* rootView, int kind);
