// Where text runs, paragraph breaks and the six picture classes land: exact rectangles on a layout
// 232 pixels wide with a line height of 24 and box glyphs 16 pixels wide (14 per full line). Pictures
// have a side margin of 3, so a picture declared w wide has a box w + 6 wide.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout_fixture.h"
#include "support/temp_device_root.h"

namespace {

using Rect = std::vector<int>;
Rect R(const CLayoutElement* e) { return {e->m_rect.left, e->m_rect.top, e->m_rect.right, e->m_rect.bottom}; }

// Lines of a text run as {x, y, length}.
std::vector<Rect> Lines(CLayoutElement* e) {
  std::vector<Rect> out;
  CTextRun* run = static_cast<CTextRun*>(e);
  for (int i = 0; i < run->GetLineCount(); ++i) out.push_back({run->GetLine(i)->x, run->GetLine(i)->y, run->GetLine(i)->nLength});
  return out;
}

class PlacementTest : public ::testing::Test {
 protected:
  testsupport::TempDeviceRoot root;
  LayoutTestFrame frame;
  std::unique_ptr<CRichTextLayout> layout{MakeLayout(frame, 0, 0, 239, 300, 16)};

  void SetUp() override {
    ASSERT_EQ(layout->GetContext()->m_rect.right, 232);
    ASSERT_EQ(layout->GetLineHeight(), 24);
    layout->Clear();
  }
  void Text(int n) { layout->OnText(Cjk(n).c_str()); }
  void Picture(const char16_t* cls, int w, int h) { layout->OnImage(u"p.png", w, h, cls, nullptr); }
  void Done() {
    layout->ClosePage(1);
    layout->LayoutPage();
  }
  CLayoutElement* At(int i) { return layout->GetItem(i); }
};

TEST_F(PlacementTest, TextFlowsBesideAFloatAndBelowIt) {
  layout->OnLineBreak();
  Picture(u"floatleft", 94, 48);  // box 100 x 48
  Text(60);
  Done();
  EXPECT_EQ(R(At(0)), (Rect{0, 0, 32, 24}));
  // The pen is indented, so the float goes one line down.
  EXPECT_EQ(R(At(1)), (Rect{0, 24, 100, 72}));
  EXPECT_EQ(Lines(At(2)), (std::vector<Rect>{{32, 0, 12}, {100, 24, 8}, {100, 48, 8}, {0, 72, 14}, {0, 96, 14}, {0, 120, 4}}));
  EXPECT_EQ(R(At(2)), (Rect{32, 0, 64, 144}));
}

TEST_F(PlacementTest, TextAfterAFloatAtThePenStartsBesideIt) {
  Picture(u"floatleft", 94, 48);  // the pen is at the left edge: the float takes the pen's line
  Text(20);
  Done();
  EXPECT_EQ(R(At(0)), (Rect{0, 0, 100, 48}));
  // The first line is not drawn over the float: it starts at the float's right edge.
  EXPECT_EQ(Lines(At(1)), (std::vector<Rect>{{100, 0, 8}, {100, 24, 8}, {0, 48, 4}}));
}

TEST_F(PlacementTest, FloatsOfOneSideStackAndNarrowTheLinesFromBothSides) {
  layout->OnLineBreak();
  Picture(u"floatright", 44, 24);  // box 50 x 24
  Picture(u"floatright", 44, 24);
  Picture(u"floatleft", 94, 24);   // box 100 x 24
  Text(30);
  Done();
  EXPECT_EQ(R(At(1)), (Rect{182, 24, 232, 48}));
  EXPECT_EQ(R(At(2)), (Rect{182, 48, 232, 72}));
  EXPECT_EQ(R(At(3)), (Rect{0, 24, 100, 48}));
  // 82 pixels between the floats on the second line, 182 beside the lower right float.
  EXPECT_EQ(Lines(At(4)), (std::vector<Rect>{{32, 0, 12}, {100, 24, 5}, {0, 48, 11}, {0, 72, 2}}));
}

TEST_F(PlacementTest, BlockPicturesFormARowAndANewRowWhenFull) {
  Text(5);  // the pen ends inside the first line
  Picture(u"blockleft", 54, 40);   // box 60 x 48
  Picture(u"blockleft", 54, 40);
  Picture(u"blockleft", 144, 40);  // box 150 x 48: 60 + 60 + 150 > 232
  Done();
  EXPECT_EQ(R(At(1)), (Rect{0, 24, 60, 72}));
  EXPECT_EQ(R(At(2)), (Rect{60, 24, 120, 72}));
  EXPECT_EQ(R(At(3)), (Rect{0, 72, 150, 120}));
}

TEST_F(PlacementTest, RowsAlignAtTheBottomOfTheTallestPicture) {
  Text(5);
  Picture(u"blockleft", 54, 40);   // 60 x 48
  Picture(u"blockright", 54, 64);  // 60 x 72
  Done();
  EXPECT_EQ(R(At(2)), (Rect{172, 24, 232, 96}));
  // The first picture moved down to share the row's bottom.
  EXPECT_EQ(R(At(1)), (Rect{0, 48, 60, 96}));
}

TEST_F(PlacementTest, CentredPicturesAreRecentredAsAGroup) {
  Text(5);
  Picture(u"blockcenter", 54, 40);
  Picture(u"blockcenter", 54, 40);
  Done();
  EXPECT_EQ(R(At(1)), (Rect{56, 24, 116, 72}));
  EXPECT_EQ(R(At(2)), (Rect{116, 24, 176, 72}));
}

TEST_F(PlacementTest, ABlockPictureAtTheLeftEdgeTakesThePensLine) {
  Picture(u"floatleft", 94, 48);     // at the top of the page, the pen stays at (0, 0)
  Picture(u"blockcenter", 54, 24);   // 60 x 24, placed without looking at the float
  Done();
  EXPECT_EQ(R(At(0)), (Rect{0, 0, 100, 48}));
  EXPECT_EQ(R(At(1)), (Rect{86, 0, 146, 24}));
}

TEST_F(PlacementTest, AnInlinePictureLowersItsLine) {
  Text(3);
  Picture(u"inlineimg", 34, 48);  // 40 x 48
  Text(2);
  Picture(u"inlineimg", 14, 24);  // 20 x 24, on the same line: bottoms meet
  Done();
  EXPECT_EQ(R(At(1)), (Rect{48, 0, 88, 48}));
  EXPECT_EQ(Lines(At(0)), (std::vector<Rect>{{0, 24, 3}}));
  EXPECT_EQ(R(At(0)), (Rect{0, 24, 48, 48}));
  EXPECT_EQ(Lines(At(2)), (std::vector<Rect>{{88, 24, 2}}));
  EXPECT_EQ(R(At(3)), (Rect{120, 24, 140, 48}));
}

TEST_F(PlacementTest, AnInlinePictureThatDoesNotFitGoesToTheNextLine) {
  Text(12);                        // pen at 192
  Picture(u"inlineimg", 54, 24);   // 60 wide: only 40 left on the line
  Done();
  EXPECT_EQ(R(At(1)), (Rect{0, 24, 60, 48}));
  EXPECT_EQ(At(1)->m_pen.x, 60);
  EXPECT_EQ(At(1)->m_pen.y, 24);
}

TEST_F(PlacementTest, PicturesWiderThanThePageTakeTheWholeWidth) {
  const char16_t* classes[] = {u"blockleft", u"blockcenter", u"blockright", u"floatleft", u"floatright"};
  for (const char16_t* cls : classes) {
    layout->Clear();
    Picture(cls, 300, 40);  // 306 x 48
    Text(3);
    Done();
    EXPECT_EQ(R(At(0)), (Rect{0, 0, 232, 48}));
    EXPECT_EQ(Lines(At(1)), (std::vector<Rect>{{0, 48, 3}}));
  }
}

TEST_F(PlacementTest, BreaksIndentEveryParagraphWithoutEmptyLineAtTheTop) {
  layout->OnLineBreak();
  Text(3);
  layout->OnLineBreak();
  layout->OnLineBreak();
  Text(2);
  Done();
  EXPECT_EQ(R(At(0)), (Rect{0, 0, 32, 24}));
  EXPECT_EQ(Lines(At(1)), (std::vector<Rect>{{32, 0, 3}}));
  EXPECT_EQ(R(At(2)), (Rect{0, 24, 32, 48}));
  EXPECT_EQ(R(At(3)), (Rect{0, 48, 32, 72}));
  EXPECT_EQ(Lines(At(4)), (std::vector<Rect>{{32, 48, 2}}));
}

TEST_F(PlacementTest, TextOnABandCoveredByABlockPictureContinuesBelowIt) {
  Picture(u"blockleft", 100, 40);  // 106 x 48 at the pen's line
  Text(20);
  Done();
  EXPECT_EQ(R(At(0)), (Rect{0, 0, 106, 48}));
  // The first line stays at the pen, empty; the text starts below the picture.
  EXPECT_EQ(Lines(At(1)), (std::vector<Rect>{{0, 0, 0}, {0, 48, 14}, {0, 72, 6}}));
}

TEST_F(PlacementTest, ALayoutNarrowerThanOneCharacterStillEnds) {
  std::unique_ptr<CRichTextLayout> narrow(MakeLayout(frame, 0, 0, 17, 300, 16));  // 10 pixels wide
  narrow->OnLineBreak();
  narrow->OnText(Cjk(5).c_str());
  narrow->ClosePage(1);
  narrow->LayoutPage();
  CTextRun* run = static_cast<CTextRun*>(narrow->GetItem(1));
  int chars = 0;
  for (int i = 0; i < run->GetLineCount(); ++i) chars += run->GetLine(i)->nLength;
  EXPECT_EQ(chars, 5);
  EXPECT_LE(run->GetLineCount(), 10);
}

}  // namespace
