// Text services of the platform layer: UTF-8 conversion (invalid bytes become U+FFFD), hexadecimal
// parsing, bounded copies and counted duplicates of wide text; and the device-path mapping they share.
#include <climits>
#include <cstring>
#include <new>

#include "host/paths.h"
#include "host/text.h"
#include "platform/pal.h"
#include "platform/pal_internal.h"

namespace {

// The two conversions follow one path: settle the input length, let the host convert, then pass
// the result to a HandOver function that allocates the caller's buffer. NewWide is the shared
// allocator for wide text, and its buffers belong to whoever receives them, to be released with
// delete[]. Failure is reported by a zero or null result and leaves the output parameters
// unwritten, so callers must not read them then.
size_t WideLength(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

namespace pal_internal {

bool MapPath(const char16_t* devicePath, std::string& out) {
  if (!devicePath || !devicePath[0]) return false;
  return host::MapPath(devicePath, &out);
}

char16_t* NewWide(const char16_t* text, size_t n) {
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  // The length alone bounds the copy, so text needs no terminator, and n of 0 gives an allocated
  // empty text.
  if (n) std::memcpy(copy, text, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

int HandOverWide(const std::u16string& w, char16_t** text, int* charCount) {
  // An empty result is reported like a failure, with no buffer. The upper limit keeps the length
  // plus its terminator within an int.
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

int PalUtf8ToWide(const char* bytes, int byteCount, char16_t** text, int* charCount) {
  if (!bytes || !text) return 0;
  // A negative count means the input is zero-terminated; a count of 0 converts nothing and so
  // returns 0.
  size_t n = byteCount < 0 ? std::strlen(bytes) : static_cast<size_t>(byteCount);
  return HandOverWide(host::Utf8ToUtf16(bytes, n), text, charCount);
}

int PalWideToUtf8(const char16_t* text, int charCount, char** bytes, int* byteCount) {
  if (!text || !bytes) return 0;
  size_t n = charCount < 0 ? WideLength(text) : static_cast<size_t>(charCount);
  return HandOverBytes(host::Utf16ToUtf8(text, n), bytes, byteCount);
}

int PalParseHex(const char16_t* text) {
  if (!text) return 0;
  // Reading text[1] is in bounds because text[0] is not the terminator. "0x" alone gives 0.
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text += 2;
  unsigned value = 0;
  for (; *text; ++text) {
    char16_t c = *text;
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 31. Only the last eight
    // digits survive, and "FFFFFFFF" comes back as -1.
    value = (value << 4) | d;  // unsigned: long inputs wrap instead of overflowing
  }
  return static_cast<int>(value);
}

char16_t* PalWcsDupN(const char16_t* text, int n) {
  if (!text || !text[0] || n <= 0) return nullptr;
  // Scans to the terminator even for a small n, so text must be terminated; an n beyond the length
  // copies just the text.
  size_t len = WideLength(text);
  if (static_cast<size_t>(n) < len) len = static_cast<size_t>(n);
  return NewWide(text, len);
}

void PalCopyBounded(void* destination, int destinationSize, const void* source, int sourceSize) {
  if (!destination || !source || destinationSize <= 0 || sourceSize <= 0) return;
  // Sizes are in bytes, the regions must not overlap, and no terminator is added when the source
  // is cut.
  std::memcpy(destination, source, static_cast<size_t>(destinationSize < sourceSize ? destinationSize : sourceSize));
}

// The smallest int has no positive counterpart, and negating it would overflow, so it gives
// INT_MAX.
int PalAbs(int value) { return value < 0 ? (value == INT_MIN ? INT_MAX : -value) : value; }
