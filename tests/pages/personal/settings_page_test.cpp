// The settings page on the running program against the local portal: the font-size table per screen,
// each row written to "userinfo.txt" with the record's own meanings when the page is left, restoring
// the defaults, the reminder mode sent to the portal, and the upgrade package kept and never run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "app/user_settings.h"
#include "host/display.h"
#include "host/queue.h"
#include "host/input.h"
#include "host/messages.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/ui_metrics.h"
#include "ui/framework/app_frame.h"
#include "pages/personal/settings_panels.h"
#include "platform/screen_metrics.h"
#include "portal/portal_support.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_env.h"
#include "reading_layout/rich_layout.h"
#include "support/temp_device_root.h"
#include "tools/portal/local_portal.h"
#include "ui/controls/message_box.h"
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

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The eleven lines as the file holds them (UTF-16LE, one LF after each).
std::string Utf16Lines(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out += static_cast<char>(bytes[i]);
  return out;
}

class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::path(root_.path()) / "Program Files" / "Pagoro" / "Lectoria";
    fs::create_directories(data_);
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_GT(portal_.Start(), 0);
    setenv("LECTORIA_PORTAL", portal_.BaseUrl().c_str(), 1);
    CRootView::ResetCreators();
    CRootView::SetCreator(EPage_BookChannel, MakeStub);
    CRootView::SetCreator(EPage_DownloadedBooks, MakeStub);
    g_bUpdateTypePending = 0;
  }
  void TearDown() override {
    ShutdownMainWindow();
    host::ResetMessageQueue();
    host::UseRealClock();
    portal_.Stop();
    unsetenv("LECTORIA_PORTAL");
    CRootView::ResetCreators();
  }

  void Launch(int width = 240, int height = 320) {
    host::ResetMessageQueue();
    host::UseVirtualClock();
    tagEntryOptions options;
    options.nWidth = width;
    options.nHeight = height;
    ASSERT_EQ(InitInstance(options, nullptr), 1);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  }
  IReaderServices* App() { return GetReaderServices(); }
  int CurrentId() {
    CContainerWidget* p = App() ? App()->AppFrame()->GetPageManager()->GetCurrentPage() : nullptr;
    return p ? p->GetPageId() : -1;
  }
  bool RunUntil(const std::function<bool()>& done, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      host::AdvanceClock(100);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  CSettingsPage* OpenSettings() {
    App()->AppFrame()->GetPageManager()->ShowPage(EPage_Settings, -1, 0, 0);
    host::AdvanceClock(100);
    EXPECT_EQ(CurrentId(), EPage_Settings);
    return static_cast<CSettingsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
  }
  CSettingsPanel* Reading(CSettingsPage* page) {
    return static_cast<CSettingsPanel*>(page->GetTabView()->FindPanel(0));
  }
  CUpdateReminderPanel* System(CSettingsPage* page) {
    tagCommandEvent e{};
    e.kind = 0;
    e.first = 0;
    e.second = 1;
    e.userFlag = 1;
    page->GetTabView()->OnCommandEvent(nullptr, e);
    host::AdvanceClock(100);
    return static_cast<CUpdateReminderPanel*>(page->GetTabView()->FindPanel(1));
  }
  void Leave() {
    App()->AppFrame()->GetPageManager()->GoBack(0);
    host::AdvanceClock(100);
  }
  std::string SavedLines() { return Utf16Lines(Bytes(data_ / "userinfo.txt")); }
  std::vector<portal_tool::JournalEntry> Requests(const std::string& action) {
    std::vector<portal_tool::JournalEntry> out;
    for (const auto& e : portal_.Journal())
      if (e.Header("Action") == action) out.push_back(e);
    return out;
  }
  std::u16string BoxText() {
    const char16_t* t = App() && App()->AppFrame()->IsMessageShown() ? App()->GetMessageText() : nullptr;
    return t ? t : u"";
  }

  testsupport::TempDeviceRoot root_;
  fs::path data_;
  portal_tool::LocalPortal portal_;
};

}  // namespace

