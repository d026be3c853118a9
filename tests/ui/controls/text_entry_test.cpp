// Text entry in the widget set: the input-method bar, the input field's pending-then-editing cycle
// over its native edit box, its buffer, hint and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ui/control_frame.h"
#include "platform/native_edit.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/input_field.h"

namespace {

class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    ASSERT_TRUE(frame.StartWithBar());
    frame.StartTimer(100, nullptr);
    frame.SetDistinctPalette();
  }
  CInputField* MakeField(int type, int limit, int x = 20, int y = 40, int w = 100, int h = 20) {
    CInputField* f = CreateInputField(&frame, tagInputFieldParams{type, 0, limit}, nullptr);
    f->SetSize(w, h);
    f->SetPosition(x, y);
    return f;
  }
  ControlFrame frame;
};

TEST_F(TextEntryTest, BarCyclesMethodsOnPenUpOnlyAndHoldsTheFrameTimer) {
  CInputMethodBar* bar = frame.bar;
  const tagScreenMetrics& m = UiMetrics();
  // The bar stands on the input panel (100 pixels high at 240x320), clear of the page's bottom bar.
  PalRect sip{};
  PalGetSipRect(&sip);
  ASSERT_EQ(sip.top, 220);
  EXPECT_EQ(bar->GetLeft(), m.m_nLen40);
  EXPECT_EQ(bar->GetHeight(), m.m_nLen5a + m.m_nLen20a);
  EXPECT_EQ(bar->GetTop() + bar->GetHeight(), 220);
  EXPECT_EQ(bar->GetWidth(), 240 - 2 * m.m_nLen40);
  ASSERT_EQ(std::u16string(bar->GetCurrent()->szName), u"笔画");

  EXPECT_EQ(frame.IsTimerStopped(), 0);
  bar->SetVisible(1);
  EXPECT_EQ(frame.IsTimerStopped(), 1);
  const int x = bar->GetLeft() + 5, y = bar->GetTop() + 5;
  EXPECT_EQ(bar->OnPen(EPenAction_Down, x, y), EResult_Handled);
  EXPECT_EQ(std::u16string(bar->GetCurrent()->szName), u"笔画");
  EXPECT_EQ(bar->OnPen(EPenAction_Up, bar->GetLeft() - 1, y), 0);  // outside
  std::vector<std::u16string> seen;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bar->OnPen(EPenAction_Up, x, y), EResult_Handled);
    seen.push_back(bar->GetCurrent()->szName);
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"键盘", u"拼音", u"笔画"}));
  EXPECT_EQ(bar->GetCurrentId()[0], 2);

  // A blue fill (GDI 0xff0000) with the method's name in white in its middle, and nothing else.
  bar->Paint();
  int blue = 0, white = 0, left = 1 << 20, right = -1;
  for (int y = bar->GetTop(); y < bar->GetTop() + bar->GetHeight(); ++y)
    for (int x = bar->GetLeft(); x < bar->GetLeft() + bar->GetWidth(); ++x) {
      const uint16_t p = frame.Pixel(x, y);
      if (p == ControlFrame::Gdi565(0xff0000)) ++blue;
      if (p != ControlFrame::Gdi565(0xffffff)) continue;
      ++white;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  EXPECT_EQ(frame.Pixel(bar->GetLeft() + 1, bar->GetTop() + 1), ControlFrame::Gdi565(0xff0000));
  EXPECT_GT(white, 20);
  EXPECT_GT(blue, 5 * white);
  EXPECT_LE(std::abs((left + right) / 2 - (bar->GetLeft() + bar->GetWidth() / 2)), 2);
  bar->SetVisible(0);
  EXPECT_EQ(frame.IsTimerStopped(), 0);
  EXPECT_EQ(bar->OnPen(EPenAction_Up, x, y), 0);  // hidden: nothing
}

