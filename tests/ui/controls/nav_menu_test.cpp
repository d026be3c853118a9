// The main menu (zone entries from the sign-on catalogue, section layout, choices by pen, refresh and
// exit, taps outside), the bottom navigation bar (tabs, the "more" tab, docking a chosen section and
// docking by key) and the sliding title strip (drag limits, snapping, arrows, selection).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_frame.h"
#include "ui/framework/app_services.h"
#include "ui/controls/image_button.h"
#include "ui/controls/main_menu.h"
#include "ui/controls/navi_bars.h"

namespace {

class MenuFrame : public ControlFrame {
 public:
  void ShowAppMessage(IDialogListener* listener) override {
    ++exitQuestions;
    exitListener = listener;
  }
  int exitQuestions = 0;
  IDialogListener* exitListener = nullptr;
};

struct Choice {
  int userFlag, pageId, tabIndex;
  intptr_t tabKey;
  COrvoImage* icon;
};

class ChoiceRecorder : public IMainMenuChoiceListener {
 public:
  void OnMainMenuChoice(int userFlag, int pageId, int tabIndex, tagMenuEntryParam* record, COrvoImage* icon,
                        COrvoImage*) override {
    choices.push_back({userFlag, pageId, tabIndex, record ? record->nTabKey : -99, icon});
  }
  std::vector<Choice> choices;
};

class CommandRecorder : public ICommandListener {
 public:
  int OnCommandEvent(CWidget*, const tagCommandEvent& e) override {
    if (e.kind == 0) events.push_back(e);
    return EResult_Handled;
  }
  std::vector<tagCommandEvent> events;
};

const tagAppChannel kZoneChildren[] = {{u"41", u"包月区"}, {u"42", u"免费区"}, {u"43", u"名家"}};
const tagAppChannel kZone = {u"4", u"专区"};
const tagAppChannel* FindZone(const char16_t* id) { return id[0] == u'4' && !id[1] ? &kZone : nullptr; }
const tagAppChannel* ZoneCatalogs(const char16_t* id, int* count) {
  *count = 3;
  return FindZone(id) ? kZoneChildren : nullptr;
}
const tagAppChannel kLongZoneChildren[] = {{u"41", u"包月专区书库"}, {u"42", u"免费阅读专区"}, {u"43", u"名家名作专区"}};
const tagAppChannel* LongZoneCatalogs(const char16_t* id, int* count) {
  *count = 3;
  return FindZone(id) ? kLongZoneChildren : nullptr;
}
int SignedIn() { return 1; }
IDialogListener* g_exitListener = nullptr;
IDialogListener* ExitListener() { return g_exitListener; }

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<MenuFrame>();
    ASSERT_TRUE(frame->StartWithBar());
    frame->AddImage(u"\\Control\\channel.png", 48, 40, 0x001F);
    frame->AddImage(u"\\Control\\channel2.png", 48, 40, 0x07E0);
    for (int i = 1; i <= 7; ++i)
      frame->AddImage(u"\\Control\\BottomTapSel" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".png", 32, 32,
                      static_cast<uint16_t>(0x0100 * i));
    frame->AddImage(u"\\Control\\BottomTapSelMore.png", 32, 32, 0x0FFF);
    frame->AddImage(u"\\Control\\button_1.png", 50, 20);
    frame->AddImage(u"\\Control\\button_2.png", 50, 20);
    frame->AddImage(u"\\Control\\button_21.png", 60, 24);
    frame->AddImage(u"\\Control\\button_22.png", 60, 24);
    frame->AddImage(u"\\realNew\\TopTabUnsel.png", 48, 40);
    frame->AddImage(u"\\realNew\\TopTabSel.png", 48, 40, 0xF800);
    frame->AddImage(u"\\realNew\\leftbutton.png", 10, 20);
    UiAppServices().pfnIsLoggedIn = SignedIn;
  }
  void TearDown() override {
    UiAppServices() = tagAppServices();
    frame.reset();
  }
  COrvoImage* Icon(int n) {
    return frame->LoadImage((u"\\Control\\BottomTapSel" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u".png").c_str());
  }
  template <class W>
  static int Tap(W* w, int x, int y) {
    w->OnPenEvent(EPenAction_Down, x, y);
    return w->OnPenEvent(EPenAction_Up, x, y);
  }
  static void TapEntry(CWidget* target, CWidget* entry) {
    Tap(target, entry->GetLeft() + 2, entry->GetTop() + 2);
  }
  std::unique_ptr<MenuFrame> frame;
};

