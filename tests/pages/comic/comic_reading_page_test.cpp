// The comic reading page in the running program against the in-process local portal: a comic opened
// from the catalogue streams by ranges (the header range, then each page's exact range), the waiting
// animation while a page is missing, "数据错误" once on a truncated answer, a server that ignores ranges,
// the system bookmark on leaving, the end menu on the third draw of automatic play, and an engine
// error that leads back with its message; the comic's chapter catalogue, its charged chapters and
// orders; and the magazine reading page's counts and leaving (its sound stops).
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
#include "pages/catalog/order/fee_process_page.h"
#include "pages/comic/comic_opener.h"
#include "pages/comic/comic_reading_page.h"
#include "pages/reading/menu_grid_probe.h"
#include "pages/reading/reading_title_bar.h"
#include "pages/personal/download_list_panel.h"
#include "download_store/download_task.h"
#include "pages/comic/comic_engine_proxy.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/content/book_info_panel.h"
#include "pages/magazine/magazine_reading_page.h"
#include "platform/audio_player.h"
#include "platform/pal.h"
#include "tools/fixtures/ql_builder.h"
#include "gfx/orvo_image.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "pages/reading/chapter_catalog_page.h"
#include "pages/reading/chapter_list_view.h"
#include "pages/reading/content_fetcher.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/qx_builder.h"
#include "tools/portal/demo_comics.h"
#include "tools/portal/local_portal.h"
#include "ui/controls/choice_popup.h"
#include "ui/controls/list_items.h"
#include "ui/controls/order_option.h"
#include "ui/controls/paged_list.h"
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
  CKYTViewPage* Catalogue() { return CurrentId() == EPage_KYTView ? static_cast<CKYTViewPage*>(Current()) : nullptr; }
  // The catalogue's row showing the text, and its record.
  int CatalogueRow(const std::u16string& text) {
    CChapterListView* list = Catalogue() ? Catalogue()->View() : nullptr;
    for (int i = 0; list && i < list->GetRowCount(); ++i)
      if (list->GetRowText(i) == text) return i;
    return -1;
  }
  void ChooseRow(const std::u16string& text, int choice) {
    CChapterListView* list = Catalogue()->View();
    const int row = CatalogueRow(text);
    ASSERT_GE(row, 0) << "no row";
    list->OnRowChosen(list->GetRowKind(row), list->RowItem(row)->m_pData, choice);
  }
  // The fee page's row that orders the single product.
  void BuyTheProduct() {
    CFeeProcessView* fee = CFeeProcessView::Instance();
    ASSERT_NE(fee, nullptr);
    CPagedList* list = fee->GetList();
    int row = -1;
    for (int i = 0; list && i < list->GetItemCount() && row < 0; ++i) {
      auto* item = dynamic_cast<CChoiceItem*>(list->GetItem(i));
      if (item && item->GetRecord() && item->GetRecord()->productID) row = i;
    }
    ASSERT_GE(row, 0);
    fee->OnOptionChosen(row);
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
  // The second chapter must be bought: its answer once bought is served for this one request.
  portal_tool::Reply bought;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(),
                                       "getChapterInfo.CAT20.M2001.M2001002", &bought));
  portal_.PushReply("getChapterInfo", bought);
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

