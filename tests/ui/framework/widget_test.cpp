// The widget root, the container, the root page, the titled box and the font cache.
#include <gtest/gtest.h>

#include "host/text_render.h"
#include "ui/framework/font_cache.h"
#include "ui/ui_test_support.h"

namespace {

// Checks widgets, containers, pages and boxes by calling their event methods directly on objects
// created against a started frame. Recording widgets write each event they receive to the
// fixture's log as text, so one string comparison proves both which child was asked and in which
// order. Tests clear the log before the step they measure where earlier steps also write to it.
// The font cache test at the end needs no frame and sets up screen metrics and the font itself.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<TestFrame>();
    ASSERT_TRUE(frame->Start());
  }
  void TearDown() override {
    frame.reset();
    host::ResetMessageQueue();
  }
  EventLog log;
  std::unique_ptr<TestFrame> frame;
};

// Returns the running count, so the answer to the widget is non-zero from the first click on.
struct ListenerLog : IWidgetListener {
  int clicks = 0;
  int OnClick(CWidget*) override { return ++clicks; }
};

TEST_F(WidgetTest, SizeAnchorsAndAutoHideResults) {
  RecordingWidget w(&log, "w");
  w.Create(frame.get(), 1);
  EXPECT_EQ(w.SetSize(40, 21), 0);
  EXPECT_EQ(w.SetSize(0, 10), 1);
  EXPECT_EQ(w.SetSize(10, -1), 1);
  // Both refused sizes left the accepted 40 by 21 untouched.
  EXPECT_EQ(w.GetWidth(), 40);
  // With a size of 40 by 21 and position 100, 100, a right anchor gives 100 - 40 = 60 and a
  // vertical centre 100 - 10 = 90, as half of 21 is rounded down. A horizontal centre gives 100 -
  // 20 = 80 and a bottom anchor 100 - 21 = 79.
  struct { int anchor, x, y; } cases[] = {
      {EAnchor_Right | EAnchor_VCenter, 60, 90},
      {EAnchor_HCenter | EAnchor_Bottom, 80, 79},
      {EAnchor_Left | EAnchor_Right | EAnchor_Top | EAnchor_Bottom, 100, 100},  // left and top win
      {0, 100, 100},
  };
  for (auto& c : cases) {
    w.SetAnchor(c.anchor);
    w.SetPosition(100, 100);
    EXPECT_EQ(w.GetLeft(), c.x) << c.anchor;
    EXPECT_EQ(w.GetTop(), c.y) << c.anchor;
  }
  EXPECT_EQ(w.SetAutoHide(-7), 4);
  // A value out of range is reported with 4 and stored as -1, not kept as -7.
  EXPECT_EQ(w.GetAutoHide(), -1);
  // 2 is the number of paints the widget survives.
  EXPECT_EQ(w.SetAutoHide(2), 0);
  w.Paint();
  w.Paint();
  EXPECT_TRUE(w.IsVisible());
  w.Paint();  // the third paint hides it
  EXPECT_FALSE(w.IsVisible());
}

TEST_F(WidgetTest, KeysArePressConsumedAndReleasesRouted) {
  RecordingWidget w(&log, "w");
  w.Create(frame.get(), 1);
  EXPECT_EQ(w.OnKeyEvent(EUiKey_Up, EKeyAction_Press, 0), EResult_Handled);
  EXPECT_EQ(w.GetKeyFlag(CWidget::KeySlot(EUiKey_Up)), 1);
  // The press above was logged too, so it has to go before the releases are compared.
  log.lines.clear();
  for (int key : {int('#'), int('*'), int(EUiKey_Back)}) w.OnKeyEvent(key, EKeyAction_Release, 0);
  // RecordingWidget::OnKeyEvent logs presses only, so these lines come from OnKey and prove that
  // the releases were passed on to it.
  EXPECT_EQ(log.Joined(), "w.key35/2,w.key42/2,w.key10/2");
  // The key flag belongs to one key: releasing three others does not clear the one for Up.
  EXPECT_EQ(w.GetKeyFlag(CWidget::KeySlot(EUiKey_Up)), 1);
  w.SetVisible(0);
  EXPECT_EQ(w.OnKeyEvent(EUiKey_Up, EKeyAction_Press, 0), 0);
}

