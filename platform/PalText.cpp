// Text services of the platform layer: UTF-8 conversion (our own codec, invalid bytes become
// U+FFFD), hexadecimal parsing, bounded copies and counted duplicates of wide text.
#include <climits>
#include <cstring>
#include <new>

#include "platform/Pal.h"
#include "platform/PalInternal.h"

namespace {

// Counts UTF-16 units, so a surrogate pair counts as two; s must not be null.
size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

namespace pal_internal {

// Takes a lead byte, gathers its continuation bytes and checks the value before writing it, so bad
// input costs a replacement and decoding goes on.
bool DecodeUtf8(const uint8_t* in, size_t n, std::u16string& out) {
  out.clear();
  // No sequence gives more units than it has bytes (four bytes make two units), so n is enough.
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    uint8_t b = in[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra;
    // min is the smallest value that needs this length: C0 80 would decode to 0, below 0x80, and
    // is refused as overlong.
    uint32_t cp, min;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // j counts the bytes taken, lead byte included, and stops before a byte that is no
    // continuation, so that byte is decoded afresh: E4 B8 41 gives one U+FFFD and then "A".
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < n && (in[i + j] & 0xC0) == 0x80; ++j)
      cp = (cp << 6) | (in[i + j] & 0x3F);
    if (j <= static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);  // truncated, overlong or out of range: one replacement, resync after it
      i += j;
      continue;
    }
    i += j;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the upper bits 0x3D give D83D, the lower ten bits 0x200 give
      // DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

void EncodeUtf8(const char16_t* in, size_t n, std::string& out) {
  out.clear();
  out.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = in[i];
    // The next unit is read only inside n, so a pair cut by the count becomes U+FFFD, like a lone
    // surrogate.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

std::string ToUtf8(const char16_t* text) {
  std::string s;
  if (text) EncodeUtf8(text, WideLength(text), s);
  return s;
}

// The caller frees the copy with delete[]; text is not read when n is 0.
char16_t* NewWide(const char16_t* text, size_t n) {
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, text, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

// On 0 the outputs stay untouched, and an empty result looks the same as a lack of memory. The
// limit keeps the length plus terminator within int.
int HandOverWide(const std::u16string& w, char16_t** text, int* charCount) {
  if (w.empty() || w.size() > static_cast<size_t>(INT_MAX - 1)) return 0;
  char16_t* copy = NewWide(w.data(), w.size());
  if (!copy) return 0;
  *text = copy;
  if (charCount) *charCount = static_cast<int>(w.size());
  return 1;
}

int HandOverBytes(const std::string& b, char** bytes, int* byteCount) {
  if (b.empty() || b.size() > static_cast<size_t>(INT_MAX - 1)) return 0;
  char* copy = new (std::nothrow) char[b.size() + 1];
  if (!copy) return 0;
  std::memcpy(copy, b.data(), b.size());
  copy[b.size()] = 0;
  *bytes = copy;
  if (byteCount) *byteCount = static_cast<int>(b.size());
  return 1;
}

}  // namespace pal_internal

using namespace pal_internal;

// A negative byteCount means zero-terminated input. A count that takes in the terminator makes it
// part of the result: "ab" with 3 gives charCount 3.
int PalUtf8ToWide(const char* bytes, int byteCount, char16_t** text, int* charCount) {
  if (!bytes || !text) return 0;
  size_t n = byteCount < 0 ? std::strlen(bytes) : static_cast<size_t>(byteCount);
  std::u16string w;
  DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes), n, w);
  return HandOverWide(w, text, charCount);
}

int PalWideToUtf8(const char16_t* text, int charCount, char** bytes, int* byteCount) {
  if (!text || !bytes) return 0;
  size_t n = charCount < 0 ? WideLength(text) : static_cast<size_t>(charCount);
  std::string b;
  EncodeUtf8(text, n, b);
  return HandOverBytes(b, bytes, byteCount);
}

// Stops at the first character that is no hex digit: "0x1F4z" gives 500. Null or no digits gives
// 0, just like a real zero.
int PalParseHex(const char16_t* text) {
  if (!text) return 0;
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text += 2;
  unsigned value = 0;
  for (; *text; ++text) {
    char16_t c = *text;
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    // The last eight digits survive: "123456789" gives 0x23456789.
    value = (value << 4) | d;  // unsigned: long inputs wrap instead of overflowing
  }
  return static_cast<int>(value);
}

// Copies at most n units: "hello" with 3 gives "hel". The whole length is measured first, so text
// must be terminated even when n is shorter. Empty text gives null, not an empty copy.
char16_t* PalWcsDupN(const char16_t* text, int n) {
  if (!text || !text[0] || n <= 0) return nullptr;
  size_t len = WideLength(text);
  if (static_cast<size_t>(n) < len) len = static_cast<size_t>(n);
  return NewWide(text, len);
}

// Sizes are in bytes and no terminator is added; the two buffers must not overlap.
void PalCopyBounded(void* destination, int destinationSize, const void* source, int sourceSize) {
  if (!destination || !source || destinationSize <= 0 || sourceSize <= 0) return;
  std::memcpy(destination, source, static_cast<size_t>(destinationSize < sourceSize ? destinationSize : sourceSize));
}

// -INT_MIN does not fit in an int, so INT_MIN gives INT_MAX.
int PalAbs(int value) { return value < 0 ? (value == INT_MIN ? INT_MAX : -value) : value; }
