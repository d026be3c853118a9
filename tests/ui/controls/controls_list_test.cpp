// The list control with recording items of chosen heights: layout and view window, drawing order,
// keys and paging, pen hits, drags, the scroll bar, removal, activation and rebuilding from a tap.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/controls/list_ctrl.h"
#include "ui/controls/list_row.h"
#include "ui/ui_test_support.h"

namespace {

// Checks the list control and its row base class with fake items of chosen heights that write
// their draw, pen and selection calls to a shared log. Tests fill the list, lay it out, send keys
// or pen events straight to it, then compare the log, the view window, the selection and the
// activated indexes. The list stands at (10, 20) and is 200 by 100, so content position c appears
// at screen y 20 + c - view top. Items added with flag 1 belong to the list, and the log and
// listener must outlive it.
class FakeItem : public CListItem {
 public:
  // A negative selHeight means the same height in both states; 0 is kept as a real height.
  FakeItem(EventLog* log, int id, int height, int selHeight = -1, bool selectable = true)
      : log_(log), id_(id), h_(height), sh_(selHeight < 0 ? height : selHeight), selectable_(selectable) {}
  int Draw(int, int y, COrvoGfxEngine*, int) override {
    // Item 2 drawn at screen y 75 logs "d2@75"; the selected form logs "s2@75", so one string
    // shows order, position and state.
    log_->Add("d" + std::to_string(id_) + "@" + std::to_string(y));
    return h_;
  }
  int DrawSelected(int, int y, COrvoGfxEngine*, int) override {
    log_->Add("s" + std::to_string(id_) + "@" + std::to_string(y));
    return sh_;
  }
  // The id grows by 100 so that a test can tell the copy from its source. The onPen hook is not
  // carried over.
  CListItem* Clone() override { return new FakeItem(log_, id_ + 100, h_, sh_, selectable_); }
  int GetHeight() override { return h_; }
  int GetSelectedHeight() override { return sh_; }
  int IsSelectable() override { return selectable_; }
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int) override { log_->Add("sel" + std::to_string(id_) + ":" + std::to_string(flag)); }
  int OnPen(int action, int x, int y) override {
    log_->Add("p" + std::to_string(id_) + ":" + std::to_string(action) + "@" + std::to_string(x) + "," + std::to_string(y));
    // The hook may empty the list, yet the next line still uses this object, so the list has to
    // keep a removed item alive until its pen handler returns.
    if (onPen) onPen(action);
    return CListItem::OnPen(action, x, y);
  }
  std::function<void(int)> onPen;
  int id() const { return id_; }

 private:
  EventLog* log_;
  int id_, h_, sh_;
  bool selectable_;
};

class Activations : public IListListener {
 public:
  int OnItemActivated(CListCtrl*, int index, CListItem*) override {
    // Recorded before the hook runs, because the hook may rebuild or delete the list; nothing of
    // the list is touched afterwards.
    indexes.push_back(index);
    if (then) then();
    return 0;
  }
  std::vector<int> indexes;
  std::function<void()> then;
};

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    ASSERT_TRUE(frame.Start());
    list = new CListCtrl();
    CreateFocusableWidget(list, &frame);
    // An origin other than zero makes a mix-up of screen and content coordinates show in the
    // expected numbers.
    list->SetPosition(10, 20);
    list->SetSize(200, 100);
    list->SetItemListener(&acts);
  }
  // Runs while the frame, log and listener members still exist. After a test in which the list was
  // deleted by its listener the pointer is null, and deleting null does nothing.
  void TearDown() override { delete list; }
  // Items of the given heights, ids 0, 1, 2 ...
  void Fill(std::vector<int> heights) {
    for (size_t i = 0; i < heights.size(); ++i) list->AddItem(new FakeItem(&log, static_cast<int>(i), heights[i]), 1);
    list->UpdateLayout();
  }
  int KeyUp(int key) { return list->OnKeyEvent(key, EKeyAction_Release, 0); }
  // Returns the answer to the pen-up only; the answer to the pen-down is dropped.
  int Tap(int x, int y) {
    list->OnPenEvent(EPenAction_Down, x, y);
    return list->OnPenEvent(EPenAction_Up, x, y);
  }
  TestFrame frame;
  CListCtrl* list = nullptr;
  EventLog log;
  Activations acts;
};