namespace {

// The detail page's "马上阅读" of a comic asks its chapter list, 40 a page, and shows the chapter
// catalogue: comic rows with their "[下载]" link. A row reads its chapter on the comic page; the link
// queues the chapter's file; a charged chapter leads to the fee page.
TEST_F(ComicReadingPageTest, ReadNowShowsTheChapterCatalogueWhoseRowsReadDownloadOrOfferTheOrder) {
  Launch();
  tagLastReadRequest r{u"M2001", u"猫咪侦探社", nullptr, nullptr, 2, 0};
  CatalogEnv().pfnOpenContent(&r, 25);
  ASSERT_TRUE(RunUntil([&] { return Catalogue() && CatalogueRow(u"第1话 开张大吉") >= 0; }));
  auto lists = Requests("getChapterList");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].Param("contentId"), "M2001");
  EXPECT_EQ(lists[0].Param("start"), "1");
  EXPECT_EQ(lists[0].Param("count"), "40");
  EXPECT_TRUE(Requests("getChapterInfo").empty());
  CChapterListView* list = Catalogue()->View();
  EXPECT_EQ(list->GetContentKind(), 2);
  // Each chapter row of a comic carries the link; the latest chapter's row too.
  for (const char16_t* name : {u"第1话 开张大吉", u"第2话 雨夜的铃声", u"第3话 消失的鱼干"}) {
    auto* row = dynamic_cast<CBadgeTextItem*>(list->RowItem(CatalogueRow(name)));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->GetLinkLabel(), nullptr);
    EXPECT_EQ(std::u16string(row->GetLinkLabel()->GetText()), u"[下载]");
  }
  EXPECT_GE(list->FindRow(CChapterListView::ROW_LATEST), 0);
  Shot("catalogue-240x320");

  // "[下载]": the chapter's file is asked for the download queue, not read.
  portal_.ClearJournal();
  ChooseRow(u"第3话 消失的鱼干", 1);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookShelf; }));
  auto downloads = Requests("downloadContent");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].Param("chapterId"), "M2001003");
  EXPECT_TRUE(Requests("getChapterInfo").empty());
  App()->AppFrame()->GetPageManager()->GoBack(0);
  ASSERT_TRUE(RunUntil([&] { return Catalogue() != nullptr; }));

  // The row: the chapter is asked for (getChapterInfo) and read on the comic page.
  portal_.ClearJournal();
  ChooseRow(u"第1话 开张大吉", 0);
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  auto info = Requests("getChapterInfo");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].Param("chapterId"), "M2001001");
  EXPECT_EQ(View()->ChapterId(), u"M2001001");
  EXPECT_EQ(View()->ContentId(), u"M2001");
  App()->AppFrame()->GetPageManager()->GoBack(0);
  ASSERT_TRUE(RunUntil([&] { return Catalogue() != nullptr; }));

  // A charged chapter: the portal answers 2016 with the offer, which the fee page shows.
  portal_.ClearJournal();
  ChooseRow(u"第2话 雨夜的铃声", 0);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_FeeProcess; }));
  EXPECT_FALSE(App()->AppFrame()->IsMessageShown() && MessageText() == u"数据错误");
  ASSERT_NE(CFeeProcessView::Instance(), nullptr);
  EXPECT_EQ(CFeeProcessView::Instance()->ProductId(), u"P2001002");
  Shot("fee-240x320");
  EXPECT_TRUE(portal_.Unanswered().empty());
}

// The comic menu's 目录 shows the comic's chapter catalogue (content kind 2, from the portal's list).
TEST_F(ComicReadingPageTest, TheMenusCatalogueListsTheComicsChapters) {
  Launch();
  OpenFromCatalogue(u"M2001001", 1);
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  View()->OnMenuCommand(6);
  ASSERT_TRUE(RunUntil([&] { return Catalogue() && CatalogueRow(u"第3话 消失的鱼干") >= 0; }));
  CChapterListView* list = Catalogue()->View();
  EXPECT_EQ(list->GetContentKind(), 2);
  EXPECT_EQ(std::u16string(list->GetContentId()), u"M2001");
  EXPECT_EQ(list->IsLocal(), 0);
  EXPECT_EQ(list->GetTitleText(), u"猫咪侦探社");
  EXPECT_GE(CatalogueRow(u"第2话 雨夜的铃声"), 0);
}