TEST(FontSizeTable, EntriesLabelsAndDefaultsPerScreen) {
  struct Case {
    int w, h, count;
    const char* firstLabel;
    const char* lastLabel;
    int first, last, outside;
  } cases[] = {
      {240, 320, 11, "14", "24", 14, 25, 16},   {240, 400, 11, "14", "24", 14, 25, 16},
      {320, 240, 16, "9号", "24号", 9, 24, 14},  {320, 480, 16, "15号", "30号", 12, 32, 20},
      {360, 640, 16, "15号", "30号", 14, 37, 24}, {480, 800, 16, "27号", "42号", 18, 48, 32},
      {800, 480, 16, "27号", "42号", 18, 48, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    InitScreenMetrics(c.w, c.h);
    std::vector<std::u16string> labels;
    tagFontSizeTable table = {0, {0}};
    BuildFontSizeTable(&labels, &table, 0);
    ASSERT_EQ(table.m_nCount, c.count);
    ASSERT_EQ(labels.size(), static_cast<size_t>(c.count));
    EXPECT_EQ(portal_support::Utf16ToUtf8(labels.front()), c.firstLabel);
    EXPECT_EQ(portal_support::Utf16ToUtf8(labels.back()), c.lastLabel);
    EXPECT_EQ(table.m_aSizes[0], c.first);
    EXPECT_EQ(table.m_aSizes[c.count - 1], c.last);
    EXPECT_EQ(g_screenMetrics.m_nFontReadDefault, c.outside);
  }
  // 240x320: "21" is entry 7, size 22; a built table keeps its entries.
  InitScreenMetrics(240, 320);
  tagFontSizeTable table = {0, {0}};
  BuildFontSizeTable(nullptr, &table, 1);
  EXPECT_EQ(table.m_aSizes[7], 22);
  InitScreenMetrics(480, 800);
  BuildFontSizeTable(nullptr, &table, 1);
  EXPECT_EQ(table.m_nCount, 11);
  EXPECT_EQ(table.m_aSizes[7], 22);
  InitScreenMetrics(240, 320);
}

TEST(FontSizeTable, TheReaderUsesTheSizesOfTheSettingsTable) {
  const int sizes[][2] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                          {480, 640}, {480, 720}, {480, 800}, {800, 480}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    InitScreenMetrics(size[0], size[1]);
    FontSizeTable()->m_nCount = 0;  // the program builds it once, for its one screen
    for (int choice = -1; choice <= 16; ++choice)
      EXPECT_EQ(ReadingFontSizeOfChoice(choice), GetFontSizeByIndex(choice)) << choice;
  }
  InitScreenMetrics(240, 320);
  FontSizeTable()->m_nCount = 0;
}

TEST(BacklightTest, StoredChoicesNameTheirTimeOuts) {
  const int cases[][2] = {{1, 10}, {2, 30}, {3, 60}, {4, 120}, {5, 180}, {6, 240}, {7, 300}, {0, 0}, {8, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(BacklightSeconds(c[0]), c[1]) << c[0];
}

TEST(UpdateTypeTest, PortalValuesNameTheirModes) {
  struct Case {
    const char16_t* value;
    int mode;
  } cases[] = {{u"3", 0}, {u"1", 1}, {u"2", 2}, {u"0", -1}, {u"", -1}, {nullptr, -1}, {u"12", -1}};
  for (const Case& c : cases) EXPECT_EQ(ReminderModeOfTypeValue(c.value), c.mode);
}

// The reading menu's settings go through the content opener: while the reminder mode is unconfirmed
// (from the start of a run until the portal told it) it asks the portal, stores the answer's mode and
// then shows the settings; otherwise it asks nothing.
TEST_F(SettingsPageTest, TheContentOpenerStoresTheReminderModeBeforeShowingTheSettings) {
  Launch();
  ASSERT_NE(ReadingEnv().pfnStoreUserInfo, nullptr);
  tagContentItem item{};
  EXPECT_EQ(g_bUpdateTypePending, 1);
  App()->Settings()->m_nUpdateType = 2;
  fs::remove(data_ / "userinfo.txt");
  portal_.ClearJournal();
  CContentFetcher::OpenContent(&item, 7, 0, 1, 1, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_Settings; }));
  host::AdvanceClock(300);
  EXPECT_EQ(g_bUpdateTypePending, 0);
  // One question: the settings page does not ask again.
  EXPECT_EQ(Requests("getUserInfo").size(), 1u);
  EXPECT_EQ(App()->Settings()->m_nUpdateType, 1);
  EXPECT_EQ(SavedLines(), "4\n0\n0\n0\n2\n2\n1\n1\n1\n1\n0\n");
  auto* page = static_cast<CSettingsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
  CUpdateReminderPanel* system = System(page);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->m_pReminderRow->GetSelection(), 1);
  Leave();

  // Told once a run: the next opening asks nothing.
  portal_.ClearJournal();
  CContentFetcher::OpenContent(&item, 7, 0, 1, 1, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_Settings; }));
  host::AdvanceClock(300);
  EXPECT_TRUE(Requests("getUserInfo").empty());
}

