// The paged list and its page bar: the command table, the bar's presence and button states, the
// count text, jumping by a number typed into the input dialog, removal down to the bar, a listener
// that rebuilds the list from inside a bar press; and the list panel: placeholder, drag scrolling,
// the swipe back and the hand-over of portal replies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls_fixture.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/page_base.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/push_button.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/tap_edit_field.h"

namespace {

struct Message {
  std::u16string title, text, left;
};

// The skinned frame with the shared message box replaced by a recorder.
class MessageFrame : public SkinnedFrame {
 public:
  using SkinnedFrame::SkinnedFrame;
  void ShowMessageExW(IDialogListener*, const char16_t* title, const char16_t* text, const char16_t* left,
                      const char16_t*) override {
    messages.push_back({title ? title : u"", text ? text : u"", left ? left : u""});
  }
  int IsMessageShown() override { return messageShown; }
  std::vector<Message> messages;
  int messageShown = 0;
};

class BackRecorder : public CPageManager {
 public:
  explicit BackRecorder(CAppFrame* frame) : CPageManager(frame) {}
  void GoBack(intptr_t argument) override { backs.push_back(argument); }
  std::vector<intptr_t> backs;
};

class Row : public CListItem {
 public:
  explicit Row(int height, std::vector<std::string>* log = nullptr, int id = 0) : h_(height), log_(log), id_(id) {}
  int Draw(int, int, COrvoGfxEngine*, int) override { return h_; }
  int DrawSelected(int, int, COrvoGfxEngine*, int) override { return h_; }
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return h_; }
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int) override {
    if (log_) log_->push_back("sel" + std::to_string(id_) + ":" + std::to_string(flag));
  }

 private:
  int h_;
  std::vector<std::string>* log_;
  int id_;
};

class PageListener : public IListListener {
 public:
  int OnItemActivated(CListCtrl*, int, CListItem*) override { return 0; }
  int OnPageChanged(CListCtrl*, int page) override {
    pages.push_back(page);
    if (then) then(page);
    return 0;
  }
  int OnPageBarCommand(CListCtrl*, int page) override {
    clears.push_back(page);
    return 0;
  }
  std::vector<int> pages, clears;
  std::function<void(int)> then;
};

class PagedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<MessageFrame>(240, 320);
    ASSERT_TRUE(frame->ok);
    list = CreatePagedList(frame.get(), &listener);
    list->SetPosition(0, 0);
    list->SetSize(240, 320);
    list->CreateScrollBar();
  }
  void TearDown() override {
    delete list;
    frame.reset();
  }
  // Fills rows, sets the count and builds the bar on page p.
  void Fill(int rows, int count, int page, int withClear = 0) {
    list->RemoveAll();
    for (int i = 0; i < rows; ++i) list->AddItem(new Row(20), 1);
    list->SetPageCount(count);
    list->BuildPageBar(page, withClear);
    list->Relayout(0);
  }
  // A pen tap on a widget inside the list (the bar must have been drawn).
  void TapAt(CWidget* w) {
    const int x = w->GetLeft() + w->GetWidth() / 2, y = w->GetTop() + w->GetHeight() / 2;
    list->OnPenEvent(EPenAction_Down, x, y);
    list->OnPenEvent(EPenAction_Up, x, y);
  }
  std::unique_ptr<MessageFrame> frame;
  PageListener listener;
  CPagedList* list = nullptr;
};

