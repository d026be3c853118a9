// The page manager and the root view: history with at most three instances of an id, kept versus
// transient pages, back links, clear-history, going back, the factory table, and pages destroyed
// from inside their own handlers (deleted only when the outermost dispatch ends).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/framework/app_services.h"
#include "ui/framework/root_view.h"
#include "ui/ui_test_support.h"

namespace {

// Drives a root view, and once a bare page manager, through ShowPage and GoBack and checks the
// history, the back links and the order in which pages are hidden, shown and deleted. The page
// factories are replaced by one that makes recording pages named p1, p2 and so on in order of
// creation, so a stack string such as "p1:4 p2:10" tells which instance stands where. Creators are
// plain functions that cannot capture a fixture, so the log, the counter and the kinds are
// globals, which SetUp resets before the frame starts. Pages write to the log even while being
// destroyed, so it must outlive the frame.
EventLog* g_log = nullptr;
int g_made = 0;
// Keyed by the number in the page's name: g_kinds[4] is the kind the factory passed for p4.
std::map<int, int> g_kinds;

CContainerWidget* MakeRecordingPage(CAppFrame* frame, CRootView* view, int kind) {
  // The counter goes up before the name is built, so g_kinds below is filled under the same
  // number.
  auto* page = new RecordingPage(view, g_log, "p" + std::to_string(++g_made));
  page->LoadSkin(frame);
  page->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  g_kinds[g_made] = kind;
  return page;
}

class RootViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    g_log = &log;
    g_made = 0;
    g_kinds.clear();
    CRootView::ResetCreators();
    // The replacement must be done before Start(), which already makes the first page, p1. Ids
    // that have a creator get the recording one here; the ids listed next get it whether they had
    // one or not.
    for (int id = 0; id < EPage_Count; ++id)
      if (CRootView::GetCreator(id)) CRootView::SetCreator(id, MakeRecordingPage);
    for (int id : {1, 7, 8, 10, 12, 42, 46}) CRootView::SetCreator(id, MakeRecordingPage);
    frame = std::make_unique<TestFrame>();
    frame->makeManager = [](CAppFrame* f) -> CPageManager* { return CreateRootView(f); };
    ASSERT_TRUE(frame->Start());
    view = static_cast<CRootView*>(frame->GetPageManager());
    // Drops what the first page logged while starting, so tests see only their own lines.
    log.lines.clear();
  }
  void TearDown() override {
    // The pages log their deletion, so the frame goes while the fixture's log still exists. The
    // creator table is shared by the whole program and is put back afterwards.
    frame.reset();
    CRootView::ResetCreators();
    host::ResetMessageQueue();
  }
  CContainerWidget* Current() { return view->GetCurrentPage(); }
  // Lists the history from bottom to top as name:id. The cast holds because the creators set in
  // these tests make RecordingPage or a class derived from it.
  std::string Stack() {
    std::string s;
    for (int i = 0; i < view->GetStackCount(); ++i)
      s += (s.empty() ? "" : " ") + static_cast<RecordingPage*>(view->GetStackPage(i))->name() + ":" +
           std::to_string(view->GetStackPage(i)->GetPageId());
    return s;
  }
  EventLog log;
  std::unique_ptr<TestFrame> frame;
  CRootView* view = nullptr;
};

TEST_F(RootViewTest, StartsOnTheSplashPageWithItsTitleAndA200msTimer) {
  EXPECT_EQ(Stack(), "p1:4");
  EXPECT_EQ(std::u16string(Current()->GetTitle().m_pText), u"登录");
  EXPECT_TRUE(Current()->IsTransient());
  EXPECT_EQ(frame->GetTimerInterval(), 200);
  EXPECT_GE(frame->copies, 1);  // the page switch ticked and copied synchronously
}

