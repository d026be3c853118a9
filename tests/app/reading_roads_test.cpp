// The application's joins: with its page registrations and its roads installed, every page the
// factory's table names can be made, and no road between the folders is left unset (an unset one
// answers "不支持的操作").
#include <gtest/gtest.h>

#include "app/app_pages.h"
#include "app/reading_roads.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/personal/download_list_panel.h"
#include "pages/reading/reading_env.h"
#include "ui/framework/root_view.h"

namespace {

TEST(ApplicationRoads, EveryNamedPageHasACreatorAndEveryRoadIsJoined) {
  CRootView::ResetCreators();
  RegisterApplicationPages();
  InstallReadingRoads();
  for (int id = 0; id < EPage_Count; ++id) {
    // The ids with a title or a kept page are those the table names.
    if (!CRootView::TitleFor(id) && !CRootView::IsKeptId(id)) continue;
    EXPECT_NE(nullptr, CRootView::GetCreator(id)) << "page " << id;
  }
  for (int id : {EPage_RankContent, EPage_BlockContent, EPage_CatalogContent, EPage_CatalogInfo, EPage_SeriesMore,
                 EPage_FeeProcess, EPage_BookRecommend, EPage_MoreSkins, EPage_NewsInfo, EPage_Introduction,
                 EPage_DonateBook})
    EXPECT_NE(nullptr, CRootView::GetCreator(id)) << "page " << id;

  EXPECT_NE(nullptr, CatalogEnv().pfnOpenContent);
  EXPECT_NE(nullptr, ReadingEnv().pfnOpenOnlineChapter);
  EXPECT_NE(nullptr, ReadingEnv().pfnOpenChapterCatalog);
  EXPECT_NE(nullptr, ReadingEnv().pfnShowFeePage);
  EXPECT_NE(nullptr, ReadingEnv().pfnStartContentDownload);
  EXPECT_NE(nullptr, ReadingEnv().pfnOpenDownloadedCopy);
  EXPECT_NE(nullptr, ReadingEnv().pfnUpdateTypePending);
  EXPECT_NE(nullptr, ReadingEnv().pfnStoreUserInfo);
  EXPECT_NE(nullptr, FeeHooks().pfnOpenOrderedChapter);
  EXPECT_NE(nullptr, FeeHooks().pfnOpenComicChapter);
  EXPECT_NE(nullptr, DownloadOpenHooks().pfnOpenComic);
  EXPECT_NE(nullptr, DownloadOpenHooks().pfnOpenMagazine);
  EXPECT_NE(nullptr, DownloadOpenHooks().pfnOpenDownloaded);

  CatalogEnv().pfnOpenContent = nullptr;
  ReadingEnv() = tagReadingEnv();
  FeeHooks() = tagFeeHooks();
  DownloadOpenHooks() = tagDownloadOpenHooks();
  CRootView::ResetCreators();
}

}  // namespace
