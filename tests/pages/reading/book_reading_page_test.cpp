// The book reading page on the headless device with the generated skin and a generated package book:
// captions, the title bar's menu, the page bar across parts, the swipe to the right with the prompt
// on and off, and shots of the screens.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/bitmap.h"
#include "host/paths.h"
#include "platform/pal.h"
#include "platform/screen_metrics.h"
#include "pages/reading/book_reading_page.h"
#include "pages/reading/reading_title_bar.h"
#include "support/headless_device.h"
#include "tools/fixtures/package_writer.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/icon_button_grid.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"

namespace fs = std::filesystem;

namespace {

bool g_signedOn = false;

class ChannelProbe : public CTitledPage {
 public:
  using CTitledPage::CTitledPage;
};

CContainerWidget* CreateChannelProbe(CAppFrame* frame, CRootView* root, int) {
  auto* page = new ChannelProbe(root);
  page->Create(frame, 1);
  page->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  page->GetTitle().Free();
  page->GetTitle().Assign(u"书城", -1);
  return page;
}

struct ReadingFrame : public CAppFrame {
  std::vector<uint16_t> pixels;
  host::HostBitmap bitmap{};
  CSkinManager* skins = nullptr;
  std::vector<std::u16string> messages;
  CPageManager* CreatePageManager() override { return CreateRootView(this); }
  COrvoImage* GetImageVariant(COrvoImage* image, int flags, int cx, int cy) override {
    return skins ? skins->GetImageVariant(image, flags, cx, cy) : nullptr;
  }
  COrvoImage* LoadImageEx(const char16_t* path, int flags, int cx, int cy) override {
    return (skins && path) ? skins->LoadImage(path, flags, cx, cy) : nullptr;
  }
  COrvoImage* LoadImage(const char16_t* path) override { return LoadImageEx(path, 0, 0, 0); }
  void ShowMessageExW(IDialogListener*, const char16_t*, const char16_t* text, const char16_t*,
                      const char16_t*) override {
    messages.push_back(text ? text : u"");
  }
  void HideMessage() override {}
  ~ReadingFrame() override {
    delete m_pPageManager;
    m_pPageManager = nullptr;
    SetSkin(nullptr);
    delete skins;
    ClearFontCache();
  }
};

class BookReadingPageTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void Start(int width, int height, bool signedOn) {
    device = std::make_unique<testsupport::HeadlessDevice>(width, height);
    g_signedOn = signedOn;
    char16_t folder[PAL_MAX_PATH];
    PalGetAppFolder(folder, PAL_MAX_PATH);
    std::string data;
    ASSERT_TRUE(host::MapPath(folder, &data));
    host::MakeFolderTree(data);
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    UiAppServices() = tagAppServices();
    UiAppServices().pfnIsLoggedIn = [] { return g_signedOn ? 1 : 0; };
    CRootView::ResetCreators();
    RegisterReaderPages();
    CRootView::SetCreator(EPage_BookChannel, CreateChannelProbe);
    InitScreenMetrics(width, height);
    frame = std::make_unique<ReadingFrame>();
    frame->pixels.assign(static_cast<size_t>(width) * height, 0xFFFF);
    frame->bitmap.bits = reinterpret_cast<uint8_t*>(frame->pixels.data());
    frame->bitmap.width = width;
    frame->bitmap.height = height;
    frame->bitmap.depth = 16;
    frame->bitmap.strideBytes = width * 2;
    frame->skins = CreateSkinManager(folder, frame.get());
    frame->SetSkin(frame->skins);
    ASSERT_EQ(1, frame->Init(device->window(), &frame->bitmap, nullptr, frame->pixels.data(), width, height, 16, 0));
    device->root().WriteFile("books/2001.rm", fixtures::WritePackage(fixtures::SampleBook(2, "纸船与河流")));
    device->root().WriteFile("books/2002.rm", fixtures::WritePackage(fixtures::SampleBook(1, "河边的图画")));
    root()->ShowPage(EPage_BookChannel, -1, 0, 0);
  }
  void TearDown() override {
    frame.reset();
    CRootView::ResetCreators();
    UiAppServices() = tagAppServices();
    device.reset();
  }
  CRootView* root() { return static_cast<CRootView*>(frame->GetPageManager()); }
  CBookReadingPage* Page() {
    CContainerWidget* page = root()->GetCurrentPage();
    return page && page->GetPageId() == EPage_BookReading ? static_cast<CBookReadingPage*>(page) : nullptr;
  }
  void Open(const char16_t* file, const char16_t* chapter, int position) {
    request = tagReadingRequest{file, u"2001", nullptr, chapter, position};
    root()->ShowPage(EPage_BookReading, -1, reinterpret_cast<intptr_t>(&request), 0);
    ASSERT_NE(nullptr, Page());
    Page()->GetReaderPage()->GetView()->SetOpeningAnimation(0);
  }
  void Paint() { frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0); }
  void Tap(int x, int y) {
    frame->DispatchEvent(EFrame_PenDown, x, y);
    frame->DispatchEvent(EFrame_PenUp, x, y);
  }
  void Swipe(int y) {
    const int w = frame->GetScreenWidth();
    frame->DispatchEvent(EFrame_PenDown, w / 8, y);
    frame->DispatchEvent(EFrame_PenMove, w / 2, y);
    frame->DispatchEvent(EFrame_PenUp, w * 7 / 8, y + 1);
  }
  std::string Shot(const std::string& name) {
    Paint();
    std::string folder = std::string(LECTORIA_BINARY_DIR) + "/test-dumps";
    fs::create_directories(folder);
    std::string path = folder + "/reading-" + name + "-" + std::to_string(frame->GetScreenWidth()) + "x" +
                       std::to_string(frame->GetScreenHeight()) + ".png";
    return host::WritePng565(path, frame->bitmap.bits, frame->bitmap.width, frame->bitmap.height,
                             frame->bitmap.strideBytes)
               ? path
               : "";
  }
  std::unique_ptr<testsupport::HeadlessDevice> device;
  std::unique_ptr<ReadingFrame> frame;
  tagReadingRequest request{};
};