TEST_F(RootViewTest, KeptPagesAreMadeOnceTransientPagesEachTime) {
  view->ShowPage(8, -1, 0, 0);
  CContainerWidget* shelf = Current();
  view->ShowPage(10, -1, 0, 0);
  CContainerWidget* detail = Current();
  view->ShowPage(8, -1, 0, 0);
  EXPECT_EQ(Current(), shelf);
  EXPECT_FALSE(shelf->IsTransient());
  view->ShowPage(10, -1, 0, 0);
  EXPECT_NE(Current(), detail);
  // p2 is kept, so the second request for id 8 moves it up from below p3. Id 10 is transient and
  // gets a new page, p4, while p3 stays in the history; as p3 is still alive, the pointer
  // comparison above cannot be fooled by a reused address.
  EXPECT_EQ(Stack(), "p1:4 p3:10 p2:8 p4:10");
}

TEST_F(RootViewTest, HistoryHoldsAtMostThreeInstancesOfAnId) {
  for (int i = 0; i < 3; ++i) view->ShowPage(10, -1, i, 0);
  EXPECT_EQ(Stack(), "p1:4 p2:10 p3:10 p4:10");
  log.lines.clear();
  view->ShowPage(10, -1, 7, 0);
  // The third instance is reused: p4 (the current page) moves to the top again, nothing is made.
  EXPECT_EQ(Stack(), "p1:4 p2:10 p3:10 p4:10");
  EXPECT_EQ(g_made, 4);
  view->ShowPage(1, -1, 0, 0);
  view->ShowPage(10, -1, 0, 0);
  // With three instances of id 10 present, the topmost, p4, is taken out from below p5 and put on
  // top; g_made only grew for p5.
  EXPECT_EQ(Stack(), "p1:4 p2:10 p3:10 p5:1 p4:10");
  // p5 was opened from p4. When p4 moves away, p5 takes over p4's own back link and so points to
  // p3.
  EXPECT_EQ(view->GetStackPage(3)->GetPrevPage(), view->GetStackPage(2));
}

TEST_F(RootViewTest, MovingAKeptPageHandsItsBackLinkToThePageAbove) {
  view->ShowPage(8, -1, 0, 0);   // p2 kept, back link p1
  view->ShowPage(10, -1, 0, 0);  // p3, back link p2
  log.lines.clear();
  view->ShowPage(8, -1, 5, 0);
  EXPECT_EQ(Stack(), "p1:4 p3:10 p2:8");
  // p3 pointed back to p2. As p2 moves above it, p3 inherits p2's old link to p1; otherwise p2 and
  // p3 would point at each other and going back would loop.
  EXPECT_EQ(view->GetStackPage(1)->GetPrevPage(), view->GetStackPage(0));
  EXPECT_EQ(log.Joined(), "p3.backlink,p3.hide,p2.show5");
  // Showing the current kept page again keeps its back link.
  CContainerWidget* back = Current()->GetPrevPage();
  view->ShowPage(8, -1, 6, 0);
  EXPECT_EQ(Current()->GetPrevPage(), back);
}

TEST_F(RootViewTest, ClearHistoryLeavesOnePageAndDestroysDroppedTransientPages) {
  view->ShowPage(8, -1, 0, 0);
  view->ShowPage(10, -1, 0, 0);
  log.lines.clear();
  view->ShowPage(7, -1, 0, 1);
  EXPECT_EQ(Stack(), "p4:7");
  EXPECT_EQ(Current()->GetPrevPage(), nullptr);
  EXPECT_NE(log.Joined().find("p1.deleted"), std::string::npos);
  EXPECT_NE(log.Joined().find("p3.deleted"), std::string::npos);
  EXPECT_EQ(log.Joined().find("p2.deleted"), std::string::npos);  // kept
  // p4 is the page made for id 7, and the factory passes kind 1 for that id.
  EXPECT_EQ(g_kinds[4], 1);
}

