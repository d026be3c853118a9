// UTF-16 helpers, UTF-8 and code page 936 conversion, and the bounded wide formatter.
#include "host/text.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(TextTest, FormatterFollowsWidePrintfMeaning) {
  struct Case {
    std::u16string expect;
    int result;
    char16_t buffer[64];
  };
  auto run = [](size_t capacity, const char16_t* format, auto... args) {
    Case c{};
    for (char16_t& ch : c.buffer) ch = u'#';
    c.result = FormatUtf16(c.buffer, capacity, format, args...);
    c.expect = c.buffer;
    return c;
  };
  struct Row {
    Case got;
    std::u16string text;
    int result;
  } rows[] = {
      {run(64, u"%s/%S", u"宽", "narrow"), u"宽/narrow", 8},
      {run(64, u"%ls|%hs", u"w", "n"), u"w|n", 3},
      {run(64, u"%d %i %u", -42, 7, 4000000000u), u"-42 7 4000000000", 16},
      {run(64, u"%x %X %08X", 0xbeefu, 0xbeefu, 0x1fu), u"beef BEEF 0000001F", 18},
      {run(64, u"[%5d][%-5d][%05d]", 42, 42, -42), u"[   42][42   ][-0042]", 21},
      {run(64, u"[%3s][%-3s][%.2s]", u"a", u"b", u"xyz"), u"[  a][b  ][xy]", 14},
      {run(64, u"%c%c%%", u'中', u'!'), u"中!%", 3},
      {run(64, u"%*d|%.*s", 4, 7, 1, u"ab"), u"   7|a", 6},
      {run(64, u"%I64d %lld", (long long)-5000000000LL, 1LL << 40), u"-5000000000 1099511627776", 25},
      {run(64, u"%s", static_cast<const char16_t*>(nullptr)), u"(null)", 6},
      {run(64, u"%q%"), u"%q", 2},
      // Bounded: capacity counts the terminator; cut output returns -1.
      {run(6, u"%s", u"abcdefgh"), u"abcde", -1},
      {run(6, u"%d", 12345), u"12345", 5},
      {run(1, u"x"), u"", -1},
      {run(3, u"%08d", 5), u"00", -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.got.expect, r.text);
    EXPECT_EQ(r.got.result, r.result) << std::string(r.text.begin(), r.text.end());
  }
  // Nothing is written past the capacity.
  Case c = run(4, u"%s", u"abcdefgh");
  EXPECT_EQ(c.buffer[3], 0);
  EXPECT_EQ(c.buffer[4], u'#');
  EXPECT_EQ(FormatUtf16(c.buffer, 0, u"x"), -1);
  EXPECT_EQ(c.buffer[0], u'a');
}

