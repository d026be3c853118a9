// The roads on which the whole program works with other threads, run in process against the local
// portal: a book download paused, resumed, deleted and left running at the end of the program; a skin
// download; the upgrade check; a comic streaming its ranges. The sanitizer builds run them: under
// AddressSanitizer nothing may reach a page that is being freed, under ThreadSanitizer no page may be
// touched by a transfer's thread while the window's thread paints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/reader_services.h"
#include "app/user_settings.h"
#include "download_store/download_task.h"
#include "e2e/in_process_program.h"
#include "host/queue.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/comic/comic_engine_proxy.h"
#include "pages/comic/comic_reading_page.h"
#include "pages/personal/bookshelf_page.h"
#include "pages/personal/download_list_panel.h"
#include "pages/personal/settings_panels.h"
#include "pages/personal/skin_choice_page.h"
#include "portal/portal_app.h"
#include "tools/portal/demo_comics.h"
#include "ui/controls/icon_button.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/command_event.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace fs = std::filesystem;

namespace {

class ThreadedRoadsTest : public ::testing::Test {
 public:
  void SetUp() override {
    program_.portal.SetSkinOffer(LECTORIA_SKIN_OFFER_DIR, 240, 320);
    portal_tool::AddDemoComics(program_.portal);
    program_.Prepare();
    ASSERT_EQ(program_.Launch(240, 320), 1);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
    ASSERT_EQ(App()->PortalApp()->IsLoggedIn(), 1);
    App()->Settings()->m_bShowTips = 0;
    if (App()->QuickTipsPopup()) App()->ClosePopup(0, 0);
  }
  void TearDown() override { program_.Close(); }

  IReaderServices* App() { return GetReaderServices(); }
  CPageManager* Pages() { return App()->AppFrame()->GetPageManager(); }
  CContainerWidget* Current() { return App() ? Pages()->GetCurrentPage() : nullptr; }
  int CurrentId() { return Current() ? Current()->GetPageId() : -1; }
  bool RunUntil(const std::function<bool()>& done, int seconds = 30) {
    return testsupport::InProcessProgram::RunUntil(done, seconds);
  }
  std::u16string BoxText() {
    const char16_t* t = App()->AppFrame()->IsMessageShown() ? App()->GetMessageText() : nullptr;
    return t ? t : u"";
  }
  size_t Requests(const std::string& path) {
    size_t n = 0;
    for (const auto& e : program_.portal.Journal())
      if (e.path == path) ++n;
    return n;
  }

  testsupport::InProcessProgram program_;
};

// A book that stops halfway through every answer for a while, so that each transfer is still running
// when the next step comes.
struct BookRoad {
  std::string body;
  std::u16string url;
  tagDownloadRequest request{};
};

TEST_F(ThreadedRoadsTest, ABookDownloadPausedResumedDeletedAndRunningAtTheEnd) {
  BookRoad book;
  for (int i = 0; i < 150000; ++i) book.body.push_back(static_cast<char>('a' + i % 23));
  portal_tool::Reply reply;
  reply.body = book.body;
  reply.resultCode = -1;
  reply.faults.stallMs = 1500;
  program_.portal.SetReply("/files/B7.kyt", reply);
  std::string url = program_.portal.BaseUrl() + "/files/B7.kyt";
  book.url.assign(url.begin(), url.end());
  tagDownloadRequest& r = book.request;
  r.tabKey = 2;
  r.subTab = 1;
  r.size = static_cast<int>(book.body.size());
  r.url = book.url.c_str();
  r.contentName = u"示例书";
  r.contentID = u"B7";
  r.fileKind = u"application/octet-stream";
  r.transactionId = u"TX7";

  Pages()->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&r), 0);
  ASSERT_EQ(CurrentId(), EPage_BookShelf);
  CBookShelfDownloadTab* tab = static_cast<CBookShelfPage*>(Current())->DownloadTab();
  ASSERT_NE(tab, nullptr);
  CDownloadListPanel* queue = tab->Panel(1);
  ASSERT_NE(queue, nullptr);
  auto task = [&](int* state) {
    tagDownloadTask t{};
    int done = -1;
    if (queue->Model()->TaskAt(0, &t)) {
      done = t.downloadedSize;
      if (state) *state = t.state;
    }
    FreeDownloadTask(&t, 0);
    return done;
  };
  ASSERT_TRUE(RunUntil([&] { return task(nullptr) > 0; }));

  // "全部暂停" while the answer stalls, then "全部启动": the transfer goes on from the stored bytes.
  tab->OnEditDone(tab->PauseAllButton());
  int state = -1;
  task(&state);
  EXPECT_EQ(state, ETask_Paused);
  ASSERT_TRUE(RunUntil([&] { return tab->StartAllButton()->IsPenEnabled() == 1; }));
  EXPECT_EQ(tab->PauseAllButton()->IsPenEnabled(), 0);
  const int paused = task(nullptr);
  tab->OnEditDone(tab->StartAllButton());
  ASSERT_TRUE(RunUntil([&] { return task(nullptr) > paused; }));
  EXPECT_EQ(Requests("/files/B7.kyt"), 2u);
  EXPECT_EQ(tab->PauseAllButton()->IsPenEnabled(), 1);

  // Deleted while it runs: the task and its book go.
  queue->AskDeleteRow(0);
  queue->OnDialogResult(nullptr, 0);
  EXPECT_EQ(queue->Model()->Count(), 0);
  EXPECT_FALSE(fs::exists(fs::path(program_.root.path()) / "books" / "B7.kyt"));

  // Asked again and left running: the program ends under the transfer, the bookshelf (kept for the
  // whole run) and its download tab go with it, and nothing calls them back.
  Pages()->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&r), 0);
  ASSERT_TRUE(RunUntil([&] { return task(nullptr) > 0; }));
  program_.Close();
  EXPECT_EQ(GetReaderServices(), nullptr);
}

