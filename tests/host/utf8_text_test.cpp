// The one UTF-8 <-> UTF-16 converter: its new[] form (URL encoding, cache names, XML loading) and its
// string form (everything else) give the same text for good and malformed input.
#include <gtest/gtest.h>

#include <string>

#include "host/text.h"

namespace {

std::u16string FromUtf8(const std::string& in) {
  size_t n = 0;
  char16_t* w = host::NewUtf16FromUtf8(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &n);
  std::u16string r(w, n);
  EXPECT_EQ(w[n], 0);
  delete[] w;
  return r;
}

TEST(Utf8Text, DecodesAndReplacesMalformedSequences) {
  struct Case { std::string in; std::u16string out; } cases[] = {
      {"plain ascii text longer than sixteen bytes", u"plain ascii text longer than sixteen bytes"},
      {"0123456789abcdef\xE4\xB8\xAD" "0123456789abcdef", u"0123456789abcdef中0123456789abcdef"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong forms are refused
      {"\xED\xA0\x80", u"\uFFFD"},                // encoded surrogate
      {"\xE4\xB8", u"\uFFFD"},                    // cut at the end
      {"\xE4(x", u"\uFFFD(x"},                    // continuation missing
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(host::Utf8ToUtf16(c.in), c.out) << c.in;
  }
}

TEST(Utf8Text, EncodesPairsAndLoneSurrogates) {
  const char16_t text[] = u"A中\U0001F600\xD800z";
  size_t n = 0;
  char* s = host::NewUtf8FromUtf16(text, 6, &n);
  EXPECT_EQ(std::string(s, n), "A\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBDz");
  delete[] s;
  EXPECT_EQ(host::Utf16ToUtf8(text, 6), "A\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBDz");
}

}  // namespace