TEST_F(SettingsPageTest, AnUnconfirmedReminderModeIsTakenFromThePortalWhenTheSettingsOpen) {
  Launch();
  // The first opening of a run asks for the mode the portal holds; the next one asks nothing.
  portal_.ClearJournal();
  OpenSettings();
  ASSERT_TRUE(RunUntil([&] { return g_bUpdateTypePending == 0; }));
  EXPECT_EQ(Requests("getUserInfo").size(), 1u);
  Leave();
  portal_.ClearJournal();
  OpenSettings();
  host::AdvanceClock(300);
  EXPECT_TRUE(Requests("getUserInfo").empty());
  Leave();

  // A mode sent but never confirmed: the portal's "UpdateType" 1 becomes mode 1, written at once.
  g_bUpdateTypePending = 1;
  App()->Settings()->m_nUpdateType = 2;
  fs::remove(data_ / "userinfo.txt");
  portal_.ClearJournal();
  CSettingsPage* page = OpenSettings();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunUntil([&] { return g_bUpdateTypePending == 0; }));
  EXPECT_EQ(Requests("getUserInfo").size(), 1u);
  EXPECT_EQ(App()->Settings()->m_nUpdateType, 1);
  // Written at once, before the page is left: line 7 (the mode) is 1.
  EXPECT_EQ(SavedLines(), "4\n0\n0\n0\n2\n2\n1\n1\n1\n1\n0\n");
  CUpdateReminderPanel* system = System(page);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->m_pReminderRow->GetSelection(), 1);
}

TEST_F(SettingsPageTest, KeysFromTheWindowMoveTheCurrentTabsRowsAndBackLeaves) {
  Launch();
  App()->ClosePopup(0, 0);  // the quick tips of the sign-on
  CSettingsPage* page = OpenSettings();
  ASSERT_NE(page, nullptr);
  CListCtrl* reading = Reading(page)->GetList();
  ASSERT_TRUE(reading->HasFocus());
  auto key = [](uint32_t vk) {
    host::DisplayInput().VirtualKey(true, vk);
    host::DisplayInput().VirtualKey(false, vk);
    host::AdvanceClock(100);
  };
  // Each step: the key, then the selected row of the reading tab.
  const std::pair<uint32_t, int> steps[] = {
      {host::VK_DOWN, 1}, {host::VK_DOWN, 2}, {host::VK_RETURN, 2}, {host::VK_UP, 1}, {host::VK_LEFT, 0},
  };
  for (const auto& s : steps) {
    key(s.first);
    ASSERT_EQ(CurrentId(), EPage_Settings);
    EXPECT_EQ(reading->GetSelectedIndex(), s.second) << "key " << s.first;
  }
  // On the system tab the keys move its own rows and leave the reading tab's alone.
  CListCtrl* system = System(page)->GetList();
  ASSERT_TRUE(system->HasFocus());
  const int before = system->GetSelectedIndex();
  key(host::VK_DOWN);
  EXPECT_GT(system->GetSelectedIndex(), before);
  EXPECT_EQ(reading->GetSelectedIndex(), 0);
  // The back key leaves the page as its back button does.
  key(host::VK_BACK);
  EXPECT_EQ(CurrentId(), EPage_BookChannel);
}

