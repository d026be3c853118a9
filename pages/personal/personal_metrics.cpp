// The personal pages' layout table.
#include "pages/personal/personal_metrics.h"

#include "platform/screen_metrics.h"

namespace {

struct tagSize { int w, h; };
const tagSize kSizes[9] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                           {480, 640}, {480, 720}, {480, 800}, {800, 480}};

const tagPersonalMetrics kTable[9] = {
    // scale font pad marg gap bgap combo edit eext head hint hext label lgap tgap lw | M G P edge bgap lext lres | cgap cmarg month tleft
    {1.0f, 16, 5, 10, 5, 10, 80, 90, 2, 60, 100, 20, 40, 2, 2, 1, 5, 3, 10, 1, 10, 8, 20, 10, 5, 100, 2},
    {1.0f, 16, 5, 10, 5, 10, 80, 90, 2, 60, 100, 20, 40, 2, 2, 1, 5, 3, 10, 1, 10, 8, 20, 10, 5, 100, 2},
    {1.0f, 16, 5, 10, 6, 13, 80, 90, 2, 60, 100, 20, 40, 3, 3, 1, 5, 3, 10, 1, 13, 8, 26, 10, 5, 100, 2},
    {1.333f, 20, 6, 13, 6, 13, 106, 120, 2, 80, 133, 26, 53, 3, 3, 1, 6, 4, 13, 1, 13, 10, 26, 13, 6, 133, 3},
    {1.5f, 24, 8, 15, 8, 15, 120, 135, 3, 90, 200, 30, 60, 3, 3, 2, 8, 5, 15, 2, 15, 12, 30, 15, 8, 150, 3},
    {2.0f, 32, 10, 20, 10, 20, 160, 180, 4, 120, 200, 40, 80, 4, 4, 2, 10, 6, 20, 2, 20, 16, 40, 20, 10, 200, 4},
    {2.0f, 32, 10, 20, 10, 20, 160, 180, 4, 120, 200, 40, 80, 4, 4, 2, 10, 6, 20, 2, 20, 16, 40, 20, 10, 200, 4},
    {2.0f, 32, 10, 20, 10, 20, 160, 180, 4, 120, 200, 40, 80, 4, 4, 2, 10, 6, 20, 2, 20, 16, 40, 20, 10, 200, 4},
    {2.0f, 32, 10, 20, 10, 20, 160, 180, 4, 120, 200, 40, 80, 4, 4, 2, 10, 6, 20, 2, 20, 16, 40, 20, 10, 200, 4},
};

}  // namespace

const tagPersonalMetrics& PersonalMetrics() {
  const int w = g_screenMetrics.m_nScreenWidth, h = g_screenMetrics.m_nScreenHeight;
  for (int i = 0; i < 9; ++i)
    if (kSizes[i].w == w && kSizes[i].h == h) return kTable[i];
  return kTable[0];
}
