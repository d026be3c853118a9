// Labels, image control, image and push buttons, multi-line label, waiting animation, combo box,
// toast, loading indicator and the quick tips' option row, on the generated skin.
#include <gtest/gtest.h>

#include "app/user_settings.h"
#include "ui/controls_fixture.h"
#include "ui/controls/combo_box.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/popups.h"
#include "ui/controls/push_button.h"
#include "ui/controls/quick_tips.h"

namespace {

class Recorder : public IWidgetListener {
 public:
  int OnCommand(CWidget*, int code) override {
    commands.push_back(code);
    return 0;
  }
  int OnEditDone(CWidget*) override {
    ++done;
    return 0;
  }
  int OnEditConfirm(CWidget*) override {
    ++confirmed;
    return 0;
  }
  std::vector<int> commands;
  int done = 0, confirmed = 0;
};

class ComboRecorder : public IComboListener {
 public:
  void OnSelect(CComboBox*, const tagComboSelection& s) override { picks.emplace_back(s.nIndex, s.pText); }
  std::vector<std::pair<int, std::u16string>> picks;
};

using WidgetsTest = ControlsTest;

void TapWidget(CWidget* w, int x, int y) {
  w->OnPenEvent(EPenAction_Down, x, y);
  w->OnPenEvent(EPenAction_Up, x, y);
}

TEST_F(WidgetsTest, TextLabelEllipsisAlignmentColoursAndUnderline) {
  // 80 pixels hold ten box glyphs exactly; one more is shortened with "...".
  std::unique_ptr<CTextLabel> label(
      CreateTextLabel(frame.get(), nullptr, 10, 10, 80, 20, u"一二三四五六七八九十", nullptr, nullptr, 16, 0, 0, 0));
  ASSERT_TRUE(label);
  EXPECT_EQ(std::u16string(label->GetDisplayText()), u"一二三四五六七八九十");
  EXPECT_EQ(label->GetFullText(), nullptr);
  label->SetText(u"一二三四五六七八九十一");
  EXPECT_EQ(std::u16string(label->GetDisplayText()), u"一二三四五六...");
  EXPECT_EQ(std::u16string(label->GetFullText()), u"一二三四五六七八九十一");
  // Right alignment of a text that does not fit starts at the left.
  label->SetAlignment(EAnchor_Right);
  EXPECT_EQ(label->GetTextOffsetX(), 0);
  label->SetText(u"一二");
  EXPECT_EQ(label->GetTextOffsetX(), 80 - 16);

  // A label that cannot take focus draws in its static colour whether focused or not.
  auto probe = [&](CTextLabel* l, int focus) {
    frame->Clear();
    l->CWidget::SetFocus(focus);
    l->OnDraw();
    return frame->Pixel(l->GetLeft() + l->GetTextOffsetX() + 2, l->GetTop() + 4);
  };
  label->SetAlignment(0);
  label->SetCanFocus(0);
  EXPECT_EQ(probe(label.get(), 0), probe(label.get(), 1));
  label->SetCanFocus(1);
  EXPECT_NE(probe(label.get(), 0), probe(label.get(), 1));

  // Underline below the text, not with the marquee flag.
  label->SetCanFocus(0);
  label->SetUnderline(1);
  frame->Clear();
  label->OnDraw();
  EXPECT_NE(frame->Pixel(12, 10 + 16 + 2), 0xFFFF);
  label->SetMarquee(1);
  frame->Clear();
  label->OnDraw();
  EXPECT_EQ(frame->Pixel(12, 10 + 16 + 2), 0xFFFF);
}

TEST_F(WidgetsTest, ImageControlTapSendsCommandSeven) {
  Recorder rec;
  std::unique_ptr<CImageCtrl> ctrl(CreateImageCtrl(frame.get(), nullptr, 0));
  ctrl->SetListener(&rec);
  ctrl->LoadImage(u"\\right.png", 0);
  ctrl->SetPosition(50, 50);
  EXPECT_EQ(ctrl->GetWidth(), 24);
  TapWidget(ctrl.get(), 55, 55);
  EXPECT_EQ(rec.commands, std::vector<int>{7});
  ctrl->OnPenEvent(EPenAction_Down, 10, 10);
  ctrl->OnPenEvent(EPenAction_Up, 55, 55);
  EXPECT_EQ(rec.commands.size(), 1u);
}

TEST_F(WidgetsTest, PushButtonSizeGreyDrawingAndPress) {
  Recorder rec;
  std::unique_ptr<CPushButton> button(CreatePushButton(frame.get(), &rec, nullptr));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetWidth(), 52);
  EXPECT_EQ(button->GetHeight(), 24);
  button->SetPosition(20, 20);
  button->SetCaption(u"确定");
  button->SetCaption(nullptr);
  EXPECT_EQ(std::u16string(button->GetCaption()), u"确定");
  EXPECT_EQ(button->GetCaptionX(), 20 + (52 - 16) / 2);
  // Released outside: the pressed look goes and nothing is reported.
  button->OnPenEvent(EPenAction_Down, 25, 25);
  EXPECT_TRUE(button->IsButtonPressed());
  button->OnPenEvent(EPenAction_Up, 200, 200);
  EXPECT_FALSE(button->IsButtonPressed());
  EXPECT_EQ(rec.done, 0);
  TapWidget(button.get(), 25, 25);
  EXPECT_EQ(rec.done, 1);
  EXPECT_EQ(rec.confirmed, 1);
  // The select key reports a press too.
  EXPECT_EQ(button->OnKeyEvent(EUiKey_Select, EKeyAction_Release, 0), EResult_Handled);
  EXPECT_EQ(rec.done, 2);
  // Disabled: the grey image; a disabled button ignores the pen.
  frame->Clear();
  button->SetPenEnabled(0);
  button->OnDraw();
  const uint16_t p = frame->Pixel(22, 30);
  const int r = (p >> 11) * 2, g = (p >> 5) & 0x3F, b = (p & 0x1F) * 2;
  EXPECT_LE(std::abs(r - g), 4);
  EXPECT_LE(std::abs(g - b), 4);
  TapWidget(button.get(), 25, 25);
  EXPECT_EQ(rec.done, 2);
}

