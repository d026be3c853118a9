// The UI framework's platform services over the platform layer.
#include "ui/framework/ui_platform.h"

#include "platform/pal.h"

// Timer, message and exit requests are checked here and then passed to the platform layer; null
// windows, null callbacks and zero timer ids go no further. Intervals below 1 become 1, since a
// negative value cast to unsigned would turn into a huge one.
void UiSetWindowTimer(UiWindow* window, UiTimerId id, int intervalMs) {
  if (window) PalSetWindowTimer(window, id, static_cast<uint32_t>(intervalMs > 0 ? intervalMs : 1));
}

void UiKillWindowTimer(UiWindow* window, UiTimerId id) {
  if (window) PalKillWindowTimer(window, id);
}

// Returns 0 without a callback, the id that UiStopCallbackTimer ignores, so a caller may stop a
// timer it never got.
UiTimerId UiStartCallbackTimer(int intervalMs, TUiTimerCallback callback) {
  if (!callback) return 0;
  return PalStartCallbackTimer(static_cast<uint32_t>(intervalMs > 0 ? intervalMs : 1), callback);
}

void UiStopCallbackTimer(UiTimerId id) {
  if (id) PalStopCallbackTimer(id);
}

intptr_t UiSendMessage(UiWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return window ? PalSendMessage(window, message, wParam, lParam) : 0;
}

void UiRequestExit(UiWindow* window) {
  if (window) PalRequestExit(window);
}