TEST_F(NavTest, ZoneSectionListsTheSignOnCatalogueOrTheTwoFixedZones) {
  struct Case {
    bool withCatalogue;
    std::vector<std::u16string> texts;
  } cases[] = {{false, {u"包月", u"专题"}}, {true, {u"包月区", u"免费区", u"名家"}}};
  for (const Case& c : cases) {
    UiAppServices().pfnFindChannel = c.withCatalogue ? FindZone : nullptr;
    UiAppServices().pfnChannelCatalogs = ZoneCatalogs;
    std::unique_ptr<CMainMenuPopup> menu(CreateMainMenuPopup(frame.get()));
    CMainMenuSection* zone = menu->GetSection(1);
    ASSERT_EQ(zone->GetEntryCount(), static_cast<int>(c.texts.size()));
    for (int i = 0; i < zone->GetEntryCount(); ++i) {
      EXPECT_EQ(std::u16string(zone->GetEntry(i)->GetText()), c.texts[i]);
      EXPECT_EQ(zone->GetEntry(i)->GetRecord()->nTabKey, 0);
      EXPECT_EQ(std::u16string(zone->GetEntry(i)->GetRecord()->pName), c.texts[i]);
    }
    EXPECT_EQ(menu->GetButtonRow()->GetButtonCount(), 7);
  }
}

TEST_F(NavTest, SectionsLayOutFromTheBottomUpWithTwoRowsForFiveEntries) {
  std::unique_ptr<CMainMenuPopup> menu(CreateMainMenuPopup(frame.get()));
  // The four sections and the button row just fit between the 28-pixel top strip and 298.
  menu->PlaceMainMenu(0, 298);
  EXPECT_EQ(menu->GetHeight(), 4 * 50 + 70);
  EXPECT_EQ(menu->GetTop(), 28);
  CMainMenuSection* shelf = menu->GetSection(0);
  EXPECT_EQ(shelf->GetBandTop(), 28);
  EXPECT_EQ(menu->GetSection(3)->GetBandTop(), 298 - 70 - 50);  // the last section nearest the buttons
  EXPECT_EQ(shelf->GetHeader()->GetLeft(), 5);
  EXPECT_EQ(shelf->GetHeader()->GetTop(), 28 + 5);
  // Five entries: four in the first row and one in the second, each half the header's height.
  const int entryW = (240 - 2 * (5 + 2) - 48) / 4;
  for (int i = 0; i < 5; ++i) {
    CMainMenuEntryButton* e = shelf->GetEntry(i);
    EXPECT_EQ(e->GetWidth(), entryW) << i;
    EXPECT_EQ(e->GetHeight(), 20) << i;
    EXPECT_EQ(e->GetLeft(), 5 + 48 + 1 + (i % 4) * (entryW + 1)) << i;
    EXPECT_EQ(e->GetTop(), 33 + (i / 4) * 20) << i;
  }
  // Three entries: one row, inset by m_nLen10b and two insets lower than the header.
  CMainMenuEntryButton* rank = menu->GetSection(2)->GetEntry(0);
  EXPECT_EQ(rank->GetHeight(), 40 - 20);
  EXPECT_EQ(rank->GetTop(), menu->GetSection(2)->GetHeader()->GetTop() + 10);
  // The button row: 4 + 3 buttons in two rows.
  CMainMenuButtonRow* row = menu->GetButtonRow();
  const int gap = (240 - 4 * 50) / 5;
  EXPECT_EQ(row->GetButton(0)->pButton->GetLeft(), gap);
  EXPECT_EQ(row->GetButton(0)->pButton->GetTop(), 228 + (70 - 40 - 10) / 2);
  EXPECT_EQ(row->GetButton(4)->pButton->GetLeft(), gap);
  EXPECT_EQ(row->GetButton(4)->pButton->GetTop(), 228 + 10 + 10 + 20);
  // A hidden section leaves the height sum and the layout: the menu is lower by a band and stands on
  // the same bottom, the page showing above it; a tap there is outside the menu.
  menu->GetSection(1)->SetHidden(1);
  menu->RelayoutMainMenu();
  EXPECT_EQ(menu->GetHeight(), 3 * 50 + 70);
  EXPECT_EQ(menu->GetTop(), 298 - 220);
  EXPECT_EQ(menu->GetSection(0)->GetBandTop(), 298 - 70 - 3 * 50);
  EXPECT_EQ(menu->OnPen(EPenAction_Up, 100, 298 - 221), -1);
  EXPECT_EQ(menu->OnPen(EPenAction_Down, 100, 298 - 220), 1);
}