// The scroll bar shows only while the pen is down on rows that do not fit, and goes on pen up and
// with every layout.
TEST_F(PagedListTest, ScrollBarShowsOnlyUnderThePenWhenRowsOverflow) {
  struct Case {
    int rows;
    bool overflow;
  } cases[] = {{5, false}, {40, true}};
  for (const Case& c : cases) {
    list->RemoveAll();
    for (int i = 0; i < c.rows; ++i) list->AddItem(new Row(20), 1);
    list->Relayout(0);
    list->Paint();
    CScrollBar* bar = list->GetScrollBar();
    EXPECT_FALSE(bar->IsVisible()) << c.rows << " after layout";
    list->OnPenEvent(EPenAction_Down, 100, 30);
    EXPECT_EQ(bar->IsVisible(), c.overflow) << c.rows << " pen down";
    list->OnPenEvent(EPenAction_Move, 100, 40);
    EXPECT_EQ(bar->IsVisible(), c.overflow) << c.rows << " pen moving";
    list->OnPenEvent(EPenAction_Up, 100, 40);
    EXPECT_FALSE(bar->IsVisible()) << c.rows << " pen up";
    list->OnPenEvent(EPenAction_Down, 100, 30);
    list->UpdateLayout();
    EXPECT_FALSE(bar->IsVisible()) << c.rows << " laid out under the pen";
    list->OnPenEvent(EPenAction_Up, 100, 30);
  }
}

TEST_F(PagedListTest, CommandsGiveThePageOrAMessage) {
  struct Case {
    int code, value, p, n;
    int page;             // -1: no page reported
    const char16_t* msg;  // message text, or null
  } cases[] = {
      {EPageCmd_First, 999, 3, 5, 0, nullptr},
      {EPageCmd_First, 999, 0, 5, 0, nullptr},  // reported even when it is the current page
      {EPageCmd_Prev, 999, 3, 5, 2, nullptr},
      {EPageCmd_Prev, 999, 0, 5, 0, nullptr},
      {EPageCmd_Next, 999, 3, 5, 4, nullptr},
      {EPageCmd_Next, 999, 4, 5, 4, nullptr},  // 下页 on the last page: the last page again
      {EPageCmd_Last, 999, 1, 5, 4, nullptr},
      {EPageCmd_Go, 2, 3, 5, 1, nullptr},
      {EPageCmd_Go, 5, 0, 5, 4, nullptr},
      {EPageCmd_Go, 4, 3, 5, -1, nullptr},  // the current page typed again
      {EPageCmd_Go, EPageValue_Empty, 3, 5, -1, u"没有输入页码"},
      {EPageCmd_Go, 0, 3, 5, -1, u"请输入正确的页号!!!"},
      {EPageCmd_Go, 6, 3, 5, -1, u"请输入正确的页号!!!"},
      {7, 999, 3, 5, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.value) + " p" + std::to_string(c.p));
    Fill(3, c.n, c.p);
    listener.pages.clear();
    frame->messages.clear();
    EXPECT_EQ(list->OnNotify(nullptr, 0, c.code, c.value), 1);
    if (c.page < 0) EXPECT_TRUE(listener.pages.empty());
    else EXPECT_EQ(listener.pages, std::vector<int>{c.page});
    if (c.msg) {
      ASSERT_EQ(frame->messages.size(), 1u);
      EXPECT_EQ(frame->messages[0].text, c.msg);
      EXPECT_EQ(frame->messages[0].title, u"错误");
      EXPECT_EQ(frame->messages[0].left, u"确定");
    } else {
      EXPECT_TRUE(frame->messages.empty());
    }
    EXPECT_EQ(list->GetCurrentPage(), c.p);  // the list never moves its page itself
  }
  // 清空 goes to the other listener operation with the current page.
  Fill(3, 5, 2, 1);
  listener.pages.clear();
  list->OnNotify(nullptr, 0, EPageCmd_Clear, 999);
  EXPECT_TRUE(listener.pages.empty());
  EXPECT_EQ(listener.clears, std::vector<int>{2});
}