TEST_P(BookReadingPageTest, OpensTurnsScreensAndShowsItsBars) {
  Start(GetParam().first, GetParam().second, true);
  Open(u"\\books\\2002.rm", u"c2", 0);
  CBookReadingPage* page = Page();
  CChapterReaderPage* reader = page->GetReaderPage();
  ASSERT_NE(nullptr, reader->GetChapter());
  EXPECT_EQ(u"c2", std::u16string(reader->GetChapter()->chapterID));
  CReadingTitleBar* bar = page->GetReadingTitleBar();
  const char16_t* below = root()->GetStackPage(0) ? page->GetPrevPage()->GetTitle().m_pText : nullptr;
  EXPECT_EQ(u"<<" + std::u16string(below && below[0] ? below : u"返回"), std::u16string(bar->GetCaption(0)));
  EXPECT_EQ(u"<<图书", std::u16string(bar->GetCaption(1)));
  // The menu of a signed-on reader of a package book opened from the store (no catalogue below).
  std::u16string items;
  for (int i = 0; i < bar->GetMenuItemCount(); ++i) items += bar->GetMenuItemCaption(i) + std::u16string(u" ");
  EXPECT_EQ(u"评论 推荐 送花 摘要 收藏 书签 目录 设置 ", items);
  // The view lies between the bars.
  CWidget* view = reader->GetViewWidget();
  EXPECT_EQ(bar->GetBottom(), view->GetTop());
  EXPECT_LT(view->GetBottom(), page->GetPageBar()->GetTop());
  EXPECT_FALSE(Shot("picture").empty());

  // Screens on with the lower zone, to the end of the chapter and into the next one.
  CRichTextLayout* layout = reader->GetView()->GetLayout();
  const int lower = view->GetBottom() - 10;
  int turns = 0;
  while (reader->GetChapter() && std::u16string(reader->GetChapter()->chapterID) == u"c2" && turns < 50) {
    const int before = layout->GetWindowTop();
    Tap(frame->GetScreenWidth() / 2, lower);
    ++turns;
    if (std::u16string(reader->GetChapter()->chapterID) == u"c2") {
      EXPECT_EQ(before + layout->GetScreenStep(), layout->GetWindowTop());
    }
  }
  EXPECT_EQ(u"c3", std::u16string(reader->GetChapter()->chapterID));
  EXPECT_EQ(0, layout->GetWindowTop());
  EXPECT_GT(turns, 1);

  // A longer chapter: three screens on.
  Open(u"\\books\\2001.rm", u"p1", 0);
  page = Page();
  reader = page->GetReaderPage();
  layout = reader->GetView()->GetLayout();
  for (int i = 0; i < 3; ++i) Tap(frame->GetScreenWidth() / 2, lower);
  EXPECT_EQ(3 * layout->GetScreenStep(), layout->GetWindowTop());
  EXPECT_FALSE(Shot("three-turns").empty());

  // The menu opens from the strip at the top and closes with a tap elsewhere.
  Tap(frame->GetScreenWidth() / 2, bar->GetTop() + 2);
  EXPECT_EQ(1, bar->IsMenuOpen());
  EXPECT_FALSE(Shot("menu").empty());
  const int top = layout->GetWindowTop();
  Tap(frame->GetScreenWidth() - 5, lower);
  EXPECT_EQ(0, bar->IsMenuOpen());
  EXPECT_EQ(top, layout->GetWindowTop());  // the closing tap turns nothing
  // A menu button that leads to a page still to come says so.
  Tap(frame->GetScreenWidth() / 2, bar->GetTop() + 2);
  CIconButton* settings = bar->GetMenu()->Button(7);
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ(u"设置", std::u16string(settings->GetIconCaption()));
  Tap(settings->GetLeft() + settings->GetWidth() / 2, settings->GetTop() + settings->GetHeight() / 2);
  EXPECT_EQ(0, bar->IsMenuOpen());
  ASSERT_FALSE(frame->messages.empty());
  EXPECT_EQ(u"不支持的操作", frame->messages.back());
  // The first caption of the open bar leaves the reading (the prompt is offered first).
  Tap(frame->GetScreenWidth() / 2, bar->GetTop() + 2);
  tagUiRect caption = bar->GetCaptionRect(0);
  Tap(caption.left + 5, caption.top + 5);
  EXPECT_EQ(1, page->GetPopupMenu()->IsShown());
  EXPECT_EQ(EPage_BookReading, root()->GetCurrentPage()->GetPageId());
}