TEST_F(NavTest, LongNamesKeepApartAndAShortScreenKeepsTheWholeMenuOnIt) {
  UiAppServices().pfnFindChannel = FindZone;
  UiAppServices().pfnChannelCatalogs = LongZoneCatalogs;
  std::unique_ptr<CMainMenuPopup> menu(CreateMainMenuPopup(frame.get()));
  // Only 220 pixels above the bar: the sections share what the button row and the top strip leave.
  menu->PlaceMainMenu(0, 220);
  EXPECT_EQ(menu->GetHeight(), 4 * 30 + 70);
  EXPECT_EQ(menu->GetTop(), 220 - (4 * 30 + 70));
  EXPECT_EQ(menu->GetSection(0)->GetBandTop(), 220 - 70 - 4 * 30);
  for (int i = 0; i < 4; ++i) {
    CMainMenuSection* section = menu->GetSection(i);
    EXPECT_EQ(section->GetHeight(), 30) << i;
  }
  CMainMenuSection* zone = menu->GetSection(1);
  ASSERT_EQ(zone->GetEntryCount(), 3);
  for (int i = 0; i + 1 < 3; ++i) {
    CMainMenuEntryButton* e = zone->GetEntry(i);
    ASSERT_GT(e->TextWidth(), 0);
    // Each name fits its column and the next column starts after it.
    EXPECT_LE(e->TextWidth(), e->GetWidth()) << i;
    EXPECT_LE(e->GetLeft() + e->GetWidth(), zone->GetEntry(i + 1)->GetLeft()) << i;
  }
  EXPECT_LE(zone->GetEntry(2)->GetLeft() + zone->GetEntry(2)->GetWidth(), 240);
  // Room enough: full bands again, the header at its own size.
  menu->PlaceMainMenu(0, 298);
  EXPECT_EQ(menu->GetHeight(), 4 * 50 + 70);
  EXPECT_EQ(menu->GetSection(0)->GetHeader()->GetHeight(), 40);
}

