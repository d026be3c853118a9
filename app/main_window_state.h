// The state of the program's one main window: its handle, the back buffer, the application object,
// the catch-up tick flag and the input block. One static record, zero at load, UI thread only.
#pragma once
#include <cstdint>

#include "host/queue.h"

class IMainApp;

struct tagMainWindowState {
  host::Window* hWnd;
  // Back buffer: RGB565 top-down rows of nBackStride bytes (width * 2 rounded up to 4).
  uint8_t* pBackBits;
  int nBackStride;
  int nBackDepth;
  IMainApp* pApp;
  // Set whenever the frame timer stops (deactivation, or timer 101 killed); the next activation then
  // delivers one tick first.
  int bTickOnResume;
  // Input block: tick stamps, 0 = not set.
  uint32_t blockAllStamp;
  uint32_t blockUntilStamp;
  int nScreenWidth;
  int nScreenHeight;
  // 1 while the window is the foreground window (from its activation messages).
  int bForeground;
};

extern tagMainWindowState g_mainWnd;
