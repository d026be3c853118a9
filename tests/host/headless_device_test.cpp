// The headless device drives a window through the real host: input reaches the window procedure,
// timers present frames, probes read the pixels, and a loop filter can hold input back.
#include "support/headless_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport {
namespace {

using namespace host;

TEST(HeadlessDeviceTest, InputTimersAndProbesGoThroughTheHost) {
  HeadlessDevice device(480, 800);
  // Stores an RGB565 word low byte first: 0xF800 becomes 0x00, then 0xF8. Nothing checks the
  // range, so the taps below must stay inside 480x800.
  auto put = [&](int x, int y, uint16_t v) {
    HostBitmap* b = device.backBuffer();
    b->bits[y * b->strideBytes + 2 * x] = static_cast<uint8_t>(v);
    b->bits[y * b->strideBytes + 2 * x + 1] = static_cast<uint8_t>(v >> 8);
  };
  device.SetHandler([&](uint32_t msg, WPARAM wParam, LPARAM lParam) -> intptr_t {
    if (msg == WM_LBUTTONDOWN) put(PointParamX(lParam), PointParamY(lParam), 0xF800);
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) SetTimer(device.window(), 101, 100, nullptr);
    if (msg == WM_TIMER) PresentBackBuffer();
    return 0;
  });

  // The far corner of an untouched back buffer, which starts out white.
  EXPECT_EQ(device.Pixel(479, 799), 0xFFFF);
  device.Tap(470, 790);
  EXPECT_EQ(device.Pixel(470, 790), 0xF800);
  // The tap changed only the back buffer. Until a timer message presents it, the presented picture
  // still reads 0.
  EXPECT_EQ(device.presents(), 0u);
  EXPECT_EQ(device.PresentedPixel(470, 790), 0);

  device.Key(VK_RETURN);
  // The timer set by the key fires at 100 and 200 ms, hence two presents. The remaining 50 ms
  // count towards the third.
  device.Advance(250);
  EXPECT_EQ(device.presents(), 2u);
  EXPECT_EQ(device.PresentedPixel(470, 790), 0xF800);

  device.ClearReceived();
  // Five moves 20 ms apart take the clock from 250 to 350 ms, so the tick due at 300 falls inside
  // the drag.
  device.Drag(10, 10, 110, 60, 5, 20);
  ASSERT_EQ(device.received().size(), 7u + 1u);  // down, 5 moves, up, and the 100 ms timer tick
  EXPECT_EQ(device.received().front().msg, WM_LBUTTONDOWN);
  EXPECT_EQ(device.received().back().msg, WM_LBUTTONUP);
  EXPECT_EQ(device.received().back().lParam, MakePointParam(110, 60));
  EXPECT_EQ(device.received().back().tick, kVirtualClockStart + 250 + 100);

  std::string path = device.DumpPng("screen", true);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(access(path.c_str(), R_OK), 0);
}

uint32_t g_blockUntil = 0;
// Returning true lets a message through. Input stamped exactly g_blockUntil is still held back,
// and anything that is not a key or mouse message passes.
bool InputBlock(const Message& m) {
  bool input = (m.msg >= WM_KEYDOWN && m.msg <= WM_KEYUP) || (m.msg >= WM_MOUSEMOVE && m.msg <= WM_LBUTTONDBLCLK);
  return !input || m.time > g_blockUntil;
}

TEST(HeadlessDeviceTest, LoopFilterSeesTimeStampsOfInjectedInput) {
  HeadlessDevice device;
  SetMessageFilter(InputBlock);
  g_blockUntil = GetTickCount() + 50;
  device.Tap(1, 1);
  device.Key(VK_UP);
  device.Activate(true);  // not input: passes
  device.Advance(60);
  device.Tap(2, 2);
  // Activation plus the down and up of the second tap. The first tap and the key are dropped for
  // good, not delivered late.
  ASSERT_EQ(device.received().size(), 3u);
  EXPECT_EQ(device.received()[0].msg, WM_ACTIVATE);
  EXPECT_EQ(device.received()[1].msg, WM_LBUTTONDOWN);
  EXPECT_EQ(device.received()[1].lParam, MakePointParam(2, 2));
}

}  // namespace
}  // namespace testsupport
