// The tap-to-edit field and its input dialog: the page-number check, 取消, the timed message that
// brings the dialog back, the dialog's popup membership and the value drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/control_frame.h"
#include "ui/framework/app_services.h"
#include "ui/controls/tap_edit_field.h"

namespace {

struct ShownMessage {
  IDialogListener* listener;
  std::u16string text;
  int ms;
};
std::vector<ShownMessage> g_messages;

void RecordTimedMessage(CAppFrame*, IDialogListener* listener, const char16_t*, const char16_t* text, const char16_t*,
                        const char16_t*, int ms) {
  g_messages.push_back({listener, text ? text : u"", ms});
}

class TapEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    ASSERT_TRUE(frame.StartWithBar());
    frame.AddImage(u"\\messageBox.png", 240, 120);
    frame.AddImage(u"\\control\\TopTabSel.png", 60, 26);
    g_messages.clear();
    UiAppServices().pfnShowTimedMessage = RecordTimedMessage;
    field = CreateTapEditField(&frame);
    field->SetSize(60, 20);
    field->SetPosition(50, 100);
    field->SetEditMode(EInputMode_PageNumber);
    field->SetMaxValue(12);
    field->SetValue(u"3");
  }
  void TearDown() override {
    delete field;
    UiAppServices() = tagAppServices();
  }
  // Opens the dialog with a tap, puts text in its edit box, presses a soft key (0 left, 2 right).
  void Enter(const char16_t* text, int side) {
    field->OnPen(EPenAction_Up, 60, 110);
    CInputDialog* d = field->GetDialog();
    ASSERT_TRUE(d->IsVisible());
    d->GetEdit()->SetText(text);
    tagUiRect bar;
    d->GetSoftKeyBarRect(&bar);
    int x = side == 0 ? bar.left + 2 : bar.right - 2;
    EXPECT_EQ(d->OnPen(EPenAction_Up, x, bar.top + 2), EResult_Handled);
  }
  ControlFrame frame;
  CTapEditField* field = nullptr;
};

TEST_F(TapEditTest, PageNumberModeRefusesAllButOneToTheLastPage) {
  for (const char16_t* bad : {u"0", u"07", u"13", u"", u"abc", u"99999999999"}) {
    g_messages.clear();
    Enter(bad, 0);
    ASSERT_EQ(g_messages.size(), 1u) << std::string(bad, bad + 0);
    EXPECT_EQ(g_messages[0].text, u"请输入正确页码");
    EXPECT_EQ(g_messages[0].ms, 3000);
    EXPECT_EQ(std::u16string(field->GetValue()), u"3");
    EXPECT_EQ(field->GetDialog()->GetEdit()->IsShownForTest(), 0);  // hidden under the message
    // The message closing shows the dialog again with its edit box focused.
    g_messages[0].listener->OnDialogResult(nullptr, EDlg_TimedOut);
    EXPECT_TRUE(field->GetDialog()->IsVisible());
    EXPECT_EQ(field->GetDialog()->GetEdit()->HasFocus(), 1);
    field->HideDialog();
  }
  Enter(u"7", 0);
  EXPECT_TRUE(g_messages.empty() || g_messages.back().text != u"7");
  EXPECT_EQ(std::u16string(field->GetValue()), u"7");
  EXPECT_FALSE(field->GetDialog()->IsVisible());
  EXPECT_EQ(field->GetDialog()->GetEdit()->HasFocus(), 0);
  EXPECT_EQ(frame.bar->IsVisible(), 0);
}

TEST_F(TapEditTest, CancelLeavesTheValueAndTheDialogLivesInThePagePopupList) {
  field->OnPen(EPenAction_Up, 60, 110);
  CInputDialog* d = field->GetDialog();
  CPtrArray* popups = frame.page->GetPopupList();
  ASSERT_EQ(popups->m_nCount, 1);
  EXPECT_EQ(popups->m_ppData[0], d);
  EXPECT_EQ(frame.GetPageManager()->GetActivePopup(), d);
  EXPECT_EQ(frame.bar->IsVisible(), 1);
  EXPECT_EQ(d->GetEdit()->GetNativeEdit()->GetView() != nullptr, true);
  field->HideDialog();
  Enter(u"5", 2);
  EXPECT_EQ(std::u16string(field->GetValue()), u"3");
  EXPECT_EQ(popups->m_nCount, 0);
  EXPECT_EQ(frame.bar->IsVisible(), 0);
  // Outside page-number mode any text is taken.
  field->SetEditMode(EInputMode_Text);
  Enter(u"第一章", 0);
  EXPECT_EQ(std::u16string(field->GetValue()), u"第一章");
}

TEST_F(TapEditTest, LongValueScrollsWhileFocusedAndIsCutOtherwise) {
  field->SetValue(u"abcdefghijklmnopqrstuvwxyz");  // 208 pixels of box glyphs in a 60-pixel field
  UiSetChanged(frame.GetEngine(), 0);
  field->Paint();
  EXPECT_EQ(UiGetChanged(frame.GetEngine()), 0);  // cut with an ellipsis: nothing moves
  field->SetCanFocus(1);
  field->SetFocus(1);
  field->Paint();
  EXPECT_EQ(UiGetChanged(frame.GetEngine()), 1);  // marquee keeps the frame ticking
  // The text colour index follows the focus the field had before the call.
  field->SetFocus(0);
  EXPECT_EQ(field->GetTextColorIndex(), 0);
  field->SetFocus(0);
  EXPECT_EQ(field->GetTextColorIndex(), 2);
}

// Rows (top, bottom) of the field where pixels of the given colour lie; (-1, -1) when none.
std::pair<int, int> InkRows(const ControlFrame& frame, CTapEditField* field, uint16_t ink) {
  int top = -1, bottom = -1;
  for (int y = 0; y < frame.bitmap.height; ++y)
    for (int x = field->GetLeft(); x < field->GetLeft() + field->GetWidth(); ++x)
      if (frame.Pixel(x, y) == ink) {
        if (top < 0) top = y;
        bottom = y;
      }
  return {top, bottom};
}

TEST_F(TapEditTest, ValueIsCentredOnTheFieldWhetherShortCutOrScrolling) {
  field->SetSize(60, 30);
  for (int i : {0, 2}) SetPaletteColor(i, 0x00FF00);  // the text colours, both orders alike
  const uint16_t ink = ControlFrame::Rgb565(0x00FF00);
  auto paint = [&] {
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFFFF);
    field->Paint();
    return InkRows(frame, field, ink);
  };
  field->SetValue(u"ab");
  const std::pair<int, int> shortRows = paint();
  ASSERT_GE(shortRows.first, 0);
  // The text's rows are centred on the field's middle and inside its frame.
  const int middle = field->GetTop() + field->GetHeight() / 2;
  EXPECT_GE(shortRows.first, field->GetTop());
  EXPECT_LT(shortRows.second, field->GetTop() + field->GetHeight());
  EXPECT_LE(std::abs((shortRows.first + shortRows.second + 1) / 2 - middle), 1);

  field->SetValue(u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(paint(), shortRows);  // cut with an ellipsis
  field->SetCanFocus(1);
  field->SetFocus(1);
  EXPECT_EQ(paint(), shortRows);  // scrolling
}

}  // namespace
