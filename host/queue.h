// The window message queue, window timers and the tick clock of the host: the part of the phone OS
// that the message loop, the Pal layer and Fetchor's state machine all stand on.
// Posting is allowed from any thread; everything else runs on the UI thread.
#pragma once
#include <cstdint>

namespace host {

struct Window;                       // opaque; one main window per process
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using TimerId = uintptr_t;

// A timer procedure receives (window, WM_TIMER, id, tick). A timer set with a procedure is dispatched
// to it and never reaches the window procedure.
using TimerProc = void (*)(Window* window, uint32_t msg, TimerId id, uint32_t tick);
using WindowProc = intptr_t (*)(Window* window, uint32_t msg, WPARAM wParam, LPARAM lParam);

struct Message {
  Window* window = nullptr;
  uint32_t msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint32_t time = 0;                 // tick count when the message was queued
};

// Queue. PostMessage is thread-safe; SendMessage calls the window procedure directly (UI thread).
bool PostMessage(Window* window, uint32_t msg, WPARAM wParam, LPARAM lParam);
intptr_t SendMessage(Window* window, uint32_t msg, WPARAM wParam, LPARAM lParam);

// Window timers. Setting an existing id replaces that timer. Returns the id, 0 on failure.
TimerId SetTimer(Window* window, TimerId id, uint32_t intervalMs, TimerProc proc);
bool KillTimer(Window* window, TimerId id);

// Milliseconds since start; wraps at 2^32. Real clock or the headless virtual clock.
uint32_t GetTickCount();

// Work running outside the UI thread (transfers, media, launched helpers). While any is in flight the
// virtual clock advances no faster than real time.
void BeginOutsideWork();
void EndOutsideWork();

}  // namespace host
