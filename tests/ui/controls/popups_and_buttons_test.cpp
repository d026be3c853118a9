// The page-turn chooser (centring, keys and pen reporting the interval), the recommendation box
// (placement of lines and buttons, fitting, activation reports, the black box without its image), the
// icon button's layout and grey drawing, the row and more buttons and the shared label.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ui/control_frame.h"
#include "ui/controls/choice_popup.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/push_button.h"

namespace {

// Runs the choice popup, the recommendation box and several buttons on a 240 by 320 frame and
// checks their geometry, reports and painted pixels. Keys and pen events go straight into a
// widget, which reports to the recorder given as its listener; the tests then read the recorded
// notices. Pictures are registered with the frame before the widgets that take their size from
// them are set up. Objects returned as raw pointers are freed by the tests, while the shared label
// outlives a single call and has its own release function.
struct Notice {
  CWidget* sender;
  int a;
  int code;
  intptr_t value;
};

class NoticeRecorder : public IWidgetListener {
 public:
  int OnNotify(CWidget* sender, int a, int code, intptr_t value) override {
    notices.push_back({sender, a, code, value});
    return 0;
  }
  std::vector<Notice> notices;
};

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<ControlFrame>(240, 320);
    ASSERT_TRUE(frame->StartWithBar());
  }
  // Sends the full press and release pair but returns only the result of the release.
  static int Key(CWidget* w, int key) {
    w->OnKeyEvent(key, EKeyAction_Press, 0);
    return w->OnKeyEvent(key, EKeyAction_Release, 0);
  }
  std::unique_ptr<ControlFrame> frame;
  NoticeRecorder owner;
};

TEST_F(OverlayTest, ChoicePopupIsCentredAndReportsTheIntervalInSeconds) {
  CChoicePopup popup(frame.get(), -1, -1, &owner);
  EXPECT_EQ(popup.GetWidth(), 20 + 2 * 80);
  EXPECT_EQ(popup.GetHeight(), 2 * (20 + 40));
  // Passing -1 for both coordinates centres the popup: (240 - 180) / 2 = 30 across and (320 - 120)
  // / 2 = 100 down.
  EXPECT_EQ(popup.GetLeft(), 30);
  EXPECT_EQ(popup.GetTop(), 100);
  // Select at once: stop (0 seconds).
  Key(&popup, EUiKey_Select);
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].code, 0);
  EXPECT_FALSE(popup.IsVisible());
  // Right stops at the last choice; left goes back.
  popup.SetVisible(1);
  // Five steps over four choices: the selection stops at index 3, and a key press that can no
  // longer move it still counts as handled.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Key(&popup, EUiKey_Right), EResult_Handled);
  EXPECT_EQ(popup.GetSelection(), 3);
  Key(&popup, EUiKey_Left);
  Key(&popup, EUiKey_Select);
  // Left went from index 3 to index 2, and the report carries the seconds of that choice, 4, not
  // its index.
  EXPECT_EQ(owner.notices.back().code, 4);
  // The pen: the choice under the point (bottom right is "6秒") reports on release.
  popup.SetVisible(1);
  const tagChoiceRecord* c = popup.GetChoice(3);
  // Choice rectangles are relative to the popup, so its origin of 30, 100 is added to get frame
  // coordinates.
  EXPECT_EQ(popup.OnPenEvent(EPenAction_Down, 30 + c->left + 3, 100 + c->top + 3), EResult_Handled);
  EXPECT_EQ(popup.GetSelection(), 3);
  // Still the two notices from the keys: pen down only moves the selection.
  EXPECT_EQ(owner.notices.size(), 2u);
  popup.OnPenEvent(EPenAction_Up, 30 + c->left + 3, 100 + c->top + 3);
  EXPECT_EQ(owner.notices.back().code, 6);
  EXPECT_EQ(owner.notices.back().sender, &popup);
  popup.SetVisible(1);
  EXPECT_EQ(popup.OnPenEvent(EPenAction_Up, 30 + 85, 100 + 45), 0);  // the gap between the choices
}