TEST_F(PagedListTest, BarPresenceButtonStatesAndCountText) {
  Fill(3, 1, 0);
  EXPECT_FALSE(list->HasPageBar());
  EXPECT_EQ(list->GetItemCount(), 3);
  // With the clear flag a single page gets a bar whose entry and go button are disabled.
  Fill(3, 1, 0, 1);
  ASSERT_TRUE(list->HasPageBar());
  CPageNavigator* bar = list->GetPageBar();
  EXPECT_EQ(list->GetItem(3), bar);
  EXPECT_EQ(bar->m_pData, LIST_ITEM_INERT);
  EXPECT_FALSE(bar->GetEntry()->IsPenEnabled());
  EXPECT_FALSE(bar->GetButton(EPageCmd_Go)->IsPenEnabled());
  EXPECT_TRUE(bar->GetButton(EPageCmd_Clear)->IsPenEnabled());
  // No bar over an empty list, and only one bar however often it is built.
  list->RemoveAll();
  list->SetPageCount(5);
  list->BuildPageBar(0, 0);
  EXPECT_EQ(list->GetItemCount(), 0);
  Fill(3, 5, 0);
  list->AddPageBar(0);
  EXPECT_EQ(list->GetItemCount(), 4);

  struct State {
    int page;
    bool first, prev, next, last;
  } states[] = {{0, false, false, true, true}, {2, true, true, true, true}, {4, true, true, false, false}};
  for (const State& s : states) {
    Fill(3, 5, s.page);
    bar = list->GetPageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetButton(EPageCmd_First)->IsPenEnabled() != 0, s.first) << s.page;
    EXPECT_EQ(bar->GetButton(EPageCmd_Prev)->IsPenEnabled() != 0, s.prev) << s.page;
    EXPECT_EQ(bar->GetButton(EPageCmd_Next)->IsPenEnabled() != 0, s.next) << s.page;
    EXPECT_EQ(bar->GetButton(EPageCmd_Last)->IsPenEnabled() != 0, s.last) << s.page;
    EXPECT_EQ(std::u16string(bar->GetEntry()->GetValue()), std::u16string(1, u'1' + s.page));
  }
  // Drawn left to right: 下页 上页 首页 末页.
  EXPECT_EQ(bar->GetLayoutCount(), 4);
  const int order[] = {EPageCmd_Next, EPageCmd_Prev, EPageCmd_First, EPageCmd_Last};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->GetLayoutCode(i), order[i]);

  struct Count {
    int n;
    const char16_t* text;
  } counts[] = {{9999, u"/9999页"}, {10000, u"/1000..."}, {123456, u"/1234..."}, {7, u"/7页"}};
  for (const Count& c : counts) {
    bar->SetPageCount(c.n);
    EXPECT_EQ(std::u16string(bar->GetCountText()), c.text);
  }
  // The bar's height: three margins around two rows, one below.
  const int M = UiMetrics().m_nLen6;
  const int button = bar->GetButton(EPageCmd_First)->GetHeight();
  EXPECT_EQ(bar->GetHeight(), M + std::max(16, button) + M + std::max(button, UiMetrics().m_nLen20a) + 2 * M);
}

TEST_F(PagedListTest, PenOnTheBarJumpsByATypedNumberAndGreyButtonsIgnoreIt) {
  Fill(3, 5, 0);
  list->SetFocus(1);
  list->Paint();
  CPageNavigator* bar = list->GetPageBar();
  // 首页 is grey on the first page: nothing reaches the listener.
  TapAt(bar->GetButton(EPageCmd_First));
  EXPECT_TRUE(listener.pages.empty());
  TapAt(bar->GetButton(EPageCmd_Next));
  EXPECT_EQ(listener.pages, std::vector<int>{1});

  // The entry opens the page-number dialog; 确定 with "3" sets it; 跳转 asks for page index 2.
  CTapEditField* entry = bar->GetEntry();
  TapAt(entry);
  CInputDialog* dialog = entry->GetDialog();
  ASSERT_TRUE(dialog->IsVisible());
  EXPECT_EQ(dialog->GetMode(), EInputMode_PageNumber);
  dialog->GetEdit()->SetText(u"3");
  tagUiRect keys;
  dialog->GetSoftKeyBarRect(&keys);
  dialog->OnPen(EPenAction_Up, keys.left + 2, keys.top + 2);
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_EQ(std::u16string(entry->GetValue()), u"3");
  TapAt(bar->GetButton(EPageCmd_Go));
  EXPECT_EQ(listener.pages, (std::vector<int>{1, 2}));

  // A number beyond the count is refused by the dialog itself (its own timed message).
  TapAt(entry);
  dialog->GetEdit()->SetText(u"9");
  dialog->OnPen(EPenAction_Up, keys.left + 2, keys.top + 2);
  EXPECT_EQ(std::u16string(entry->GetValue()), u"3");
  entry->HideDialog();
}

