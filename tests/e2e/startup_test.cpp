// The program's start on the headless device against the in-process local portal: the splash page
// signs on (register, then sign in with the stored id), copes with a moved server and a gateway page,
// goes to the downloaded books when sign-on fails or the user goes offline, and offers a mandatory
// upgrade. (The ways the program ends: program_end_test.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "app/main_window_state.h"
#include "app/reader_services.h"
#include "ui/controls/message_box.h"
#include "app/local_bookmarks.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/push_button.h"
#include "app/user_settings.h"
#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/queue.h"
#include "pages/catalog/splash_page.h"
#include "portal/portal_app.h"
#include "portal/portal_support.h"
#include "app/sign_on.h"
#include "e2e/in_process_program.h"
#include "tools/portal/local_portal.h"
#include "ui/controls/image_button.h"
#include "ui/framework/page_base.h"
#include "ui/controls/popups.h"
#include "ui/controls/quick_tips.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace fs = std::filesystem;

namespace {

// Pages that later parts of the program build; here they only have to exist.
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

std::string ReadUtf16(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  return portal_support::Utf16ToUtf8(text);
}

portal_tool::Reply FixtureReply(const std::string& name) {
  portal_tool::Reply r;
  EXPECT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), name, &r)) << name;
  return r;
}

int64_t NoRoom(const char16_t*) { return 1000; }

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.Prepare();
    CRootView::ResetCreators();
    CRootView::SetCreator(EPage_BookChannel, MakeStub);
    CRootView::SetCreator(EPage_DownloadedBooks, MakeStub);
  }
  void TearDown() override {
    program_.Close();
    CRootView::ResetCreators();
    CSignOn::s_pfnFreeSpace = saved_;
  }

  void Launch(int width = 240, int height = 320) {
    ASSERT_EQ(program_.Launch(width, height), 1);
    ASSERT_NE(GetReaderServices(), nullptr);
  }
  void Restart() { Launch(); }
  IReaderServices* App() { return GetReaderServices(); }
  int CurrentId() {
    CContainerWidget* p = App() ? App()->AppFrame()->GetPageManager()->GetCurrentPage() : nullptr;
    return p ? p->GetPageId() : -1;
  }
  CSplashPage* Splash() {
    CContainerWidget* p = App()->AppFrame()->GetPageManager()->GetCurrentPage();
    return p && p->GetPageId() == EPage_Splash ? static_cast<CSplashPage*>(p) : nullptr;
  }
  bool RunUntil(const std::function<bool()>& done, int seconds = 20) {
    return testsupport::InProcessProgram::RunUntil(done, seconds);
  }
  bool Shown(const std::u16string& text) {
    const char16_t* t = App() && App()->AppFrame()->IsMessageShown() ? App()->GetMessageText() : nullptr;
    return t && std::u16string(t).find(text) != std::u16string::npos;
  }
  size_t PackageRequests() {
    size_t n = 0;
    for (const auto& e : portal_.Journal())
      if (e.path == "/update/Pagoro.cab") ++n;
    return n;
  }
  size_t SignOns() {
    size_t n = 0;
    for (const auto& e : portal_.Journal())
      if (e.Header("Action") == "authenticate4") ++n;
    return n;
  }
  // The command bar's soft keys along the bottom of the screen.
  void TapBarLeft() { Tap(20, 320 - 8); }
  // The shared message box's soft keys.
  void TapBoxKey(int side) {
    ASSERT_TRUE(App()->AppFrame()->IsMessageShown());
    // The box lays out its buttons when it is drawn.
    host::AdvanceClock(100);
    CWidget* button = side == 0 ? static_cast<CWidget*>(App()->SharedMessageBox()->GetLeftButton())
                                : static_cast<CWidget*>(App()->SharedMessageBox()->GetRightButton());
    ASSERT_NE(button, nullptr);
    Tap(button->GetLeft() + button->GetWidth() / 2, button->GetTop() + button->GetHeight() / 2);
  }
  void TapLeftKey() { TapBoxKey(0); }
  void TapRightKey() { TapBoxKey(2); }
  void Tap(int x, int y) {
    host::DisplayInput().ScreenPen(host::WM_LBUTTONDOWN, x, y);
    host::DisplayInput().ScreenPen(host::WM_LBUTTONUP, x, y);
    host::DrainMessages();
  }

  testsupport::InProcessProgram program_;
  const fs::path data_ = program_.DataFolder();
  portal_tool::LocalPortal& portal_ = program_.portal;
  int64_t (*saved_)(const char16_t*) = CSignOn::s_pfnFreeSpace;
};

