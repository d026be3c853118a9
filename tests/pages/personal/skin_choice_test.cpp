// Skin download and deletion on the running program against the local portal: the offered skins
// reach the skin choice page, a package arrives (also gzip-encoded and over a redirect, which starts
// again from byte 0), installs and lands in "NewSkins.xml"; no room, a hostile list and a slow
// transfer cancelled by the person.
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
#include "pages/personal/settings_panels.h"
#include "pages/personal/skin_choice_page.h"
#include "platform/screen_metrics.h"
#include "portal/portal_support.h"
#include "support/temp_device_root.h"
#include "tools/portal/local_portal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_base.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"

namespace fs = std::filesystem;

namespace {

// A bare page that leaves every key unhandled. It lets the program land somewhere after starting
// without building the real book pages.
class StubPage : public CPageBase {
 public:
  explicit StubPage(CPageManager* m) : CPageBase(m) {}
  int OnKey(int, int) override { return 0; }
};
// The last argument is ignored, so one maker serves both landing pages.
CContainerWidget* MakeStub(CAppFrame* frame, CRootView* view, int) {
  auto* page = new StubPage(view);
  page->LoadSkin(frame);
  return page;
}

// Reads the file as raw bytes, so line ends compare exactly. A missing file gives an empty string
// and shows up as a failed comparison.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Claims 1000 free bytes for any path, too few for the offered package.
int64_t NoRoom(const char16_t*) { return 1000; }

// Gives each test its own device folder, skins and portal, then drives the real program against
// them. SetUp prepares everything without starting the program, so a test can still change the
// skin list or the portal's answers before it calls Launch.
class SkinChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::path(root_.path()) / "Program Files" / "Pagoro" / "Lectoria";
    fs::create_directories(data_);
    // The skins are copied so that a test can install and delete in its own folder without
    // changing those of the build.
    fs::copy(fs::path(LECTORIA_BINARY_DIR) / "skins", data_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    skins_ = data_ / "Skins_240_320";
    portal_.SetSkinOffer(LECTORIA_SKIN_OFFER_DIR, 240, 320);
    // The address is read after the portal has started, and put in the environment before the
    // program starts and looks for its portal.
    ASSERT_GT(portal_.Start(), 0);
    setenv("LECTORIA_PORTAL", portal_.BaseUrl().c_str(), 1);
    CRootView::ResetCreators();
    // These are the two pages the program lands on: the book channel when signed in, the
    // downloaded books when signed out. All others keep their real creators.
    CRootView::SetCreator(EPage_BookChannel, MakeStub);
    CRootView::SetCreator(EPage_DownloadedBooks, MakeStub);
    g_pfnSettingsFreeSpace = nullptr;
  }
  void TearDown() override {
    // The program goes down first, while the portal it talks to and the virtual clock still exist;
    // only then are the queue, clock and portal put back.
    ShutdownMainWindow();
    host::ResetMessageQueue();
    host::UseRealClock();
    portal_.Stop();
    unsetenv("LECTORIA_PORTAL");
    CRootView::ResetCreators();
    g_pfnSettingsFreeSpace = nullptr;
  }
  void Launch() {
    host::ResetMessageQueue();
    // The virtual clock has to be in place before the program starts, so that the timers it sets
    // run on the time that RunUntil moves.
    host::UseVirtualClock();
    tagEntryOptions options;
    ASSERT_EQ(InitInstance(options, nullptr), 1);
    // Reaching the book channel shows that signing in went through; a signed-out start lands
    // elsewhere and would run into the time limit.
    ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
    App()->ClosePopup(0, 0);
  }
  IReaderServices* App() { return GetReaderServices(); }
  // Gives -1 when there is no program or no current page, so it can be polled while the program is
  // still starting.
  int CurrentId() {
    CContainerWidget* p = App() ? App()->AppFrame()->GetPageManager()->GetCurrentPage() : nullptr;
    return p ? p->GetPageId() : -1;
  }
  // Works with two clocks. The limit is real time, while each round moves the virtual clock by 100
  // ms and then sleeps 2 ms, which gives the transfer and portal threads a chance to work. Timers
  // thus run off much faster than real time. The clock moves before the condition is tested, so
  // even a condition already true sees one step.
  bool RunUntil(const std::function<bool()>& done, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      host::AdvanceClock(100);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::u16string BoxText() {
    // Empty while no message is shown, so waiting for a certain text simply goes on until it
    // appears.
    const char16_t* t = App() && App()->AppFrame()->IsMessageShown() ? App()->GetMessageText() : nullptr;
    return t ? t : u"";
  }
  // Settings, "更多..." in the theme drop-down, and the skin choice page that the portal's list opens.
  CMoreSkinsPanel* OpenSkinChoice() {
    App()->AppFrame()->GetPageManager()->ShowPage(EPage_Settings, -1, 0, 0);
    host::AdvanceClock(100);
    auto* page = static_cast<CSettingsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
    auto* reading = static_cast<CSettingsPanel*>(page->GetTabView()->FindPanel(0));
    EXPECT_NE(reading, nullptr);
    if (!reading) return nullptr;
    // "更多..." is the last entry however many skins are listed, so its index is the item count less
    // one.
    reading->OnSettingChanged(reading->GetThemeRow(), reading->GetThemeRow()->GetItemCount() - 1);
    EXPECT_TRUE(RunUntil([&] { return CurrentId() == EPage_MoreSkins; }));
    auto* skinsPage = static_cast<CMoreSkinsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
    // The expectation above does not stop the helper, so the page is checked again before its
    // panel is used; the callers assert on the null.
    return CurrentId() == EPage_MoreSkins ? skinsPage->GetSkinsPanel() : nullptr;
  }
  // Finds a row by the skin's shown name, null if there is none. The pointer is used across
  // downloads in these tests, so a row is expected to live on when its skin is installed or
  // deleted.
  CSkinRow* Row(CMoreSkinsPanel* panel, const std::u16string& name) {
    for (int i = 0; i < panel->GetList()->GetItemCount(); ++i) {
      auto* row = static_cast<CSkinRow*>(panel->GetList()->GetItem(i));
      if (row && row->m_name == name) return row;
    }
    return nullptr;
  }
  size_t PackageRequests(const std::string& path) {
    size_t n = 0;
    // Counts only exact paths, so a redirected download shows as one request for each of its two
    // addresses.
    for (const auto& e : portal_.Journal())
      if (e.path == path) ++n;
    return n;
  }

  testsupport::TempDeviceRoot root_;
  fs::path data_, skins_;
  portal_tool::LocalPortal portal_;
};

}  // namespace