// Fixes the "nothing happened" answers: 0 for a key or tap that is not consumed, -1 for a scroll
// that does not move.
TEST_F(ListTest, EmptyListDoesNothing) {
  list->SetFocus(1);
  list->Paint();
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(list->OnKey(EUiKey_Down, EKeyAction_Release), 0);
  EXPECT_EQ(list->ScrollBy(10), -1);
  EXPECT_EQ(list->ScrollByUnclamped(10), -1);
  EXPECT_EQ(Tap(50, 50), 0);
  EXPECT_FALSE(list->HasFocus());
}

TEST_F(ListTest, AddCloneAndVisibleRangeOverMixedHeights) {
  FakeItem original(&log, 7, 30);
  // With flag 0 the list must store a clone: the original is on the stack and cannot be handed
  // over.
  CListItem* stored = list->AddItem(&original, 0);
  ASSERT_NE(stored, &original);
  EXPECT_EQ(static_cast<FakeItem*>(stored)->id(), 107);
  list->RemoveAll();
  Fill({30, 50, 40, 20, 60});  // tops 0 30 80 120 140, content 200
  EXPECT_EQ(list->GetContentHeight(), 200);
  EXPECT_EQ(list->GetFirstVisible(), 0);
  EXPECT_EQ(list->GetLastVisible(), 2);  // item 2 spans 80..120, item 3 starts at 120 > 100
  // The view becomes 85..185: item 2 (80..120) is cut by its top edge and item 4 (140..200) by its
  // bottom edge, and both count as visible.
  EXPECT_EQ(list->ScrollBy(85), 0);
  EXPECT_EQ(list->GetViewTop(), 85);
  EXPECT_EQ(list->GetFirstVisible(), 2);
  EXPECT_EQ(list->GetLastVisible(), 4);
  // The end of the content stops the view.
  EXPECT_EQ(list->ScrollBy(50), 0);
  // 85 + 50 would be 135, but the limit is content minus view, 200 - 100 = 100. A scroll cut short
  // still returns 0; the next one cannot move at all and returns -1.
  EXPECT_EQ(list->GetViewTop(), 100);
  EXPECT_EQ(list->ScrollBy(1), -1);
}

TEST_F(ListTest, SelectedItemIsDrawnLastWithItsSelectedHeightWhileFocused) {
  list->AddItem(new FakeItem(&log, 0, 20), 1);
  list->AddItem(new FakeItem(&log, 1, 20, 35), 1);
  list->AddItem(new FakeItem(&log, 2, 20), 1);
  list->UpdateLayout();
  list->SelectIndex(1);
  list->SetFocus(1);
  // Selecting and focusing write their own lines to the log, so it is cleared to leave just the
  // drawing.
  log.lines.clear();
  list->Paint();
  // Item 1 takes its selected height, so item 2 starts at 20 + 20 + 35 = 75. Without focus the
  // normal height counts and item 2 is back at 60, drawn in plain order.
  EXPECT_EQ(log.Joined(), "d0@20,d2@75,s1@40");
  list->SetFocus(0);
  log.lines.clear();
  list->Paint();
  EXPECT_EQ(log.Joined(), "d0@20,d1@40,d2@60");
}

TEST_F(ListTest, ActivationInertItemsAndTheListener) {
  Fill({20, 20});
  list->SetFocus(1);
  EXPECT_EQ(KeyUp(EUiKey_Select), EResult_Handled);
  // Nothing was selected before, so taking the focus chose item 0.
  EXPECT_EQ(acts.indexes, std::vector<int>{0});
  list->SetItemData(0, LIST_ITEM_INERT);
  // An inert item still consumes the key but does not reach the listener; with no listener at all
  // the key is passed on.
  EXPECT_EQ(KeyUp(EUiKey_Select), EResult_Handled);
  EXPECT_EQ(acts.indexes.size(), 1u);
  list->SetItemData(0, nullptr);
  list->SetItemListener(nullptr);
  EXPECT_EQ(KeyUp(EUiKey_Select), 0);
}