TEST_F(PagedListTest, ListenerRebuildingFromABarPressRunsClean) {
  Fill(3, 5, 0);
  list->SetFocus(1);
  list->Paint();
  // The listener asks for the page and rebuilds the rows and the bar while the press is running.
  listener.then = [this](int page) {
    list->RemoveAll();
    for (int i = 0; i < 2; ++i) list->AddItem(new Row(20), 1);
    list->SetPageCount(5);
    list->BuildPageBar(page, 0);
    list->Relayout(0);
  };
  TapAt(list->GetPageBar()->GetButton(EPageCmd_Next));
  ASSERT_EQ(listener.pages, std::vector<int>{1});
  EXPECT_EQ(list->GetCurrentPage(), 1);
  EXPECT_EQ(list->GetItemCount(), 3);
  list->Paint();
  TapAt(list->GetPageBar()->GetButton(EPageCmd_Last));
  EXPECT_EQ(listener.pages, (std::vector<int>{1, 4}));
  EXPECT_FALSE(list->GetPageBar()->GetButton(EPageCmd_Next)->IsPenEnabled());
}

TEST_F(PagedListTest, RemovingRowsDownToTheBarEmptiesTheList) {
  Fill(3, 5, 0);
  ASSERT_EQ(list->GetItemCount(), 4);
  list->RemoveItem(0);
  list->RemoveItem(0);
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_TRUE(list->HasPageBar());
  list->RemoveItem(0);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(list->HasPageBar());
  // Removing the bar itself leaves the rows and lets a new bar be built.
  Fill(3, 5, 0);
  list->RemoveItem(3);
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_FALSE(list->HasPageBar());
  list->AddPageBar(0);
  EXPECT_TRUE(list->HasPageBar());
}

TEST(PageNavigatorTest, ChapterModeRowAndNumberHelpers) {
  host::UseVirtualClock();
  SkinnedFrame frame;
  ASSERT_TRUE(frame.ok);
  int page = 6;
  CPageNavigator nav(&frame, nullptr, 1, LIST_ITEM_INERT, &page, 0, 1);
  ASSERT_TRUE(nav.IsComplete());
  const int order[] = {EPageCmd_Next, EPageCmd_Prev, EPageCmd_NextChapter, EPageCmd_PrevChapter};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(nav.GetLayoutCode(i), order[i]);
  EXPECT_EQ(std::u16string(nav.GetEntry()->GetValue()), u"7");
  nav.SetCurrentPage(0);  // 0 leaves the entry
  EXPECT_EQ(std::u16string(nav.GetEntry()->GetValue()), u"7");
  // Page-down focus goes to the last second-row control once.
  EXPECT_EQ(nav.OnPageDownSelect(), 1);
  EXPECT_EQ(nav.GetFocusPosition(), 5);
  EXPECT_TRUE(nav.GetButton(EPageCmd_Go)->HasFocus());
  EXPECT_EQ(nav.OnPageDownSelect(), 0);
  nav.SetSelected(0, 1);
  EXPECT_FALSE(nav.GetButton(EPageCmd_Go)->HasFocus());

  char16_t buf[16];
  FormatDecimal(buf, 16, -2147483647 - 1);
  EXPECT_EQ(std::u16string(buf), u"-2147483648");
  EXPECT_EQ(FormatDecimal(buf, 3, 123), 0);
  EXPECT_EQ(ParseDecimal(u"0012"), 12);
  EXPECT_EQ(ParseDecimal(u"abc"), 0);
  EXPECT_EQ(ParseDecimal(u"99999999999"), 2147483647);
}

