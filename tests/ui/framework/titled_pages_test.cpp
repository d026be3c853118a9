// Titled, content and tabbed pages: the title bar's three zones, the back caption, the digit keys,
// the black background without a skin colour, tab records and the navigation bar's commands.
#include <gtest/gtest.h>

#include <string>

#include "ui/framework/root_view.h"
#include "ui/framework/tabbed_page.h"
#include "ui/framework/titled_page.h"
#include "ui/ui_test_support.h"

namespace {

// Runs titled, content and tabbed pages inside a real root view on an in-memory frame. The fixture
// registers MakeContentPage for five page ids and then starts the frame, which builds the root
// view, so a first page is already up when a test begins. Tests move on with ShowPage, key
// releases or pen events and read the result from the current page, its title bar and the stack
// count. Tab pages report through g_log, which SetUp points at the fixture's own log, so no tab
// page may be created or deleted outside a running test.
EventLog* g_log = nullptr;

class TestContentPage : public CContentPage {
 public:
  explicit TestContentPage(CPageManager* m) : CContentPage(m) {}
  int OnKey(int, int) override { return 0; }
};

// Creator handed to the root view, which asks for a page by id and gets a new object. The page
// covers the whole screen, so pen positions sent through the frame fall on it.
CContainerWidget* MakeContentPage(CAppFrame* frame, CRootView* view, int) {
  auto* page = new TestContentPage(view);
  page->CreateFromSkin(frame, u"NoSuchSection", 0);
  page->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  return page;
}

class RecordingTabPage : public CPageBase {
 public:
  RecordingTabPage(CPageManager* m, std::string name) : CPageBase(m), name_(std::move(name)) {}
  ~RecordingTabPage() override { g_log->Add(name_ + ".deleted"); }
  void OnPageShow(intptr_t, CContainerWidget*) override { g_log->Add(name_ + ".show"); }
  void OnPageHide() override { g_log->Add(name_ + ".hide"); }
  // Logged as a reselect. In the last test the command event carrying 7 ends here on the current
  // tab page, while the one carrying -100 ends in OnNaviMenuOpened.
  void* HookA() override {
    g_log->Add(name_ + ".reselect");
    return this;
  }
  int OnKey(int, int) override { return 0; }

 private:
  std::string name_;
};

class TestTabbedPage : public CTabbedPage {
 public:
  explicit TestTabbedPage(CPageManager* m) : CTabbedPage(m) {}
  int OnKey(int, int) override { return 0; }
  void OnNaviMenuOpened(CPageBase*, int key) override { g_log->Add("menu" + std::to_string(key)); }
  // Creates a tab page on first demand. The lookup comes first and AttachTabPage records the new
  // page under its key, so a later call with the same key returns the same object; without the
  // lookup each call would add another page.
  CPageBase* GetTabPage(int key) override {
    if (CPageBase* p = FindTabPage(key)) return p;
    auto* view = new RecordingTabPage(m_pPageManager, "tab" + std::to_string(key));
    view->LoadSkin(m_pFrame);
    AttachTabPage(view, key);
    return view;
  }
};

class TitledPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    g_log = &log;
    CRootView::ResetCreators();
    // The creators must be in place before Start, because the tests use the current page right
    // after it without showing one.
    for (int id : {EPage_Splash, EPage_BookChannel, EPage_BookShelf, EPage_BookDetail, EPage_Help})
      CRootView::SetCreator(id, MakeContentPage);
    frame = std::make_unique<TestFrame>();
    // TestFrame::CreatePageManager calls this hook, so the manager is a CRootView and the cast
    // after Start is valid.
    frame->makeManager = [](CAppFrame* f) -> CPageManager* { return CreateRootView(f); };
    ASSERT_TRUE(frame->Start());
    view = static_cast<CRootView*>(frame->GetPageManager());
  }
  void TearDown() override {
    frame.reset();
    CRootView::ResetCreators();
    host::ResetMessageQueue();
  }
  // The cast is unchecked. It holds because each registered creator makes a TestContentPage; a
  // test that shows another kind of page must not use this helper.
  TestContentPage* Current() { return static_cast<TestContentPage*>(view->GetCurrentPage()); }
  CTitleBar* Bar(CTitledPage* page) { return static_cast<CTitleBar*>(page->GetTitleBar()); }
  std::u16string BackText(CTitledPage* page) {
    const char16_t* t = Bar(page)->GetZoneText(ESoftKey_Left);
    // A zone without text gives an empty string, so a comparison fails cleanly where building a
    // string from null would be undefined.
    return t ? t : u"";
  }

  // Declared before the frame, so it outlives the pages that write to it when they are destroyed.
  EventLog log;
  std::unique_ptr<TestFrame> frame;
  CRootView* view = nullptr;
};

