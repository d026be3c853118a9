// The top tab bar: the overflow insertion and its key renumbering, the "more" menu of hidden items,
// choosing from it, tab switching by pen with its notifications, label cuts and the sign-on gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_frame.h"
#include "ui/framework/app_services.h"
#include "ui/controls/tab_bar.h"

namespace {

int LoggedIn() { return 1; }

class Recorder : public ICommandListener {
 public:
  int OnCommandEvent(CWidget*, const tagCommandEvent& e) override {
    events.push_back(e);
    return 0;
  }
  std::vector<tagCommandEvent> events;
};

class TabBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    ASSERT_TRUE(frame.StartWithBar());
    frame.AddImage(u"\\realNew\\TopTabUnsel.png", 60, 25);
    frame.AddImage(u"\\realNew\\TopTabSel.png", 60, 25, 0xF800);
    frame.AddImage(u"\\realNew\\toparrow.png", 8, 8, 0x07E0);
    frame.AddImage(u"\\Control\\menu_unsel.png", 60, 25);
    frame.AddImage(u"\\Control\\menu_selected.png", 60, 25, 0xF800);
    frame.AddImage(u"\\menu_naval.png", 8, 8);
    UiAppServices().pfnIsLoggedIn = LoggedIn;
    bar = CreateTopTabBar(&frame, nullptr);
    bar->SetPosition(0, 30);
    bar->SetSize(240, 25);
  }
  void TearDown() override {
    delete bar;
    UiAppServices() = tagAppServices();
  }
  std::vector<int> Keys() const {
    std::vector<int> keys;
    for (int i = 0; i < bar->GetItemCount(); ++i) keys.push_back(bar->GetItem(i)->key);
    return keys;
  }
  void Tap(int x, int y) {
    bar->OnPenEvent(EPenAction_Down, x, y);
    bar->OnPenEvent(EPenAction_Up, x, y);
  }
  void FiveTabs() {
    const char16_t* names[] = {u"书籍", u"漫画", u"杂志", u"专区", u"排行"};
    for (int k = 0; k < 5; ++k) bar->AddItem(names[k], nullptr, k, 0, nullptr, nullptr);
    bar->SetCommandListener(&rec);
    bar->Layout(0, 0);
  }
  ControlFrame frame;
  CTopTabBar* bar = nullptr;
  Recorder rec;
};

TEST_F(TabBarTest, FifthItemTurnsTheLastTabIntoMoreWithRenumberedKeys) {
  FiveTabs();
  EXPECT_EQ(Keys(), (std::vector<int>{0, 1, 2, 0, 2, 5, 6}));
  EXPECT_EQ(bar->IsOverflow(), 1);
  EXPECT_EQ(std::u16string(bar->GetItem(3)->pText->m_pText), u" ");
  // Four equal tabs; the hidden items share the rectangle of the tab before "more".
  EXPECT_EQ(bar->GetItem(1)->left, 60);
  EXPECT_EQ(bar->GetItem(3)->right, 240);
  EXPECT_EQ(bar->GetItem(6)->left, bar->GetItem(2)->left);

  // The more tab opens the menu of hidden items, leaving out the copy of what tab 2 shows.
  Tap(200, 40);
  CCommandMenu* menu = bar->GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsVisible());
  ASSERT_EQ(menu->GetItemCount(), 2);
  EXPECT_EQ(menu->GetEntry(0)->GetValue(), 5);  // item indexes 5 and 6: keys 5 and 6
  EXPECT_EQ(menu->GetEntry(1)->GetValue(), 6);
  EXPECT_TRUE(rec.events.empty());

  // Choosing the second entry docks that item on tab 2 and reports old and new keys.
  const int rowY = menu->GetTop() + menu->GetEntry(0)->GetHeight() + 5;
  Tap(menu->GetLeft() + 10, rowY);
  EXPECT_FALSE(menu->IsVisible());
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].kind, 0);
  EXPECT_EQ(rec.events[0].first, 0);
  EXPECT_EQ(rec.events[0].second, 6);
  EXPECT_EQ(rec.events[0].userFlag, 1);
  EXPECT_EQ(bar->GetCurSel(), 2);
  EXPECT_EQ(bar->GetItem(2)->key, 6);
  EXPECT_EQ(std::u16string(bar->GetItem(2)->pText->m_pText), u"排行");

  // From now on the former tab-2 item (key 2) is listed again.
  bar->FillMenu();
  std::vector<intptr_t> listed;
  for (int i = 0; i < menu->GetItemCount(); ++i) listed.push_back(menu->GetEntry(i)->GetValue());
  EXPECT_EQ(listed, (std::vector<intptr_t>{4, 5}));
}

