// Page-turn frames: the alpha maps cut along the fold line, the white turned corner, and the frames that
// change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine_canvas.h"

namespace {

// Fills the pixels, row padding included, with 0x10, so a white or changed byte must come from the
// engine. No alpha plane is requested here: call Alpha() only after a turn or ResizeAlpha has made
// one. White() reads three bytes per pixel and so suits 24-bit pages only.
struct Page {
  Page(int width, int height, int depth = 24) : image(COrvoImage::CreateImage(width, height, depth)) {
    std::memset(image->m_pData, 0x10, size_t(image->GetScanLineLength()) * height);
  }
  ~Page() { COrvoImage::DeleteAImage(image); }
  // Rounds the width up to a multiple of four, the row length of the alpha plane: 61 gives 64, 240
  // stays 240.
  int Padded() const { return (image->m_nWidth + 3) & ~3; }
  unsigned char Alpha(int c, int r) const { return image->m_pAlphaData[size_t(r) * Padded() + c]; }
  bool White(int c, int r) const {
    const unsigned char* p = image->m_pData + size_t(r) * image->GetScanLineLength() + size_t(c) * 3;
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
  }
  COrvoImage* image;
};

class PageTurn : public ::testing::Test {
 protected:
  // Far smaller than the pages: the turns work on the page image, and the canvas is here to supply
  // the engine.
  EngineCanvas canvas{8, 8};
  COrvoGfxEngine* e = canvas.engine;
};

TEST_F(PageTurn, ForwardTurnCutsTheCornerBelowTheFold) {
  Page page(240, 320);
  e->FlipPageRight(page.image, 40, 45, 240, 320);
  ASSERT_TRUE(page.image->m_bTrans);
  // Fold row = 520 - column: each column from 200 to 239 is transparent below it.
  for (int r = 0; r < 320; ++r) {
    for (int c = 0; c < 240; ++c) {
      // The fold meets the bottom edge at column 240 - 40 = 200 and column 239 at row 281. The
      // fold row itself stays visible, here and in the backward turn, hence > here and >= there.
      const bool cut = c >= 200 && r > 520 - c;
      ASSERT_EQ(page.Alpha(c, r), cut ? 0 : 255) << c << "," << r;
    }
  }
  EXPECT_EQ(page.Alpha(239, 282), 0);
  EXPECT_EQ(page.Alpha(239, 281), 255);
  EXPECT_FALSE(page.White(239, 319));  // this form paints no corner
}

TEST_F(PageTurn, BackwardTurnKeepsOnlyTheFarSideOfTheFold) {
  Page page(240, 320);
  e->FlipPageRight2(page.image, 40, 45, 240, 320);
  for (int r = 0; r < 320; ++r) {
    for (int c = 0; c < 240; ++c) {
      const bool visible = c >= 200 && r >= 520 - c;
      ASSERT_EQ(page.Alpha(c, r), visible ? 255 : 0) << c << "," << r;
    }
  }
}

TEST_F(PageTurn, FramesThatTurnNothing) {
  struct Case {
    const char* name;
    int position, angle;
  };
  for (const Case& k : {Case{"position 0", 0, 45}, Case{"position W", 240, 45}, Case{"angle 90", 40, 90},
                        Case{"angle 0", 40, 0}, Case{"negative angle", 40, -30}}) {
    SCOPED_TRACE(k.name);
    Page fresh(240, 320);
    e->FlipPageRight(fresh.image, k.position, k.angle, 240, 320);
    ASSERT_TRUE(fresh.image->m_bTrans);  // a page without alpha gets an opaque plane
    for (int i = 0; i < 240 * 320; ++i) ASSERT_EQ(fresh.image->m_pAlphaData[i], 255);

    Page kept(240, 320);
    kept.image->ResizeAlpha(240, 320);
    // 7 is neither transparent nor opaque, so a reset of the plane to either value would show.
    std::memset(kept.image->m_pAlphaData, 7, 240 * 320);
    kept.image->m_bTrans = 1;
    e->FlipPageRight2(kept.image, k.position, k.angle, 240, 320);
    // This form derives its own angle, so position 40 would really turn the page; those cases use
    // the full width instead.
    e->FlipPageRight(kept.image, k.position == 0 ? 0 : 240, 240, 320);
    for (int i = 0; i < 240 * 320; ++i) ASSERT_EQ(kept.image->m_pAlphaData[i], 7);
    for (int i = 0; i < kept.image->GetScanLineLength() * 320; ++i) ASSERT_EQ(kept.image->m_pData[i], 0x10);
  }
  Page left(240, 320);
  left.image->ResizeAlpha(240, 320);
  std::memset(left.image->m_pAlphaData, 7, 240 * 320);
  left.image->m_bTrans = 1;
  e->FlipPageLeft(left.image, 0);  // turns nothing but makes the page opaque again
  for (int i = 0; i < 240 * 320; ++i) ASSERT_EQ(left.image->m_pAlphaData[i], 255);
}

TEST_F(PageTurn, DerivedAngleTurnsWithAWhiteCorner) {
  Page page(240, 320);
  e->FlipPageRight(page.image, 120, 240, 320);
  // a = 45 + 120 x 45 / 240 = 67.5: the fold is at 112 whole degrees through (120, 320).
  const double slope = -2.475087;
  // 180 - 67.5 = 112.5 loses its fraction, and the slope is the tangent of 112 degrees. The cast
  // also drops the fraction: column 239 gives 25.46, so row 25.
  auto foldRow = [&](int c) { return int(c * slope + (320 - 120 * slope)); };
  const int top = std::max(0, foldRow(239) - 1);
  int white = 0;
  for (int r = 0; r < 320; ++r) {
    for (int c = 0; c < 240; ++c) {
      const bool cut = r >= top && c >= 119 && r > foldRow(c);
      ASSERT_EQ(page.Alpha(c, r), cut ? 0 : 255) << c << "," << r;
      if (page.White(c, r)) {
        ++white;
        ASSERT_LT(r, foldRow(c));  // the turned corner lies on the visible side of the fold
      }
    }
  }
  // A lower bound only: it shows that an area was painted, not just an edge, without fixing the
  // corner's exact shape.
  EXPECT_GT(white, 1000);

  Page back(240, 320);
  e->FlipPageRight2(back.image, 120, 0, 320);
  int visible = 0, whiteVisible = 0;
  for (int r = 0; r < 320; ++r) {
    for (int c = 0; c < 240; ++c) {
      if (back.Alpha(c, r) == 255) ++visible;
      if (back.White(c, r) && back.Alpha(c, r) == 255) ++whiteVisible;
    }
  }
  // Together these two checks rule out a page left fully hidden or fully opaque.
  EXPECT_GT(visible, 0);
  EXPECT_LT(visible, 240 * 320);
  EXPECT_GT(whiteVisible, 1000);
}

TEST_F(PageTurn, LeftTurnAndSixteenBitPagesStayInsideTheirBuffers) {
  Page page(240, 320);
  // The left turn takes a position but no size, and clears from the other side: the top left pixel
  // goes transparent while the bottom right stays opaque.
  e->FlipPageLeft(page.image, 60);
  int cut = 0;
  for (int r = 0; r < 320; ++r)
    for (int c = 0; c < 240; ++c) cut += page.Alpha(c, r) == 0;
  EXPECT_GT(cut, 0);
  EXPECT_EQ(page.Alpha(239, 319), 255);
  EXPECT_EQ(page.Alpha(0, 0), 0);

  Page thin(61, 50, 16);  // odd width, 16-bit: the corner is painted in the page's own format
  e->FlipPageRight(thin.image, 20, 61, 50);
  e->FlipPageRight2(thin.image, 20, 0, 50);
  e->FlipPageLeft(thin.image, 20);
  bool anyWhite = false;
  // White() would step three bytes per pixel, so this compares two; both at 0xFF are white in any
  // 16-bit layout. The three turns share one page, so the white may come from any of them.
  for (int r = 0; r < 50 && !anyWhite; ++r)
    for (int c = 0; c < 61; ++c)
      anyWhite |= std::memcmp(thin.image->m_pData + size_t(r) * thin.image->GetScanLineLength() + c * 2,
                              "\xFF\xFF", 2) == 0;
  EXPECT_TRUE(anyWhite);
}

}  // namespace