// Exposes the steps of the base class's pen handling. OnPen records what still arrives there,
// OnPenDown can refuse a press, and OnPenPressed counts before passing the call on, so the base
// behaviour stays in force.
class TapWidget : public CWidget {
 public:
  void OnDraw() override {}
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int, int) override {
    pens.push_back(action);
    return 0;
  }
  int OnPenDown(int, int) override { return refuse ? -1 : 0; }
  int OnPenPressed(int x, int y) override {
    ++pressed;
    return CWidget::OnPenPressed(x, y);
  }
  std::vector<int> pens;
  int pressed = 0;
  bool refuse = false;
};

TEST_F(WidgetTest, TapAndDragMachine) {
  TapWidget w;
  ListenerLog listener;
  w.Create(frame.get(), 1);
  w.SetListener(&listener);
  w.SetSize(50, 50);
  // The widget covers 10 to 59 on both axes.
  w.SetPosition(10, 10);
  // Outside: nothing pressed.
  w.OnPenEvent(EPenAction_Down, 0, 0);
  EXPECT_EQ(w.pressed, 0);
  // Inside, release within 5 px: click, then OnPen still runs.
  w.OnPenEvent(EPenAction_Down, 20, 20);
  w.OnPenEvent(EPenAction_Up, 25, 15);
  // The release is 5 pixels off on each axis, about 7 in a straight line, and still clicks: the
  // limit holds for each axis separately.
  EXPECT_EQ(listener.clicks, 1);
  EXPECT_EQ(w.pens.back(), EPenAction_Up);
  // Farther away: no click, no tap.
  w.OnPenEvent(EPenAction_Down, 20, 20);
  w.OnPenEvent(EPenAction_Up, 26, 20);
  // 26 - 20 = 6 on one axis is already too far, although y did not move.
  EXPECT_EQ(listener.clicks, 1);
  // A refused press still calls OnPenPressed but leaves the widget unpressed.
  w.refuse = true;
  // Earlier presses have raised the counter, so the refused one is measured against its value now.
  int before = w.pressed;
  w.OnPenEvent(EPenAction_Down, 20, 20);
  EXPECT_EQ(w.pressed, before + 1);
  EXPECT_FALSE(w.IsPressed());
  // A widget left unpressed ignores the rest of the gesture: a move and a release both answer 0.
  EXPECT_EQ(w.HandlePen(EPenAction_Move, 40, 40), 0);
  EXPECT_EQ(w.HandlePen(EPenAction_Up, 20, 20), 0);
}

TEST_F(WidgetTest, ContainerTakesNoPressesAndOffersReleasesToEveryChild) {
  CPageBase page(frame->GetPageManager());
  page.Create(frame.get(), 1);
  RecordingWidget a(&log, "a", EResult_Handled), b(&log, "b", 0);
  a.Create(frame.get(), 1);
  b.Create(frame.get(), 1);
  // The qualified calls bypass the overrides of CPageBase, so the container's own behaviour is
  // what gets tested.
  page.CContainerWidget::AddChild(&a);
  page.CContainerWidget::AddChild(&b);
  EXPECT_EQ(page.CContainerWidget::OnKeyEvent(EUiKey_Select, EKeyAction_Press, 0), 0);
  log.lines.clear();
  EXPECT_EQ(page.CContainerWidget::OnKeyEvent(EUiKey_Down, EKeyAction_Release, 0), 0);
  // The first child answered that it handled the key, yet the second was asked as well and the
  // container still returned 0.
  EXPECT_EQ(log.Joined(), "a.key2/2,b.key2/2");
}

