// Value types, anchor rule, colour orders, the transparency blend and the shared clip rectangle.
#include <gtest/gtest.h>

#include "gfx_fixtures.h"

using gfxtest::Canvas;

TEST(ValueTypes, NoNormalisationAndUnsignedSizes) {
  SRECT r(10, 0, 5, 3);
  // Width is right minus left, 5 - 10 = -5; the edges are not swapped.
  EXPECT_EQ(-5, r.Width());
  EXPECT_EQ(3, r.Height());
  EXPECT_TRUE(SRECT(0, 0, 0, 0) == SRECT());
  EXPECT_TRUE(SRECT(1, 2, 3, 4) != SRECT(1, 2, 3, 5));
  SSIZE s;
  s.SetSize(0xFFFFFFFFu, 7);
  // The unsigned size ends up in a signed field, so 0xFFFFFFFF reads back as -1.
  EXPECT_EQ(-1, s.cx);
  EXPECT_EQ(7, s.cy);
  EXPECT_TRUE(SPOINT(3, 4) == SPOINT(3, 4));
  EXPECT_TRUE(SPOINT(3, 4) != SPOINT(4, 3));
}

TEST(Anchor, SetAlignStyleKeepsOnlySingleBitParts) {
  // Bits 1, 2, 4 form the horizontal part and 8, 16, 32 the vertical one. A part left out keeps
  // its old value: 36 with 2 gives 32 + 2 = 34. If neither part is a single bit, as with 3 or 0,
  // the style falls back to 9.
  struct Case { int from, style, stored; } cases[] = {
      {9, 18, 18}, {20, 3, 9}, {36, 2, 34}, {9, 32, 33}, {20, 20, 20}, {18, 0, 9},
  };
  Canvas c(8, 8, 16);
  for (const Case& k : cases) {
    c.engine->m_nAlignStyle = k.from;
    c.engine->SetAlignStyle(k.style);
    EXPECT_EQ(k.stored, c.engine->GetAlignStyle()) << k.from << " <- " << k.style;
  }
}

TEST(Anchor, DoAlignFirstMatchingBitWins) {
  // Style 36 moves back by half the size, 7 / 2 = 3 and 5 / 2 = 2. In 6, bit 2 wins over bit 4 and
  // y stays, as no vertical bit is set. Style 16 alone moves nothing, although 18 shifts y by the
  // full height.
  struct Case { int style, w, h, x, y; } cases[] = {
      {9, 7, 5, 100, 100}, {16, 7, 5, 100, 100}, {36, 7, 5, 97, 98}, {18, 7, 5, 93, 95}, {6, 7, 5, 93, 100},
  };
  Canvas c(8, 8, 16);
  for (const Case& k : cases) {
    c.engine->m_nAlignStyle = k.style;
    int x = 100, y = 100;
    c.engine->DoAlign(x, y, k.w, k.h);
    EXPECT_EQ(k.x, x) << k.style;
    EXPECT_EQ(k.y, y) << k.style;
  }
}

TEST(ColourOrders, BoxesReadRgbPrimitivesReadGdi) {
  Canvas c(4, 2, 16);
  c.engine->DrawFillRect(0, 0, 1, 1, 0xFF0000);         // red in 0x00RRGGBB
  c.engine->DrawPixel(1, 0, c.bits.data(), 16, 0x0000FF, 0);  // red in 0x00BBGGRR
  c.engine->DrawPixel(2, 0, c.bits.data(), 16, 0xFF0000, 0);  // blue in 0x00BBGGRR
  c.engine->DrawHLine(0, 1, 1, 1, 0x123456, 255, 0, 0);
  EXPECT_EQ(0xF800, c.P16(0, 0));
  EXPECT_EQ(0xF800, c.P16(1, 0));
  EXPECT_EQ(0x001F, c.P16(2, 0));
  EXPECT_EQ(0x51A2, c.P16(0, 1));  // top 5/6/5 bits of 0x56, 0x34, 0x12

  Canvas d(2, 1, 24);
  d.engine->DrawFillRect(0, 0, 1, 1, 0x112233);
  d.engine->DrawPixel(1, 0, d.bits.data(), 24, 0x112233, 0);
  // Memory order is blue, green, red. The same number 0x112233 therefore comes out with its bytes
  // reversed between the two calls.
  EXPECT_EQ((std::vector<int>{0x33, 0x22, 0x11}), (std::vector<int>(d.P24(0, 0), d.P24(0, 0) + 3)));
  EXPECT_EQ((std::vector<int>{0x11, 0x22, 0x33}), (std::vector<int>(d.P24(1, 0), d.P24(1, 0) + 3)));
}

