// The SWF and GIF players on the virtual clock: frame periods, restarts, frame order, and what they
// draw into their canvases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/orvo_gfx_engine.h"
#include "host/bitmap.h"
#include "host/queue.h"
#include "magazine/animation_players.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/fixture_media.h"
#include "tools/fixtures/ql_builder.h"
#include "tools/fixtures/swf_builder.h"

using namespace fixtures;

namespace {

// Fixture for the player tests: a 64 by 64 screen of 16-bit pixels held in memory and an engine
// that draws on it. Time moves only when a test calls AdvanceClock, so frame changes can be
// checked to the millisecond.
class PlayerTest : public testing::Test {
 protected:
  PlayerTest() : screen_(64 * 64 * 2, 0) {
    host::ResetMessageQueue();
    host::UseVirtualClock();
    bitmap_.bits = screen_.data();
    bitmap_.width = 64;
    bitmap_.height = 64;
    bitmap_.depth = 16;
    // 64 pixels of 2 bytes make 128 bytes a row, which must agree with the 64 * 64 * 2 bytes given
    // to screen_.
    bitmap_.strideBytes = 128;
    COrvoGfxEngine::CancelClipRect(nullptr);
    engine_ = COrvoGfxEngine::CreateORVOGfxEngine(screen_.data(), 64, 64, &bitmap_, nullptr, 16);
  }
  // The engine goes first, while screen_ and bitmap_, which it was created over, still exist;
  // members are destroyed only after this body. Players are locals of the test bodies, so they are
  // gone before their engine.
  ~PlayerTest() override {
    COrvoGfxEngine::DeleteGfxEngine(engine_);
    host::ResetMessageQueue();
  }

  std::vector<uint8_t> screen_;
  host::HostBitmap bitmap_;
  COrvoGfxEngine* engine_ = nullptr;
  testsupport::TempDeviceRoot root_;
};

// Pixel (x, y) of a 24-bit canvas as 0xRRGGBB.
uint32_t At(const COrvoImage* image, int x, int y) {
  // Rows are found through the scan line length, not width * 3, because rows may be padded. The
  // bytes lie blue, green, red, so 00 00 01 in memory reads as 0x010000. Nothing checks the range:
  // x and y must lie inside the canvas.
  const unsigned char* p = image->DataAddress() + y * image->GetScanLineLength() + x * 3;
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// A movie of n frames whose background colour names the frame: frame k has red k.
std::string CountingMovie(int frames, uint8_t fps) {
  // The frame number is stored in one byte of red, so colours name frames uniquely only up to 255
  // frames.
  SwfBuilder b(20, 10, fps);
  for (int k = 1; k <= frames; ++k) b.Background(static_cast<uint8_t>(k), 0, 0).ShowFrame();
  b.End();
  return b.Build();
}

}  // namespace

// 1000 / 12 is 83.3, and the period drops the fraction. Stepping 82 ms and then 1 ms pins the
// change to exactly the 83rd millisecond.
TEST_F(PlayerTest, SwfAt12FpsAdvancesEvery83Ms) {
  const std::string movie = CountingMovie(3, 12);
  CSwfAnimator player(engine_);
  ASSERT_EQ(player.Load(reinterpret_cast<const uint8_t*>(movie.data()), static_cast<uint32_t>(movie.size())), 1);
  ASSERT_EQ(player.GetImage()->Width(), 20);
  ASSERT_EQ(player.GetImage()->Height(), 10);
  ASSERT_EQ(player.Start(), 1);
  EXPECT_EQ(player.Interval(), 83);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x010000u) << "the first frame at once";
  host::AdvanceClock(82);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x010000u);
  host::AdvanceClock(1);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x020000u);
  host::AdvanceClock(83);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x030000u);
  // The End tag takes a tick of its own, so three frames loop in four periods: frame 1 at 0 ms, 2
  // at 83, 3 at 166, the End at 249 and frame 1 again at 332.
  host::AdvanceClock(83);  // the End: nothing shown
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x030000u);
  host::AdvanceClock(83);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x010000u) << "loops";

  // Stop in the middle; a new start begins at the first frame.
  host::AdvanceClock(83);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x020000u);
  EXPECT_EQ(player.Stop(), 1);
  EXPECT_FALSE(player.IsRunning());
  // 500 ms is six periods, so a timer left alive by Stop would have changed the picture.
  host::AdvanceClock(500);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x020000u) << "no ticks after Stop";
  ASSERT_EQ(player.Start(), 1);
  EXPECT_EQ(At(player.GetImage(), 5, 5), 0x010000u);
  EXPECT_EQ(player.Movie().m_nFramesShown, 1);
}

