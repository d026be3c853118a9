// Text services of the platform layer: UTF-8 and the system code page both ways, hexadecimal
// parsing, counted duplicates and bounded copies.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/pal.h"
#include "platform/pal_runtime.h"

namespace {

std::u16string FromUtf8(const std::string& s, int count = -2) {
  char16_t* w = nullptr;
  int n = -1;
  if (!PalUtf8ToWide(s.data(), count == -2 ? static_cast<int>(s.size()) : count, &w, &n)) return u"<fail>";
  std::u16string out(w, static_cast<size_t>(n));
  EXPECT_EQ(w[n], 0);
  delete[] w;
  return out;
}

}  // namespace

TEST(PalText, Utf8BothWays) {
  const std::u16string text = u"掌上书苑 abc \U0001F600";
  char* bytes = nullptr;
  int n = 0;
  ASSERT_EQ(PalWideToUtf8(text.c_str(), -1, &bytes, &n), 1);
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(n)), "掌上书苑 abc \xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8(std::string(bytes, static_cast<size_t>(n))), text);
  delete[] bytes;

  EXPECT_EQ(FromUtf8("abc", -1), u"abc");
  EXPECT_EQ(FromUtf8("abcdef", 2), u"ab");
  EXPECT_EQ(FromUtf8(""), u"<fail>");  // nothing converts
  // Broken input: each maximal bad subpart gives one U+FFFD, the rest survives.
  EXPECT_EQ(FromUtf8("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(FromUtf8("a\xE4\xB8"), u"a\uFFFD");
  EXPECT_EQ(FromUtf8("\xC0\xAF" "x"), u"\uFFFD\uFFFDx");    // overlong '/': C0 never leads
  EXPECT_EQ(FromUtf8("\xED\xA0\x80" "x"), u"\uFFFDx");      // encoded surrogate
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  ASSERT_EQ(PalWideToUtf8(lone, -1, &bytes, &n), 1);
  EXPECT_EQ(std::string(bytes), "a\xEF\xBF\xBD" "b");
  delete[] bytes;
}

TEST(PalText, SystemCodePageRoundTrip) {
  const std::u16string text = u"中文abc，书苑";
  char* bytes = nullptr;
  int n = 0;
  ASSERT_EQ(PalWideToAnsi(text.c_str(), -1, &bytes, &n), 1);
  EXPECT_EQ(std::string(bytes, 4), "\xD6\xD0\xCE\xC4");  // 中文 in the Chinese code page
  EXPECT_EQ(n, 13);
  char16_t* back = nullptr;
  int m = 0;
  ASSERT_EQ(PalAnsiToWide(bytes, n, &back, &m), 1);
  EXPECT_EQ(std::u16string(back, static_cast<size_t>(m)), text);
  delete[] back;
  delete[] bytes;
  // Characters the code page lacks become '?'; broken bytes become U+FFFD.
  ASSERT_EQ(PalWideToAnsi(u"a\u0E01b", -1, &bytes, &n), 1);
  EXPECT_EQ(std::string(bytes), "a?b");
  delete[] bytes;
  ASSERT_EQ(PalAnsiToWide("x\xFF", -1, &back, &m), 1);
  EXPECT_EQ(back[0], u'x');
  delete[] back;
  EXPECT_EQ(PalAnsiToWide("", -1, &back, &m), 0);
}

TEST(PalText, ParseHex) {
  struct { const char16_t* in; int out; } cases[] = {
      {u"1f", 31}, {u"0x1F", 31}, {u"0XaB", 171}, {u"12g4", 18}, {u"", 0}, {u"x12", 0}, {u"7FFFFFFF", INT_MAX}};
  for (auto& c : cases) EXPECT_EQ(PalParseHex(c.in), c.out);
  EXPECT_EQ(PalParseHex(nullptr), 0);
}

TEST(PalText, DupAndBoundedCopy) {
  auto dup = [](const char16_t* s, int n) {
    char16_t* d = PalWcsDupN(s, n);
    std::u16string r = d ? std::u16string(d) : u"<null>";
    delete[] d;
    return r;
  };
  EXPECT_EQ(dup(u"abcdef", 3), u"abc");
  EXPECT_EQ(dup(u"abcdef", 10), u"abcdef");
  EXPECT_EQ(dup(u"abcdef", -1), u"<null>");
  EXPECT_EQ(dup(u"", 3), u"<null>");
  EXPECT_EQ(dup(nullptr, 3), u"<null>");

  char dst[4] = {'.', '.', '.', '.'};
  PalCopyBounded(dst, 2, "abcdef", 6);
  EXPECT_EQ(std::string(dst, 4), "ab..");
  PalCopyBounded(dst, 4, "xy", 1);
  EXPECT_EQ(std::string(dst, 4), "xb..");
  EXPECT_EQ(PalAbs(-5), 5);
  EXPECT_EQ(PalAbs(INT_MIN), INT_MAX);
}

// Formatting into fixed buffers never writes past them and reports a cut result, so an over-long
// path built from outside ids is refused instead of silently shortened.
TEST(PalRuntime, BoundedFormattingAndCopies) {
  char16_t path[16];
  EXPECT_EQ(PalSwprintf(path, 16, u"%s\\%s_%d%s", u"\\rd", u"c7", 2, u".dat"), 12);
  EXPECT_EQ(std::u16string(path), u"\\rd\\c7_2.dat");
  char16_t guard[20];
  for (char16_t& c : guard) c = u'#';
  EXPECT_EQ(PalSwprintf(guard, 8, u"%s\\%s", u"\\readol", u"../../../../etc"), -1);
  EXPECT_EQ(guard[7], 0);
  EXPECT_EQ(guard[8], u'#');
  char narrow[6];
  EXPECT_EQ(PalSprintf(narrow, 6, "%d", 12345), 5);
  EXPECT_EQ(PalSprintf(narrow, 6, "%d", 123456), -1);

  char16_t buf[8];
  EXPECT_EQ(PalWcsCopy(buf, 8, u"abc"), 1);
  EXPECT_EQ(PalWcsCat(buf, 8, u"defg"), 1);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  EXPECT_EQ(PalWcsCat(buf, 8, u"h"), 0);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  EXPECT_EQ(PalWcsCopy(buf, 4, u"abcdef"), 0);
  EXPECT_EQ(std::u16string(buf), u"abc");

  EXPECT_EQ(PalWtoi(u"  -42x"), -42);
  EXPECT_EQ(PalWtoi(u"99999999999"), INT_MAX);
  EXPECT_EQ(PalWtoi(u"abc"), 0);
  EXPECT_EQ(PalItow(-305, buf, 8, 10), 1);
  EXPECT_EQ(std::u16string(buf), u"-305");
  EXPECT_EQ(PalItow(255, buf, 8, 16), 1);
  EXPECT_EQ(std::u16string(buf), u"ff");
  EXPECT_EQ(PalItow(1234567, buf, 4, 10), 0);
}