TEST_F(RootViewTest, GoBackReturnsToTheLowerPageAndDestroysTheTransientOne) {
  view->ShowPage(10, -1, 0, 0);
  log.lines.clear();
  view->GoBack(3);
  EXPECT_EQ(Stack(), "p1:4");
  // The transient page is deleted last, after the lower page has been told of its return. That
  // page logs "return" and not "show", so it can tell the two apart.
  EXPECT_EQ(log.Joined(), "p2.hide,p1.return,p2.deleted");
  // One page left and no home page: nothing happens.
  view->GoBack(0);
  EXPECT_EQ(Stack(), "p1:4");
}

std::vector<std::string> g_messages;

TEST_F(RootViewTest, IdsWithoutAPageChangeNothingButSaySo) {
  g_messages.clear();
  // Replaces a program-wide service, so it is put back at the end of the test. The lambda captures
  // nothing, hence the global g_messages. A title or listener, if given, would show up in the
  // recorded text, so "unsupported 3000" also proves that both were null.
  UiAppServices().pfnShowTimedMessage = [](CAppFrame*, IDialogListener* listener, const char16_t* title,
                                           const char16_t* text, const char16_t*, const char16_t*, int ms) {
    g_messages.push_back(std::string(title ? "title " : "") + (listener ? "listener " : "") +
                         (text && std::u16string(text) == u"不支持的操作" ? "unsupported " : "other ") +
                         std::to_string(ms));
  };
  view->ShowPage(10, -1, 0, 0);
  std::string before = Stack();
  log.lines.clear();
  // 5 and 2 are ids without a page, 56 and -1 no ids at all, 9 a page not built yet.
  for (int id : {5, 56, -1, 2, 9}) view->ShowPage(id, -1, 0, 0);
  EXPECT_EQ(Stack(), before);
  EXPECT_EQ(log.Joined(), "");
  EXPECT_EQ(view->MakePage(5), nullptr);
  // Five ShowPage calls give five messages; the direct MakePage(5) returns null without adding
  // one.
  EXPECT_EQ(std::vector<std::string>(5, "unsupported 3000"), g_messages);
  // A page that exists says nothing.
  view->ShowPage(12, -1, 0, 0);
  EXPECT_EQ(5u, g_messages.size());
  UiAppServices() = tagAppServices();
}

TEST_F(RootViewTest, FactoryGivesChannelKindsAndTitles) {
  view->ShowPage(42, -1, 0, 0);
  EXPECT_EQ(g_kinds[g_made], 3);
  EXPECT_EQ(std::u16string(Current()->GetTitle().m_pText), u"杂志");
  view->ShowPage(4, -1, 0, 0);
  EXPECT_EQ(std::u16string(Current()->GetTitle().m_pText), u"登录");
}

TEST_F(RootViewTest, EveryPageChangeCancelsTheMainChannel) {
  static int cancels;
  cancels = 0;
  // Installed after SetUp, so the first page is not counted: one cancel comes from ShowPage and
  // one from GoBack. The counter is static because the hook cannot capture.
  CRootView::Hooks().pfnCancelMainChannel = [](CAppFrame*) { ++cancels; };
  view->ShowPage(10, -1, 0, 0);
  view->GoBack(0);
  EXPECT_EQ(cancels, 2);
}

// A child whose release handler goes back, then keeps using itself and its page: the page is
// deleted only when the dispatch has ended.
class BackButton : public CWidget {
 public:
  explicit BackButton(CPageManager* m) : manager_(m) {}
  void OnDraw() override {}
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int, int) override {
    // Writes to the widget after OnTap has gone back. If GoBack deleted the page at once, this
    // would touch freed memory.
    if (action == EPenAction_Up) ++afterTap;  // runs after OnTap on a widget the page owned
    return 0;
  }
  int OnTap(int x, int y) override {
    manager_->GoBack(0);
    return CWidget::OnTap(x, y);
  }
  int afterTap = 0;

 private:
  CPageManager* manager_;
};