TEST_F(PlayerTest, SwfSlowAndUnusableMovies) {
  SwfBuilder slow(10, 10, 0);
  // The fraction counts 256ths of a frame per second: 0x80 is 128 / 256. A period worked out from
  // the integer part alone would divide by zero.
  slow.frameRateFraction = 0x80;  // 0.5 fps: integer part 0
  slow.ShowFrame().ShowFrame();
  const std::string movie = slow.Build();
  CSwfAnimator player(engine_);
  ASSERT_EQ(player.Load(reinterpret_cast<const uint8_t*>(movie.data()), static_cast<uint32_t>(movie.size())), 1);
  ASSERT_EQ(player.Start(), 1);
  EXPECT_EQ(player.Interval(), kSwfSlowestPeriodMs);

  SwfBuilder huge(1, 1, 12);
  huge.Background(1, 2, 3).ShowFrame();
  std::string bytes = huge.Build();
  // A frame rectangle of almost 2^30 twips on each side (31-bit fields): the canvas stays within its cap.
  std::string rect = SwfRectBytes(0, (1 << 30) - 1, 0, (1 << 30) - 1);
  // The first 8 bytes are the signature, version and file length; the frame rectangle follows. Its
  // size varies with the bit width of its fields, so the old one is measured by encoding the same
  // 1 by 1 pixel bounds (20 twips a side) again.
  bytes = bytes.substr(0, 8) + rect + bytes.substr(8 + SwfRectBytes(0, 20, 0, 20).size());
  // The length field at offset 4 is rewritten last, since the longer rectangle has changed the
  // file size.
  bytes.replace(4, 4, LeU32(static_cast<uint32_t>(bytes.size())));
  CSwfAnimator big(engine_);
  ASSERT_EQ(big.Load(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())), 1);
  EXPECT_EQ(big.GetImage()->Width(), kSwfMaxCanvasSide);

  CSwfAnimator none(engine_);
  // Three bytes hold the signature but no header, so Load fails; after that Start and Stop return
  // 0 and there is no canvas.
  EXPECT_EQ(none.Load(reinterpret_cast<const uint8_t*>("FWS"), 3), 0);
  EXPECT_EQ(none.Start(), 0);
  EXPECT_EQ(none.Stop(), 0);
  EXPECT_EQ(none.GetImage(), nullptr);
}

TEST_F(PlayerTest, SwfDrawsBitmapsAtTheirPlacements) {
  // JPEG is lossy even at quality 100, so the green pixels are compared below by the high four
  // bits of each channel only.
  const std::string jpeg = EncodeJpeg(8, 8, [](int, int) { return Rgb{0, 255, 0}; }, 100);
  SwfBuilder b(40, 30, 10);
  b.Background(0, 0, 255);
  b.DefineBitsJpeg2(1, jpeg);
  // Shape 2 is filled with bitmap 1 and measures 160 twips a side, which is 8 pixels at 20 twips
  // each.
  b.DefineBitmapShape(2, 1, 160, 160);
  // 400 and 200 twips put the shape at pixel (20, 10). It covers x 20 to 27 and y 10 to 17, so
  // (27, 17) is green while (19, 10) and (28, 18) stay background.
  b.PlaceObject2(1, 2, false, true, 20 * 20, 10 * 20);
  b.PlaceObject2(2, 1, false, true, 2 * 20, 3 * 20);
  b.PlaceObject2(3, 77, false, false);  // not in the dictionary: draws nothing
  b.ShowFrame().End();
  const std::string movie = b.Build();
  CSwfAnimator player(engine_);
  ASSERT_EQ(player.Load(reinterpret_cast<const uint8_t*>(movie.data()), static_cast<uint32_t>(movie.size())), 1);
  player.Start();
  const COrvoImage* c = player.GetImage();
  EXPECT_EQ(At(c, 0, 0), 0x0000FFu) << "background";
  EXPECT_EQ(At(c, 19, 10), 0x0000FFu);
  EXPECT_EQ(At(c, 20, 10) & 0xF0F0F0, 0x00F000u) << "the shape's bitmap at its placement";
  EXPECT_EQ(At(c, 27, 17) & 0xF0F0F0, 0x00F000u);
  EXPECT_EQ(At(c, 28, 18), 0x0000FFu);
  EXPECT_EQ(At(c, 2, 3) & 0xF0F0F0, 0x00F000u) << "the bitmap itself";
  EXPECT_EQ(At(c, 1, 3), 0x0000FFu);
}