TEST_F(ListTest, ArrowKeysSkipFlagsAndEnds) {
  Fill({40, 40, 40, 40});
  list->SetFocus(1);
  list->GetItem(1)->m_bSkip = 1;
  EXPECT_EQ(KeyUp(EUiKey_Down), EResult_Handled);
  EXPECT_EQ(list->GetSelectedIndex(), 2);
  // Item 2 (80..120) reaches below the view: the view follows.
  EXPECT_EQ(list->GetViewBottom(), 120);
  // Item 3 spans 120..160, so the view has to move down to 60..160 to show it whole.
  EXPECT_EQ(KeyUp(EUiKey_Down), EResult_Handled);
  EXPECT_EQ(list->GetSelectedIndex(), 3);
  EXPECT_EQ(KeyUp(EUiKey_Down), 0);  // the last item shows whole: not consumed
  EXPECT_EQ(KeyUp(EUiKey_Up), EResult_Handled);
  EXPECT_EQ(list->GetSelectedIndex(), 2);
  EXPECT_EQ(KeyUp(EUiKey_Up), EResult_Handled);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  EXPECT_EQ(list->GetViewTop(), 0);
  EXPECT_EQ(KeyUp(EUiKey_Up), 0);
}

TEST_F(ListTest, PagingThroughALongList) {
  std::vector<int> heights(20, 25);  // 500 high, four items a view
  Fill(heights);
  list->SetFocus(1);
  EXPECT_EQ(KeyUp(EUiKey_Right), EResult_Handled);
  // Right pages down by one view height: 100 / 25 = 4 makes item 4 the first one shown, and it
  // becomes the selection.
  EXPECT_EQ(list->GetViewTop(), 100);
  EXPECT_EQ(list->GetSelectedIndex(), 4);
  EXPECT_EQ(KeyUp(EUiKey_Right), EResult_Handled);
  EXPECT_EQ(list->GetSelectedIndex(), 8);
  // More presses than needed: the view stops at 500 - 100 = 400, and further presses must not move
  // it past the end.
  for (int i = 0; i < 5; ++i) KeyUp(EUiKey_Right);
  EXPECT_EQ(list->GetViewBottom(), 500);
  // At the end a page down goes to the last item, then is not consumed.
  EXPECT_EQ(list->GetSelectedIndex(), 19);
  EXPECT_EQ(KeyUp(EUiKey_Right), 0);
  // Page up from the last item selects the first visible one without moving.
  EXPECT_EQ(KeyUp(EUiKey_Left), EResult_Handled);
  // With the view top at 400 the first visible item is 400 / 25 = 16. The next page up moves the
  // view to 300, hence item 12.
  EXPECT_EQ(list->GetSelectedIndex(), 16);
  EXPECT_EQ(KeyUp(EUiKey_Left), EResult_Handled);
  EXPECT_EQ(list->GetViewTop(), 300);
  EXPECT_EQ(list->GetSelectedIndex(), 12);
  for (int i = 0; i < 5; ++i) KeyUp(EUiKey_Left);
  EXPECT_EQ(list->GetViewTop(), 0);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
}

TEST_F(ListTest, PenHitsSelectActivateAndLoseFocus) {
  Fill({30, 30});
  list->SetFocus(0);
  log.lines.clear();
  // Item 1 spans y 50..80 on screen; the item sees its own coordinates.
  EXPECT_EQ(Tap(60, 55), EResult_Handled);
  EXPECT_TRUE(list->HasFocus());
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  EXPECT_EQ(acts.indexes, std::vector<int>{1});
  // The tap at (60, 55) is turned into item coordinates: x 60 - 10 = 50, y 55 - 20 - 30 = 5.
  EXPECT_NE(log.Joined().find("p1:1@50,5"), std::string::npos) << log.Joined();
  // Empty space inside the list: focus goes; outside: passed on unless captured.
  EXPECT_EQ(Tap(60, 110), 0);
  EXPECT_FALSE(list->HasFocus());
  EXPECT_EQ(list->OnPen(EPenAction_Down, 230, 300), 0);
  list->SetCaptureOutside(1);
  EXPECT_EQ(list->OnPen(EPenAction_Down, 230, 300), EResult_Handled);
}