TEST_F(WidgetsTest, MultiLineLabelTruncationAndKeyScrolling) {
  std::unique_ptr<CMultiLineLabel> label(CreateMultiLineLabel(frame.get(), nullptr, 0, 0, 40, 10,
                                                              u"一二三四五六七八九十ab\ncd\nef", 16, 0, 0));
  ASSERT_EQ(label->GetLineCount(), 5);
  EXPECT_EQ(label->GetHeight(), 5 * 16);  // fitted to the text
  label->TruncateLines(3, 1);
  ASSERT_EQ(label->GetLineCount(), 3);
  EXPECT_EQ(std::u16string(label->GetLineText(2)), u"...");  // a two-character line becomes "..."
  std::unique_ptr<CMultiLineLabel> five(CreateMultiLineLabel(frame.get(), nullptr, 0, 0, 40, 10,
                                                             u"一二三四五六七八九十一二三四五六七八九十一二三四五", 16, 0, 0));
  five->TruncateLines(3, 1);
  EXPECT_EQ(std::u16string(five->GetLineText(2)), u"一二...");
  // A label of 200 or less never scrolls; a taller one moves 10 a key and stops at the end.
  five->SetSize(40, 200);
  five->OnKey(EUiKey_Down, EKeyAction_Release);
  EXPECT_EQ(five->GetScrollOffset(), 0);
  five->SetSize(40, 230);  // a = 230 + 20 - 220 = 30
  for (int i = 0; i < 6; ++i) five->OnKey(EUiKey_Down, EKeyAction_Release);
  EXPECT_EQ(five->GetScrollOffset(), -30);
  for (int i = 0; i < 6; ++i) five->OnKey(EUiKey_Up, EKeyAction_Release);
  EXPECT_EQ(five->GetScrollOffset(), 0);
}

TEST_F(WidgetsTest, WaitingAnimationStepsAtMostOncePer200ms) {
  std::unique_ptr<CWaitingAnimation> a(CreateWaitingAnimation(frame.get(), u"\\waiting\\waiting%d.png", 8, 1));
  ASSERT_EQ(a->GetFrameCount(), 8);
  EXPECT_EQ(a->GetWidth(), 24);
  std::vector<int> seen;
  for (int t = 0; t < 20; ++t) {
    for (int k = 0; k < 3; ++k) a->Paint();  // drawing often changes nothing
    seen.push_back(a->GetFrame());
    host::AdvanceClock(100);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0, 0, 1, 1}));
  EXPECT_EQ(UiGetChanged(frame->GetEngine()), 1);
  std::unique_ptr<CWaitingAnimation> none(CreateWaitingAnimation(frame.get(), nullptr, 8, 1));
  EXPECT_EQ(none->GetFrame(), -1);
  EXPECT_EQ(none->NextFrame(), -1);
}

