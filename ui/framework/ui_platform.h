// The platform services the UI framework uses: the main window, window and callback timers, the
// synchronous refresh message and the exit request.
#pragma once
#include <cstdint>

#include "host/queue.h"

using UiWindow = host::Window;
using UiTimerId = host::TimerId;
// A callback timer's procedure: (window, message, timer id, tick count).
using TUiTimerCallback = host::TimerProc;

void UiSetWindowTimer(UiWindow* window, UiTimerId id, int intervalMs);
void UiKillWindowTimer(UiWindow* window, UiTimerId id);
UiTimerId UiStartCallbackTimer(int intervalMs, TUiTimerCallback callback);
void UiStopCallbackTimer(UiTimerId id);
intptr_t UiSendMessage(UiWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void UiRequestExit(UiWindow* window);