TEST_F(SettingsPageTest, EveryRowLandsOnItsLineWithTheRecordsOwnMeaningsWhenThePageIsLeft) {
  Launch();
  g_bUpdateTypePending = 0;  // the portal's reminder mode is known: the page asks nothing
  CSettingsPage* page = OpenSettings();
  ASSERT_NE(page, nullptr);
  CSettingsPanel* reading = Reading(page);
  ASSERT_NE(reading, nullptr);
  ASSERT_NE(reading->GetFontRow(), nullptr);
  EXPECT_EQ(reading->GetFontRow()->GetItemCount(), 11);
  EXPECT_EQ(reading->GetFontRow()->GetSelection(), 4);
  fs::remove(data_ / "userinfo.txt");

  // Reading tab: font "21" (entry 7), sound off, vibration off, magazine turn off.
  reading->OnSettingChanged(reading->GetFontRow(), 7);
  reading->OnSettingChanged(reading->m_pSoundRow, 1);
  reading->OnSettingChanged(reading->m_pVibrationRow, 1);
  reading->OnSettingChanged(reading->m_pMagazineTurnRow, 1);
  EXPECT_FALSE(fs::exists(data_ / "userinfo.txt"));  // written only when the page is left
  EXPECT_EQ(GetFontSizeByIndex(App()->Settings()->m_nFontSizeChoice), 22);

  // System tab: phone storage, login prompt "关" (stores 0), interaction prompt "关" (stores 0).
  CUpdateReminderPanel* system = System(page);
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->m_pLoginPromptRow, nullptr);
  system->OnSettingChanged(system->m_pStorageRow, 1);
  system->OnSettingChanged(system->m_pLoginPromptRow, 1);
  system->OnSettingChanged(system->m_pInteractionRow, 1);
  Leave();
  // Lines: font, skin, sound, vibration, backlight, level, storage, reminder, login, interaction, turn.
  EXPECT_EQ(SavedLines(), "7\n0\n1\n1\n2\n2\n1\n0\n0\n0\n1\n");

  // Restoring the defaults on both tabs: sound, vibration, turn back to 0 (on), prompts back to 1 (on).
  page = OpenSettings();
  reading = Reading(page);
  reading->OnSettingChanged(reading->m_pButtonRow, 0);
  EXPECT_EQ(reading->GetFontRow()->GetSelection(), 4);
  EXPECT_EQ(reading->m_pSoundRow->GetSelection(), 0);
  system = System(page);
  system->OnSettingChanged(system->m_pLoginPromptRow, 0);  // "开" stores 1
  system->OnSettingChanged(system->m_pButtonRow, 0);
  EXPECT_EQ(system->m_pInteractionRow->GetSelection(), 0);
  Leave();
  // No storage card at start: the storage location's default is the phone.
  EXPECT_EQ(SavedLines(), "4\n0\n0\n0\n2\n2\n1\n0\n1\n1\n0\n");
}

