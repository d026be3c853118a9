// Layout metrics: group selection by screen size, sizes that share a column, and refusal of others.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/screen_metrics.h"

namespace {

// Selects the layout metrics for one screen size and returns a copy, so a test can hold several
// sizes side by side although InitScreenMetrics fills a single global. The global is cleared
// first; otherwise a refused size would show the numbers of the size before it. The tests compare
// such copies with each other and with fixed numbers.
tagScreenMetrics MetricsFor(int w, int h) {
  g_screenMetrics = tagScreenMetrics{};
  InitScreenMetrics(w, h);
  return g_screenMetrics;
}

// Both arguments are copies, so the heights can be blanked here. Comparing bytes includes fields
// added later without a change to this helper.
bool SameExceptHeight(tagScreenMetrics a, tagScreenMetrics b) {
  a.m_nScreenHeight = b.m_nScreenHeight = 0;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(ScreenMetrics, SizesSharingAColumnDifferOnlyInHeight) {
  tagScreenMetrics m320 = MetricsFor(240, 320), m400 = MetricsFor(240, 400);
  EXPECT_EQ(m400.m_nScreenHeight, 400);
  EXPECT_TRUE(SameExceptHeight(m320, m400));
  tagScreenMetrics m640 = MetricsFor(480, 640), m720 = MetricsFor(480, 720), m800 = MetricsFor(480, 800);
  EXPECT_EQ(m720.m_nScreenHeight, 720);
  // 480 less 36 pixels; at a width of 800 the same 36 leave 764.
  EXPECT_EQ(m720.m_nTextWidth, 444);
  EXPECT_TRUE(SameExceptHeight(m640, m720));
  EXPECT_TRUE(SameExceptHeight(m640, m800));
  EXPECT_EQ(MetricsFor(800, 480).m_nTextWidth, 764);
}

TEST(ScreenMetrics, LandscapeAndPortrait320Differ) {
  tagScreenMetrics land = MetricsFor(320, 240), port = MetricsFor(320, 480);
  EXPECT_EQ(land.m_nLen5a, 5);
  EXPECT_EQ(port.m_nLen5a, 6);
  EXPECT_EQ(land.m_nLen30, 30);
  // The columns are not plain multiples: 30 becomes 40 at a scale of 4/3, but the font goes from
  // 16 to 20.
  EXPECT_EQ(port.m_nLen30, 40);
  EXPECT_EQ(land.m_nFontNormal, 16);
  EXPECT_EQ(port.m_nFontNormal, 20);
  EXPECT_EQ(port.m_fScale, 4.0f / 3.0f);
}

// Cross-checks that catch a value typed into the wrong column: text widths follow the screen width,
// reading font choices rise strictly, and the scale is the width over 240 (320x240 keeps 1.0).
TEST(ScreenMetrics, EveryListedSizeIsConsistent) {
  // textLess and wideLess are the pixels taken off the screen width: at 360 wide, 27 and 15 leave
  // 333 and 345.
  struct Case { int w, h, textLess, wideLess; float scale; } cases[] = {
      {240, 320, 18, 10, 1.0f}, {240, 400, 18, 10, 1.0f}, {320, 240, 24, 13, 1.0f},
      {320, 480, 24, 13, 4.0f / 3.0f}, {360, 640, 27, 15, 1.5f}, {480, 640, 36, 20, 2.0f},
      {480, 720, 36, 20, 2.0f}, {480, 800, 36, 20, 2.0f}, {800, 480, 36, 20, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(IsSupportedScreenSize(c.w, c.h), 1);
    tagScreenMetrics m = MetricsFor(c.w, c.h);
    EXPECT_EQ(m.m_nScreenWidth, c.w);
    EXPECT_EQ(m.m_nScreenHeight, c.h);
    EXPECT_EQ(m.m_fScale, c.scale);
    EXPECT_EQ(m.m_nTextWidth, c.w - c.textLess);
    EXPECT_EQ(m.m_nTextWidthWide, c.w - c.wideLess);
    int fonts[] = {m.m_nReadFont1,  m.m_nReadFont2,  m.m_nReadFont3,  m.m_nReadFont4,
                   m.m_nReadFont5,  m.m_nReadFont6,  m.m_nReadFont7,  m.m_nReadFont8,
                   m.m_nReadFont9,  m.m_nReadFont10, m.m_nReadFont11, m.m_nReadFont12,
                   m.m_nReadFont13, m.m_nReadFont14, m.m_nReadFont15, m.m_nReadFont16};
    // Compares neighbours, so a failure names the later font of the pair.
    for (int i = 1; i < 16; ++i) EXPECT_LT(fonts[i - 1], fonts[i]) << "m_nReadFont" << i + 1;
    EXPECT_GE(m.m_nLen200, m.m_nLen100a);
    EXPECT_EQ(m.m_nLen200, 2 * m.m_nLen100a);
  }
  EXPECT_EQ(MetricsFor(240, 320).m_nLen200, 200);
  // 100 at scale 1.5.
  EXPECT_EQ(MetricsFor(360, 640).m_nLen100b, 150);
}

TEST(ScreenMetrics, UnlistedSizeSetsNothing) {
  // Orientation counts: 640x480 is refused although 480x640 is listed.
  for (auto [w, h] : {std::pair{640, 480}, {240, 240}, {480, 480}, {0, 0}}) {
    EXPECT_EQ(IsSupportedScreenSize(w, h), 0);
    tagScreenMetrics m = MetricsFor(w, h);
    EXPECT_EQ(m.m_nFontNormal, 0);
    EXPECT_EQ(m.m_nScreenWidth, 0);
    EXPECT_EQ(m.m_nLen200, 0);
  }
}
