// The host's message queue, timer table and clock: one queue for the one UI thread, fed from any
// thread, with window and callback timers generated lazily at retrieval time so that they stay
// low-priority and coalesced, and a virtual clock that the headless device drives.
#include "host/queue.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/messages.h"
#include "host/ui_call.h"

namespace host {

struct Window {
  WindowProc proc = nullptr;
  void* userData = nullptr;
};

namespace {

constexpr uint32_t kMinTimerInterval = 10;           // shortest interval a timer runs at
constexpr uint32_t kMaxTimerInterval = 0x7FFFFFFF;
constexpr uint64_t kLongestPumpWaitMs = 0x7FFFFFFF;  // the event pump takes a signed wait
constexpr size_t kMaxPosted = 10000;                 // a runaway poster gets failures, not memory
constexpr TimerId kFirstCallbackTimerId = 0x7F00;    // callback timers get ids from here on

struct Timer {
  Window* window;
  TimerId id;
  uint32_t interval;
  TimerProc proc;
  uint64_t due;
  uint64_t order;  // ties between equally due timers go to the one set first
};

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Message> posted;
  std::vector<Timer> timers;
  std::vector<Window*> windows;
  uint64_t timerOrder = 0;
  TimerId nextCallbackId = kFirstCallbackTimerId;
  bool quitPosted = false;
  int quitCode = 0;
  uint32_t lastMessageTime = 0;
  EventPump pump = nullptr;
  EventWake wake = nullptr;
  MessageFilter filter = nullptr;
  bool waitingInPump = false;
};

State& S() {
  static State* state = new State;  // never destroyed: threads may still post during exit
  return *state;
}

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNow{kVirtualClockStart};
std::atomic<int> g_outsideWork{0};
std::atomic<bool> g_signalQuit{false};
// A signal handler cannot touch the queue's lock: it writes one byte into this pipe, and a watcher
// thread turns the byte into a wake-up of the waiting loop. The loop therefore sleeps until its next
// timer is due, or for good when none is set.
std::atomic<int> g_signalWriteEnd{-1};  // lock-free, so a signal handler may read it
std::once_flag g_signalWatcherOnce;

uint64_t RealNowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t NowMs() { return g_virtual.load() ? g_virtualNow.load() : RealNowMs(); }

// Wakes a loop waiting in GetMessage, on the queue or inside the event pump.
void WakeWaitingLoop(State& s) {
  EventWake wake = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.waitingInPump) wake = s.wake;
  }
  s.changed.notify_all();
  if (wake) wake();
}

void StartSignalWatcher() {
  std::call_once(g_signalWatcherOnce, [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    std::thread([fd = fds[0]] {
      char buffer[64];
      for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
          WakeWaitingLoop(S());
        } else if (n == 0 || errno != EINTR) {
          return;
        }
      }
    }).detach();
    g_signalWriteEnd.store(fds[1]);
  });
}

bool LiveWindowLocked(State& s, Window* w) {
  return std::find(s.windows.begin(), s.windows.end(), w) != s.windows.end();
}

Timer* FindTimerLocked(State& s, Window* w, TimerId id) {
  for (Timer& t : s.timers) {
    if (t.window == w && t.id == id) return &t;
  }
  return nullptr;
}

void TakeSignalQuitLocked(State& s) {
  if (g_signalQuit.exchange(false) && !s.quitPosted) {
    s.quitPosted = true;
    s.quitCode = 0;
  }
}

