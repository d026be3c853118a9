// Rectangles and rounded rectangles of the host: the pixel rule (edges excluded, one pixel less
// without a pen), pen ring versus brush, swapped edges, clip and surface bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text_shapes.h"
#include "text_canvas.h"

namespace {

constexpr uint32_t kPen = 0x0000FF;    // red  -> 0xF800
constexpr uint32_t kBrush = 0xFF0000;  // blue -> 0x001F

// 'P' pen, 'B' brush, '.' untouched; trailing dots and empty rows trimmed.
std::vector<std::string> Paint(const TextCanvas& c) {
  std::vector<std::string> rows;
  for (int y = 0; y < c.bitmap.height; ++y) {
    std::string row;
    for (int x = 0; x < c.bitmap.width; ++x) {
      uint16_t v = c.Pixel16(x, y);
      row += v == 0xF800 ? 'P' : v == 0x001F ? 'B' : v == 0xFFFF ? '.' : '?';
    }
    row.erase(row.find_last_not_of('.') + 1);
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

struct ShapeCase {
  const char* name;
  int l, t, r, b;
  uint32_t pen, brush;
  bool clipped;
  host::TextRect clip;
  std::vector<std::string> paint;
};

TEST(Shapes, RectanglePixelRule) {
  const uint32_t none = host::kNoColor;
  const ShapeCase cases[] = {
      {"brush alone fills one pixel less", 0, 0, 5, 4, none, kBrush, false, {}, {"BBBB", "BBBB", "BBBB"}},
      {"pen rings the area, brush inside", 0, 0, 5, 4, kPen, kBrush, false, {}, {"PPPPP", "PBBBP", "PBBBP", "PPPPP"}},
      {"pen alone leaves the inside", 1, 1, 4, 4, kPen, none, false, {}, {"", ".PPP", ".P.P", ".PPP"}},
      {"neither pen nor brush", 0, 0, 5, 4, none, none, false, {}, {}},
      {"any colour with bit 31 is none", 0, 0, 5, 4, 0x80000000u, 0x80FFFFFFu, false, {}, {}},
      {"swapped edges are ordered", 5, 4, 0, 0, none, kBrush, false, {}, {"BBBB", "BBBB", "BBBB"}},
      {"clip limits", 0, 0, 6, 5, none, kBrush, true, {2, 1, 8, 6}, {"", "..BBB", "..BBB", "..BBB"}},
      {"surface limits", -3, -3, 3, 3, none, kBrush, false, {}, {"BB", "BB"}},
      {"one pixel with a pen", 2, 1, 3, 2, kPen, kBrush, false, {}, {"", "..P"}},
      {"nothing without a pen", 2, 1, 3, 2, none, kBrush, false, {}, {}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextCanvas canvas(8, 6);
    host::DrawRectangleShape(canvas.bitmap, c.l, c.t, c.r, c.b, c.pen, c.brush, c.clipped ? &c.clip : nullptr);
    EXPECT_EQ(Paint(canvas), c.paint);
  }
}

TEST(Shapes, RoundRectCornersAreQuarterEllipses) {
  TextCanvas canvas(48, 24);
  host::DrawRoundRectShape(canvas.bitmap, 0, 0, 40, 20, 20, 10, kPen, kBrush, nullptr);
  // Covered area 0..39 x 0..19, symmetric both ways.
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (x >= 40 || y >= 20) {
        EXPECT_FALSE(canvas.Touched(x, y)) << x << "," << y;
      } else {
        EXPECT_EQ(canvas.Pixel16(x, y), canvas.Pixel16(39 - x, y)) << x << "," << y;
        EXPECT_EQ(canvas.Pixel16(x, y), canvas.Pixel16(x, 19 - y)) << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(canvas.Touched(0, 0));
  EXPECT_FALSE(canvas.Touched(3, 0));
  EXPECT_EQ(canvas.Pixel16(20, 0), 0xF800);   // straight top edge
  EXPECT_EQ(canvas.Pixel16(0, 10), 0xF800);   // straight left edge
  EXPECT_EQ(canvas.Pixel16(20, 10), 0x001F);  // inside
  // The outline is closed: every row's leftmost and rightmost pixels are pen pixels.
  for (int y = 0; y < 20; ++y) {
    int x = 0;
    while (x < 40 && !canvas.Touched(x, y)) ++x;
    ASSERT_LT(x, 20);
    EXPECT_EQ(canvas.Pixel16(x, y), 0xF800) << y;
  }
}

}  // namespace