TEST_F(SettingsPageTest, ReminderModeIsSentAsItsUpdateTypeAndRestoreSendsThree) {
  Launch();
  g_bUpdateTypePending = 0;  // the portal's reminder mode is known: the page asks nothing
  CSettingsPage* page = OpenSettings();
  CUpdateReminderPanel* system = System(page);
  ASSERT_NE(system, nullptr);
  // Signed in: the reminder buttons are enabled.
  ASSERT_NE(system->m_pReminderRow->GetOption(2), nullptr);
  EXPECT_TRUE(system->m_pReminderRow->GetOption(2)->IsPenEnabled());
  portal_.ClearJournal();

  struct Case {
    int mode;
    const char* sent;
  } cases[] = {{1, "1"}, {2, "2"}, {0, "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    system->OnSettingChanged(system->m_pReminderRow, c.mode);
    EXPECT_EQ(g_bUpdateTypePending, 1);
    ASSERT_TRUE(RunUntil([&] { return g_bUpdateTypePending == 0; }));
    auto sent = Requests("modifyUserInfo");
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().body.find(std::string("<value>") + c.sent + "</value>"), std::string::npos)
        << sent.back().body;
    EXPECT_EQ(std::u16string(system->m_pReminderTextRow->GetText()), std::u16string(ReminderText(c.mode)));
  }
  // The same mode again sends nothing; restore sends "3" even though the mode already is 0.
  size_t before = Requests("modifyUserInfo").size();
  system->OnSettingChanged(system->m_pReminderRow, 0);
  host::AdvanceClock(200);
  EXPECT_EQ(Requests("modifyUserInfo").size(), before);
  system->OnSettingChanged(system->m_pButtonRow, 0);
  ASSERT_TRUE(RunUntil([&] { return Requests("modifyUserInfo").size() == before + 1; }));
  EXPECT_NE(Requests("modifyUserInfo").back().body.find("<value>3</value>"), std::string::npos);
}

TEST_F(SettingsPageTest, UpgradePackageIsStoredInTheProgramsFolderAndNeverRun) {
  Launch();
  CSettingsPage* page = OpenSettings();
  CUpdateReminderPanel* system = System(page);
  ASSERT_NE(system, nullptr);
  system->OnSettingChanged(system->m_pButtonRow, 1);  // "检查更新"
  ASSERT_TRUE(RunUntil([&] { return system->GetPrompt() == ESetPrompt_AskDownload; }));
  ASSERT_NE(system->GetClientInfo(), nullptr);
  system->OnDialogResult(nullptr, 0);
  EXPECT_EQ(system->GetPackageKind(), EPkg_Upgrade);
  ASSERT_TRUE(RunUntil([&] { return system->GetPrompt() == ESetPrompt_PackageReady; }));
  fs::path stored = data_ / "upgrade" / "Pagoro.cab";
  ASSERT_TRUE(fs::exists(stored));
  EXPECT_EQ(Bytes(stored), Bytes(fs::path(portal_tool::LocalPortal::DefaultFixtureDir()) / "content" / "update" /
                                 "Pagoro.cab"));
  EXPECT_NE(BoxText().find(u"upgrade"), std::u16string::npos);  // the person is told where it is
  // Confirming does not run it: the program goes on, the package stays.
  system->OnDialogResult(nullptr, 0);
  host::AdvanceClock(100);
  ASSERT_NE(App(), nullptr);
  EXPECT_EQ(CurrentId(), EPage_Settings);
  EXPECT_TRUE(fs::exists(stored));
}

// At every screen size the tab strip starts where the title bar ends (no band between them), both lie
// on the screen, and the first row of the reading tab starts under the strip.
TEST_F(SettingsPageTest, EveryScreenSizeStacksTheTabStripUnderTheTitleBar) {
  const std::pair<int, int> sizes[] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                                       {480, 640}, {480, 720}, {480, 800}, {800, 480}};
  for (auto size : sizes) {
    const std::string name = std::to_string(size.first) + "x" + std::to_string(size.second);
    Launch(size.first, size.second);
    App()->ClosePopup(0, 0);
    CSettingsPage* page = OpenSettings();
    ASSERT_NE(page, nullptr) << name;
    host::AdvanceClock(200);
    CTabBar* title = page->GetTitleBar();
    CTopTabBar* tabs = page->GetTabView()->GetTabBar();
    ASSERT_NE(title, nullptr) << name;
    ASSERT_NE(tabs, nullptr) << name;
    EXPECT_EQ(0, title->GetTop()) << name;
    EXPECT_EQ(title->GetTop() + title->GetHeight(), tabs->GetTop()) << name;
    EXPECT_LE(tabs->GetTop() + tabs->GetHeight(), size.second) << name;
    EXPECT_EQ(size.first, tabs->GetWidth()) << name;
    auto* list = Reading(page)->GetList();
    ASSERT_NE(list, nullptr) << name;
    EXPECT_GE(list->GetTop(), tabs->GetTop() + tabs->GetHeight()) << name;
    EXPECT_LE(list->GetTop() + list->GetHeight(), size.second) << name;
    ShutdownMainWindow();
    host::ResetMessageQueue();
  }
}

