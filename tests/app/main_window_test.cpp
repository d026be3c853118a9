// The main window on the headless screen: which messages tick the frame and copy the back buffer to
// the screen, activation with its catch-up tick, the input block, the key table and pen coordinates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/main_window.h"
#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/paths.h"
#include "platform/pal.h"

namespace {

// One PostEvent call as the application received it. Equality compares all three fields, so a list
// of expected events also checks the arguments and, as a vector, the order.
struct Event {
  int code;
  intptr_t a, b;
  bool operator==(const Event& o) const { return code == o.code && a == o.a && b == o.b; }
};

// Lets a failed comparison print the events as numbers. It has to stay in the namespace of Event,
// where argument-dependent lookup from gtest finds it.
std::ostream& operator<<(std::ostream& os, const Event& e) { return os << "{" << e.code << "," << e.a << "," << e.b << "}"; }

// An application object that records what the window procedure hands it; the test decides whether
// its frame timer runs.
class RecordingApp : public IMainApp {
 public:
  // The newest object, set by Create. The tests reach the application through it, because the
  // window code calls the factory itself.
  static RecordingApp* last;
  static IMainApp* Create(host::Window*, void*, void*, void*, int, int, int depth, intptr_t) {
    last = new RecordingApp;
    last->depth = depth;
    return last;
  }
  ~RecordingApp() override {
    // Only the newest object clears the pointer, so deleting an older one after its successor was
    // created leaves the successor reachable.
    if (last == this) last = nullptr;
  }
  int PostEvent(int code, intptr_t a, intptr_t b) override {
    events.push_back({code, a, b});
    return 0;
  }
  void OpenCommandLine(const char16_t* text) override { commandLine = text; }
  // Records the interval and sets no real timer, so ticks in a test come from messages or from
  // timers the test sets itself.
  void Start(int interval) override {
    stopped = 0;
    startInterval = interval;
  }
  void Pause() override {
    stopped = 1;
    ++pauses;
  }
  int IsTimerStopped() override { return stopped; }

  std::vector<Event> events;
  std::u16string commandLine;
  // A new object counts as idle until Start is called.
  int stopped = 1, startInterval = 0, pauses = 0, depth = 0;
};
RecordingApp* RecordingApp::last = nullptr;

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    host::ResetMessageQueue();
    host::UseVirtualClock();
    // mkdtemp writes the generated name into its argument, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/lectoria-entry-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    host::SetDeviceRoot(root_);
    // Has to precede InitInstance, whose start-up creates the application that the fixture then
    // picks up from RecordingApp::last.
    SetMainAppFactory(&RecordingApp::Create);
    tagEntryOptions options;
    ASSERT_EQ(InitInstance(options, u"open 42"), 1);
    app_ = RecordingApp::last;
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    // The window goes first, while its device root still exists; the directory is deleted only
    // after the root was reset.
    ShutdownMainWindow();
    SetMainAppFactory(nullptr);
    host::ResetMessageQueue();
    host::SetDeviceRoot("");
    std::filesystem::remove_all(root_);
  }
  // Posts a message, runs the loop over it and reports what reached the application and how many
  // copies to the screen were made.
  void Run(uint32_t msg, host::WPARAM w, host::LPARAM l) {
    // Clearing comes before the post, so the list holds this message's events only. After the pump
    // app_ isn't touched again, since EMsg_RecreateApp may have replaced the object it points to.
    app_->events.clear();
    uint64_t before = host::PresentCount();
    host::PostMessage(g_mainWnd.hWnd, msg, w, l);
    PumpMessages();
    blits_ = host::PresentCount() - before;
  }
  std::string root_;
  RecordingApp* app_ = nullptr;
  uint64_t blits_ = 0;
};

const Event kTick{EFrame_Timer, ETimer_FrameTick, 0};

}  // namespace

// Looks at what SetUp left behind. The copy count is absolute here, not a difference as in Run, so
// it must start from zero for this window.
TEST_F(MainWindowTest, StartUpStartsTheFrameTimerTicksOnceAndCopies) {
  EXPECT_EQ(app_->depth, 16);
  EXPECT_EQ(app_->startInterval, 100);
  EXPECT_EQ(app_->commandLine, u"open 42");
  EXPECT_EQ(app_->events, std::vector<Event>{kTick});
  EXPECT_EQ(host::PresentCount(), 1u);
  // The back buffer starts white and is what the screen shows.
  ASSERT_FALSE(host::LastPresentedFrame().empty());
  EXPECT_EQ(host::LastPresentedFrame()[0], 0xFFFF);
  EXPECT_EQ(host::LastPresentedFrame().back(), 0xFFFF);
}

