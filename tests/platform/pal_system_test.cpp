// Timers, messages, power settings, launching, the input panel and methods, threads, events and
// text shortening of the platform layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_state.h"
#include "device_root_fixture.h"
#include "host/messages.h"
#include "host/paths.h"
#include "host/queue.h"
#include "host/registry.h"
#include "platform/pal.h"
#include "platform/pal_test_hooks.h"

namespace {

// Tests call the Pal functions and compare the results with the host side beneath them: a virtual
// clock and message queue, a registry with counted named events, and a temporary device folder.
// Much of that state is process-wide, as are the environment variables and the screen size, so
// fixtures and tests set it before the call and put it back afterwards. Message tests post, drain
// the queue and then read a counter raised by the window procedure. Launch tests start real child
// processes and then look at the files and launch records these leave. Objects handed out by the
// platform layer are released by the test.
intptr_t CountingProc(host::Window*, uint32_t, host::WPARAM, host::LPARAM);
int g_received = 0;
intptr_t CountingProc(host::Window*, uint32_t msg, host::WPARAM, host::LPARAM) {
  if (msg == host::WM_USER + 3) ++g_received;
  return 0;
}

// Gives each test a fresh window, a zero counter and a clock that moves only on request, so the
// 800 ms limit can be tried at exact times without waiting.
class ThrottleTest : public testing::Test {
 protected:
  void SetUp() override {
    host::ResetMessageQueue();
    host::UseVirtualClock();
    window_ = host::CreateWindow(&CountingProc);
    g_received = 0;
    // 1000 ms exceeds the 800 ms limit, so the first Post(1) of a test is accepted whatever an
    // earlier test posted.
    host::AdvanceClock(1000);  // well past any earlier post
  }
  void TearDown() override { host::ResetMessageQueue(); }
  // Drains right after posting, so an accepted message has already been counted by CountingProc on
  // return and g_received can be compared with the number of 1 results.
  int Post(host::WPARAM w) {
    int posted = PalPostMessageThrottled(window_, host::WM_USER + 3, w, 0);
    host::DrainMessages();
    return posted;
  }
  host::Window* window_ = nullptr;
};

}  // namespace

// Counted from the first post, the attempts fall at 0, 500, 900, 1000, 1750 and 1800 ms. Those at
// 500 and 1750 are dropped, which leaves the four deliveries checked at the end.
TEST_F(ThrottleTest, ForcedRefreshesAtMostOncePer800Ms) {
  EXPECT_EQ(Post(1), 1);
  host::AdvanceClock(500);
  EXPECT_EQ(Post(1), 0);  // 500 ms after the first: dropped, and the time is not renewed
  // Had the dropped post at 500 ms renewed the time, this one would be only 400 ms later and would
  // be dropped as well.
  host::AdvanceClock(400);
  EXPECT_EQ(Post(1), 1);  // 900 ms after the first
  host::AdvanceClock(100);
  EXPECT_EQ(Post(0), 1);  // argument 0 is never dropped...
  // 750 ms after the post with argument 0 but 850 ms after the last accepted post with argument 1,
  // so a drop here proves that argument 0 restarted the interval.
  host::AdvanceClock(750);
  EXPECT_EQ(Post(1), 0);  // ...but renews the time
  // Exactly 800 ms after the renewal: the limit itself already lets a post through.
  host::AdvanceClock(50);
  EXPECT_EQ(Post(1), 1);
  EXPECT_EQ(g_received, 4);
}

TEST_F(ThrottleTest, PostsFromManyThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this] {
      for (int i = 0; i < 100; ++i) PalPostMessageThrottled(window_, host::WM_USER + 3, 1, 0);
    });
  // The counter is a plain int, so the queue is drained on the test thread only after the posting
  // threads have ended.
  for (auto& t : threads) t.join();
  host::DrainMessages();
  // The clock stands still: only posts racing the first one can get through.
  EXPECT_GE(g_received, 1);
  // Once a thread has got a post through, its later ones see an age of 0 ms and are dropped. Four
  // threads can therefore deliver at most one message each out of 400 attempts.
  EXPECT_LE(g_received, 4);
}

TEST(PalTicks, TickCountFollowsTheClock) {
  host::UseVirtualClock(5000);
  EXPECT_EQ(PalGetTickCount(), 5000u);
  int t = 0;
  EXPECT_EQ(PalGetTickCountInto(&t), 5000u);
  EXPECT_EQ(t, 5000);
  // Without a place to store the count the function returns 0 rather than the current 5000.
  EXPECT_EQ(PalGetTickCountInto(nullptr), 0u);
  host::ResetMessageQueue();
}