TEST_F(StartupTest, FirstStartRegistersAndTheNextSignsInWithTheStoredId) {
  Launch();
  // The request leaves at the second paint, a frame after the first, not at the first.
  host::AdvanceClock(50);
  EXPECT_EQ(SignOns(), 0u);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  EXPECT_EQ(App()->AppFrame()->GetPageManager()->GetStackCount(), 1);
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 1);
  auto journal = portal_.Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal[0].Header("user-id"), "0");
  std::string id = ReadUtf16(data_ / "userid.txt");
  EXPECT_FALSE(id.empty());
  EXPECT_NE(id, "0");

  Restart();
  portal_.ClearJournal();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  journal = portal_.Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal[0].Header("Action"), "authenticate4");
  EXPECT_EQ(journal[0].Header("user-id"), id);
  // After sign-on the application asks for the hot-search words on its own session.
  ASSERT_TRUE(RunUntil([&] { return App()->GetPortalHotKeyword() != nullptr; }));
  // Then, on 240x320, the login background named in the sign-on answer is fetched again (this
  // run's journal has it) and kept in the skin folder.
  fs::path background = data_ / "Skins_240_320" / "default" / "LoginBG.png";
  std::error_code ec;
  auto fetched = [&] {
    for (const auto& e : portal_.Journal())
      if (e.path == "/login/LoginBG.png") return true;
    return false;
  };
  ASSERT_TRUE(RunUntil([&] { return fetched() && fs::file_size(background, ec) == 1252u; }));
}

TEST_F(StartupTest, ServerMovedIsFollowedAndKeptOnlyAfterSigningOnThere) {
  portal_.PushReply("authenticate4", FixtureReply("authenticate4.move"));
  Launch();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  EXPECT_EQ(SignOns(), 2u);
  EXPECT_EQ(ReadUtf16(data_ / "serverurl.txt"), portal_.PortalUrl());

  // A server that keeps moving is given up after two moves, as a failed sign-on reported at once;
  // nothing is kept and the user goes offline.
  fs::remove(data_ / "serverurl.txt");
  portal_.ClearJournal();
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.moveloop"));
  Restart();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }));
  EXPECT_EQ(SignOns(), 3u);
  EXPECT_FALSE(fs::exists(data_ / "serverurl.txt"));
  EXPECT_EQ(portal_support::Utf16ToUtf8(App()->PortalApp()->m_pPortalUrl), portal_.PortalUrl());
}

TEST_F(StartupTest, GatewayPageOnceIsResentTwiceFails) {
  portal_.PushReply("authenticate4", FixtureReply("authenticate4.gateway"));
  Launch();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  EXPECT_EQ(SignOns(), 2u);

  portal_.ClearJournal();
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.gateway"));
  Restart();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }));
  EXPECT_EQ(SignOns(), 2u);
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 0);
}

TEST_F(StartupTest, FailedSignOnAndGoingOfflineOpenTheDownloadedBooks) {
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.nouser"));
  Launch();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }));
  // The history is kept: Back returns to the splash page, which signs on again.
  EXPECT_EQ(App()->AppFrame()->GetPageManager()->GetStackCount(), 2);
  portal_.ClearReplies();
  portal_.ClearJournal();
  App()->AppFrame()->GetPageManager()->GoBack(0);
  ASSERT_NE(Splash(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  EXPECT_EQ(SignOns(), 1u);

  // The server unreachable: the network prompt, "离线" goes to the downloaded books.
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.down"));
  Restart();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"请使用云帆网苑(QXWAP)接入或检查网络设置"); }));
  EXPECT_EQ(Splash()->GetCommandBar()->IsVisible(), 0);
  TapLeftKey();
  EXPECT_EQ(CurrentId(), EPage_DownloadedBooks);
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 0);

  // "退出" on that prompt ends the program.
  Restart();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"请使用云帆网苑(QXWAP)接入或检查网络设置"); }));
  TapRightKey();
  EXPECT_EQ(App(), nullptr);

  // A portal that cannot be reached at all is a failed sign-on: no prompt, the downloaded books.
  portal_.ClearReplies();
  portal_tool::Faults drop;
  drop.drop = true;
  portal_.PushFaults(drop);
  Restart();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }));
  EXPECT_FALSE(App()->AppFrame()->IsMessageShown());
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 0);

  // Offline from the command bar while the request is still out.
  portal_.ClearReplies();
  portal_tool::Reply slow = FixtureReply("authenticate4");
  slow.faults.delayMs = 3000;
  portal_.SetReply("authenticate4", slow);
  Restart();
  ASSERT_TRUE(RunUntil([&] { return SignOns() >= 1; }));
  TapBarLeft();
  EXPECT_EQ(CurrentId(), EPage_DownloadedBooks);
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 0);
}

