// Calls handed to the UI thread: any thread posts a function and its argument to a window, and the
// message loop runs the function when it dispatches that message. Dropped with the window.
#pragma once
#include <cstdint>

#include "host/queue.h"

namespace host {

// Host-private message carrying the call (wParam) and its argument (lParam).
constexpr uint32_t WM_HOST_CALL = 0x0400 + 0x3F02;

using UiCall = void (*)(uintptr_t argument);

// Thread-safe; false when the window is gone or the queue is full.
bool PostUiCall(Window* window, UiCall call, uintptr_t argument);

}  // namespace host
