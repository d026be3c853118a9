// The tab container (the settings body's two tabs: panels made on demand, switched by the tab bar,
// the tab listener told, the panels' own tab command) and the content page with one list panel.
#include <gtest/gtest.h>

#include <string>

#include "ui/controls/list_panel.h"
#include "ui/framework/root_view.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/tab_container.h"
#include "ui/ui_test_support.h"

namespace {

// Drives the tab view and its host pages with panels that write their calls to a shared log, then
// compares the log and the widget tree. The fixture registers MakeReading and MakeSystem as panel
// makers, so a panel the view creates is a RecordingPanel named after its tab. The tests feed page
// and tab bar events in and check which panel is current, attached and visible. g_log points to
// the running fixture's log and has to be set before a panel or listener writes to it.
EventLog* g_log = nullptr;

// Logs which of the two show calls arrived and with what value: ".with" when a panel is switched
// to, ".again" when its page is returned to. The destructor logs too, so the log must outlive the
// panels.
class RecordingPanel : public CListPanel {
 public:
  explicit RecordingPanel(std::string name) : name_(std::move(name)) {}
  ~RecordingPanel() override { g_log->Add(name_ + ".deleted"); }
  void OnListShownWith(intptr_t a, intptr_t) override { g_log->Add(name_ + ".with" + std::to_string(a)); }
  void OnListShown(intptr_t a) override { g_log->Add(name_ + ".again" + std::to_string(a)); }
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}

 private:
  std::string name_;
};

CListPanel* MakeReading(CAppFrame* frame) {
  auto* p = new RecordingPanel("reading");
  InitPanelWithDefaultFont(p, frame);
  return p;
}
CListPanel* MakeSystem(CAppFrame* frame) {
  auto* p = new RecordingPanel("system");
  InitPanelWithDefaultFont(p, frame);
  return p;
}

// Writes to the same log as the panels, so a test can check the order of panel and listener calls.
class RecordingTabListener : public ITabListener {
 public:
  int OnTabChanged(CWidget*, int key) override {
    g_log->Add("changed" + std::to_string(key));
    return 0;
  }
};

class PanelPage : public CPanelContentPage {
 public:
  explicit PanelPage(CPageManager* m) : CPanelContentPage(m) {}
  int OnKey(int, int) override { return 0; }
};

class HostPage : public CSubViewPage {
 public:
  explicit HostPage(CPageManager* m) : CSubViewPage(m) {}
  int OnKey(int, int) override { return 0; }
};

class TabContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    g_log = &log;
    SettingsPanelMakers().pfnCreateSettingsPanel = MakeReading;
    SettingsPanelMakers().pfnCreateUpdateReminderPanel = MakeSystem;
    frame = std::make_unique<TestFrame>();
    // Set before Start so that the page manager the views are built on is a root view.
    frame->makeManager = [](CAppFrame* f) -> CPageManager* { return CreateRootView(f); };
    ASSERT_TRUE(frame->Start());
  }
  void TearDown() override {
    // The frame goes first, while the makers and the log are still in place.
    frame.reset();
    SettingsPanelMakers() = tagSettingsPanelMakers();
    host::ResetMessageQueue();
  }
  std::unique_ptr<CSettingsTabView> MakeView() {
    auto view = std::make_unique<CSettingsTabView>(frame->GetPageManager());
    view->Create(frame.get(), 1);
    view->SetPosition(0, 30);
    view->SetSize(240, 260);
    return view;
  }
  static bool IsChild(CPageBase* page, CWidget* w) { return page->GetChildren()->Find(w) >= 0; }
  // first is the tab being left and second the tab picked, so Event(0, 0, 1) moves from key 0 to
  // key 1. Kind 0 switches tabs; the first test uses kind 1 for an event that must not.
  static tagCommandEvent Event(int kind, int first, int second) {
    tagCommandEvent e{};
    e.kind = static_cast<uint16_t>(kind);
    e.first = static_cast<int16_t>(first);
    e.second = static_cast<int16_t>(second);
    e.userFlag = 1;
    return e;
  }

  EventLog log;
  std::unique_ptr<TestFrame> frame;
};

