// GDI-style rectangles of the engine: pen and brush rules, colours in GDI order, the clip region, the
// rounded corners that follow from the size, and the screen bitmap as the target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_canvas.h"

namespace {

using Rows = std::vector<std::string>;

TEST(GdiShapes, PenAndBrushRules) {
  EngineCanvas c(12, 8);
  c.engine->DrawRect(0, 0, 5, 4, 0x000000, 0);  // outline 0: no pen, no brush
  c.engine->FillRect(0, 0, 5, 4, 0x80000000u);  // a negative brush is no brush
  EXPECT_TRUE(c.Ink().empty());

  c.engine->FillRect(0, 0, 5, 4, 0x00FF0000);  // blue on the back buffer, one pixel less each way
  EXPECT_EQ(c.At(0, 0), 0x001F);
  EXPECT_EQ(c.Ink(), (Rows{"####", "####", "####"}));

  c.Clear();
  c.engine->DrawRect(1, 1, 5, 4, 0x0000FF, 1);  // red outline on columns 1..4, rows 1..3
  EXPECT_EQ(c.Ink(), (Rows{"", ".####", ".#..#", ".####"}));
  EXPECT_EQ(c.At(1, 1), 0xF800);

  c.Clear();
  c.engine->FillRect(0, 0, 4, 4, 0x0000FF, 0x00FF00, 1);
  EXPECT_EQ(c.At(0, 0), 0xF800);
  EXPECT_EQ(c.At(1, 1), 0x07E0);
  EXPECT_EQ(c.At(3, 3), 0xF800);
  c.Clear();
  c.engine->FillRect(0, 0, 4, 4, 0x0000FF, 0x00FF00, 0);  // no outline: the brush alone, 3 x 3
  EXPECT_EQ(c.Ink(), (Rows{"###", "###", "###"}));
  EXPECT_EQ(c.At(0, 0), 0x07E0);
  c.Clear();
  c.engine->FillRect(0, 0, 4, 4, 0x8000FFu, 0xFFFFFFFFu, 1);  // only exactly 0xFFFFFFFF is no pen
  EXPECT_EQ(c.Ink(), (Rows{"####", "#..#", "#..#", "####"}));
}

TEST(GdiShapes, ClipRegion) {
  EngineCanvas c(220, 220);
  COrvoGfxEngine::SetClipRect(SRECT(0, 0, 100, 100), nullptr);
  c.engine->FillRect(50, 50, 200, 200, 0x000000);
  EXPECT_EQ(c.At(99, 99), 0x0000);
  EXPECT_EQ(c.At(50, 50), 0x0000);
  EXPECT_EQ(c.At(100, 99), 0xFFFF);
  EXPECT_EQ(c.At(99, 100), 0xFFFF);

  COrvoGfxEngine::CancelClipRect(nullptr);
  c.Clear();
  c.engine->FillRect(50, 50, 200, 200, 0x000000);
  EXPECT_EQ(c.At(198, 198), 0x0000);
  EXPECT_EQ(c.At(199, 199), 0xFFFF);
  EXPECT_EQ(c.At(49, 50), 0xFFFF);

  COrvoGfxEngine::SetClipRect(SRECT(5, 5, 5, 5), nullptr);  // empty but set: nothing is drawn
  c.Clear();
  c.engine->FillRect(0, 0, 20, 20, 0x000000);
  EXPECT_TRUE(c.Ink().empty());
}

TEST(GdiShapes, RoundRectCornersFollowTheSize) {
  EngineCanvas a(48, 24), b(48, 24);
  a.engine->DrawRoundRect(0, 0, 40, 20, 0x000000, 1, 3, 3);
  b.engine->FillRoundRect(0, 0, 40, 20, 0x000000, 0xFFFFFFFFu, 1, 30, 1);
  EXPECT_EQ(a.pixels, b.pixels);  // the corner arguments change nothing
  EXPECT_EQ(a.At(0, 0), 0xFFFF);   // a corner ellipse of 20 x 10 leaves the corner free
  EXPECT_EQ(a.At(4, 0), 0xFFFF);
  EXPECT_EQ(a.At(20, 0), 0x0000);
  EXPECT_EQ(a.At(0, 10), 0x0000);
  EXPECT_EQ(a.At(20, 10), 0xFFFF);  // no brush
  a.engine->FillRoundRect(0, 0, 40, 20, 0xFFFFFFFFu, 0x00FF00, 1, 0, 0);
  EXPECT_EQ(a.At(20, 10), 0x07E0);
  EXPECT_EQ(a.At(0, 0), 0xFFFF);
}

TEST(GdiShapes, ScreenBitmapIsTheTargetWhileAnImageIsTheCanvas) {
  EngineCanvas c(16, 8);
  COrvoImage* image = COrvoImage::CreateImage(8, 8, 16);
  std::fill(image->m_pData, image->m_pData + image->GetScanLineLength() * 8, 0xFF);
  c.engine->ChangScreenCanvas(image);
  c.engine->FillRect(0, 0, 4, 3, 0x000000);
  c.engine->ResetScreenCanvas();
  EXPECT_EQ(c.Ink(), (Rows{"###", "###"}));
  for (int i = 0; i < image->GetScanLineLength() * 8; ++i) ASSERT_EQ(image->m_pData[i], 0xFF);
  COrvoImage::DeleteAImage(image);
}

}  // namespace
