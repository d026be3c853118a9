// The chapter layout: page cutting, line metrics, screens, dragging, percentages, positions, the
// font-size change over two paints, and the work bounds of laying out and painting.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "layout_fixture.h"
#include "reading_layout/layout_positions.h"
#include "support/temp_device_root.h"

namespace {

using Page = std::array<int, 4>;

std::vector<Page> Pages(const CRichTextLayout& l) {
  std::vector<Page> out;
  for (int i = 0; i < l.GetPageRecordCount(); ++i) {
    const tagTextPage* p = l.GetPage(i);
    out.push_back({p->firstItem, p->lastItem, p->firstChar, p->lastChar});
  }
  return out;
}

// Items of a chapter: a positive number is a text of that many characters, -1 a paragraph break,
// 0 a picture.
void Feed(CRichTextLayout& l, const std::vector<int>& items) {
  for (int n : items) {
    if (n > 0) l.OnText(Cjk(n).c_str());
    else if (n < 0) l.OnLineBreak();
    else l.OnImage(u"p.png", 20, 20, u"blockleft", nullptr);
  }
}

class RichLayoutTest : public ::testing::Test {
 protected:
  testsupport::TempDeviceRoot root;
  LayoutTestFrame frame;
  // 239 wide: the layout rectangle is 232 wide beside the scroll bar; 300 high: line height 24.
  std::unique_ptr<CRichTextLayout> layout{MakeLayout(frame, 0, 10, 239, 300, 16)};

