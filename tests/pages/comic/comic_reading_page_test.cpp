// The comic reading page in the running program against the in-process local portal: a comic opened
// from the catalogue streams by ranges (the header range, then each page's exact range), the waiting
// animation while a page is missing, "数据错误" once on a truncated answer, a server that ignores ranges,
// the system bookmark on leaving, the end menu on the third draw of automatic play, and an engine
// error that leads back with its message.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "ui/framework/app_frame.h"
#include "app/user_settings.h"
#include "comic/comic_api.h"
#include "comic/comic_container.h"
#include "comic/comic_engine.h"
#include "host/display.h"
#include "host/queue.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/comic/comic_opener.h"
#include "pages/comic/comic_reading_page.h"
#include "pages/reading/menu_grid_probe.h"
#include "pages/reading/reading_title_bar.h"
#include "pages/personal/download_list_panel.h"
#include "download_store/download_task.h"
#include "pages/comic/comic_engine_proxy.h"
#include "pages/reading/content_fetcher.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/qx_builder.h"
#include "tools/portal/demo_comics.h"
#include "tools/portal/local_portal.h"
#include "ui/controls/choice_popup.h"
#include "ui/framework/page_base.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace fs = std::filesystem;

namespace {

class StubPage : public CPageBase {
 public:
  explicit StubPage(CPageManager* m) : CPageBase(m) {}
  int OnKey(int, int) override { return 0; }
};

CContainerWidget* MakeStub(CAppFrame* frame, CRootView* view, int) {
  auto* page = new StubPage(view);
  page->LoadSkin(frame);
  return page;
}

class ComicReadingPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::path(root_.path()) / "Program Files" / "Pagoro" / "Lectoria";
    fs::create_directories(data_);
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    portal_tool::AddDemoComics(portal_);
    ASSERT_GT(portal_.Start(), 0);
    CRootView::ResetCreators();
    CRootView::SetCreator(EPage_BookChannel, MakeStub);
  }
  void TearDown() override {
    ShutdownMainWindow();
    host::ResetMessageQueue();
    host::UseRealClock();
    unsetenv("LECTORIA_PORTAL");
    CRootView::ResetCreators();
    portal_.Stop();
  }
  void Launch(int width = 240, int height = 320) {
    setenv("LECTORIA_PORTAL", portal_.BaseUrl().c_str(), 1);
    host::ResetMessageQueue();
    host::UseVirtualClock();
    tagEntryOptions options;
    options.nWidth = width;
    options.nHeight = height;
    ASSERT_EQ(InitInstance(options, nullptr), 1);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
    ASSERT_EQ(App()->PortalApp()->IsLoggedIn(), 1);
    App()->Settings()->m_bShowTips = 0;
    if (App()->QuickTipsPopup()) App()->ClosePopup(0, 0);
    portal_.ClearJournal();
  }
  IReaderServices* App() { return GetReaderServices(); }
  CContainerWidget* Current() { return App() ? App()->AppFrame()->GetPageManager()->GetCurrentPage() : nullptr; }
  int CurrentId() { return Current() ? Current()->GetPageId() : -1; }
  CComicView* View() {
    return CurrentId() == EPage_ComicReading ? static_cast<CComicPage*>(Current())->GetComicView() : nullptr;
  }
  CComicEngine* Engine() {
    CComicView* v = View();
    CComicEngineProxy* p = v ? v->GetComicEngine() : nullptr;
    return p && p->Cell() ? ComicEngineOf(p->Cell()) : nullptr;
  }
  bool RunUntil(const std::function<bool()>& done, int seconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      host::AdvanceClock(40);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Opens the demo comic as the catalogue does (its detail page's read, a bookmark block).
  void OpenFromCatalogue(const char16_t* chapterId = nullptr, int position = 0) {
    ASSERT_NE(CatalogEnv().pfnOpenContent, nullptr);
    tagLastReadRequest r{u"M2001", u"猫咪侦探社", chapterId, nullptr, 2, position};
    CatalogEnv().pfnOpenContent(&r, 48);
  }
  bool PageShown() {
    CComicView* v = View();
    return v && v->Stream().PageShownLatch() && v->GetComicEngine() && v->GetComicEngine()->GetCurrentPage() >= 0 &&
           v->GetComicEngine()->IsPageReady();
  }
  std::vector<std::string> Ranges(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& e : portal_.Journal())
      if (e.path == path) out.push_back(e.Header("Range"));
    return out;
  }
  std::vector<portal_tool::JournalEntry> Requests(const std::string& action) {
    std::vector<portal_tool::JournalEntry> out;
    for (const auto& e : portal_.Journal())
      if (e.Header("Action") == action) out.push_back(e);
    return out;
  }
  std::u16string MessageText() { return App()->AppFrame()->IsMessageShown() ? App()->GetMessageText() : u""; }
  std::string Shot(const std::string& name) {
    App()->PortalApp()->PostRedraw();
    host::AdvanceClock(200);
    std::string folder = std::string(LECTORIA_BINARY_DIR) + "/test-dumps";
    fs::create_directories(folder);
    std::string path = folder + "/comic-" + name + ".png";
    EXPECT_TRUE(host::WriteLastFramePng(path));
    return path;
  }
  // Serves a comic of its own and answers getChapterInfo with its address.
  void ServeChapter(const std::string& bytes, bool ignoreRange = false) {
    portal_tool::Reply file;
    file.resultCode = -1;
    file.body = bytes;
    file.ignoreRange = ignoreRange;
    portal_.SetReply("/files/test.cmc", file);
    portal_tool::Reply info;
    ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getChapterInfo.M2001001",
                                         &info));
    const std::string from = "{{base}}/files/M2001001.cmc";
    info.body.replace(info.body.find(from), from.size(), portal_.BaseUrl() + "/files/test.cmc");
    portal_.SetReply("getChapterInfo", info);
  }

  testsupport::TempDeviceRoot root_;
  fs::path data_;
  portal_tool::LocalPortal portal_;
};