TEST_F(TitledPagesTest, BackCaptionTakesThePreviousTitleCutTo47Characters) {
  // 60 characters are well over the limit: 47 are kept and the two of "<<" come on top, 49 in all.
  std::u16string longTitle(60, u'书');
  Current()->GetTitle().Free();
  Current()->GetTitle().Assign(longTitle.c_str(), -1);
  view->ShowPage(EPage_BookDetail, -1, 0, 0);
  EXPECT_EQ(BackText(Current()), u"<<" + std::u16string(47, u'书'));

  // A page without a title on the way back reads "返回".
  Current()->GetTitle().Free();
  // The caption comes from the page being left, so freeing the title of the detail page changes
  // what the help page shows.
  view->ShowPage(EPage_Help, -1, 0, 0);
  EXPECT_EQ(BackText(Current()), u"<<返回");
}

TEST_F(TitledPagesTest, TitleBarZonesHighlightOnPressAndGoBackOnRelease) {
  view->ShowPage(EPage_BookDetail, -1, 0, 0);
  TestContentPage* detail = Current();
  CTitleBar* bar = Bar(detail);
  ASSERT_NE(bar, nullptr);
  // Half the bar's height keeps y inside the bar, so x alone decides the zone.
  const int y = bar->GetHeight() / 2;

  // x = 0 is not taken by the left zone.
  EXPECT_EQ(bar->OnPen(EPenAction_Down, 0, y), 0);
  EXPECT_EQ(bar->OnPen(EPenAction_Down, 10, y), EResult_Handled);
  EXPECT_EQ(bar->IsLabelHighlighted(ESoftKey_Left), 1);
  // A press only highlights; leaving the page waits for the release.
  EXPECT_EQ(view->GetCurrentPage(), detail);

  // The middle zone takes the pen but only clears the highlights.
  EXPECT_EQ(bar->OnPen(EPenAction_Down, 120, y), EResult_Handled);
  EXPECT_EQ(bar->IsLabelHighlighted(ESoftKey_Left), 0);
  EXPECT_EQ(bar->GetPressedZone(), CTitleBar::ZONE_MIDDLE);

  // A release in the left zone reaches the page as its left soft key: a content page goes back.
  frame->DispatchEvent(EFrame_PenDown, 10, y);
  frame->DispatchEvent(EFrame_PenUp, 10, y);
  // The stack held the first page and the detail page; going back takes it from 2 to 1.
  EXPECT_EQ(view->GetStackCount(), 1);
  EXPECT_NE(view->GetCurrentPage(), detail);
}

