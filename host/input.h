// Translation of desktop input into the window messages the program reads: keys become the phone's
// virtual keys (WM_KEYDOWN/WM_KEYUP), the left mouse button becomes the pen (WM_LBUTTONDOWN/UP, and
// WM_MOUSEMOVE only while it is held, as a pen has no hover), window focus becomes WM_ACTIVATE and an
// exposed window WM_PAINT. Closing the window posts WM_DESTROY to the main window: the same path as
// the program's own exit, whose window procedure then ends the loop.
#pragma once
#include <cstdint>
#include <string>

#include "host/queue.h"

namespace host {

// Virtual key for an SDL key code (shift: a shift key is held); 0 for keys the phone does not have.
// Arrows 37-40, Page Up/Down 33/34, Return and keypad Enter 13, Backspace and Escape 8 (the Back key),
// digits and keypad digits 48-57, '*' (keypad or Shift+8) 111, '#' (Shift+3) 106.
uint32_t VirtualKeyForSdlKey(int32_t sdlKey, bool shift);
// Keys only an edit box reads (the phone's keypad has none of them): Delete 46, Home 36, End 35, and
// with Control held the letters A-Z as 65-90. 0 for every other key.
uint32_t EditingKeyForSdlKey(int32_t sdlKey, bool control);

// Turns window-level input into posted messages for one target window. Coordinates are window
// pixels; they are divided by the zoom and kept inside the screen.
class InputTranslator {
 public:
  void Configure(Window* target, int screenWidth, int screenHeight, int zoom);
  Window* target() const { return target_; }

  // scanCode identifies the physical key, so a key released after its shift still sends the key up
  // that matches its key down.
  // The key data (lParam) carries the Shift and Control bits of host/edit_view.h for edit boxes.
  void Key(bool down, int32_t sdlKey, int scanCode, bool shift, bool repeat, bool control = false);
  void VirtualKey(bool down, uint32_t vk, intptr_t modifiers = 0);  // already translated (scripts, tests)
  void PenDown(int x, int y);
  void PenUp(int x, int y);
  void PenMove(int x, int y);
  bool penDown() const { return penDown_; }
  void Focus(bool gained);
  void Exposed();
  void CloseRequested();
  // Screen-pixel variants (no zoom), for scripts and tests.
  void ScreenPen(uint32_t msg, int x, int y);

 private:
  LPARAM Point(int x, int y) const;
  Window* target_ = nullptr;
  int width_ = 240, height_ = 320, zoom_ = 1;
  bool penDown_ = false;
  uint32_t keyOfScan_[512] = {};
};

// Typed text waiting for the focused edit box: the desktop's text input and headless `text` lines
// are queued here and announced with WM_HOST_TEXTINPUT (wParam 0). An input method's composition
// (text being composed, with its cursor in UTF-16 units) waits in the same queue, so commits and
// compositions keep their order. At most 64 entries wait.
struct TextInputEvent {
  bool composing = false;  // true: composition (empty text ends it); false: committed text
  std::u16string text;
  int cursor = 0;
};
void QueueTextInput(Window* target, const std::u16string& text);
void QueueTextComposition(Window* target, const std::u16string& text, int cursor);
bool TakeTextInputEvent(TextInputEvent* event);
// The next entry's text, whichever kind it is.
bool TakeTextInput(std::u16string* text);
void ClearTextInput();

}  // namespace host