TEST(TransparencyBlend, TransBoxWeightsAndClamps) {
  // The weight is the canvas's share of 256. White unpacks to 248, 252, 248, and (248 x 150) >> 8
  // = 145, (252 x 150) >> 8 = 147.
  struct Case { int weight; uint16_t expect; } cases[] = {
      {150, 0x9492},  // components 145, 147, 145 -> 18, 36, 18
      {300, 0xFFFF},  // clamped to 256: unchanged
      {256, 0xFFFF},
      {-5, 0x0000},   // clamped to 0: the colour
      {0, 0x0000},
  };
  for (const Case& k : cases) {
    Canvas c(2, 2, 16);
    c.Fill16(0xFFFF);
    c.engine->DrawTransBox(0, 0, 2, 2, 0x000000, k.weight);
    EXPECT_EQ(k.expect, c.P16(1, 1)) << k.weight;
  }
  Canvas d(1, 1, 24, 255);
  d.engine->DrawTransBox(0, 0, 1, 1, 0x000000, 150);
  EXPECT_EQ(149, d.P24(0, 0)[0]);  // 24 bits: no low bits lost to unpacking
}

// The clip rectangle is static state read through COrvoGfxEngine::Clip(), not part of the canvas,
// so it outlives a switch of canvas.
class ClipTest : public ::testing::Test {
 protected:
  Canvas c{240, 320, 16};
};

TEST_F(ClipTest, SetClipWidensAndBoundsToTheLastColumn) {
  c.engine->SetClip(SRECT(10, 10, 500, 20));
  EXPECT_TRUE(COrvoGfxEngine::Clip() == SRECT(0, 0, 239, 20));
  c.engine->ResetClip();
  // SetClip only pushes edges outwards here: the smaller rectangle does not narrow what ResetClip
  // left.
  c.engine->SetClip(SRECT(5, 5, 100, 100));
  EXPECT_TRUE(COrvoGfxEngine::Clip() == SRECT(0, 0, 240, 320));
  // A right edge beyond the canvas is stored as 239, the last column, not as the width 240. Bottom
  // 10 does not pull 320 in.
  c.engine->SetClip(SRECT(0, 0, 300, 10));
  EXPECT_TRUE(COrvoGfxEngine::Clip() == SRECT(0, 0, 239, 320));
}

TEST_F(ClipTest, PushAndPopDoNotNest) {
  c.engine->PushAndSetClip(SRECT(1, 1, 10, 10));
  c.engine->PushAndSetClip(SRECT(2, 2, 5, 5));
  // One pop goes straight to the full canvas; the first pushed rectangle (1, 1, 10, 10) does not
  // come back.
  c.engine->PopClip();
  EXPECT_TRUE(COrvoGfxEngine::Clip() == SRECT(0, 0, 240, 320));
}

TEST_F(ClipTest, PopOnAnImageCanvasLeavesThatSizeOnTheScreen) {
  COrvoImage* im = COrvoImage::CreateImage(100, 50, 16);
  c.engine->ChangScreenCanvas(im);
  // PopClip takes the size of the current canvas, here the 100 x 50 image. ResetScreenCanvas
  // leaves the clip alone, so the later fill of the screen stops at column 99 and row 49.
  c.engine->PopClip();
  c.engine->ResetScreenCanvas();
  EXPECT_TRUE(COrvoGfxEngine::Clip() == SRECT(0, 0, 100, 50));
  c.engine->DrawFillRect(0, 0, 240, 320, 0xFFFFFF);
  EXPECT_EQ(0xFFFF, c.P16(99, 49));
  EXPECT_EQ(0x0000, c.P16(100, 49));
  EXPECT_EQ(0x0000, c.P16(99, 50));
  COrvoImage::DeleteAImage(im);
}

