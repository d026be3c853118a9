// Base64, hexadecimal and URL encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/codecs.h"

namespace {

// Runs the Base64, hexadecimal and URL codecs over tables of inputs and compares both the output
// and the return values. The Base64 and most hexadecimal buffers are filled with a marker
// beforehand, so a write past the reported result shows up as a changed marker. Encode serves the
// first table: it turns a negative return into text such as "error -1", which lets one expected
// string cover results and failures alike. Its buffer has 64 characters, so a case must encode to
// fewer than 64 to leave room for the marker check.
std::string Encode(const std::string& in, int capacity = 64) {
  char out[64];
  std::memset(out, '#', sizeof out);
  CBase64 b64;
  int n = b64.Encode(reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()), out, capacity);
  if (n < 0) return "error " + std::to_string(n);
  EXPECT_EQ(out[n], '#');  // no terminator, nothing past the result
  return std::string(out, static_cast<size_t>(n));
}

// Three bytes become four characters, and only whole groups are written: "abcdef" needs 8, so a
// capacity of 7 yields just the first 4. Too small a capacity gives an empty result, while empty
// input or capacity 0 is an error. The explicit length 3 keeps the trailing zero byte in the
// input.
TEST(Base64, Encode) {
  struct Case { std::string in; int capacity; std::string out; } cases[] = {
      {"abc", 64, "YWJj"},
      {"ab", 64, "YWI="},
      {"a", 64, "YQ=="},
      {"hello world", 64, "aGVsbG8gd29ybGQ="},
      {std::string("\xFF\xFE\x00", 3), 64, "//4A"},
      {"abcdef", 7, "YWJj"},  // the second group does not fit whole
      {"abc", 3, ""},
      {"", 64, "error -1"},
      {"abc", 0, "error -1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.in, c.capacity), c.out) << c.in;
}

// In "QR" the R has value 17, binary 010001; its low four bits, 0001, become the top half of the
// second byte, giving 0x10. A line break, space or "-" fails the whole call with -2, even after a
// good group.
TEST(Base64, Decode) {
  struct Case { const char* in; int capacity; int result; std::string out; } cases[] = {
      {"YWJj", 16, 3, "abc"},
      {"YWI=", 16, 2, "ab"},
      {"YQ==", 16, 1, "a"},
      {"aGVsbG8gd29ybGQ=", 16, 11, "hello world"},
      {"QQ", 16, 3, std::string("A\0\0", 3)},     // a last group without padding yields three bytes
      {"QR", 16, 3, std::string("A\x10\0", 3)},   // whose second byte keeps the low bits of "R"
      {"YWJjZGVm", 4, 4, "abcd"},                 // stops at the capacity
      {"YWJj\nZGVm", 16, -2, ""},
      {"YW J", 16, -2, ""},
      {"YW-J", 16, -2, ""},
      {"", 16, -1, ""},
  };
  for (const Case& c : cases) {
    unsigned char out[32];
    std::memset(out, '#', sizeof out);
    CBase64 b64;
    int n = b64.Decode(c.in, static_cast<int>(std::strlen(c.in)), out, c.capacity);
    EXPECT_EQ(n, c.result) << c.in;
    // A negative result must not reach the cast to size_t, where it would become a huge length.
    if (n > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.out) << c.in;
    }
    // The capacities in the table stay below the 32 bytes of the array, so this index is valid.
    EXPECT_EQ(out[c.capacity], '#') << c.in;  // never past the capacity
  }
  CBase64 b64;
  // Only the characters are checked, not their arrangement: "=" passes even in the middle.
  EXPECT_EQ(b64.IsValid("Ab+/=9", 6), 1);
  EXPECT_EQ(b64.IsValid("Ab c", 4), 0);
  EXPECT_EQ(b64.IsValid(nullptr, 4), 0);
}

TEST(Hex, WordsBytesAndEncoding) {
  // Four digits make one word, and length -1 reads up to the terminator. The v1 column tells a
  // written 0 from an untouched 0xEEEE: no 0 follows when count is used up.
  struct WordsCase { const char16_t* text; int length; int count; int result; unsigned short v0, v1; } words[] = {
      {u"4E2D", -1, 1, 1, 0x4E2D, 0xEEEE},
      {u"4e2d0041", -1, 4, 2, 0x4E2D, 0x0041},  // fewer than count: a 0 follows (checked below)
      {u"41", -1, 1, 1, 0x41, 0xEEEE},
      {u"41", -1, 2, 1, 0x41, 0},
      {u"41B", -1, 2, 0, 0, 0xEEEE},
      {u"1F600", 4, 1, 1, 0x1F60, 0xEEEE},
  };
  for (const WordsCase& c : words) {
    unsigned short v[4] = {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE};
    EXPECT_EQ(HexToWords(v, c.count, c.text, c.length), c.result);
    EXPECT_EQ(v[0], c.v0);
    EXPECT_EQ(v[1], c.v1);
  }
  unsigned short v[4] = {1, 1, 1, 1};
  EXPECT_EQ(HexToWords(v, 4, u"4e2d0041", -1), 2);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(HexToWords(v, 1, nullptr, -1), 0);

  unsigned char bytes[18];
  std::memset(bytes, 0xEE, sizeof bytes);
  // The text holds 18 bytes, but conversion stops at 16 and then writes a 0 at index 16, so the
  // buffer needs one byte more than the count.
  EXPECT_EQ(HexToBytes(bytes, 16, "000102030405060708090a0B0c0D0e0F1011", -1), 16);
  EXPECT_EQ(bytes[15], 0x0F);
  EXPECT_EQ(bytes[16], 0);
  EXPECT_EQ(bytes[17], 0xEE);

  const unsigned char in[] = {0x35, 0x24, 0x41, 0xC2};
  char hex[9];
  std::memset(hex, '#', sizeof hex);
  EXPECT_EQ(HexEncode(in, 4, hex, 9), 8);
  EXPECT_STREQ(hex, "352441C2");
  std::memset(hex, '#', sizeof hex);
  EXPECT_EQ(HexEncode(in, 4, hex, 8), 0);  // 2 x count must be smaller than the capacity
  EXPECT_EQ(hex[0], '#');
  // A character that is no digit gives 0, the same as '0', so the value alone cannot reveal bad
  // input.
  EXPECT_EQ(HexDigitValue('g'), 0);
  EXPECT_EQ(HexDigitValue('f'), 15);
}

// The last input is a surrogate pair, which has to be joined into one code point before it becomes
// four UTF-8 bytes. The result is an array the caller releases with delete[]; null and empty input
// both give null.
TEST(UrlEncode, Utf8PercentEncoding) {
  struct Case { const char16_t* in; const char* out; } cases[] = {
      {u"a b", "a+b"},
      {u"~", "%7E"},
      {u"中", "%E4%B8%AD"},
      {u"Az09!()*-._", "Az09!()*-._"},
      {u"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
      {u"\U0001F600", "%F0%9F%98%80"},
  };
  for (const Case& c : cases) {
    char* s = UrlEncode(c.in);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.out);
    delete[] s;
  }
  EXPECT_EQ(UrlEncode(u""), nullptr);
  EXPECT_EQ(UrlEncode(nullptr), nullptr);
}

}  // namespace
