// The command bar: soft keys by tap and by key with the menu absent, hidden and open, absent keys,
// "NULL" titles from the skin, the message ticker with the clock between passes, and cut messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_frame.h"
#include "platform/pal.h"
#include "ui/skin_fixture.h"
#include "ui/controls/command_bar.h"

namespace {

// Drives a command bar with pen and key events and checks what reaches a recording listener. The
// fixture puts a bar on a 240x320 frame and hooks up the recorder; the Tap and Key helpers send a
// press with its release and hand back the answer to the release. Soft keys and menu notices land
// in one list of codes, which tests clear between steps, while chosen menu entries gather in a
// list of values for the whole test. The last test builds its own frame, with a skin written to a
// temporary device folder.
class CommandRecorder : public ICommandListener {
 public:
  int OnCommandEvent(CWidget*, const tagCommandEvent& e) override {
    EXPECT_EQ(e.first, e.second);
    codes.push_back(e.first);
    // Tests set this answer, because the bar passes it back to the caller and, for the left key,
    // opens the menu only on some answers.
    return result;
  }
  intptr_t OnCommandValue(intptr_t a, intptr_t b) override {
    values.push_back({a, b});
    return 0;
  }
  // The events other than the menu's shown and hidden notices.
  std::vector<int> Keys() const {
    std::vector<int> out;
    // Soft-key codes are negative and the two notices are not, so the sign alone separates them;
    // the left key, for one, is -2.
    for (int c : codes)
      if (c < 0) out.push_back(c);
    return out;
  }
  std::vector<int> codes;
  std::vector<std::pair<intptr_t, intptr_t>> values;
  int result = EResult_Handled;
};

class CommandBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<ControlFrame>(240, 320);
    ASSERT_TRUE(frame->StartWithBar());
    frame->AddImage(u"\\menu_BgUp.png", 180, 10);
    frame->AddImage(u"\\menu_BgMiddle.png", 180, 24);
    frame->AddImage(u"\\menu_BgDown.png", 180, 10);
    frame->AddImage(u"\\selected.png", 180, 24);
    frame->AddImage(u"\\menu_naval.png", 16, 8);
    bar = CreateCommandBar(frame.get(), nullptr);
    bar->SetPosition(0, 290);
    bar->SetSize(240, 30);
    bar->SetTitles(u"菜单", u"返回");
    // The bar holds a bare pointer to rec, which is a fixture member and is still alive when
    // TearDown deletes the bar.
    bar->m_pCommandListener = &rec;
  }
  void TearDown() override {
    delete bar;
    frame.reset();
  }
  void MakeMenu(int entries) {
    bar->CreateCommandMenu();
    for (int i = 0; i < entries; ++i) bar->GetMenu()->AddMenuItem(u" 项目", 50 + i, 0);
    // Drops whatever was recorded before, so a test sees just the codes sent after the menu was
    // made.
    rec.codes.clear();
  }
  int Tap(int x) {
    bar->OnPenEvent(EPenAction_Down, x, 300);
    return bar->OnPenEvent(EPenAction_Up, x, 300);
  }
  int Key(int key) {
    bar->OnKeyEvent(key, EKeyAction_Press, 0);
    return bar->OnKeyEvent(key, EKeyAction_Release, 0);
  }
  bool MenuShown() const { return bar->GetMenu() && bar->GetMenu()->IsVisible(); }
  std::unique_ptr<ControlFrame> frame;
  CCommandBar* bar = nullptr;
  CommandRecorder rec;
};

TEST_F(CommandBarTest, LeftSoftKeyWithoutMenuReportsOnceAndReturnsTheListenersAnswer) {
  rec.result = 0;
  EXPECT_EQ(Key(EUiKey_PageUp), 0);
  EXPECT_EQ(rec.Keys(), std::vector<int>{ESoftKey_Left});  // routed once, not again by OnKey
  rec.result = EResult_Handled;
  EXPECT_EQ(Tap(5), EResult_Handled);
  EXPECT_EQ(rec.Keys(), (std::vector<int>{ESoftKey_Left, ESoftKey_Left}));
  EXPECT_FALSE(bar->IsLeftPressed());
  EXPECT_EQ(Tap(120), 0);  // the middle is neither key
  EXPECT_EQ(rec.Keys().size(), 2u);
}

