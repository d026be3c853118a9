// Line breaking (punctuation, numbers, Latin words, hard breaks, overwide characters) with exact
// character widths, the layout over the box font, and the text view's placement and scrolling.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ui/framework/font_cache.h"
#include "ui/framework/text_layout.h"
#include "ui/ui_test_support.h"

namespace {

// Ideographs and full-width punctuation 10 pixels wide, everything below U+0100 5 pixels.
class TableMeasure : public ITextMeasure {
 public:
  int calls = 0;
  int CharWidth(const char16_t* text, int index, int) override {
    ++calls;
    char16_t c = text[index];
    if (c == u'\r' || c == u'\n') return 0;
    return c < 0x100 ? 5 : 10;
  }
};

class LineCollector : public ITextLineSink {
 public:
  std::vector<std::u16string> lines;
  int stopAfter = -1;
  int AddLine(const tagTextLine& line, intptr_t, const tagBreakParams&) override {
    lines.emplace_back(line.pStart, line.nLength);
    return stopAfter < 0 || static_cast<int>(lines.size()) < stopAfter;
  }
};

std::vector<std::u16string> Break(const std::u16string& text, int width, int stopAfter = -1) {
  TableMeasure m;
  LineCollector sink;
  sink.stopAfter = stopAfter;
  BreakTextLinesWith(text.data(), static_cast<int>(text.size()), width, &m, &sink, 0);
  return sink.lines;
}

struct BreakCase {
  const char* name;
  std::u16string text;
  int width;
  std::vector<std::u16string> lines;
};

TEST(LineBreakerTest, RulesTable) {
  const std::vector<BreakCase> cases = {
      {"full stop never begins a line: the character before moves down", u"一二三四。五", 40, {u"一二三", u"四。五"}},
      {"opening mark never ends a line: it goes down with the one before", u"一二三《四》", 40, {u"一二", u"三《四》"}},
      {"closing quote at the break pulls the last ideograph down", u"一二三四”五", 40, {u"一二三", u"四”五"}},
      {"decimal number moves whole to the next line", u"价格是3.14元", 40, {u"价格是", u"3.14元"}},
      {"number split at a digit moves whole", u"共计12345个", 40, {u"共计", u"12345个"}},
      {"a number longer than the line is cut", u"1234567890", 20, {u"1234", u"5678", u"90"}},
      {"Latin word goes to the next line after its space", u"hello world foo", 60, {u"hello world ", u"foo"}},
      {"overlong Latin word starts its own line and is cut", u"ab abcdefghijkl", 40, {u"ab ", u"abcdefgh", u"ijkl"}},
      {"a blank that does not fit stays at the end of its line", u"abcdefgh ij", 40, {u"abcdefgh ", u"ij"}},
      {"a blank that does not fit before an ideograph starts the next line", u"abcdefgh 一", 40,
       {u"abcdefgh", u" 一"}},
      {"line feeds: empty line between, none at the end", u"ab\n\ncd\n", 100, {u"ab", u"", u"cd"}},
      {"CR LF is one break, a lone CR breaks too", u"ab\r\ncd\ref", 100, {u"ab", u"cd", u"ef"}},
      {"a character wider than the width gets a line of its own", u"一二", 4, {u"一", u"二"}},
      {"exact fit stays on the line", u"一二三四五", 40, {u"一二三四", u"五"}},
      {"no good position: the break stays", u"《《《《《", 40, {u"《《《《", u"《"}},
      {"sticky dash between ideographs", u"一二三—四", 40, {u"一二", u"三—四"}},
  };
  for (const BreakCase& c : cases) EXPECT_EQ(Break(c.text, c.width), c.lines) << c.name;
}

TEST(LineBreakerTest, SinkCanStopAndEmptyInputGivesNothing) {
  EXPECT_EQ(Break(u"一二三四五六七八九", 20, 2).size(), 2u);
  EXPECT_TRUE(Break(u"", 40).empty());
  EXPECT_TRUE(Break(u"\n", 40).size() == 1u);
}

// Random mixed texts at many widths: no line is wider than the width unless it holds one character
// (a blank left at its end does not count), the lines and breaks give back the whole text, and each
// character is measured about once.
TEST(LineBreakerTest, LinesNeverOverflowAndNothingIsLost) {
  const std::u16string alphabet = u"一二三四五六七八九十。，、《》“”（）—…abcdefgXYZ0123456789.-,!? \n";
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const int n = 1 + static_cast<int>(rng() % 120);
    for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
    const int width = 10 + static_cast<int>(rng() % 120);
    TableMeasure m;
    LineCollector sink;
    BreakTextLinesWith(text.data(), static_cast<int>(text.size()), width, &m, &sink, 0);
    std::u16string rebuilt;
    size_t pos = 0;
    for (const auto& line : sink.lines) {
      int w = 0;
      for (char16_t c : line) w += c < 0x100 ? 5 : 10;
      if (line.size() > 1 && line.back() == u' ') w -= 5;
      if (line.size() > 1) {
        EXPECT_LE(w, width) << "width " << width << " line " << line.size();
      }
      ASSERT_EQ(text.compare(pos, line.size(), line), 0);
      pos += line.size();
      rebuilt += line;
      if (pos < text.size() && text[pos] == u'\n') ++pos;
      else EXPECT_FALSE(line.empty()) << "an empty line without a line feed";
    }
    EXPECT_EQ(pos, text.size());
    EXPECT_LE(m.calls, 3 * n + 10);
  }
}

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    ASSERT_TRUE(frame.Start());
    font = GetCachedFont(16, 0, 0, nullptr);  // box glyphs 8 wide, 16 high
  }
  void TearDown() override { ReleaseCachedFont(font); }
  TestFrame frame;
  COrvoFont* font = nullptr;
};