class ComboTest : public ControlsTest {
 protected:
  void Build(int count, int y = 100) {
    combo.reset(CreateComboBox(frame.get(), 40, nullptr));
    combo->SetPosition(20, y);
    combo->SetSize(120, 24);
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(u"项" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    std::vector<const char16_t*> ptrs;
    for (auto& t : texts) ptrs.push_back(t.c_str());
    combo->SetItems(ptrs.data(), count);
    combo->SetComboListener(&rec);
    combo->SetFocus(1);
  }
  int Key(int key) { return combo->OnKeyEvent(key, EKeyAction_Release, 0); }
  std::unique_ptr<CComboBox> combo;
  ComboRecorder rec;
};

TEST_F(ComboTest, KeysWrapRestoreAndNotify) {
  Build(6);
  ASSERT_NE(combo->GetScrollBar(), nullptr);
  EXPECT_EQ(Key(EUiKey_Down), 0);  // closed: only select acts
  EXPECT_EQ(Key(EUiKey_Select), EResult_Handled);
  EXPECT_TRUE(combo->IsOpen());
  Key(EUiKey_Up);  // wraps to the last item and its page
  EXPECT_EQ(combo->GetSelection(), 5);
  EXPECT_EQ(combo->GetFirstRow(), 2);
  EXPECT_EQ(combo->GetLastRow(), 5);
  Key(EUiKey_Down);
  EXPECT_EQ(combo->GetSelection(), 0);
  EXPECT_EQ(combo->GetFirstRow(), 0);
  Key(EUiKey_Down);
  EXPECT_EQ(Key(EUiKey_PageDown), EResult_Handled);  // right soft key: back to where it was, silently
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->GetSelection(), 0);
  EXPECT_TRUE(rec.picks.empty());
  Key(EUiKey_Select);
  EXPECT_EQ(Key(EUiKey_Star), EResult_Handled);  // swallowed while open
  for (int i = 0; i < 5; ++i) Key(EUiKey_Down);
  EXPECT_EQ(combo->GetFirstRow(), 2);
  EXPECT_EQ(combo->GetRowOffset(), 3);
  Key(EUiKey_Select);
  ASSERT_EQ(rec.picks.size(), 1u);
  EXPECT_EQ(rec.picks[0].first, 5);
  EXPECT_EQ(rec.picks[0].second, u"项5");
}

TEST_F(ComboTest, FewItemsHaveNoBarAndPenPicksARow) {
  Build(3);
  EXPECT_EQ(combo->GetScrollBar(), nullptr);
  EXPECT_EQ(combo->GetLastRow(), 3);
  TapWidget(combo.get(), 30, 110);  // a tap on the box opens it
  EXPECT_TRUE(combo->IsOpen());
  combo->Paint();
  const tagUiRect r = combo->GetListRect();
  EXPECT_EQ(r.top, 124);  // below the box
  const int rowH = combo->GetRowHeight();
  TapWidget(combo.get(), 30, r.top + rowH * 2 + 2);
  EXPECT_FALSE(combo->IsOpen());
  ASSERT_EQ(rec.picks.size(), 1u);
  EXPECT_EQ(rec.picks[0].first, 2);
  // A tap outside an open list closes it without a change.
  TapWidget(combo.get(), 30, 110);
  TapWidget(combo.get(), 230, 10);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(rec.picks.size(), 1u);
  // Keys move the selection; a pen-up in the list below its last row leaves the list open and
  // reports the change.
  TapWidget(combo.get(), 30, 110);
  ASSERT_TRUE(combo->IsOpen());
  combo->OnKeyEvent(EUiKey_Up, EKeyAction_Release, 0);
  ASSERT_EQ(combo->GetSelection(), 1);
  combo->Paint();
  TapWidget(combo.get(), 30, combo->GetListRect().bottom);
  EXPECT_TRUE(combo->IsOpen());
  ASSERT_EQ(rec.picks.size(), 2u);
  EXPECT_EQ(rec.picks[1].first, 1);
}

TEST_F(ComboTest, OpensAboveTheBottomReserveAndGuardsThePreviewSizes) {
  Build(6, 230);
  static const int sizes[] = {2, 12, 20};  // sizes for two items only
  combo->SetItemSource(sizes);
  Key(EUiKey_Select);
  combo->Paint();
  EXPECT_EQ(combo->GetListRect().bottom, 230);  // 254 + 4 rows would pass 320 - 40
  EXPECT_NE(combo->GetPreviewFont(), nullptr);
  for (int i = 0; i < 4; ++i) Key(EUiKey_Down);
  EXPECT_EQ(combo->GetHighlight(), 4);
  EXPECT_EQ(combo->GetPreviewFont(), nullptr);
  combo->Paint();
  // Losing focus closes the list at the next draw.
  combo->SetFocus(0);
  combo->Paint();
  EXPECT_FALSE(combo->IsOpen());
}

class PopupTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    toast = CreateToastPopup(frame.get());
    ASSERT_NE(toast, nullptr);
    SetUpAppToast(toast);
  }
  void TearDown() override {
    delete toast;
    ControlsTest::TearDown();
  }
  CToastPopup* toast = nullptr;
};