TEST_F(PlayerTest, GifOfThreeFramesCyclesAtItsFloor) {
  std::vector<GifFrame> frames(3);
  for (int f = 0; f < 3; ++f) {
    frames[f].indexes.assign(4 * 2, static_cast<uint8_t>(f));
    // 5 hundredths of a second is 50 ms, below the player's floor, so the period is raised to 80
    // ms.
    frames[f].delayCs = 5;
  }
  root_.WriteFile("a.gif", EncodeGif(4, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, frames));
  GifAnimator player(engine_);
  ASSERT_EQ(player.Start(u"\\a.gif"), 1);
  EXPECT_EQ(player.Start(u"\\a.gif"), 0) << "already running";
  EXPECT_EQ(player.Period(), kGifMinPeriodMs);
  ASSERT_EQ(player.GetImage()->Width(), 4);
  const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  // Starting the list with the frame shown at once gives six entries after five ticks, which is
  // two full cycles.
  std::vector<int> shown = {player.CurrentFrame()};
  EXPECT_EQ(At(player.GetImage(), 1, 1), colours[0]);
  for (int i = 0; i < 5; ++i) {
    host::AdvanceClock(79);
    EXPECT_EQ(player.CurrentFrame(), shown.back()) << "not before 80 ms";
    host::AdvanceClock(1);
    shown.push_back(player.CurrentFrame());
    EXPECT_EQ(At(player.GetImage(), 1, 1), colours[player.CurrentFrame()]);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(player.LoadedFrames(), 3) << "each frame decoded once";

  player.Stop();
  EXPECT_EQ(player.CurrentFrame(), 0);
  host::AdvanceClock(400);
  EXPECT_EQ(player.CurrentFrame(), 0);
  player.Reset();
  EXPECT_EQ(player.GetImage()->Width(), 0);
  // Start returns 1 even though no such file was written, so its result does not tell whether
  // there are frames to show.
  EXPECT_EQ(player.Start(u"\\missing.gif"), 1);
  host::AdvanceClock(200);  // no frames: the player stays at frame 0
  EXPECT_EQ(player.CurrentFrame(), 0);
}

TEST_F(PlayerTest, SwfEditTextLandsInTheCanvas) {
  SwfBuilder b(60, 30, 10);
  b.Background(0, 0, 0);
  SwfEditTextFields t;
  t.id = 1;
  t.xmin = 4 * 20;
  t.ymin = 2 * 20;
  t.text = "Lectoria 杂志";
  t.r = 255;
  b.DefineEditText(t);
  SwfEditTextFields hidden;
  hidden.id = 2;
  // A field without text is placed too, and must add no ink.
  hidden.hasText = false;
  b.DefineEditText(hidden);
  b.PlaceObject2(1, 1, false, false).PlaceObject2(2, 2, false, false).ShowFrame().End();
  const std::string movie = b.Build();
  CSwfAnimator player(engine_);
  ASSERT_EQ(player.Load(reinterpret_cast<const uint8_t*>(movie.data()), static_cast<uint32_t>(movie.size())), 1);
  player.Start();
  const COrvoImage* c = player.GetImage();
  int inkInBox = 0, inkOutside = 0;
  for (int y = 0; y < c->Height(); ++y) {
    for (int x = 0; x < c->Width(); ++x) {
      const uint32_t p = At(c, x, y);
      if (p == 0) continue;
      // Smoothed edges may give darker reds, so only green and blue have to be zero.
      EXPECT_EQ(p & 0x00FFFF, 0u) << "red ink only, at " << x << "," << y;
      if (x >= 4 && y >= 2 && y < 2 + kSwfTextHeight) ++inkInBox;
      else ++inkOutside;
    }
  }
  EXPECT_GT(inkInBox, 20);
  EXPECT_EQ(inkOutside, 0);
  // The engine was created over screen_, so text drawn through it must be directed to the canvas
  // and leave these bytes at zero.
  for (uint8_t v : screen_) ASSERT_EQ(v, 0) << "nothing reaches the screen";
}

TEST_F(PlayerTest, GifFramesPastTheBudgetAreDecodedEachTime) {
  std::vector<GifFrame> frames(3);
  for (int f = 0; f < 3; ++f) frames[f].indexes.assign(4 * 2, static_cast<uint8_t>(f));
  root_.WriteFile("a.gif", EncodeGif(4, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, frames));
  const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  // With room for one decoded frame only, the others are decoded each time and still shown in order.
  GifAnimator tight(engine_);
  // One frame of 4 by 2 pixels at 3 bytes each takes 24 bytes, exactly the budget.
  tight.SetFrameBudget(4 * 2 * 3);
  ASSERT_EQ(tight.Start(u"\\a.gif"), 1);
  // Four ticks show frames 1, 2, 0 and 1, so the run passes the wrap and shows frame 1 a second
  // time.
  for (int i = 1; i <= 4; ++i) {
    host::AdvanceClock(80);
    EXPECT_EQ(tight.CurrentFrame(), i % 3);
    EXPECT_EQ(At(tight.GetImage(), 1, 1), colours[i % 3]);
  }
  // The count covers frames kept in memory, so it stays at 1 although three different frames were
  // shown.
  EXPECT_EQ(tight.LoadedFrames(), 1);
  tight.Stop();
}