// Bought content: a charged chapter chosen in the end menu leads to the fee page (the same road as
// the catalogue's row); once bought it opens in place as ordered, and a charged episode after it is
// bought at once with the order's ids (subscribeContent3), then read in place.
TEST_F(ComicReadingPageTest, AnOrderedChaptersNextEpisodeIsBoughtWithTheSameOrder) {
  Launch();
  OpenFromCatalogue(u"M2001001", 1);
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  EXPECT_EQ(View()->IsFreeAccess(), 1);
  View()->ShowEndMenu();
  CRecommendBox* menu = View()->GetEndMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(menu->GetEntryCount(), 3);
  ASSERT_EQ(std::u16string(menu->GetEntry(2)->pText), u"第2话 雨夜的铃声");
  portal_.ClearJournal();
  View()->OnNotify(menu, ERecommend_Entry, 2, reinterpret_cast<intptr_t>(menu->GetEntry(2)));
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_FeeProcess; }));
  ASSERT_EQ(Requests("getChapterInfo").size(), 1u);
  EXPECT_EQ(Requests("getChapterInfo")[0].Param("chapterId"), "M2001002");

  // Bought: "订购成功", then the chapter is asked with the offer's catalogue and opens on the comic page,
  // which the fee page gave way to.
  BuyTheProduct();
  ASSERT_TRUE(RunUntil([&] { return !Requests("subscribeContent").empty(); }));
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& e : Requests("getChapterInfo"))
      if (e.Param("catalogId") == "CAT20") return true;
    return false;
  }));
  ASSERT_TRUE(RunUntil([&] { return PageShown() && View()->ChapterId() == u"M2001002"; }));
  EXPECT_EQ(View()->IsFreeAccess(), 0);
  EXPECT_EQ(View()->OrderProductId(), u"P2001002");
  EXPECT_EQ(View()->OrderCatalogId(), u"CAT20");
  EXPECT_EQ(View()->ContentId(), u"M2001");
  auto* page = static_cast<CComicPage*>(Current());
  EXPECT_NE(page->GetPrevPage() ? page->GetPrevPage()->GetPageId() : -1, EPage_FeeProcess);

  // Its next episode is charged too: bought with subscribeContent3, then read in place.
  View()->ShowEndMenu();
  menu = View()->GetEndMenu();
  ASSERT_EQ(std::u16string(menu->GetEntry(2)->pText), u"第3话 消失的鱼干");
  portal_.ClearJournal();
  View()->OnNotify(menu, ERecommend_Entry, 2, reinterpret_cast<intptr_t>(menu->GetEntry(2)));
  ASSERT_TRUE(RunUntil([&] { return PageShown() && View()->ChapterId() == u"M2001003"; }));
  auto bought = Requests("subscribeContent3");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0].Param("productId"), "P2001002");
  EXPECT_EQ(bought[0].Param("contentId"), "M2001");
  EXPECT_EQ(bought[0].Param("chapterId"), "M2001003");
  EXPECT_EQ(bought[0].Param("catalogId"), "CAT20");
  EXPECT_TRUE(Requests("getChapterInfo").empty());
  EXPECT_EQ(CurrentId(), EPage_ComicReading);
  EXPECT_EQ(View()->ContentId(), u"M2001");
}

// Once a page was shown, a range that keeps failing is silent: the comic stays open and asks again,
// and the page comes when the server answers again.
TEST_F(ComicReadingPageTest, ARangeFailingAfterAPageWasShownKeepsTheComicOpen) {
  Launch();
  std::string bytes = fixtures::BuildComic(fixtures::DemoComic(10, 120, 160));
  ServeChapter(bytes);
  OpenFromCatalogue();
  ASSERT_TRUE(RunUntil([&] { return PageShown(); }));
  portal_tool::Reply gone;
  gone.resultCode = -1;
  gone.status = 404;
  portal_.SetReply("/files/test.cmc", gone);
  portal_.ClearJournal();
  View()->GoToPage(9);
  // Several tries over some seconds: no message, no engine error, the comic still open.
  ASSERT_TRUE(RunUntil([&] { return Ranges("/files/test.cmc").size() >= 4; }, 30));
  EXPECT_FALSE(App()->AppFrame()->IsMessageShown());
  EXPECT_EQ(CurrentId(), EPage_ComicReading);
  ASSERT_NE(Engine(), nullptr);
  // The server is back: the page shows.
  portal_tool::Reply file;
  file.resultCode = -1;
  file.body = bytes;
  portal_.SetReply("/files/test.cmc", file);
  ASSERT_TRUE(RunUntil([&] { return Engine() && Engine()->m_nCurrentPage == 9 && !View()->IsWaiting(); }, 30));
  EXPECT_FALSE(App()->AppFrame()->IsMessageShown());
}

}  // namespace

namespace {

// The magazine's player: what was played and stopped.
std::vector<std::string>* g_sounds = nullptr;
class RecordingAudio : public CAudioProxy {
 public:
  RecordingAudio() : CAudioProxy(nullptr) {}
  int OpenAndPlay(const char16_t*, int, int, int, int) override {
    g_sounds->push_back("play");
    state_ = EAudio_Playing;
    return 1;
  }
  int Stop() override {
    if (state_ == EAudio_Playing) g_sounds->push_back("stop");
    state_ = EAudio_Stopped;
    return 1;
  }
  int GetState() override { return state_; }

