// The ways the program ends, through the whole program on the headless device: the main menu's exit
// question answered with 确定 (and, for contrast, 取消), the window's close button and SIGTERM. Every
// end writes the reading positions to LocalBookmark.xml, which the next start reads back, and removes
// the online chapter cache.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/local_bookmarks.h"
#include "app/main_window.h"
#include "app/reader_services.h"
#include "e2e/in_process_program.h"
#include "e2e/program_taps.h"
#include "host/input.h"
#include "host/queue.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace fs = std::filesystem;

namespace {

enum class End { kExitYes, kExitNo, kWindowClose, kSigterm };

class ProgramEndTest : public ::testing::Test {
 protected:
  void SetUp() override { program_.Prepare(); }
  void TearDown() override {
    program_.Close();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
  }

  IReaderServices* App() { return GetReaderServices(); }
  CContainerWidget* Current() { return App() ? App()->AppFrame()->GetPageManager()->GetCurrentPage() : nullptr; }
  void Launch() {
    ASSERT_EQ(program_.Launch(240, 320), 1);
    ASSERT_TRUE(testsupport::InProcessProgram::RunUntil(
        [&] { return Current() && Current()->GetPageId() == EPage_BookChannel; }));
    testsupport::CloseQuickTips();
  }
  bool Shown(const std::u16string& text) {
    const char16_t* t = App() && App()->AppFrame()->IsMessageShown() ? App()->GetMessageText() : nullptr;
    return t && std::u16string(t).find(text) != std::u16string::npos;
  }
  std::string SavedBookmarks() {
    std::ifstream in(data_ / "LocalBookmark.xml", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  testsupport::InProcessProgram program_;
  const fs::path data_ = program_.DataFolder();
};

TEST_F(ProgramEndTest, EveryEndKeepsThePositionsAndRemovesTheChapterCache) {
  const struct {
    const char* name;
    End end;
    bool ends;
  } cases[] = {
      {"exit question, 确定", End::kExitYes, true},
      {"exit question, 取消", End::kExitNo, false},
      {"window close", End::kWindowClose, true},
      {"SIGTERM", End::kSigterm, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data_ / "LocalBookmark.xml");
    Launch();
    // A book read online left its chapter in the cache and its position in the offline queue.
    fs::create_directories(data_ / "readol" / "B1001");
    std::ofstream(data_ / "readol" / "B1001" / "C1001003_0.dat") << "chapter";
    App()->Bookmarks()->Add(u"B1001", u"C1001003", 1280);

    switch (c.end) {
      case End::kExitYes:
      case End::kExitNo:
        testsupport::TapMainMenuButton(6);  // 退出
        ASSERT_TRUE(Shown(u"确定退出掌上书苑?"));
        testsupport::TapBoxKey(c.end == End::kExitYes ? 0 : 2);
        break;
      case End::kWindowClose:
        host::DisplayInput().CloseRequested();
        host::DrainMessages();
        break;
      case End::kSigterm:
        // As the program's entry does: the signals end the loop, then the window goes.
        EndOnSignals();
        std::raise(SIGTERM);
        RunMessageLoop();
        ShutdownMainWindow();
        break;
    }

    EXPECT_EQ(App() == nullptr, c.ends);
    if (!c.ends) {
      EXPECT_FALSE(App()->AppFrame()->IsMessageShown());
      EXPECT_TRUE(fs::exists(data_ / "readol"));
      EXPECT_FALSE(fs::exists(data_ / "LocalBookmark.xml"));
      ShutdownMainWindow();  // ends it the window's way for the checks below
    }
    EXPECT_FALSE(fs::exists(data_ / "readol"));
    const std::string saved = SavedBookmarks();
    EXPECT_NE(saved.find("<chapterID>C1001003</chapterID>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<position>1280</position>"), std::string::npos) << saved;

    // The next start reads the position back.
    Launch();
    const char16_t* chapter = nullptr;
    const char16_t* time = nullptr;
    int position = 0;
    ASSERT_EQ(App()->Bookmarks()->Find(u"B1001", nullptr, &chapter, &position, &time), 1);
    EXPECT_EQ(std::u16string(chapter), u"C1001003");
    EXPECT_EQ(position, 1280);
    ShutdownMainWindow();
    host::ResetMessageQueue();
  }
}

}  // namespace