TEST_F(SkinChoiceTest, OfferedSkinDownloadsInstallsAndIsListedFirst) {
  Launch();
  CMoreSkinsPanel* panel = OpenSkinChoice();
  ASSERT_NE(panel, nullptr);
  CSkinRow* jade = Row(panel, u"青竹");
  ASSERT_NE(jade, nullptr);
  EXPECT_EQ(jade->m_bInstalled, 0);
  EXPECT_EQ(Row(panel, u"默认")->m_bInstalled, 1);
  EXPECT_EQ(Row(panel, u"不是皮肤"), nullptr);

  jade->OnDialogResult(nullptr, 0);  // "确定下载?" answered
  // The installed mark is waited for first, because the transfer goes on in the background and the
  // folders are only settled once it is set.
  ASSERT_TRUE(RunUntil([&] { return jade->m_bInstalled == 1; }));
  EXPECT_TRUE(fs::exists(skins_ / "skin3" / "SkinsConfig_240_320.xml"));
  // The package is worked on under a ".tmp" name, which must be gone after success just as after a
  // failure.
  EXPECT_FALSE(fs::exists(skins_ / "skin3.tmp"));
  std::string list = Bytes(skins_ / "NewSkins.xml");
  // The file is compared byte for byte, with its line ends in the order "\n\r". The folder name is
  // "skin" and the ID, so ID 3 gives "skin3".
  EXPECT_EQ(list, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\r<SkinSettings>\n\r<Skins>\n\r"
                  "<Skinitem ID=\"3\" Title=\"青竹\" Path=\"skin3\" url=\"" +
                      portal_.BaseUrl() + "/skins/jade.skn\"/>\n\r</Skins>\n\r</SkinSettings>");

  // The second one goes in front; with a downloaded skin current, the stored index follows it.
  App()->Settings()->m_nSkinIndex = 2;  // 默认, 夜间, then 青竹
  CSkinRow* amber = Row(panel, u"暖阳");
  amber->OnDialogResult(nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return amber->m_bInstalled == 1; }));
  // The stored index counts the two built-in skins first and then the downloaded ones. 青竹 stood at
  // 2; 暖阳 goes in front of it and takes 2, so the index moves to 3 to keep pointing at the same
  // skin.
  EXPECT_EQ(App()->Settings()->m_nSkinIndex, 3);
  EXPECT_EQ(std::u16string(App()->Skins()->GetSkinTitle(1, 1)), u"青竹");

  // Deleting the skin before the current one moves the index down; deleting the current one
  // falls back to the first skin.
  amber->OnDialogResult(nullptr, 0);  // "确定删除?"
  EXPECT_FALSE(fs::exists(skins_ / "skin4"));
  // With 暖阳 gone from index 2, 青竹 slides back from 3 to 2 and remains the current skin.
  EXPECT_EQ(App()->Settings()->m_nSkinIndex, 2);
  jade->OnDialogResult(nullptr, 0);
  EXPECT_EQ(App()->Settings()->m_nSkinIndex, 0);
  // Falling back is only useful while the first skin is there, so its folder must have survived
  // both deletions.
  EXPECT_TRUE(fs::exists(skins_ / "default"));

  // Back on the settings page the theme drop-down is built again from the lists.
  App()->AppFrame()->HideMessage();
  App()->AppFrame()->GetPageManager()->GoBack(0);
  host::AdvanceClock(100);
  ASSERT_EQ(CurrentId(), EPage_Settings);
  auto* page = static_cast<CSettingsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
  auto* reading = static_cast<CSettingsPanel*>(page->GetTabView()->FindPanel(0));
  EXPECT_EQ(reading->GetThemeRow()->GetItemCount(), 3);  // 默认, 夜间, 更多...
}