INSTANTIATE_TEST_SUITE_P(Screens, BookReadingPageTest,
                         ::testing::Values(std::make_pair(240, 320), std::make_pair(480, 800)));

class BookReadingPageFlow : public BookReadingPageTest {};

TEST_F(BookReadingPageFlow, PageBarFollowsPartsAndChapters) {
  Start(240, 320, false);
  Open(u"\\books\\2001.rm", u"p1", 0);
  CBookReadingPage* page = Page();
  CPageNaviBar* bar = page->GetPageBar();
  EXPECT_EQ(3, bar->GetPageCount());
  EXPECT_EQ(0, bar->GetCurrentPage());
  EXPECT_EQ(u"", std::u16string(page->GetReadingTitleBar()->GetCaption(1)));  // not signed on
  // The bar's commands move parts and chapters.
  tagCommandEvent next{};
  next.kind = EPageCmd_Next;
  page->OnCommandEvent(bar, next);
  EXPECT_EQ(1, page->GetReaderPage()->GetPartIndex());
  EXPECT_EQ(1, bar->GetCurrentPage());
  tagCommandEvent go{};
  go.kind = EPageCmd_Go;
  go.second = 2;
  page->OnCommandEvent(bar, go);
  EXPECT_EQ(2, bar->GetCurrentPage());
  tagCommandEvent chapter{};
  chapter.kind = EPageCmd_NextChapter;
  page->OnCommandEvent(bar, chapter);
  EXPECT_EQ(u"p2", std::u16string(page->GetReaderPage()->GetChapter()->chapterID));
  EXPECT_EQ(2, bar->GetPageCount());
  // Not signed on, the swipe to the right leaves at once.
  Swipe(150);
  EXPECT_EQ(EPage_BookChannel, root()->GetCurrentPage()->GetPageId());
}