TEST_F(TabContainerTest, TabBarSwitchesPanelsMadeOnDemandAndTellsTheListener) {
  auto view = MakeView();
  RecordingTabListener listener;
  view->SetTabListener(&listener);
  CTopTabBar* bar = view->GetTabBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetItemCount(), 2);
  EXPECT_EQ(std::u16string(view->GetTabTitle(1)), u"系统");
  EXPECT_EQ(view->FindPanel(1), nullptr);  // nothing made before it is shown

  // Showing the page makes the panel of key 0 and hands it the value 7.
  view->GetPageEvents()->OnPageShow(7, view.get());
  CListPanel* reading = view->FindPanel(0);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(view->GetCurrentPanel(), reading);
  EXPECT_TRUE(IsChild(view.get(), reading));
  EXPECT_EQ(reading->GetTop(), bar->GetBottom());
  EXPECT_EQ(reading->GetBottom(), view->GetBottom());
  EXPECT_EQ(std::u16string(view->GetPanelTitle(reading)), u"阅读");
  EXPECT_EQ(log.Joined(), "reading.with7");
  log.lines.clear();

  // The user picks "系统": the reading panel leaves, the system panel is made and shown.
  view->OnCommandEvent(bar, Event(0, 0, 1));
  CListPanel* system = view->FindPanel(1);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(view->GetCurrentPanel(), system);
  EXPECT_FALSE(IsChild(view.get(), reading));
  EXPECT_FALSE(reading->IsVisible());
  EXPECT_TRUE(IsChild(view.get(), system));
  // The panel is shown before the listener hears of it, and a switch by the tab bar passes it 0.
  EXPECT_EQ(log.Joined(), "system.with0,changed1");
  log.lines.clear();

  // Back to "阅读": the same panel returns, nothing new is made.
  view->OnCommandEvent(bar, Event(0, 1, 0));
  EXPECT_EQ(view->GetCurrentPanel(), reading);
  EXPECT_EQ(view->GetTabCount(), 2);
  EXPECT_FALSE(IsChild(view.get(), system));
  log.lines.clear();

  // Another kind of event switches nothing but still reaches the listener; other senders do not.
  view->OnCommandEvent(bar, Event(1, 0, 1));
  view->OnCommandEvent(nullptr, Event(1, 0, 1));
  EXPECT_EQ(view->GetCurrentPanel(), reading);
  // One entry for two events: the call with a null sender adds nothing.
  EXPECT_EQ(log.Joined(), "changed1");
  log.lines.clear();

  // A repeated key only renames its record; the bar keeps its two items.
  view->AddTab(u"阅读设置", 0);
  EXPECT_EQ(bar->GetItemCount(), 2);
  EXPECT_EQ(std::u16string(view->GetTabTitle(0)), u"阅读设置");

  // The system panel is detached at this point, so its deletion shows that the view owns its
  // panels whether or not they are children.
  view.reset();
  EXPECT_NE(log.Joined().find("reading.deleted"), std::string::npos);
  EXPECT_NE(log.Joined().find("system.deleted"), std::string::npos);
}

TEST_F(TabContainerTest, PanelTabCommandNeedsAFocusedCurrentPanel) {
  auto view = MakeView();
  EXPECT_EQ(view->OnTabCommand(0, 3), 0);  // no panel for the key yet
  view->GetPageEvents()->OnPageShow(0, view.get());
  view->OnCommandEvent(view->GetTabBar(), Event(0, 0, 1));
  view->OnCommandEvent(view->GetTabBar(), Event(0, 1, 0));
  CListPanel* reading = view->FindPanel(0);
  CListPanel* system = view->FindPanel(1);
  log.lines.clear();

  // It is the current panel's focus that counts, not that of the panel asked for: without it the
  // command returns 0 and changes nothing.
  reading->SetFocus(0);
  EXPECT_EQ(view->OnTabCommand(1, 3), 0);
  EXPECT_EQ(view->GetCurrentPanel(), reading);
  reading->SetFocus(1);
  EXPECT_NE(view->OnTabCommand(1, 3), 0);
  EXPECT_EQ(view->GetCurrentPanel(), system);
  EXPECT_TRUE(IsChild(view.get(), system));
  EXPECT_FALSE(IsChild(view.get(), reading));
  // The command's second argument, 3, reaches the panel through OnListShownWith, even though the
  // panel was already made and shown before.
  EXPECT_EQ(log.Joined(), "system.with3");

  // Hidden and returned to, the container brings back its current panel.
  view->GetPageEvents()->OnPageHide();
  EXPECT_FALSE(IsChild(view.get(), system));
  view->GetPageEvents()->OnPageReturn(nullptr, 4);
  EXPECT_TRUE(IsChild(view.get(), system));
  EXPECT_TRUE(system->IsVisible());
  EXPECT_NE(log.Joined().find("system.again4"), std::string::npos);
  // The tabs have keys 0 and 1, so there is no panel to make for key 2.
  EXPECT_EQ(view->MakePanel(2, nullptr), nullptr);

  // A sub-view page hosting the container passes on its tab bar's top and its panels.
  HostPage host(frame->GetPageManager());
  EXPECT_EQ(host.GetViewValue(), 0);
  EXPECT_EQ(host.FindViewPanel(1), nullptr);
  // The unique_ptr lets go first, so it does not delete a view the host now holds.
  CSettingsTabView* raw = view.release();
  host.SetSubView(raw);
  EXPECT_EQ(host.GetViewValue(), raw->GetTabBar()->GetTop());
  EXPECT_EQ(host.FindViewPanel(1), system);
}

TEST_F(TabContainerTest, PanelContentPageAttachesDetachesAndOwnsItsPanel) {
  {
    // The inner scope destroys the page before the last check, which can then see that the page
    // deleted its panel.
    PanelPage page(frame->GetPageManager());
    page.Create(frame.get(), 1);
    page.SetSize(240, 320);
    auto* panel = new RecordingPanel("panel");
    page.SetPanel(panel);
    page.PlaceInnerView();
    EXPECT_EQ(panel->GetFrame(), frame.get());
    const int top = page.GetTitleBar() ? page.GetTitleBar()->GetBottom() : page.GetTop();
    EXPECT_EQ(panel->GetTop(), top);
    EXPECT_EQ(panel->GetBottom(), page.GetBottom());
    EXPECT_NE(panel->GetList(), nullptr);

    page.AttachInnerView(9);
    EXPECT_TRUE(IsChild(&page, panel));
    EXPECT_TRUE(panel->IsVisible());
    page.DetachInnerView(0);
    EXPECT_FALSE(IsChild(&page, panel));
    EXPECT_FALSE(panel->IsVisible());
    page.OnReturnHook(2);
    EXPECT_TRUE(IsChild(&page, panel));
    // Placing and detaching log nothing: only the attach with 9 and the return with 2 reach the
    // panel.
    EXPECT_EQ(log.Joined(), "panel.with9,panel.again2");
  }
  EXPECT_EQ(log.lines.back(), "panel.deleted");
}

}  // namespace