TEST_F(ComicReadingPageTest, OpensFromTheCatalogueAndStreamsTheHeaderThenExactPageRanges) {
  Launch();
  OpenFromCatalogue();
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  EXPECT_EQ(CurrentId(), EPage_ComicReading);
  // The chapter's information first, asked for the comic only (the portal gives its first chapter).
  auto info = Requests("getChapterInfo");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].Param("contentId"), "M2001");
  EXPECT_EQ(View()->ChapterId(), u"M2001001");
  // Then the container's header, then the first page's bytes exactly: its last byte included.
  auto ranges = Ranges("/files/M2001001.cmc");
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "bytes=0-20479");
  int offset = 0, size = 0;
  ASSERT_NE(Engine(), nullptr);
  Engine()->m_pContainer->GetPageRange(0, &offset, &size);
  EXPECT_EQ(ranges[1], "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + size - 1));
  // Prefetching the next pages follows, page by page.
  ASSERT_TRUE(RunUntil([&] { return Ranges("/files/M2001001.cmc").size() >= 4; }));
  ranges = Ranges("/files/M2001001.cmc");
  Engine()->m_pContainer->GetPageRange(1, &offset, &size);
  EXPECT_EQ(ranges[2], "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + size - 1));
  EXPECT_TRUE(MessageText().empty());
  Shot("page-240x320");
  // A tap on the lower half goes forward (a frame, or the next page with its transition).
  const int before = Engine()->m_nCurrentPage * 100 + Engine()->m_nCurrentFrame;
  App()->AppFrame()->DispatchEvent(EFrame_PenDown, 120, 250);
  App()->AppFrame()->DispatchEvent(EFrame_PenUp, 120, 250);
  ASSERT_TRUE(RunUntil([&] { return Engine()->m_nCurrentPage * 100 + Engine()->m_nCurrentFrame != before; }, 10));
  EXPECT_TRUE(portal_.Unanswered().empty());
}

TEST_F(ComicReadingPageTest, WaitsForAMissingPageAndTakesNoPenMeanwhile) {
  Launch();
  std::string bytes = fixtures::BuildComic(fixtures::DemoComic(10, 120, 160));
  ServeChapter(bytes);
  OpenFromCatalogue();
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  // Every later range is slow: the last page, beyond the pages fetched ahead, is waited for.
  portal_tool::Reply slow;
  slow.resultCode = -1;
  slow.body = bytes;
  slow.faults.delayMs = 1500;
  portal_.SetReply("/files/test.cmc", slow);
  View()->GoToPage(9);
  ASSERT_TRUE(RunUntil([&] { return View()->IsWaiting() != 0; }, 10));
  EXPECT_EQ(View()->HandlePopupPen(EPenAction_Down, 60, 120), 1);
  Shot("waiting-240x320");
  ASSERT_TRUE(RunUntil([&] { return !View()->IsWaiting() && Engine()->m_nCurrentPage == 9; }, 20));
  EXPECT_EQ(View()->HandlePopupPen(EPenAction_Down, 60, 120), 0);
  EXPECT_TRUE(MessageText().empty());
}

TEST_F(ComicReadingPageTest, TruncatedAnswerShowsDataErrorOnce) {
  Launch();
  fixtures::QxLayout layout;
  std::string bytes = fixtures::BuildComic(fixtures::DemoComic(3, 240, 320), &layout);
  // The file ends inside the first page's data.
  ASSERT_GT(bytes.size(), layout.base + 64);
  bytes.resize(layout.base + 64);
  ServeChapter(bytes);
  OpenFromCatalogue();
  ASSERT_TRUE(RunUntil([&] { return View() && View()->GetPendingDialog() == CComicView::DIALOG_FETCH; }));
  EXPECT_EQ(MessageText(), u"数据错误");
  App()->AppFrame()->HideMessage();
  // Later failures of the same comic stay silent.
  View()->GoToPage(1);
  ASSERT_TRUE(RunUntil([&] { return Ranges("/files/test.cmc").size() >= 3; }, 10));
  for (int i = 0; i < 20; ++i) host::AdvanceClock(40);
  EXPECT_FALSE(App()->AppFrame()->IsMessageShown());
  // The box's key goes back to where the comic was opened from.
  View()->OnDialogResult(nullptr, 1);
  EXPECT_EQ(CurrentId(), EPage_BookChannel);
}

TEST_F(ComicReadingPageTest, AServerThatIgnoresRangesStillShowsThePages) {
  Launch();
  std::string bytes = fixtures::BuildComic(fixtures::DemoComic(3, 240, 320));
  ServeChapter(bytes, true);
  OpenFromCatalogue();
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  // Every answer was the whole file with 200; the page came out of it all the same.
  auto ranges = Ranges("/files/test.cmc");
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "bytes=0-20479");
  EXPECT_EQ(Engine()->m_nCurrentPage, 0);
  EXPECT_EQ(Engine()->m_pContainer->GetPageCount(), 3);
  EXPECT_TRUE(MessageText().empty());
}