TEST_F(TextEntryTest, FieldEditsOnTheTickAfterTheTapAndCommitsOnLeaving) {
  CInputField* f = MakeField(0, 11);
  f->SetHint(u"请输入关键字");
  f->SetText(u"旧值");
  EXPECT_EQ(f->OnPenEvent(EPenAction_Down, 30, 45), EResult_Handled);
  EXPECT_EQ(f->HasFocus(), 1);
  EXPECT_EQ(UiGetPendingInputField(), f);
  EXPECT_EQ(f->IsEditShown(), 0);
  EXPECT_EQ(f->IsEditing(), 0);
  CNativeEdit* edit = f->GetNativeEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetSelectionLength(), 2);  // everything selected, ready to be typed over

  frame.Tick();
  EXPECT_EQ(UiGetPendingInputField(), nullptr);
  EXPECT_EQ(f->IsEditShown(), 1);
  EXPECT_EQ(f->IsEditing(), EResult_Handled);
  EXPECT_EQ(frame.bar->IsVisible(), 1);
  EXPECT_EQ(frame.IsTimerStopped(), 1);
  EXPECT_EQ(PalIsInputPanelShown(), 1);

  // The user types over the selection: at most the limit of 11 characters.
  edit->DeleteSelection();
  edit->SetText(u"新的文字新的文字新的");
  f->SetFocus(0);
  EXPECT_EQ(std::u16string(f->GetDisplayText()), u"新的文字新的文字新的");
  EXPECT_EQ(f->IsEditShown(), 0);
  EXPECT_EQ(frame.bar->IsVisible(), 0);
  EXPECT_EQ(frame.IsTimerStopped(), 0);
  EXPECT_EQ(PalIsInputPanelShown(), 0);

  // Leaving an emptied box empties the field and brings the hint back.
  f->SetFocus(1);
  frame.Tick();
  edit->SetText(u"");
  f->SetFocus(0);
  EXPECT_EQ(std::u16string(f->GetText()), u"");
  f->Paint();
  // Hint drawn in palette 32 over the palette 31 fill.
  bool hint = false;
  for (int x = 22; x < 118; ++x) hint |= frame.Pixel(x, 50) == ControlFrame::Gdi565(GetPaletteColor(32));
  EXPECT_TRUE(hint);
  delete f;
}

TEST_F(TextEntryTest, FieldThatLosesTheFocusBeforeItsTickNeverEdits) {
  CInputField* f = MakeField(0, 8);
  f->SetFocus(1);
  f->SetFocus(0);
  frame.Tick();
  EXPECT_EQ(f->IsEditShown(), 0);
  EXPECT_EQ(frame.bar->IsVisible(), 0);
  // A field deleted while pending is forgotten.
  f->SetFocus(1);
  delete f;
  EXPECT_EQ(UiGetPendingInputField(), nullptr);
  frame.Tick();
}

TEST_F(TextEntryTest, SetTextGrowsTheBufferAndLongTextIsDrawnCut) {
  CInputField* f = MakeField(0, 11);
  EXPECT_EQ(f->GetCapacity(), 12);
  const std::u16string twenty = u"abcdefghijklmnopqrst";
  f->SetText(twenty.c_str());
  EXPECT_EQ(f->GetCapacity(), 22);
  EXPECT_EQ(std::u16string(f->GetText()), twenty);
  EXPECT_EQ(std::u16string(f->GetDisplayText()), twenty);
  f->SetText(nullptr);  // nothing
  EXPECT_EQ(std::u16string(f->GetText()), twenty);

  // 20 box glyphs of 8 pixels do not fit 100 pixels: the drawn text stops inside the field. The text of
  // a field without focus is drawn in palette colour 32, a focused one's (before its edit box shows) in 35.
  SetPaletteColor(32, 0x0000C0);
  SetPaletteColor(35, 0xC00000);
  const auto inkSpan = [&](uint32_t colour) {
    const uint16_t ink = ControlFrame::Gdi565(colour);
    int first = -1, last = -1;
    for (int x = 20; x < 140; ++x)
      if (frame.Pixel(x, 50) == ink) {
        if (first < 0) first = x;
        last = x;
      }
    return std::make_pair(first, last);
  };
  f->Paint();
  auto span = inkSpan(GetPaletteColor(32));
  EXPECT_GT(span.first, 20);
  EXPECT_GT(span.second, 22);
  EXPECT_LT(span.second, 120);
  EXPECT_EQ(inkSpan(GetPaletteColor(35)).first, -1);
  f->SetFocus(1);
  ASSERT_EQ(f->IsEditShown(), 0);
  f->Paint();
  EXPECT_GT(inkSpan(GetPaletteColor(35)).second, 22);
  f->SetFocus(0);
  delete f;
}

TEST_F(TextEntryTest, SecretDigitsAreNeverShownAndFittingCountsStopAtTheWidth) {
  CInputField* f = MakeField(EEdit_SecretDigits, 6);
  f->SetText(u"1234");
  EXPECT_EQ(std::u16string(f->GetText()), u"1234");
  EXPECT_EQ(std::u16string(f->ShownForTest()), u"****");

  COrvoFont* font = GetCachedFont(16, 0, 0, nullptr);  // box glyphs 8 wide
  struct Case {
    const char16_t* text;
    int width, count;
  } cases[] = {{u"abcd", 20, 2}, {u"abcd", 32, 3}, {u"abcd", 33, 4}, {nullptr, 50, 0}, {u"abcd", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(f->CountFittingChars(c.text, c.width, font), c.count) << c.width;
  EXPECT_EQ(f->CountFittingChars(u"ab", 50, nullptr), 0);
  ReleaseCachedFont(font);
  delete f;
}

}  // namespace
