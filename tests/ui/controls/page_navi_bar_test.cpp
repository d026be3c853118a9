// The page counter bar: the counter text and width, expanding and collapsing, the commands it sends
// (with the page left unchanged for the chapter buttons), the typed-page check, the extra button, menu
// choices, and an owner that rebuilds the navigator from inside a navigator press.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls_fixture.h"
#include "ui/controls/image_button.h"
#include "ui/controls/labels.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tap_edit_field.h"

namespace {

// Each event is copied into the list before the hook runs, so a test can still check it after the
// hook has rebuilt parts of the bar. The hook runs synchronously, inside the bar's own call to its
// listener.
struct Commands : ICommandListener {
  int OnCommandEvent(CWidget*, const tagCommandEvent& e) override {
    events.push_back(e);
    if (then) then(e);
    return 0;
  }
  std::vector<tagCommandEvent> events;
  std::function<void(const tagCommandEvent&)> then;
};

// Message boxes are recorded instead of shown, so a test can compare the exact texts in order. A
// null text is stored as an empty string, because a std::u16string cannot be built from a null
// pointer.
class MessageFrame : public SkinnedFrame {
 public:
  using SkinnedFrame::SkinnedFrame;
  void ShowMessageExW(IDialogListener*, const char16_t*, const char16_t* text, const char16_t*,
                      const char16_t*) override {
    messages.push_back(text ? text : u"");
  }
  std::vector<std::u16string> messages;
};

class PageNaviBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<MessageFrame>(240, 320);
    ASSERT_TRUE(frame->ok);
    bar.reset(CreatePageNaviBar(frame.get(), nullptr));
    ASSERT_TRUE(bar);
    bar->SetPosition(100, 280);
    bar->SetSize(140, 40);
    bar->SetListener(&commands);
    // Page indexes count from 0: index 2 of 12 is the page the counter shows as "3/12".
    Refresh(1, 2, 12);
  }
  // The owners' refresh order.
  void Refresh(int chapterMode, int page, int count) {
    bar->DisableButtons();
    // This gives the bar a different navigator object, so a pointer fetched earlier through
    // GetNavigator() must not be used afterwards. The buttons are enabled only after this call, so
    // that they belong to the new navigator.
    bar->CreateNavigator(chapterMode);
    bar->SetPageCount(count);
    bar->SetCurrentPage(page);
    // The first page gets no Prev and the last no Next. Page 2 of 12 gets both (2 > 0 and 2 < 11),
    // while page 0 of 1 gets neither.
    if (page > 0) bar->EnableButton(EPageCmd_Prev);
    if (page < count - 1) bar->EnableButton(EPageCmd_Next);
    if (chapterMode) {
      bar->EnableButton(EPageCmd_PrevChapter);
      bar->EnableButton(EPageCmd_NextChapter);
    }
    bar->UpdateCounter();
  }
  void Tap(int x, int y) {
    bar->OnPenEvent(EPenAction_Down, x, y);
    bar->OnPenEvent(EPenAction_Up, x, y);
  }
  // The button is looked up afresh on each call, since a refresh replaces the navigator. Callers
  // expand and paint the bar first, then the tap goes to the middle of the button.
  void TapButton(int code) {
    CPushButton* b = bar->GetNavigator()->GetButton(code);
    Tap(b->GetLeft() + b->GetWidth() / 2, b->GetTop() + b->GetHeight() / 2);
  }
  // Declared before the bar and therefore destroyed after it: the bar was created with a pointer
  // to this frame.
  std::unique_ptr<MessageFrame> frame;
  std::unique_ptr<CPageNaviBar> bar;
  Commands commands;
};

