// Message queue, timers and clock: coalesced low-priority timers, replacement, timer procedures,
// posting from several threads and the virtual clock's ordering and pacing.
#include "host/queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/messages.h"

namespace host {
namespace {

struct Seen {
  uint32_t msg;
  WPARAM wParam;
  uint32_t tick;
};

std::vector<Seen> g_seen;

intptr_t RecordingProc(Window*, uint32_t msg, WPARAM wParam, LPARAM) {
  g_seen.push_back({msg, wParam, GetTickCount()});
  return 0;
}

std::vector<std::string> g_log;

void LoggingTimerProc(Window* w, uint32_t msg, TimerId id, uint32_t tick) {
  g_log.push_back((w ? "w" : "cb") + std::to_string(id) + "@" + std::to_string(tick) + (msg == WM_TIMER ? "" : "?"));
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageQueue();
    UseVirtualClock(1000);
    g_seen.clear();
    g_log.clear();
  }
  void TearDown() override {
    ResetMessageQueue();
    UseRealClock();
  }
};

TEST_F(QueueTest, OverdueTimerFiresOnceAfterPostedMessagesWithoutCatchUp) {
  UseRealClock();
  Window* w = CreateWindow(RecordingProc);
  SetTimer(w, 5, 10, nullptr);
  PostMessage(w, WM_USER + 1, 1, 0);
  PostMessage(w, WM_USER + 1, 2, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(45));  // four intervals overdue

  Message m;
  std::vector<uint32_t> order;
  while (PeekMessage(&m, true)) order.push_back(m.msg == WM_TIMER ? 0 : static_cast<uint32_t>(m.wParam));
  // Posted ones first, then a single WM_TIMER: no burst for the missed intervals.
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0}));

  // Peeking without removing leaves the timer due and does not reschedule it.
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  ASSERT_TRUE(PeekMessage(&m, false));
  EXPECT_EQ(m.msg, WM_TIMER);
  ASSERT_TRUE(PeekMessage(&m, true));
  EXPECT_EQ(m.msg, WM_TIMER);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(m.lParam, 0);
}

TEST_F(QueueTest, SettingAnIdAgainReplacesTheTimer) {
  Window* w = CreateWindow(RecordingProc);
  SetTimer(w, 7, 100, nullptr);
  AdvanceClock(50);
  EXPECT_EQ(SetTimer(w, 7, 300, nullptr), 7u);  // restarts from now with the new interval
  AdvanceClock(1000);
  std::vector<uint32_t> ticks;
  for (const Seen& s : g_seen) ticks.push_back(s.tick);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{1350, 1650, 1950}));

  // Re-set with a procedure: the window procedure no longer sees it.
  g_seen.clear();
  SetTimer(w, 7, 100, LoggingTimerProc);
  AdvanceClock(200);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(g_log, (std::vector<std::string>{"w7@2150", "w7@2250"}));

  // Killing stops it; killing twice fails.
  EXPECT_TRUE(KillTimer(w, 7));
  EXPECT_FALSE(KillTimer(w, 7));
  AdvanceClock(1000);
  EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(QueueTest, TimerProceduresAndCallbackTimersBypassTheWindowProcedure) {
  Window* w = CreateWindow(RecordingProc);
  SetTimer(w, 105, 100, LoggingTimerProc);
  SetTimer(w, 106, 100, nullptr);
  TimerId a = SetTimer(nullptr, 0, 250, LoggingTimerProc);
  TimerId b = SetTimer(nullptr, 0, 250, LoggingTimerProc);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_NE(a, b);
  EXPECT_EQ(SetTimer(nullptr, a, 500, LoggingTimerProc), a);  // an existing callback id is replaced

  AdvanceClock(500);
  // The window procedure sees only its own timer.
  ASSERT_EQ(g_seen.size(), 5u);
  for (const Seen& s : g_seen) EXPECT_EQ(s.wParam, 106u);
  std::vector<std::string> expect = {"w105@1100", "w105@1200", "cb" + std::to_string(b) + "@1250",
                                     "w105@1300", "w105@1400", "w105@1500", "cb" + std::to_string(b) + "@1500",
                                     "cb" + std::to_string(a) + "@1500"};
  EXPECT_EQ(g_log, expect);
}