TEST_F(ThreadedRoadsTest, ASkinDownloadsAndInstalls) {
  Pages()->ShowPage(EPage_Settings, -1, 0, 0);
  host::AdvanceClock(100);
  ASSERT_EQ(CurrentId(), EPage_Settings);
  auto* settings = static_cast<CSettingsPage*>(Current());
  auto* reading = static_cast<CSettingsPanel*>(settings->GetTabView()->FindPanel(0));
  ASSERT_NE(reading, nullptr);
  reading->OnSettingChanged(reading->GetThemeRow(), reading->GetThemeRow()->GetItemCount() - 1);  // "更多..."
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_MoreSkins; }));
  CMoreSkinsPanel* panel = static_cast<CMoreSkinsPage*>(Current())->GetSkinsPanel();
  CSkinRow* jade = nullptr;
  for (int i = 0; i < panel->GetList()->GetItemCount(); ++i) {
    auto* row = static_cast<CSkinRow*>(panel->GetList()->GetItem(i));
    if (row && row->m_name == u"青竹") jade = row;
  }
  ASSERT_NE(jade, nullptr);
  jade->OnDialogResult(nullptr, 0);  // "确定下载?"
  ASSERT_TRUE(RunUntil([&] { return jade->m_bInstalled == 1; }));
  EXPECT_TRUE(fs::exists(program_.DataFolder() / "Skins_240_320" / "skin3"));
}

TEST_F(ThreadedRoadsTest, TheUpgradeCheckDownloadsThePackage) {
  Pages()->ShowPage(EPage_Settings, -1, 0, 0);
  host::AdvanceClock(100);
  ASSERT_EQ(CurrentId(), EPage_Settings);
  auto* settings = static_cast<CSettingsPage*>(Current());
  tagCommandEvent e{};
  e.second = 1;
  e.userFlag = 1;
  settings->GetTabView()->OnCommandEvent(nullptr, e);  // the "系统" tab
  host::AdvanceClock(100);
  auto* system = static_cast<CUpdateReminderPanel*>(settings->GetTabView()->FindPanel(1));
  ASSERT_NE(system, nullptr);
  system->OnSettingChanged(system->m_pButtonRow, 1);  // "检查更新"
  ASSERT_TRUE(RunUntil([&] { return system->GetPrompt() == ESetPrompt_AskDownload; }));
  system->OnDialogResult(nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return system->GetPrompt() == ESetPrompt_PackageReady; }));
  EXPECT_TRUE(fs::exists(program_.DataFolder() / "upgrade" / "Pagoro.cab"));
  EXPECT_NE(BoxText().find(u"升级包更新成功"), std::u16string::npos);
}

TEST_F(ThreadedRoadsTest, AComicStreamsItsPagesByRanges) {
  ASSERT_NE(CatalogEnv().pfnOpenContent, nullptr);
  tagLastReadRequest r{u"M2001", u"猫咪侦探社", nullptr, nullptr, 2, 0};
  CatalogEnv().pfnOpenContent(&r, 48);
  // The header, then the pages one by one.
  ASSERT_TRUE(RunUntil([&] { return Requests("/files/M2001001.cmc") >= 4; }));
  EXPECT_EQ(CurrentId(), EPage_ComicReading);
  EXPECT_EQ(BoxText(), u"");
}

}  // namespace
