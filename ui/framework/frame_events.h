// Framework event codes, results, key and pen actions shared by the frame, widgets and pages.
// The window procedure produces the events; the frame dispatches them; handlers answer with the results.
#pragma once
#include <cstdint>

#include "app/main_app.h"

// The events the window procedure produces (TFrameEvent) come with the application interface; the
// frame also accepts these three, which nothing in the program produces.
enum {
  EFrame_ManagerNotify = 1025,
  EFrame_WidgetNotify = 1540,
  EFrame_Ignored = 1792,
};

enum TEventResult { EResult_NotHandled = 0, EResult_Handled = 0xF000 };

enum TKeyAction { EKeyAction_Press = 1, EKeyAction_Release = 2 };

enum TPenAction { EPenAction_Down = 1, EPenAction_Up = 2, EPenAction_DoubleTap = 3, EPenAction_Move = 4 };

// Framework key codes as the widgets route them.
enum TUiKey {
  EUiKey_Up = 1, EUiKey_Down = 2, EUiKey_Left = 3, EUiKey_Right = 4,
  EUiKey_PageUp = 5, EUiKey_PageDown = 6, EUiKey_Select = 7, EUiKey_Back = 10,
  EUiKey_Pound = 35, EUiKey_Star = 42, EUiKey_Digit0 = 48, EUiKey_Digit9 = 57,
};

// Frame timers: the frame tick and the comic automatic turning.
enum TUiTimerId { EUiTimer_FrameTick = 101, EUiTimer_ComicAutoTurn = 102 };

// The program's refresh message (WM_USER + 3): the window procedure ticks and copies the back buffer.
enum { EUiMsg_Refresh = 0x0400 + 3, EUiMsg_Repaint = 0x0400 + 4 };