TEST_F(ListTest, DraggingDownClearsTheSelectionUpDoesNot) {
  Fill({40, 40, 40, 40, 40});
  list->SelectIndex(1);
  EXPECT_EQ(list->ScrollBy(30), 0);
  // Item 1 (40..80) is still wholly inside the view 30..130, so the direction of the scroll clears
  // the selection, not the item leaving the view.
  EXPECT_EQ(list->GetSelectedIndex(), -1);
  list->SelectIndex(2);
  EXPECT_EQ(list->ScrollBy(-10), 0);
  EXPECT_EQ(list->GetSelectedIndex(), 2);
  EXPECT_EQ(list->GetViewTop(), 20);
  // 20 - 30 is held at 0. The view did move, so the answer is 0; from the top the same direction
  // gives -1.
  EXPECT_EQ(list->ScrollBy(-30), 0);
  EXPECT_EQ(list->GetViewTop(), 0);
  EXPECT_EQ(list->ScrollBy(-1), -1);
}

TEST_F(ListTest, ScrollBarShowsOnPenDownOnlyWhenContentOverflowsAndDragsTheView) {
  Fill({40, 40});
  list->CreateScrollBar();
  list->UpdateLayout();
  list->OnPenEvent(EPenAction_Down, 50, 30);
  // 80 pixels of content fit the 100-pixel view, so the existing bar stays hidden.
  EXPECT_FALSE(list->GetScrollBar()->IsVisible());
  list->OnPenEvent(EPenAction_Up, 50, 30);
  list->RemoveAll();
  Fill(std::vector<int>(10, 40));  // 400 in a 100 view: thumb 25 px
  CScrollBar* bar = list->GetScrollBar();
  // The thumb has the view's share of the content: 100 * 100 / 400 = 25.
  ASSERT_EQ(bar->GetThumbLength(), 25);
  const int bx = bar->GetLeft() + 1;
  // Without a bar at rest, the bar shows under the pen but a press where it stands goes to the row:
  // the view does not jump.
  list->OnPenEvent(EPenAction_Down, bx, 60);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_FALSE(bar->IsThumbGrabbed());
  // y 60 is content position 40, exactly where item 0 ends and item 1 begins; the shared edge
  // belongs to the lower item.
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  list->OnPenEvent(EPenAction_Up, bx, 60);
  EXPECT_EQ(bar->GetThumbOffset(), 0);
  EXPECT_EQ(list->GetViewTop(), 0);
  EXPECT_FALSE(bar->IsVisible());
}