TEST(PalTime, LocalTimeComesFromTheInstalledClock) {
  // The result is local time, so the zone is pinned to UTC and tzset makes the C library read it
  // again. In another zone the hour, and possibly the day, would differ.
  setenv("TZ", "UTC", 1);
  tzset();
  PalSetWallClock([]() -> int64_t { return 1700000000123LL; });  // 2023-11-14 22:13:20.123 UTC, a Tuesday
  PalSystemTime t{};
  PalGetCurrentTime(&t);
  PalSetWallClock(nullptr);
  EXPECT_EQ(t.wYear, 2023);
  EXPECT_EQ(t.wMonth, 11);
  EXPECT_EQ(t.wDay, 14);
  // Days of the week count from Sunday as 0, so Tuesday is 2.
  EXPECT_EQ(t.wDayOfWeek, 2);
  EXPECT_EQ(t.wHour, 22);
  EXPECT_EQ(t.wMinute, 13);
  EXPECT_EQ(t.wSecond, 20);
  EXPECT_EQ(t.wMilliseconds, 123);
}

namespace {

// Points the host registry and events at this test's own device folder. The base SetUp runs first
// because root_ is needed here, and TearDown undoes the steps in reverse order.
class PowerTest : public DeviceRootTest {
 protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    host::SetDeviceRoot(root_);
    // Event counts would otherwise carry over from earlier tests, and the exact totals checked
    // below would depend on the test order.
    host::ResetNamedEvents();
  }
  void TearDown() override {
    host::SetDeviceRoot("");
    DeviceRootTest::TearDown();
  }
  uint32_t Dword(const char* key, const char* name) {
    // Starts from a number that no test expects, so a read that leaves v alone cannot pass for a
    // correct value.
    uint32_t v = 0xDEADBEEF;
    host::RegistryGetDword(key, name, &v);
    return v;
  }
  const char* kLight = "HKEY_CURRENT_USER\\ControlPanel\\Backlight";
  const char* kPower = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
};

}  // namespace

TEST_F(PowerTest, BacklightChoicesWriteTheirValues) {
  // t and b are the arguments, the rest what must be stored. A time of 0 becomes 3600 for both
  // time-outs. Levels step by 48 from 30: choice 1 gives 30, 2 gives 78, 3 gives 126 and 5 gives
  // 222. The suspend time lies above the backlight time for the other rows, for example 180 for
  // 120.
  struct { int t, b; uint32_t timeout, suspend, level; } cases[] = {
      {0, 3, 3600, 3600, 126}, {30, 2, 30, 60, 78}, {120, 5, 120, 180, 222}, {60, 1, 60, 120, 30}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.t);
    PalSetBacklight(c.t, c.b);
    EXPECT_EQ(Dword(kLight, "BatteryTimeout"), c.timeout);
    EXPECT_EQ(Dword(kLight, "BacklightOnTap"), 1u);
    EXPECT_EQ(Dword(kLight, "BatteryTimeoutUnchecked"), 0u);
    EXPECT_EQ(Dword(kLight, "BatteryBacklightValue"), c.level);
    EXPECT_EQ(Dword(kPower, "BattSuspendTimeout"), c.suspend);
  }
  // Each of the four calls signals the backlight event twice and the power manager once, giving 8
  // and 4.
  EXPECT_EQ(host::NamedEventCount("BackLightChangeEvent"), 8u);
  EXPECT_EQ(host::NamedEventCount("PowerManager/ReloadActivityTimeouts"), 4u);
}

TEST_F(PowerTest, WhichValuesAreWrittenDependsOnWhatExists) {
  // Brightness is written only where the backlight value is absent; the resuming suspend time-out
  // wins over the plain one; a value that exists nowhere is not created.
  host::RegistryDeleteValue(kLight, "BatteryBacklightValue");
  // Both values must exist before the call, since only existing ones are updated. Their starting
  // numbers 9 and 1 differ from the expected 4 and 60, so an unchanged value would show.
  host::RegistrySetDword(kLight, "Brightness", 9);
  host::RegistrySetDword(kPower, "BattResumingSuspendTimeout", 1);
  PalSetBacklight(10, 4);
  // Brightness receives the choice itself, not the stepped level that BatteryBacklightValue gets.
  EXPECT_EQ(Dword(kLight, "Brightness"), 4u);
  EXPECT_FALSE(host::RegistryValueExists(kLight, "BatteryBacklightValue"));
  EXPECT_EQ(Dword(kPower, "BattResumingSuspendTimeout"), 60u);
  EXPECT_EQ(Dword(kPower, "BattSuspendTimeout"), 180u);  // the device default, untouched

  // With both suspend values gone, the call has nothing to update and must not bring either one
  // back.
  host::RegistryDeleteValue(kPower, "BattResumingSuspendTimeout");
  host::RegistryDeleteValue(kPower, "BattSuspendTimeout");
  PalSetSuspendTimeout(300);
  EXPECT_FALSE(host::RegistryValueExists(kPower, "BattSuspendTimeout"));
  EXPECT_FALSE(host::RegistryValueExists(kPower, "BattResumingSuspendTimeout"));
}

