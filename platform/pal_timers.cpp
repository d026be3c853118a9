// Timers, messages and ticks of the platform layer: window and callback timers over the host's timer
// table, the throttled redraw post that download threads use, and the tick count.
#include <atomic>

#include "app/main_window_state.h"
#include "host/messages.h"
#include "platform/pal.h"

// The main window's shared state lives with the platform layer that reads it, so that the platform
// library links without the application.
tagMainWindowState g_mainWnd;

namespace {

// Time of the last post made through PalPostMessageThrottled: bit 32 marks "a post was made", the low
// 32 bits hold its tick. Kept apart from the tick so that a first post at tick 0..799 is not taken
// for a recent one. Written from download threads, hence atomic.
std::atomic<uint64_t> g_lastThrottledPost{0};

constexpr uint32_t kThrottleMs = 800;

}  // namespace

host::TimerId PalSetWindowTimer(PalWindow* window, host::TimerId id, uint32_t intervalMs) {
  return host::SetTimer(window, id, intervalMs, nullptr);
}

int PalKillWindowTimer(PalWindow* window, host::TimerId id) {
  int result = host::KillTimer(window, id) ? 1 : 0;
  if (id == ETimer_FrameTick) g_mainWnd.bTickOnResume = 1;
  return result;
}

host::TimerId PalStartCallbackTimer(uint32_t intervalMs, host::TimerProc callback) {
  if (!callback) return 0;
  return host::SetTimer(nullptr, 0, intervalMs, callback);
}

void PalStopCallbackTimer(host::TimerId id) { host::KillTimer(nullptr, id); }

void PalRequestExit(PalWindow* window) { host::PostMessage(window, host::WM_DESTROY, 0, 0); }

intptr_t PalSendMessage(PalWindow* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam) {
  return host::SendMessage(window, msg, wParam, lParam);
}

int PalPostMessageThrottled(PalWindow* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam) {
  uint32_t now = host::GetTickCount();
  if (wParam != 0) {
    uint64_t last = g_lastThrottledPost.load();
    if (last != 0 && now - static_cast<uint32_t>(last) < kThrottleMs) return 0;
  }
  int posted = host::PostMessage(window, msg, wParam, lParam) ? 1 : 0;
  g_lastThrottledPost.store((uint64_t{1} << 32) | now);
  return posted;
}

uint32_t PalGetTickCount() { return host::GetTickCount(); }

uint32_t PalGetTickCountInto(int* out) {
  if (!out) return 0;
  uint32_t t = host::GetTickCount();
  *out = static_cast<int>(t);
  return t;
}