TEST_F(QueueTest, TimerKilledAfterRetrievalIsNotDispatched) {
  Window* w = CreateWindow(RecordingProc);
  SetTimer(w, 1, 100, LoggingTimerProc);
  UseRealClock();
  SetTimer(w, 1, 10, LoggingTimerProc);
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  Message m;
  ASSERT_TRUE(PeekMessage(&m, true));
  ASSERT_EQ(m.msg, WM_TIMER);
  KillTimer(w, 1);
  DispatchMessage(m);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(QueueTest, VirtualClockDeliversTimersInTimeOrderAndDrainsBetweenThem) {
  static std::vector<std::string> order;
  order.clear();
  struct Procs {
    static intptr_t Wnd(Window*, uint32_t msg, WPARAM wParam, LPARAM) {
      if (msg == WM_USER) order.push_back("posted" + std::to_string(wParam) + "@" + std::to_string(GetTickCount()));
      return 0;
    }
    static void Timer(Window* w, uint32_t, TimerId id, uint32_t tick) {
      order.push_back("t" + std::to_string(id) + "@" + std::to_string(tick));
      if (id == 30) PostMessage(w, WM_USER, tick, 0);  // handled before the next timer
    }
  };
  UseVirtualClock(0xFFFFFFFFu - 40);  // ticks wrap inside the run
  Window* w = CreateWindow(Procs::Wnd);
  SetTimer(w, 30, 30, Procs::Timer);
  SetTimer(w, 50, 50, Procs::Timer);
  SetTimer(w, 70, 70, Procs::Timer);
  AdvanceClock(150);

  uint32_t base = 0xFFFFFFFFu - 40;
  auto at = [&](uint32_t id, uint32_t dt) { return "t" + std::to_string(id) + "@" + std::to_string(base + dt); };
  auto posted = [&](uint32_t dt) {
    std::string t = std::to_string(base + dt);
    return "posted" + t + "@" + t;
  };
  std::vector<std::string> expect = {at(30, 30),  posted(30), at(50, 50),  at(30, 60), posted(60),
                                     at(70, 70),  at(30, 90), posted(90),  at(50, 100), at(30, 120),
                                     posted(120), at(70, 140), at(30, 150), posted(150), at(50, 150)};
  EXPECT_EQ(order, expect);
  EXPECT_EQ(GetTickCount(), base + 150);  // wrapped past zero
}

TEST_F(QueueTest, MessagesCarryTheTickOfTheirPosting) {
  Window* w = CreateWindow(RecordingProc);
  PostMessage(w, WM_KEYDOWN, VK_UP, 0);
  AdvanceClock(200);
  PostMessage(w, WM_KEYUP, VK_UP, 0);
  Message m;
  ASSERT_TRUE(PeekMessage(&m, true));
  EXPECT_EQ(m.time, 1200u);
  EXPECT_EQ(GetMessageTime(), 1200u);
}

TEST_F(QueueTest, PostsFromFourThreadsAllArriveInPerThreadOrder) {
  constexpr int kThreads = 4, kEach = 2000;
  Window* w = CreateWindow(RecordingProc);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([w, t] {
      for (int i = 0; i < kEach; ++i) {
        while (!PostMessage(w, WM_USER + 3, static_cast<WPARAM>(t), i)) std::this_thread::yield();
      }
    });
  }
  std::vector<int> next(kThreads, 0);
  int total = 0;
  Message m;
  while (total < kThreads * kEach && GetMessage(&m)) {
    ASSERT_EQ(m.msg, WM_USER + 3);
    ASSERT_LT(m.wParam, static_cast<WPARAM>(kThreads));
    ASSERT_EQ(m.lParam, next[m.wParam]);
    ++next[m.wParam];
    ++total;
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(total, kThreads * kEach);
  EXPECT_EQ(PendingMessageCount(), 0u);
}

TEST_F(QueueTest, VirtualClockIdlesInstantlyButPacesOutsideWork) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  AdvanceClock(3600u * 1000u);  // an idle hour passes at once
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

  // With work in flight, 60 virtual ms take at least about 60 real ms; a post from the worker is
  // handled during the wait, stamped with the virtual time it arrived at.
  Window* w = CreateWindow(RecordingProc);
  BeginOutsideWork();
  std::thread worker([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(w, WM_USER + 3, 1, 0);
  });
  uint32_t before = GetTickCount();
  start = Clock::now();
  AdvanceClock(60);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
  worker.join();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_GE(g_seen[0].tick - before, 10u);
  EXPECT_LE(g_seen[0].tick - before, 60u);
  EXPECT_EQ(GetTickCount(), before + 60);

  // The end of the work releases a long wait at once.
  std::thread ender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EndOutsideWork();
  });
  start = Clock::now();
  AdvanceClock(600000);
  ender.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(GetTickCount(), before + 600060);
  EXPECT_EQ(OutsideWorkCount(), 0);
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndStopsAdvancing) {
  Window* w = CreateWindow(RecordingProc);
  SetTimer(w, 1, 100, nullptr);
  PostMessage(w, WM_USER, 1, 0);
  PostQuitMessage(3);
  Message m;
  ASSERT_TRUE(GetMessage(&m));
  EXPECT_EQ(m.msg, WM_USER);
  EXPECT_FALSE(GetMessage(&m));
  EXPECT_EQ(m.msg, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(IsQuitPosted());

  PostQuitMessage(0);
  AdvanceClock(1000);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(GetTickCount(), 1000u);
}

TEST_F(QueueTest, DestroyedWindowLosesItsMessagesAndTimers) {
  Window* w = CreateWindow(RecordingProc);
  Window* other = CreateWindow(RecordingProc);
  SetTimer(w, 1, 100, nullptr);
  PostMessage(w, WM_USER, 1, 0);
  PostMessage(other, WM_USER, 2, 0);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessage(w, WM_USER, 3, 0));
  EXPECT_EQ(SetTimer(w, 2, 100, nullptr), 0u);
  AdvanceClock(500);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].wParam, 2u);
  EXPECT_EQ(SendMessage(other, WM_USER, 9, 0), 0);
  EXPECT_EQ(g_seen.size(), 2u);
}