TEST_F(WidgetTest, PageOffersPenByEventOrderAndMovesFocusToTheTaker) {
  CPageBase page(frame->GetPageManager());
  page.Create(frame.get(), 1);
  RecordingWidget first(&log, "first", 0), second(&log, "second", EResult_Handled), third(&log, "third", 0);
  for (RecordingWidget* w : {&first, &second, &third}) {
    w->Create(frame.get(), 1);
    w->SetCanFocus(1);
  }
  // The second child has the lower number, 5 against 30, and is asked first; the two with equal
  // numbers keep the order in which they were added.
  page.AddChild(&first, 0, 30, 30, 0, 0);
  page.AddChild(&second, 0, 5, 5, 0, 0);
  page.AddChild(&third, 0, 30, 30, 0, 0);
  // With no child taking the pen, the offer runs through the whole list and shows its order.
  second.SetResult(0);
  page.OnPenEvent(EPenAction_Down, 1, 1);
  EXPECT_EQ(log.Joined(), "second.pen1@1,1,first.pen1@1,1,third.pen1@1,1");
  second.SetResult(EResult_Handled);
  EXPECT_EQ(page.OnPenEvent(EPenAction_Down, 1, 1), EResult_Handled);
  EXPECT_EQ(page.GetFocusChild(), &second);
  EXPECT_TRUE(second.HasFocus());
  page.SetFocusChild(nullptr);
  // A null focus child is ignored; the focus stays where it was.
  EXPECT_EQ(page.GetFocusChild(), &second);
  page.RemoveChild(&second);
  // Removing the focused child clears the focus, so the page keeps no pointer to a widget that has
  // left it.
  EXPECT_EQ(page.GetFocusChild(), nullptr);
}

TEST_F(WidgetTest, TitledBoxTitleGrowthAndRectangles) {
  RecordingBox box(&log, "box", 1, 0);
  box.Create(frame.get(), 0);
  box.SetSize(200, 100);
  box.SetPosition(20, 50);
  box.SetTitle(u"0123456789");
  EXPECT_EQ(box.GetTitleCapacity(), 10);
  // One character beyond the capacity makes the buffer grow to exactly the new length, 11.
  box.SetTitle(u"0123456789A");
  EXPECT_EQ(box.GetTitleCapacity(), 11);
  EXPECT_EQ(std::u16string(box.GetTitleText()), u"0123456789A");
  tagUiRect r;
  box.GetBodyRect(&r);
  EXPECT_EQ(r.top, 50 + 4 + 20);
  // The box starts at 50 and is 100 high. Without soft key labels the body reaches its lower edge,
  // 150; with a label the row takes 20 and leaves 130.
  EXPECT_EQ(r.bottom, 150);
  box.SetSoftKeyLabels(u"确定", nullptr);
  box.GetBodyRect(&r);
  EXPECT_EQ(r.bottom, 130);
  tagUiRect k{1, 2, 3, 4};
  // An index past the two soft keys answers 0 and clears the rectangle, so a caller does not go on
  // with old values.
  EXPECT_EQ(box.GetSoftKeyRect(&k, 2), 0);
  EXPECT_EQ(k.left + k.top + k.right + k.bottom, 0);
  EXPECT_EQ(box.GetSoftKeyRect(&k, 0), 1);
  EXPECT_EQ(k.left, 20 + 6);
  // The right label was given as null, so that key has no rectangle.
  EXPECT_EQ(box.GetSoftKeyRect(&k, 1), 0);
}

TEST(FontCacheTest, SharesByKeyAndDeletesOnLastRelease) {
  InitScreenMetrics(240, 320);
  host::UseBoxFont(8);
  COrvoFont* a = GetCachedFont(16, 0, 0, nullptr);
  ASSERT_NE(a, nullptr);
  // Each request for a cached font counts as a reference, so this second one needs its own
  // release.
  EXPECT_EQ(GetCachedFont(16, 0, 0, nullptr), a);
  COrvoFont* named = GetCachedFont(16, 0, 0, u"WenQuanYi Zen Hei");
  EXPECT_NE(named, a);
  EXPECT_EQ(GetCachedFont(16, 0, 0, u"WenQuanYi Zen Hei"), named);
  // The second argument is part of the key, which makes this the third entry. Its reference is not
  // kept here and ends with ClearFontCache.
  EXPECT_NE(GetCachedFont(16, 1, 0, nullptr), a);
  EXPECT_EQ(GetFontCacheSize(), 3);
  ReleaseCachedFont(a);
  EXPECT_EQ(GetFontCacheRefCount(a), 1);
  ReleaseCachedFont(a);
  EXPECT_EQ(GetFontCacheRefCount(a), 0);
  ReleaseCachedFont(reinterpret_cast<COrvoFont*>(&a));  // not from the cache: ignored
  // The last release removed the entry, which leaves the named font and the one with the second
  // argument set.
  EXPECT_EQ(GetFontCacheSize(), 2);
  ClearFontCache();
  EXPECT_EQ(GetFontCacheSize(), 0);
  ReleaseCachedFont(named);  // after clearing: ignored
}

}  // namespace
