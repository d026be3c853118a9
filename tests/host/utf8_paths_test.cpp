// The UTF-8 converter's faster paths (sixteen bytes, AVX2 and AVX-512 blocks) give exactly the units
// and the length count of the plain decoder, for good text and for every kind of malformed input,
// wherever it falls against the 16-, 32- and 64-byte blocks. Input and output sit in buffers of
// exactly their size, so the sanitizer build catches a read past the input or a write past the
// room the caller gives (one unit per input byte).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/text.h"

namespace {

struct Result {
  std::u16string units;
  size_t counted;
};

Result RunAt(int level, const std::string& in) {
  host::LimitUtf8PathsForTest(level);
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[in.size()]);
  std::copy(in.begin(), in.end(), bytes.get());
  std::unique_ptr<char16_t[]> out(new char16_t[in.size()]);
  const size_t n = host::Utf8ToUtf16(bytes.get(), in.size(), out.get());
  const size_t counted = host::Utf8ToUtf16Length(bytes.get(), in.size());
  host::LimitUtf8PathsForTest(3);
  return {std::u16string(out.get(), n), counted};
}

std::string Hex(const std::string& s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    r += digits[c >> 4];
    r += digits[c & 15];
    r += ' ';
  }
  return r;
}

class Utf8Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int level = 1; level <= 3; ++level) {
      if (host::LimitUtf8PathsForTest(level) == level) levels_.push_back(level);
    }
    host::LimitUtf8PathsForTest(3);
    if (levels_.size() < 3) std::printf("note: this processor runs only %zu of the vector paths\n", levels_.size());
  }
  void TearDown() override { host::LimitUtf8PathsForTest(3); }

  // Every path against the plain decoder; false (with the input reported) at the first difference.
  bool SameOnEveryPath(const std::string& in) {
    const Result plain = RunAt(0, in);
    EXPECT_EQ(plain.counted, plain.units.size()) << Hex(in);
    for (int level : levels_) {
      const Result r = RunAt(level, in);
      if (r.units != plain.units || r.counted != plain.counted) {
        ADD_FAILURE() << "path " << level << " differs on " << in.size() << " bytes: " << Hex(in);
        return false;
      }
    }
    return true;
  }

  std::vector<int> levels_;
};

// Text the faults are set into: runs of one kind of character, so that whole blocks of it occur.
const char* const kBackgrounds[] = {
    "The quick brown fox jumps over the lazy dog. ",
    "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xEF\xBC\x8C\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\xE3\x80\x82",
    "\xC3\xA9\xD0\xB4\xCE\xB1\xD7\x90",
    "ab\xE4\xB8\xAD" "1\xC3\xA9\xF0\x9F\x98\x80 \xE6\x96\x87",
};

// Good and bad sequences at the limits of each form.
const char* const kPieces[] = {
    "\x80", "\xBF",                          // lone continuation bytes
    "\xC0\x80", "\xC1\xBF",                  // overlong two-byte forms
    "\xE0\x80\x80", "\xE0\x9F\xBF",          // overlong three-byte forms
    "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",  // overlong four-byte forms
    "\xED\xA0\x80", "\xED\xBF\xBF",          // encoded surrogates
    "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",  // past U+10FFFF
    "\xF8\x88\x80\x80\x80", "\xFE", "\xFF",  // bytes that never lead
    "\xC3", "\xE4\xB8", "\xF0\x9F\x98",      // cut short
    "\xE4\xB8" "a", "\xF0\x9F" "\xE4\xB8\xAD",
    "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF",  // good limits
    "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",                          // four-byte
};

std::string Background(const char* unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

TEST_F(Utf8Paths, EachFaultAtEveryPlaceAroundTheBlockEdges) {
  for (const char* back : kBackgrounds) {
    const std::string text = Background(back, 200);
    for (const char* piece : kPieces) {
      for (size_t at = 0; at <= 140; ++at) {
        // Inside text (perhaps splitting one of its characters) and at the very end of the input.
        std::string inside = text.substr(0, at) + piece + text.substr(at, 70);
        ASSERT_TRUE(SameOnEveryPath(inside));
        ASSERT_TRUE(SameOnEveryPath(text.substr(0, at) + piece));
      }
    }
  }
}

TEST_F(Utf8Paths, GoodTextCutAtEveryLength) {
  // Each background alone: sequences cut by the end at every length, and a four-byte sequence
  // across every block edge (the mixed background has one every 18 bytes).
  for (const char* back : kBackgrounds) {
    const std::string text = Background(back, 300);
    for (size_t n = 0; n <= text.size(); ++n) ASSERT_TRUE(SameOnEveryPath(text.substr(0, n)));
    for (size_t skip = 1; skip < 20; ++skip) ASSERT_TRUE(SameOnEveryPath(text.substr(skip, 200)));
  }
}

TEST_F(Utf8Paths, RandomTextWithBadBytes) {
  const char* const good[] = {"a", " ", "Z", "\n", "\xC3\xA9", "\xD0\xB4", "\xE4\xB8\xAD", "\xE6\x96\x87",
                              "\xEF\xBC\x8C", "\xE3\x80\x82", "\xEA\xB0\x80", "\xF0\x9F\x98\x80", "\xF3\xA0\x80\x81"};
  const size_t lengths[] = {15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 95, 127, 128, 129, 191, 200, 1000, 4100};
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 4000; ++round) {
    const size_t target = round % 3 ? lengths[next() % (sizeof lengths / sizeof lengths[0])] : next() % 300;
    // Mostly CJK text; now and then a run of ASCII, a random byte or a character cut short.
    const unsigned badRate = 1 + round % 4 * 8;  // per 256 characters
    std::string s;
    while (s.size() < target) {
      const unsigned r = next();
      if ((r & 255) < badRate) {
        if (r & 256) {
          s += static_cast<char>(0x80 + (r >> 9) % 128);
        } else {
          const char* g = good[4 + (r >> 9) % 9];
          s.append(g, 1 + (r >> 13) % (std::char_traits<char>::length(g) - 1));
        }
      } else if ((r & 0xF00) == 0) {
        s += std::string(1 + (r >> 12) % 70, 'x');
      } else {
        const unsigned pick = (r >> 12) % 32;
        s += good[pick < 20 ? 6 + pick % 4 : pick < 28 ? pick - 20 : pick < 30 ? 10 : pick - 19];
      }
    }
    s.resize(target);
    ASSERT_TRUE(SameOnEveryPath(s)) << "round " << round;
  }
}

}  // namespace
