// A magazine of the magazines channel opens from its detail page: the reading page asks the portal for
// the file (downloadContent), fetches it into the private staging folder and shows its first page; one
// that must be bought first goes back after the portal's message.
#include "app/reading_roads.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/personal/download_list_panel.h"
#include "download_store/download_task.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_title_bar.h"
#include "pages/reading/menu_grid_probe.h"
#include "pages/reading/reading_env.h"
#include <string>

#include <gtest/gtest.h>

#include "pages/magazine/magazine_reading_page.h"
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
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", u"\\absent.ql", 1, 0};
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
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", path.c_str(), 2, 0};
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
  tagMagazineOpenRecord record{u"Z3001", u"海风月刊", path.c_str(), 4, 0};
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
  ReadingEnv().pfnOpenOnlineChapter = nullptr;
  ReadingEnv().pfnOpenChapterCatalog = nullptr;
  ReadingEnv().pfnShowFeePage = nullptr;
  ReadingEnv().pfnStartContentDownload = nullptr;
  ReadingEnv().pfnOpenDownloadedCopy = nullptr;
  CatalogEnv().pfnOpenContent = nullptr;
  ASSERT_NE(nullptr, View());
  EXPECT_TRUE(View()->IsOpened());
  EXPECT_TRUE(b.portal.Journal().empty());
}

// The content opener's roads for magazines, with the application's roads joined: a download joins the
// bookshelf's queue, a bookmark opens the downloaded issue, and an issue whose file is gone is offered
// again through its detail page.
namespace {

struct MagazineFetch : public MagazineOpen {
  MagazineFetch() {
    ReadingEnv().channel = b.channel;
    ReadingEnv().frame = b.frame();
    InstallReadingRoads();
    b.Show(EPage_MagazineChannel);
    b.Run();
  }
  ~MagazineFetch() override {
    CContentFetcher::Reset();
    DownloadOpenHooks() = tagDownloadOpenHooks();
    FeeHooks() = tagFeeHooks();
    ReadingEnv().pfnOpenOnlineChapter = nullptr;
    ReadingEnv() = tagReadingEnv();
    CatalogEnv().pfnOpenContent = nullptr;
  }
  // A finished download of the issue, its file written from the demo magazine.
  std::u16string WriteDownloadedIssue(const std::u16string& id) {
    const std::string bytes = fixtures::MakeDemoMagazine();
    const std::u16string file = b.dataFolder + u"\\" + id + u".ql";
    EXPECT_EQ(1, PalWriteFile(file.c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, 1));
    tagDownloadTask* t = NewDownloadTask();
    SetTaskText(&t->contentID, id.c_str());
    SetTaskText(&t->filePath, file.c_str());
    SetTaskText(&t->fileKind, u".ql");
    t->state = ETask_Complete;
    t->totalSize = t->downloadedSize = static_cast<int>(bytes.size());
    const std::string ifo = BuildTaskFileBytes(*t);
    FreeDownloadTask(t, 1);
    const std::u16string folder = b.dataFolder + u"\\downcatch";
    PalCreateFolder(folder.c_str());
    const std::u16string path = folder + u"\\" + id + u".ifo";
    EXPECT_EQ(1, PalWriteFile(path.c_str(), ifo.data(), static_cast<int>(ifo.size()), 0, 0, 1));
    return file;
  }
  int Open(int what, int page) {
    tagContentItem item{};
    item.contentID = u"Z3002";
    item.contentName = u"城市生活";
    tagOpenPosition at{u"Z3002", EContent_Magazine, u"城市生活", u"Z3002", nullptr, page, nullptr};
    return CContentFetcher::OpenContent(&item, what, 1, EContent_Magazine, 1, page ? &at : nullptr, nullptr, nullptr,
                                        nullptr, 0);
  }
};

}  // namespace

TEST_F(MagazineFetch, ADownloadJoinsTheBookshelfsQueueWithTheFileTheAnswerNames) {
  b.portal.ClearJournal();
  ASSERT_EQ(1, Open(38, 0));
  b.Run();
  auto asked = b.Requests("downloadContent");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Z3002", asked[0].Param("contentId"));
  ASSERT_FALSE(b.probes.empty());
  const ProbeRecord& shelf = b.probes.back();
  EXPECT_EQ(EPage_BookShelf, shelf.pageId);
  EXPECT_EQ("Z3002", shelf.fields.at("contentID"));
  EXPECT_EQ(b.portal.BaseUrl() + "/files/Z3002.ql", shelf.fields.at("url"));
  EXPECT_EQ("1", shelf.fields.at("subTab"));
  // An answer without a file queues nothing and says nothing.
  b.probes.clear();
  b.app.shown.clear();
  tagContentItem broken{};
  broken.contentID = u"edge_no_url";
  CContentFetcher::OpenContent(&broken, 38, 1, EContent_Magazine, 1, nullptr, nullptr, nullptr, nullptr, 0);
  b.Run();
  EXPECT_TRUE(b.probes.empty());
  for (const auto& shown : b.app.shown) EXPECT_EQ(u"请稍候", shown.text);  // the wait message only
}