// Earliest due timer at or before now, or null.
Timer* DueTimerLocked(State& s, uint64_t now) {
  Timer* best = nullptr;
  for (Timer& t : s.timers) {
    if (t.due > now) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  return best;
}

enum class Retrieved { None, Message, Quit };

// The retrieval rule shared by GetMessage, PeekMessage and the drains.
Retrieved RetrieveLocked(State& s, Message* out, bool remove, bool takeQuit) {
  TakeSignalQuitLocked(s);
  if (!s.posted.empty()) {
    *out = s.posted.front();
    if (remove) {
      s.posted.pop_front();
      s.lastMessageTime = out->time;
    }
    return Retrieved::Message;
  }
  if (s.quitPosted) {
    *out = Message{};
    out->msg = WM_QUIT;
    out->wParam = static_cast<WPARAM>(static_cast<intptr_t>(s.quitCode));
    if (takeQuit && remove) s.quitPosted = false;
    return Retrieved::Quit;
  }
  uint64_t now = NowMs();
  if (Timer* t = DueTimerLocked(s, now)) {
    *out = Message{};
    out->window = t->window;
    out->msg = WM_TIMER;
    out->wParam = t->id;
    out->lParam = reinterpret_cast<LPARAM>(t->proc);
    out->time = static_cast<uint32_t>(now);
    if (remove) {
      t->due = now + t->interval;
      s.lastMessageTime = out->time;
    }
    return Retrieved::Message;
  }
  return Retrieved::None;
}

uint64_t NextDueLocked(State& s) {
  uint64_t next = UINT64_MAX;
  for (const Timer& t : s.timers) next = std::min(next, t.due);
  return next;
}

}  // namespace

// ---- Clock -------------------------------------------------------------------------------------------

uint32_t GetTickCount() { return static_cast<uint32_t>(NowMs()); }

void UseRealClock() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!g_virtual.load()) return;
  // Timers keep their remaining time across the switch.
  uint64_t from = g_virtualNow.load(), to = RealNowMs();
  for (Timer& t : s.timers) t.due = to + (t.due > from ? t.due - from : 0);
  g_virtual = false;
}

void UseVirtualClock(uint32_t startTick) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  uint64_t from = NowMs(), to = startTick;
  for (Timer& t : s.timers) t.due = to + (t.due > from ? t.due - from : 0);
  g_virtualNow = to;
  g_virtual = true;
}

bool IsVirtualClock() { return g_virtual.load(); }

void BeginOutsideWork() { g_outsideWork.fetch_add(1); }

void EndOutsideWork() {
  State& s = S();
  if (!g_virtual.load()) {
    // Only the virtual clock waits for outside work to end: on the real clock the count is all,
    // and the loop, which the worker has usually just woken with a post, is not met on its lock.
    int count = g_outsideWork.load();
    while (count > 0 && !g_outsideWork.compare_exchange_weak(count, count - 1)) {
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (g_outsideWork.load() > 0) g_outsideWork.fetch_sub(1);
  }
  s.changed.notify_all();
}

int OutsideWorkCount() { return g_outsideWork.load(); }

// ---- Windows ---------------------------------------------------------------------------------------

Window* CreateWindow(WindowProc proc, void* userData) {
  Window* w = new Window;
  w->proc = proc;
  w->userData = userData;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows.push_back(w);
  return w;
}

void DestroyWindow(Window* window) {
  if (!window) return;
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find(s.windows.begin(), s.windows.end(), window);
    if (it == s.windows.end()) return;
    s.windows.erase(it);
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [&](const Timer& t) { return t.window == window; }),
                   s.timers.end());
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(),
                                  [&](const Message& m) { return m.window == window; }),
                   s.posted.end());
  }
  delete window;
}

bool IsWindow(Window* window) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return window && LiveWindowLocked(s, window);
}

void* GetWindowData(Window* window) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return window && LiveWindowLocked(s, window) ? window->userData : nullptr;
}

// ---- Queue -----------------------------------------------------------------------------------------

bool PostUiCall(Window* window, UiCall call, uintptr_t argument) {
  return call && PostMessage(window, WM_HOST_CALL, reinterpret_cast<WPARAM>(call), static_cast<LPARAM>(argument));
}

bool PostMessage(Window* window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  EventWake wake = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (window && !LiveWindowLocked(s, window)) return false;
    if (s.posted.size() >= kMaxPosted) return false;
    Message m;
    m.window = window;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<uint32_t>(NowMs());
    s.posted.push_back(m);
    if (s.waitingInPump) wake = s.wake;
  }
  s.changed.notify_all();
  if (wake) wake();
  return true;
}

intptr_t SendMessage(Window* window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  WindowProc proc = nullptr;
  {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!window || !LiveWindowLocked(s, window)) return 0;
    proc = window->proc;
  }
  return proc ? proc(window, msg, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  State& s = S();
  EventWake wake = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quitPosted = true;
    s.quitCode = exitCode;
    if (s.waitingInPump) wake = s.wake;
  }
  s.changed.notify_all();
  if (wake) wake();
}

