// The metric table for the six screen groups and the lookup from screen size to group.
#include "platform/screen_metrics.h"

// Turns a supported screen size into a full set of layout numbers. InitScreenMetrics asks GroupOf
// for a column index from 0 to 5, then copies that column of kRows into the shared
// g_screenMetrics. IsSupportedScreenSize runs the same lookup without writing, so the two agree on
// which sizes are accepted. The set has static storage and starts as zeros, so code that reads it
// before InitScreenMetrics has run gets 0 for widths and fonts alike.
tagScreenMetrics g_screenMetrics;

namespace {

// Columns: 240 wide (x320, x400); 320x240; 320x480; 360x640; 480 wide (x640, x720, x800); 800x480.
constexpr int kGroups = 6;

// Pairs a field with its six values through a pointer to member, so one loop can fill fields by
// table. A row with fewer than six values still compiles and leaves 0 in the missing columns.
struct MetricRow {
  int tagScreenMetrics::*field;
  int values[kGroups];
};

// The column order must match the indexes GroupOf returns. For 320x480 the index is 2, so
// m_nFontLarge takes the third value, 26.
const MetricRow kRows[] = {
    {&tagScreenMetrics::m_nFontLarge, {20, 20, 26, 30, 40, 40}},
    {&tagScreenMetrics::m_nFontMedium, {16, 16, 22, 24, 36, 36}},
    {&tagScreenMetrics::m_nFontNormal, {16, 16, 20, 24, 32, 32}},
    {&tagScreenMetrics::m_nFontReadDefault, {16, 14, 20, 24, 32, 32}},
    {&tagScreenMetrics::m_nReadFont1, {9, 9, 12, 14, 18, 18}},
    {&tagScreenMetrics::m_nReadFont2, {10, 10, 14, 15, 20, 20}},
    {&tagScreenMetrics::m_nReadFont3, {11, 11, 15, 17, 22, 22}},
    {&tagScreenMetrics::m_nReadFont4, {12, 12, 16, 18, 24, 24}},
    {&tagScreenMetrics::m_nReadFont5, {13, 13, 18, 20, 26, 26}},
    {&tagScreenMetrics::m_nReadFont6, {14, 14, 19, 21, 28, 28}},
    {&tagScreenMetrics::m_nReadFont7, {15, 15, 21, 23, 30, 30}},
    {&tagScreenMetrics::m_nReadFont8, {16, 16, 22, 24, 32, 32}},
    {&tagScreenMetrics::m_nReadFont9, {17, 17, 23, 26, 34, 34}},
    {&tagScreenMetrics::m_nReadFont10, {18, 18, 24, 27, 36, 36}},
    {&tagScreenMetrics::m_nReadFont11, {19, 19, 26, 29, 38, 38}},
    {&tagScreenMetrics::m_nReadFont12, {20, 20, 27, 30, 40, 40}},
    {&tagScreenMetrics::m_nReadFont13, {22, 21, 28, 33, 42, 42}},
    {&tagScreenMetrics::m_nReadFont14, {23, 22, 30, 34, 44, 44}},
    {&tagScreenMetrics::m_nReadFont15, {24, 23, 31, 36, 46, 46}},
    {&tagScreenMetrics::m_nReadFont16, {25, 24, 32, 37, 48, 48}},
    {&tagScreenMetrics::m_nTextWidth, {222, 296, 296, 333, 444, 764}},
    {&tagScreenMetrics::m_nTextWidthWide, {230, 307, 307, 345, 460, 780}},
    {&tagScreenMetrics::m_nLen1a, {1, 1, 1, 2, 2, 2}},
    {&tagScreenMetrics::m_nLen1b, {1, 1, 1, 2, 2, 2}},
    {&tagScreenMetrics::m_nLen2a, {2, 3, 3, 3, 4, 4}},
    {&tagScreenMetrics::m_nLen2b, {2, 2, 2, 3, 4, 4}},
    {&tagScreenMetrics::m_nLen2c, {2, 3, 3, 3, 4, 4}},
    {&tagScreenMetrics::m_nLen2d, {2, 3, 3, 3, 4, 4}},
    {&tagScreenMetrics::m_nLen2e, {2, 2, 2, 3, 4, 4}},
    {&tagScreenMetrics::m_nLen3a, {3, 3, 4, 5, 6, 6}},
    {&tagScreenMetrics::m_nLen3b, {3, 4, 4, 5, 6, 6}},
    {&tagScreenMetrics::m_nLen4a, {4, 4, 5, 6, 8, 8}},
    {&tagScreenMetrics::m_nLen4b, {4, 5, 5, 6, 8, 8}},
    {&tagScreenMetrics::m_nLen5a, {5, 5, 6, 8, 10, 10}},
    {&tagScreenMetrics::m_nLen5b, {5, 6, 6, 8, 10, 10}},
    {&tagScreenMetrics::m_nLen6, {6, 6, 8, 9, 12, 12}},
    {&tagScreenMetrics::m_nLen7, {7, 7, 9, 11, 14, 14}},
    {&tagScreenMetrics::m_nLen8a, {8, 8, 10, 12, 16, 16}},
    {&tagScreenMetrics::m_nLen8b, {8, 10, 10, 12, 16, 16}},
    {&tagScreenMetrics::m_nLen9, {9, 9, 12, 14, 18, 18}},
    {&tagScreenMetrics::m_nLen10a, {10, 13, 13, 15, 20, 20}},
    {&tagScreenMetrics::m_nLen10b, {10, 10, 13, 15, 20, 20}},
    {&tagScreenMetrics::m_nLen20a, {20, 20, 26, 30, 40, 40}},
    {&tagScreenMetrics::m_nLen20b, {20, 26, 26, 30, 40, 40}},
    {&tagScreenMetrics::m_nLen24, {24, 25, 32, 36, 48, 48}},
    {&tagScreenMetrics::m_nLen30, {30, 30, 40, 45, 60, 60}},
    {&tagScreenMetrics::m_nLen40, {40, 40, 53, 60, 80, 80}},
    {&tagScreenMetrics::m_nLen50a, {50, 66, 66, 75, 100, 100}},
    {&tagScreenMetrics::m_nLen50b, {50, 50, 66, 75, 100, 100}},
    {&tagScreenMetrics::m_nLen51, {51, 51, 71, 77, 102, 102}},
    {&tagScreenMetrics::m_nLen60, {60, 60, 80, 90, 120, 120}},
    {&tagScreenMetrics::m_nLen68, {68, 68, 94, 102, 136, 136}},
    {&tagScreenMetrics::m_nLen70, {70, 70, 93, 105, 140, 140}},
    {&tagScreenMetrics::m_nLen80a, {80, 80, 106, 120, 160, 160}},
    {&tagScreenMetrics::m_nLen80b, {80, 106, 106, 120, 160, 160}},
    {&tagScreenMetrics::m_nLen90a, {90, 120, 120, 135, 180, 180}},
    {&tagScreenMetrics::m_nLen90b, {90, 90, 120, 135, 180, 180}},
    {&tagScreenMetrics::m_nLen100a, {100, 100, 133, 200, 200, 200}},
    {&tagScreenMetrics::m_nLen100b, {100, 133, 133, 150, 200, 200}},
    {&tagScreenMetrics::m_nLen200, {200, 200, 266, 400, 400, 400}},
};

// GroupOf accepts just one width per group, so this repeats the width that was passed in.
const int kGroupWidth[kGroups] = {240, 320, 320, 360, 480, 800};
// The factor equals the shorter screen side divided by 240: 320x480 gives 320 / 240 = 4/3, and
// 800x480 gives 480 / 240 = 2.
const float kGroupScale[kGroups] = {1.0f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 2.0f};

// Orientation matters: 240x400 gives 0, while 400x240 reaches the default case and gives -1.
int GroupOf(int width, int height) {
  switch (width) {
    case 240: return (height == 320 || height == 400) ? 0 : -1;
    // Width 320 is the one width shared by two groups, so here the height picks the column instead
    // of just confirming it.
    case 320: return height == 240 ? 1 : height == 480 ? 2 : -1;
    case 360: return height == 640 ? 3 : -1;
    case 480: return (height == 640 || height == 720 || height == 800) ? 4 : -1;
    case 800: return height == 480 ? 5 : -1;
    default: return -1;
  }
}

}  // namespace

void InitScreenMetrics(int width, int height) {
  int g = GroupOf(width, height);
  // Leaves before the first write, so a refused size cannot leave the metrics half changed.
  if (g < 0) return;
  g_screenMetrics.m_nScreenWidth = kGroupWidth[g];
  // The height comes from the argument because groups 0 and 4 cover several heights: 240x320 and
  // 240x400 share a column but keep their own height.
  g_screenMetrics.m_nScreenHeight = height;
  g_screenMetrics.m_fScale = kGroupScale[g];
  // The dot before field binds tighter than the member-pointer operator, so row.field is taken
  // first and then applied to g_screenMetrics.
  for (const MetricRow& row : kRows) g_screenMetrics.*row.field = row.values[g];
}

int IsSupportedScreenSize(int width, int height) { return GroupOf(width, height) >= 0 ? 1 : 0; }