TEST_F(MagazineFetch, ABookmarkOpensTheDownloadedIssueAtItsPageWithoutAskingThePortal) {
  const std::u16string file = WriteDownloadedIssue(u"Z3002");
  b.portal.ClearJournal();
  ASSERT_EQ(1, Open(48, 3));
  ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened(); }));
  EXPECT_EQ(3, GetMagazineCurrentPage(View()->Module()));
  EXPECT_TRUE(b.Requests("downloadContent").empty());
  EXPECT_TRUE(b.Requests("getNewBookmark").empty());
}

TEST_F(MagazineFetch, AnIssueWhoseFileIsGoneIsOfferedAgainOnItsDetailPage) {
  for (int what : {48, 96}) {
    SCOPED_TRACE(what);
    const std::u16string file = WriteDownloadedIssue(u"Z3002");
    PalDeletePath(file.c_str(), 0);
    b.portal.ClearJournal();
    b.app.shown.clear();
    b.probes.clear();
    Open(what, 2);
    b.Run();
    // Nothing is asked before the reader answers.
    EXPECT_TRUE(b.portal.Journal().empty());
    ASSERT_FALSE(b.app.shown.empty());
    EXPECT_EQ(u"您选择的杂志已被删除,是否进入摘要页重新下载?", b.app.shown.back().text);
    EXPECT_EQ(u"错误", b.app.shown.back().title);
    ASSERT_NE(nullptr, b.frameMessageListener);
    b.frameMessageListener->OnDialogResult(nullptr, 2);  // 取消
    b.Run();
    EXPECT_TRUE(b.portal.Journal().empty());
    b.frameMessageListener->OnDialogResult(nullptr, 0);  // 确定
    b.Run();
    // The second time the detail comes from the channel's cache.
    auto asked = b.Requests("getContentInfo");
    if (what == 48) {
      ASSERT_EQ(1u, asked.size());
      EXPECT_EQ("Z3002", asked[0].Param("contentId"));
    }
    EXPECT_EQ(EPage_BookDetail, b.CurrentId());
    b.Show(EPage_MagazineChannel);
    b.Run();
  }
}

// The end menu names the issues before and after this one, as the portal tells them; choosing one
// opens its downloaded copy in place, else downloads it into the bookshelf's queue.
TEST_F(MagazineFetch, TheEndMenuOffersTheOtherIssueWhichOpensInPlaceOrIsDownloaded) {
  const std::u16string file = WriteDownloadedIssue(u"Z3002");
  b.portal.ClearJournal();
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", file.c_str(), 4, 0};
  b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
  ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened() && View()->IssueInfo(); }));
  auto asked = b.Requests("getChapterInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Z3002", asked[0].Param("contentId"));
  EXPECT_EQ("Z3002", asked[0].Param("chapterId"));

  auto endMenu = [&] {
    View()->Viewer()->GoToPage(GetMagazinePageCount(View()->Module()));
    View()->Viewer()->TurnPage(0);
    CRecommendBox* menu = View()->EndMenu();
    std::vector<std::u16string> texts;
    for (int i = 0; menu && i < menu->GetEntryCount(); ++i) texts.push_back(menu->GetEntry(i)->pText);
    return texts;
  };
  const std::vector<std::u16string> expected{u"[推荐您接着看]", u"上一集", u"城市生活 2024年第2期", u"结束阅读",
                                             u"重新阅读"};
  ASSERT_EQ(expected, endMenu());
  // Not on the phone: downloaded into the queue.
  b.portal.ClearJournal();
  b.probes.clear();
  View()->OnNotify(View()->EndMenu(), ERecommend_Entry, 0, reinterpret_cast<intptr_t>(View()->EndMenu()->GetEntry(2)));
  b.Run();
  asked = b.Requests("downloadContent");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Z3006", asked[0].Param("contentId"));
  ASSERT_FALSE(b.probes.empty());
  EXPECT_EQ(EPage_BookShelf, b.probes.back().pageId);
  EXPECT_EQ("Z3006", b.probes.back().fields.at("contentID"));

  // On the phone: it opens here at once, and its own end menu leads forward.
  WriteDownloadedIssue(u"Z3006");
  b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
  ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened() && View()->IssueInfo(); }));
  ASSERT_EQ(expected, endMenu());
  b.portal.ClearJournal();
  View()->OnNotify(View()->EndMenu(), ERecommend_Entry, 0, reinterpret_cast<intptr_t>(View()->EndMenu()->GetEntry(2)));
  ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened() && View()->IssueInfo(); }));
  EXPECT_EQ(EPage_MagazineReading, b.CurrentId());
  EXPECT_TRUE(b.Requests("downloadContent").empty());
  EXPECT_EQ(1, GetMagazineCurrentPage(View()->Module()));
  EXPECT_EQ((std::vector<std::u16string>{u"[推荐您接着看]", u"下一集", u"城市生活 2024年第3期", u"结束阅读", u"重新阅读"}),
            endMenu());
}

