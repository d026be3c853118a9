// The reading title bar: captions, the menu strip, and what the open and closed bar send.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reading_layout/layout_fixture.h"
#include "pages/reading/reading_title_bar.h"
#include "ui/framework/command_event.h"
#include "ui/framework/frame_events.h"

namespace {

struct Commands : ICommandListener {
  std::vector<intptr_t> values;
  int OnCommandEvent(CWidget*, const tagCommandEvent& event) override {
    values.push_back(event.value);
    return EResult_Handled;
  }
};

struct TitleBarTest : ::testing::Test {
  LayoutTestFrame frame{240, 320, 8};
  CReadingTitleBar* bar = CreateReadingTitleBar(&frame, u"TitleTab");
  Commands commands;
  TitleBarTest() { bar->SetCommandListener(&commands); }
  ~TitleBarTest() override { delete bar; }
  void Tap(int x, int y) {
    bar->OnPenEvent(EPenAction_Down, x, y);
    bar->OnPenEvent(EPenAction_Up, x, y);
  }
};

TEST_F(TitleBarTest, CaptionsAreCutAndANullTextKeepsTheCaption) {
  std::u16string longText(60, u'书');
  bar->SetCaptions(longText.c_str(), u"图书");
  EXPECT_EQ(u"<<" + std::u16string(47, u'书'), std::u16string(bar->GetCaption(0)));
  bar->SetCaptions(u"书城", nullptr);
  EXPECT_EQ(u"<<书城", std::u16string(bar->GetCaption(0)));
  EXPECT_EQ(u"<<图书", std::u16string(bar->GetCaption(1)));
  EXPECT_EQ(240, bar->GetWidth());
  EXPECT_EQ(bar->GetCaptionRect(0).right, bar->GetCaptionRect(1).left);
}

TEST_F(TitleBarTest, CaptionsSendOnlyWhileTheMenuIsOpen) {
  bar->SetCaptions(u"书城", u"图书");
  bar->AddMenuItem(u"目录", u"\\readbookinfo\\menu.png", 6);
  bar->AddMenuItem(u"设置", u"\\readbookinfo\\set.png", 7);
  // Closed: a tap on the strip opens the menu and sends nothing.
  const tagUiRect first = bar->GetCaptionRect(0);
  Tap(first.left + 4, first.top + 4);
  EXPECT_TRUE(commands.values.empty());
  EXPECT_EQ(1, bar->IsMenuOpen());
  EXPECT_EQ(1, bar->IsMenuVisible());
  // Open: the second caption sends 5001 and closes the menu.
  const tagUiRect second = bar->GetCaptionRect(1);
  Tap(second.left + 4, second.top + 4);
  EXPECT_EQ(std::vector<intptr_t>{5001}, commands.values);
  EXPECT_EQ(0, bar->IsMenuOpen());
  // A tap outside the menu only closes it (menu items: see the reading page's test, with the skin).
  Tap(120, bar->GetTop() + 2);
  EXPECT_EQ(1, bar->IsMenuOpen());
  Tap(230, 300);
  EXPECT_EQ(0, bar->IsMenuOpen());
  EXPECT_EQ(1u, commands.values.size());
  // Closed, a tap below the bar is not the bar's.
  EXPECT_EQ(0, bar->OnPenEvent(EPenAction_Down, 120, 200));
}

}  // namespace
