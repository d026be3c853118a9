// Text layout and drawing of the host with the box font: with boxes one pixel wide and one pixel high
// every pixel row of the canvas is one line of text and every column one code unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text_render.h"
#include "text_canvas.h"

namespace {

// The box font is switched on by a process-wide call, so it has to be set before a test creates
// its font and put back afterwards; a test left with it on would change what later fonts are made
// of.
class BoxText : public ::testing::Test {
 protected:
  void SetUp() override { host::UseBoxFont(1); }
  void TearDown() override { host::UseBoxFont(0); }
};

// The expected ink is in the form TextCanvas::Ink() returns: trailing dots and trailing blank rows
// are trimmed, so an empty string is needed only for a blank row above some ink, and blanks at a
// line's end cannot be seen.
struct LayoutCase {
  const char* name;
  const char16_t* text;
  uint32_t format;
  host::TextRect box;
  std::vector<std::string> ink;
};

TEST_F(BoxText, LaysOutLinesAsTheFormatAsks) {
  // These are GDI DrawText format bits. All three expand tabs and take '&' literally; 0x2850 adds
  // word break and the edit control rule, 0x865 adds single line with centring both ways.
  const uint32_t plain = 0x840, wrap = 0x2850, centre = 0x865;
  // Two cases traced: in a box three wide the comma of "王王王，王" would open the second row, so the 王
  // before it moves down too, giving two and then three. Centred "ab" in a 10 by 5 box starts at
  // column (10 - 2) / 2 = 4 and row (5 - 1) / 2 = 2.
  const LayoutCase cases[] = {
      {"one line", u"ab cd", plain, {0, 0, 20, 8}, {"##.##"}},
      {"hard breaks LF CRLF CR", u"ab\ncd\r\nef\rg", plain, {0, 0, 20, 8}, {"##", "##", "##", "#"}},
      {"empty line between breaks", u"ab\n\ncd", wrap, {0, 0, 20, 8}, {"##", "", "##"}},
      {"words wrap at spaces", u"abc def gh", wrap, {0, 0, 5, 8}, {"###", "###", "##"}},
      {"spaces at a break are dropped", u"ab   cd", wrap, {0, 0, 3, 8}, {"##", "##"}},
      {"a word is kept whole when it fits", u"ab cdef", wrap, {0, 0, 4, 8}, {"##", "####"}},
      {"CJK breaks between characters", u"王王王王王王王", wrap, {0, 0, 3, 8}, {"###", "###", "#"}},
      {"no line starts with a comma", u"王王王，王", wrap, {0, 0, 3, 8}, {"##", "###"}},
      {"no line ends with an opening bracket", u"王王《王", wrap, {0, 0, 3, 8}, {"##", "##"}},
      {"overlong word breaks at the overflow", u"abcdefgh", wrap, {0, 0, 3, 8}, {"###", "###", "##"}},
      {"plain text does not wrap", u"abcdefgh", plain, {0, 0, 3, 8}, {"###"}},
      {"centred single line", u"ab", centre, {0, 0, 10, 5}, {"", "", "....##"}},
      {"single line ignores line breaks", u"a\nb", centre, {0, 0, 10, 1}, {"....##"}},
      {"tabs expand to eight average widths", u"a\tb", plain, {0, 0, 20, 8}, {"#.......#"}},
      {"box clips and offsets", u"abcdef", plain, {2, 1, 5, 3}, {"", "..###"}},
      {"wrapped text starts at the box corner", u"ab cd", wrap, {3, 2, 6, 9}, {"", "", "...##", "...##"}},
      {"ideographic space is a break space", u"王王\u3000王王", wrap, {0, 0, 3, 8}, {"##", "##"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::TextFont* font = host::CreateTextFont(nullptr, 1, false, false);
    ASSERT_NE(font, nullptr);
    TextCanvas canvas(20, 8);
    // DrawText takes a writable rectangle, which it changes when measuring, so the constant table
    // entry is copied first.
    host::TextRect box = c.box;
    // Colour 0 is black on a canvas filled with 0xFF, so each drawn pixel counts as touched.
    host::DrawText(&canvas.bitmap, font, c.text, -1, &box, c.format, 0, nullptr);
    EXPECT_EQ(canvas.Ink(), c.ink);
    host::DeleteTextFont(font);
  }
}

TEST_F(BoxText, EditControlDropsAPartlyVisibleLastLine) {
  host::TextFont* font = host::CreateTextFont(nullptr, 2, false, false);  // cells two pixels high
  for (uint32_t format : {0x2850u, 0x840u}) {
    TextCanvas canvas(6, 8);
    host::TextRect box{0, 0, 5, 5};  // room for two lines and one row of a third
    host::DrawText(&canvas.bitmap, font, u"a\nb\nc", -1, &box, format, 0, nullptr);
    // Lines start at rows 0, 2 and 4 and the box ends at row 5. The edit control format leaves out
    // the third line, which would be cut, so 4 rows have ink; the plain format draws its upper row
    // as well, giving 5.
    const size_t rows = format == 0x2850u ? 4 : 5;
    EXPECT_EQ(canvas.Ink(), std::vector<std::string>(rows, "#")) << std::hex << format;
  }
  host::DeleteTextFont(font);
}

TEST_F(BoxText, CalcRectMeasuresWithoutDrawing) {
  host::TextFont* font = host::CreateTextFont(nullptr, 1, false, false);
  TextCanvas canvas(20, 8);
  host::TextRect box{2, 3, 7, 50};
  // The width to wrap in is 7 - 2 = 5, so "abc def" does not fit and three lines result. The
  // return value is the text height, and the box shrinks to the widest line, 3, rather than
  // keeping the width it was given.
  EXPECT_EQ(host::DrawText(&canvas.bitmap, font, u"abc def gh", -1, &box, 0x2850 | host::DT_CALCRECT, 0, nullptr), 3);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 2 + 3);
  EXPECT_EQ(box.bottom, 3 + 3);
  EXPECT_TRUE(canvas.Ink().empty());

  host::TextRect line{0, 0, 1, 1};
  // Measuring needs no surface. The tab moves from column 1 to column 8 and "bc" ends at 10; a
  // single line may widen the box past the one pixel it came with.
  host::DrawText(nullptr, font, u"a\tbc", -1, &line, 0x865 | host::DT_CALCRECT, 0, nullptr);
  EXPECT_EQ(line.right, 10);
  EXPECT_EQ(line.bottom, 1);

  // Empty text has no lines, so the height is 0 and the box collapses onto its left top corner.
  host::TextRect none{0, 0, 10, 10};
  EXPECT_EQ(host::DrawText(nullptr, font, u"", -1, &none, 0x2850 | host::DT_CALCRECT, 0, nullptr), 0);
  EXPECT_EQ(none.right, 0);
  EXPECT_EQ(none.bottom, 0);
  host::DeleteTextFont(font);
}

TEST_F(BoxText, ClipAndCountLimitTheText) {
  host::TextFont* font = host::CreateTextFont(nullptr, 1, false, false);
  TextCanvas canvas(20, 4);
  host::TextRect box{0, 0, 20, 4};
  host::TextRect clip{1, 0, 3, 4};
  host::DrawText(&canvas.bitmap, font, u"abcd", -1, &box, 0x840, 0, &clip);
  // The second text goes to row 2 of the same canvas, so one comparison checks both limits: the
  // clip leaves columns 1 and 2 of the first, the count of 3 drops the last character of the
  // second.
  host::TextRect box2{0, 2, 20, 4};
  host::DrawText(&canvas.bitmap, font, u"abcd", 3, &box2, 0x840, 0, nullptr);
  EXPECT_EQ(canvas.Ink(), (std::vector<std::string>{".##", "", "###"}));
  host::DeleteTextFont(font);
}

// The journal records where each drawn text shows: its lines' extent inside box and clip; texts that
// show nowhere and measurings are left out.
TEST_F(BoxText, JournalRecordsWhereTextsShow) {
  host::TextFont* font = host::CreateTextFont(nullptr, 1, false, false);
  TextCanvas canvas(20, 8);
  host::StartTextJournal();
  host::TextRect centred{0, 0, 10, 2};
  host::DrawText(&canvas.bitmap, font, u"ab", -1, &centred, 0x865, 0, nullptr);
  host::TextRect box{0, 4, 20, 8};
  host::TextRect clip{2, 0, 20, 5};
  // The line covers columns 0 to 4 and row 4; cut by the clip, which starts at column 2, it is
  // recorded as 2, 4, 4, 5.
  host::DrawText(&canvas.bitmap, font, u"abcd", -1, &box, 0x840, 0, &clip);
  host::TextRect hidden{0, 0, 20, 8}, outside{30, 0, 40, 8};
  host::DrawText(&canvas.bitmap, font, u"xy", -1, &hidden, 0x840 | host::DT_CALCRECT, 0, nullptr);
  host::DrawText(&canvas.bitmap, font, u"zz", -1, &outside, 0x840, 0, nullptr);
  std::vector<host::DrawnText> drawn = host::StopTextJournal();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, u"ab");
  EXPECT_EQ(drawn[0].surface, &canvas.bitmap);
  EXPECT_EQ((std::vector<int>{drawn[0].visible.left, drawn[0].visible.top, drawn[0].visible.right, drawn[0].visible.bottom}),
            (std::vector<int>{4, 0, 6, 1}));
  EXPECT_EQ((std::vector<int>{drawn[1].visible.left, drawn[1].visible.top, drawn[1].visible.right, drawn[1].visible.bottom}),
            (std::vector<int>{2, 4, 4, 5}));
  host::DrawText(&canvas.bitmap, font, u"ab", -1, &centred, 0x865, 0, nullptr);
  EXPECT_TRUE(host::StopTextJournal().empty());  // off again
  host::DeleteTextFont(font);
}

// A text drawn twice at one place counts once (the later drawing is kept, in drawing order); the same
// text elsewhere or on another surface is another place.
TEST_F(BoxText, JournalKeepsOnePlaceOfARepeatedText) {
  host::TextFont* font = host::CreateTextFont(nullptr, 1, false, false);
  TextCanvas canvas(20, 8), other(20, 8);
  host::StartTextJournal();
  host::TextRect first{0, 0, 20, 2}, second{0, 4, 20, 6};
  const std::pair<const host::TextSurface*, host::TextRect> draws[] = {
      {&canvas.bitmap, first}, {&canvas.bitmap, second}, {&other.bitmap, first}, {&canvas.bitmap, first}};
  // Each pair is taken by value because DrawText needs a rectangle it may write to.
  for (auto d : draws) host::DrawText(d.first, font, u"ab", -1, &d.second, 0x840, 0, nullptr);
  host::DrawText(&canvas.bitmap, font, u"cd", -1, &first, 0x840, 0, nullptr);
  std::vector<host::DrawnText> drawn = host::StopTextJournal();
  ASSERT_EQ(drawn.size(), 5u);
  // The journal itself keeps all five drawings; the repeats go only here, in place. The first
  // drawing is dropped in favour of the fourth, so the list now starts with the one at row 4. "cd"
  // stays although it shares that place, since its text differs.
  host::DropRepeatedTexts(&drawn);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].visible.top, 4);
  EXPECT_EQ(drawn[1].surface, &other.bitmap);
  EXPECT_EQ(drawn[2].surface, &canvas.bitmap);
  EXPECT_EQ(drawn[2].visible.top, 0);
  EXPECT_EQ(drawn[3].text, u"cd");
  host::DeleteTextFont(font);
}

