// The shared message box (forms, buttons, soft keys, pen, timed closing, result codes, dimming), the
// toast and the loading indicator, on the generated skin and the virtual clock.
#include <gtest/gtest.h>

#include "ui/controls_fixture.h"
#include "ui/controls/popups.h"
#include "ui/controls/push_button.h"
#include "ui/framework/text_layout.h"

namespace {

class MessageBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    box = frame->MakeMessageBox();
    ASSERT_NE(box, nullptr);
  }
  // Taps the middle of a widget through the frame's dispatcher.
  void Tap(CWidget* w) {
    const int x = w->GetLeft() + w->GetWidth() / 2, y = w->GetTop() + w->GetHeight() / 2;
    frame->DispatchEvent(EFrame_PenDown, x, y);
    frame->DispatchEvent(EFrame_PenUp, x, y);
  }
  void Key(int key) {
    frame->DispatchEvent(EFrame_KeyDown, key, 0);
    frame->DispatchEvent(EFrame_KeyUp, key, 0);
  }
  CMessageBox* box = nullptr;
  DialogRecorder rec;
};

TEST_F(MessageBoxTest, FormsFollowTheTextWidth) {
  const auto& m = UiMetrics();
  // Box glyphs are 8 pixels wide: 130 pixels is the limit of the compact form at 240x320.
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"短文本", nullptr, nullptr);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_TRUE(box->IsCompact());
  EXPECT_EQ(box->GetWidth(), box->GetBackground()->Width());
  EXPECT_FALSE(box->GetTextView()->IsVisible());
  EXPECT_EQ(std::u16string(box->GetOwnText()), u"短文本");

  // A line break always goes to the text view, and the own text is then cleared.
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"一\n二", nullptr, nullptr);
  EXPECT_TRUE(box->GetTextView()->IsVisible());
  EXPECT_EQ(box->GetOwnText()[0], 0);

  // 17 glyphs = 136 > 30 + 100: the tall form over the stretched centre image, text in the view.
  std::u16string longText(17, u'长');
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", longText.c_str(), u"确定", u"取消");
  EXPECT_FALSE(box->IsCompact());
  EXPECT_EQ(box->GetWidth(), box->GetCentreImage()->Width());
  // The tall box is never lower than the unscaled centre image.
  EXPECT_GE(box->GetHeight(), m.m_nLen60 > box->GetCentreImage()->Height() ? 0 : box->GetCentreImage()->Height());

}

// The tall box is drawn from its own pictures: the centre stretched to the text, the top cap above it
// and the cap turned over below it, never the compact background.
TEST_F(MessageBoxTest, TallBoxDrawsTheCentrePictureBetweenItsCaps) {
  const int len10b = UiMetrics().m_nLen10b;
  std::u16string longText(40, u'长');
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", longText.c_str(), nullptr, nullptr);
  ASSERT_FALSE(box->IsCompact());
  COrvoImage* centre = box->GetCentreImage();
  COrvoImage* top = frame->LoadImage(u"\\messagetop.png");
  ASSERT_NE(centre, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_GT(centre->Height(), top->Height());
  box->Paint();  // sizes the box for its text first
  centre = box->GetCentreImage();
  COrvoImage* bottom = box->GetBottomCapImage();
  ASSERT_NE(bottom, nullptr);
  const int cx = (240 - centre->Width()) >> 1, cy = (320 - centre->Height()) >> 1;
  // What the pictures and the text view over them give on a white screen, at the three probes: the
  // centre's left edge, the top cap and the bottom cap.
  const int mx = cx + centre->Width() / 2;
  const int probes[][2] = {{cx + 1, cy + centre->Height() / 2}, {mx, cy - len10b + 1},
                           {mx, cy + centre->Height() + len10b - 2}};
  COrvoGfxEngine* engine = frame->GetEngine();
  frame->Clear(0xFFFF);
  engine->DrawTransImage(cx, cy, centre, 0);
  engine->DrawTransImage(cx, cy - len10b, top, 0);
  engine->DrawTransImage(cx, cy + centre->Height() + len10b - bottom->Height(), bottom, 0);
  ASSERT_TRUE(box->GetTextView()->IsVisible());
  box->GetTextView()->Paint();
  uint16_t expected[3];
  for (int i = 0; i < 3; ++i) expected[i] = frame->Pixel(probes[i][0], probes[i][1]);
  frame->Clear(0xFFFF);
  box->Paint();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame->Pixel(probes[i][0], probes[i][1]), expected[i]) << i;
  // Not the compact background stretched over the same place.
  frame->Clear(0xFFFF);
  COrvoImage* compact = box->GetBackground();
  ASSERT_NE(compact, nullptr);
  engine->DrawTransImage(cx, cy - len10b,
                         frame->GetImageVariant(compact, EImage_Scale, centre->Width(), centre->Height() + 2 * len10b), 0);
  box->GetTextView()->Paint();
  EXPECT_NE(frame->Pixel(probes[0][0], probes[0][1]), expected[0]);
}

