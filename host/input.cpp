// Desktop input to window messages.
#include "host/input.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "host/messages.h"

namespace host {

// Returns 0 for a key with no mapping here, which makes Key try EditingKeyForSdlKey. The shifted 8
// and 3 must be tested before the digit range, which gives 0 for every shifted digit.
uint32_t VirtualKeyForSdlKey(int32_t key, bool shift) {
  if (shift && key == SDLK_8) return VK_DIVIDE;    // '*'
  if (shift && key == SDLK_3) return VK_MULTIPLY;  // '#'
  if (key >= SDLK_0 && key <= SDLK_9) return shift ? 0 : VK_0 + static_cast<uint32_t>(key - SDLK_0);
  // Keypad 1 to 9 are consecutive in SDL but 0 comes after 9, so it has its own case below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return VK_0;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_BACKSPACE:
    case SDLK_ESCAPE: return VK_BACK;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY: return VK_DIVIDE;
    case SDLK_HASH:
    case SDLK_KP_HASH: return VK_MULTIPLY;
    default: return 0;
  }
}

uint32_t EditingKeyForSdlKey(int32_t key, bool control) {
  switch (key) {
    case SDLK_DELETE: return 46;
    case SDLK_HOME: return 36;
    case SDLK_END: return 35;
    default: break;
  }
  // Letters count only with Control held; Control and C give 65 + 2 = 67.
  if (control && key >= SDLK_a && key <= SDLK_z) return 65 + static_cast<uint32_t>(key - SDLK_a);
  return 0;
}

void InputTranslator::Configure(Window* target, int screenWidth, int screenHeight, int zoom) {
  target_ = target;
  width_ = screenWidth;
  height_ = screenHeight;
  zoom_ = zoom > 0 ? zoom : 1;
}

// Turns window coordinates into screen pixels and holds them inside the screen, so a drag past the
// edge stays on it. At zoom 2 and width 320, x = 700 becomes 350 and then 319. The configured
// sides must be at least 1 for the clamp to be valid.
LPARAM InputTranslator::Point(int x, int y) const {
  x = std::clamp(x / zoom_, 0, width_ - 1);
  y = std::clamp(y / zoom_, 0, height_ - 1);
  return MakePointParam(x, y);
}

void InputTranslator::Key(bool down, int32_t sdlKey, int scanCode, bool shift, bool repeat, bool control) {
  uint32_t vk;
  bool tracked = scanCode >= 0 && scanCode < 512;
  if (down) {
    // An auto-repeat keeps the key its first press gave, even if Shift has changed since then.
    vk = (repeat && tracked && keyOfScan_[scanCode]) ? keyOfScan_[scanCode] : VirtualKeyForSdlKey(sdlKey, shift);
    if (!vk) vk = EditingKeyForSdlKey(sdlKey, control);
    if (tracked) keyOfScan_[scanCode] = vk;
  } else {
    // The release uses the key remembered from the press. If Shift is let go before the 8, the key
    // up is still VK_DIVIDE, matching its key down.
    vk = tracked && keyOfScan_[scanCode] ? keyOfScan_[scanCode] : VirtualKeyForSdlKey(sdlKey, shift);
    if (!vk) vk = EditingKeyForSdlKey(sdlKey, control);
    if (tracked) keyOfScan_[scanCode] = 0;
  }
  intptr_t modifiers = (shift ? (intptr_t(1) << 25) : 0) | (control ? (intptr_t(1) << 26) : 0);
  if (vk) VirtualKey(down, vk, modifiers);
}

void InputTranslator::VirtualKey(bool down, uint32_t vk, intptr_t modifiers) {
  // lParam: repeat count 1; bit 31 set on key up; bits 25 and 26 Shift and Control.
  LPARAM data = down ? 1 : static_cast<LPARAM>(0xC0000001u);
  // The modifier bits do not overlap those of either base value, so they can be combined with a
  // plain or.
  PostMessage(target_, down ? WM_KEYDOWN : WM_KEYUP, vk, data | modifiers);
}

void InputTranslator::PenDown(int x, int y) {
  penDown_ = true;
  PostMessage(target_, WM_LBUTTONDOWN, 1, Point(x, y));
}

void InputTranslator::PenUp(int x, int y) {
  // A release without a press is dropped, so each WM_LBUTTONUP follows a WM_LBUTTONDOWN from here.
  if (!penDown_) return;
  penDown_ = false;
  PostMessage(target_, WM_LBUTTONUP, 0, Point(x, y));
}

void InputTranslator::PenMove(int x, int y) {
  if (penDown_) PostMessage(target_, WM_MOUSEMOVE, 1, Point(x, y));
}

// For coordinates already in screen pixels: the zoom is set to 1 during the call so that Point
// only clamps, then put back.
void InputTranslator::ScreenPen(uint32_t msg, int x, int y) {
  int z = zoom_;
  zoom_ = 1;
  if (msg == WM_LBUTTONDOWN) PenDown(x, y);
  if (msg == WM_MOUSEMOVE) PenMove(x, y);
  if (msg == WM_LBUTTONUP) PenUp(x, y);
  zoom_ = z;
}

void InputTranslator::Focus(bool gained) { PostMessage(target_, WM_ACTIVATE, gained ? WA_ACTIVE : WA_INACTIVE, 0); }

void InputTranslator::Exposed() { PostMessage(target_, WM_PAINT, 0, 0); }

void InputTranslator::CloseRequested() { PostMessage(target_, WM_DESTROY, 0, 0); }

namespace {
std::mutex g_textMutex;
std::deque<TextInputEvent> g_text;
constexpr size_t kMaxTextEntries = 64;

// All windows share the one queue; the target only receives the notice. When 64 entries wait, the
// oldest is dropped but its message stays posted, so a receiver must expect to find the queue
// empty. The message is posted after the lock is released.
void QueueTextEvent(Window* target, TextInputEvent event) {
  {
    std::lock_guard<std::mutex> lock(g_textMutex);
    if (g_text.size() >= kMaxTextEntries) g_text.pop_front();
    g_text.push_back(std::move(event));
  }
  PostMessage(target, WM_HOST_TEXTINPUT, 0, 0);
}
}  // namespace

void QueueTextInput(Window* target, const std::u16string& text) {
  TextInputEvent e;
  e.text = text;
  QueueTextEvent(target, std::move(e));
}

void QueueTextComposition(Window* target, const std::u16string& text, int cursor) {
  TextInputEvent e;
  e.composing = true;
  e.text = text;
  // The cursor counts UTF-16 units and may stand just after the last one.
  e.cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
  QueueTextEvent(target, std::move(e));
}

// Takes the oldest event and returns false when none waits. A null event still removes the entry.
bool TakeTextInputEvent(TextInputEvent* event) {
  std::lock_guard<std::mutex> lock(g_textMutex);
  if (g_text.empty()) return false;
  if (event) *event = std::move(g_text.front());
  g_text.pop_front();
  return true;
}

// Passes on only the text, so a caller that must tell a composition from finished input needs
// TakeTextInputEvent.
bool TakeTextInput(std::u16string* text) {
  TextInputEvent e;
  if (!TakeTextInputEvent(&e)) return false;
  if (text) *text = std::move(e.text);
  return true;
}

// Messages already posted for the cleared entries remain, and their receivers will find nothing to
// take.
void ClearTextInput() {
  std::lock_guard<std::mutex> lock(g_textMutex);
  g_text.clear();
}

}  // namespace host
