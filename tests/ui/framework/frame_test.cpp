// The frame: dispatch order (modal entries, popup, overlays, page) and the handled-code stop, pen
// tolerance, frame timer economy, modal dimming and the deferred screen-size change.
#include <gtest/gtest.h>

#include "ui/ui_test_support.h"

namespace {

// Sends events into a TestFrame through DispatchEvent and checks who received them, in which
// order, and what was painted. Recording boxes, widgets and one page append lines such as
// "top.key7/1" (name, key code, action) to a shared log, which the tests compare as one joined
// string. Time comes from the virtual clock, so timer ticks arrive only when a test advances it.
// The fixture owns the page and deletes it after the frame, whose manager still points to it.
// Boxes live on the test's stack, so a test takes them off the modal stack before it returns.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<TestFrame>();
    // Set before Start(), since the manager is fetched and used right after it.
    frame->makeManager = [](CAppFrame* f) -> CPageManager* { return new CPageManager(f); };
    ASSERT_TRUE(frame->Start());
    manager = frame->GetPageManager();
    page = new RecordingPage(manager, &log, "page");
    page->LoadSkin(frame.get());
    page->SetSize(240, 320);
    // No test here calls ShowPage, so this call has to make the page the current one that receives
    // events.
    manager->SetHomePage(page, 1);
  }
  void TearDown() override {
    log.lines.clear();
    frame.reset();
    delete page;
    host::ResetMessageQueue();
  }
  EventLog log;
  std::unique_ptr<TestFrame> frame;
  CPageManager* manager = nullptr;
  RecordingPage* page = nullptr;
};

TEST_F(FrameTest, KeyPressStopsAtFirstHandledModalAndNeverReachesThePage) {
  // The last two arguments are whether the box reports itself modal and the result its handlers
  // return; "top" handles the key, so "low" gets no line.
  RecordingBox low(&log, "low", 1, 0), top(&log, "top", 1, EResult_Handled);
  frame->PushModal(&low);
  frame->PushModal(&top);
  frame->DispatchEvent(EFrame_KeyDown, EUiKey_Select, 0);
  EXPECT_EQ(log.Joined(), "top.key7/1");
  log.lines.clear();
  // A release nobody takes goes from the top entry down, then to the overlays and the page.
  RecordingBox quiet(&log, "quiet", 1, 0);
  frame->RemoveModal(&top);
  frame->RemoveModal(&low);
  frame->PushModal(&quiet);
  RecordingWidget overlay(&log, "overlay", 0);
  overlay.Create(frame.get(), 1);
  frame->overlays.push_back(&overlay);
  frame->DispatchEvent(EFrame_KeyUp, EUiKey_Back, 0);
  // Nobody returned the handled code, so the release passes through the modal entry and the
  // overlay to the page.
  EXPECT_EQ(log.Joined(), "quiet.key10/2,overlay.key10/2,page.key10/2");
  frame->RemoveModal(&quiet);
}

TEST_F(FrameTest, PopupTakesKeysAndPenInsteadOfOverlaysAndPage) {
  RecordingWidget popup(&log, "popup", 0);
  popup.Create(frame.get(), 1);
  popup.SetSize(240, 320);
  page->GetPopupList()->Add(&popup);
  RecordingWidget overlay(&log, "overlay", EResult_Handled);
  overlay.Create(frame.get(), 1);
  frame->overlays.push_back(&overlay);
  frame->DispatchEvent(EFrame_KeyUp, EUiKey_Up, 0);
  frame->DispatchEvent(EFrame_PenDown, 10, 10);
  // The popup returns 0 for both events and still nothing goes further: its being visible blocks
  // the rest, not its result.
  EXPECT_EQ(log.Joined(), "popup.key1/2,popup.pen1@10,10");
  // A hidden popup is skipped: the overlay takes the pen and the page gets nothing.
  log.lines.clear();
  popup.SetVisible(0);
  frame->DispatchEvent(EFrame_PenDown, 10, 10);
  EXPECT_EQ(log.Joined(), "overlay.pen1@10,10");
  // The popup is a local and the page outlives it, so the list must not keep its pointer.
  page->GetPopupList()->RemoveAll();
}

TEST_F(FrameTest, PenGoesOnlyToModalEntriesWhileAnyIsOpen) {
  RecordingBox box(&log, "box", 1, 0);
  frame->PushModal(&box);
  frame->DispatchEvent(EFrame_PenDown, 5, 6);
  frame->DispatchEvent(EFrame_PenUp, 5, 6);
  // The box leaves the pen unhandled, yet the page gets no line; an unhandled key release, by
  // contrast, does travel on to the page.
  EXPECT_EQ(log.Joined(), "box.pen1@5,6,box.pen2@5,6");
  frame->RemoveModal(&box);
}