class RecommendTest : public OverlayTest {
 protected:
  // The caller owns the returned box. The picture is registered first because the box, given -1
  // for its size, takes its width of 200 from it. The order of entries matters: the first two
  // stack as lines, and the final two form the button row and are reported by their place at the
  // end.
  CRecommendBox* Filled() {
    frame->AddImage(u"\\recommendctl.png", 200, 185);
    CRecommendBox* box = new CRecommendBox(frame.get(), -1, -1, -1, -1, &owner);
    box->AddEntry(nullptr, 0, u"推荐一", 1, 1, 0, 0, 0, 1);
    box->AddEntry(nullptr, 0, u"推荐二", 1, 1, 0, 0, 0, 1);
    box->AddEntry(nullptr, 0, u"继续阅读", 0, 1, 1, 0, 0, 1);
    box->AddEntry(nullptr, 0, u"结束阅读", 0, 1, 1, 0, 0, 1);
    return box;
  }
};

TEST_F(RecommendTest, LinesStackAndButtonsShareARowThenTheBoxFitsAndCentres) {
  std::unique_ptr<CRecommendBox> box(Filled());
  EXPECT_EQ(box->GetLeft(), 20);
  // Four characters of 8 pixels plus 20 give a width of 52, a 16-pixel line plus 5 gives a height
  // of 21, and the gap is (200 - 104 - 10) / 2 = 43.
  const int bw = 4 * 8 + 20, bh = 16 + 5, gap = (200 - 2 * bw - 10) / 2;
  EXPECT_EQ(box->GetButtonWidth(), bw);
  EXPECT_EQ(box->GetButtonHeight(), bh);
  struct {
    // Coordinates are relative to the box. Lines are 16 high with 5 between them, and the buttons
    // start 25 below the second line, at 67. The first button's left edge is 5 + 43 / 2 = 26 in
    // whole pixels, so it ends at 78; the second runs from 26 + 52 + 43 = 121 to 173.
    int left, top, right, bottom;
  } expected[] = {
      {5, 5, 195, 21},
      {5, 26, 195, 42},
      {5 + (200 - 2 * bw - 5 - gap - 5) / 2, 42 + 25, 5 + (200 - 2 * bw - 5 - gap - 5) / 2 + bw, 67 + bh},
      {5 + (200 - 2 * bw - 5 - gap - 5) / 2 + bw + gap, 67, 5 + (200 - 2 * bw - 5 - gap - 5) / 2 + 2 * bw + gap,
       67 + bh},
  };
  for (int i = 0; i < 4; ++i) {
    const tagRecommendEntry* e = box->GetEntry(i);
    EXPECT_EQ(e->left, expected[i].left) << i;
    EXPECT_EQ(e->top, expected[i].top) << i;
    EXPECT_EQ(e->right, expected[i].right) << i;
    EXPECT_EQ(e->bottom, expected[i].bottom) << i;
  }
  EXPECT_EQ(box->AddEntry(u"链接", 1, nullptr, 1, 1, 0, 0, 0, 0), 0);  // no text, no entry
  box->FitToEntries();
  // The entries span 5 to 88, which is 83, and a margin of 5 above and below makes 93; centring
  // then puts the top at (320 - 93) / 2 = 113.
  EXPECT_EQ(box->GetHeight(), 5 + (67 + bh - 5) + 5);
  EXPECT_EQ(box->GetTop(), (320 - box->GetHeight()) / 2);
  EXPECT_EQ(box->GetLeft(), 20);
  // Emptied, the box keeps its size when asked to fit.
  const int h = box->GetHeight();
  box->Clear();
  box->FitToEntries();
  EXPECT_EQ(box->GetHeight(), h);
  EXPECT_EQ(box->GetSelection(), -1);
}

TEST_F(RecommendTest, FramePictureInsideAOnePixelBlackEdge) {
  std::unique_ptr<CRecommendBox> box(Filled());
  box->FitToEntries();
  box->SetVisible(1);
  box->Paint();
  // r and b are the last pixels inside the box, hence the - 1; without it the checks would read
  // just outside the edge.
  const int l = box->GetLeft(), t = box->GetTop(), r = l + box->GetWidth() - 1, b = t + box->GetHeight() - 1;
  const int midY = t + box->GetHeight() / 2;
  for (auto p : {std::make_pair(l, midY), std::make_pair(r, midY), std::make_pair(l + 60, t), std::make_pair(l + 60, b)})
    EXPECT_EQ(frame->Pixel(p.first, p.second), 0) << p.first << "," << p.second;
  EXPECT_EQ(frame->Pixel(l + 1, midY), 0x7BEF);  // the frame picture just inside
  EXPECT_EQ(frame->Pixel(r - 1, midY), 0x7BEF);
}

