// Roads of the main menu and the book detail menu through the whole program on the headless device:
// 搜索 and 设置 ask the content opener first (the hot search words, the user information) and the page
// opens on its answer; and the keyword the search row and the search page show: the portal's
// suggestion while the user has never searched, else the last search keyword (keyword.dat).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "e2e/in_process_program.h"
#include "e2e/program_taps.h"
#include "host/queue.h"
#include "host/text_render.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace fs = std::filesystem;

namespace {

enum { kSearchButton = 0, kSettingsButton = 1 };

class NavigationRoadsTest : public testsupport::ProgramTest {
 protected:
  void Launch() {
    ASSERT_EQ(program_.Launch(240, 320), 1);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
    // Start-up's own requests (the catalogue, the application's hot search and background) end first.
    ASSERT_TRUE(RunUntil([] { return host::OutsideWorkCount() == 0; }));
    host::AdvanceClock(500);
    testsupport::CloseQuickTips();
  }
  void TapMenuButton(int index) {
    if (App()->AppFrame()->IsMessageShown()) App()->AppFrame()->HideMessage();
    testsupport::TapMainMenuButton(index);
  }
  size_t Asked(const std::string& action) {
    size_t n = 0;
    for (const auto& e : program_.portal.Journal())
      if (e.Header("Action") == action) ++n;
    return n;
  }
  // The texts one frame draws on the screen.
  std::vector<std::u16string> ScreenTexts() {
    host::StartTextJournal();
    App()->AppFrame()->SendRefreshMessage(1);
    std::vector<host::DrawnText> drawn = host::StopTextJournal();
    std::vector<std::u16string> texts;
    for (const host::DrawnText& d : drawn)
      if (d.surface && d.surface->bits == App()->AppFrame()->GetPixels()) texts.push_back(d.text);
    return texts;
  }
  bool OnScreen(const std::u16string& text) {
    for (const std::u16string& t : ScreenTexts())
      if (t == text) return true;
    return false;
  }

  const fs::path data_ = program_.DataFolder();
};

TEST_F(NavigationRoadsTest, SearchAndSettingsOpenOnTheAnswerToTheirRequest) {
  Launch();
  const struct {
    const char* name;
    int button;
    const char* action;
    int page;
  } roads[] = {{"搜索", kSearchButton, "getHotSearchInfo", EPage_Search},
               {"设置", kSettingsButton, "getUserInfo", EPage_Settings}};
  for (const auto& r : roads) {
    SCOPED_TRACE(r.name);
    program_.portal.ClearJournal();
    TapMenuButton(r.button);
    // The page waits for the answer.
    EXPECT_EQ(CurrentId(), EPage_BookChannel);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == r.page; }));
    EXPECT_EQ(Asked(r.action), 1u);
    Pages()->GoBack(0);
    ASSERT_EQ(CurrentId(), EPage_BookChannel);
  }
  // The user information is asked for once a run: the settings open at once the next time.
  program_.portal.ClearJournal();
  TapMenuButton(kSettingsButton);
  EXPECT_EQ(CurrentId(), EPage_Settings);
  host::AdvanceClock(500);
  EXPECT_EQ(Asked("getUserInfo"), 0u);
}

TEST_F(NavigationRoadsTest, BookDetailSettingsAsksForTheUserInformationFirst) {
  Launch();
  std::ifstream in(fs::path(portal_tool::LocalPortal::DefaultFixtureDir()) / "getContentInfo.B1001.xml",
                   std::ios::binary);
  const std::string reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(reply.empty());
  tagReplyPageArgs args{};
  args.data = reply.data();
  args.length = static_cast<int>(reply.size());
  Pages()->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
  ASSERT_EQ(CurrentId(), EPage_BookDetail);
  program_.portal.ClearJournal();
  static_cast<CBookDetailPage*>(Current())->OnMenuSelect(EBookMenu_Settings);
  EXPECT_EQ(CurrentId(), EPage_BookDetail);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_Settings; }));
  EXPECT_EQ(Asked("getUserInfo"), 1u);
}

TEST_F(NavigationRoadsTest, SearchRowAndSearchPageShowTheSuggestionOrTheLastKeyword) {
  const struct {
    const char* name;
    const char16_t* saved;  // keyword.dat, or none
  } cases[] = {{"never searched", nullptr}, {"searched before", u"雪夜来信"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data_ / "keyword.dat");
    if (c.saved) {
      std::u16string k = c.saved;
      std::ofstream(data_ / "keyword.dat", std::ios::binary)
          .write(reinterpret_cast<const char*>(k.data()), static_cast<std::streamsize>(k.size() * 2));
    }
    program_.portal.ClearJournal();
    Launch();
    std::u16string expected;
    if (c.saved) {
      expected = c.saved;
      EXPECT_EQ(App()->GetPortalHotKeyword(), nullptr);
      EXPECT_EQ(Asked("getHotSearchInfo"), 0u);
    } else {
      ASSERT_NE(App()->GetPortalHotKeyword(), nullptr);
      expected = App()->GetPortalHotKeyword();
      EXPECT_EQ(Asked("getHotSearchInfo"), 1u);
    }
    EXPECT_TRUE(OnScreen(expected)) << "the books channel's search row";
    TapMenuButton(kSearchButton);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_Search; }));
    App()->AppFrame()->HideMessage();
    EXPECT_TRUE(OnScreen(expected)) << "the search page's field";
    ShutdownMainWindow();
    host::ResetMessageQueue();
  }
}

}  // namespace