TEST_F(BoxText, MeasuresCodeUnits) {
  // The height of 12 changes the cell height only; each code unit still advances one pixel, so a
  // surrogate pair measures 2.
  host::TextFont* font = host::CreateTextFont(nullptr, 12, false, false);
  EXPECT_EQ(host::MeasureText(font, u"ab王", -1), 3);
  EXPECT_EQ(host::MeasureText(font, u"ab王", 2), 2);
  EXPECT_EQ(host::MeasureText(font, u"a\r\n\tb", -1), 2);  // control characters take no room
  EXPECT_EQ(host::MeasureText(font, u"\U00020000", -1), 2);
  const host::TextMetrics m = host::GetTextFontMetrics(font);
  EXPECT_EQ(m.height, 12);
  EXPECT_EQ(m.ascent + m.descent, 12);
  EXPECT_EQ(host::TextFontLogicalHeight(font), 12);
  EXPECT_TRUE(host::IsBoxFont(font));
  host::DeleteTextFont(font);
}

TEST_F(BoxText, ColourIsReadInGdiOrder) {
  host::TextFont* font = host::CreateTextFont(nullptr, 1, false, false);
  TextCanvas c16(4, 1), c24(4, 1, 24);
  host::TextRect box{0, 0, 4, 1};
  // A GDI colour holds red in its lowest byte, so 0x0000FF is pure red; reading it as RGB would
  // give blue on both canvases.
  host::DrawText(&c16.bitmap, font, u"a", 1, &box, 0x840, 0x0000FF, nullptr);
  host::DrawText(&c24.bitmap, font, u"a", 1, &box, 0x840, 0x0000FF, nullptr);
  EXPECT_EQ(c16.Pixel16(0, 0), 0xF800);  // red on the RGB565 back buffer
  EXPECT_EQ(c24.bytes[0], 0x00);         // 24-bit pixels are blue, green, red
  EXPECT_EQ(c24.bytes[2], 0xFF);
  EXPECT_FALSE(c16.Touched(1, 0));
  host::DeleteTextFont(font);
}

}  // namespace
