// A magazine of the magazines channel opens from its detail page: the reading page asks the portal for
// the file (downloadContent), fetches it into the private staging folder and shows its first page; one
// that must be bought first goes back after the portal's message.
#include "app/reading_roads.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/personal/download_list_panel.h"
#include "pages/personal/download_task.h"
#include "reader/reader_env.h"
#include "reader/reading_env.h"
#include <string>

#include <gtest/gtest.h>

#include "magazine/magazine_reading_page.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/catalog_test_support.h"
#include "platform/pal.h"
#include "tools/fixtures/ql_builder.h"
#include "tools/portal/demo_magazines.h"
#include "ui/controls/choice_popup.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/framework/frame_events.h"

namespace {

struct MagazineOpen : public ::testing::Test {
  CatalogBench b;
  std::string reply;

  MagazineOpen() {
    CRootView::SetCreator(EPage_BookDetail, CreateBookDetailPage);
    RegisterMagazinePages();
    portal_tool::AddDemoMagazines(b.portal);
  }
  CBookDetailPage* OpenDetail(const std::string& id) {
    b.Show(EPage_MagazineChannel);
    b.Run();
    reply = FixtureText("getContentInfo." + id + ".xml");
    tagReplyPageArgs args{reply.data(), static_cast<int>(reply.size()), nullptr};
    b.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
    b.Run();
    return b.CurrentId() == EPage_BookDetail ? static_cast<CBookDetailPage*>(b.Current()) : nullptr;
  }
  CMagazineReadingView* View() {
    if (b.CurrentId() != EPage_MagazineReading) return nullptr;
    return static_cast<CMagazineReadingPage*>(b.Current())->View();
  }
  int FileRequests(const std::string& path) {
    int n = 0;
    for (const auto& e : b.portal.Journal()) n += e.path == path;
    return n;
  }
};

}  // namespace

TEST_F(MagazineOpen, FromTheChannelsDetailPageTheFileIsFetchedAndShown) {
  CBookDetailPage* detail = OpenDetail("Z3002");
  ASSERT_NE(nullptr, detail);
  b.portal.ClearJournal();
  detail->OpenContent(25);
  ASSERT_EQ(EPage_MagazineReading, b.CurrentId());
  ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened(); }));

  // Asked for as a magazine, then the named file fetched once.
  auto asked = b.Requests("downloadContent");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Z3002", asked[0].Param("contentId"));
  EXPECT_EQ(1, FileRequests("/files/Z3002.ql"));
  // Kept in the private staging folder under the content id.
  const std::u16string staged = b.dataFolder + u"\\temp\\Z3002.ql";
  EXPECT_EQ(staged, CMagazineReadingView::StagedMagazinePath(u"Z3002"));
  EXPECT_TRUE(PalPathExists(staged.c_str()));
  EXPECT_EQ(1, GetMagazineCurrentPage(View()->Module()));
  EXPECT_EQ(4, GetMagazinePageCount(View()->Module()));
  // The page bar follows the page.
  for (int i = 0; i < 14; ++i) b.Paint();
  CPageNaviBar* bar = static_cast<CMagazineReadingPage*>(b.Current())->GetPageBar();
  ASSERT_NE(nullptr, bar);
  GoToMagazinePage(View()->Module(), 3);
  View()->UpdatePageBar();
  EXPECT_EQ(3, GetMagazineCurrentPage(View()->Module()));

  // Leaving saves the page reached as a system bookmark.
  b.portal.ClearJournal();
  b.root()->GoBack(0);
  ASSERT_TRUE(b.RunUntil([&] { return !b.Requests("addSystemBookmark").empty(); }));
  EXPECT_EQ(EPage_BookDetail, b.CurrentId());
  auto marks = b.Requests("addSystemBookmark");
  ASSERT_EQ(1u, marks.size());
  EXPECT_NE(std::string::npos, marks[0].body.find("Z3002"));
  EXPECT_NE(std::string::npos, marks[0].body.find(">3<"));
}

TEST_F(MagazineOpen, AnIssueToBeBoughtFirstFetchesNothing) {
  CBookDetailPage* detail = OpenDetail("Z3001");
  ASSERT_NE(nullptr, detail);
  b.portal.ClearJournal();
  detail->OpenContent(25);
  ASSERT_EQ(EPage_MagazineReading, b.CurrentId());
  b.RunUntil([&] { return !View() || !View()->IsWaiting(); });
  EXPECT_EQ(1u, b.Requests("downloadContent").size());
  EXPECT_EQ(0, FileRequests("/files/Z3001.ql"));
  EXPECT_FALSE(View() && View()->IsOpened());
}

TEST_F(MagazineOpen, StagedNamesComeOnlyFromPlainContentIds) {
  EXPECT_TRUE(CMagazineReadingView::StagedMagazinePath(u"..\\..\\x").empty());
  EXPECT_TRUE(CMagazineReadingView::StagedMagazinePath(u"a/b").empty());
  EXPECT_TRUE(CMagazineReadingView::StagedMagazinePath(u"").empty());
}