// Each row sets its own timer and foreground state, so rows don't depend on each other. An idle
// application gets a tick and a copy right after an input: VK_UP gives key code 1, then kTick,
// then one copy. With the timer running, the input is only handed over and the copy is left to the
// next tick. Refresh with 1 ticks even then, but not in the background.
TEST_F(MainWindowTest, RedrawRules) {
  struct Case {
    const char* name;
    bool timerRunning, foreground;
    uint32_t msg;
    host::WPARAM w;
    host::LPARAM l;
    std::vector<Event> events;
    uint64_t blits;
  } cases[] = {
      {"key, idle", false, true, host::WM_KEYDOWN, host::VK_UP, 0, {{EFrame_KeyDown, 1, 0}, kTick}, 1},
      {"key, ticking", true, true, host::WM_KEYUP, host::VK_UP, 0, {{EFrame_KeyUp, 1, 0}}, 0},
      {"key not in table", false, true, host::WM_KEYDOWN, 2, 0, {}, 0},
      {"pen, idle", false, true, host::WM_LBUTTONDOWN, 0, host::MakePointParam(10, 20), {{EFrame_PenDown, 10, 20}, kTick}, 1},
      {"pen, ticking", true, true, host::WM_LBUTTONUP, 0, host::MakePointParam(10, 20), {{EFrame_PenUp, 10, 20}}, 0},
      {"pen move", true, true, host::WM_MOUSEMOVE, 0, host::MakePointParam(300, 500), {{EFrame_PenMove, 300, 500}}, 0},
      {"refresh 0, idle", false, true, EMsg_Refresh, 0, 0, {kTick}, 1},
      {"refresh 0, ticking", true, true, EMsg_Refresh, 0, 0, {}, 0},
      {"refresh 1, ticking", true, true, EMsg_Refresh, 1, 0, {kTick}, 1},
      {"refresh 1, idle", false, true, EMsg_Refresh, 1, 0, {kTick}, 1},
      {"refresh 1, background", true, false, EMsg_Refresh, 1, 0, {}, 0},
      {"refresh 0, background idle", false, false, EMsg_Refresh, 0, 0, {}, 0},
      {"repaint", true, true, EMsg_Repaint, 0, 0, {{EFrame_Repaint, 0, 0}}, 1},
      {"paint", true, true, host::WM_PAINT, 0, 0, {}, 1},
      {"copy data", false, true, host::WM_COPYDATA, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set directly, because a WM_ACTIVATE would add events of its own.
    g_mainWnd.bForeground = c.foreground ? 1 : 0;
    app_->stopped = c.timerRunning ? 0 : 1;
    Run(c.msg, c.w, c.l);
    EXPECT_EQ(app_->events, c.events);
    EXPECT_EQ(blits_, c.blits);
  }
}

TEST_F(MainWindowTest, WindowTimersTickAndCopyEveryTime) {
  app_->stopped = 0;
  app_->events.clear();
  uint64_t before = host::PresentCount();
  PalSetWindowTimer(g_mainWnd.hWnd, ETimer_FrameTick, 100);
  // 350 ms at an interval of 100 fire at 100, 200 and 300: three ticks, each with its copy.
  host::AdvanceClock(350);
  EXPECT_EQ(app_->events, (std::vector<Event>{kTick, kTick, kTick}));
  EXPECT_EQ(host::PresentCount() - before, 3u);
  // A timer with its own procedure never reaches the window procedure.
  PalKillWindowTimer(g_mainWnd.hWnd, ETimer_FrameTick);
  static int procCalls = 0;
  host::TimerId id = PalStartCallbackTimer(50, [](host::Window*, uint32_t, host::TimerId, uint32_t) { ++procCalls; });
  app_->events.clear();
  // 120 ms at an interval of 50 fire at 50 and 100, so the procedure runs twice.
  host::AdvanceClock(120);
  EXPECT_EQ(procCalls, 2);
  EXPECT_TRUE(app_->events.empty());
  PalStopCallbackTimer(id);
}

TEST_F(MainWindowTest, ActivationCatchUpTick) {
  // Marks the timer as running, so that deactivation has something to pause; that pause is what
  // earns the tick before the next activation event.
  app_->stopped = 0;
  app_->events.clear();
  Run(host::WM_ACTIVATE, host::WA_INACTIVE, 0);
  EXPECT_EQ(app_->pauses, 1);
  EXPECT_EQ(app_->events, (std::vector<Event>{{EFrame_Activate, 0, 0}}));
  EXPECT_EQ(g_mainWnd.bForeground, 0);
  Run(host::WM_ACTIVATE, host::WA_ACTIVE, 0);
  EXPECT_EQ(app_->events, (std::vector<Event>{kTick, {EFrame_Activate, 0, 1}}));
  EXPECT_EQ(g_mainWnd.bTickOnResume, 0);

  // Deactivated while idle: nothing to pause, so no catch-up tick. Activation by a tap is activation.
  Run(host::WM_ACTIVATE, host::WA_INACTIVE, 0);
  EXPECT_EQ(app_->pauses, 1);
  Run(host::WM_ACTIVATE, host::WA_CLICKACTIVE, 0);
  EXPECT_EQ(app_->events, (std::vector<Event>{{EFrame_Activate, 0, 1}}));
  EXPECT_EQ(g_mainWnd.bForeground, 1);

  // Killing the frame timer also asks for a catch-up tick at the next activation.
  PalKillWindowTimer(g_mainWnd.hWnd, ETimer_FrameTick);
  Run(host::WM_ACTIVATE, host::WA_ACTIVE, 0);
  EXPECT_EQ(app_->events, (std::vector<Event>{kTick, {EFrame_Activate, 0, 1}}));

  // Cancel mode pauses without asking for one.
  app_->stopped = 0;
  Run(host::WM_CANCELMODE, 0, 0);
  EXPECT_EQ(app_->stopped, 1);
  EXPECT_EQ(g_mainWnd.bTickOnResume, 0);
}

TEST_F(MainWindowTest, InputBlockDropsWhatArrivedMeanwhile) {
  app_->stopped = 0;
  app_->events.clear();
  host::AdvanceClock(10);
  // 0 starts the block and 1 ends it.
  PalBlockInput(0);
  host::AdvanceClock(10);
  host::InputTranslator& input = host::DisplayInput();
  // These inputs stay queued until the block has ended, so they can only be dropped by their time
  // of arrival. Counted from the test's start, the block runs from 10 to 30, the pen arrives at 20
  // and the key at 30; the pen at 31 is the first to pass.
  input.ScreenPen(host::WM_LBUTTONDOWN, 5, 5);
  input.ScreenPen(host::WM_LBUTTONUP, 5, 5);
  host::AdvanceClock(10);
  input.VirtualKey(true, host::VK_DOWN);
  PalBlockInput(1);
  input.ScreenPen(host::WM_LBUTTONDOWN, 6, 6);  // same tick as the unblock: still dropped
  PumpMessages();
  EXPECT_TRUE(app_->events.empty());
  // Unblocking alone doesn't clear the stamp; it stays until a later input gets through.
  EXPECT_NE(g_mainWnd.blockUntilStamp, 0u);
  host::AdvanceClock(1);
  input.ScreenPen(host::WM_LBUTTONDOWN, 7, 8);  // the first later input passes and clears the block
  input.ScreenPen(host::WM_LBUTTONUP, 7, 8);
  PumpMessages();
  EXPECT_EQ(app_->events, (std::vector<Event>{{EFrame_PenDown, 7, 8}, {EFrame_PenUp, 7, 8}}));
  EXPECT_EQ(g_mainWnd.blockUntilStamp, 0u);
  EXPECT_EQ(g_mainWnd.blockAllStamp, 0u);
}

TEST_F(MainWindowTest, RecreateKeepsSixteenBitsAndRestartsTheTimer) {
  Run(EMsg_RecreateApp, 0, 0);
  ASSERT_NE(RecordingApp::last, nullptr);
  // The message made a new application, so the fixture's pointer must be fetched again before use.
  app_ = RecordingApp::last;
  EXPECT_EQ(app_->depth, 16);
  EXPECT_EQ(app_->startInterval, 100);
  EXPECT_TRUE(app_->events.empty());  // no first tick
}

TEST_F(MainWindowTest, ExitRequestEndsTheLoop) {
  PalRequestExit(g_mainWnd.hWnd);
  EXPECT_EQ(RunMessageLoop(), 0);
  // The loop has already let go of the application here, and TearDown still calls
  // ShutdownMainWindow afterwards, which must cope with that.
  EXPECT_EQ(g_mainWnd.pApp, nullptr);
  EXPECT_EQ(RecordingApp::last, nullptr);  // deleted
}

TEST(KeyTable, TranslateKeyCode) {
  // 48, 53 and 57 come back unchanged while 58 gives 0, which fixes the upper end of that range.
  // 9998, 9999 and -1 also pass through. 0 is the answer for keys outside the table, such as 2,
  // which RedrawRules expects to cause neither event nor copy.
  struct { int vk, code; } cases[] = {{38, 1}, {40, 2}, {37, 3}, {39, 4}, {33, 5}, {34, 6}, {13, 7},
                                      {1, 9}, {8, 10}, {48, 48}, {53, 53}, {57, 57}, {111, 42},
                                      {106, 35}, {9998, 9998}, {9999, 9999}, {-1, -1}, {0, 0},
                                      {2, 0}, {27, 0}, {58, 0}, {112, 0}};
  for (auto& c : cases) EXPECT_EQ(TranslateKeyCode(c.vk), c.code) << "virtual key " << c.vk;
}