// The title bar's menu over the comic is an icon grid: its buttons with their pictures in order, the
// play button taking "暂停" while the comic plays by itself and "播放" again after.
TEST_F(ComicReadingPageTest, TheReadingMenuIsAnIconGridWithItsPictures) {
  Launch();
  OpenFromCatalogue(u"M2001001", 1);
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  host::AdvanceClock(200);
  CReadingTitleBar* bar = static_cast<CComicPage*>(Current())->GetReadingTitleBar();
  ASSERT_NE(bar, nullptr);
  CAppFrame* frame = App()->AppFrame();
  frame->DispatchEvent(EFrame_PenDown, 120, 4);
  frame->DispatchEvent(EFrame_PenUp, 120, 4);
  host::AdvanceClock(200);
  ASSERT_EQ(bar->IsMenuOpen(), 1);
  EXPECT_EQ(menugrid::Entries(bar->GetMenu()), u"播放:9 书签:5 目录:6 推荐:1 送花:2 评论:0 收藏:3 设置:7 摘要:8");
  EXPECT_EQ(menugrid::WrongPictures(frame, bar->GetMenu()), u"");
  Shot("menu-240x320");
  bar->CloseMenu();
  View()->SetAutoPlay(1, 2);
  EXPECT_EQ(std::u16string(bar->GetMenuItemCaption(0)), u"暂停");
  EXPECT_EQ(menugrid::WrongPictures(frame, bar->GetMenu()), u"");
  View()->SetAutoPlay(0, 0);
  EXPECT_EQ(std::u16string(bar->GetMenuItemCaption(0)), u"播放");
}

TEST_F(ComicReadingPageTest, LeavingSavesTheSystemBookmarkAtTheCurrentPage) {
  Launch();
  OpenFromCatalogue(u"M2001001", 2);  // the second page, as a bookmark names it
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  EXPECT_EQ(Engine()->m_nCurrentPage, 1);
  View()->OnMenuCommand(5000);
  EXPECT_EQ(CurrentId(), EPage_BookChannel);
  ASSERT_TRUE(RunUntil([&] { return !Requests("addSystemBookmark").empty(); }, 10));
  const auto bookmark = Requests("addSystemBookmark");
  ASSERT_EQ(bookmark.size(), 1u);
  const std::string body = bookmark[0].body;
  EXPECT_NE(body.find("<contentID>M2001</contentID>"), std::string::npos) << body;
  EXPECT_NE(body.find("<chapterID>M2001001</chapterID>"), std::string::npos) << body;
  EXPECT_NE(body.find("<position>2</position>"), std::string::npos) << body;
  int position = 0;
  EXPECT_EQ(App()->Bookmarks()->Find(u"M2001", u"M2001001", nullptr, &position, nullptr), 1);
  EXPECT_EQ(position, 2);
}

