// Lines, dash patterns, framed and rounded rectangles, filled boxes, colour bands and quick fills.
#include <gtest/gtest.h>

#include "gfx_fixtures.h"

using gfxtest::Canvas;

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;
std::vector<int> Range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}
std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
}  // namespace

TEST(Lines, HorizontalExcludesItsEndVerticalIncludesIt) {
  Canvas c(16, 16, 16);
  c.engine->DrawHLine(10, 5, 10, 1, kWhite, 255, 0, 0);
  c.engine->DrawVLine(3, 5, 5, 1, kWhite, 255, 0, 0);
  c.engine->DrawHLine(4, 12, 1, 2, kWhite, 255, 0, 0);  // swapped ends, two rows thick
  c.engine->DrawHLine(4, 14, 0, 1, kWhite, 255, 0, 0);  // rejected: the end as given is at the clip's left
  EXPECT_EQ(std::vector<int>({3, 10}), c.ColumnsNot16(5, 0));
  EXPECT_EQ(std::vector<int>({3}), c.ColumnsNot16(6, 0));
  EXPECT_TRUE(c.ColumnsNot16(7, 0).empty());
  EXPECT_EQ(Range(1, 3), c.ColumnsNot16(12, 0));
  EXPECT_EQ(Range(1, 3), c.ColumnsNot16(13, 0));
  EXPECT_TRUE(c.ColumnsNot16(14, 0).empty());
}

TEST(Lines, DashPatterns) {
  Canvas c(24, 24, 16);
  c.engine->DrawHLine(0, 0, 20, 1, kWhite, 3, 2, 0);
  c.engine->DrawHLine(0, 1, 20, 1, kWhite, 1, 2, 0);
  c.engine->DrawHLine(0, 2, 20, 2, kWhite, 3, 2, 0);
  EXPECT_EQ(Concat({Range(0, 3), Range(7, 8), Range(12, 13), Range(17, 18)}), c.ColumnsNot16(0, 0));
  EXPECT_EQ(std::vector<int>({0, 1}), c.ColumnsNot16(1, 0));
  EXPECT_EQ(c.ColumnsNot16(0, 0), c.ColumnsNot16(3, 0));  // every row of a thick line repeats it

  Canvas v(4, 24, 16);
  v.engine->DrawVLine(0, 0, 19, 1, kWhite, 3, 2, 0);
  std::vector<int> rows;
  for (int y = 0; y < 24; ++y)
    if (v.P16(0, y) != 0) rows.push_back(y);
  EXPECT_EQ(Concat({Range(0, 2), Range(6, 7), Range(11, 12), Range(16, 17)}), rows);
}

TEST(Lines, WeightOfTheOldPixel) {
  Canvas c(8, 2, 16);
  for (int x = 0; x < 8; ++x) c.Set16(x, 0, static_cast<uint16_t>(0x1234 * (x + 1)));
  const std::vector<uint8_t> before = c.bits;
  c.engine->DrawHLine(0, 0, 8, 1, kWhite, 255, 0, 255);
  EXPECT_EQ(before, c.bits);
  // White (248, 252, 248) under black at weight 128 halves every component.
  Canvas w(1, 1, 16);
  w.Fill16(0xFFFF);
  w.engine->DrawHLine(0, 0, 1, 1, 0x000000, 255, 0, 128);
  EXPECT_EQ(((124 >> 3) << 11) | ((126 >> 2) << 5) | (124 >> 3), w.P16(0, 0));
}

TEST(Frames, BorderStripsAndFill) {
  const uint32_t red = 0x0000FF, green = 0x00FF00;  // GDI order
  Canvas c(12, 12, 16);
  c.engine->FillTransRect(0, 0, 5, 5, 0, red, green, 3);  // every row is border
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(0xF800, c.P16(x, y)) << x << "," << y;

  Canvas d(12, 6, 16);
  d.engine->FillTransRect(0, 0, 6, 5, 0, red, green, 1);
  EXPECT_EQ(0xF800, d.P16(0, 2));
  EXPECT_EQ(0x07E0, d.P16(1, 2));
  EXPECT_EQ(0x07E0, d.P16(4, 2));
  EXPECT_EQ(0xF800, d.P16(5, 2));
  EXPECT_EQ(0, d.P16(6, 2));

  // Given right to left, the second strip still lands at left + (w - thickness).
  Canvas e(12, 4, 16);
  e.engine->FillTransRect(6, 0, 1, 3, 0, red, green, 1);
  EXPECT_EQ(Range(2, 6), e.ColumnsNot16(0, 0));
  EXPECT_EQ(std::vector<int>({3, 4, 5, 6, 10}), e.ColumnsNot16(1, 0));
  EXPECT_EQ(0xF800, e.P16(10, 1));
  EXPECT_EQ(0x07E0, e.P16(3, 1));
}