// The reading menu's comment, recommend and summary commands reach their pages with this issue.
TEST_F(MagazineFetch, CommentRecommendAndSummaryReachTheirPages) {
  const std::u16string file = WriteDownloadedIssue(u"Z3002");
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", file.c_str(), 2, 0};
  struct Case {
    int command;
    const char* action;  // the request it sends, or null
    int page;
  };
  const Case cases[] = {{CMagazineReadingPage::CMD_COMMENT, "getComment", EPage_Remark},
                        {CMagazineReadingPage::CMD_RECOMMEND, nullptr, EPage_RecommandFriends},
                        {CMagazineReadingPage::CMD_SUMMARY, "getContentInfo", EPage_BookDetail}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
    ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened() && View()->IssueInfo(); }));
    b.portal.ClearJournal();
    View()->OnMenuCommand(c.command);
    EXPECT_TRUE(b.RunUntil([&] { return b.CurrentId() == c.page; }));
    if (c.action) {
      auto asked = b.Requests(c.action);
      ASSERT_EQ(1u, asked.size());
      EXPECT_EQ("Z3002", asked[0].Param("contentId"));
    }
  }
}

// A tap on the title bar's strip opens the reading menu over the magazine: its buttons with their
// pictures, signed on or not (the summary is offered also over the detail page).
TEST_F(MagazineFetch, ATapOnTheTitleStripOpensTheReadingMenu) {
  const std::u16string file = WriteDownloadedIssue(u"Z3002");
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", file.c_str(), 2, 0};
  struct Case {
    bool signedOn;
    bool overDetail;
    const char16_t* entries;
  } cases[] = {{true, false, u"书签:5 收藏:3 送花:2 推荐:1 评论:0 设置:7 摘要:8"},
               {true, true, u"书签:5 收藏:3 送花:2 推荐:1 评论:0 设置:7 摘要:8"},
               {false, false, u"设置:7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signedOn) + std::to_string(c.overDetail));
    b.app.m_bLoggedIn = c.signedOn ? 1 : 0;
    if (c.overDetail) {
      ASSERT_NE(nullptr, OpenDetail("Z3002"));
    }
    b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
    ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened() && !View()->IsOpening(); }));
    for (int i = 0; i < 14; ++i) b.Paint();
    CReadingTitleBar* bar = static_cast<CMagazineReadingPage*>(b.Current())->GetReadingTitleBar();
    ASSERT_NE(nullptr, bar);
    b.Tap(120, 4);
    b.Paint();
    ASSERT_TRUE(bar->IsMenuOpen());
    EXPECT_EQ(std::u16string(c.entries), menugrid::Entries(bar->GetMenu()));
    EXPECT_EQ(u"", menugrid::WrongPictures(b.frame(), bar->GetMenu()));
    if (c.signedOn && !c.overDetail) {
      EXPECT_FALSE(b.DumpPng("magazine-menu").empty());
    }
    // Painted again and again, the menu keeps its buttons.
    for (int i = 0; i < 3; ++i) b.Paint();
    EXPECT_EQ(std::u16string(c.entries), menugrid::Entries(bar->GetMenu()));
    b.root()->GoBack(0);
  }
}

// The page bar is made for a page once: painting the same page again leaves it (and its navigator)
// alone; a page turn builds it for the new page.
TEST_F(MagazineFetch, ThePageBarIsBuiltOncePerPage) {
  const std::u16string file = WriteDownloadedIssue(u"Z3002");
  tagMagazineOpenRecord record{u"Z3002", u"城市生活", file.c_str(), 1, 0};
  b.Show(EPage_MagazineReading, reinterpret_cast<intptr_t>(&record));
  ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened() && !View()->IsOpening(); }));
  for (int i = 0; i < 14; ++i) b.Paint();
  auto* page = static_cast<CMagazineReadingPage*>(b.Current());
  CPageNaviBar* bar = page->GetPageBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(4, bar->GetPageCount());
  EXPECT_EQ(0, bar->GetCurrentPage());
  CPageNavigator* navigator = bar->GetNavigator();
  ASSERT_NE(nullptr, navigator);
  for (int i = 0; i < 3; ++i) b.Paint();
  EXPECT_EQ(navigator, bar->GetNavigator());
  EXPECT_EQ(bar, page->UpdatePageBar(4, 0, 0, 1, 0, 1));
  GoToMagazinePage(View()->Module(), 3);
  b.Paint();
  EXPECT_EQ(2, bar->GetCurrentPage());
  EXPECT_EQ(4, bar->GetPageCount());
  EXPECT_TRUE(bar->IsVisible());
}

// Opening with the newest bookmark asks the portal's bookmarks first; without one for this issue the
// downloaded issue opens from its file at its first page.
TEST_F(MagazineFetch, TheNewestBookmarkIsAskedThenTheDownloadedIssueOpens) {
  WriteDownloadedIssue(u"Z3002");
  b.portal.ClearJournal();
  ASSERT_EQ(1, Open(96, 0));
  ASSERT_TRUE(b.RunUntil([&] { return View() && View()->IsOpened(); }));
  EXPECT_EQ(1u, b.Requests("getNewBookmark").size());
  EXPECT_TRUE(b.Requests("downloadContent").empty());
  EXPECT_EQ(1, GetMagazineCurrentPage(View()->Module()));
}
