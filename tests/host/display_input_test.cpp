// The back buffer, the headless presenter with its PNG output, and the translation of desktop keys
// and mouse into the phone's key and pen messages.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/queue.h"
#include "support/png_read.h"
#include "support/temp_device_root.h"

namespace host {
namespace {

// Feeds keys, pen positions and window events to an InputTranslator and compares the messages it
// posts, then draws into a headless display and checks its frames and PNG files. In the input
// tests the fixture empties the queue and configures the translator, the test calls it, and
// TakeAll drains the queue so that count and order can be compared. The display test needs its
// order of calls: a frame can be written only after a present, and the back buffer is gone after
// the close.
struct Posted {
  uint32_t msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Removes messages until the queue is empty, so a second call returns only what was posted in
// between.
std::vector<Posted> TakeAll() {
  std::vector<Posted> out;
  Message m;
  while (PeekMessage(&m, true)) out.push_back({m.msg, m.wParam, m.lParam});
  return out;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageQueue();
    UseVirtualClock();
    window_ = CreateWindow(nullptr);
    // The screen is 480 by 800 at zoom 2: desktop coordinates are halved before they are posted.
    in_.Configure(window_, 480, 800, 2);
  }
  void TearDown() override { ResetMessageQueue(); }
  Window* window_ = nullptr;
  InputTranslator in_;
};

// Shift can change the result: 8 with shift gives 111 like the asterisk, while 1 with shift gives
// 0, the answer for a key the phone lacks.
TEST(KeyTranslationTest, PhoneKeysAndNothingElse) {
  struct Case {
    int32_t key;
    bool shift;
    uint32_t vk;
  } cases[] = {
      {SDLK_UP, false, 38},       {SDLK_DOWN, false, 40},     {SDLK_LEFT, false, 37},    {SDLK_RIGHT, false, 39},
      {SDLK_PAGEUP, false, 33},   {SDLK_PAGEDOWN, false, 34}, {SDLK_RETURN, false, 13},  {SDLK_KP_ENTER, false, 13},
      {SDLK_BACKSPACE, false, 8}, {SDLK_ESCAPE, false, 8},    {SDLK_0, false, 48},       {SDLK_9, false, 57},
      {SDLK_KP_0, false, 48},     {SDLK_KP_7, false, 55},     {SDLK_KP_MULTIPLY, false, 111},
      {SDLK_8, true, 111},        {SDLK_3, true, 106},        {SDLK_ASTERISK, false, 111}, {SDLK_HASH, false, 106},
      {SDLK_a, false, 0},         {SDLK_F1, false, 0},        {SDLK_1, true, 0},         {SDLK_TAB, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyForSdlKey(c.key, c.shift), c.vk) << c.key << (c.shift ? "+shift" : "");
}

TEST_F(InputTest, KeysPostDownAndMatchingUp) {
  // Press, repeat and release pass the same scan code while the shift state changes. Translated
  // afresh, the last two would become a plain 8, and the '*' would never get its key up.
  const int kScan8 = 37;
  in_.Key(true, SDLK_8, kScan8, true, false);   // Shift+8: '*'
  in_.Key(true, SDLK_8, kScan8, false, true);   // auto-repeat after shift was let go stays '*'
  in_.Key(false, SDLK_8, kScan8, false, false); // released after shift: still the '*' key up
  in_.Key(true, SDLK_a, 4, false, false);       // no such key on the phone
  in_.Key(false, SDLK_a, 4, false, false);
  std::vector<Posted> got = TakeAll();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].msg, WM_KEYDOWN);
  EXPECT_EQ(got[0].wParam, 111u);
  EXPECT_EQ(got[1].msg, WM_KEYDOWN);
  EXPECT_EQ(got[1].wParam, 111u);
  EXPECT_EQ(got[2].msg, WM_KEYUP);
  EXPECT_EQ(got[2].wParam, 111u);
}

TEST_F(InputTest, PenMovesOnlyWhileHeldWithUnzoomedUnsignedCoordinates) {
  in_.PenMove(10, 10);      // hover: nothing
  in_.PenDown(601, 1001);   // zoom 2: (300, 500)
  in_.PenMove(700, 1200);
  in_.PenMove(-40, 5000);   // dragged outside: kept on the screen
  in_.PenUp(702, 1202);
  in_.PenMove(10, 10);      // after the pen is lifted: nothing
  in_.PenUp(1, 1);          // a second up without a down: nothing
  std::vector<Posted> got = TakeAll();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].msg, WM_LBUTTONDOWN);
  EXPECT_EQ(PointParamX(got[0].lParam), 300);
  EXPECT_EQ(PointParamY(got[0].lParam), 500);
  // y sits in the high 16 bits and x in the low ones: 500 * 65536 + 300 = 32768300.
  EXPECT_EQ(got[0].lParam, (500 << 16) | 300);
  EXPECT_EQ(got[1].msg, WM_MOUSEMOVE);
  EXPECT_EQ(PointParamX(got[1].lParam), 350);
  EXPECT_EQ(PointParamY(got[1].lParam), 600);
  EXPECT_EQ(got[2].msg, WM_MOUSEMOVE);
  // -40 is raised to 0, and 5000, which is 2500 after the zoom, is lowered to 799, the last row.
  EXPECT_EQ(PointParamX(got[2].lParam), 0);
  EXPECT_EQ(PointParamY(got[2].lParam), 799);
  EXPECT_EQ(got[3].msg, WM_LBUTTONUP);
  // The pen-up carries its own position, 702 / 2 = 351, not that of the last move.
  EXPECT_EQ(PointParamX(got[3].lParam), 351);
}