class OwningPage : public RecordingPage {
 public:
  OwningPage(CPageManager* m, EventLog* log) : RecordingPage(m, log, "owner"), button(m) {}
  // A member, so the button dies together with its page.
  BackButton button;
};

TEST_F(RootViewTest, GoingBackFromAChildHandlerDeletesThePageAfterTheDispatch) {
  static OwningPage* made;
  CRootView::SetCreator(10, [](CAppFrame* f, CRootView* v, int) -> CContainerWidget* {
    made = new OwningPage(v, g_log);
    made->LoadSkin(f);
    made->SetSize(f->GetScreenWidth(), f->GetScreenHeight());
    made->button.Create(f, 1);
    made->button.SetSize(40, 20);
    made->AddChild(&made->button, 0, 5, 70, 0, 0);
    return made;
  });
  view->ShowPage(10, -1, 0, 0);
  log.lines.clear();
  frame->DispatchEvent(EFrame_PenDown, 10, 10);
  // The release triggers OnTap and so GoBack, which takes the page off the history at once but
  // only queues its deletion. When DispatchEvent returns the queue must be empty, and made no
  // longer points to a live page.
  frame->DispatchEvent(EFrame_PenUp, 10, 10);
  EXPECT_EQ(Stack(), "p1:4");
  EXPECT_NE(log.Joined().find("owner.deleted"), std::string::npos);
  EXPECT_EQ(frame->GetPendingDeletionCount(), 0);
}

TEST_F(RootViewTest, DigitKeyThatClearsHistoryDeletesTheCallingPageAfterTheDispatch) {
  view->ShowPage(10, -1, 0, 0);
  auto* page = static_cast<RecordingPage*>(Current());
  bool seenAfter = false;
  page->onKey = [&](int key, int action) {
    if (key != '0' || action != EKeyAction_Release) return;
    view->ShowPage(7, -1, 0, 1);
    // Still alive here: the deletion waits for the end of the dispatch.
    seenAfter = page->name() == "p2" && frame->GetPendingDeletionCount() == 2;
  };
  log.lines.clear();
  frame->DispatchEvent(EFrame_KeyUp, '0', 0);
  EXPECT_TRUE(seenAfter);
  EXPECT_EQ(Stack(), "p3:7");
  EXPECT_NE(log.Joined().find("p2.deleted"), std::string::npos);
  EXPECT_EQ(frame->GetPendingDeletionCount(), 0);
}

TEST(PageManagerTest, GoBackWithOnePageReinsertsAKeptHomePage) {
  host::UseVirtualClock();
  host::ResetMessageQueue();
  EventLog log;
  TestFrame frame;
  ASSERT_TRUE(frame.Start());
  // Stands in for a page factory: CreatePage hands out the page the test has set, whatever the id,
  // and makes it current itself.
  struct OneShot : CPageManager {
    using CPageManager::CPageManager;
    CContainerWidget* page = nullptr;
    CContainerWidget* CreatePage(int, int, intptr_t) override {
      SetCurrentPage(page);
      return page;
    }
  } manager(&frame);
  RecordingPage home(&manager, &log, "home"), other(&manager, &log, "other");
  // Both pages are locals, so they must be kept pages: the manager deletes transient ones when
  // they leave the history.
  home.SetTransient(0);
  other.SetTransient(0);
  // With 0 the home page is only remembered, not put on the stack, which is why the count is 1
  // after showing the other page.
  manager.SetHomePage(&home, 0);
  manager.page = &other;
  manager.ShowPage(3, -1, 0, 0);
  ASSERT_EQ(manager.GetStackCount(), 1);
  log.lines.clear();
  manager.GoBack(0);
  EXPECT_EQ(manager.GetCurrentPage(), &home);
  // The home page takes the place of the page that left, so the count stays at 1 instead of
  // falling to 0.
  EXPECT_EQ(manager.GetStackCount(), 1);
  EXPECT_EQ(log.Joined(), "other.hide,home.return");
  host::ResetMessageQueue();
}

}  // namespace
