// Bounded runtime operations on UTF-16 and 8-bit text over the host's formatter.
#include "platform/pal_runtime.h"

#include <cstdarg>
#include <cstdio>

#include "host/text.h"

// Text is built in the caller's buffer, and a null buffer or a capacity below one is refused
// before anything is written. PalWcsCopy is PalWcsCat on an emptied buffer, so both share one
// bounds check. The number conversions work in a wider type than int, so the extremes of int need
// no special path.
int PalSwprintf(char16_t* dest, int capacity, const char16_t* format, ...) {
  if (!dest || capacity <= 0 || !format) return -1;
  va_list args;
  va_start(args, format);
  int n = host::FormatUtf16V(dest, static_cast<size_t>(capacity), format, args);
  va_end(args);
  return n;
}

int PalSprintf(char* dest, int capacity, const char* format, ...) {
  if (!dest || capacity <= 0 || !format) return -1;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(dest, static_cast<size_t>(capacity), format, args);
  va_end(args);
  // vsnprintf returns the length the full text needs, without the terminator. With capacity 4,
  // "abc" returns 3, while "abcd" returns -1 and leaves "abc".
  return (n < 0 || n >= capacity) ? -1 : n;
}

int PalWcsCopy(char16_t* dest, int capacity, const char16_t* src) {
  if (!dest || capacity <= 0) return 0;
  // Emptying first makes a null src yield an empty text and 1. It also means src must not be dest,
  // whose text is gone by now.
  dest[0] = 0;
  return PalWcsCat(dest, capacity, src);
}

int PalWcsCat(char16_t* dest, int capacity, const char16_t* src) {
  if (!dest || capacity <= 0) return 0;
  int len = 0;
  while (len < capacity && dest[len]) ++len;
  if (len == capacity) {  // not terminated within its capacity: terminate, report
    dest[capacity - 1] = 0;
    return 0;
  }
  if (!src) return 1;
  for (int i = 0; src[i]; ++i) {
    // Keeps one place for the terminator: with capacity 4, appending "cd" to "ab" leaves "abc" and
    // returns 0.
    if (len + 1 >= capacity) {
      dest[len] = 0;
      return 0;
    }
    dest[len++] = src[i];
  }
  dest[len] = 0;
  return 1;
}

int PalWtoi(const char16_t* text) {
  if (!text) return 0;
  while (*text == u' ' || *text == u'\t') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = (*text++ == u'-');
  long long value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    // The cap is one above the largest int, so that its negation is exactly the smallest int; a
    // positive value is lowered by one below.
    if (value > 2147483648LL) value = 2147483648LL;  // saturate instead of overflowing
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  return static_cast<int>(value);
}

int PalItow(int value, char16_t* dest, int capacity, int radix) {
  if (!dest || capacity <= 0) return 0;
  dest[0] = 0;
  if (radix < 2 || radix > 36) return 0;
  char16_t digits[40];
  int n = 0;
  // Only radix 10 carries a sign. Other radices show the 32-bit pattern, so -1 in radix 16 becomes
  // "ffffffff".
  bool negative = value < 0 && radix == 10;
  unsigned long long v = negative ? static_cast<unsigned long long>(-static_cast<long long>(value))
                                  : static_cast<unsigned long long>(static_cast<unsigned>(value));
  do {
    unsigned d = static_cast<unsigned>(v % static_cast<unsigned>(radix));
    digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
    v /= static_cast<unsigned>(radix);
  } while (v);
  if (negative) digits[n++] = u'-';
  // Checked before any digit is copied, so a failure leaves dest empty; -12 needs a capacity of 4.
  if (n + 1 > capacity) return 0;
  for (int i = 0; i < n; ++i) dest[i] = digits[n - 1 - i];
  dest[n] = 0;
  return 1;
}