TEST_F(NavTest, MenuReportsEntriesHeadersAndButtonsAndAsksBeforeExit) {
  g_exitListener = reinterpret_cast<IDialogListener*>(0x1234);
  UiAppServices().pfnExitListener = ExitListener;
  std::unique_ptr<CMainMenuPopup> menu(CreateMainMenuPopup(frame.get()));
  ChoiceRecorder rec;
  menu->SetChoiceListener(&rec);
  menu->PlaceMainMenu(0, 280);
  menu->SetVisible(1);
  CMainMenuSection* rank = menu->GetSection(2);
  TapEntry(menu.get(), rank->GetEntry(1));  // 漫画
  ASSERT_EQ(rec.choices.size(), 1u);
  EXPECT_EQ(rec.choices[0].userFlag, 1);
  EXPECT_EQ(rec.choices[0].pageId, 12);
  EXPECT_EQ(rec.choices[0].tabIndex, 1);  // the entry's position
  EXPECT_EQ(rec.choices[0].tabKey, 2);    // its tab key rides in the record
  EXPECT_EQ(rec.choices[0].icon, Icon(6));
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(rank->GetSelectedEntry(), -2);
  EXPECT_FALSE(rank->GetEntry(1)->HasFocus());

  menu->SetVisible(1);
  TapEntry(menu.get(), menu->GetSection(3)->GetHeader());
  EXPECT_EQ(rec.choices.back().pageId, 11);
  EXPECT_EQ(rec.choices.back().tabIndex, -1);
  EXPECT_EQ(rec.choices.back().tabKey, -99);

  // A press that moves off the entry before the release chooses nothing.
  menu->SetVisible(1);
  CMainMenuEntryButton* e = menu->GetSection(0)->GetEntry(0);
  menu->OnPenEvent(EPenAction_Down, e->GetLeft() + 2, e->GetTop() + 2);
  menu->OnPenEvent(EPenAction_Up, e->GetLeft() + e->GetWidth() + 3, e->GetTop() + 2);
  EXPECT_EQ(rec.choices.size(), 2u);

  CMainMenuButtonRow* row = menu->GetButtonRow();
  struct {
    int button, pageId;
  } buttons[] = {{0, 9}, {1, 14}, {2, 3}, {3, 1}, {4, -1}, {5, 17}};
  for (auto b : buttons) {
    menu->SetVisible(1);
    TapEntry(menu.get(), row->GetButton(b.button)->pButton);
    EXPECT_EQ(rec.choices.back().userFlag, 0);
    EXPECT_EQ(rec.choices.back().pageId, b.pageId);
    EXPECT_EQ(rec.choices.back().tabIndex, -1);
    EXPECT_FALSE(menu->IsVisible());
  }
  const size_t before = rec.choices.size();
  menu->SetVisible(1);
  TapEntry(menu.get(), row->GetButton(6)->pButton);  // 退出
  EXPECT_EQ(frame->exitQuestions, 1);
  EXPECT_EQ(frame->exitListener, g_exitListener);
  EXPECT_EQ(rec.choices.size(), before);
  EXPECT_FALSE(menu->IsVisible());
  // Outside the menu: -1 and nothing chosen.
  menu->SetVisible(1);
  EXPECT_EQ(menu->OnPen(EPenAction_Up, 100, 5), -1);
  EXPECT_EQ(menu->OnPenEvent(EPenAction_Up, 100, 300), 0);
  EXPECT_EQ(rec.choices.size(), before);
}

class BottomBarTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    bar = CreateBottomTabBar(frame.get(), nullptr);
    bar->SetCommandListener(&rec);
  }
  void TearDown() override {
    delete bar;
    NavTest::TearDown();
  }
  void TapTab(int i) {
    const tagTabItem* t = bar->GetItem(i);
    Tap(bar, t->left + 3, t->top + 3);
  }
  CBottomTabBar* bar = nullptr;
  CommandRecorder rec;
};

TEST_F(BottomBarTest, FiveTabsAndTheDockedBookshelf) {
  ASSERT_EQ(bar->GetItemCount(), 5);
  EXPECT_EQ(bar->GetTabCount(), 5);
  EXPECT_EQ(bar->GetHeight(), 25);
  EXPECT_EQ(bar->GetTop(), 320 - 25);  // no skin element: along the bottom of the screen
  EXPECT_EQ(bar->GetItem(4)->left, 4 * 48);
  const int keys[] = {7, 41, 42, 8, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bar->GetItem(i)->key, keys[i]);
  EXPECT_EQ(bar->GetCurSel(), 0);
  EXPECT_TRUE(bar->GetMainMenu()->GetSection(0)->IsHidden());
  EXPECT_EQ(bar->GetMainMenu()->GetTop() + bar->GetMainMenu()->GetHeight(), 320 - 25);
  TapTab(3);
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].first, 8);  // the docked bookshelf's page
  EXPECT_EQ(rec.events[0].second, 0);
  TapTab(1);
  EXPECT_EQ(rec.events.back().first, 41);
  EXPECT_EQ(bar->GetCurSel(), 1);
}