namespace {

using LaunchTest = DeviceRootTest;

}  // namespace

TEST_F(LaunchTest, DocumentsOpenInThePlayerWithoutAShellAndProgramsNeverRun) {
  // Empties the list of launches left by earlier tests; the record indexes below count from here.
  PalTakeLaunchRecords();
  // touch creates a file named after each argument it gets, so the resulting file names show
  // exactly how the player was called.
  setenv("LECTORIA_PLAYER", "touch", 1);
  // A shell would run the command inside the name; the player gets the name as one argument.
  EXPECT_EQ(PalLaunch(u"\\clip $(touch pwned);x.3gp", nullptr, 0), 1);
  // The player is a separate process, so its file may appear later than the return of PalLaunch.
  // The loop waits for it for at most about two seconds.
  for (int i = 0; i < 200 && PalIsPlayerRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Exists("clip $(touch pwned);x.3gp"));
  EXPECT_FALSE(Exists("pwned"));
  // A command run by a shell would create its file in the working directory, which need not be the
  // device folder, so both places are checked.
  EXPECT_FALSE(std::filesystem::exists("pwned"));

  // The player is still set to touch here, so a package wrongly handed to it would leave a file,
  // which is looked for below. The upper-case extension must be refused too.
  EXPECT_EQ(PalLaunch(u"\\update.CAB", nullptr, 0), 0);
  EXPECT_EQ(PalLaunch(u"\\Lectoria.exe", nullptr, 0), 0);
  EXPECT_EQ(PalLaunch(u"\\doc.3gp", u"\\Windows\\player.exe", 0), 0);
  EXPECT_EQ(PalLaunch(nullptr, u"\\Windows\\tmail.exe", 1), 0);
  EXPECT_EQ(PalLaunch(nullptr, nullptr, 0), 0);
  EXPECT_FALSE(Exists("update.CAB"));
  unsetenv("LECTORIA_PLAYER");
  EXPECT_EQ(PalLaunch(u"\\doc.3gp", nullptr, 0), 0);  // no player configured

  std::vector<PalLaunchRecord> records = PalTakeLaunchRecords();
  // Refused launches are recorded as well: one that started and six that did not. Index 4 is the
  // call with a program but no document, and its background flag is kept.
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[0].started, 1);
  EXPECT_EQ(records[4].program, u"\\Windows\\tmail.exe");
  EXPECT_EQ(records[4].background, 1);
  for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].started, 0);
}

TEST_F(LaunchTest, ClosingThePlayerRemovesTheStagedVideo) {
  Put("Program Files/Pagoro/Lectoria/temp.3gp", "video");
  PalCloseMediaPlayerWindow(nullptr);  // no player: nothing is deleted
  EXPECT_TRUE(Exists("Program Files/Pagoro/Lectoria/temp.3gp"));

  std::string player = base_ + "/player.sh";
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // it is made executable and started. exec replaces the shell with sleep in the same process, so
  // ending the player leaves no child behind.
  std::ofstream(player) << "#!/bin/sh\nexec sleep 30\n";
  chmod(player.c_str(), 0700);
  setenv("LECTORIA_PLAYER", player.c_str(), 1);
  ASSERT_EQ(PalLaunch(u"\\Program Files\\Pagoro\\Lectoria\\temp.3gp", nullptr, 0), 1);
  unsetenv("LECTORIA_PLAYER");
  EXPECT_EQ(PalIsPlayerRunning(), 1);
  PalCloseMediaPlayerWindow(u"Other Window");  // another title: not ours
  EXPECT_EQ(PalIsPlayerRunning(), 1);
  // A null title matches the running player. This time the process is ended and the staged file
  // goes with it, unlike the call before the launch.
  PalCloseMediaPlayerWindow(nullptr);
  EXPECT_EQ(PalIsPlayerRunning(), 0);
  EXPECT_FALSE(Exists("Program Files/Pagoro/Lectoria/temp.3gp"));
  PalTakeLaunchRecords();
}