// An idle loop sleeps until its next due timer, or without end when none is set: it is woken by a
// signal's quit request, and by a timer set from another thread, never by a slice of its own.
std::vector<uint32_t> g_pumpWaits;
std::atomic<int> g_pumpCalls{0};
void RecordingPump(uint32_t timeoutMs) {
  g_pumpWaits.push_back(timeoutMs);
  if (g_pumpCalls.fetch_add(1) > 0 && timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(QueueTest, IdleLoopWaitsForItsNextTimerOrASignalAndNothingElse) {
  UseRealClock();
  g_pumpWaits.clear();
  g_pumpCalls = 0;
  SetEventPump(RecordingPump, nullptr);
  Window* w = CreateWindow(RecordingProc);
  // No timer: the one wait the loop asks of the pump has no end of its own.
  std::thread signal([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    RequestQuitFromSignal();
  });
  Message m;
  EXPECT_FALSE(GetMessage(&m));
  signal.join();
  SetEventPump(nullptr, nullptr);
  ASSERT_GE(g_pumpWaits.size(), 2u);
  EXPECT_EQ(g_pumpWaits[0], 0u);  // input first
  for (size_t i = 1; i < g_pumpWaits.size(); ++i) EXPECT_GE(g_pumpWaits[i], 0x7FFFFFFFu) << i;

  // On the queue itself: a timer set from another thread ends an endless wait when it falls due.
  ResetMessageQueue();
  w = CreateWindow(RecordingProc);
  g_seen.clear();
  std::thread setter([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetTimer(w, 7, 40, nullptr);
  });
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(GetMessage(&m));
  setter.join();
  EXPECT_EQ(m.msg, WM_TIMER);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace host
