// Keyword runs of search results: titles, authors and the three abstract lines, measured in a font of
// 8 pixels a character.
#include "pages/catalog/search/keyword_marking.h"

#include <gtest/gtest.h>

namespace {

const TTextMeasure kMeasure = [](const std::u16string& s) { return static_cast<int>(s.size()) * 8; };

// "m:text@x" for matched runs, "p:text@x" for plain ones.
std::string Show(const std::vector<tagKeywordRun>& runs) {
  std::string out;
  for (const auto& r : runs) {
    std::string text;
    for (char16_t c : r.text) text += c == u'\u2026' ? std::string("~") : std::string(1, static_cast<char>(c));
    out += (out.empty() ? "" : " ") + std::string(r.matched ? "m:" : "p:") + text + "@" + std::to_string(r.x);
  }
  return out;
}

tagAbstractLines Lines(std::u16string a, std::u16string b, std::u16string c, int more) {
  tagAbstractLines l;
  l.lines[0] = a;
  l.lines[1] = b;
  l.lines[2] = c;
  l.count = c.empty() ? (b.empty() ? (a.empty() ? 0 : 1) : 2) : 3;
  l.more = more;
  if (more) l.lines[2].back() = u'\u2026';
  return l;
}

}  // namespace

TEST(KeywordMarking, TitleAndAuthorSplitIntoNonOverlappingCaseSensitiveRuns) {
  struct Case {
    const char16_t* text;
    const char16_t* keyword;
    const char* runs;
  } cases[] = {
      {u"abcab", u"ab", "m:ab@0 p:c@16 m:ab@24"},
      {u"aaaa", u"aa", "m:aa@0 m:aa@16"},
      {u"abcab", u"AB", ""},          // letter case differs: not found
      {u"xyz", u"", ""},              // no keyword, no runs
      {u"abc", u"c", "p:ab@0 m:c@16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    EXPECT_EQ(c.runs, Show(MarkTitle(c.text, c.keyword, 1000, kMeasure)));
    EXPECT_EQ(c.runs, Show(MarkAuthor(c.text, c.keyword, kMeasure)));
  }
}

TEST(KeywordMarking, ATitleWiderThanTheRowIsShortenedRunByRunButAnAuthorIsNot) {
  // 40 pixels free: "ab" leaves 24, "cd" leaves 8, the rest becomes the ellipsis alone.
  EXPECT_EQ("p:ab@0 m:cd@16 p:~@32", Show(MarkTitle(u"abcdefghij", u"cd", 40, kMeasure)));
  EXPECT_EQ("p:ab@0 m:cd@16 p:efghij@32", Show(MarkAuthor(u"abcdefghij", u"cd", kMeasure)));
  EXPECT_EQ(u"abc\u2026", EllipsizeToWidth(u"abcdefgh", 32, kMeasure));
  EXPECT_EQ(u"abcdefgh", EllipsizeToWidth(u"abcdefgh", 0, kMeasure));
}

TEST(KeywordMarking, AbstractLines) {
  struct Case {
    const char* name;
    std::u16string description;
    tagAbstractLines lines;
    const char16_t* keyword;
    const char* line1;
    const char* line2;
    const char* line3;
  } cases[] = {
      {"occurrence running from line 1 into line 2", u"abcdeXYfghij", Lines(u"abcdeX", u"Yfghij", u"", 0), u"XY",
       "p:abcde@0 m:X@40", "m:Y@0 p:fghij@8", ""},
      {"occurrence running from line 2 into line 3", u"aaaabbbXYcc", Lines(u"aaaa", u"bbbX", u"Ycc", 0), u"XY", "",
       "p:bbb@0 m:X@24", "m:Y@0 p:cc@8"},
      {"two occurrences on line 3, text between and after once", u"aaaabbbbcKcKc",
       Lines(u"aaaa", u"bbbb", u"cKcKc", 0), u"K", "", "", "p:c@0 m:K@8 p:c@16 m:K@24 p:c@32"},
      {"occurrence ending on the ellipsis of a longer text", u"aaaabbbbccKKdddd",
       Lines(u"aaaa", u"bbbb", u"ccKK", 1), u"KK", "", "", "p:cc@0 m:K@16 p:~@24"},
      {"occurrence running past line 3", u"aaaabbbbcccKddd", Lines(u"aaaa", u"bbbb", u"cccK", 1), u"Kd", "", "",
       "p:ccc@0 p:~@24"},
      {"one-character keyword on the ellipsis", u"aaaabbbbcccKddd", Lines(u"aaaa", u"bbbb", u"cccK", 1), u"K", "",
       "", "p:ccc@0 p:~@24"},
      {"first occurrence beyond line 3: nothing", u"aaaabbbbccccKK", Lines(u"aaaa", u"bbbb", u"cccc", 1), u"KK", "",
       "", ""},
      {"occurrences on lines 1 and 3", u"aKaabbbbccKc", Lines(u"aKaa", u"bbbb", u"ccKc", 0), u"K", "p:a@0 m:K@8 p:aa@16",
       "", "p:cc@0 m:K@16 p:c@24"},
      // A layout that dropped a line break: the lines' own text is searched, marks stay on their letters.
      {"lines without the description's break", u"abc\ndeKf", Lines(u"abc", u"deKf", u"", 0), u"K", "",
       "p:de@0 m:K@16 p:f@24", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tagKeywordRun> runs[3];
    MarkAbstract(c.description, c.lines, c.keyword, 1000, kMeasure, runs);
    EXPECT_EQ(c.line1, Show(runs[0]));
    EXPECT_EQ(c.line2, Show(runs[1]));
    EXPECT_EQ(c.line3, Show(runs[2]));
  }
}

TEST(KeywordMarking, TheRestOfLineThreeIsShortenedToTheWidthLeft) {
  std::vector<tagKeywordRun> runs[3];
  // Line 3 "Kcccccc": after the keyword at x 0 the rest starts at x 8 and gets 40 - 8 = 32 pixels.
  MarkAbstract(u"aaaabbbbKcccccc", Lines(u"aaaa", u"bbbb", u"Kcccccc", 0), u"K", 40, kMeasure, runs);
  EXPECT_EQ("m:K@0 p:ccc~@8", Show(runs[2]));
}