TEST_F(BottomBarTest, ChoosingFromTheMenuDocksTheSectionOnTheSwappableTab) {
  TapTab(4);
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].first, -100);
  CMainMenuPopup* menu = bar->GetMainMenu();
  ASSERT_TRUE(menu->IsVisible());
  bar->Paint();  // the menu draws itself above the bar
  TapEntry(bar, menu->GetSection(2)->GetEntry(1));  // 排行 -> 漫画
  EXPECT_FALSE(menu->IsVisible());
  ASSERT_EQ(rec.events.size(), 2u);
  EXPECT_EQ(rec.events[1].first, 12);
  EXPECT_EQ(rec.events[1].second, 1);
  ASSERT_NE(rec.events[1].value, 0);
  EXPECT_EQ(reinterpret_cast<tagMenuEntryParam*>(rec.events[1].value)->nTabKey, 2);
  EXPECT_EQ(bar->GetItem(3)->pNormalImage, Icon(6));
  EXPECT_EQ(bar->GetItem(3)->key, 0);
  EXPECT_EQ(bar->GetCurSel(), 3);
  EXPECT_TRUE(menu->GetSection(2)->IsHidden());
  EXPECT_FALSE(menu->GetSection(0)->IsHidden());
  EXPECT_EQ(bar->GetDockedSection(), 2);
  // The docked tab now opens the rank page on the last tab.
  TapTab(0);
  TapTab(3);
  EXPECT_EQ(rec.events.back().first, 12);
  EXPECT_EQ(rec.events.back().second, 1);
  // Refresh only closes the menu and tells the page.
  TapTab(4);
  TapEntry(bar, menu->GetButtonRow()->GetButton(4)->pButton);
  EXPECT_EQ(rec.events.back().first, -1);
  EXPECT_EQ(rec.events.back().second, -1);
  EXPECT_EQ(bar->GetItem(3)->pNormalImage, Icon(6));
  EXPECT_EQ(bar->GetDockedSection(), 2);
  // A tap outside the open menu closes it without a choice; a digit key is not the menu's.
  TapTab(4);
  const size_t before = rec.events.size();
  EXPECT_EQ(bar->OnKeyEvent('1', EKeyAction_Release, 0), 0);
  Tap(bar, 120, 10);  // on the top strip, which the menu leaves free
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(rec.events.size(), before);
}

TEST_F(BottomBarTest, SelectByKeyDocksASectionWithoutATap) {
  EXPECT_EQ(bar->SelectByKey(43), 1);
  CMainMenuPopup* menu = bar->GetMainMenu();
  EXPECT_EQ(bar->GetItem(3)->pNormalImage, Icon(5));
  EXPECT_TRUE(menu->GetSection(1)->IsHidden());
  EXPECT_FALSE(menu->GetSection(0)->IsHidden());
  EXPECT_EQ(bar->GetCurSel(), 3);
  EXPECT_EQ(bar->SelectByKey(41), 1);
  EXPECT_EQ(bar->GetCurSel(), 1);
  EXPECT_EQ(bar->SelectByKey(8), 1);  // the bookshelf docks back
  EXPECT_EQ(bar->GetItem(3)->pNormalImage, Icon(4));
  EXPECT_TRUE(menu->GetSection(0)->IsHidden());
  EXPECT_FALSE(menu->GetSection(1)->IsHidden());
  EXPECT_EQ(bar->SelectByKey(99), 0);
  EXPECT_TRUE(rec.events.empty());
}

class LeftStripTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    strip = CreateLeftTabBar(frame.get(), nullptr);
    const char16_t* names[] = {u"推荐", u"最新", u"热门", u"免费", u"完结", u"专题"};
    for (int i = 0; i < 6; ++i) strip->AddItem(names[i], nullptr, 10 + i, 0, nullptr, nullptr);
    strip->SetPosition(0, 0);
    strip->Layout(0, 1);
  }
  void TearDown() override {
    delete strip;
    NavTest::TearDown();
  }
  void Drag(const std::vector<int>& moves) {
    int x = 120;
    strip->OnPenEvent(EPenAction_Down, x, 10);
    for (int dx : moves) {
      x += dx;
      strip->OnPenEvent(EPenAction_Move, x, 10);
    }
    strip->OnPenEvent(EPenAction_Up, x, 10);
  }
  CLeftTabBar* strip = nullptr;
};

TEST_F(LeftStripTest, DragStopsAtBothEndsAndSnapsToWholeItems) {
  EXPECT_EQ(strip->GetStep(), 48);
  EXPECT_EQ(strip->GetHalfStep(), 24);
  EXPECT_EQ(strip->GetItem(0)->left, 24);
  EXPECT_EQ(strip->GetItem(5)->left, 24 + 5 * 48);
  strip->Paint();
  EXPECT_TRUE(strip->RightArrowShown());
  EXPECT_FALSE(strip->LeftArrowShown());
  struct Case {
    std::vector<int> moves;
    int firstLeft;
  } cases[] = {
      {{-300}, 24 - 96},   // the last item stops at the right margin
      {{+300}, 24},        // the first one at the left margin
      {{-30}, 24 - 48},    // more than half a step: on to the next boundary
      {{-10}, 24},         // less: back
      {{-60, +20}, 24 - 48},
  };
  for (const Case& c : cases) {
    strip->Layout(0, 1);
    Drag(c.moves);
    EXPECT_EQ(strip->GetItem(0)->left, c.firstLeft) << c.moves[0];
    EXPECT_EQ((strip->GetItem(0)->left - 24) % 48, 0);
  }
  strip->Layout(0, 1);
  Drag({-300});
  strip->Paint();
  EXPECT_TRUE(strip->LeftArrowShown());
  EXPECT_FALSE(strip->RightArrowShown());
  EXPECT_EQ(strip->GetItem(5)->right, 240 - 24);
}

TEST_F(LeftStripTest, OnlyWhollyShownItemsTakeTapsAndSelectionScrollsTheItemIn) {
  CommandRecorder rec;
  strip->SetCommandListener(&rec);
  const tagTabItem* partly = strip->GetItem(4);  // 216..264: past the right margin
  Tap(strip, partly->left + 5, 10);
  EXPECT_EQ(strip->GetCurSel(), 0);
  Tap(strip, strip->GetItem(2)->left + 5, 10);
  EXPECT_EQ(strip->GetCurSel(), 2);
  ASSERT_FALSE(rec.events.empty());
  EXPECT_EQ(rec.events.back().second, 12);
  strip->Select(5);
  EXPECT_EQ(strip->GetItem(5)->right, 240 - 24);
  // The title item goes in at slot 2 the first time and is only renamed afterwards.
  strip->SetMoreSlotItem(77, u"标题", nullptr);
  EXPECT_EQ(strip->GetItemCount(), 7);
  EXPECT_EQ(strip->GetItem(2)->key, 77);
  EXPECT_EQ(strip->GetItem(3)->key, 12);  // later keys keep their values
  EXPECT_EQ(strip->GetCurSel(), 2);
  EXPECT_EQ(strip->GetPrevSel(), 5);
  strip->SetMoreSlotItem(78, u"新标题", nullptr);
  EXPECT_EQ(strip->GetItemCount(), 7);
  EXPECT_EQ(strip->GetItem(2)->key, 78);
  EXPECT_EQ(std::u16string(strip->GetItem(2)->pText->m_pText), u"新标");  // cut to the strip's text length
}

}  // namespace
