// The book reading page (page 46): the reader page between the reading title bar and the page bar.
// The title bar's captions lead back, its menu and the page bar turn into reader commands.
#pragma once
#include <cstdint>

#include "pages/reading/reader_page.h"
#include "pages/reading/reading_popup_menu.h"
#include "pages/reading/title_tab_page.h"

class CRootView;

class CBookReadingPage : public CTitleTabViewPage, public IReadingPageHost, public IReadingMenuListener {
 public:
  // Menu commands of the title bar.
  enum {
    CMD_COMMENT = 0, CMD_RECOMMEND = 1, CMD_FLOWERS = 2, CMD_COLLECT = 3, CMD_PRESENT = 4, CMD_BOOKMARK = 5,
    CMD_CATALOGUE = 6, CMD_SETTINGS = 7, CMD_SUMMARY = 8
  };

  explicit CBookReadingPage(CPageManager* manager);
  ~CBookReadingPage() override;

  void LoadSkin(CAppFrame* frame) override;
  ITitleTabInnerView* MakeInnerView() override;
  void OnShow(intptr_t argument) override;
  int OnTitleCommand(int command) override;
  int OnPageBarCommand(const tagCommandEvent& event) override;

  // IReadingPageHost
  void UpdatePageBar(int count, int current, int hasPrevious, int hasNext, int hasPreviousChapter,
                     int hasNextChapter, const char16_t* extraCaption) override;
  void RebuildMenu(int contentChargeMode, int packageBook) override;
  int ShowLeavePrompt() override;

  // IReadingMenuListener
  void OnReadingMenuCommand(int command) override;

  CReadingPopupMenu* GetPopupMenu() const { return m_pPopup; }

  CChapterReaderPage* GetReaderPage() const { return static_cast<CChapterReaderPage*>(m_pInnerView); }

 private:
  int m_bRebuildMenu;
  CReadingPopupMenu* m_pPopup;  // owned
  int m_bLeaveCaption;          // the prompt was opened to leave (not to go to the store)

  void Leave(int toStore);
  // The menu's catalogue command: the book's chapter catalogue page.
  void OpenCatalogue();
};

CContainerWidget* CreateBookReadingPage(CAppFrame* frame, CRootView* rootView, int kind);
// The reading pages' entries in the page factory.
void RegisterReaderPages();
