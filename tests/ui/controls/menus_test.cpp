// Popup and command menus: digit keys choose an entry by its own index, wrapping arrows, hidden
// entries, the upward resize, arrow bands scrolling one entry, pen choices and cut entry texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_frame.h"
#include "ui/controls/popup_menu.h"

namespace {

struct Choice {
  int index;
  intptr_t value;
};

class MenuOwner : public IMenuOwner {
 public:
  int OnMenuChoice(CListCtrl*, int index, intptr_t value, CListItem*) override {
    choices.push_back({index, value});
    return 0;
  }
  void OnMenuShown(CListCtrl*, int, int last) override { notices.push_back(100 + last); }
  void OnMenuHidden(CListCtrl*, int, int last) override { notices.push_back(200 + last); }
  std::vector<Choice> choices;
  std::vector<int> notices;
};

class MenuTest : public ::testing::Test {
 protected:
  void Start(int w, int h) {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<ControlFrame>(w, h);
    ASSERT_TRUE(frame->StartWithBar());
    frame->AddImage(u"\\menu_BgUp.png", 180, 10);
    frame->AddImage(u"\\menu_BgMiddle.png", 180, 24);
    frame->AddImage(u"\\menu_BgDown.png", 180, 10);
    frame->AddImage(u"\\selected.png", 180, 24, 0xF800);
    frame->AddImage(u"\\menu_naval.png", 16, 8, 0x07E0);
    frame->AddImage(u"\\Control\\menu_unsel.png", 100, 24);
    frame->AddImage(u"\\Control\\menu_selected.png", 100, 24, 0xF800);
  }
  CPopupMenu* PopupWith(int n, int hiddenIndex = -1) {
    CPopupMenu* m = CreatePopupMenu(frame.get(), &owner, nullptr);
    m->SetPosition(30, 300);
    for (int i = 0; i < n; ++i) m->AddMenuItem(u" 项目", 100 + i, i == hiddenIndex);
    return m;
  }
  static int Key(CWidget* w, int key) {
    w->OnKeyEvent(key, EKeyAction_Press, 0);
    return w->OnKeyEvent(key, EKeyAction_Release, 0);
  }
  std::unique_ptr<ControlFrame> frame;
  MenuOwner owner;
};

TEST_F(MenuTest, NineEntriesShowEightRowsAndDigitsChooseByTheirOwnIndex) {
  Start(240, 320);
  CPopupMenu* m = PopupWith(9);
  m->Show();
  EXPECT_EQ(m->GetHeight(), 8 * 24 + 10 + 10);
  EXPECT_EQ(m->GetTop() + m->GetHeight(), 300);  // grown upward from its bottom edge
  EXPECT_EQ(m->GetLastVisible(), 7);
  EXPECT_EQ(std::u16string(m->GetEntry(0)->GetText()), u"1项目");
  EXPECT_EQ(std::u16string(m->GetEntry(8)->GetText()), u"9项目");
  m->Paint();
  // Both arrows show (green), centred in the top and bottom pieces.
  EXPECT_EQ(frame->Pixel(30 + 90, m->GetTop() + 5), 0x07E0);
  EXPECT_EQ(frame->Pixel(30 + 90, m->GetTop() + m->GetHeight() - 5), 0x07E0);

  Key(m, EUiKey_Down);  // selection on entry 2
  EXPECT_EQ(Key(m, '9'), EResult_Handled);
  ASSERT_EQ(owner.choices.size(), 1u);
  EXPECT_EQ(owner.choices[0].index, 8);  // the ninth entry, not the highlighted row
  EXPECT_EQ(owner.choices[0].value, 108);
  EXPECT_FALSE(m->IsVisible());
  delete m;
}

TEST_F(MenuTest, ArrowsWrapHiddenEntriesTakeNoRoomAndMenusShrinkToTheirEntries) {
  Start(240, 320);
  CPopupMenu* m = PopupWith(4, 1);
  m->SetSize(180, 400);
  m->SetPosition(30, 0);
  m->Show();
  EXPECT_EQ(m->GetTop(), 400 - (4 * 24 + 20));  // bottom edge kept at 400
  EXPECT_EQ(m->GetEntry(1)->GetHeight(), 0);
  EXPECT_EQ(m->GetSelectedIndex(), 0);
  Key(m, EUiKey_Up);  // wraps to the last
  EXPECT_EQ(m->GetSelectedIndex(), 3);
  Key(m, EUiKey_Down);  // wraps to the first
  EXPECT_EQ(m->GetSelectedIndex(), 0);
  Key(m, EUiKey_Down);  // the hidden entry is skipped
  EXPECT_EQ(m->GetSelectedIndex(), 2);
  EXPECT_EQ(Key(m, EUiKey_PageUp), 0);  // soft keys are not the menu's
  Key(m, EUiKey_Select);
  ASSERT_EQ(owner.choices.size(), 1u);
  EXPECT_EQ(owner.choices[0].value, 102);
  // Show and hide notices carry the last row index.
  EXPECT_EQ(owner.notices.back(), 200 + 3);
  delete m;
}

TEST_F(MenuTest, ArrowBandsScrollOneEntryAndThePenChooses) {
  Start(240, 320);
  CPopupMenu* m = PopupWith(12);
  m->Show();
  const int top = m->GetTop(), bottom = m->GetTop() + m->GetHeight();
  EXPECT_EQ(m->OnTap(120, bottom - 4), EResult_Handled);
  EXPECT_EQ(m->OnTap(120, bottom - 4), EResult_Handled);
  EXPECT_EQ(m->GetFirstVisible(), 2);
  EXPECT_EQ(m->OnTap(120, top + 4), EResult_Handled);  // back by one entry, not a whole view
  EXPECT_EQ(m->GetFirstVisible(), 1);
  EXPECT_EQ(m->GetViewTop(), 24);
  EXPECT_EQ(m->OnTap(m->GetLeft(), top + 4), 0);  // on the edge: not a band

  // A tap on a row chooses that entry.
  frame->overlays.push_back(m);
  const int rowY = top + 10 + 24 * 2 + 12;  // third row shown: entry 4
  frame->Tap(100, rowY);
  frame->overlays.clear();
  ASSERT_EQ(owner.choices.size(), 1u);
  EXPECT_EQ(owner.choices[0].index, 3);
  delete m;
}

TEST_F(MenuTest, CommandMenuCutsTextsConsumesKeysAndScrollsInLandscape) {
  Start(320, 240);
  CCommandMenu* m = CreateCommandMenu(frame.get(), &owner, 0, 0);
  EXPECT_EQ(m->GetRows(), 2);
  EXPECT_EQ(m->AddMenuItem(u"一二三四五六七八九十", 1, 0), 0);
  EXPECT_EQ(std::u16string(m->GetEntry(0)->GetText()), u"一二三四五六七");
  m->AddMenuItem(u"-", 2, 0);
  EXPECT_EQ(std::u16string(m->GetEntry(1)->GetText()), u"");
  for (int i = 2; i < 9; ++i) m->AddMenuItem(u"项", 1 + i, 0);
  m->SetPosition(20, 20);
  m->SetSize(100, 2 * 24);
  m->Show();
  EXPECT_EQ(m->GetHeight(), 48);  // the command menu keeps the size its owner gives it
  EXPECT_EQ(Key(m, '0'), EResult_Handled);  // entry 10 does not exist: consumed, nothing chosen
  EXPECT_TRUE(owner.choices.empty());
  EXPECT_TRUE(m->IsVisible());
  EXPECT_EQ(m->OnKeyEvent('3', EKeyAction_Press, 0), EResult_Handled);
  EXPECT_EQ(m->OnKey('3', EKeyAction_Press), 0);

  // The bottom band moves the two visible rows down by one entry.
  EXPECT_EQ(m->OnPen(EPenAction_Up, 60, 20 + 48 - 2), EResult_Handled);
  EXPECT_EQ(m->GetFirstVisible(), 1);
  EXPECT_EQ(m->GetLastVisible(), 2);
  EXPECT_EQ(m->OnPen(EPenAction_Up, 60, 21), EResult_Handled);
  EXPECT_EQ(m->GetFirstVisible(), 0);

  EXPECT_EQ(Key(m, '3'), EResult_Handled);
  ASSERT_EQ(owner.choices.size(), 1u);
  EXPECT_EQ(owner.choices[0].index, 2);
  EXPECT_EQ(owner.choices[0].value, 3);
  EXPECT_FALSE(m->IsVisible());
  delete m;
}

}  // namespace