// ---- list panel -------------------------------------------------------------------------------------

class TestPanel : public CListPanel {
 public:
  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel*, const void*, int length, int requestType, const char16_t*) override {
    replies.push_back({length, requestType});
  }
  std::vector<std::pair<int, int>> replies;
};

// RGB565 of a colour as GDI reads it (0x00BBGGRR).
uint16_t Gdi565(uint32_t bgr) {
  const uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

std::vector<std::vector<int>> g_painted;
void RecordPainter(CAppFrame*, COrvoFont*, int x, int y, int w, int h) { g_painted.push_back({x, y, w, h}); }

class ListPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<MessageFrame>(240, 320);
    ASSERT_TRUE(frame->ok);
    CPageManager* old = frame->GetPageManager();
    manager = new BackRecorder(frame.get());
    frame->AttachPageManager(manager);
    delete old;
    panel = new TestPanel();
    InitPanelWithDefaultFont(panel, frame.get());
    panel->SetPosition(0, 40);
    panel->SetSize(240, 200);
    panel->EnsureList();
    g_painted.clear();
  }
  void TearDown() override {
    SetEmptyListPainter(nullptr);
    delete panel;
    frame.reset();
  }
  void AddRows(int n, int height = 40) {
    for (int i = 0; i < n; ++i) panel->AddRow(new Row(height, &log, i));
    panel->RefreshList();
    panel->GetList()->Relayout(0);
  }
  std::unique_ptr<MessageFrame> frame;
  BackRecorder* manager = nullptr;
  TestPanel* panel = nullptr;
  std::vector<std::string> log;
};

TEST_F(ListPanelTest, EmptyListDrawsItsTextOrTheApplicationPlaceholder) {
  SetEmptyListPainter(RecordPainter);
  const uint16_t textColour = Gdi565(GetPaletteColor(2));
  panel->SetEmptyText(u"暂无");
  panel->SetEmptyText(nullptr);  // keeps the text
  frame->Clear(0xFFFF);
  panel->Paint();
  EXPECT_TRUE(g_painted.empty());
  // Two 8-pixel boxes of the 16-pixel font centred in 240: x 112..127, from y = 40 + (200 - 2*16 - 5) / 2
  // = 121.
  EXPECT_EQ(frame->Pixel(118, 130), textColour);
  EXPECT_EQ(frame->Pixel(110, 130), 0xFFFF);
  EXPECT_EQ(frame->Pixel(118, 120), 0xFFFF);
  // While the shared message box is up the application's placeholder is drawn instead.
  frame->messageShown = 1;
  panel->Paint();
  ASSERT_EQ(g_painted.size(), 1u);
  EXPECT_EQ(g_painted[0], (std::vector<int>{0, 40, 240, 200}));
  // Rows hide the placeholder; removing the last row brings it back.
  frame->messageShown = 0;
  AddRows(1);
  g_painted.clear();
  frame->Clear(0xFFFF);
  panel->Paint();
  EXPECT_EQ(frame->Pixel(118, 130), 0xFFFF);
  panel->GetList()->RemoveItem(0);
  panel->Paint();
  EXPECT_EQ(frame->Pixel(118, 130), textColour);
}

TEST_F(ListPanelTest, DragScrollsByEachStepAndResetsOnATurn) {
  AddRows(10);  // 400 pixels of rows in a 200-pixel view
  CPagedList* list = panel->GetList();
  panel->OnPenEvent(EPenAction_Down, 100, 150);
  struct Step {
    int y, drag, viewTop;
  } steps[] = {{140, 10, 10}, {110, 30, 40}, {120, -10, 30}, {125, -10, 25}, {90, 35, 60}};
  for (const Step& s : steps) {
    panel->OnPenEvent(EPenAction_Move, 100, s.y);
    EXPECT_EQ(panel->GetDragDelta(), s.drag) << s.y;
    EXPECT_EQ(list->GetViewTop(), s.viewTop) << s.y;
  }
  panel->OnPenEvent(EPenAction_Up, 100, 90);
  EXPECT_EQ(panel->GetDragDelta(), 0);
  EXPECT_TRUE(manager->backs.empty());
}