TEST(Frames, RoundedFramesFallBackToSquareForBadRadii) {
  for (int rx : {1, 11}) {
    Canvas c(48, 24, 16);
    c.engine->DrawTransRoundRect(0, 0, 40, 20, 0, kWhite, 1, rx, 4);
    EXPECT_EQ(Range(0, 39), c.ColumnsNot16(0, 0)) << rx;
  }
  Canvas r(48, 24, 16);
  r.engine->DrawTransRoundRect(0, 0, 40, 20, 0, kWhite, 1, 4, 4);
  EXPECT_TRUE(r.ColumnsNot16(0, 0).empty());
  EXPECT_FALSE(r.ColumnsNot16(1, 0).empty());
  EXPECT_EQ(0xFFFF, r.P16(40, 10));   // the right column is part of the rounded shape
  EXPECT_EQ(0xFFFF, r.P16(0, 10));
  EXPECT_EQ(0, r.P16(0, 1));          // the corner is cut
  // The filled form paints the inside in the fill colour.
  Canvas f(48, 24, 16);
  f.engine->FillTransRoundRect(0, 0, 40, 20, 0, kWhite, 0x0000FF, 1, 4, 4);
  EXPECT_EQ(0xF800, f.P16(20, 10));
  EXPECT_EQ(0xFFFF, f.P16(0, 10));
}

TEST(Boxes, AnchoredFillMovesBothCorners) {
  Canvas c(160, 140, 16);
  c.engine->m_nAlignStyle = 20;  // centre, bottom
  c.engine->DrawFillRect(100, 100, 140, 120, kWhite);
  EXPECT_EQ(Range(80, 119), c.ColumnsNot16(80, 0));
  EXPECT_EQ(Range(80, 119), c.ColumnsNot16(99, 0));
  EXPECT_TRUE(c.ColumnsNot16(79, 0).empty());
  EXPECT_TRUE(c.ColumnsNot16(100, 0).empty());
}

TEST(Boxes, QuickFillsLeaveTheLastColumnAndRow) {
  Canvas c(24, 32, 16);
  c.engine->m_nAlignStyle = 18;  // ignored by quick fills
  c.engine->FillRect_Q(-5, 0, 24, 32, 0xFF0000);
  EXPECT_EQ(Range(0, 22), c.ColumnsNot16(0, 0));
  EXPECT_EQ(Range(0, 22), c.ColumnsNot16(30, 0));
  EXPECT_TRUE(c.ColumnsNot16(31, 0).empty());
  EXPECT_EQ(0xF800, c.P16(0, 0));
  c.engine->FillTransRect_Q(0, 0, 24, 32, 0x000000, 300);
  EXPECT_EQ(0xF800, c.P16(0, 0));
}

TEST(Boxes, ColourBandWeights) {
  Canvas v(300, 1, 16);
  v.Fill16(0xFFFF);
  v.engine->DrawVStepBox(0, 0, 300, 1, 0x000000, 0);
  EXPECT_EQ(30, v.P16(0, 0) >> 11);                     // weight 254: 248 * 254 >> 8 = 246
  EXPECT_EQ(((14 >> 3) << 11) | ((14 >> 2) << 5) | (14 >> 3), v.P16(239, 0));  // weight 15
  EXPECT_EQ(0, v.P16(260, 0));                          // plain colour from the 255th column on

  Canvas h(11, 1, 16);
  h.engine->DrawHStepBox(0, 0, 11, 1, 0xFFFFFF, 100);  // white over black, middle column 5
  EXPECT_EQ(19, h.P16(5, 0) >> 11);   // weight 100: 248 - 96
  EXPECT_EQ(18, h.P16(0, 0) >> 11);   // weight 105: 248 - 101
  EXPECT_EQ(18, h.P16(10, 0) >> 11);
}
