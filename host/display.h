// The screen: the 16-bit back buffer every drawing goes into, and the one presenter that copies it to
// the screen. The presenter is an SDL window (whole-number zoom) or, headless, a keeper of the last
// presented frame that can be written as PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/bitmap.h"  // HostBitmap: the pixel block the graphics engine draws into
#include "host/queue.h"

namespace host {

// Row stride of a 16-bit bitmap: width * 2 rounded up to a multiple of 4.
inline int Stride565(int width) { return (width * 2 + 3) & ~3; }
inline uint16_t Pixel565(const HostBitmap& b, int x, int y) {
  const uint8_t* p = b.bits + static_cast<size_t>(y) * static_cast<size_t>(b.strideBytes) + static_cast<size_t>(x) * 2;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint16_t Rgb565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Opens the screen: the back buffer (white) and the presenter. With headless false an SDL window of
// width*zoom x height*zoom opens, and its keyboard, mouse and window events are posted to target
// (see host/input.h); the message loop then waits inside the SDL event pump. False with a message
// when the window cannot be made.
bool OpenDisplay(int width, int height, int zoom, bool headless, Window* target, std::string* error);
void CloseDisplay();
bool IsDisplayOpen();
bool IsDisplayHeadless();

// The back buffer; null while no display is open.
HostBitmap* GetBackBuffer();
// Copies the back buffer to the screen (headless: keeps it as the last presented frame), with the
// visible edit boxes drawn over the copy (host/edit_view.h).
bool PresentBackBuffer();
uint64_t PresentCount();
// The last presented frame with its edit boxes, packed rows of RGB565 words; empty before the first
// present.
const std::vector<uint16_t>& LastPresentedFrame();
bool WriteLastFramePng(const std::string& path);
bool WriteBackBufferPng(const std::string& path);
// Brings the window to the front (a second start asked for it).
void RaiseDisplayWindow();
// Default handling of messages a window procedure leaves alone: WM_HOST_RAISE brings the window
// forward; everything else gives 0.
intptr_t DefWindowProc(Window* window, uint32_t msg, WPARAM wParam, LPARAM lParam);
// The window that receives input; may change after opening.
void SetDisplayTarget(Window* target);
// The translator that turns this screen's input into messages; event scripts and test drivers use it
// too, so injected input takes the same path as real input.
class InputTranslator;
InputTranslator& DisplayInput();
// Typed text (as opposed to keys) is delivered only while an edit box asks for it.
void SetTextInputActive(bool active);
// Where the input method's candidate window should appear (screen pixels).
void SetTextInputRect(int left, int top, int right, int bottom);

// Writes an RGB565 pixel block as an 8-bit RGB PNG (5 and 6 bits widened by bit replication),
// through a temporary name.
bool WritePng565(const std::string& path, const uint8_t* bits, int width, int height, int strideBytes);

}  // namespace host