TEST_F(ListPanelTest, ReleaseOnePixelAsideDeselectsTheRow) {
  AddRows(3);
  CPagedList* list = panel->GetList();
  panel->OnPenEvent(EPenAction_Down, 100, 60);
  panel->OnPenEvent(EPenAction_Up, 100, 60);
  EXPECT_TRUE(list->HasFocus());
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  log.clear();
  panel->OnPenEvent(EPenAction_Down, 100, 100);
  panel->OnPenEvent(EPenAction_Up, 101, 100);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "sel0:0");  // the focus left the list before the tap selected row 1
  EXPECT_EQ(list->GetSelectedIndex(), 1);
}

TEST_F(ListPanelTest, RightwardSwipeGoesBack) {
  AddRows(10);
  const int quarter = 240 / 4;
  struct Swipe {
    int dx, dy, captureOutside;
    bool back;
  } swipes[] = {
      {quarter + 1, 0, 0, true},   {quarter + 1, 6, 0, true},   {quarter, 0, 0, false},
      {-(quarter + 1), 0, 0, false}, {quarter + 1, 7, 0, false}, {quarter + 1, 0, 1, false},
  };
  for (const Swipe& s : swipes) {
    SCOPED_TRACE(std::to_string(s.dx) + "," + std::to_string(s.dy) + "," + std::to_string(s.captureOutside));
    manager->backs.clear();
    panel->GetList()->SetCaptureOutside(s.captureOutside);
    const int x0 = s.dx > 0 ? 20 : 200, y0 = 120;
    panel->OnPenEvent(EPenAction_Down, x0, y0);
    panel->OnPenEvent(EPenAction_Move, x0 + s.dx / 2, y0 + 1);  // a finger never moves quite level
    panel->OnPenEvent(EPenAction_Up, x0 + s.dx, y0 + s.dy);
    EXPECT_EQ(manager->backs.size(), s.back ? 1u : 0u);
    if (s.back) {
      EXPECT_EQ(manager->backs[0], 0);
    }
  }
  // Without any vertical step there was no drag: a level movement is not a swipe.
  manager->backs.clear();
  panel->GetList()->SetCaptureOutside(0);
  panel->OnPenEvent(EPenAction_Down, 20, 120);
  panel->OnPenEvent(EPenAction_Move, 60, 120);
  panel->OnPenEvent(EPenAction_Up, 20 + quarter + 1, 120);
  EXPECT_TRUE(manager->backs.empty());
}

TEST_F(ListPanelTest, OnlyReadyRepliesReachTheDerivedPanelAndNoListMeansNoOp) {
  panel->OnPortalResponse(nullptr, EPortal_Cancelled, nullptr, 0, 3, nullptr);
  panel->OnPortalResponse(nullptr, EPortal_Failed, nullptr, 0, 3, nullptr);
  EXPECT_TRUE(panel->replies.empty());
  panel->OnPortalResponse(nullptr, EPortal_Reply, "x", 1, 7, nullptr);
  EXPECT_EQ(panel->replies, (std::vector<std::pair<int, int>>{{1, 7}}));

  TestPanel bare;
  InitPanelWithDefaultFont(&bare, frame.get());
  bare.SetSize(100, 100);
  EXPECT_EQ(bare.OnKeyEvent(EUiKey_Down, EKeyAction_Release, 0), 0);
  EXPECT_EQ(bare.OnPen(EPenAction_Down, 5, 5), 0);
  EXPECT_EQ(bare.OnPenMove(5, 50), 0);
  EXPECT_EQ(bare.ShowList(0), 1);
  bare.AddRow(new Row(10));  // no list: the row is freed, not kept
}

}  // namespace
