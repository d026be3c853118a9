// The window message queue, window timers and the tick clock of the host: the part of the phone OS
// that the message loop, the Pal layer and Fetchor's state machine all stand on.
// Posting is allowed from any thread; everything else runs on the UI thread.
#pragma once
#include <cstddef>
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

// ---- Windows -------------------------------------------------------------------------------------
// A window is a procedure plus a user pointer; the display (host/display.h) is separate.
Window* CreateWindow(WindowProc proc, void* userData = nullptr);
// Kills the window's timers and drops its queued messages; later posts to it fail.
void DestroyWindow(Window* window);
bool IsWindow(Window* window);
void* GetWindowData(Window* window);

// ---- Message loop (UI thread) --------------------------------------------------------------------
// Retrieval order: posted and input messages in arrival order, then the quit request, then one WM_TIMER
// of the earliest due timer. A timer's WM_TIMER is made at retrieval, so at most one is ever pending
// and an overdue timer fires once (next due = delivery time + interval). Its lParam carries the timer
// procedure (0 for none).
// GetMessage blocks until a message is there; false when the quit request was retrieved (the exit code
// is then in out->wParam).
bool GetMessage(Message* out);
// Non-blocking; with remove=false the message stays (a timer is not rescheduled).
bool PeekMessage(Message* out, bool remove);
// A WM_TIMER with a procedure goes to the procedure, everything else to the window procedure.
// Messages for destroyed windows and WM_TIMERs of killed timers are dropped (result 0).
intptr_t DispatchMessage(const Message& message);
// A filter the loop consults before dispatching a retrieved message (the program's input block):
// false drops the message. Used by DrainMessages, AdvanceClock and RunMessageLoop alike.
using MessageFilter = bool (*)(const Message& message);
void SetMessageFilter(MessageFilter filter);
// GetMessage, the filter and DispatchMessage until the quit request; returns its code.
int RunMessageLoop();
// Asks the loop to end with the given code.
void PostQuitMessage(int exitCode);
// True (and the code) once a quit was requested and not yet retrieved by GetMessage/PeekMessage.
bool IsQuitPosted(int* exitCode = nullptr);
// Time stamp of the message last retrieved by GetMessage/PeekMessage(remove).
uint32_t GetMessageTime();
// Retrieves and dispatches everything there is now (posted messages and due timers); stops early when
// a quit is posted. Returns the number of messages dispatched.
size_t DrainMessages();
// Posted messages waiting (timers not counted).
size_t PendingMessageCount();
// Async-signal-safe: the loop sees a quit request with code 0 within a short while.
void RequestQuitFromSignal();

// ---- Clock ---------------------------------------------------------------------------------------
// The real clock (the default) counts CLOCK_MONOTONIC milliseconds. The virtual clock stands still
// until AdvanceClock moves it.
constexpr uint32_t kVirtualClockStart = 100000;
void UseRealClock();
void UseVirtualClock(uint32_t startTick = kVirtualClockStart);
bool IsVirtualClock();
// Runs the loop for ms milliseconds. Virtual clock: delivers due timers in time order, draining the
// queue at each step, and jumps through idle time at once; while outside work is in flight it moves no
// faster than real time. Real clock: runs the loop for that much real time. Returns early when a quit
// is posted.
void AdvanceClock(uint32_t ms);
int OutsideWorkCount();

// ---- Integration with an event source (the SDL window) ---------------------------------------------
// When set, a blocking GetMessage waits inside pump(timeoutMs) (which posts what it translates) instead
// of on the queue itself; wake() is called from PostMessage to cut such a wait short.
using EventPump = void (*)(uint32_t timeoutMs);
using EventWake = void (*)();
void SetEventPump(EventPump pump, EventWake wake);

// Drops every window, timer, message and quit request (tests and restarts). Keeps the clock mode.
void ResetMessageQueue();

}  // namespace host