TEST_F(TabBarTest, TapsSwitchTabsAndATapElsewhereClosesTheMenu) {
  FiveTabs();
  Tap(70, 40);  // tab 1
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].first, 0);
  EXPECT_EQ(rec.events[0].second, 1);
  Tap(70, 40);  // the selected tab again: nothing
  EXPECT_EQ(rec.events.size(), 1u);
  Tap(200, 40);
  EXPECT_TRUE(bar->GetMenu()->IsVisible());
  Tap(20, 250);  // far below, outside bar and menu
  EXPECT_FALSE(bar->GetMenu()->IsVisible());
  EXPECT_EQ(rec.events.size(), 1u);

  // Arrow-style stepping wraps and reports with user flag 0.
  bar->Select(6);
  bar->SelectNext();
  EXPECT_EQ(bar->GetCurSel(), 0);
  EXPECT_EQ(rec.events.back().userFlag, 0);
  EXPECT_EQ(rec.events.back().first, 6);
}

TEST_F(TabBarTest, LabelsAreCutAndNothingReactsBeforeSignOn) {
  bar->AddItem(u"推荐书籍", u"副标题全文", 9, 0, nullptr, nullptr);
  EXPECT_EQ(std::u16string(bar->GetItem(0)->pText->m_pText), u"推荐");  // TextLen 2 by default
  EXPECT_EQ(std::u16string(bar->GetItem(0)->pSubText->m_pText), u"副标题全文");
  bar->AddItem(u"更多", nullptr, 10, 0, nullptr, nullptr);
  EXPECT_EQ(bar->IsOverflow(), 1);
  UiAppServices().pfnIsLoggedIn = nullptr;
  bar->SetCommandListener(&rec);
  bar->Layout(0, 0);
  EXPECT_EQ(bar->OnPenEvent(EPenAction_Down, 10, 40), 0);
  EXPECT_EQ(bar->OnPenEvent(EPenAction_Up, 10, 40), 0);
  EXPECT_TRUE(rec.events.empty());
}

TEST_F(TabBarTest, MoreSlotItemTakesTheSwappableTabAndSelectsIt) {
  FiveTabs();
  bar->Select(1);
  bar->GetItem(2)->pNormalImage = frame.LoadImage(u"\\realNew\\TopTabUnsel.png");
  bar->SetMoreSlotItem(42, u"搜索结果", u"全部");
  EXPECT_EQ(bar->GetCurSel(), 2);
  EXPECT_EQ(bar->GetPrevSel(), 1);
  tagTabItem* slot = bar->GetItem(2);
  EXPECT_EQ(slot->key, 42);
  EXPECT_EQ(std::u16string(slot->pText->m_pText), u"搜索");  // cut to TextLen
  EXPECT_EQ(std::u16string(slot->pSubText->m_pText), u"全部");
  EXPECT_EQ(slot->pNormalImage, nullptr);
  EXPECT_EQ(slot->pSelectedImage, nullptr);
  // The other tabs are untouched, and the former tab-2 item is offered in the menu again.
  EXPECT_EQ(Keys(), (std::vector<int>{0, 1, 42, 0, 2, 5, 6}));
  bar->FillMenu();
  std::vector<intptr_t> listed;
  for (int i = 0; i < bar->GetMenu()->GetItemCount(); ++i) listed.push_back(bar->GetMenu()->GetEntry(i)->GetValue());
  EXPECT_EQ(listed, (std::vector<intptr_t>{4, 5, 6}));
}

}  // namespace