TEST_F(MagazineOpen, AMissingFileGoesBackOnceToldAndAPageLessBookmarkSendsNothing) {
  b.Show(EPage_MagazineChannel);
  b.Run();
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", u"\\absent.ql", 1};
  b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
  ASSERT_NE(nullptr, View());
  EXPECT_FALSE(View()->IsOpened());
  b.portal.ClearJournal();
  View()->OnMenuCommand(CMagazineReadingPage::CMD_BOOKMARK);
  b.RunUntil([] { return false; }, 500);
  EXPECT_TRUE(b.Requests("addUserBookmark").empty());
  // Dismissing "文件未找到" goes back.
  View()->OnDialogResult(nullptr, 0);
  EXPECT_EQ(EPage_MagazineChannel, b.CurrentId());
}

TEST_F(MagazineOpen, ALocalFileOpensAtOnceAPenUpOnlyEndsTheOpeningPictureAndTheBookmarkNamesThePage) {
  b.Show(EPage_MagazineChannel);
  b.Run();
  const std::string bytes = fixtures::MakeDemoMagazine();
  const std::u16string path = b.dataFolder + u"\\m.ql";
  ASSERT_EQ(1, PalWriteFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, 1));
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", path.c_str(), 2};
  b.portal.ClearJournal();
  b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
  ASSERT_NE(nullptr, View());
  ASSERT_TRUE(View()->IsOpened());
  EXPECT_TRUE(b.Requests("downloadContent").empty());
  EXPECT_EQ(2, GetMagazineCurrentPage(View()->Module()));
  ASSERT_TRUE(View()->IsOpening());
  // A tap in the lower half while the opening picture shows ends it and turns nothing.
  b.Tap(120, 250);
  EXPECT_FALSE(View()->IsOpening());
  EXPECT_EQ(2, GetMagazineCurrentPage(View()->Module()));

  View()->OnMenuCommand(CMagazineReadingPage::CMD_BOOKMARK);
  ASSERT_TRUE(b.RunUntil([&] { return !b.Requests("addUserBookmark").empty(); }));
  auto marks = b.Requests("addUserBookmark");
  EXPECT_NE(std::string::npos, marks[0].body.find(">2<"));
}

TEST_F(MagazineOpen, TurningForwardOnTheLastPageShowsTheEndMenu) {
  b.Show(EPage_MagazineChannel);
  b.Run();
  const std::string bytes = fixtures::MakeDemoMagazine();
  const std::u16string path = b.dataFolder + u"\\m.ql";
  ASSERT_EQ(1, PalWriteFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, 1));
  tagMagazineOpenRecord record{u"Z3001", u"海风月刊", path.c_str(), 4};
  b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
  ASSERT_NE(nullptr, View());
  ASSERT_EQ(4, GetMagazineCurrentPage(View()->Module()));
  View()->Viewer()->TurnPage(0);
  ASSERT_NE(nullptr, View()->EndMenu());
  ASSERT_TRUE(View()->EndMenu()->IsVisible());
  ASSERT_EQ(2, View()->EndMenu()->GetEntryCount());
  EXPECT_EQ(std::u16string(u"结束阅读"), View()->EndMenu()->GetEntry(0)->pText);
  EXPECT_EQ(std::u16string(u"重新阅读"), View()->EndMenu()->GetEntry(1)->pText);
  // "重新阅读" starts again at the first page; "结束阅读" leaves.
  View()->OnNotify(View()->EndMenu(), ERecommend_Last, 0, 0);
  EXPECT_EQ(1, GetMagazineCurrentPage(View()->Module()));
  View()->Viewer()->GoToPage(4);
  View()->Viewer()->TurnPage(0);
  View()->OnNotify(View()->EndMenu(), ERecommend_SecondLast, 0, 0);
  EXPECT_EQ(EPage_MagazineChannel, b.CurrentId());
}

// A magazine that finished downloading opens from the bookshelf through the application's road, from
// its file, with nothing asked of the portal.
TEST_F(MagazineOpen, ADownloadedMagazineOpensFromItsFile) {
  b.Show(EPage_MagazineChannel);
  b.Run();
  const std::string bytes = fixtures::MakeDemoMagazine();
  std::u16string path = b.dataFolder + u"\\downloaded.ql", id = u"Z3002", name = u"城市生活";
  ASSERT_EQ(1, PalWriteFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, 1));
  InstallReadingRoads();
  tagDownloadTask task{};
  task.filePath = &path[0];
  task.contentID = &id[0];
  task.contentName = &name[0];
  b.portal.ClearJournal();
  OpenDownloadedContent(b.frame(), task, 3, 97);
  DownloadOpenHooks() = tagDownloadOpenHooks();
  FeeHooks() = tagFeeHooks();
  ReaderEnv() = tagReaderEnv();
  ReadingEnv().pfnOpenChapterCatalog = nullptr;
  ReadingEnv().pfnShowFeePage = nullptr;
  CatalogEnv().pfnOpenContent = nullptr;
  ASSERT_NE(nullptr, View());
  EXPECT_TRUE(View()->IsOpened());
  EXPECT_TRUE(b.portal.Journal().empty());
}