TEST_F(StartupTest, MandatoryUpgradeShowsItsPromptProgressAndNoRoom) {
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.upgrade"));
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"发现新版本1.60"); }));
  EXPECT_EQ(CurrentId(), EPage_Splash);
  TapLeftKey();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"升级包更新成功"); }));
  EXPECT_TRUE(fs::exists(data_ / "Pagoro.cab"));
  EXPECT_EQ(fs::file_size(data_ / "Pagoro.cab"), 23008u);
  // Confirming tells where the package is; nothing is started.
  TapLeftKey();
  EXPECT_TRUE(Shown(u"Pagoro.cab"));

  // Not enough room on the phone and no card: "存储空间不足", and its answer starts again.
  CSignOn::s_pfnFreeSpace = &NoRoom;
  portal_.ClearJournal();
  Restart();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"发现新版本1.60"); }));
  TapLeftKey();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"存储空间不足"); }));
  EXPECT_EQ(PackageRequests(), 1u);
  EXPECT_FALSE(fs::exists(data_ / "Pagoro.cab"));
  // Answering it asks for the package again, which again finds no room.
  TapLeftKey();
  EXPECT_TRUE(Shown(u"准备下载升级包"));
  ASSERT_TRUE(RunUntil([&] { return Shown(u"存储空间不足"); }));
  EXPECT_EQ(PackageRequests(), 2u);
}

TEST_F(StartupTest, ServerMovedWithoutARequestUrlIsAFailedSignOn) {
  portal_tool::Reply moved = FixtureReply("authenticate4");
  moved.resultCode = 4003;  // and no Request-URL header
  portal_.SetReply("authenticate4", moved);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }));
  EXPECT_EQ(SignOns(), 1u);  // the failure is reported at once, without a second try
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 0);
  EXPECT_FALSE(fs::exists(data_ / "serverurl.txt"));
  EXPECT_EQ(portal_support::Utf16ToUtf8(App()->PortalApp()->m_pPortalUrl), portal_.PortalUrl());
}

TEST_F(StartupTest, NoUpgradePromptForTheClientsOwnVersionOrAnUpdateThatIsNotMandatory) {
  const std::string offered = "<updateVersion>PAGORO_Windowsmobile_WH_V1.60_110301</updateVersion>";
  struct Case {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"same version", offered, "<updateVersion>" + portal_support::Utf16ToUtf8(kClientVersion) + "</updateVersion>"},
      {"not mandatory", "<mustUpdate>TRUE</mustUpdate>", "<mustUpdate>FALSE</mustUpdate>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal_tool::Reply reply = FixtureReply("authenticate4.upgrade");
    size_t at = reply.body.find(c.from);
    ASSERT_NE(at, std::string::npos);
    reply.body.replace(at, c.from.size(), c.to);
    portal_.SetReply("authenticate4", reply);
    portal_.ClearJournal();
    Restart();
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
    EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 1);
    EXPECT_FALSE(Shown(u"发现新版本1.60"));
    EXPECT_EQ(PackageRequests(), 0u);
  }
}

TEST_F(StartupTest, DecliningTheMandatoryUpgradeEndsTheProgram) {
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.upgrade"));
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"发现新版本1.60"); }));
  TapRightKey();
  EXPECT_EQ(App(), nullptr);
  EXPECT_EQ(PackageRequests(), 0u);
  EXPECT_FALSE(fs::exists(data_ / "Pagoro.cab"));
}

