// UTF-8 <-> UTF-16 conversion used inside core/ (URL encoding, cache names, XML loading).
#include "core/utf8_text.h"

#include <cstdint>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace coretext {

namespace {
// Converts between UTF-16 and UTF-8 in one pass each way, into a block sized for the worst case
// beforehand, so the loops write without checking for room. This limit on input units keeps those
// size calculations from overflowing. Null or overlong input and a failed allocation give null
// with a length of 0, while empty input gives a block holding just the terminator.
const size_t kMaxChars = static_cast<size_t>(1) << 30;
}

char* Utf16ToUtf8(const char16_t* text, size_t length, size_t* outLength) {
  if (outLength) *outLength = 0;
  if (!text || length > kMaxChars) return nullptr;
  // A single unit needs at most three bytes, and a surrogate pair turns two units into four, so
  // three per unit is enough.
  char* out = new (std::nothrow) char[length * 3 + 1];
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out[o++] = static_cast<char>(c);
    } else if (c < 0x800) {
      out[o++] = static_cast<char>(0xC0 | (c >> 6));
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out[o++] = static_cast<char>(0xE0 | (c >> 12));
      out[o++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[o++] = static_cast<char>(0xF0 | (c >> 18));
      out[o++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[o++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[o++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out[o] = 0;
  if (outLength) *outLength = o;
  return out;
}

char16_t* Utf8ToUtf16(const unsigned char* bytes, size_t length, size_t* outLength) {
  if (outLength) *outLength = 0;
  if (!bytes || length > kMaxChars) return nullptr;
  // No sequence yields more units than it has bytes: four bytes become two units, and each U+FFFD
  // uses up at least one byte.
  char16_t* out = new (std::nothrow) char16_t[length + 1];
  if (!out) return nullptr;
  size_t o = 0;
  size_t i = 0;
  while (i < length) {
#if defined(__SSE2__)
    // Sixteen ASCII bytes at a time.
    while (i + 16 <= length) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      // A set top bit marks a non-ASCII byte somewhere in the sixteen, so the code below takes
      // over for one character.
      if (_mm_movemask_epi8(v)) break;
      __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(v, zero));
      i += 16;
      o += 16;
    }
    if (i >= length) break;
#endif
    unsigned char b = bytes[i];
    if (b < 0x80) {
      // Runs of ASCII are the common case.
      out[o++] = b;
      ++i;
      continue;
    }
    // Well-formed three-byte sequences (CJK text) take a short path.
    if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < length && (bytes[i + 1] & 0xC0) == 0x80 && (bytes[i + 2] & 0xC0) == 0x80) {
      // E4 B8 AD gives 0x4000 | 0xE00 | 0x2D = 0x4E2D. Lead bytes E0 and ED stay out of this path
      // because they can start overlong forms and surrogates, which need the range check further
      // down.
      out[o++] = static_cast<char16_t>((b & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    uint32_t c;
    size_t need;
    uint32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
      c = b & 0x1F; need = 1; min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F; need = 2; min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07; need = 3; min = 0x10000;
    } else {
      out[o++] = 0xFFFD;
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k <= need && i + k < length; ++k) {
      unsigned char t = bytes[i + k];
      if ((t & 0xC0) != 0x80) break;
      c = (c << 6) | (t & 0x3F);
    }
    // k <= need means the sequence broke off early. E0 80 80 is complete but decodes to 0, below
    // its minimum of 0x800, so all three bytes become one U+FFFD. As k is at least 1, the loop
    // always advances.
    if (k <= need || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out[o++] = 0xFFFD;
      i += k;  // skip the lead byte and the continuation bytes that were valid
      continue;
    }
    i += need + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[o++] = static_cast<char16_t>(c);
    }
  }
  out[o] = 0;
  if (outLength) *outLength = o;
  return out;
}

}  // namespace coretext
