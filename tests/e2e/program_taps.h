// Taps a user makes on the program in process: a point, a widget, the quick tips' done button, a
// button of the main menu that the bottom bar's "more" tab opens, a soft key of the shared message box.
#pragma once
#include <gtest/gtest.h>

#include "app/reader_services.h"
#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/queue.h"
#include "ui/controls/image_button.h"
#include "ui/controls/main_menu.h"
#include "ui/controls/message_box.h"
#include "ui/controls/navi_bars.h"
#include "ui/controls/popups.h"
#include "ui/controls/push_button.h"
#include "ui/controls/quick_tips.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/titled_page.h"

namespace testsupport {

inline void TapAt(int x, int y) {
  host::DisplayInput().ScreenPen(host::WM_LBUTTONDOWN, x, y);
  host::DisplayInput().ScreenPen(host::WM_LBUTTONUP, x, y);
  host::DrainMessages();
}

inline void TapWidget(CWidget* w) {
  ASSERT_NE(w, nullptr);
  TapAt(w->GetLeft() + w->GetWidth() / 2, w->GetTop() + w->GetHeight() / 2);
}

// The quick tips that follow sign-on, closed with their done button when they are up.
inline void CloseQuickTips() {
  IReaderServices* app = GetReaderServices();
  auto* popup = app ? static_cast<CPopupWindow*>(app->QuickTipsPopup()) : nullptr;
  if (!popup || !popup->IsVisible()) return;
  host::AdvanceClock(100);  // drawn once, the option row places its button
  TapWidget(popup->GetTipsPanel()->GetOptionRow()->GetButton());
  ASSERT_EQ(app->QuickTipsPopup(), nullptr);
}

// The bottom bar's "more" tab (the last of its five), then the main menu's button of that index
// (0 搜索, 1 设置, ... 6 退出).
inline void TapMainMenuButton(int index) {
  IReaderServices* app = GetReaderServices();
  ASSERT_NE(app, nullptr);
  const int w = app->AppFrame()->GetScreenWidth(), h = app->AppFrame()->GetScreenHeight();
  TapAt(w * 9 / 10, h - 10);
  host::AdvanceClock(100);  // the menu lays its buttons out as it is drawn
  auto* page = dynamic_cast<CTitledPage*>(app->AppFrame()->GetPageManager()->GetCurrentPage());
  ASSERT_NE(page, nullptr);
  auto* bar = dynamic_cast<CBottomTabBar*>(page->GetNaviTabBar());
  ASSERT_NE(bar, nullptr);
  CMainMenuPopup* menu = bar->GetMainMenu();
  ASSERT_TRUE(menu && menu->IsVisible());
  tagMenuButton* button = menu->GetButtonRow()->GetButton(index);
  ASSERT_TRUE(button && button->pButton);
  TapWidget(button->pButton);
}

// A soft key of the shared message box: 0 the left, 2 the right.
inline void TapBoxKey(int side) {
  IReaderServices* app = GetReaderServices();
  ASSERT_TRUE(app && app->AppFrame()->IsMessageShown());
  host::AdvanceClock(100);  // the box places its buttons when it is drawn
  CMessageBox* box = app->SharedMessageBox();
  TapWidget(side == 0 ? static_cast<CWidget*>(box->GetLeftButton()) : static_cast<CWidget*>(box->GetRightButton()));
}

}  // namespace testsupport