TEST_F(TextViewTest, LayoutOverTheRealFontInterface) {
  CTextLayout layout;
  layout.SetFont(font);
  layout.SetWidth(40);  // five box glyphs
  layout.SetText(u"一二三四五六七。");
  ASSERT_EQ(layout.GetLineCount(), 2);
  EXPECT_EQ(std::u16string(layout.GetLine(0)->m_pText), u"一二三四五");
  EXPECT_EQ(std::u16string(layout.GetLine(1)->m_pText), u"六七。");
  layout.SetWidth(0);
  EXPECT_EQ(layout.GetLineCount(), 0);
}

TEST_F(TextViewTest, CentredTextAndScrollingToTheEnd) {
  CTextView* view = CTextView::Create(&frame, 1);
  ASSERT_NE(view, nullptr);
  view->SetPosition(20, 40);
  view->SetSize(100, 100);
  view->SetAlignment(3);
  view->SetFrame(0);
  // 12 characters of 8 px over 96 px (100 - 4 for the bar): one line, centred both ways.
  int h = view->SetText(u"一二三四五六七八九十一二", font, 0x000000, 0);
  EXPECT_EQ(h, 16);
  EXPECT_FALSE(view->GetScrollBar()->IsVisible());
  view->Paint();
  // line height 18 (16 + gap 2): y = 40 + (100 - 18) / 2 = 81; x = 20 + (100 - 96) / 2 = 22
  EXPECT_EQ(frame.Pixel(23, 82), 0x0000);
  EXPECT_EQ(frame.Pixel(23, 78), 0xFFFF);

  // Ten lines (180 - 2 = 178 high) in a 100-high view: the bar shows; 100 percent puts the last line
  // at the bottom.
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += u"一二\n";
  h = view->SetText(text.c_str(), font, 0x000000, 0);
  EXPECT_EQ(h, 178);
  ASSERT_TRUE(view->GetScrollBar()->IsVisible());
  EXPECT_EQ(view->OnScroll(100), 100);
  EXPECT_EQ(view->GetScrollOffset(), -78);
  std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFFFF);
  view->Paint();
  // the last line ends at 40 + 100 = 140, centred at 20 + (100 - 4 - 16) / 2 = 60
  EXPECT_EQ(frame.Pixel(61, 139), 0x0000);
  EXPECT_EQ(frame.Pixel(61, 141), 0xFFFF);
  delete view;
}

// Empty lines take their line in the height as in the drawing, so the last line of a text with blank
// lines can be scrolled to.
TEST_F(TextViewTest, BlankLinesCountInTheHeightAndTheLastLineIsReachable) {
  CTextView* view = CTextView::Create(&frame, 1);
  ASSERT_NE(view, nullptr);
  view->SetPosition(20, 40);
  view->SetSize(100, 50);
  view->SetFrame(0);
  // Seven lines, five of them empty: 7 x 18 - 2 = 124 high in a 50-high view.
  EXPECT_EQ(view->SetText(u"一\n\n\n\n\n\n二", font, 0x000000, 0), 124);
  ASSERT_TRUE(view->GetScrollBar()->IsVisible());
  EXPECT_EQ(view->OnScroll(100), 50);
  std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFFFF);
  view->Paint();
  // "二" is the last 16 rows of the view: 74 to 89, at the left margin.
  EXPECT_EQ(frame.Pixel(21, 88), 0x0000);
  EXPECT_EQ(frame.Pixel(21, 72), 0xFFFF);
  delete view;
}

TEST_F(TextViewTest, ZeroHeightBarReportsTheTop) {
  CScrollBar* bar = CScrollBar::Create(&frame);
  ASSERT_NE(bar, nullptr);
  bar->SetMargins(1, 5, 1, 5);
  bar->SetHeight(10);  // nothing between the margins
  EXPECT_EQ(bar->GetOffsetPercent(), 0);
  delete bar;
}

}  // namespace