TEST_F(MessageBoxTest, SoftKeysAndStarWithAndWithoutLabels) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    int key;
    bool closes;
    int result;
  };
  const Case cases[] = {
      {u"确定", u"取消", EUiKey_PageDown, true, EDlg_Right}, {u"确定", u"取消", EUiKey_PageUp, true, EDlg_Left},
      {nullptr, nullptr, EUiKey_PageDown, false, -1},        {nullptr, nullptr, EUiKey_PageUp, false, -1},
      {u"确定", nullptr, EUiKey_PageDown, false, -1},        {u"确定", u"取消", EUiKey_Star, false, -1},
  };
  for (const Case& c : cases) {
    rec.results.clear();
    frame->repaints = 0;
    box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"问题", c.left, c.right);
    Key(c.key);
    EXPECT_EQ(!box->IsVisible(), c.closes) << c.key;
    if (c.closes) {
      ASSERT_EQ(rec.results.size(), 1u);
      EXPECT_EQ(rec.results[0].second, c.result);
      EXPECT_EQ(rec.results[0].first, box);
    } else {
      EXPECT_TRUE(rec.results.empty());
    }
    EXPECT_EQ(frame->repaints, 0);  // closing by key sends no repaint
    frame->HideMessage();
  }
  // The star key is consumed while the box is up.
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"问题", nullptr, nullptr);
  EXPECT_EQ(box->OnKeyEvent(EUiKey_Star, EKeyAction_Release, 0), EResult_Handled);
}

TEST_F(MessageBoxTest, ButtonsClosePenOnlyOnTheButtonPressedAndSendARepaint) {
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"问题", u"确定", u"取消");
  CPushButton* left = box->GetLeftButton();
  CPushButton* right = box->GetRightButton();
  EXPECT_LT(left->GetRight(), right->GetLeft());
  EXPECT_EQ(std::u16string(left->GetCaption()), u"确定");
  // Down on the left button, up outside it: nothing closes.
  frame->DispatchEvent(EFrame_PenDown, left->GetLeft() + 2, left->GetTop() + 2);
  frame->DispatchEvent(EFrame_PenUp, 2, 2);
  EXPECT_TRUE(box->IsVisible());
  Tap(right);
  EXPECT_FALSE(box->IsVisible());
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].second, EDlg_Right);
  EXPECT_EQ(frame->repaints, 1);

  rec.results.clear();
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"问题", u"好", nullptr);
  // One label: one centred button.
  EXPECT_EQ(left->GetLeft() + left->GetWidth() / 2, box->GetLeft() + box->GetWidth() / 2);
  Tap(left);
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].second, EDlg_Left);
}

TEST_F(MessageBoxTest, TimedMessagesOnTheVirtualClock) {
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"稍后关闭", nullptr, nullptr, 3000);
  EXPECT_TRUE(box->IsTimed());
  const int refreshes = frame->refreshes;
  host::AdvanceClock(2999);
  EXPECT_TRUE(box->IsVisible());
  host::AdvanceClock(1);
  EXPECT_FALSE(box->IsVisible());
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].second, EDlg_TimedOut);
  EXPECT_EQ(box->GetResultListener(), nullptr);
  EXPECT_EQ(frame->refreshes, refreshes + 1);
  EXPECT_FALSE(box->HasTimeoutTimer());

  // Show while a timed message is up cancels its time-out.
  rec.results.clear();
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"一", nullptr, nullptr, 1000);
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"二", u"确定", nullptr);
  host::AdvanceClock(5000);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_TRUE(rec.results.empty());

  // 0 ms never times out.
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"三", nullptr, nullptr, 0);
  host::AdvanceClock(60000);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_TRUE(rec.results.empty());
}

TEST_F(MessageBoxTest, SpinnerStepsEvery200msAndKeepsTheFrameTimerRunning) {
  box->ShowFor(&rec, EMsgStyle_IconLeft, u"t", u"请稍候", nullptr, u"取消");
  EXPECT_EQ(box->GetFrameIndex(), -1);
  host::AdvanceClock(200);
  EXPECT_EQ(box->GetFrameIndex(), 0);
  host::AdvanceClock(200 * 8);
  EXPECT_EQ(box->GetFrameIndex(), 0);
  host::AdvanceClock(600);
  EXPECT_EQ(box->GetFrameIndex(), 3);
  UiSetChanged(frame->GetEngine(), 0);
  box->Paint();
  EXPECT_EQ(UiGetChanged(frame->GetEngine()), 1);
  // The icon sits left of the text.
  EXPECT_LT(box->GetIconPoint().x, box->GetTextPoint().x);
  frame->HideMessage();
  EXPECT_FALSE(box->HasAnimationTimer());
}