TEST_F(SettingsPageTest, ShotsOfBothTabs) {
  for (auto size : {std::pair<int, int>{240, 320}, std::pair<int, int>{480, 800}, std::pair<int, int>{320, 240}}) {
    Launch(size.first, size.second);
    App()->ClosePopup(0, 0);  // the quick tips of the sign-on
    CSettingsPage* page = OpenSettings();
    ASSERT_NE(page, nullptr);
    host::AdvanceClock(200);
    std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second);
    host::WriteBackBufferPng(std::string(LECTORIA_BINARY_DIR) + "/test-dumps/settings-reading-" + tag + ".png");
    // "系统" on the tab strip, as a person taps it.
    CTopTabBar* bar = page->GetTabView()->GetTabBar();
    ASSERT_NE(bar, nullptr);
    int x = size.first * 3 / 4, y = bar->GetTop() + bar->GetHeight() / 2;
    host::DisplayInput().ScreenPen(host::WM_LBUTTONDOWN, x, y);
    host::DisplayInput().ScreenPen(host::WM_LBUTTONUP, x, y);
    host::AdvanceClock(200);
    EXPECT_NE(page->GetTabView()->FindPanel(1), nullptr);
    host::WriteBackBufferPng(std::string(LECTORIA_BINARY_DIR) + "/test-dumps/settings-system-" + tag + ".png");
    // "更多..." of the theme drop-down: the skin choice page with the portal's skins.
    CSettingsPanel* reading = Reading(page);
    reading->OnSettingChanged(reading->GetThemeRow(), reading->GetThemeRow()->GetItemCount() - 1);
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_MoreSkins; }));
    host::AdvanceClock(300);
    host::WriteBackBufferPng(std::string(LECTORIA_BINARY_DIR) + "/test-dumps/skin-choice-" + tag + ".png");
    ShutdownMainWindow();
    host::ResetMessageQueue();
  }
}

TEST_F(SettingsPageTest, SystemTabRowsInTheirOrder) {
  Launch();
  CUpdateReminderPanel* system = System(OpenSettings());
  ASSERT_NE(system, nullptr);
  CListCtrl* list = system->GetList();
  ASSERT_NE(list, nullptr);
  const struct {
    int kind;
    const char16_t* title;
  } rows[] = {{ESetRow_Storage, u"存储位置:"},      {ESetRow_UpdateReminder, u"预订更新:"},
              {ESetRow_LoginPrompt, u"登录提示:"},  {ESetRow_InteractionPrompt, u"互动提示:"},
              {ESetRow_Buttons, u"      "},         {ESetRow_ReminderText, nullptr}};
  ASSERT_EQ(list->GetItemCount(), 6);
  for (int i = 0; i < 6; ++i) {
    auto* row = static_cast<CSettingRow*>(list->GetItem(i));
    EXPECT_EQ(row->GetKind(), rows[i].kind) << i;
    const char16_t* title = row->GetTitle();
    EXPECT_EQ(std::u16string(title ? title : u"-"), std::u16string(rows[i].title ? rows[i].title : u"-")) << i;
  }
  EXPECT_EQ(list->GetItem(4), system->m_pButtonRow);
  EXPECT_EQ(list->GetItem(5), system->m_pReminderTextRow);
}