TEST_F(FrameTest, SmallPenMovesAreSwallowedAndThePenUpSnapsToThePenDownPoint) {
  RecordingBox box(&log, "box", 1, 0);
  frame->PushModal(&box);
  // The steps share the frame's gesture state and must run in this order. A null seen means that
  // nothing may be logged, and the result is then 0.
  struct Step { int code, x, y, result; const char* seen; };
  const Step steps[] = {
      {EFrame_PenDown, 100, 100, 1, "box.pen1@100,100"},
      {EFrame_PenMove, 120, 80, 0, nullptr},          // 20 px on both axes: within tolerance
      {EFrame_PenUp, 118, 90, 1, "box.pen2@100,100"},  // snapped to the pen-down point
      {EFrame_PenDown, 10, 10, 1, "box.pen1@10,10"},
      {EFrame_PenUp, 14, 12, 1, "box.pen2@14,12"},     // a new gesture starts without the old flag
      {EFrame_PenDown, 10, 10, 1, "box.pen1@10,10"},
      {EFrame_PenMove, 31, 10, 1, "box.pen4@31,10"},   // 21 px on one axis: delivered
      {EFrame_PenUp, 12, 12, 1, "box.pen2@12,12"},
  };
  // Snapping needs a swallowed move earlier in the same gesture. The first pen-up follows one and
  // is reported at 100,100; the last, at 12,12, is only 2 px from its pen-down but follows a
  // delivered move, so it keeps its own point.
  for (const Step& s : steps) {
    log.lines.clear();
    EXPECT_EQ(frame->DispatchEvent(s.code, s.x, s.y), s.result);
    EXPECT_EQ(log.Joined(), s.seen ? s.seen : "");
  }
  frame->RemoveModal(&box);
}

TEST_F(FrameTest, OnlyFrameAndComicTimersPaint) {
  for (int id : {0, 103, 105}) EXPECT_EQ(frame->DispatchEvent(EFrame_Timer, id, 0), 0);
  EXPECT_EQ(page->paints, 0);
  EXPECT_EQ(frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0), 1);
  EXPECT_EQ(frame->DispatchEvent(EFrame_Timer, EUiTimer_ComicAutoTurn, 0), 1);
  EXPECT_EQ(page->paints, 2);
  EXPECT_EQ(frame->DispatchEvent(4242, 0, 0), 0);
}

TEST_F(FrameTest, FrameTimerStopsAfterStaticPaintAndResumesForAnimation) {
  frame->StartTimer(100, nullptr);
  ASSERT_FALSE(frame->IsTimerStopped());
  frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
  EXPECT_TRUE(frame->IsTimerStopped());
  // Stopped: the virtual clock passes and no tick arrives.
  host::AdvanceClock(1000);
  EXPECT_EQ(page->paints, 1);
  page->animate = true;
  // A tick sent by hand paints even while the timer is stopped; finding the page animated, it
  // starts the timer again.
  frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0);
  EXPECT_FALSE(frame->IsTimerStopped());
  host::AdvanceClock(300);
  // Two paints came before the clock moved and 300 ms hold about three ticks, so at least 4 leaves
  // one tick of slack.
  EXPECT_GE(page->paints, 4);  // the window timer ticks again every 100 ms
  page->animate = false;
  host::AdvanceClock(300);
  EXPECT_TRUE(frame->IsTimerStopped());
}

TEST_F(FrameTest, PushModalMovesAnEntryToTheTopAndDimsOnceUnderTheTopmostModal) {
  RecordingBox a(&log, "a", 1, 0), b(&log, "b", 0, 0), c(&log, "c", 1, 0);
  frame->PushModal(&a);
  frame->PushModal(&c);
  frame->PushModal(&b);
  // Pushing c again adds no second entry: a, c, b becomes a, b, c, with the top at the highest
  // index.
  frame->PushModal(&c);
  ASSERT_EQ(frame->GetModalStack()->m_nCount, 3);
  EXPECT_EQ(frame->GetModalStack()->m_ppData[2], &c);
  // White screen: the dimming box turns it grey; it is drawn between b and c.
  frame->PaintModalPages();
  EXPECT_EQ(log.Joined(), "a.paint,b.paint,c.paint");
  // Only "differs from white" is checked, so the test does not depend on the exact grey.
  EXPECT_NE(frame->Pixel(5, 5), 0xFFFF);
  const uint16_t dimmed = frame->Pixel(5, 5);
  frame->PaintModalPages();
  EXPECT_NE(frame->Pixel(5, 5), dimmed);  // each paint dims exactly once more
  frame->RemoveModal(&a);
  frame->RemoveModal(&b);
  frame->RemoveModal(&c);
}

TEST_F(FrameTest, NoModalEntryReportingModalMeansNoDimming) {
  RecordingBox toast(&log, "toast", 0, 0);
  frame->PushModal(&toast);
  frame->PaintModalPages();
  EXPECT_EQ(frame->Pixel(5, 5), 0xFFFF);
  frame->RemoveModal(&toast);
}

TEST_F(FrameTest, ScreenSizeChangeDuringDispatchWaitsForItsEnd) {
  std::vector<uint16_t> other(320 * 240, 0);
  host::HostBitmap bm = frame->bitmap;
  bm.bits = reinterpret_cast<uint8_t*>(other.data());
  bm.width = 320;
  bm.height = 240;
  // Bytes per row: 320 pixels of 2 bytes each.
  bm.strideBytes = 640;
  int seenWidth = 0;
  page->onKey = [&](int, int) {
    // Runs inside the dispatch of the key release, so the old width of 240 must still be seen on
    // the next line; the new size applies once DispatchEvent has returned.
    frame->OnScreenSizeChanged(&bm, nullptr, other.data(), 320, 240);
    seenWidth = frame->GetScreenWidth();
  };
  frame->DispatchEvent(EFrame_KeyUp, EUiKey_Select, 0);
  EXPECT_EQ(seenWidth, 240);
  EXPECT_EQ(frame->GetScreenWidth(), 320);
  EXPECT_EQ(frame->GetEngine()->m_nScreenWidth, 320);
}

TEST_F(FrameTest, ClosingFrameDispatchesNothing) {
  frame->Exit();
  // The same event returns 1 and paints while the frame is open.
  EXPECT_EQ(frame->DispatchEvent(EFrame_Timer, EUiTimer_FrameTick, 0), 0);
  EXPECT_EQ(page->paints, 0);
}

}  // namespace