TEST_F(TitledPagesTest, DigitKeysJumpToTheBookChannelAndTheShelf) {
  view->ShowPage(EPage_BookDetail, -1, 0, 0);
  view->ShowPage(EPage_Help, -1, 0, 0);
  ASSERT_EQ(view->GetStackCount(), 3);

  // Digit keys act on release only: the press answers 0 and leaves all three pages on the stack.
  EXPECT_EQ(Current()->OnKeyEvent('0', EKeyAction_Press, 0), 0);
  EXPECT_EQ(view->GetStackCount(), 3);
  EXPECT_EQ(Current()->OnKeyEvent('0', EKeyAction_Release, 0), EResult_Handled);
  EXPECT_EQ(Current()->GetPageId(), EPage_BookChannel);
  // '0' drops the history, so the stack goes from 3 to 1 with the book channel as its only page.
  EXPECT_EQ(view->GetStackCount(), 1);

  // '5' keeps the history; the bookshelf is a kept page, the same object each time.
  EXPECT_EQ(Current()->OnKeyEvent('5', EKeyAction_Release, 0), EResult_Handled);
  CContainerWidget* shelf = Current();
  EXPECT_EQ(shelf->GetPageId(), EPage_BookShelf);
  // '5' adds to the stack instead, which goes from 1 to 2.
  EXPECT_EQ(view->GetStackCount(), 2);
  view->ShowPage(EPage_Help, -1, 0, 0);
  EXPECT_EQ(Current()->OnKeyEvent('5', EKeyAction_Release, 0), EResult_Handled);
  EXPECT_EQ(Current(), shelf);
}

TEST_F(TitledPagesTest, WithoutBackColourOrImageThePageIsBlack) {
  Current()->SetBackTitle(nullptr);
  Current()->DrawBackground();
  // The frame fills its pixels with 0xFFFF when it is built, so a 0 here was drawn and is not left
  // over from that fill.
  EXPECT_EQ(frame->Pixel(5, 300), 0);
  EXPECT_EQ(frame->Pixel(200, 100), 0);
}

TEST_F(TitledPagesTest, TabbedPageRecordsTabPagesAndNavigationCommands) {
  // This page is never shown through the view; the test holds it and deletes it itself at the end.
  auto* page = new TestTabbedPage(view);
  page->CreateFromSkin(frame.get(), u"NoSuchSection", 0);
  page->AddTab(u"图书", 1, nullptr);
  page->AddTab(u"漫画", 2, nullptr);
  page->AddTab(u"书籍", 1, nullptr);  // a key already present only renames its record
  EXPECT_EQ(page->GetTabCount(), 2);
  EXPECT_EQ(page->GetTitleBar()->GetItemCount(), 2);
  // The rename happens in place: key 1 stays in record 0 and the strip keeps two items.
  EXPECT_EQ(std::u16string(page->GetTabRecord(0)->title.m_pText), u"书籍");
  EXPECT_EQ(page->GetFirstKey(), 1);

  CPageBase* one = page->GetTabPage(1);
  page->ShowTabPage(one, 0, 1);
  EXPECT_EQ(page->GetCurrentTabPage(), one);
  // Creating the second tab page does not select it; the current one changes only through
  // ShowTabPage or a menu command.
  CPageBase* two = page->GetTabPage(2);
  page->ShowTabPage(two, 0, -1);  // a negative key changes neither the strip nor the current page
  EXPECT_EQ(page->GetCurrentTabPage(), one);
  EXPECT_EQ(page->GetTitleBar()->GetCurSel(), 0);

  // Drops the show and hide lines of the steps above, so that the exact comparison covers the two
  // commands alone.
  log.lines.clear();
  tagCommandEvent menu = {0, -100, -100, 0, 1};
  tagCommandEvent again = {0, 7, 7, 0, 1};
  page->OnCommandEvent(page->GetNaviTabBar(), menu);
  page->OnCommandEvent(page->GetNaviTabBar(), again);
  EXPECT_EQ(log.Joined(), "menu-100,tab1.reselect");

  // The strip's switch hides the tab left and shows the one chosen.
  log.lines.clear();
  page->OnMenuCommand(page->GetTitleBar(), 1, 2, 1);
  // The hide comes before the show, and no deletion is logged: a tab page that is left stays alive
  // for the next switch.
  EXPECT_EQ(log.Joined(), "tab1.hide,tab2.show");
  EXPECT_EQ(page->AllowHomeKey(), 0);

  log.lines.clear();
  delete page;
  // The tabbed page owns its attached tab pages. They go in the order they were attached, although
  // tab 2 is the current one.
  EXPECT_EQ(log.Joined(), "tab1.deleted,tab2.deleted");
}

}  // namespace
