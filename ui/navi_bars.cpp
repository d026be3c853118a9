// The navigation pages' strips: made like top tab bars from their elements; without its element the
// navigation bar lies along the bottom of the screen.
#include "ui/navi_bars.h"

#include <new>

#include "ui/app_frame.h"
#include "ui/ui_metrics.h"

CLeftTabBar* CreateLeftTabBar(CAppFrame* frame, const char16_t* element) {
  CLeftTabBar* bar = new (std::nothrow) CLeftTabBar();
  if (bar) bar->Create(frame, element);
  return bar;
}

CBottomTabBar* CreateBottomTabBar(CAppFrame* frame, const char16_t* element) {
  CBottomTabBar* bar = new (std::nothrow) CBottomTabBar();
  if (!bar) return nullptr;
  bar->Create(frame, element);
  if (frame && bar->GetTop() == 0) {
    int h = UiMetrics().m_nLen40;
    bar->SetSize(frame->GetScreenWidth(), h);
    bar->SetPosition(0, frame->GetScreenHeight() - h);
  }
  return bar;
}
