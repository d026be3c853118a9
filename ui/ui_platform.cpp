// The UI framework's platform services over the host's queue and timers.
#include "ui/ui_platform.h"

#include "host/messages.h"

void UiSetWindowTimer(UiWindow* window, UiTimerId id, int intervalMs) {
  // Zero or negative intervals become 1, because the unsigned cast would turn -1 into 4294967295.
  if (window) host::SetTimer(window, id, static_cast<uint32_t>(intervalMs > 0 ? intervalMs : 1), nullptr);
}

void UiKillWindowTimer(UiWindow* window, UiTimerId id) {
  if (window) host::KillTimer(window, id);
}

// The timer has no window, so the returned id is the only handle for UiStopCallbackTimer; a null
// callback yields 0, which that function ignores.
UiTimerId UiStartCallbackTimer(int intervalMs, TUiTimerCallback callback) {
  if (!callback) return 0;
  return host::SetTimer(nullptr, 0, static_cast<uint32_t>(intervalMs > 0 ? intervalMs : 1), callback);
}

void UiStopCallbackTimer(UiTimerId id) {
  if (id) host::KillTimer(nullptr, id);
}

// A null window also gives 0, indistinguishable from a handler's own 0.
intptr_t UiSendMessage(UiWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return window ? host::SendMessage(window, message, wParam, lParam) : 0;
}

void UiRequestExit(UiWindow* window) {
  if (window) host::PostMessage(window, host::WM_DESTROY, 0, 0);
}