TEST_F(SettingsPageTest, RowsMarkByValueIgnoreDisabledButtonsAndKeepTheirHeight) {
  Launch();
  CSettingsPage* page = OpenSettings();
  CUpdateReminderPanel* system = System(page);
  ASSERT_NE(system, nullptr);
  CSettingSwitchRow* storage = system->m_pStorageRow;
  // Select marks one button by value; any other value marks none, and no change is reported.
  for (int value : {0, 1, 3}) {
    storage->Select(value);
    EXPECT_EQ(storage->GetOption(0)->IsMarked(), value == 0 ? 1 : 0) << value;
    EXPECT_EQ(storage->GetOption(1)->IsMarked(), value == 1 ? 1 : 0) << value;
  }
  storage->Select(1);
  App()->Settings()->m_nStorageLocation = 1;
  // No storage card: "存储卡" is disabled; a tap on it changes neither the mark nor the setting.
  COptionButton* card = storage->GetOption(0);
  ASSERT_FALSE(card->IsPenEnabled());
  int x = card->GetLeft() + card->GetWidth() / 2, y = card->GetTop() + card->GetHeight() / 2;
  EXPECT_EQ(storage->OnPenEvent(EPenAction_Down, x, y), EResult_Handled);
  EXPECT_EQ(storage->OnPenEvent(EPenAction_Up, x, y), EResult_Handled);
  EXPECT_EQ(storage->GetOption(1)->IsMarked(), 1);
  EXPECT_EQ(App()->Settings()->m_nStorageLocation, 1);

  // The text row is four lines high whatever its text; a button row without buttons measures 0 and
  // takes no key.
  CSettingTextRow* text = system->m_pReminderTextRow;
  int h = text->MeasureHeight(240);
  text->ClearTexts();
  text->AddText(u"短");
  EXPECT_EQ(text->MeasureHeight(240), h);
  EXPECT_EQ(h, 4 * (UiFontHeight(system->GetFont()) + SettingRowMetrics().textMargin));
  CSettingButtonRow empty(App()->AppFrame(), system->GetFont(), ESetRow_Buttons);
  EXPECT_EQ(empty.MeasureHeight(240), 0);
  EXPECT_EQ(empty.OnKey(EUiKey_Select, EKeyAction_Release), 0);
}

// The package comes from the address the portal gives, on another host too; only http and https
// addresses are fetched.
TEST_F(SettingsPageTest, UpgradeComesFromTheAddressGivenOverHttpOnly) {
  portal_tool::Reply reply;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "checkUpdate", &reply));
  const size_t at = reply.body.find("{{base}}");
  ASSERT_NE(at, std::string::npos);
  // The same server under another host name.
  std::string other = portal_.BaseUrl();
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  portal_tool::Reply elsewhere = reply;
  elsewhere.body.replace(at, 8, other);
  portal_.SetReply("checkUpdate", elsewhere);
  Launch();
  CSettingsPage* page = OpenSettings();
  CUpdateReminderPanel* system = System(page);
  ASSERT_NE(system, nullptr);
  system->OnSettingChanged(system->m_pButtonRow, 1);
  ASSERT_TRUE(RunUntil([&] { return system->GetPrompt() == ESetPrompt_AskDownload; }));
  system->OnDialogResult(nullptr, 0);
  EXPECT_EQ(system->GetPackageKind(), EPkg_Upgrade);
  ASSERT_TRUE(RunUntil([&] { return system->GetPrompt() == ESetPrompt_PackageReady; }));
  EXPECT_TRUE(fs::exists(data_ / "upgrade" / "Pagoro.cab"));
  system->OnDialogResult(nullptr, 0);
  fs::remove_all(data_ / "upgrade");

  struct {
    const char* base;
  } refused[] = {{"ftp://127.0.0.1"}, {"file://"}, {"http://user@127.0.0.1"}};
  for (const auto& r : refused) {
    portal_tool::Reply bad = reply;
    bad.body.replace(at, 8, r.base);
    portal_.SetReply("checkUpdate", bad);
    system->OnSettingChanged(system->m_pButtonRow, 1);
    ASSERT_TRUE(RunUntil([&] { return system->GetPrompt() == ESetPrompt_AskDownload; })) << r.base;
    system->OnDialogResult(nullptr, 0);
    EXPECT_EQ(system->GetPrompt(), ESetPrompt_None) << r.base;
    EXPECT_EQ(BoxText(), u"网络异常,请稍后重试") << r.base;
    EXPECT_FALSE(fs::exists(data_ / "upgrade")) << r.base;
    App()->AppFrame()->HideMessage();
  }
}