TEST_F(RecommendTest, ActivationReportsEntriesAndTheTwoButtons) {
  std::unique_ptr<CRecommendBox> box(Filled());
  // Keys move over the selectable entries and stop at the ends.
  EXPECT_EQ(Key(box.get(), EUiKey_Down), EResult_Handled);
  // Nothing is selected in a new box, so the first Down lands on entry 0 and does not skip it.
  EXPECT_EQ(box->GetSelection(), 0);
  Key(box.get(), EUiKey_Down);
  Key(box.get(), EUiKey_Select);
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].a, ERecommend_Entry);
  EXPECT_EQ(owner.notices[0].code, 1);
  // The value is the address of the box's own entry, so a listener can use it only while that
  // entry exists.
  EXPECT_EQ(owner.notices[0].value, reinterpret_cast<intptr_t>(box->GetEntry(1)));
  // An ordinary entry leaves the box open; only the two buttons below close it.
  EXPECT_TRUE(box->IsVisible());
  // From entry 1 four steps give 2, 3, 3, 3: the selection does not wrap round.
  for (int i = 0; i < 4; ++i) Key(box.get(), EUiKey_Down);
  EXPECT_EQ(box->GetSelection(), 3);
  Key(box.get(), EUiKey_Up);
  Key(box.get(), EUiKey_Select);
  EXPECT_EQ(owner.notices.back().a, ERecommend_SecondLast);
  EXPECT_FALSE(box->IsVisible());
  // The pen: down selects, a release on the selected entry activates it.
  box->SetVisible(1);
  const tagRecommendEntry* last = box->GetEntry(3);
  const int x = box->GetLeft() + last->left + 2, y = box->GetTop() + last->top + 2;
  EXPECT_EQ(box->OnPenEvent(EPenAction_Down, x, y), EResult_Handled);
  EXPECT_EQ(box->OnPenEvent(EPenAction_Up, x, y), EResult_Handled);
  EXPECT_EQ(owner.notices.back().a, ERecommend_Last);
  EXPECT_EQ(box->GetSelection(), -1);
  EXPECT_FALSE(box->IsVisible());
  // A release on another entry only clears the selection.
  box->SetVisible(1);
  // Entry 0 is current while the release falls on entry 3, so the two do not match and no notice
  // is added.
  box->SetCurrent(0);
  const size_t before = owner.notices.size();
  box->OnPenEvent(EPenAction_Up, x, y);
  EXPECT_EQ(box->GetSelection(), -1);
  EXPECT_EQ(owner.notices.size(), before);
  // Index 9 is beyond the four entries and selects nothing.
  box->SetCurrent(9);
  EXPECT_EQ(box->GetSelection(), -1);
}

TEST_F(RecommendTest, WithoutItsImageTheBoxIsABlackAreaOfTheGivenWidth) {
  // Starts from white, so the black read at the end must have been painted by the box.
  std::fill(frame->pixels.begin(), frame->pixels.end(), 0xFFFF);
  CRecommendBox box(frame.get(), -1, -1, 200, 300, &owner);
  EXPECT_EQ(box.GetWidth(), 160);
  EXPECT_EQ(box.GetHeight(), 185);
  EXPECT_EQ(box.GetLeft(), 20);
  box.Paint();
  EXPECT_EQ(frame->Pixel(box.GetLeft() + 150, box.GetTop() + 170), 0);
}

// ---- Buttons ----------------------------------------------------------------------------------------