TEST_F(InputTest, WindowEventsBecomeActivatePaintAndTheExitPath) {
  in_.Focus(false);
  in_.Focus(true);
  in_.Exposed();
  in_.CloseRequested();
  std::vector<Posted> got = TakeAll();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].msg, WM_ACTIVATE);
  EXPECT_EQ(got[0].wParam, WA_INACTIVE);
  EXPECT_EQ(got[1].msg, WM_ACTIVATE);
  EXPECT_EQ(got[1].wParam, WA_ACTIVE);
  EXPECT_EQ(got[2].msg, WM_PAINT);
  EXPECT_EQ(got[3].msg, WM_DESTROY);
}

TEST_F(InputTest, TypedTextWaitsForTheEditBox) {
  QueueTextInput(window_, u"书");
  QueueTextInput(window_, u"ab");
  std::vector<Posted> got = TakeAll();
  // The messages only announce text. The strings wait in a separate store that TakeAll leaves
  // alone, and come out in the order they were queued.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].msg, WM_HOST_TEXTINPUT);
  std::u16string text;
  ASSERT_TRUE(TakeTextInput(&text));
  EXPECT_EQ(text, u"书");
  ASSERT_TRUE(TakeTextInput(&text));
  EXPECT_EQ(text, u"ab");
  EXPECT_FALSE(TakeTextInput(&text));
}

TEST(DisplayTest, HeadlessBackBufferPresentAndPng) {
  testsupport::TempDeviceRoot root;
  std::string error;
  ASSERT_TRUE(OpenDisplay(240, 320, 2, true, nullptr, &error)) << error;
  HostBitmap* b = GetBackBuffer();
  ASSERT_NE(b, nullptr);
  // The 2 passed to OpenDisplay enlarges neither the buffer nor the PNG read back below.
  EXPECT_EQ(b->width, 240);
  EXPECT_EQ(b->height, 320);
  EXPECT_EQ(b->depth, 16);
  EXPECT_EQ(b->strideBytes, 480);
  // Rows are padded to a multiple of 4 bytes: 241 pixels need 482 bytes and take 484.
  EXPECT_EQ(Stride565(241), 484);
  for (int y : {0, 319}) EXPECT_EQ(Pixel565(*b, 239, y), 0xFFFF);
  EXPECT_FALSE(WriteLastFramePng(root / "none.png"));  // nothing presented yet

  auto put = [&](int x, int y, uint16_t v) {
    b->bits[y * b->strideBytes + 2 * x] = static_cast<uint8_t>(v & 0xFF);
    b->bits[y * b->strideBytes + 2 * x + 1] = static_cast<uint8_t>(v >> 8);
  };
  put(0, 0, 0xF800);
  put(1, 0, 0x07E0);
  put(2, 0, 0x001F);
  put(3, 0, 0x0821);  // the lowest step of each channel
  put(239, 319, 0x0000);
  ASSERT_TRUE(PresentBackBuffer());
  EXPECT_EQ(PresentCount(), 1u);
  put(0, 0, 0x0000);  // drawing after the present does not change the presented frame
  EXPECT_EQ(LastPresentedFrame()[0], 0xF800);

  ASSERT_TRUE(WriteLastFramePng(root / "shot.png"));
  testsupport::RgbImage img;
  ASSERT_TRUE(testsupport::ReadPng(root / "shot.png", &img));
  EXPECT_EQ(img.width, 240);
  EXPECT_EQ(img.height, 320);
  EXPECT_EQ(img.At(0, 0), 0xFF0000u);
  EXPECT_EQ(img.At(1, 0), 0x00FF00u);
  EXPECT_EQ(img.At(2, 0), 0x0000FFu);
  EXPECT_EQ(img.At(3, 0), 0x080408u);  // 1/31 -> 8, 1/63 -> 4 by bit replication
  // An untouched pixel is still white, and 0xFFFF must widen to full 0xFFFFFF, not to 0xF8FCF8.
  EXPECT_EQ(img.At(100, 100), 0xFFFFFFu);
  EXPECT_EQ(img.At(239, 319), 0x000000u);
  ASSERT_TRUE(WriteBackBufferPng(root / "back.png"));
  ASSERT_TRUE(testsupport::ReadPng(root / "back.png", &img));
  // This file is made from the live buffer, so it has the black pixel drawn after the present.
  EXPECT_EQ(img.At(0, 0), 0x000000u);
  // A missing folder is not created; the write reports failure.
  EXPECT_FALSE(WriteLastFramePng(root / "no/such/folder/x.png"));
  CloseDisplay();
  EXPECT_EQ(GetBackBuffer(), nullptr);
}

}  // namespace
}  // namespace host