TEST_F(StartupTest, SmallPackageShowsNoPercentageBeyondZero) {
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.upgrade"));
  portal_tool::Reply package;
  package.resultCode = -1;
  package.body = std::string(10240, 'x');  // the largest package that shows no progress
  package.faults.stallMs = 1000;           // half of it, then a pause
  portal_.SetReply("/update/Pagoro.cab", package);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"发现新版本1.60"); }));
  TapLeftKey();
  std::set<std::u16string> progress;
  ASSERT_TRUE(RunUntil([&] {
    if (Shown(u"已下载")) progress.insert(App()->GetMessageText());
    return Shown(u"升级包更新成功");
  }));
  EXPECT_EQ(progress, (std::set<std::u16string>{u"正在下载升级包:\r\n已下载  0%"}));
  EXPECT_EQ(fs::file_size(data_ / "Pagoro.cab"), 10240u);
}

TEST_F(StartupTest, UpgradeProgressCountsTheBytesReceived) {
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.upgrade"));
  portal_tool::Reply package;
  package.resultCode = -1;
  package.body = std::string(40000, 'x');
  package.faults.stallMs = 1500;
  portal_.SetReply("/update/Pagoro.cab", package);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"发现新版本1.60"); }));
  TapLeftKey();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"已下载 50%"); }));
  EXPECT_TRUE(Shown(u"正在下载升级包:\r\n"));
  ASSERT_TRUE(RunUntil([&] { return Shown(u"升级包更新成功"); }));
}

// A hot-search answer whose gzip body does not inflate gives no keyword, and the login background is
// still fetched after it.
TEST_F(StartupTest, HotSearchBodyThatDoesNotInflateStillLeadsToTheLoginBackground) {
  portal_tool::Reply broken;
  broken.body = std::string("\x1f\x8b\x08\x00broken", 10);
  broken.headers = {{"Encoding-Type", "gzip"}};
  portal_.SetReply("getHotSearchInfo", broken);
  Launch();
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& e : portal_.Journal())
      if (e.path == "/login/LoginBG.png") return true;
    return false;
  }));
  size_t hot = 0;
  for (const auto& e : portal_.Journal())
    if (e.Header("Action") == "getHotSearchInfo") ++hot;
  EXPECT_EQ(hot, 1u);
  EXPECT_EQ(App()->GetPortalHotKeyword(), nullptr);
}

// The application's quick-tips popup: made visible over the current page, shown only when the login
// tips are on, and closed (deleted) by its done button, which then shows the pending wait message.
TEST_F(StartupTest, QuickTipsPopupOpensAndItsDoneButtonClosesIt) {
  Launch();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  App()->RecreatePopup();
  auto* popup = static_cast<CPopupWindow*>(App()->QuickTipsPopup());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->IsVisible());
  EXPECT_EQ(GetQuickTipsSettings(), App()->Settings());
  App()->Settings()->m_bShowTips = 0;
  EXPECT_EQ(App()->PortalApp()->ShowPopupIfEnabled(), 0);
  App()->Settings()->m_bShowTips = 1;
  EXPECT_EQ(App()->PortalApp()->ShowPopupIfEnabled(), 1);

  App()->SetMessagePending(1);
  host::AdvanceClock(1000);  // a frame tick draws the window, which places the option row's button
  CImageButton* done = popup->GetTipsPanel()->GetOptionRow()->GetButton();
  ASSERT_NE(done, nullptr);
  Tap(done->GetLeft() + done->GetWidth() / 2, done->GetTop() + done->GetHeight() / 2);
  EXPECT_EQ(App()->QuickTipsPopup(), nullptr);
  EXPECT_TRUE(Shown(u"请稍候"));
  EXPECT_EQ(App()->IsMessagePending(), 0);
  host::AdvanceClock(100);  // the next frame draws without the deleted window
}

}  // namespace

namespace {

// After sign-on the real books channel opens and asks the portal for its home catalogue through the
// application's main channel.
class CatalogueStartTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    CRootView::ResetCreators();
  }
};

