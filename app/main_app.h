// What the program's entry needs of the application object: hand it framework events, start, pause
// and ask about the frame timer, and pass it a second start's command line. The application object
// implements this interface; the entry makes it through the installed factory.
#pragma once
#include <cstdint>

#include "host/queue.h"

// Framework events the window procedure produces (a, b: two integer arguments).
enum TFrameEvent {
  EFrame_Timer = 1024,           // a = timer id
  EFrame_Repaint = 1027,
  EFrame_KeyDown = 1280,         // a = key code
  EFrame_KeyUp = 1281,
  EFrame_PenDown = 1536,         // a = x, b = y
  EFrame_PenUp = 1537,
  EFrame_PenDoubleClick = 1538,
  EFrame_PenMove = 1539,
  EFrame_Activate = 2048,        // a = 0, b = 1 activated / 0 deactivated
};

// The program's own window messages.
enum TAppMessage {
  EMsg_RecreateApp = 0x0400 + 1,
  EMsg_Refresh = 0x0400 + 3,
  EMsg_Repaint = 0x0400 + 4,
};

// Key codes of the framework.
enum TKeyCode {
  EKey_Up = 1,
  EKey_Down = 2,
  EKey_Left = 3,
  EKey_Right = 4,
  EKey_PageUp = 5,
  EKey_PageDown = 6,
  EKey_Select = 7,
  EKey_Back = 10,
  EKey_Pound = 35,
  EKey_Star = 42,
  EKey_Digit0 = 48,
  EKey_Digit9 = 57,
};

class IMainApp {
 public:
  virtual ~IMainApp() = default;
  // Hands a framework event to the frame's dispatcher; returns 0.
  virtual int PostEvent(int code, intptr_t a, intptr_t b) = 0;
  virtual void OpenCommandLine(const char16_t* text) = 0;
  // Starts the frame timer (window timer 101) at the interval; Pause stops it.
  virtual void Start(int intervalMs) = 0;
  virtual void Pause() = 0;
  virtual int IsTimerStopped() = 0;
  // The program ends, whichever way (the exit question, the window's close, a signal): the
  // application does its exit work here, once, before it is deleted.
  virtual void OnProgramEnd() {}
};

// Makes and initialises the application object on the back buffer; null when that fails.
using MainAppFactory = IMainApp* (*)(host::Window* window, void* bitmap, void* dc, void* bits, int width, int height,
                                     int depth, intptr_t extra);

// The factory the entry uses; null installs the application object (app/ReaderApp.h).
void SetMainAppFactory(MainAppFactory factory);
MainAppFactory GetMainAppFactory();
