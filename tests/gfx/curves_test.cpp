// Trigonometric tables, the fold line and the curves.
#include <gtest/gtest.h>

#include "gfx/orvo_math.h"

// EXPECT_DOUBLE_EQ allows only a few units in the last place, so the tables must hold these
// six-decimal values, not the results of std::sin or std::tan. Tan(90) is stored as 0. Taking off
// a half turn flips the sine: Sin(210) is -Sin(30).
TEST(TrigTables, WholeDegreeValues) {
  struct Case { double value, expect; } cases[] = {
      {COrvoTriTab::Sin(1), 0.017452},   {COrvoTriTab::Cos(1), 0.999848},  {COrvoTriTab::Tan(1), 0.017455},
      {COrvoTriTab::Tan(45), 1.0},       {COrvoTriTab::Tan(89), 57.289875}, {COrvoTriTab::Tan(91), -57.290051},
      {COrvoTriTab::Tan(135), -1.0},     {COrvoTriTab::Tan(179), -0.017455}, {COrvoTriTab::Tan(90), 0.0},
      {COrvoTriTab::Sin(30), 0.5},       {COrvoTriTab::Cos(60), 0.5},
      // Degrees outside the table are reduced by half turns.
      {COrvoTriTab::Tan(-45), -1.0},     {COrvoTriTab::Tan(225), 1.0},       {COrvoTriTab::Sin(210), -0.5},
  };
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(k.expect, k.value);
}

TEST(FoldLine, RowsColumnsAndSides) {
  // Slope -1 through (200, 320): y at 239 is 320 - 39 = 281, and x at 0 is 200 + 320 = 520. Upper
  // means a larger y than the line's.
  COrvoLineAlpha line(200, 320, 135);
  EXPECT_EQ(281, line.GetY(239));
  EXPECT_EQ(520, line.GetX(0));
  EXPECT_TRUE(line.IsUpper(239, 282));
  EXPECT_FALSE(line.IsUpper(239, 281));
  EXPECT_TRUE(line.IsOnline(239, 281));
  EXPECT_TRUE(line.IsUnder(239, 280));
  // The fraction of the angle is dropped: 45.7 uses the entry for 45.
  EXPECT_DOUBLE_EQ(1.0, COrvoLineAlpha(0, 0, 45.7).m_dSlope);
  COrvoLineAlpha vertical(100, 100, 90);
  EXPECT_TRUE(vertical.GetPoint(10) == SPOINT(100, 90));
  EXPECT_TRUE(vertical.GetPoint(-10) == SPOINT(100, 110));
  EXPECT_EQ(100, vertical.GetX(5));  // slope 0: no division
  COrvoLineAlpha outside(0, 0, -30);  // reduced into the table
  EXPECT_DOUBLE_EQ(COrvoTriTab::Tan(150), outside.m_dSlope);
}

TEST(Curves, EllipseParabolaHyperbola) {
  // Half-axes 10 and 5: at x = 6, y is 5 x sqrt(1 - 0.36) = 4.
  COrvoEllipse ellipse(10, 5);
  EXPECT_EQ(5, ellipse.GetPos_Y(0, 0));
  EXPECT_EQ(4, ellipse.GetPos_Y(6, 0));
  EXPECT_EQ(0, ellipse.GetPos_Y(10, 0));
  COrvoParabola parabola(10, 4, 1);
  EXPECT_EQ(4, parabola.GetPos_Y(0, 0));
  EXPECT_EQ(0, parabola.GetPos_Y(5, 0));
  EXPECT_EQ(4, parabola.GetPos_Y(10, 0));
  COrvoParabola arch(10, 4, 0);
  EXPECT_EQ(4, arch.GetPos_Y(5, 0));
  COrvoHyperbola hyperbola(10, 6);
  // -1 marks an x short of the vertex at 10 / 2 = 5.
  EXPECT_EQ(-1, hyperbola.GetPos_Y(4, 0));
  EXPECT_EQ(0, hyperbola.GetPos_Y(5, 0));
  COrvoEllipse unset;
  EXPECT_EQ(0, unset.GetPos_Y(3, 0));
  int x = 0, y = 0;
  EXPECT_EQ(1, ellipse.GetPos(135, x, y));
  EXPECT_LT(x, 0);
  EXPECT_GT(y, 0);
}