TEST_F(PopupTest, ToastClosesAfter3000msOrOnATapAndDoesNotDim) {
  toast->ShowImageAndText(u"送花成功!", u"\\right.png");
  toast->SetVisible(1);
  EXPECT_EQ(frame->GetModalStack()->GetCount(), 1);
  frame->Clear();
  frame->PaintModalPages();
  EXPECT_EQ(frame->Pixel(2, 2), 0xFFFF);
  host::AdvanceClock(2000);
  toast->SetVisible(1);  // shown again: the 3000 ms start over
  host::AdvanceClock(2999);
  EXPECT_TRUE(toast->IsVisible());
  const int refreshes = frame->refreshes;
  host::AdvanceClock(1);
  EXPECT_FALSE(toast->IsVisible());
  EXPECT_EQ(frame->refreshes, refreshes + 1);
  EXPECT_EQ(frame->GetModalStack()->GetCount(), 0);
  // Any pen release hides it.
  toast->SetVisible(1);
  frame->DispatchEvent(EFrame_PenDown, 5, 5);
  EXPECT_TRUE(toast->IsVisible());
  frame->DispatchEvent(EFrame_PenUp, 5, 5);
  EXPECT_FALSE(toast->IsVisible());
  EXPECT_FALSE(toast->HasTimer());
  // Without an icon the text starts m_nLen10b from the left edge.
  toast->ShowImageAndText(u"好", nullptr);
  EXPECT_EQ(toast->GetLabel()->GetLeft(), toast->GetLeft() + UiMetrics().m_nLen10b);
}

TEST_F(PopupTest, LoadingIndicatorCancelReportsRightWithoutADialog) {
  std::unique_ptr<CLoadingIndicator> loading(CreateLoadingIndicator(frame.get()));
  DialogRecorder rec;
  loading->SetOwner(&rec);
  loading->SetVisible(1);
  EXPECT_TRUE(loading->GetAnimation()->IsVisible());
  EXPECT_EQ(std::u16string(loading->GetLabel()->GetText()), u"请稍候");
  // A release outside the button hides the toast and is taken.
  toast->SetVisible(1);
  EXPECT_EQ(loading->OnPenEvent(EPenAction_Up, loading->GetLeft() + 1, loading->GetTop() + 1), EResult_Handled);
  EXPECT_FALSE(toast->IsVisible());
  EXPECT_TRUE(loading->IsVisible());
  CPushButton* b = loading->GetButton();
  frame->DispatchEvent(EFrame_PenDown, b->GetLeft() + 3, b->GetTop() + 3);
  frame->DispatchEvent(EFrame_PenUp, b->GetLeft() + 3, b->GetTop() + 3);
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].first, nullptr);
  EXPECT_EQ(rec.results[0].second, EDlg_Right);
  EXPECT_FALSE(loading->IsVisible());
  EXPECT_EQ(frame->repaints, 1);
}

TEST_F(WidgetsTest, OptionRowSavesTheLoginTipsSettingAndClosesThePopup) {
  CUserSettings settings(DataFolder(), 0);
  settings.m_bShowTips = 0;
  SetQuickTipsSettings(&settings);
  EventLog log;
  RecordingWidget popup(&log, "popup");
  popup.Create(frame.get(), 1);
  COrvoFont* font = GetCachedFont(16, 0, 0, nullptr);
  CListCtrl list;
  CreateFocusableWidget(&list, frame.get());
  list.SetPosition(0, 100);
  list.SetSize(240, 100);
  COptionRow* row = new COptionRow(frame.get(), font, nullptr, &popup);
  list.AddItem(row, 1);
  list.Relayout(0);
  list.Paint();
  EXPECT_FALSE(row->GetCheckBox()->IsChecked());
  CCheckBox* box = row->GetCheckBox();
  CImageButton* done = row->GetButton();
  // A tap on the check box flips it once; a press on done released elsewhere closes nothing.
  TapWidget(&list, box->GetLeft() + 2, box->GetTop() + 2);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(row->GetCheckState(), 1);
  list.OnPenEvent(EPenAction_Down, done->GetLeft() + 2, done->GetTop() + 2);
  list.OnPenEvent(EPenAction_Up, 236, done->GetTop() + 2);
  EXPECT_TRUE(popup.IsVisible());
  EXPECT_EQ(row->GetCheckState(), 1);
  TapWidget(&list, done->GetLeft() + 2, done->GetTop() + 2);
  EXPECT_FALSE(popup.IsVisible());
  CUserSettings reread(DataFolder(), 0);
  EXPECT_EQ(reread.m_bShowTips, 1);
  SetQuickTipsSettings(nullptr);
  list.RemoveAll();
  ReleaseCachedFont(font);
}

}  // namespace