TEST_F(ClipTest, EmptyButNonZeroRectangleRejectsEverything) {
  // Only the all-zero rectangle means no clipping, which is what CancelClipRect leaves below. This
  // one has no area but is not zero, so it shuts everything out.
  COrvoGfxEngine::SetClipRect(SRECT(5, 5, 5, 5), nullptr);
  COrvoImage* im = gfxtest::Image16(4, 4, 0xFFFF);
  c.engine->DrawFillRect(0, 0, 240, 320, 0xFFFFFF);
  c.engine->DrawHLine(0, 0, 200, 1, 0xFFFFFF, 255, 0, 0);
  // At (4, 4) the image covers row 5 and the clip's own corner, so the check of row 5 would catch
  // it.
  c.engine->DrawBitBlt(4, 4, im);
  c.engine->DrawTransImage(4, 4, im, 0);
  EXPECT_TRUE(c.ColumnsNot16(0, 0).empty());
  EXPECT_TRUE(c.ColumnsNot16(5, 0).empty());
  COrvoGfxEngine::CancelClipRect(nullptr);
  EXPECT_TRUE(COrvoGfxEngine::Clip() == SRECT());
  COrvoImage::DeleteAImage(im);
}

TEST_F(ClipTest, LinesAreRejectedOnlyWhileBoxesAreCut) {
  COrvoGfxEngine::SetClipRect(SRECT(50, 0, 100, 320), nullptr);
  // A line that crosses the clip is drawn at its full length, columns 0 to 199. The box below is
  // cut to 50..99, the right edge being exclusive.
  c.engine->DrawHLine(0, 0, 200, 1, 0xFFFFFF, 255, 0, 0);
  c.engine->DrawFillRect(0, 1, 200, 2, 0xFFFFFF);
  const std::vector<int> line = c.ColumnsNot16(0, 0);
  const std::vector<int> box = c.ColumnsNot16(1, 0);
  ASSERT_EQ(200u, line.size());
  EXPECT_EQ(0, line.front());
  EXPECT_EQ(199, line.back());
  ASSERT_EQ(50u, box.size());
  EXPECT_EQ(50, box.front());
  EXPECT_EQ(99, box.back());
}

TEST_F(ClipTest, ClipLargerThanAnImageCanvasStaysInsideTheImage) {
  COrvoImage* im = gfxtest::Image16(10, 6, 0);
  COrvoImage* icon = gfxtest::Image16(16, 16, 0x07E0);
  c.engine->ChangScreenCanvas(im);
  // The clip is far larger than the 10 x 6 image, so each draw must also stop at the edges of the
  // canvas.
  COrvoGfxEngine::SetClipRect(SRECT(0, 0, 240, 320), nullptr);
  c.engine->DrawFillRect(-5, -5, 100, 100, 0xFFFFFF);
  c.engine->DrawTransBox(0, 0, 300, 300, 0, 100);
  c.engine->DrawBitBlt(2, 2, icon);
  c.engine->DrawTransImage(3, 3, icon, 0);
  c.engine->ResetScreenCanvas();
  // The last pixel of the image, reached by both icon blits, shows that the cut does not lose the
  // final row or column.
  EXPECT_EQ(0x07E0, gfxtest::Px16(im, 9, 5));
  EXPECT_TRUE(c.ColumnsNot16(0, 0).empty());
  COrvoImage::DeleteAImage(im);
  COrvoImage::DeleteAImage(icon);
}

TEST(Canvas, SwitchingToAnImageWithoutPixelsKeepsThePreviousCanvas) {
  Canvas c(8, 8, 16);
  COrvoImage* first = COrvoImage::CreateImage(4, 4, 24);
  COrvoImage* empty = COrvoImage::CreateImage(0, 0, 24);
  c.engine->ChangScreenCanvas(first);
  // An image without pixels is refused as a whole: address, depth and size all stay those of the
  // first image.
  c.engine->ChangScreenCanvas(empty);
  EXPECT_EQ(first->m_pData, c.engine->ScreenDataAddress());
  EXPECT_EQ(24, c.engine->m_nCanvasDepth);
  EXPECT_TRUE(c.engine->GetScreenCanvasSize() == SSIZE(4, 4));
  // One reset leads back to the screen even after two switches. It comes before the deletes
  // because the engine's canvas is still the first image's buffer.
  c.engine->ResetScreenCanvas();
  EXPECT_EQ(c.bits.data(), c.engine->ScreenDataAddress());
  COrvoImage::DeleteAImage(first);
  COrvoImage::DeleteAImage(empty);
}