bool IsQuitPosted(int* exitCode) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  TakeSignalQuitLocked(s);
  if (s.quitPosted && exitCode) *exitCode = s.quitCode;
  return s.quitPosted;
}

void RequestQuitFromSignal() {
  g_signalQuit.store(true);
  int fd = g_signalWriteEnd.load();
  if (fd >= 0) {
    char byte = 1;
    ssize_t written = write(fd, &byte, 1);  // a full pipe already holds a wake-up
    (void)written;
  }
}

uint32_t GetMessageTime() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lastMessageTime;
}

size_t PendingMessageCount() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.posted.size();
}

bool PeekMessage(Message* out, bool remove) {
  if (!out) return false;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return RetrieveLocked(s, out, remove, true) != Retrieved::None;
}

bool GetMessage(Message* out) {
  if (!out) return false;
  State& s = S();
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.pump) {
    // Collect waiting input first, so that a busy queue does not starve it.
    EventPump pump = s.pump;
    lock.unlock();
    pump(0);
    lock.lock();
  }
  for (;;) {
    Retrieved r = RetrieveLocked(s, out, true, true);
    if (r == Retrieved::Message) return true;
    if (r == Retrieved::Quit) return false;
    // Nothing yet: wait for a post, the next due timer, a signal's quit request or (with a pump) an
    // input event; with no timer due the wait has no end of its own. On the virtual clock time moves
    // only when the clock is advanced, so only a post or a quit ends the wait.
    StartSignalWatcher();
    uint64_t wait = UINT64_MAX;
    if (!g_virtual.load()) {
      uint64_t next = NextDueLocked(s), now = RealNowMs();
      if (next != UINT64_MAX) wait = next > now ? next - now : 0;
    }
    if (s.pump) {
      EventPump pump = s.pump;
      s.waitingInPump = true;
      lock.unlock();
      pump(static_cast<uint32_t>(std::min<uint64_t>(wait, kLongestPumpWaitMs)));
      lock.lock();
      s.waitingInPump = false;
    } else if (wait == UINT64_MAX) {
      s.changed.wait(lock);
    } else if (wait > 0) {
      s.changed.wait_for(lock, std::chrono::milliseconds(wait));
    }
  }
}

intptr_t DispatchMessage(const Message& m) {
  State& s = S();
  WindowProc proc = nullptr;
  TimerProc timerProc = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (m.window && !LiveWindowLocked(s, m.window)) return 0;
    if (m.msg == WM_TIMER) {
      Timer* t = FindTimerLocked(s, m.window, m.wParam);
      if (!t) return 0;  // killed after retrieval
      timerProc = reinterpret_cast<TimerProc>(m.lParam);
      if (timerProc && t->proc != timerProc) return 0;  // replaced by a timer with another procedure
    }
    if (!timerProc && m.window) proc = m.window->proc;
  }
  if (m.msg == WM_HOST_CALL) {
    if (m.wParam) reinterpret_cast<UiCall>(m.wParam)(static_cast<uintptr_t>(m.lParam));
    return 0;
  }
  if (timerProc) {
    timerProc(m.window, WM_TIMER, m.wParam, GetTickCount());
    return 0;
  }
  return proc ? proc(m.window, m.msg, m.wParam, m.lParam) : 0;
}

size_t DrainMessages() {
  State& s = S();
  size_t count = 0;
  for (;;) {
    Message m;
    MessageFilter filter;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (RetrieveLocked(s, &m, true, false) != Retrieved::Message) return count;
      filter = s.filter;
    }
    if (!filter || filter(m)) {
      DispatchMessage(m);
      ++count;
    }
  }
}

void SetMessageFilter(MessageFilter filter) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.filter = filter;
}

int RunMessageLoop() {
  State& s = S();
  Message m;
  while (GetMessage(&m)) {
    MessageFilter filter;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      filter = s.filter;
    }
    if (!filter || filter(m)) DispatchMessage(m);
  }
  return static_cast<int>(static_cast<intptr_t>(m.wParam));
}