TEST_F(OverlayTest, IconButtonCentresIconAndCaptionOnTheFocusedBackground) {
  frame->AddImage(u"\\icon.png", 20, 20, 0x07E0);
  frame->AddImage(u"\\bg.png", 80, 30, 0xF800);
  frame->AddImage(u"\\bg2.png", 80, 30, 0x001F);
  CIconButton* b = CIconButton::Create(frame.get(), nullptr, nullptr);
  b->SetSize(100, 40);
  b->SetImages(u"\\icon.png", nullptr, u"\\bg.png", nullptr);
  EXPECT_EQ(b->GetWidth(), 100);  // without a focused background the owner's size stays
  b->SetImages(u"\\icon.png", nullptr, u"\\bg.png", u"\\bg2.png");
  EXPECT_EQ(b->GetWidth(), 80);
  EXPECT_EQ(b->GetHeight(), 30);
  b->SetCaption(u"书架");
  b->SetPosition(10, 50);
  b->Paint();
  // The space between icon and caption is a third of the font height, 16 / 3 = 5 in whole pixels.
  const int t = 16 / 3;
  // Icon, space and two 8-pixel characters take 20 + 5 + 16 = 41 of the 80 pixels, so the icon
  // starts at 10 + 39 / 2 = 29 and the caption at 54. Vertically each is centred in 30 on its own:
  // 50 + 5 for the icon, 50 + 7 for the text.
  EXPECT_EQ(b->GetIconX(), 10 + (80 - (20 + t + 16)) / 2);
  EXPECT_EQ(b->GetIconY(), 55);
  EXPECT_EQ(b->GetLabelX(), b->GetIconX() + 20 + t);
  EXPECT_EQ(b->GetLabelY(), 57);
  EXPECT_EQ(frame->Pixel(11, 51), 0xF800);  // the normal background
  b->SetPenEnabled(0);
  b->Paint();
  const uint16_t grey = frame->Pixel(11, 51);
  EXPECT_NE(grey, 0xF800);
  EXPECT_NE(grey & 0x07E0, 0);  // no longer pure red: drawn grey
  b->SetCaption(nullptr);
  // A null caption reads back as null, not as an empty string.
  EXPECT_EQ(b->GetIconCaption(), nullptr);
  delete b;
}

TEST_F(OverlayTest, RowMoreAndAlternatePushButtons) {
  frame->AddImage(u"\\userspace\\close.png", 20, 18);
  frame->AddImage(u"\\userspace\\close2.png", 20, 18);
  frame->AddImage(u"\\Control\\more.png", 10, 14);
  frame->AddImage(u"\\Control\\more2.png", 10, 14);
  frame->AddImage(u"\\Control\\button_22.png", 60, 24);
  frame->AddImage(u"\\Control\\button_21.png", 60, 24);
  CRowButton* close = CRowButton::Create(frame.get(), &owner, nullptr);
  EXPECT_TRUE(close->CanFocus());
  EXPECT_EQ(close->GetWidth(), 20);
  EXPECT_EQ(close->GetHeight(), 18);
  CRowButton* more = CreateMoreButton(frame.get(), &owner, nullptr);
  EXPECT_FALSE(more->CanFocus());
  EXPECT_EQ(more->GetWidth(), 10);
  // Comparing pointers works because the frame hands out the same image object for the same path.
  EXPECT_EQ(more->GetSelImage(), frame->LoadImage(u"\\Control\\more2.png"));
  CPushButton* alt = CreatePushButtonAlt(frame.get(), nullptr, nullptr);
  EXPECT_EQ(alt->GetImage(), frame->LoadImage(u"\\Control\\button_22.png"));
  EXPECT_EQ(alt->GetWidth(), 60);
  delete close;
  delete more;
  delete alt;
}

TEST_F(OverlayTest, SharedLabelIsMadeOnceAndReleasedExplicitly) {
  CSharedLabel* a = GetSharedLabel(frame.get(), 7);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->pLabel, nullptr);
  EXPECT_EQ(GetSharedLabel(frame.get(), 9), a);
  // The second call returned the existing object and ignored its own 9; the word is set only when
  // the label is made.
  EXPECT_EQ(a->nUserWord, 7);
  ReleaseSharedLabel();
  ReleaseSharedLabel();  // harmless
  CSharedLabel* b = GetSharedLabel(frame.get(), 9);
  ASSERT_NE(b, nullptr);
  // The new word proves that the label was made afresh. The pointers are not compared, since an
  // allocator may reuse the freed address.
  EXPECT_EQ(b->nUserWord, 9);
  // The label was made on this test's frame, so it is released before the fixture destroys that
  // frame.
  ReleaseSharedLabel();
}

}  // namespace