TEST_F(CommandBarTest, LeftTapOpensTheMenuButTheKeyOnlyWhenTheListenerTookIt) {
  struct Case {
    bool tap;
    int listenerResult;
    int entries;
    bool shown;
  } cases[] = {
      {true, 0, 2, true},                  // a tap sends -2 and opens the menu whatever the answer
      {true, EResult_Handled, 0, false},   // an empty menu never opens
      {false, 0, 2, false},                // the key opens it only on 0xF000
      {false, EResult_Handled, 2, true},
  };
  // The cases share one bar, and the first leaves its menu open; making the menu anew must
  // therefore leave it hidden, or the second and third cases would find it shown.
  for (const Case& c : cases) {
    MakeMenu(c.entries);
    rec.result = c.listenerResult;
    if (c.tap) Tap(5);
    else Key(EUiKey_PageUp);
    EXPECT_EQ(rec.Keys(), std::vector<int>{ESoftKey_Left}) << c.tap << c.listenerResult;
    EXPECT_EQ(MenuShown(), c.shown) << c.tap << c.listenerResult << c.entries;
    if (c.shown) {
      EXPECT_EQ(rec.codes.back(), ECmdBar_MenuShown);
      // With whole pixels this means a bottom of at most 290, the bar's top.
      EXPECT_LT(bar->GetMenu()->GetBottom(), bar->GetTop() + 1);  // above the bar
    }
  }
}

TEST_F(CommandBarTest, OpenMenuTakesDigitsAndTheSoftKeysChooseOrCancel) {
  MakeMenu(3);
  Tap(5);
  ASSERT_TRUE(MenuShown());
  rec.codes.clear();
  // The right key hides the menu without -1.
  EXPECT_EQ(Key(EUiKey_PageDown), EResult_Handled);
  EXPECT_FALSE(MenuShown());
  EXPECT_EQ(rec.codes, std::vector<int>{ECmdBar_MenuHidden});
  // A digit chooses its entry and reaches the listener's value operation.
  Tap(5);
  EXPECT_EQ(Key('2'), EResult_Handled);
  ASSERT_EQ(rec.values.size(), 1u);
  // The digit counts from one: '2' picks index 1, whose number is 50 + 1 = 51.
  EXPECT_EQ(rec.values[0], (std::pair<intptr_t, intptr_t>{1, 51}));
  EXPECT_FALSE(MenuShown());
  // The left soft key chooses the highlighted entry (the first after opening).
  Tap(5);
  rec.codes.clear();
  Key(EUiKey_PageUp);
  // Values are never cleared, so the digit's entry is still at index 0.
  ASSERT_EQ(rec.values.size(), 2u);
  EXPECT_EQ(rec.values[1], (std::pair<intptr_t, intptr_t>{0, 50}));
  EXPECT_TRUE(rec.Keys().empty());
  // A pen release outside both the menu and the bar closes it.
  Tap(5);
  bar->OnPenEvent(EPenAction_Down, 230, 10);
  bar->OnPenEvent(EPenAction_Up, 230, 10);
  EXPECT_FALSE(MenuShown());
}

TEST_F(CommandBarTest, AbsentKeysIgnoreTheKeyButSwallowTaps) {
  bar->SetTitles(nullptr, u"");
  EXPECT_TRUE(bar->IsLeftAbsent());
  EXPECT_TRUE(bar->IsRightAbsent());
  EXPECT_EQ(Key(EUiKey_PageUp), 0);
  EXPECT_EQ(Key(EUiKey_PageDown), 0);
  EXPECT_EQ(Tap(5), EResult_Handled);
  EXPECT_EQ(Tap(235), EResult_Handled);
  EXPECT_TRUE(rec.codes.empty());
  // A new title brings the key back; nine characters go in and the last two are dropped.
  bar->SetRightTitle(u"退出程序并返回桌面");
  EXPECT_EQ(std::u16string(bar->GetRightTitle()), u"退出程序并返回");  // seven characters kept
  EXPECT_EQ(Key(EUiKey_PageDown), EResult_Handled);
  EXPECT_EQ(rec.codes, std::vector<int>{ESoftKey_Right});
}

TEST_F(CommandBarTest, PressedOfflineKeyIsFilledWithThePressedColour) {
  frame->SetDistinctPalette();
  bar->SetTitles(u"离线", u"退出");
  bar->OnPenEvent(EPenAction_Down, 3, 292);
  EXPECT_TRUE(bar->IsLeftPressed());
  bar->Paint();
  EXPECT_EQ(frame->Pixel(1, 291), ControlFrame::Gdi565(GetPaletteColor(164)));
  bar->OnPenEvent(EPenAction_Up, 3, 292);
  EXPECT_FALSE(bar->IsLeftPressed());
}