TEST_F(ComicReadingPageTest, AutomaticPlayShowsTheEndMenuOnTheThirdDrawAtTheLastPanel) {
  Launch();
  OpenFromCatalogue(u"M2001002", 4);  // the last of its four pages
  ASSERT_TRUE(RunUntil([&] { return PageShown() && Engine()->m_nCurrentPage == 3; }));
  // Forward to the last panel of the last page.
  for (int i = 0; i < 20; ++i) {
    int panels = 0, panel = 0;
    View()->GetComicEngine()->GetFrameInfo(&panels, &panel);
    if (panels == 0 || panel == panels - 1) break;
    View()->NextPage();
    ASSERT_TRUE(RunUntil([&] { return !View()->Stream().IsTransitionRunning(); }, 5));
    for (int k = 0; k < 30; ++k) host::AdvanceClock(40);
  }
  ASSERT_FALSE(View()->GetEndMenu() && View()->GetEndMenu()->IsVisible());
  // Without automatic play, a turn forward on the last panel shows the menu at once.
  View()->NextPage();
  ASSERT_NE(View()->GetEndMenu(), nullptr);
  EXPECT_TRUE(View()->GetEndMenu()->IsVisible());
  View()->HideEndMenu();
  View()->SetAutoPlay(1, 6);
  // The draws are counted here, with no frame ticks in between.
  View()->OnDraw();
  EXPECT_FALSE(View()->GetEndMenu() && View()->GetEndMenu()->IsVisible());
  View()->OnDraw();
  EXPECT_FALSE(View()->GetEndMenu() && View()->GetEndMenu()->IsVisible());
  View()->OnDraw();
  ASSERT_NE(View()->GetEndMenu(), nullptr);
  EXPECT_TRUE(View()->GetEndMenu()->IsVisible());
  EXPECT_EQ(View()->Stream().IsAutoPlay(), 0);
  EXPECT_EQ(View()->IsEndTimerRunning(), 0);
  // Its entries: the recommendation line, the next and the previous episode, then the two buttons.
  CRecommendBox* menu = View()->GetEndMenu();
  ASSERT_EQ(menu->GetEntryCount(), 7);
  EXPECT_EQ(std::u16string(menu->GetEntry(0)->pText), u"[推荐您接着看]");
  EXPECT_EQ(std::u16string(menu->GetEntry(1)->pText), u"下一集");
  EXPECT_EQ(std::u16string(menu->GetEntry(2)->pText), u"第3话 消失的鱼干");
  EXPECT_EQ(std::u16string(menu->GetEntry(3)->pText), u"上一集");
  EXPECT_EQ(std::u16string(menu->GetEntry(4)->pText), u"第1话 开张大吉");
  EXPECT_EQ(std::u16string(menu->GetEntry(5)->pText), u"结束阅读");
  EXPECT_EQ(std::u16string(menu->GetEntry(6)->pText), u"重新阅读");
  EXPECT_EQ(menu->GetSelection(), 2);
  Shot("end-menu-240x320");
  // The previous episode opens in place on this page.
  View()->OnNotify(menu, ERecommend_Entry, 4, reinterpret_cast<intptr_t>(menu->GetEntry(4)));
  ASSERT_TRUE(RunUntil([&] { return PageShown() && View()->ChapterId() == u"M2001001"; }));
  EXPECT_EQ(View()->ContentId(), u"M2001");
  EXPECT_EQ(CurrentId(), EPage_ComicReading);
}

TEST_F(ComicReadingPageTest, EngineErrorShowsItsMessageAndGoesBack) {
  Launch();
  // A header the engine cannot read: it reports a format error from inside its tick.
  const std::string bad(20480, 'x');
  ServeChapter(bad);
  OpenFromCatalogue();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_ComicReading; }));
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  EXPECT_EQ(MessageText(), u"未知的漫画格式");
  // The page is kept for the next comic, with its engine gone.
  auto* page = static_cast<CComicPage*>(static_cast<CRootView*>(App()->AppFrame()->GetPageManager())->GetPagePointer(EPage_ComicReading));
  if (page && page->GetComicView()) {
    EXPECT_EQ(page->GetComicView()->GetComicEngine(), nullptr);
  }
  // Ticks after the close find nothing of the engine.
  for (int i = 0; i < 20; ++i) host::AdvanceClock(40);
}

}  // namespace