TEST_F(ListTest, RemovalKeepsPositionsOfItemsOfDifferentHeights) {
  Fill({10, 50, 20, 30});
  list->SelectIndex(3);
  // The later items close the gap at once, without an UpdateLayout call: the 20-high item moves
  // from 60..80 to 10..30.
  list->RemoveItem(1);
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItem(1)->m_nTop, 10);
  EXPECT_EQ(list->GetItem(1)->m_nBottom, 30);
  EXPECT_EQ(list->GetItem(2)->m_nTop, 30);
  EXPECT_EQ(list->GetItem(2)->m_nBottom, 60);
  EXPECT_EQ(list->GetContentHeight(), 60);
  list->RemoveItem(2);  // the last: the selection moves to the new last
  EXPECT_EQ(list->GetSelectedIndex(), 1);
  list->RemoveItem(1);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  // An index past the end is ignored.
  list->RemoveItem(5);
  EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(ListTest, ListRebuiltFromItsOwnTapRunsClean) {
  Fill({30, 30, 30});
  // The listener rebuilds the list while the tapped item's activation runs.
  acts.then = [&] {
    list->RemoveAll();
    for (int i = 0; i < 2; ++i) list->AddItem(new FakeItem(&log, 10 + i, 30), 1);
    list->UpdateLayout();
  };
  // y 85 hits item 2 (60..90), an index that no longer exists after the rebuild, so the list may
  // not go back to the tapped item or its index after the listener returns.
  EXPECT_EQ(Tap(60, 85), EResult_Handled);
  EXPECT_EQ(list->GetItemCount(), 2);
  // An item that empties the list from its own pen handler.
  static_cast<FakeItem*>(list->GetItem(1))->onPen = [&](int action) {
    // Acts on the release only, so the press is handled normally and the items vanish in the
    // middle of the pen-up.
    if (action == EPenAction_Up) list->DeleteAllItems();
  };
  acts.then = nullptr;
  Tap(60, 55);
  EXPECT_EQ(list->GetItemCount(), 0);
  // A listener that deletes the list itself.
  Fill({30});
  acts.then = [&] {
    delete list;
    // Nulled so that TearDown does not delete the list twice. The hook itself lives in the
    // fixture, so it survives the list while it runs.
    list = nullptr;
  };
  Tap(60, 25);
  EXPECT_EQ(list, nullptr);
}

// Returns the given measures unchanged and draws no pixels of its own, so the heights and the
// filled area seen in the test come from the base row. The null font is never touched by these
// overrides.
class CountingRow : public CListRow {
 public:
  CountingRow(COrvoFont* font, int highlight, int h, int sh) : CListRow(font, highlight), h_(h), sh_(sh) {}
  int MeasureHeight(int) override { return h_; }
  int MeasureSelectedHeight(int) override { return sh_; }
  void OnDeselect(int, int) override { ++deselects; }
  void DrawContent(int selected, int, int, COrvoGfxEngine*, int) override { drawn += selected ? "S" : "N"; }
  int deselects = 0;
  std::string drawn;

 private:
  int h_, sh_;
};

TEST_F(ListTest, RowHeightsHighlightAndDeselectHook) {
  const auto& m = UiMetrics();
  struct Case {
    int h, sh, height, selHeight;
  };
  const int def = m.m_nLen4a + m.m_nLen50b;
  // A measured height of 0 stays 0, while -1 asks for the default. A selected measure of 0 falls
  // back to the normal height if that is positive, else to the default: {12, 0} gives 12 and 12,
  // {0, 0} gives 0 and the default.
  for (const Case& c : {Case{0, 0, 0, def}, Case{-1, 0, def, def}, Case{12, 0, 12, 12}, Case{12, 30, 12, 30}}) {
    CountingRow row(nullptr, 1, c.h, c.sh);
    row.SetWidth(100);
    EXPECT_EQ(row.GetHeight(), c.height);
    EXPECT_EQ(row.GetSelectedHeight(), c.selHeight);
  }
  CountingRow row(nullptr, 1, 20, 20);
  row.SetWidth(100);
  // White everywhere first, so that a pixel of another colour proves the row filled it.
  std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFFFF);
  row.DrawSelected(0, 0, frame.GetEngine(), 100);
  EXPECT_NE(frame.Pixel(99, 19), 0xFFFF);  // filled over the whole width
  // The row covers x 0..99 and y 0..19, so (99, 19) is its last pixel and x 100 must stay
  // untouched.
  EXPECT_EQ(frame.Pixel(100, 19), 0xFFFF);
  EXPECT_EQ(row.drawn, "S");
  row.SetSelected(1, 1);
  EXPECT_EQ(row.deselects, 0);
  // The hook runs when the selection is taken away, not when it is given.
  row.SetSelected(0, 1);
  EXPECT_EQ(row.deselects, 1);
  CountingRow plain(nullptr, 0, 20, 20);
  plain.SetWidth(100);
  std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFFFF);
  plain.DrawSelected(0, 0, frame.GetEngine(), 100);
  // With the highlight flag at 0 the selected row leaves the background as it was.
  EXPECT_EQ(frame.Pixel(50, 10), 0xFFFF);
}

}  // namespace
