// The block rows' lengths by screen size: margins, gaps, font heights and the view's cut and swipe.
#include "pages/catalog/blocks/block_types.h"

#include "platform/screen_metrics.h"

namespace {

const tagBlockMetrics kMetrics[9] = {
    // left right top gap line fontA fontB empty search title column cut swipe
    {11, 2, 4, 4, 1, 16, 16, 20, 3, 3, 5, 5, 5},      // 240x320
    {11, 2, 4, 4, 1, 16, 16, 20, 3, 3, 5, 5, 5},      // 240x400
    {11, 2, 4, 5, 1, 16, 16, 20, 3, 3, 6, 5, 5},      // 320x240
    {14, 2, 5, 5, 1, 22, 20, 26, 4, 4, 6, 6, 6},      // 320x480
    {17, 3, 6, 6, 2, 24, 24, 30, 5, 5, 8, 8, 8},      // 360x640
    {22, 4, 8, 8, 2, 36, 32, 40, 6, 6, 10, 10, 10},   // 480x640
    {22, 4, 8, 8, 2, 36, 32, 40, 6, 6, 10, 10, 10},   // 480x720
    {22, 4, 8, 8, 2, 36, 32, 40, 6, 6, 10, 10, 10},   // 480x800
    {22, 4, 8, 8, 2, 36, 32, 40, 6, 6, 10, 10, 10},   // 800x480
};

}  // namespace

int BlockScreenIndex() {
  static const int sizes[9][2] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                                  {480, 640}, {480, 720}, {480, 800}, {800, 480}};
  for (int i = 0; i < 9; ++i)
    if (g_screenMetrics.m_nScreenWidth == sizes[i][0] && g_screenMetrics.m_nScreenHeight == sizes[i][1]) return i;
  return 0;
}

const tagBlockMetrics& BlockMetrics() { return kMetrics[BlockScreenIndex()]; }

int BlockUsesBigLogo() { return g_screenMetrics.m_nScreenWidth >= 480 ? 1 : 0; }