// The list opens with an empty band of the header height, its separator two thirds down.
TEST_F(SkinChoiceTest, TheHeaderBandIsTheHeaderHeightOfTheScreen) {
  Launch();
  CMoreSkinsPanel* panel = OpenSkinChoice();
  ASSERT_NE(panel, nullptr);
  auto* header = static_cast<CSkinRow*>(panel->GetList()->GetItem(0));
  ASSERT_TRUE(header->m_bHeader);
  EXPECT_EQ(header->GetHeight(), 50);
  // The first real row starts where the band ends, so the height is used in the layout and not
  // merely reported.
  EXPECT_EQ(panel->GetList()->GetItem(1)->m_nTop, 50);
  // In these sizes the shorter side tells the two bands apart: 240 and 320 give 50, 480 gives 100.
  // Turning the screen therefore does not change the band, as 320x240 and 800x480 show.
  const struct {
    int w, h, band;
  } sizes[] = {{240, 320, 50}, {320, 240, 50}, {320, 480, 50}, {480, 640, 100}, {480, 800, 100}, {800, 480, 100}};
  for (const auto& s : sizes) {
    InitScreenMetrics(s.w, s.h);
    // Measuring again after the metrics change must follow the new screen and not a height
    // remembered from the first layout.
    EXPECT_EQ(header->MeasureHeight(s.w), s.band) << s.w << "x" << s.h;
  }
  // The metrics are shared by the whole process, so the size the other tests expect is put back.
  InitScreenMetrics(240, 320);
}

TEST_F(SkinChoiceTest, ThePagesCommandActsOnTheSelectedSkinWithoutAsking) {
  Launch();
  CMoreSkinsPanel* panel = OpenSkinChoice();
  ASSERT_NE(panel, nullptr);
  auto* page = static_cast<CMoreSkinsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
  // Nothing selected (the header): nothing happens.
  page->HookC();
  EXPECT_EQ(PackageRequests("/skins/jade.skn"), 0u);
  int jade = -1;
  // The list position is searched for, because SelectIndex counts every row and the header already
  // takes position 0.
  for (int i = 0; i < panel->GetList()->GetItemCount(); ++i)
    if (static_cast<CSkinRow*>(panel->GetList()->GetItem(i))->m_name == u"青竹") jade = i;
  ASSERT_GE(jade, 0);
  panel->GetList()->SelectIndex(jade);
  // The command starts the download straight away; no dialog result is given here, unlike in the
  // tests that go through the row.
  page->HookC();
  CSkinRow* row = Row(panel, u"青竹");
  ASSERT_TRUE(RunUntil([&] { return row->m_bInstalled == 1; }));
  EXPECT_EQ(PackageRequests("/skins/jade.skn"), 1u);
  // Again: the installed skin is deleted.
  App()->AppFrame()->HideMessage();
  page->HookC();
  // The row object stays in the list and merely loses its mark, so the skin can be downloaded
  // again.
  EXPECT_EQ(row->m_bInstalled, 0);
  EXPECT_FALSE(fs::exists(skins_ / "skin3"));
}

