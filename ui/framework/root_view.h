// The root view: the application's page manager with the page factory (an id-to-creator table that
// other folders fill in and tests may replace), the six kept pages, the page titles, page deletion and
// the cancelling of the main request channel whenever the current page changes.
#pragma once
#include "ui/framework/page_manager.h"

class CContainerWidget;
class CRootView;

enum TPageId {
  EPage_MagazineReading = 0, EPage_Feedback = 1, EPage_RecommandFriends = 3, EPage_Splash = 4,
  EPage_KYTView = 6, EPage_BookChannel = 7, EPage_BookShelf = 8, EPage_Search = 9, EPage_BookDetail = 10,
  EPage_Space = 11, EPage_Rank = 12, EPage_RankContent = 13, EPage_Settings = 14, EPage_Help = 17,
  EPage_NewsInfo = 22, EPage_ComicReading = 24, EPage_BlockContent = 25, EPage_CatalogContent = 26,
  EPage_CatalogInfo = 27, EPage_SeriesMore = 28, EPage_FeeProcess = 29, EPage_BookRecommend = 31,
  EPage_MoreSkins = 32, EPage_MessageContent = 39, EPage_HelpContent = 40, EPage_ComicChannel = 41,
  EPage_MagazineChannel = 42, EPage_ZoneChannel = 43, EPage_Remark = 44, EPage_RemarkDetail = 45,
  EPage_BookReading = 46, EPage_RemarkWrite = 47, EPage_DownloadedBooks = 48, EPage_AuthorDetail = 49,
  EPage_Introduction = 50, EPage_DonateBook = 55,
  EPage_Count = 56,
};

// A page creator: (frame, root view, channel kind) -> a page created from its skin section, or null.
// The channel kind is 1-4 for the channel pages (ids 7, 41, 42, 43) and 0 for every other page.
typedef CContainerWidget* (*TPageCreator)(CAppFrame* frame, CRootView* rootView, int kind);
// Fills in the creators of one folder of pages with SetCreator.
typedef void (*TPageRegistrar)();

// Hooks the rest of the program installs: the splash page's extra start step and the main request
// channel's cancel, both absent until those folders provide them.
struct tagRootViewHooks {
  void (*pfnAfterSplashCreated)(CContainerWidget* splash) = nullptr;
  // Called at every change of the current page: the main channel cancels its request and forgets
  // its listener, without reporting the cancel to anyone.
  void (*pfnCancelMainChannel)(CAppFrame* frame) = nullptr;
};

class CRootView : public CPageManager {
 public:
  explicit CRootView(CAppFrame* frame);
  ~CRootView() override;

  void SendToPage(int id, intptr_t a, intptr_t b, intptr_t c) override;
  CContainerWidget* CreatePage(int id, int reserved, intptr_t argument) override;
  void OnScreenSizeChanged(int flag) override;
  void DestroyPage(CContainerWidget* page) override;
  void OnStackChanged(CContainerWidget* next, CContainerWidget* page, int reason) override;
  int CanCreatePage(int id) override;

  // Makes the page for the id and makes it current; the current page is unchanged when none is made.
  CContainerWidget* OpenPage(int id);
  // The page factory; null for ids without a page.
  CContainerWidget* MakePage(int id);

  static int IsKeptId(int id);
  static const char16_t* TitleFor(int id);
  static int ChannelKindFor(int id);
  CContainerWidget* GetPagePointer(int id) const { return (id >= 0 && id < EPage_Count) ? m_apPages[id] : nullptr; }

  // The process-wide creator table. The framework knows no page folder: each folder of pages hands
  // in a registrar (once; it is run again whenever the table is rebuilt), and the default table is
  // the placeholder start page plus whatever the registrars set. Tests replace entries and restore
  // the default table with ResetCreators.
  static void AddPageRegistrar(TPageRegistrar registrar);
  static void SetCreator(int id, TPageCreator creator);
  static TPageCreator GetCreator(int id);
  static void ResetCreators();
  static tagRootViewHooks& Hooks();

 private:
  CContainerWidget* m_apPages[EPage_Count];
};

// Allocates the root view, shows the splash page and restarts the frame timer at 200 ms.
CRootView* CreateRootView(CAppFrame* frame);
