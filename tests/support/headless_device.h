// The headless device for tests: the real host (queue, timers, back buffer, headless presenter) on
// the virtual clock, a private temporary device root, and a main window whose messages go to a
// handler the test (or a later layer: the frame, the application) installs. Drivers inject input
// the way the desktop would; observations read the back buffer and the presented frame.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/messages.h"
#include "host/queue.h"
#include "support/temp_device_root.h"

namespace testsupport {

class HeadlessDevice {
 public:
  using Handler = std::function<intptr_t(uint32_t msg, host::WPARAM wParam, host::LPARAM lParam)>;

  explicit HeadlessDevice(int width = 240, int height = 320, uint32_t startTick = host::kVirtualClockStart);
  ~HeadlessDevice();
  HeadlessDevice(const HeadlessDevice&) = delete;
  HeadlessDevice& operator=(const HeadlessDevice&) = delete;

  const TempDeviceRoot& root() const { return root_; }
  host::Window* window() const { return window_; }
  host::HostBitmap* backBuffer() const { return host::GetBackBuffer(); }
  int width() const { return width_; }
  int height() const { return height_; }

  // Every message that reaches the main window goes to the handler (default: host::DefWindowProc),
  // and is logged first.
  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  struct Received {
    uint32_t msg;
    host::WPARAM wParam;
    host::LPARAM lParam;
    uint32_t tick;
  };
  const std::vector<Received>& received() const { return received_; }
  void ClearReceived() { received_.clear(); }

  // Drivers. Each posts what the desktop would and drains the queue at the current tick.
  void Tap(int x, int y);
  void PenDown(int x, int y);
  void PenMove(int x, int y);
  void PenUp(int x, int y);
  // Pen down, `moves` moves stepMs apart on the straight line, pen up at the end.
  void Drag(int x1, int y1, int x2, int y2, int moves = 10, uint32_t stepMs = 20);
  void Key(uint32_t vk);  // down and up
  void KeyDown(uint32_t vk);
  void KeyUp(uint32_t vk);
  void Text(const std::u16string& text);
  void Activate(bool active);
  // Moves the virtual clock: timers fire in order and the queue drains between them.
  void Advance(uint32_t ms);
  void Drain() { host::DrainMessages(); }

  // Observations.
  uint16_t Pixel(int x, int y) const;           // back buffer, RGB565
  uint16_t PresentedPixel(int x, int y) const;  // last presented frame; 0 before the first present
  uint64_t presents() const { return host::PresentCount(); }
  // Writes the back buffer (or the presented frame) as PNG into the build's test-dumps folder, named
  // after the running test; returns the path, empty on failure. For people to look at.
  std::string DumpPng(const std::string& name, bool presented = false) const;

 private:
  static intptr_t WindowProc(host::Window* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam);

  TempDeviceRoot root_;
  int width_;
  int height_;
  host::Window* window_ = nullptr;
  Handler handler_;
  std::vector<Received> received_;
};

}  // namespace testsupport
