// The headless device: set-up, drivers and observations.
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/input.h"
#include "host/paths.h"

namespace testsupport {

// Builds a message-driven test device on process-wide host state. The constructor clears leftover
// messages and text, switches to the virtual clock, and only then creates the window and opens the
// display on it. Input drivers hand events to the host and drain the queue, so their messages have
// gone through WindowProc, which logs and forwards them, before the driver returns. The destructor
// closes the display, clears the queues again and restores the real clock, so the next test starts
// fresh.
HeadlessDevice::HeadlessDevice(int width, int height, uint32_t startTick) : width_(width), height_(height) {
  host::ResetMessageQueue();
  host::ClearTextInput();
  host::UseVirtualClock(startTick);
  window_ = host::CreateWindow(&HeadlessDevice::WindowProc, this);
  std::string error;
  if (!host::OpenDisplay(width, height, 1, true, window_, &error)) {
    ADD_FAILURE() << "headless display: " << error;
  }
}

HeadlessDevice::~HeadlessDevice() {
  host::CloseDisplay();
  host::ResetMessageQueue();
  host::ClearTextInput();
  host::UseRealClock();
}

intptr_t HeadlessDevice::WindowProc(host::Window* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam) {
  auto* self = static_cast<HeadlessDevice*>(host::GetWindowData(window));
  // A window with no device attached has no log or handler to use, so its message is answered with
  // 0.
  if (!self) return 0;
  // Logging before dispatch means a handler that reads received() finds the current message as the
  // last entry, stamped with the current host tick.
  self->received_.push_back({msg, wParam, lParam, host::GetTickCount()});
  if (self->handler_) return self->handler_(msg, wParam, lParam);
  return host::DefWindowProc(window, msg, wParam, lParam);
}

void HeadlessDevice::Tap(int x, int y) {
  PenDown(x, y);
  PenUp(x, y);
}

void HeadlessDevice::PenDown(int x, int y) {
  host::DisplayInput().ScreenPen(host::WM_LBUTTONDOWN, x, y);
  Drain();
}

void HeadlessDevice::PenMove(int x, int y) {
  host::DisplayInput().ScreenPen(host::WM_MOUSEMOVE, x, y);
  Drain();
}

void HeadlessDevice::PenUp(int x, int y) {
  host::DisplayInput().ScreenPen(host::WM_LBUTTONUP, x, y);
  Drain();
}

void HeadlessDevice::Drag(int x1, int y1, int x2, int y2, int moves, uint32_t stepMs) {
  PenDown(x1, y1);
  for (int i = 1; i <= moves; ++i) {
    Advance(stepMs);
    // Multiplying before dividing keeps the integer steps on the line: from 10 to 15 in 10 moves,
    // i = 1 gives 10, i = 2 gives 11 and i = 10 gives exactly 15. With zero moves the loop never
    // divides.
    PenMove(x1 + (x2 - x1) * i / moves, y1 + (y2 - y1) * i / moves);
  }
  PenUp(x2, y2);
}

void HeadlessDevice::Key(uint32_t vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void HeadlessDevice::KeyDown(uint32_t vk) {
  host::DisplayInput().VirtualKey(true, vk);
  Drain();
}

void HeadlessDevice::KeyUp(uint32_t vk) {
  host::DisplayInput().VirtualKey(false, vk);
  Drain();
}

void HeadlessDevice::Text(const std::u16string& text) {
  host::QueueTextInput(window_, text);
  Drain();
}

void HeadlessDevice::Activate(bool active) {
  host::DisplayInput().Focus(active);
  Drain();
}

void HeadlessDevice::Advance(uint32_t ms) { host::AdvanceClock(ms); }

uint16_t HeadlessDevice::Pixel(int x, int y) const {
  host::HostBitmap* b = backBuffer();
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) {
    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the screen";
    return 0;
  }
  return host::Pixel565(*b, x, y);
}

uint16_t HeadlessDevice::PresentedPixel(int x, int y) const {
  const std::vector<uint16_t>& frame = host::LastPresentedFrame();
  // Unlike Pixel, this returns 0 without failing the test, even for coordinates off the screen.
  if (frame.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return frame[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

std::string HeadlessDevice::DumpPng(const std::string& name, bool presented) const {
  std::string folder = std::string(LECTORIA_BINARY_DIR) + "/test-dumps";
  if (!host::MakeFolderTree(folder)) return "";
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the file name has no prefix.
  std::string prefix = info ? std::string(info->test_suite_name()) + "." + info->name() + "-" : "";
  for (char& c : prefix) {
    // Parameterised tests have slashes in their names; left in, they would point into subfolders
    // that were not created.
    if (c == '/') c = '_';
  }
  std::string path = folder + "/" + prefix + name + ".png";
  bool ok = presented ? host::WriteLastFramePng(path) : host::WriteBackBufferPng(path);
  return ok ? path : "";
}

}  // namespace testsupport