 private:
  int state_ = EAudio_Created;
};
CAudioProxy* MakeRecordingAudio() { return new RecordingAudio(); }

// A magazine read over its detail page: the new favourite and flower counts reach the detail page
// below; "结束阅读" and the back key leave with the module gone, so the magazine's sound stops.
TEST_F(ComicReadingPageTest, AMagazinesCountsReachTheDetailPageBelowAndLeavingStopsItsSound) {
  std::vector<std::string> sounds;
  g_sounds = &sounds;
  SetMagazineAudioFactory(&MakeRecordingAudio);
  Launch();
  portal_tool::Reply detail;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getContentInfo.Z3002", &detail));
  tagReplyPageArgs args{detail.body.data(), static_cast<int>(detail.body.size()), nullptr};
  CPageManager* pages = App()->AppFrame()->GetPageManager();
  pages->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookDetail; }));
  auto* detailPage = static_cast<CBookDetailPage*>(Current());
  const std::string bytes = fixtures::MakeDemoMagazine();
  const std::u16string path = std::u16string(App()->AppFolder()) + u"\\m.ql";
  ASSERT_EQ(1, PalWriteFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, 1));
  auto open = [&] {
    tagMagazineOpenRecord record{u"Z3002", u"城市生活", path.c_str(), 1, 0};
    pages->ShowPage(EPage_MagazineReading, -1, reinterpret_cast<intptr_t>(&record), 0);
  };
  auto view = [&]() -> CMagazineReadingView* {
    return CurrentId() == EPage_MagazineReading ? static_cast<CMagazineReadingPage*>(Current())->View() : nullptr;
  };
  open();
  ASSERT_TRUE(RunUntil([&] { return view() && view()->IsOpened(); }));
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back(), "play");
  // The comic's waiting pictures: the opening picture of the skin, the animation at the bottom centre.
  ASSERT_NE(view()->OpeningImage(), nullptr);
  EXPECT_GT(view()->OpeningImage()->Width(), 0);
  ASSERT_NE(view()->WaitingAnimation(), nullptr);
  CWaitingAnimation* waiting = view()->WaitingAnimation();
  EXPECT_EQ(waiting->GetFrameCount(), 4);
  EXPECT_GT(waiting->GetHeight(), 0);
  EXPECT_EQ(waiting->GetTop() + waiting->GetHeight(), 320);
  EXPECT_EQ(waiting->GetLeft() * 2 + waiting->GetWidth(), 240);

  view()->OnMenuCommand(CMagazineReadingPage::CMD_COLLECT);
  ASSERT_TRUE(RunUntil([&] { return std::u16string(detailPage->InfoPanel()->FavoriteCount()->GetText()) == u"134"; }));
  view()->OnMenuCommand(CMagazineReadingPage::CMD_FLOWERS);
  ASSERT_TRUE(RunUntil([&] { return std::u16string(detailPage->InfoPanel()->FlowerCount()->GetText()) == u"241"; }));
  // The flower toast, not a timed message box.
  EXPECT_NE(MessageText(), u"送花成功");
  Shot("magazine-flowers-240x320");

  // "结束阅读" at the end: back on the detail page, the module and its sound gone.
  view()->Viewer()->GoToPage(GetMagazinePageCount(view()->Module()));
  view()->Viewer()->TurnPage(0);
  ASSERT_NE(view()->EndMenu(), nullptr);
  ASSERT_EQ(sounds.back(), "play");
  sounds.clear();
  CMagazineReadingView* leaving = view();
  leaving->OnNotify(leaving->EndMenu(), ERecommend_SecondLast, 0, 0);
  EXPECT_EQ(CurrentId(), EPage_BookDetail);
  EXPECT_EQ(leaving->Module(), nullptr);
  EXPECT_EQ(sounds, std::vector<std::string>{"stop"});

  // The back key does the same.
  open();
  ASSERT_TRUE(RunUntil([&] { return view() && view()->IsOpened(); }));
  ASSERT_EQ(sounds.back(), "play");
  sounds.clear();
  leaving = view();
  App()->AppFrame()->DispatchEvent(EFrame_KeyUp, EUiKey_Back, 0);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookDetail; }));
  EXPECT_EQ(leaving->Module(), nullptr);
  EXPECT_EQ(sounds, std::vector<std::string>{"stop"});
  SetMagazineAudioFactory(nullptr);
  g_sounds = nullptr;
}

}  // namespace