  void Chapter(const std::vector<int>& items, int limit = 6000) {
    layout->Clear();
    layout->SetPageCharLimit(limit);
    Feed(*layout, items);
    layout->ClosePage(1);
    layout->LayoutPage();
  }
};

struct CutCase {
  const char* name;
  std::vector<int> items;
  int limit;
  std::vector<Page> pages;
};

TEST_F(RichLayoutTest, PagesAreCutByCharacterCounts) {
  const CutCase cases[] = {
      {"third text passes the limit", {2000, 2000, 2500}, 6000, {{0, 1, 0, 3999}, {2, 2, 4000, 6499}}},
      {"no cut below half the limit", {2000, 4500}, 6000, {{0, 1, 0, 6499}}},
      {"a long text is never split", {10000, 10}, 6000, {{0, 0, 0, 9999}, {1, 1, 10000, 10009}}},
      {"empty chapter", {}, 6000, {{0, -1, 0, 0}}},
      {"pictures stay with the page being collected", {3500, 0, 0, 3000}, 6000, {{0, 2, 0, 3499}, {3, 3, 3500, 6499}}},
      {"breaks count two", {4, -1, 4, -1}, 10, {{0, 2, 0, 9}, {3, 3, 10, 11}}},
      {"pictures only", {0, 0}, 6000, {{0, 1, 0, -1}}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    layout->Clear();
    layout->SetPageCharLimit(c.limit);
    Feed(*layout, c.items);
    layout->ClosePage(1);
    EXPECT_EQ(Pages(*layout), c.pages);
    EXPECT_EQ(layout->GetPageCount(), static_cast<int>(c.pages.size()));
  }
  // An empty chapter lays out nothing and reads position 0.
  Chapter({});
  EXPECT_EQ(layout->GetPosition(), 0);
  EXPECT_EQ(layout->GetContext()->m_nLayoutCalls, 0);
}

TEST_F(RichLayoutTest, OnePartOfAChapterIsOnePageWhateverItsLength) {
  layout->Clear();
  layout->SetChapterSize(9000, 3);
  Feed(*layout, {4000, 4000, 1000});
  layout->ClosePage(1);
  EXPECT_EQ(Pages(*layout), (std::vector<Page>{{0, 2, 0, 8999}}));
  EXPECT_EQ(layout->GetPageCount(), 3);  // the part count
  // The part number selects the part, and the one page is still the one laid out and shown.
  layout->SetPageIndex(2);
  layout->LayoutPage();
  EXPECT_EQ(layout->GetPageIndex(), 2);
  ASSERT_NE(layout->CurrentLayoutPage(), nullptr);
  EXPECT_EQ(layout->CurrentLayoutPage()->lastItem, 2);
  EXPECT_GT(layout->GetItem(2)->m_rect.bottom, 0);
  layout->GoToPosition(8000);
  EXPECT_GT(layout->GetPosition(), 7900);
  EXPECT_EQ(layout->ShowPage(1), 0);  // refused in parts mode
  EXPECT_EQ(layout->GetPageIndex(), 2);
}

struct MetricCase {
  int fs, h, gap, lh, lines, margin, window, step;
};

TEST_F(RichLayoutTest, LineMetricsFollowTheScreenHeight) {
  const MetricCase cases[] = {
      {16, 300, 8, 24, 12, 2, 288, 264}, {16, 250, 8, 24, 10, 1, 240, 216}, {14, 180, 7, 21, 8, 2, 168, 147},
      {20, 400, 10, 30, 13, 0, 390, 360}, {24, 560, 12, 36, 15, 4, 540, 504}, {32, 700, 20, 52, 13, 2, 676, 624},
  };
  for (const MetricCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fs " << c.fs << " h " << c.h);
    std::unique_ptr<CRichTextLayout> l(MakeLayout(frame, 0, 0, 239, c.h, c.fs));
    EXPECT_EQ(l->GetLineGap(), c.gap);
    EXPECT_EQ(l->GetLineHeight(), c.lh);
    EXPECT_EQ(l->GetLinesPerScreen(), c.lines);
    EXPECT_EQ(l->GetTopMargin(), c.margin);
    EXPECT_EQ(l->GetWindowBottom() - l->GetWindowTop(), c.window);
    EXPECT_EQ(l->GetScreenStep(), c.step);
  }
}

TEST_F(RichLayoutTest, LowLayoutsStillMoveByWholeLinesAndEnd) {
  for (int h : {33, 17, 5}) {
    SCOPED_TRACE(h);
    std::unique_ptr<CRichTextLayout> l(MakeLayout(frame, 0, 0, 239, h, 16));
    EXPECT_GT(l->GetLineHeight(), 0);
    EXPECT_GE(l->GetScreenStep(), l->GetLineHeight());
    l->SetPageCharLimit(6000);
    l->OnText(Cjk(140).c_str());  // 10 lines
    l->ClosePage(1);
    l->LayoutPage();
    int moves = 0;
    while (l->NextScreen() == EResult_Handled && moves < 100) ++moves;
    EXPECT_LT(moves, 100);
    EXPECT_GE(l->GetWindowBottom(), l->GetItem(0)->m_rect.bottom);
  }
}

TEST_F(RichLayoutTest, ScreensOverlapByOneLineAndStopAtTheEnds) {
  Chapter({560});  // 40 lines of 14 characters: 960 pixels
  ASSERT_EQ(layout->ContentHeight(), 960);
  EXPECT_EQ(layout->PreviousScreen(), 0);
  EXPECT_EQ(layout->GetWindowTop(), 0);
  std::vector<int> tops;
  while (layout->NextScreen() == EResult_Handled) tops.push_back(layout->GetWindowTop());
  EXPECT_EQ(tops, (std::vector<int>{264, 528, 792}));
  EXPECT_EQ(layout->GetWindowBottom(), 1080);
  EXPECT_EQ(layout->NextScreen(), 0);
  EXPECT_EQ(layout->GetWindowTop(), 792);
  EXPECT_EQ(layout->GetScrollBar()->GetPos(), 660);  // its range ends at 960 - 300
  tops.clear();
  while (layout->PreviousScreen() == EResult_Handled) tops.push_back(layout->GetWindowTop());
  EXPECT_EQ(tops, (std::vector<int>{528, 264, 0}));
  EXPECT_EQ(layout->GetWindowTop(), 0);
}

TEST_F(RichLayoutTest, DragMovesWithinTheContentAndSnapsToLines) {
  Chapter({560});
  EXPECT_EQ(layout->Drag(-1), -1);
  EXPECT_EQ(layout->Drag(10), 0);
  EXPECT_EQ(layout->GetWindowTop(), 10);
  EXPECT_EQ(layout->Drag(0), 0);
  EXPECT_EQ(layout->GetWindowTop(), 0);
  EXPECT_EQ(layout->Drag(13), 0);
  EXPECT_EQ(layout->Drag(0), 0);
  EXPECT_EQ(layout->GetWindowTop(), 24);
  EXPECT_EQ(layout->GetWindowBottom(), 312);
  EXPECT_EQ(layout->Drag(960 - 312 + 1), -1);
  EXPECT_EQ(layout->Drag(960 - 312), 0);
  EXPECT_EQ(layout->GetWindowBottom(), 960);
  EXPECT_EQ(layout->GetScrollBar()->GetPos(), 660);
  // Content lower than the layout cannot be dragged.
  Chapter({28});
  EXPECT_EQ(layout->Drag(5), -1);
}

TEST_F(RichLayoutTest, PercentMovesToWholeLinesAndNeverPastTheContent) {
  Chapter({560});
  layout->OnScrollPercent(50);
  EXPECT_EQ(layout->GetWindowTop(), 480);
  layout->OnScrollPercent(51);  // 489 rounds up to the next line
  EXPECT_EQ(layout->GetWindowTop(), 504);
  // 100 % shows the last screen, with the last line at its bottom, not an empty screen below it.
  layout->OnScrollPercent(100);
  EXPECT_EQ(layout->GetWindowTop(), 672);
  EXPECT_EQ(layout->GetWindowBottom(), 960);
  EXPECT_EQ(layout->NextScreen(), 0);
  layout->OnScrollPercent(0);
  EXPECT_EQ(layout->GetWindowTop(), 0);
}

TEST_F(RichLayoutTest, PositionRoundTripLandsOnTheFirstWholeLine) {
  Chapter({-1, 100, -1, 300, 0, -1, 200});
  // Line starts: break (2) + 100 chars from x = 32: lines of 12, then 14 ... At the top the position
  // is the first character after the break.
  EXPECT_EQ(layout->GetPosition(), 2);
  ASSERT_EQ(layout->Drag(30), 0);  // the line at 48 is the first whole one
  const int pos = layout->GetPosition();
  EXPECT_EQ(pos, 2 + 12 + 14);
  layout->Drag(-30);
  layout->GoToPosition(pos);
  EXPECT_EQ(layout->GetWindowTop(), 48);
  EXPECT_EQ(layout->GetPosition(), pos);
  // Deeper in: every screen's position brings back that screen.
  while (layout->NextScreen() == EResult_Handled) {
    const int top = layout->GetWindowTop();
    const int p = layout->GetPosition();
    layout->GoToPosition(0);
    layout->GoToPosition(p);
    EXPECT_EQ(layout->GetPosition(), p);
    EXPECT_LE(layout->GetWindowTop(), top + layout->GetLineHeight());
  }
}

TEST_F(RichLayoutTest, PositionBelowTheLastTextStaysOnThePage) {
  // A page ending in a tall picture: with the window inside the picture the position is the page's
  // last character, so going back to it stays on this page.
  layout->Clear();
  layout->SetPageCharLimit(6000);
  layout->OnText(Cjk(28).c_str());
  layout->OnImage(u"p.png", 200, 900, u"blockleft", nullptr);
  layout->ClosePage(1);
  layout->LayoutPage();
  layout->OnScrollPercent(100);
  EXPECT_GT(layout->GetWindowTop(), 48);
  EXPECT_EQ(layout->GetPosition(), 27);
  layout->GoToPosition(layout->GetPosition());
  EXPECT_EQ(layout->GetPageIndex(), 0);
  EXPECT_EQ(layout->GetWindowTop(), 24);
}

TEST_F(RichLayoutTest, FontSizeChangeKeepsThePlaceOverTwoPaints) {
  for (int page : {0, 3}) {
    SCOPED_TRACE(page);
    // Pages of 1000 characters: a break and 600 characters, twice per page.
    std::vector<int> items;
    for (int i = 0; i < 12; ++i) items.insert(items.end(), {-1, 600});
    layout->SetFontPixels(16);
    Chapter(items, 1000);
    ASSERT_GT(layout->GetPageRecordCount(), 3);
    const tagTextPage* p = layout->GetPage(page);
    // A line start deep inside the page (page 0 opens with a break and a first line of 12).
    layout->GoToPosition(p->firstChar + 280);
    const int before = layout->GetPosition();
    ASSERT_EQ(before, p->firstChar + 280);
    ASSERT_EQ(layout->GetPageIndex(), page);

    frame.refreshes = 0;
    layout->ChangeFontSize(24);
    EXPECT_EQ(layout->GetRelayoutState(), 5);
    layout->OnDraw();
    EXPECT_TRUE(frame.messageShown);
    EXPECT_EQ(frame.messageText, u"正在切换字体大小.");
    EXPECT_EQ(layout->GetRelayoutState(), 1);
    layout->OnDraw();
    EXPECT_EQ(layout->GetRelayoutState(), 0);
    EXPECT_FALSE(frame.messageShown);
    EXPECT_EQ(frame.refreshes, 1);
    EXPECT_EQ(layout->GetLineHeight(), 24 + layout->GetLineGap());
    EXPECT_EQ(layout->GetPageIndex(), page);
    EXPECT_EQ(layout->GetPosition(), before);
  }
}

TEST_F(RichLayoutTest, OnlyTheCurrentPageIsLaidOutAndOnlyVisibleElementsPainted) {
  std::vector<int> items;
  for (int i = 0; i < 60; ++i) items.insert(items.end(), {-1, 100});
  Chapter(items, 1000);
  ASSERT_GT(layout->GetPageRecordCount(), 5);
  CLayoutContext* c = layout->GetContext();
  c->m_nLayoutCalls = 0;
  layout->ShowPage(2);
  const tagTextPage* p = layout->GetPage(2);
  EXPECT_EQ(c->m_nLayoutCalls, p->lastItem - p->firstItem + 1);

  layout->NextScreen();
  int overlapping = 0;
  for (int i = p->firstItem; i <= p->lastItem; ++i) {
    const tagLayoutRect& r = layout->GetItem(i)->m_rect;
    if (r.top <= layout->GetWindowBottom() && r.bottom >= layout->GetWindowTop()) ++overlapping;
  }
  c->m_nPaintCalls = 0;
  c->m_nLayoutCalls = 0;
  layout->OnDraw();
  EXPECT_EQ(c->m_nPaintCalls, overlapping);
  EXPECT_LT(overlapping, p->lastItem - p->firstItem + 1);
  EXPECT_EQ(c->m_nLayoutCalls, 0);
}

TEST_F(RichLayoutTest, PaintStaysInsideTheClip) {
  Chapter({-1, 560});
  layout->NextScreen();
  frame.Fill(0xFFFF);
  layout->OnDraw();
  frame.Dump("screen");
  // The layout sits at y 10; its clip is [10 + 2, 10 + 300 - 2 - 1) and x below 232.
  int inside = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const bool ink = frame.Pixel(x, y) != 0xFFFF;
      const bool inClip = y >= 12 && y < 307 && x < 232;
      if (ink && !inClip) FAIL() << "ink at " << x << "," << y;
      inside += ink ? 1 : 0;
    }
  EXPECT_GT(inside, 1000);
  // Text sits a line gap below the top of its line: the first line of this screen starts at 12 + 8.
  EXPECT_NE(frame.Pixel(1, 20), 0xFFFF);
  EXPECT_EQ(frame.Pixel(1, 19), 0xFFFF);
}

TEST_F(RichLayoutTest, RandomChaptersKeepThePageAndPositionRules) {
  uint32_t seed = 20261217;
  auto next = [&](uint32_t n) { return (seed = seed * 1103515245u + 12345u, (seed >> 8) % n); };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::vector<int> items;
    const int count = 5 + static_cast<int>(next(60));
    for (int i = 0; i < count; ++i) {
      const uint32_t kind = next(10);
      items.push_back(kind < 2 ? -1 : kind < 3 ? 0 : 1 + static_cast<int>(next(kind < 9 ? 400 : 3000)));
    }
    const int limit = 200 + static_cast<int>(next(2000));
    Chapter(items, limit);
    // The pages split the elements and the characters without gaps or overlaps.
    int item = 0, chr = 0;
    for (int p = 0; p < layout->GetPageRecordCount(); ++p) {
      const tagTextPage* page = layout->GetPage(p);
      EXPECT_EQ(page->firstItem, item);
      EXPECT_EQ(page->firstChar, chr);
      int chars = 0;
      for (int i = page->firstItem; i <= page->lastItem; ++i) chars += layout->GetItem(i)->GetCharCount();
      EXPECT_EQ(page->lastChar - page->firstChar + 1, chars);
      item = page->lastItem + 1;
      chr = page->lastChar + 1;
    }
    EXPECT_EQ(item, static_cast<int>(items.size()));
    // On a page in the middle, every screen's position leads back to a position that stays put.
    layout->ShowPage(layout->GetPageRecordCount() / 2);
    int screens = 0;
    do {
      const int before = layout->GetWindowTop();
      const int pos = layout->GetPosition();
      const tagTextPage* page = layout->GetPage(layout->GetPageIndex());
      EXPECT_GE(pos, page->firstChar);
      EXPECT_LE(pos, std::max(page->firstChar, page->lastChar));
      layout->GoToPosition(pos);
      const int again = layout->GetPosition();
      layout->GoToPosition(again);
      EXPECT_EQ(layout->GetPosition(), again);
      layout->OnScrollPercent(0);
      while (layout->GetWindowTop() < before && layout->NextScreen() == EResult_Handled) {
      }
    } while (++screens < 40 && layout->NextScreen() == EResult_Handled);
  }
}

TEST(ChapterPartsTest, PositionsMapToPartsAndBack) {
  const int counts[] = {1000, 2000, 1500};
  struct Row {
    int position, part, offset;
  } rows[] = {{0, 0, 0}, {999, 0, 999}, {1000, 1, 0}, {2999, 1, 1999}, {3000, 2, 0}, {4500, 2, 1500}, {9999, 2, 6999}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.position);
    int offset = -1;
    EXPECT_EQ(PartOfPosition(counts, 3, r.position, &offset), r.part);
    EXPECT_EQ(offset, r.offset);
    EXPECT_EQ(ChapterPosition(counts, 3, r.part, r.offset, 4500), std::min(r.position, 4500));
  }
  int offset = -1;
  EXPECT_EQ(PartOfPosition(counts, 0, 777, &offset), 0);  // a chapter without parts
  EXPECT_EQ(offset, 777);
  EXPECT_EQ(ChapterPosition(counts, 3, 2, 5000, 4500), 4500);
}

}  // namespace