TEST_F(SkinChoiceTest, GzipPackageOverARedirectStartsAgainFromZero) {
  Launch();
  CMoreSkinsPanel* panel = OpenSkinChoice();
  ASSERT_NE(panel, nullptr);
  portal_tool::Reply zipped;
  zipped.resultCode = -1;
  zipped.gzip = true;
  // The body is the real package, so installing it can only work if the gzip coding is undone
  // first.
  zipped.body = Bytes(fs::path(LECTORIA_SKIN_OFFER_DIR) / "Skins_240_320" / "jade.skn");
  // A recognisable cookie value, looked for in the portal session at the end.
  zipped.headers.emplace_back("Set-Cookie", "JSESSIONID=fromthepackagehost");
  portal_.SetReply("/skins/moved.skn", zipped);
  portal_tool::Faults redirect;
  redirect.redirectTo = portal_.BaseUrl() + "/skins/moved.skn";
  // The redirect is queued only once the skin page is open, so the package request meets it and
  // not the request for the list.
  portal_.PushFaults(redirect);
  // From here the journal holds only the package transfer, which lets the loop below check every
  // entry for a Range header.
  portal_.ClearJournal();
  CSkinRow* jade = Row(panel, u"青竹");
  jade->OnDialogResult(nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return jade->m_bInstalled == 1; }));
  EXPECT_EQ(PackageRequests("/skins/jade.skn"), 1u);
  ASSERT_EQ(PackageRequests("/skins/moved.skn"), 1u);
  // A Range header on the second address would mean the transfer tried to carry on from bytes
  // received at the first one.
  for (const auto& e : portal_.Journal()) EXPECT_FALSE(e.HasHeader("Range")) << e.path;
  EXPECT_TRUE(fs::exists(skins_ / "skin3" / "SkinsConfig_240_320.xml"));
  // A package host's cookie never reaches the portal session.
  EXPECT_EQ(portal_support::Utf16ToUtf8(App()->PortalApp()->m_szCookie).find("fromthepackagehost"), std::string::npos);
}

TEST_F(SkinChoiceTest, FailuresLeaveTheListAndIndexAlone) {
  Launch();
  CMoreSkinsPanel* panel = OpenSkinChoice();
  ASSERT_NE(panel, nullptr);
  CSkinRow* jade = Row(panel, u"青竹");

  // No room: the transfer stops and nothing lands.
  g_pfnSettingsFreeSpace = NoRoom;
  jade->OnDialogResult(nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return BoxText() == u"存储空间不足"; }));
  EXPECT_EQ(jade->m_bInstalled, 0);
  EXPECT_FALSE(fs::exists(skins_ / "NewSkins.xml"));
  // Neither the list nor the working copy may remain, or a later start would find a skin that was
  // never installed.
  EXPECT_FALSE(fs::exists(skins_ / "skin3.tmp"));
  g_pfnSettingsFreeSpace = nullptr;

  // A package that is not one: "下载成功" is not claimed, nothing is listed.
  portal_tool::Reply junk;
  junk.resultCode = -1;
  // 4000 bytes arrive without any transfer error, so it is the installation that has to notice
  // they are no package.
  junk.body = std::string(4000, 'x');
  portal_.SetReply("/skins/jade.skn", junk);
  jade->OnDialogResult(nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return BoxText() == u"主题安装失败"; }));
  EXPECT_EQ(jade->m_bInstalled, 0);
  EXPECT_FALSE(fs::exists(skins_ / "NewSkins.xml"));

  // A redirect to an address that is not http or https is refused.
  portal_.ClearReplies();
  portal_tool::Faults away;
  away.redirectTo = "ftp://127.0.0.1/skins/jade.skn";
  portal_.PushFaults(away);
  jade->OnDialogResult(nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return BoxText() == u"网络异常,请稍后重试"; }));
  EXPECT_EQ(jade->m_bInstalled, 0);

  // A slow transfer cancelled by the person stops within a second.
  portal_tool::Faults slow;
  // The stall of 15 seconds is far beyond the one second allowed below, so a quick end can only
  // come from the cancellation.
  slow.stallMs = 15000;
  portal_.PushFaults(slow);
  jade->OnDialogResult(nullptr, 0);
  // The progress text with "K/" proves that the transfer is under way; cancelling earlier would
  // not test stopping it.
  ASSERT_TRUE(RunUntil([&] { return BoxText().find(u"K/") != std::u16string::npos; }));
  auto start = std::chrono::steady_clock::now();
  // Cancelling goes to the panel, which runs the transfer, and not to the row that asked for it.
  panel->OnDialogResult(nullptr, 2);
  ASSERT_TRUE(RunUntil([&] { return panel->m_bActive == 0 && !App()->AppFrame()->IsMessageShown(); }, 5));
  // Measured on the real clock, since the virtual one runs ahead in RunUntil. The 5 second limit
  // above only keeps a hanging transfer from blocking the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(fs::exists(skins_ / "skin3.tmp"));
}