// The counter counts what the layout holds, not screens: a chapter of a book in one piece is cut into
// records of about 1000 characters, and the counter moves on when the screens cross into the next one.
TEST_F(BookReadingPageFlow, CounterFollowsTheChaptersRecordsNotItsScreens) {
  Start(240, 320, false);
  fixtures::PackageBook book = fixtures::SampleBook(1);
  std::string markup = "<html><body>";
  for (int p = 0; p < 8; ++p) {
    markup += "<p>";
    for (int i = 0; i < 300; ++i) markup += "河";
    markup += "</p>";
  }
  book.chunks[0].entries[0].data = markup + "</body></html>";
  device->root().WriteFile("books/2005.rm", fixtures::WritePackage(book));
  Open(u"\\books\\2005.rm", u"c1", 0);
  CBookReadingPage* page = Page();
  CPageNaviBar* bar = page->GetPageBar();
  CChapterReaderPage* reader = page->GetReaderPage();
  const int records = bar->GetPageCount();
  EXPECT_GE(records, 2);
  EXPECT_EQ(0, bar->GetCurrentPage());
  const int lower = reader->GetViewWidget()->GetBottom() - 10;
  std::vector<int> shown;
  for (int taps = 0; taps < 200 && std::u16string(reader->GetChapter()->chapterID) == u"c1"; ++taps) {
    if (shown.empty() || shown.back() != bar->GetCurrentPage()) shown.push_back(bar->GetCurrentPage());
    Tap(frame->GetScreenWidth() / 2, lower);
  }
  // Every record in turn, each over several screens, then the next chapter.
  std::vector<int> expected;
  for (int i = 0; i < records; ++i) expected.push_back(i);
  EXPECT_EQ(expected, shown);
  EXPECT_EQ(u"c2", std::u16string(reader->GetChapter()->chapterID));
}

TEST_F(BookReadingPageFlow, SwipeRightOffersThePromptWhenSignedOn) {
  Start(240, 320, true);
  Open(u"\\books\\2001.rm", u"p1", 0);
  CBookReadingPage* page = Page();
  Swipe(150);
  EXPECT_EQ(EPage_BookReading, root()->GetCurrentPage()->GetPageId());
  EXPECT_EQ(1, page->GetPopupMenu()->IsShown());
  EXPECT_FALSE(Shot("prompt").empty());
  // Once shown, a second swipe leaves; choosing the buttons of the prompt would too.
  page->OnReadingMenuCommand(10);
  EXPECT_EQ(EPage_BookChannel, root()->GetCurrentPage()->GetPageId());
}

}  // namespace

namespace {

// Opened from the books channel itself (titled "图书" as in the program), both captions stand: the
// first goes back to it, the second opens the channel's page.
TEST_F(BookReadingPageFlow, BothCaptionsStandAlsoOverTheBooksChannel) {
  Start(240, 320, true);
  root()->GetCurrentPage()->GetTitle().Free();
  root()->GetCurrentPage()->GetTitle().Assign(u"图书", -1);
  Open(u"\\books\\2002.rm", u"c2", 0);
  CReadingTitleBar* bar = Page()->GetReadingTitleBar();
  EXPECT_EQ(u"<<图书", std::u16string(bar->GetCaption(0)));
  EXPECT_EQ(u"<<图书", std::u16string(bar->GetCaption(1)));
  EXPECT_EQ(bar->GetCaptionRect(0).right, bar->GetCaptionRect(1).left);
}

}  // namespace