TEST_F(LaunchTest, ContactChooserTakesTheFirstEntry) {
  PalContactChoice choice{};
  choice.szName[0] = u'x';
  EXPECT_EQ(PalChooseContact(&choice), 0);  // no contacts: like a cancel, record untouched
  EXPECT_EQ(choice.szName[0], u'x');
  // The first line has no tab and is skipped. The second has a name of 22 characters and a number
  // of 23 digits, both cut to 19. The third is valid but must not be chosen.
  Put("contacts.txt", "no tab here\n张三丰的一个非常非常非常长的名字超过十九个字\t13800138000123456789012\n李四\t139\n");
  ASSERT_EQ(PalChooseContact(&choice), 1);
  EXPECT_EQ(std::u16string(choice.szName).size(), 19u);
  EXPECT_EQ(std::u16string(choice.szNumber), u"1380013800012345678");
}

TEST_F(LaunchTest, StorageCardsAndBooksFolder) {
  char16_t* names[4];
  EXPECT_EQ(PalListStorageCards(nullptr, 0), 0);
  char16_t books[PAL_MAX_PATH] = {};
  // The result is the length of the path: 6 for \books, and 19 for \Storage Card\books below. The
  // folder is created by the same call.
  EXPECT_EQ(PalGetBooksFolder(books, PAL_MAX_PATH, 0), 6);
  EXPECT_EQ(std::u16string(books), u"\\books");
  EXPECT_TRUE(Exists("books"));

  std::filesystem::create_directories(Real("Storage Card"));
  ASSERT_EQ(PalListStorageCards(names, 4), 1);
  EXPECT_EQ(std::u16string(names[0]), u"Storage Card");
  // The names are allocated for the caller, who frees each with delete[].
  delete[] names[0];
  char16_t onCard[PAL_MAX_PATH] = {};
  EXPECT_EQ(PalGetBooksFolder(onCard, PAL_MAX_PATH, 0), 19);
  EXPECT_EQ(std::u16string(onCard), u"\\Storage Card\\books");
  EXPECT_TRUE(Exists("Storage Card/books"));
  char16_t internal[PAL_MAX_PATH] = {};
  // A last argument of 1 asks for internal storage even though a card is present.
  PalGetBooksFolder(internal, PAL_MAX_PATH, 1);
  EXPECT_EQ(std::u16string(internal), u"\\books");

  int64_t freeBytes = PalGetFreeSpace(0, u"\\Storage Card");
  EXPECT_GT(freeBytes, 0);
  EXPECT_GT(PalGetFreeSpace(0, nullptr), 0);
  EXPECT_GE(PalGetFreeSpace(1, nullptr), freeBytes);  // 64-bit counts, the volume size at least as large
  // Kind 0 asks for free bytes and kind 1 for the volume size; an unknown kind gives 0.
  EXPECT_EQ(PalGetFreeSpace(7, nullptr), 0);
}

TEST(PalInputPanel, RectangleIsAtLeast100High) {
  PalRect r{};
  PalGetSipRect(&r);  // 240x320 by default: an 80-pixel panel grows to 100
  EXPECT_EQ(r.bottom, 320);
  EXPECT_EQ(r.bottom - r.top, 100);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 240);
}

// The panel grows with the screen's shorter side: on every size it spans the width, stands on the
// bottom edge and leaves at least half the height above it for the focused box.
TEST(PalInputPanel, LeavesHalfTheScreenAtEverySize) {
  // The panel is a third of the shorter side, rounded down, but at least 100: 320x480 gives 106,
  // while 240x400 would give 80 and is raised to 100. 320x240 is the tightest row, with the panel
  // top at 140 and half the height at 120.
  const struct {
    int w, h, panel;
  } kSizes[] = {{240, 320, 100}, {240, 400, 100}, {320, 240, 100}, {320, 480, 106}, {360, 640, 120},
                {480, 640, 160}, {480, 720, 160}, {480, 800, 160}, {800, 480, 160}};
  // PalGetSipRect works from the global window state, so the old size is kept and put back for
  // later tests.
  const int savedW = g_mainWnd.nScreenWidth, savedH = g_mainWnd.nScreenHeight;
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    g_mainWnd.nScreenWidth = size.w;
    g_mainWnd.nScreenHeight = size.h;
    PalRect r{};
    PalGetSipRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, size.w);
    EXPECT_EQ(r.bottom, size.h);
    EXPECT_EQ(r.bottom - r.top, size.panel);
    EXPECT_GE(r.top, size.h / 2);
  }
  g_mainWnd.nScreenWidth = savedW;
  g_mainWnd.nScreenHeight = savedH;
}