TEST_F(CommandBarTest, TickerShowsEachMessageThenTheClockThenStartsAgain) {
  bar->AddMessage(u"甲消息");
  bar->AddMessage(u"乙消息");
  std::vector<std::u16string> seen;
  // One full round is 21 + 21 + 20 = 62 passes, and the two extra show the first message coming
  // back.
  for (int i = 0; i < 64; ++i) {
    bar->Paint();
    // A middle value of 2 means the clock was drawn, so the drawn message is read on the other
    // passes alone.
    seen.push_back(bar->GetLastMiddle() == 2 ? u"clock" : std::u16string(bar->GetDrawnMessage()));
  }
  std::vector<std::u16string> expected;
  for (int i = 0; i < 21; ++i) expected.push_back(u"甲消息");
  for (int i = 0; i < 21; ++i) expected.push_back(u"乙消息");
  for (int i = 0; i < 20; ++i) expected.push_back(u"clock");
  expected.push_back(u"甲消息");
  expected.push_back(u"甲消息");
  EXPECT_EQ(seen, expected);

  PalSystemTime now{};
  PalGetCurrentTime(&now);
  // Two digits each, with zeros in front: 9:05 gives 0, 9, ':', 0, 5 and the closing zero.
  char16_t clock[6] = {static_cast<char16_t>(u'0' + now.wHour / 10), static_cast<char16_t>(u'0' + now.wHour % 10),
                       u':', static_cast<char16_t>(u'0' + now.wMinute / 10),
                       static_cast<char16_t>(u'0' + now.wMinute % 10), 0};
  EXPECT_EQ(std::u16string(bar->GetClockText()), std::u16string(clock));
}

TEST_F(CommandBarTest, WithoutTheClockMessagesCycleAndLongOnesAreCut) {
  bar->m_bClock = 0;
  // Forty characters go in; the drawn text keeps 28 and adds three dots, 31 in all.
  bar->AddMessage(u"0123456789012345678901234567890123456789");
  bar->AddMessage(u"");  // an empty text queues nothing
  EXPECT_EQ(bar->GetMessageCount(), 1);
  // Fifty passes outlast the 21 after which a message gave way in the test above, so a clock turn
  // would show up here.
  for (int i = 0; i < 50; ++i) {
    bar->Paint();
    ASSERT_EQ(bar->GetLastMiddle(), 1) << i;
    EXPECT_EQ(std::u16string(bar->GetDrawnMessage()), u"0123456789012345678901234567...");
  }
}

TEST(CommandBarSkin, NullTitlesMakeTheKeysAbsentAndMissingOnesTakeTheDefaults) {
  host::UseVirtualClock();
  host::ResetMessageQueue();
  TempDeviceRoot dev;
  dev.Write("Skins_240_320/Skins.xml", "<L><Skins><Skin ID=\"0\" Title=\"t\" Path=\"a\" url=\"\"/></Skins></L>");
  dev.Write("Skins_240_320/a/SkinsConfig_240_320.xml",
            "<SkinsConfig><Splash>"
            "<CmdBar><x>0</x><y>-30</y><cx>240</cx><cy>30</cy><LTitle>NULL</LTitle><TextClr>44</TextClr></CmdBar>"
            "<CmdBar2><x>0</x><y>-30</y><cx>240</cx><cy>30</cy><LTitle>一二三四五六七八九十</LTitle>"
            "<RTitle>NULL</RTitle></CmdBar2>"
            "</Splash><ColorSet/></SkinsConfig>");
  TestFrame frame;
  ASSERT_TRUE(frame.Start());
  // Declared after the frame, so it is destroyed first; the frame must let go of it before that,
  // as the end of the test does.
  std::unique_ptr<CSkinManager> skin(CreateSkinManager(DataFolder(), &frame));
  frame.SetSkin(skin.get());
  ASSERT_TRUE(skin->SelectSection(u"Splash"));
  CCommandBar* a = CreateCommandBar(&frame, u"CmdBar");
  EXPECT_TRUE(a->IsLeftAbsent());
  // CmdBar has no RTitle at all, which gives the default, unlike the word NULL.
  EXPECT_EQ(std::u16string(a->GetRightTitle()), u"返回");
  EXPECT_EQ(a->GetTextColorIndex(), 44);
  // A negative y counts from the bottom: 320 - 30 = 290.
  EXPECT_EQ(a->GetTop(), 290);
  CommandRecorder rec;
  a->m_pCommandListener = &rec;
  a->OnKeyEvent(EUiKey_PageUp, EKeyAction_Release, 0);
  EXPECT_TRUE(rec.codes.empty());
  CCommandBar* b = CreateCommandBar(&frame, u"CmdBar2");
  EXPECT_EQ(std::u16string(b->GetLeftTitle()), u"一二三四五六七");  // a long skin title is cut, not overrun
  EXPECT_TRUE(b->IsRightAbsent());
  delete a;
  delete b;
  frame.SetSkin(nullptr);
}

}  // namespace