namespace {

TEST_F(ComicReadingPageTest, TheOpenerRefusesWhatItCannotRead) {
  Launch();
  // A chapter whose content names a file of the phone instead of a web address opens nothing.
  portal_tool::Reply info;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getChapterInfo.M2001001",
                                       &info));
  const std::string from = "{{base}}/files/M2001001.cmc";
  info.body.replace(info.body.find(from), from.size(), "\\books\\2001.rm");
  portal_.SetReply("getChapterInfo", info);
  OpenFromCatalogue();
  ASSERT_TRUE(RunUntil([&] { return !Requests("getChapterInfo").empty() && MessageText() == u"数据错误"; }, 10))
      << Requests("getChapterInfo").size() << " " << App()->AppFrame()->IsMessageShown() << " " << CurrentId();
  EXPECT_EQ(CurrentId(), EPage_BookChannel);
}

}  // namespace

namespace {

// A comic that finished downloading opens from the bookshelf on this page, from its file on the phone,
// without asking the portal for anything.
TEST_F(ComicReadingPageTest, ADownloadedComicOpensFromItsFile) {
  Launch();
  fs::create_directories(fs::path(root_.path()) / "books");
  {
    std::ofstream out(fs::path(root_.path()) / "books" / "M9001.qx", std::ios::binary);
    out << fixtures::BuildComic(fixtures::DemoComic(4));
  }
  tagDownloadTask task{};
  std::u16string path = u"\\books\\M9001.qx", id = u"M9001", name = u"下载的漫画";
  task.filePath = &path[0];
  task.contentID = &id[0];
  task.contentName = &name[0];
  OpenDownloadedContent(App()->AppFrame(), task, 2, 97);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_ComicReading && Engine() != nullptr; }, 10));
  EXPECT_TRUE(MessageText().empty());
  for (const auto& e : portal_.Journal()) EXPECT_EQ(e.path.find("/files/"), std::string::npos) << e.path;
}

}  // namespace

namespace {

// The content opener with a comic at a bookmark (a bookshelf or block bookmark): the chapter that was
// downloaded opens from its file at the bookmark's page; one that was not is asked for by its chapter
// id and read online.
TEST_F(ComicReadingPageTest, TheOpenerReadsABookmarkedChapterFromItsFileElseAsksForThatChapter) {
  Launch();
  fs::create_directories(fs::path(root_.path()) / "books");
  {
    std::ofstream out(fs::path(root_.path()) / "books" / "M2001002.qx", std::ios::binary);
    out << fixtures::BuildComic(fixtures::DemoComic(4));
  }
  tagDownloadTask* t = NewDownloadTask();
  SetTaskText(&t->contentID, u"M2001");
  SetTaskText(&t->chapterID, u"M2001002");
  SetTaskText(&t->filePath, u"\\books\\M2001002.qx");
  SetTaskText(&t->fileKind, u".qx");
  t->state = ETask_Complete;
  const std::string ifo = BuildTaskFileBytes(*t);
  FreeDownloadTask(t, 1);
  fs::create_directories(data_ / "downcatch");
  {
    std::ofstream out(data_ / "downcatch" / "M2001002.ifo", std::ios::binary);
    out << ifo;
  }
  auto open = [&](const char16_t* chapter) {
    tagContentItem item{};
    item.contentID = u"M2001";
    item.contentName = u"猫咪侦探社";
    item.chapterID = chapter;
    tagOpenPosition at{u"M2001", EContent_Comic, u"猫咪侦探社", chapter, nullptr, 3, nullptr};
    return CContentFetcher::OpenContent(&item, 48, 1, EContent_Comic, 1, &at, nullptr, nullptr, nullptr, 0);
  };
  ASSERT_EQ(open(u"M2001002"), 1);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_ComicReading && Engine() != nullptr; }, 10));
  EXPECT_EQ(View()->ChapterId(), u"M2001002");
  EXPECT_TRUE(Requests("getChapterInfo").empty());
  for (const auto& e : portal_.Journal()) EXPECT_EQ(e.path.find("/files/"), std::string::npos) << e.path;

  portal_.ClearJournal();
  ASSERT_EQ(open(u"M2001003"), 1);
  ASSERT_TRUE(RunUntil([&] { return View() && View()->ChapterId() == u"M2001003" && PageShown(); }));
  auto info = Requests("getChapterInfo");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].Param("chapterId"), "M2001003");
  EXPECT_TRUE(MessageText().empty());
}

}  // namespace
