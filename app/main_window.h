// The program's outermost layer: start-up of the main window and its back buffer, the message loop
// with the input block, and the window procedure that turns window messages into framework events
// and copies the back buffer to the screen.
#pragma once
#include <cstdint>
#include <string>

#include "app/main_app.h"
#include "app/main_window_state.h"
#include "host/queue.h"

// How the entry opens the screen (from the host settings).
struct tagEntryOptions {
  int nWidth = 240;
  int nHeight = 320;
  int nZoom = 1;
  bool bHeadless = true;
  // One running program per data folder: a second start hands its command line over and quits.
  bool bSingleInstance = false;
};

// Start-up: window, screen, back buffer, application object, first tick and copy. 1 when the program
// is to run, 0 when start-up failed.
int InitInstance(const tagEntryOptions& options, const char16_t* commandLine);
// The message loop; returns the quit code.
int RunMessageLoop();
// One pass of the loop over what is there now (posted messages and due timers), without waiting;
// returns the number dispatched. Stops at a quit request.
int PumpMessages();
// SIGTERM and SIGINT end the program the way its window's close does: the loop stops and the window
// goes with the application's exit work (ReleaseDisplay).
void EndOnSignals();
// InitInstance, then the loop: the program's entry. 0 when start-up failed or another instance runs.
int LectoriaMain(const tagEntryOptions& options, const char16_t* commandLine);
// The same on the virtual clock, with a headless event script as the user. The program ends when the
// script does (a script that leaves it running closes it at the end). 0 on a clean end; 1 with a
// message when the script cannot be run.
int LectoriaScriptMain(const tagEntryOptions& options, const char16_t* commandLine, const std::string& scriptPath,
                       const std::string& shotsFolder, std::string* error);
// Ends what InitInstance made (window, application object, screen) whether or not the loop ran; for
// tests and for a start-up that stops early.
void ShutdownMainWindow();

// The back buffer's pixels are made white again (the screen must be open).
void CreateBackBuffer();
// Copies the back buffer to the screen; 1.
int BlitBackBuffer();
// Deletes the application object and lets go of the back buffer.
void ReleaseDisplay();
int IsSmartphone();
int TranslateKeyCode(int virtualKey);
intptr_t MainWndProc(host::Window* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam);

// Input block: PalBlockInput(0) drops key and pen input from now on; PalBlockInput(1) ends the
// block, discarding what arrived meanwhile.
void PalBlockInput(int resume);
// The loop's test: 1 when a key or pen message with this time stamp may pass.
int PassesInputBlock(uint32_t messageTime);