TEST_F(SkinChoiceTest, HostileNamesAreEscapedAndOnlySkinFoldersAreDeleted) {
  Launch();
  CMoreSkinsPanel* panel = OpenSkinChoice();
  ASSERT_NE(panel, nullptr);
  // A name with the characters that would break the file, round-tripped through the skin manager.
  CSkinRow hostile(App()->AppFrame(), panel, nullptr, 7, u"a\" Path=\"..\\default<&>", u"http://x/\"y", 0);
  ASSERT_EQ(panel->WriteSkinList(&hostile, -1), 1);
  std::string list = Bytes(skins_ / "NewSkins.xml");
  // Quotes, angle brackets and the ampersand are written as entities, and the folder comes from
  // the ID, so the name has no say in the path.
  EXPECT_NE(list.find("Title=\"a&quot; Path=&quot;..\\default&lt;&amp;&gt;\" Path=\"skin7\""), std::string::npos)
      << list;
  CSkinManager* skins = App()->Skins();
  std::u16string listPath = std::u16string(skins->GetSkinsRoot()) + u"\\NewSkins.xml";
  skins->LoadSkinList(listPath.c_str(), 1, 1);
  ASSERT_EQ(skins->GetSkinCount(1), 1);
  // Reading back must undo the escaping exactly: the whole text is the title again and the path is
  // still "skin7".
  EXPECT_EQ(std::u16string(skins->GetSkinTitle(0, 1)), u"a\" Path=\"..\\default<&>");
  EXPECT_EQ(std::u16string(skins->GetSkinPath(0, 1)), u"skin7");

  // A list entry whose Path is not "skin" and digits is never deleted.
  std::ofstream(skins_ / "NewSkins.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\r<SkinSettings>\n\r<Skins>\n\r"
         "<Skinitem ID=\"5\" Title=\"坏\" Path=\"default\" url=\"\"/>\n\r</Skins>\n\r</SkinSettings>";
  skins->LoadSkinList(listPath.c_str(), 1, 1);
  ASSERT_EQ(skins->GetSkinCount(1), 1);
  CSkinRow bad(App()->AppFrame(), panel, nullptr, 5, u"坏", u"http://x/", 1);
  // The entry is taken off the list even though its folder is left alone, so a bad entry can be
  // got rid of without touching the built-in skin it names.
  panel->DeleteSkin(&bad);
  EXPECT_TRUE(fs::exists(skins_ / "default" / "SkinsConfig_240_320.xml"));
  EXPECT_EQ(skins->GetSkinCount(1), 0);

  // The name must be "skin" in lower case and then digits, with nothing after them. "skin" lacks
  // the digits, "skins" has a letter instead, and "skin1\.." would lead out of the folder.
  EXPECT_EQ(IsDownloadedSkinFolder(u"skin12"), 1);
  for (const char16_t* p : {u"skin", u"skins", u"skin1\\..", u"Skin1", u"", u"..\\skin1"})
    EXPECT_EQ(IsDownloadedSkinFolder(p), 0);
}

TEST_F(SkinChoiceTest, ThemeListedButMissingIsAskedDownloadedAppliedAndWrittenAtOnce) {
  // A downloaded skin whose folder is gone: the reading tab offers it, asks, and fetches it again.
  std::ofstream(skins_ / "NewSkins.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\r<SkinSettings>\n\r<Skins>\n\r"
         "<Skinitem ID=\"3\" Title=\"青竹\" Path=\"skin3\" url=\"{{url}}\"/>\n\r</Skins>\n\r</SkinSettings>";
  {
    std::string text = Bytes(skins_ / "NewSkins.xml");
    // The portal's address is known only at run time, so the 7 characters of "{{url}}" are
    // replaced by it here.
    text.replace(text.find("{{url}}"), 7, portal_.BaseUrl() + "/skins/jade.skn");
    std::ofstream(skins_ / "NewSkins.xml", std::ios::binary) << text;
  }
  Launch();
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_Settings, -1, 0, 0);
  host::AdvanceClock(100);
  auto* page = static_cast<CSettingsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
  auto* reading = static_cast<CSettingsPanel*>(page->GetTabView()->FindPanel(0));
  ASSERT_NE(reading, nullptr);
  CSettingComboRow* theme = reading->GetThemeRow();
  ASSERT_EQ(theme->GetItemCount(), 4);  // 默认, 夜间, 青竹, 更多...
  EXPECT_EQ(std::u16string(theme->GetCombo()->GetItemText(2)), u"青竹");

  // "否" puts the drop-down and the stored index back on the current skin.
  reading->OnSettingChanged(theme, 2);
  EXPECT_EQ(BoxText(), u"您选择的主题不存在,是否从网络上下载?");
  reading->OnDialogResult(nullptr, 2);
  EXPECT_EQ(App()->Settings()->m_nSkinIndex, 0);
  EXPECT_EQ(theme->GetSelection(), 0);

  // "是": downloaded, installed, applied, and the record written at once.
  fs::remove(data_ / "userinfo.txt");
  // The refusal put the drop-down back on the first skin, so the entry is selected again before
  // the handler is told.
  theme->Select(2);
  reading->OnSettingChanged(theme, 2);
  reading->OnDialogResult(nullptr, 0);
  EXPECT_EQ(reading->GetPackageKind(), EPkg_Skin);
  // The kind returns to none only after installing, so the skin is expected to be in place and
  // applied from here on.
  ASSERT_TRUE(RunUntil([&] { return reading->GetPackageKind() == EPkg_None; }));
  EXPECT_TRUE(fs::exists(skins_ / "skin3" / "SkinsConfig_240_320.xml"));
  EXPECT_EQ(App()->Skins()->GetCurrentIndex(), 2);
  std::string saved = Bytes(data_ / "userinfo.txt");
  // The size is asserted before a single byte is picked out, so a missing or cut-off record stops
  // the test here.
  ASSERT_GE(saved.size(), 8u);
  EXPECT_EQ(saved[4], '2');  // line 1, the skin index
  EXPECT_FALSE(fs::exists(skins_ / "skin3.tmp"));
  App()->AppFrame()->HideMessage();
  host::AdvanceClock(3500);
  host::WriteBackBufferPng(std::string(LECTORIA_BINARY_DIR) + "/test-dumps/settings-jade-240x320.png");
}

TEST_F(SkinChoiceTest, SignedOutMoreShowsTheLimitAndKeepsTheTheme) {
  portal_tool::Reply nouser;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "authenticate4.nouser", &nouser));
  // The answer has to be set before the program starts, since signing in is part of starting.
  portal_.SetReply("authenticate4", nouser);
  host::ResetMessageQueue();
  host::UseVirtualClock();
  tagEntryOptions options;
  // The steps of Launch are repeated here because Launch waits for the book channel, which a
  // signed-out start does not open.
  ASSERT_EQ(InitInstance(options, nullptr), 1);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }));
  ASSERT_EQ(App()->PortalApp()->IsLoggedIn(), 0);
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_Settings, -1, 0, 0);
  host::AdvanceClock(100);
  auto* page = static_cast<CSettingsPage*>(App()->AppFrame()->GetPageManager()->GetCurrentPage());
  auto* reading = static_cast<CSettingsPanel*>(page->GetTabView()->FindPanel(0));
  ASSERT_NE(reading, nullptr);
  CSettingComboRow* theme = reading->GetThemeRow();
  portal_.ClearJournal();
  reading->OnSettingChanged(theme, theme->GetItemCount() - 1);
  EXPECT_EQ(BoxText(), u"离线模式功能受限");
  EXPECT_EQ(theme->GetSelection(), 0);
  EXPECT_EQ(App()->Settings()->m_nSkinIndex, 0);
  // The clock is moved on so that a request raised a little later would also be caught; none of
  // any kind may go out.
  host::AdvanceClock(200);
  EXPECT_EQ(portal_.RequestCount(), 0u);
  // The system tab: reminder buttons and "检查更新" are disabled while signed out.
  tagCommandEvent e{};
  // The event's second value picks the tab, so the system tab is opened before its panel is looked
  // up.
  e.second = 1;
  page->GetTabView()->OnCommandEvent(nullptr, e);
  auto* system = static_cast<CUpdateReminderPanel*>(page->GetTabView()->FindPanel(1));
  ASSERT_NE(system, nullptr);
  EXPECT_FALSE(system->m_pReminderRow->GetOption(0)->IsPenEnabled());
  EXPECT_FALSE(system->m_pButtonRow->GetButton(1)->IsPenEnabled());
}