TEST_F(CatalogueStartTest, SignOnOpensTheBooksChannelWhichLoadsItsCatalogue) {
  Launch();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  auto asked = [&] {
    for (const auto& e : portal_.Journal())
      if (e.Header("Action") == "getCatalogInfo") return true;
    return false;
  };
  EXPECT_TRUE(RunUntil(asked));
}

}  // namespace

// Sign-on answers that cannot sign the user on, as the program runs before the downloaded books page
// exists: no second try of its own, a clear message on the splash at once, whose "重试" signs on again.
TEST_F(StartupTest, SignOnWithoutAUserIsExplainedAtOnceAndRetriedOnRequest) {
  CRootView::SetCreator(EPage_DownloadedBooks, nullptr);
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.nouser"));
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(kSplashNoOfflineText); }));
  EXPECT_EQ(SignOns(), 1u);
  EXPECT_EQ(CurrentId(), EPage_Splash);
  EXPECT_EQ(Splash()->GetCommandBar()->IsVisible(), 0);
  host::AdvanceClock(100);
  host::WriteLastFramePng(std::string(LECTORIA_BINARY_DIR) + "/shot_signon_no_offline.png");

  portal_.ClearReplies();
  TapLeftKey();  // "重试"
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  EXPECT_EQ(SignOns(), 2u);
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 1);

  // "离线" on the command bar while signing on: the same message, and "退出" ends the program.
  portal_tool::Reply slow = FixtureReply("authenticate4");
  slow.faults.delayMs = 3000;
  portal_.SetReply("authenticate4", slow);
  Restart();
  ASSERT_TRUE(RunUntil([&] { return SignOns() >= 3; }));
  TapBarLeft();
  EXPECT_TRUE(Shown(kSplashNoOfflineText));
  EXPECT_EQ(CurrentId(), EPage_Splash);
  TapRightKey();
  EXPECT_EQ(App(), nullptr);
}

// A user id with CR LF from the sign-on answer, or stored in userid.txt, never reaches a header.
TEST_F(StartupTest, UserIdsThatWouldSplitAHeaderAreRefusedWhereTheyEnter) {
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.crlf"));
  Launch();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }));
  EXPECT_EQ(App()->PortalApp()->IsLoggedIn(), 0);
  EXPECT_EQ(SignOns(), 1u);
  EXPECT_FALSE(fs::exists(data_ / "userid.txt"));

  // An id stored by an earlier version is not used: the device registers anew.
  std::u16string bad = u"86\r\nX-Injected: 1";
  std::ofstream(data_ / "userid.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size() * 2));
  portal_.ClearReplies();
  portal_.ClearJournal();
  Restart();
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  auto journal = portal_.Journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal[0].Header("user-id"), "0");
  for (const auto& e : journal) EXPECT_FALSE(e.HasHeader("X-Injected")) << e.target;
  EXPECT_EQ(ReadUtf16(data_ / "userid.txt").find('\r'), std::string::npos);
}