TEST_F(MessageBoxTest, SetTextWhileShownResizesAtTheNextDraw) {
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"短", nullptr, nullptr);
  EXPECT_TRUE(box->IsCompact());
  box->SetText(u"", 0);
  box->SetText(std::u16string(20, u'长').c_str(), 0);
  EXPECT_TRUE(box->IsCompact());
  box->Paint();
  EXPECT_FALSE(box->IsCompact());
}

TEST_F(MessageBoxTest, ScreenIsDimmedUnderTheModalBoxOnly) {
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"问题", u"确定", u"取消");
  frame->Clear(0xFFFF);
  frame->PaintModalPages();
  // Outside the box: white under 0x505050 with the old pixel weighing 100 of 255.
  const uint16_t dim = frame->Pixel(2, 2);
  EXPECT_NE(dim, 0xFFFF);
  const int r = (dim >> 11) & 0x1F;
  EXPECT_GT(r, 10);
  EXPECT_LT(r, 22);
  // Inside the box the background image is drawn, not the dim colour.
  EXPECT_NE(frame->Pixel(box->GetLeft() + box->GetWidth() / 2, box->GetTop() + 4), dim);
}

}  // namespace

namespace {

// A panel that asks through the shared box and the loading indicator, as pages do with `this`.
class AskingPanel : public CWidget, public IDialogListener {
 public:
  explicit AskingPanel(int* calls) : m_pCalls(calls) {}
  void OnDialogResult(CWidget*, int) override { ++*m_pCalls; }
  void OnDraw() override {}
  int OnKey(int, int) override { return 0; }
  int OnPen(int, int, int) override { return 0; }

 private:
  int* m_pCalls;
};

}  // namespace

TEST_F(MessageBoxTest, AskerFreedUnderTheOpenBoxClosesItByEveryRoad) {
  enum Road { kDeletedAtOnce, kFreedAtTheEndOfADispatch, kFreedBeforeTheTimeOut };
  for (Road road : {kDeletedAtOnce, kFreedAtTheEndOfADispatch, kFreedBeforeTheTimeOut}) {
    int calls = 0;
    AskingPanel* panel = new AskingPanel(&calls);
    if (road == kFreedBeforeTheTimeOut) box->ShowFor(panel, EMsgStyle_TextOnly, u"t", u"稍后关闭", nullptr, nullptr, 3000);
    else box->ShowFor(panel, EMsgStyle_TextOnly, u"t", u"删除吗?", u"确定", u"取消");
    ASSERT_EQ(frame->GetModalStack()->m_nCount, 1);
    if (road == kFreedAtTheEndOfADispatch) {
      frame->BeginDispatchScope();
      frame->DestroyWidget(panel);
      EXPECT_TRUE(box->IsVisible());  // the panel is still alive until the dispatch ends
      frame->EndDispatchScope();
    } else {
      delete panel;
    }
    EXPECT_FALSE(box->IsVisible()) << road;
    EXPECT_EQ(box->GetResultListener(), nullptr);
    EXPECT_EQ(frame->GetModalStack()->m_nCount, 0);
    EXPECT_FALSE(box->HasTimeoutTimer());
    for (int key : {+EUiKey_PageUp, +EUiKey_PageDown, +EUiKey_Select, +EUiKey_Back, EUiKey_Digit0 + 3}) Key(key);
    host::AdvanceClock(5000);
    EXPECT_EQ(calls, 0);
  }

  // The box asked again for someone else keeps its new asker when the old one goes.
  int calls = 0;
  AskingPanel* gone = new AskingPanel(&calls);
  box->ShowFor(gone, EMsgStyle_TextOnly, u"t", u"一", u"确定", u"取消");
  box->ShowFor(&rec, EMsgStyle_TextOnly, u"t", u"二", u"确定", u"取消");
  delete gone;
  EXPECT_TRUE(box->IsVisible());
  Key(EUiKey_PageUp);
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].second, EDlg_Left);
}

TEST_F(MessageBoxTest, LoadingIndicatorDropsAFreedOwner) {
  CLoadingIndicator* loading = CreateLoadingIndicator(frame.get());
  ASSERT_NE(loading, nullptr);
  int calls = 0;
  AskingPanel* panel = new AskingPanel(&calls);
  loading->SetOwner(panel);
  loading->SetVisible(1);
  delete panel;
  EXPECT_FALSE(loading->IsVisible());
  loading->OnEditDone(nullptr);  // its cancel button
  EXPECT_EQ(calls, 0);
  delete loading;
}