TEST(TextTest, Utf16HelpersAreBoundedAndNullSafe) {
  char16_t buf[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(Utf16Copy(buf, 3, u"abcdef"), 2u);
  EXPECT_EQ(std::u16string(buf), u"ab");
  EXPECT_EQ(buf[3], u'#');
  EXPECT_EQ(Utf16Copy(buf, 4, nullptr), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(Utf16Length(nullptr), 0u);
  EXPECT_EQ(Utf16Length(u"书苑"), 2u);
  EXPECT_LT(Utf16Compare(u"abc", u"abd"), 0);
  EXPECT_GT(Utf16Compare(u"abc", u"ab"), 0);
  EXPECT_LT(Utf16Compare(nullptr, u""), 0);
  EXPECT_NE(Utf16Compare(u"More.PNG", u"more.png"), 0);
  EXPECT_EQ(Utf16CompareNoCase(u"More.PNG", u"more.png"), 0);
  EXPECT_LT(Utf16CompareNoCase(u"a", u"B"), 0);
}

TEST(TextTest, Utf8ConversionRoundTripsAndReplacesBrokenInput) {
  std::u16string text = u"掌上书苑 A\U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(text), "掌上书苑 A\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16(std::string("a\xE4\xB8")), u"a\uFFFD");     // cut short
  EXPECT_EQ(Utf8ToUtf16(std::string("\xC0\xAF")), u"\uFFFD\uFFFD");  // overlong: C0 never leads
  EXPECT_EQ(Utf8ToUtf16(std::string("\xFF" "b")), u"\uFFFDb");
  const char16_t lone[] = {u'x', 0xD800, u'y'};
  EXPECT_EQ(Utf16ToUtf8(lone, 3), "x\xEF\xBF\xBDy");
}

// Long inputs go through the sixteen-byte paths. Built from pieces that each convert on their own
// (a broken fragment is always followed by ASCII, which ends it), the whole must convert to the
// pieces' conversions in a row, at every offset against the block edges.
TEST(TextTest, Utf8ConversionOfLongMixedInputMatchesPieceByPiece) {
  const char* const pieces[] = {"a",        " ",        "word ",     "\xC3\xA9",     "\xE4\xB8\xAD", "\xEE\x80\x80",
                                "\xE0\xA4\x80", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xE4\xB8x",  "\x80y",      "\xC0\xAFz",
                                "\xED\xA0\x80w", "\xF4\x90\x80\x80v", "\xFFu",  "\xE1\x80t",  "\xC2s",      "\xEF\xBF\xBF"};
  uint32_t seed = 99;
  for (int round = 0; round < 3000; ++round) {
    std::string whole;
    std::u16string expect;
    int n = static_cast<int>(round % 60);
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Mostly long runs of one kind, so that whole blocks of ASCII or of CJK text occur.
      const char* piece = pieces[(seed >> 8) % (round % 3 == 0 ? 6 : sizeof pieces / sizeof pieces[0])];
      int repeat = 1 + static_cast<int>((seed >> 20) % 8);
      for (int r = 0; r < repeat; ++r) {
        whole += piece;
        expect += Utf8ToUtf16(std::string(piece));
      }
    }
    ASSERT_EQ(Utf8ToUtf16(whole), expect) << round;
    ASSERT_EQ(Utf8ToUtf16Length(reinterpret_cast<const unsigned char*>(whole.data()), whole.size()), expect.size());
  }
}

TEST(TextTest, CodePage936RoundTrip) {
  std::u16string text = u"掌上书苑 abc 第1章€";
  std::string gbk;
  ASSERT_TRUE(Utf16ToCp936(text.data(), text.size(), &gbk));
  EXPECT_EQ(gbk.substr(0, 4), "\xD5\xC6\xC9\xCF");  // 掌上
  std::u16string back;
  ASSERT_TRUE(Cp936ToUtf16(gbk.data(), gbk.size(), &back));
  EXPECT_EQ(back, text);
  // A lead byte without its trail byte does not convert.
  EXPECT_FALSE(Cp936ToUtf16("ab\xD5", 3, &back));
  EXPECT_EQ(back, u"ab");
  // A character outside the code page does not convert either.
  std::u16string emoji = u"\U0001F600";
  EXPECT_FALSE(Utf16ToCp936(emoji.data(), emoji.size(), &gbk));
  // In replace mode the fault is marked and the rest still converts.
  ASSERT_TRUE(Cp936ToUtf16("a\xFF\xD5\xC6" "b\xD5", 6, &back, true));
  EXPECT_EQ(back, u"a\uFFFD掌b\uFFFD");
  std::u16string mixed = u"x\U0001F600上";
  ASSERT_TRUE(Utf16ToCp936(mixed.data(), mixed.size(), &gbk, true));
  EXPECT_EQ(gbk, "x??\xC9\xCF");
  // Plain ASCII, a NUL among it, is the same both ways.
  const std::string plain("a\\b.jp2\0~", 9);
  ASSERT_TRUE(Cp936ToUtf16(plain.data(), plain.size(), &back));
  EXPECT_EQ(back, std::u16string(u"a\\b.jp2\0~", 9));
  ASSERT_TRUE(Utf16ToCp936(back.data(), back.size(), &gbk));
  EXPECT_EQ(gbk, plain);
}

}  // namespace
}  // namespace host