// The login background is replaced only by a picture that decodes and fits its ceiling.
TEST_F(StartupTest, LoginBackgroundIsReplacedOnlyByAPicture) {
  fs::path background = data_ / "Skins_240_320" / "default" / "LoginBG.png";
  auto read = [&] {
    std::ifstream in(background, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string before = read();
  ASSERT_FALSE(before.empty());
  portal_support::SetReplyCeilingForTest(64 * 1024);
  portal_tool::Reply endless;
  endless.resultCode = -1;
  endless.body = std::string("\x89PNG\r\n\x1a\n", 8);
  endless.faults.endless = true;
  endless.faults.noLength = true;
  portal_.SetReply("/login/LoginBG.png", endless);
  struct Case {
    const char* name;
    const char* signOn;
    const char* path;
  } cases[] = {{"not a picture", "authenticate4.badbg", "/files/alphabet.bin"},
               {"an endless body", "authenticate4", "/login/LoginBG.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal_.SetReply("authenticate4", FixtureReply(c.signOn));
    portal_.ClearJournal();
    if (App()) Restart();
    else Launch();
    ASSERT_TRUE(RunUntil([&] {
      for (const auto& e : portal_.Journal())
        if (e.path == c.path) return true;
      return false;
    }));
    // The transfer ends (past its ceiling, for the endless one) with nothing written.
    EXPECT_TRUE(RunUntil([] { return host::OutsideWorkCount() == 0; }));
    EXPECT_EQ(read(), before);
    for (auto& e : fs::directory_iterator(background.parent_path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  portal_support::SetReplyCeilingForTest(0);
}

// An address set with LECTORIA_PORTAL wins over a move stored by an earlier sign-on; without it the
// stored move is used.
TEST_F(StartupTest, AnExplicitPortalAddressWinsOverAStoredMove) {
  std::u16string stored = u"http://127.0.0.1:9/pagoro/portalapi";
  std::ofstream(data_ / "serverurl.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size() * 2));
  Launch();
  EXPECT_EQ(portal_support::Utf16ToUtf8(App()->PortalApp()->m_pPortalUrl), portal_.PortalUrl());
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  EXPECT_TRUE(fs::exists(data_ / "serverurl.txt"));

  unsetenv("LECTORIA_PORTAL");
  Restart();
  EXPECT_EQ(std::u16string(App()->PortalApp()->m_pPortalUrl), stored);
}

// The upgrade package has a ceiling too: an endless one fails (the program ends, as a failed
// mandatory upgrade does) and leaves no file; quitting in the middle of a download leaves none either.
TEST_F(StartupTest, UpgradeDownloadsLeaveNoPartialPackage) {
  portal_.SetReply("authenticate4", FixtureReply("authenticate4.upgrade"));
  portal_support::SetReplyCeilingForTest(64 * 1024);
  portal_tool::Reply endless;
  endless.resultCode = -1;
  endless.body = "MSCF";
  endless.faults.endless = true;
  endless.faults.noLength = true;
  portal_.SetReply("/update/Pagoro.cab", endless);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"发现新版本1.60"); }));
  TapLeftKey();
  ASSERT_TRUE(RunUntil([&] { return App() == nullptr; }));
  EXPECT_FALSE(fs::exists(data_ / "Pagoro.cab"));
  portal_support::SetReplyCeilingForTest(0);

  portal_tool::Reply slow;
  slow.resultCode = -1;
  slow.body = std::string(40000, 'x');
  slow.faults.stallMs = 5000;
  portal_.SetReply("/update/Pagoro.cab", slow);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"发现新版本1.60"); }));
  TapLeftKey();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"已下载 50%"); }));
  EXPECT_TRUE(fs::exists(data_ / "Pagoro.cab"));
  ShutdownMainWindow();
  EXPECT_FALSE(fs::exists(data_ / "Pagoro.cab"));
}

namespace {

// A home catalogue that fails under the quick tips shown after sign-on (an endless answer here): the
// failure box is drawn over the tips, so the user sees what takes the taps; answered, the tips return
// and close.
TEST_F(CatalogueStartTest, AFailureUnderTheQuickTipsIsShownOverThem) {
  portal_support::SetReplyCeilingForTest(64 * 1024);
  portal_tool::Reply endless;
  endless.body = "<Response>";
  endless.faults.endless = true;
  endless.faults.noLength = true;
  portal_.SetReply("getCatalogInfo", endless);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Shown(u"网络连接失败"); }));
  ASSERT_NE(App()->QuickTipsPopup(), nullptr);
  EXPECT_TRUE(App()->QuickTipsPopup()->IsVisible());
  CPtrArray overlays;
  EXPECT_EQ(App()->AppFrame()->CollectOverlays(&overlays), 0);
  overlays.RemoveAll();
  host::AdvanceClock(100);
  host::WriteLastFramePng(std::string(LECTORIA_BINARY_DIR) + "/shot_failure_over_tips.png");
  TapLeftKey();
  EXPECT_FALSE(App()->AppFrame()->IsMessageShown());
  EXPECT_EQ(App()->AppFrame()->CollectOverlays(&overlays), 1);
  overlays.RemoveAll();
  host::AdvanceClock(1000);
  auto* popup = static_cast<CPopupWindow*>(App()->QuickTipsPopup());
  CImageButton* done = popup->GetTipsPanel()->GetOptionRow()->GetButton();
  ASSERT_NE(done, nullptr);
  Tap(done->GetLeft() + done->GetWidth() / 2, done->GetTop() + done->GetHeight() / 2);
  EXPECT_EQ(App()->QuickTipsPopup(), nullptr);
  portal_support::SetReplyCeilingForTest(0);
}

}  // namespace