TEST(PalInputMethods, ListAndCurrent) {
  PalInputMethod* list = nullptr;
  int current = -1;
  EXPECT_EQ(PalEnumInputMethods(&list, &current), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->pNext, nullptr);
  EXPECT_EQ(current, 0);
  // Selecting the second method must move the reported index from 0 to 1 in a new enumeration. The
  // first is selected again afterwards so that later tests start as this one did.
  PalSetInputMethod(list->pNext->clsid);
  PalInputMethod* again = nullptr;
  PalEnumInputMethods(&again, &current);
  EXPECT_EQ(current, 1);
  PalSetInputMethod(list->clsid);
  // Each enumeration returned its own linked list owned by the caller. The next pointer is read
  // before the node is deleted.
  for (PalInputMethod* l : {list, again}) {
    while (l) {
      PalInputMethod* next = l->pNext;
      delete l;
      l = next;
    }
  }
}

TEST(PalThreads, EventsAndCooperativeStop) {
  PalEvent* ev = PalCreateEvent();
  EXPECT_EQ(PalWaitEvent(ev, 10), 0);
  PalSetEvent(ev);
  EXPECT_EQ(PalWaitEvent(ev, 10), 1);
  EXPECT_EQ(PalWaitEvent(ev, 10), 0);  // auto-reset
  PalSetEvent(nullptr);
  EXPECT_EQ(PalWaitEvent(nullptr, 10), 0);

  struct Ctx {
    // The thread needs its own handle to ask whether it should stop, but that handle is known only
    // once PalCreateThread has returned. It spins on ready until the creator has stored it.
    PalThread* self = nullptr;
    PalEvent* started = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<int> loops{0};
  } ctx;
  ctx.started = ev;
  PalThread* t = PalCreateThread(
      [](void* p) {
        Ctx* c = static_cast<Ctx*>(p);
        while (!c->ready.load()) std::this_thread::yield();
        PalSetEvent(c->started);
        while (!PalThreadShouldStop(c->self)) {
          ++c->loops;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
      },
      &ctx);
  ctx.self = t;
  // Must follow the write to self: this atomic store is what makes the plain pointer visible to
  // the waiting thread.
  ctx.ready = true;
  ASSERT_EQ(PalWaitEvent(ev, 5000), 1);
  // The thread uses ctx on this stack frame, so it must have ended before the function returns.
  // The unchanged loop counter after a further 5 ms confirms that it no longer runs.
  PalCloseThread(t, 1, 0);  // asks it to stop and joins it
  int loops = ctx.loops.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ctx.loops.load(), loops);
  PalCloseThread(nullptr, 1, 0);
  PalDeleteEvent(ev);
}

namespace {

// Box measure: CJK characters 20 pixels, everything else (the ellipsis too) 10.
int BoxWidth(void*, const char16_t* text, int length) {
  int w = 0;
  for (int i = 0; i < length; ++i) w += text[i] >= 0x4E00 ? 20 : 10;
  return w;
}

// Takes a copy because the text is shortened in place. The added zero element keeps the terminator
// inside the buffer, and the result is read back up to the first zero.
std::u16string Ellipsize(std::u16string text, int width) {
  text.resize(text.size() + 1);
  PalEllipsizeTextWith(text.data(), width, &BoxWidth, nullptr);
  return std::u16string(text.c_str());
}

}  // namespace

TEST(PalEllipsize, ShortensUntilItFits) {
  EXPECT_EQ(Ellipsize(u"abcdefghij", 100), u"abcdefghij");  // fits: unchanged
  EXPECT_EQ(Ellipsize(u"abcdefghij", 0), u"abcdefghij");
  // Three letters and the ellipsis take 40 of 45 pixels; a fourth letter would need 50.
  EXPECT_EQ(Ellipsize(u"abcdefghij", 45), u"abc\u2026");
  EXPECT_EQ(Ellipsize(u"中中中aaaa", 50), u"中中\u2026");
  // Two characters and the ellipsis need 50 pixels, so one more character goes and 30 remain. At
  // width 50 above, the same text still fits exactly.
  EXPECT_EQ(Ellipsize(u"中中中aaaa", 45), u"中\u2026");  // the first cut is still too wide
  EXPECT_EQ(Ellipsize(u"中中中中", 12), u"\u2026");      // never less than the ellipsis
  // The ellipsis alone needs 10 pixels, so the result may be wider than the limit.
  EXPECT_EQ(Ellipsize(u"abcdefghij", 5), u"\u2026");
}