void SetEventPump(EventPump pump, EventWake wake) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.pump = pump;
  s.wake = wake;
}

void ResetMessageQueue() {
  State& s = S();
  std::vector<Window*> windows;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    windows.swap(s.windows);
    s.posted.clear();
    s.timers.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.lastMessageTime = 0;
    s.nextCallbackId = kFirstCallbackTimerId;
    s.filter = nullptr;
    g_signalQuit = false;
  }
  for (Window* w : windows) delete w;
}

// ---- Timers ----------------------------------------------------------------------------------------

TimerId SetTimer(Window* window, TimerId id, uint32_t intervalMs, TimerProc proc) {
  State& s = S();
  EventWake wake = nullptr;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (window && !LiveWindowLocked(s, window)) return 0;
  uint32_t interval = std::clamp(intervalMs, kMinTimerInterval, kMaxTimerInterval);
  Timer* t = (window || id) ? FindTimerLocked(s, window, id) : nullptr;
  if (!t) {
    if (!window) {
      // A callback timer gets a fresh id that no other callback timer holds.
      do {
        id = s.nextCallbackId++;
        if (s.nextCallbackId == 0) s.nextCallbackId = kFirstCallbackTimerId;
      } while (FindTimerLocked(s, nullptr, id));
    }
    s.timers.push_back(Timer{window, id, 0, nullptr, 0, 0});
    t = &s.timers.back();
  }
  t->interval = interval;
  t->proc = proc;
  t->due = NowMs() + interval;
  t->order = s.timerOrder++;
  // A loop waiting for its next timer recomputes the wait (timers may be set from other threads).
  if (s.waitingInPump) wake = s.wake;
  lock.unlock();
  s.changed.notify_all();
  if (wake) wake();
  // A window timer with id 0 is valid; report it as a non-zero success.
  return id ? id : 1;
}

bool KillTimer(Window* window, TimerId id) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
    if (it->window == window && it->id == id) {
      s.timers.erase(it);
      return true;
    }
  }
  return false;
}

// ---- Advancing the clock -----------------------------------------------------------------------------

void AdvanceClock(uint32_t ms) {
  State& s = S();
  if (!g_virtual.load()) {
    uint64_t end = RealNowMs() + ms;
    for (;;) {
      DrainMessages();
      if (IsQuitPosted()) return;
      std::unique_lock<std::mutex> lock(s.mutex);
      uint64_t now = RealNowMs();
      if (now >= end) return;
      if (!s.posted.empty()) continue;
      uint64_t until = std::min(end, NextDueLocked(s));
      if (until > now) s.changed.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(until - now, 100)));
    }
  }

  const uint64_t target = g_virtualNow.load() + ms;
  uint64_t carryUs = 0;  // real time already waited but not yet a whole millisecond
  for (;;) {
    DrainMessages();
    std::unique_lock<std::mutex> lock(s.mutex);
    TakeSignalQuitLocked(s);
    if (s.quitPosted) return;
    if (!s.posted.empty()) continue;  // posted from another thread after the drain
    uint64_t now = g_virtualNow.load();
    if (now >= target) return;
    uint64_t step = std::min(target, NextDueLocked(s));
    if (step <= now) continue;  // a timer became due (set by a dispatched message)
    if (g_outsideWork.load() == 0) {
      g_virtualNow = step;  // idle: jump straight to the next event
      continue;
    }
    // Outside work in flight: let real time catch up, in short slices so that the tick count seen by
    // the workers stays fresh and their posts are handled promptly.
    auto realStart = std::chrono::steady_clock::now();
    uint64_t slice = std::min<uint64_t>(step - now, 10);
    s.changed.wait_for(lock, std::chrono::milliseconds(slice), [&] {
      return !s.posted.empty() || g_outsideWork.load() == 0 || s.quitPosted || g_signalQuit.load();
    });
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - realStart);
    carryUs += static_cast<uint64_t>(elapsed.count());
    uint64_t moved = std::min<uint64_t>(carryUs / 1000, slice);
    carryUs = moved == slice ? 0 : carryUs - moved * 1000;
    if (g_outsideWork.load() == 0) moved = 0;  // the next round jumps
    g_virtualNow = now + moved;
  }
}

}  // namespace host