TEST_F(PageNaviBarTest, CounterShowsPageOfCountInItsOwnWidth) {
  CTextLabel* label = bar->GetLabel();
  EXPECT_EQ(std::u16string(label->GetText()), u"3/12");
  EXPECT_EQ(label->GetStaticColorIndex(), 147);
  // The label is m_nLen50b wide even though the bar does not start at x = 0.
  EXPECT_EQ(label->GetLeft(), 100);
  EXPECT_EQ(label->GetWidth(), UiMetrics().m_nLen50b);
  EXPECT_EQ(label->GetHeight(), 40);
  EXPECT_EQ(bar->GetNavigatorY(), 320 - bar->GetNavigator()->GetHeight());
  // Collapsed, the label's rectangle is filled with the counter colour, and nothing else of the bar.
  frame->Clear(0xFFFF);
  bar->Paint();
  const uint32_t bgr = GetPaletteColor(146);
  // The palette value holds red in its low byte, so the outer bytes are swapped before the
  // conversion: 0x112233 becomes 0x332211.
  const uint16_t fill = Rgb565(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
  EXPECT_EQ(frame->Pixel(101, 281), fill);
  EXPECT_EQ(frame->Pixel(100 + UiMetrics().m_nLen50b + 5, 300), 0xFFFF);
}

TEST_F(PageNaviBarTest, TapExpandsReleaseOutsideCollapsesWithoutACommand) {
  Tap(120, 300);
  EXPECT_TRUE(bar->IsExpanded());
  EXPECT_TRUE(commands.events.empty());
  bar->Paint();
  EXPECT_EQ(bar->GetNavigator()->GetDrawY(), bar->GetNavigatorY());
  Tap(120, bar->GetNavigatorY() - 10);
  EXPECT_FALSE(bar->IsExpanded());
  EXPECT_TRUE(commands.events.empty());
  // A press outside the collapsed bar is not taken.
  EXPECT_EQ(bar->OnPenEvent(EPenAction_Down, 20, 100), 0);
  // The point that expanded the bar above is refused once the bar is hidden.
  bar->SetVisible(0);
  EXPECT_EQ(bar->OnPenEvent(EPenAction_Down, 120, 300), 0);
}

TEST_F(PageNaviBarTest, NavigatorCommandsCollapseAndReportKindAndPage) {
  // From page 2, Next reports 3 and Prev reports 1, while both chapter commands report 2
  // unchanged.
  struct Case {
    int code, page;
  } cases[] = {{EPageCmd_NextChapter, 2}, {EPageCmd_PrevChapter, 2}, {EPageCmd_Next, 3}, {EPageCmd_Prev, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    commands.events.clear();
    // Each command collapses the bar, so every round has to expand it again.
    bar->SetExpanded(1);
    bar->Paint();
    TapButton(c.code);
    ASSERT_EQ(commands.events.size(), 1u);
    const tagCommandEvent& e = commands.events[0];
    EXPECT_EQ(e.kind, c.code);
    EXPECT_EQ(e.first, 0);
    EXPECT_EQ(e.second, c.page);
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.userFlag, 0);
    EXPECT_FALSE(bar->IsExpanded());
    EXPECT_EQ(bar->GetCurrentPage(), 2);  // the owner moves the page, not the bar
  }
  // The typed page: empty and out of range give the messages and no command.
  commands.events.clear();
  // Typed pages count from 1. With 12 pages, 13 is out of range, 3 is index 2 and so already
  // current, and 12 is sent as index 11. Only the empty value and 13 add a message; 3 is handled
  // silently.
  EXPECT_EQ(bar->OnNotify(nullptr, 0, EPageCmd_Go, EPageValue_Empty), EResult_Handled);
  EXPECT_EQ(bar->OnNotify(nullptr, 0, EPageCmd_Go, 13), EResult_Handled);
  EXPECT_EQ(bar->OnNotify(nullptr, 0, EPageCmd_Go, 3), EResult_Handled);  // the current page again
  EXPECT_TRUE(commands.events.empty());
  EXPECT_EQ(frame->messages, (std::vector<std::u16string>{u"没有输入页码", u"请输入正确的页号!!!"}));
  bar->OnNotify(nullptr, 0, EPageCmd_Go, 12);
  ASSERT_EQ(commands.events.size(), 1u);
  EXPECT_EQ(commands.events[0].kind, EPageCmd_Go);
  EXPECT_EQ(commands.events[0].second, 11);
}

TEST_F(PageNaviBarTest, SinglePageDisablesEntryAndGoAndPageModeRow) {
  Refresh(0, 0, 1);
  CPageNavigator* nav = bar->GetNavigator();
  EXPECT_FALSE(nav->IsChapterMode());
  EXPECT_EQ(nav->GetLayoutCode(2), EPageCmd_First);
  EXPECT_FALSE(nav->GetEntry()->IsPenEnabled());
  EXPECT_FALSE(nav->GetButton(EPageCmd_Go)->IsPenEnabled());
  EXPECT_EQ(std::u16string(bar->GetLabel()->GetText()), u"1/1");
  bar->SetExpanded(1);
  bar->Paint();
  // The button is disabled, so even a tap on its centre must send nothing.
  TapButton(EPageCmd_Go);
  EXPECT_TRUE(commands.events.empty());
}

TEST_F(PageNaviBarTest, OwnerRebuildingTheNavigatorFromACommandRunsClean) {
  // The refresh runs while the bar is still handling the press that sent the command, and replaces
  // the navigator whose button was tapped. Next from page 2 carries 3, hence "4/12" below; the
  // second Next then carries 4.
  commands.then = [this](const tagCommandEvent& e) { Refresh(1, e.second, 12); };
  bar->SetExpanded(1);
  bar->Paint();
  // Kept only to compare addresses; it is not dereferenced after the tap.
  CPageNavigator* before = bar->GetNavigator();
  TapButton(EPageCmd_Next);
  ASSERT_EQ(commands.events.size(), 1u);
  EXPECT_NE(bar->GetNavigator(), before);
  EXPECT_EQ(std::u16string(bar->GetLabel()->GetText()), u"4/12");
  EXPECT_EQ(std::u16string(bar->GetNavigator()->GetEntry()->GetValue()), u"4");
  bar->SetExpanded(1);
  bar->Paint();
  TapButton(EPageCmd_Next);
  EXPECT_EQ(commands.events.size(), 2u);
  EXPECT_EQ(commands.events[1].second, 4);
}

TEST_F(PageNaviBarTest, ExtraButtonAndMenuChoice) {
  bar->SetExtraButton(u"目录");
  CImageButton* extra = bar->GetExtraButton();
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->GetRight(), 240 - UiMetrics().m_nLen3a);
  EXPECT_EQ(extra->GetBottom(), 320 - UiMetrics().m_nLen3a);
  Tap(extra->GetLeft() + 2, extra->GetTop() + 2);
  ASSERT_EQ(commands.events.size(), 1u);
  EXPECT_EQ(commands.events[0].kind, 10);
  EXPECT_FALSE(bar->IsExpanded());
  // A null text removes the button, so the pointer held in extra must not be used from here on.
  bar->SetExtraButton(nullptr);
  EXPECT_EQ(bar->GetExtraButton(), nullptr);

  // The entry's value, 17, is what arrives in first; its index, 2, is not passed on. The userFlag
  // of 1 tells a menu choice from the navigator's commands, which carry 0.
  bar->OnMenuChoice(nullptr, 2, 17, nullptr);
  ASSERT_EQ(commands.events.size(), 2u);
  EXPECT_EQ(commands.events[1].kind, 0);
  EXPECT_EQ(commands.events[1].first, 17);
  EXPECT_EQ(commands.events[1].second, -1);
  EXPECT_EQ(commands.events[1].userFlag, 1);
}

}  // namespace
