// UTF-16 helpers, UTF-8 and code page 936 conversion, and the bounded wide formatter.
#include "host/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

size_t Utf16Length(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

size_t Utf16Copy(char16_t* dest, size_t capacity, const char16_t* src) {
  if (!dest || capacity == 0) return 0;
  size_t n = 0;
  if (src) {
    while (n + 1 < capacity && src[n]) {
      dest[n] = src[n];
      ++n;
    }
  }
  dest[n] = 0;
  return n;
}

namespace {
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

int CompareWith(const char16_t* a, const char16_t* b, bool fold) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  for (;; ++a, ++b) {
    char16_t x = fold ? FoldAscii(*a) : *a, y = fold ? FoldAscii(*b) : *b;
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}
}  // namespace

int Utf16Compare(const char16_t* a, const char16_t* b) { return CompareWith(a, b, false); }
int Utf16CompareNoCase(const char16_t* a, const char16_t* b) { return CompareWith(a, b, true); }

// ---- UTF-8 <-> UTF-16 ------------------------------------------------------------------------------
// The program's one converter. Malformed UTF-8 becomes U+FFFD, one for each maximal bad subpart (a
// lead byte and the continuation bytes that were valid after it); unpaired surrogates become U+FFFD.

namespace {
const size_t kMaxConvertChars = static_cast<size_t>(1) << 30;
}

#if defined(__SSE2__)
// For sixteen bytes that start a character: the length of their head made only of ASCII and
// well-formed two- and three-byte sequences (each one UTF-16 unit), stopping before a sequence cut
// by the end of the block; 0 when anything else (four-byte sequences, E0 and ED leads, malformed
// bytes) comes up. *cont receives the continuation bytes of that head as bits.
inline size_t SimpleUtf8Head(__m128i v, unsigned high, unsigned* cont) {
  // As signed bytes: 80-BF are -128..-65, C2-DF -62..-33, E1-EC -31..-20, EE-EF -18..-17.
  unsigned c = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
  unsigned lead2 = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
  unsigned lead3 = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8(-19)),
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-32)), _mm_cmplt_epi8(v, _mm_set1_epi8(-16))))));
  unsigned expected = (((lead2 | lead3) << 1) | (lead3 << 2)) & 0xFFFF;
  if ((high & ~(c | lead2 | lead3)) || c != expected) return 0;
  size_t p = 16;
  if (lead3 & 0x4000) {
    p = 14;
  } else if ((lead3 | lead2) & 0x8000) {
    p = 15;
  }
  *cont = c & ((1u << p) - 1);
  return p;
}
#endif

// Decodes the sequence that starts at bytes[i] with a byte of 0x80 or more: returns how many bytes it
// takes and sets *c to its code point, or to U+FFFD for a malformed sequence (which then takes its
// lead byte and the continuation bytes that were valid).
inline size_t DecodeUtf8Sequence(const unsigned char* bytes, size_t i, size_t length, uint32_t* c) {
  const unsigned char b = bytes[i];
  // Well-formed three-byte sequences (CJK text) take a short path.
  if (b >= 0xE1 && b <= 0xEF && b != 0xED && i + 2 < length && (bytes[i + 1] & 0xC0) == 0x80 &&
      (bytes[i + 2] & 0xC0) == 0x80) {
    *c = (b & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu);
    return 3;
  }
  uint32_t v;
  size_t need;
  uint32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    v = b & 0x1F; need = 1; min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    v = b & 0x0F; need = 2; min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    v = b & 0x07; need = 3; min = 0x10000;
  } else {
    *c = 0xFFFD;
    return 1;
  }
  size_t k = 1;
  for (; k <= need && i + k < length; ++k) {
    unsigned char t = bytes[i + k];
    if ((t & 0xC0) != 0x80) break;
    v = (v << 6) | (t & 0x3F);
  }
  if (k <= need || v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    *c = 0xFFFD;
    return k;
  }
  *c = v;
  return need + 1;
}

size_t Utf8ToUtf16(const unsigned char* bytes, size_t length, char16_t* out) {
  if (!bytes || !out) return 0;
  size_t o = 0;
  size_t i = 0;
  while (i < length) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: ASCII is widened in one step; a block of well-formed short
    // sequences is decoded without further checks. Output never runs ahead of input, so the
    // sixteen units stored at o always fit.
    while (i + 16 <= length) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(v, zero));
      unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (!high) {
        i += 16;
        o += 16;
        continue;
      }
      unsigned cont = 0;
      size_t p = SimpleUtf8Head(v, high, &cont);
      size_t k = static_cast<size_t>(__builtin_ctz(high));  // the ASCII head is stored already
      o += k;
      if (!p) {
        i += k;
        break;
      }
      const unsigned char* s = bytes + i;
      while (k < p) {
        unsigned b = s[k];
        if (b < 0x80) {
          out[o++] = static_cast<char16_t>(b);
          ++k;
        } else if (b < 0xE0) {
          out[o++] = static_cast<char16_t>((b & 0x1F) << 6 | (s[k + 1] & 0x3F));
          k += 2;
        } else {
          out[o++] = static_cast<char16_t>((b & 0x0F) << 12 | (s[k + 1] & 0x3F) << 6 | (s[k + 2] & 0x3F));
          k += 3;
        }
      }
      i += p;
    }
    if (i >= length) break;
#endif
    unsigned char b = bytes[i];
    if (b < 0x80) {
      out[o++] = b;
      ++i;
      continue;
    }
    uint32_t c;
    i += DecodeUtf8Sequence(bytes, i, length, &c);
    if (c >= 0x10000) {
      c -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[o++] = static_cast<char16_t>(c);
    }
  }
  return o;
}

size_t Utf8ToUtf16Length(const unsigned char* bytes, size_t length) {
  if (!bytes) return 0;
  size_t o = 0;
  size_t i = 0;
  while (i < length) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while they hold only ASCII and well-formed two- and three-byte
    // sequences (each one unit); a sequence cut by the end of the block waits for the next one.
    while (i + 16 <= length) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (!high) {
        i += 16;
        o += 16;
        continue;
      }
      unsigned cont = 0;
      size_t p = SimpleUtf8Head(v, high, &cont);
      if (!p) break;
      unsigned m = cont;  // set bits counted without a popcount instruction
      m = m - ((m >> 1) & 0x5555u);
      m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
      m = (m + (m >> 4)) & 0x0F0Fu;
      m = (m + (m >> 8)) & 0x1Fu;
      o += p - m;
      i += p;
    }
    if (i >= length) break;
#endif
    if (bytes[i] < 0x80) {
      ++o;
      ++i;
      continue;
    }
    uint32_t c;
    i += DecodeUtf8Sequence(bytes, i, length, &c);
    o += c >= 0x10000 ? 2 : 1;
  }
  return o;
}

size_t Utf16ToUtf8(const char16_t* text, size_t length, char* out) {
  if (!text || !out) return 0;
  size_t o = 0;
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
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
  return o;
}

char16_t* NewUtf16FromUtf8(const unsigned char* bytes, size_t length, size_t* outLength) {
  if (outLength) *outLength = 0;
  if (!bytes || length > kMaxConvertChars) return nullptr;
  char16_t* out = new (std::nothrow) char16_t[length + 1];
  if (!out) return nullptr;
  size_t n = Utf8ToUtf16(bytes, length, out);
  out[n] = 0;
  if (outLength) *outLength = n;
  return out;
}

char* NewUtf8FromUtf16(const char16_t* text, size_t length, size_t* outLength) {
  if (outLength) *outLength = 0;
  if (!text || length > kMaxConvertChars) return nullptr;
  char* out = new (std::nothrow) char[length * 3 + 1];
  if (!out) return nullptr;
  size_t n = Utf16ToUtf8(text, length, out);
  out[n] = 0;
  if (outLength) *outLength = n;
  return out;
}

std::u16string Utf8ToUtf16(const char* text, size_t bytes) {
  std::u16string out;
  if (!text) return out;
  out.resize(bytes);
  out.resize(Utf8ToUtf16(reinterpret_cast<const unsigned char*>(text), bytes, &out[0]));
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) { return Utf8ToUtf16(text.data(), text.size()); }

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  std::string out;
  if (!text) return out;
  out.resize(length * 3);
  out.resize(Utf16ToUtf8(text, length, &out[0]));
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }
std::string Utf16ToUtf8(const char16_t* text) { return Utf16ToUtf8(text, Utf16Length(text)); }

// ---- Code page 936 ---------------------------------------------------------------------------------

namespace {

// Runs one iconv conversion over the whole input. An invalid or incomplete sequence stops it (false),
// unless a replacement is given: then one input unit is skipped, the replacement written in its place
// and the conversion goes on.
bool Convert(const char* to, const char* from, const char* in, size_t inBytes, std::string* out,
             size_t unit = 1, const std::string* replacement = nullptr) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[1024];
  char* src = const_cast<char*>(in);
  size_t left = inBytes;
  bool ok = true;
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out->append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      if (!replacement) {
        ok = false;
        break;
      }
      size_t skip = left < unit ? left : unit;
      src += skip;
      left -= skip;
      out->append(*replacement);
    }
  }
  if (ok) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out->append(buffer, static_cast<size_t>(dst - buffer));
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

bool Cp936ToUtf16(const char* text, size_t bytes, std::u16string* out, bool replace) {
  if (!out) return false;
  out->clear();
  if (!text) return false;
  std::string raw;
  const std::string replacement("\xFD\xFF", 2);  // U+FFFD, little-endian
  bool ok = Convert("UTF-16LE", "CP936", text, bytes, &raw, 1, replace ? &replacement : nullptr);
  out->resize(raw.size() / 2);
  for (size_t i = 0; i < out->size(); ++i) {
    (*out)[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                      (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  }
  return ok;
}

bool Utf16ToCp936(const char16_t* text, size_t length, std::string* out, bool replace) {
  if (!out) return false;
  out->clear();
  if (!text) return false;
  std::string raw(length * 2, '\0');
  for (size_t i = 0; i < length; ++i) {
    raw[2 * i] = static_cast<char>(text[i] & 0xFF);
    raw[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  const std::string replacement("?");
  return Convert("CP936", "UTF-16LE", raw.data(), raw.size(), out, 2, replace ? &replacement : nullptr);
}

// ---- Formatter -------------------------------------------------------------------------------------

namespace {

struct Sink {
  char16_t* dest;
  size_t capacity;  // room for characters before the terminator
  size_t used = 0;
  bool cut = false;
  void Put(char16_t c) {
    if (used < capacity) {
      dest[used++] = c;
    } else {
      cut = true;
    }
  }
  void Pad(int n, char16_t c) {
    for (; n > 0; --n) Put(c);
  }
};

// Emits one field: prefix (sign), then digits or text, padded to the width.
template <typename Emit>
void Field(Sink& out, size_t length, const char* sign, bool left, bool zero, int width, Emit emit) {
  size_t signLen = std::strlen(sign);
  int pad = width - static_cast<int>(length + signLen);
  if (!left && !zero) out.Pad(pad, u' ');
  for (const char* p = sign; *p; ++p) out.Put(static_cast<char16_t>(*p));
  if (!left && zero) out.Pad(pad, u'0');
  emit();
  if (left) out.Pad(pad, u' ');
}

}  // namespace

int FormatUtf16V(char16_t* dest, size_t capacity, const char16_t* format, va_list args) {
  if (!dest || capacity == 0) return -1;
  Sink out{dest, capacity - 1};
  if (!format) format = u"";
  for (const char16_t* f = format; *f; ++f) {
    if (*f != u'%') {
      out.Put(*f);
      continue;
    }
    const char16_t* start = f;
    ++f;
    bool left = false, zero = false;
    for (;; ++f) {
      if (*f == u'-') {
        left = true;
      } else if (*f == u'0') {
        zero = true;
      } else if (*f == u'+' || *f == u' ' || *f == u'#') {
        // accepted, without effect
      } else {
        break;
      }
    }
    int width = 0;
    if (*f == u'*') {
      width = va_arg(args, int);
      if (width < 0) {
        left = true;
        width = -width;
      }
      ++f;
    } else {
      while (*f >= u'0' && *f <= u'9') width = std::min(width * 10 + (*f++ - u'0'), 100000);
    }
    int precision = -1;
    if (*f == u'.') {
      ++f;
      precision = 0;
      if (*f == u'*') {
        precision = va_arg(args, int);
        if (precision < 0) precision = -1;  // a negative precision counts as none
        ++f;
      } else {
        while (*f >= u'0' && *f <= u'9') precision = std::min(precision * 10 + (*f++ - u'0'), 100000);
      }
    }
    enum { kNone, kShort, kLong, kLongLong } size = kNone;
    bool wideHint = false, narrowHint = false;
    if (*f == u'h') {
      size = kShort, narrowHint = true, ++f;
    } else if (*f == u'l' && f[1] == u'l') {
      size = kLongLong, f += 2;
    } else if (*f == u'l' || *f == u'w') {
      size = kLong, wideHint = true, ++f;
    } else if (*f == u'I' && f[1] == u'6' && f[2] == u'4') {
      size = kLongLong, f += 3;
    }
    if (left) zero = false;

    switch (*f) {
      case u'%':
        out.Put(u'%');
        break;
      case u'c':
      case u'C': {
        int v = va_arg(args, int);
        bool narrow = narrowHint || (*f == u'C' && !wideHint);
        char16_t c = narrow ? static_cast<char16_t>(static_cast<unsigned char>(v)) : static_cast<char16_t>(v);
        Field(out, 1, "", left, false, width, [&] { out.Put(c); });
        break;
      }
      case u's':
      case u'S': {
        bool narrow = narrowHint || (*f == u'S' && !wideHint);
        if (narrow) {
          const char* s = va_arg(args, const char*);
          std::u16string text = Utf8ToUtf16(s ? std::string(s) : std::string("(null)"));
          size_t n = text.size();
          if (precision >= 0 && static_cast<size_t>(precision) < n) n = static_cast<size_t>(precision);
          Field(out, n, "", left, false, width, [&] {
            for (size_t i = 0; i < n; ++i) out.Put(text[i]);
          });
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          if (!s) s = u"(null)";
          size_t n = 0;
          while (s[n] && (precision < 0 || n < static_cast<size_t>(precision))) ++n;
          Field(out, n, "", left, false, width, [&] {
            for (size_t i = 0; i < n; ++i) out.Put(s[i]);
          });
        }
        break;
      }
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X': {
        bool isSigned = (*f == u'd' || *f == u'i');
        uint64_t magnitude;
        bool negative = false;
        if (isSigned) {
          int64_t v;
          if (size == kLongLong) {
            v = va_arg(args, long long);
          } else if (size == kLong) {
            v = va_arg(args, long);
          } else {
            v = va_arg(args, int);
            if (size == kShort) v = static_cast<short>(v);
          }
          negative = v < 0;
          magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else {
          if (size == kLongLong) {
            magnitude = va_arg(args, unsigned long long);
          } else if (size == kLong) {
            magnitude = va_arg(args, unsigned long);
          } else {
            magnitude = va_arg(args, unsigned int);
            if (size == kShort) magnitude = static_cast<unsigned short>(magnitude);
          }
        }
        unsigned base = (*f == u'x' || *f == u'X') ? 16 : 10;
        const char* digitsOf = *f == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char digits[24];
        size_t n = 0;
        do {
          digits[n++] = digitsOf[magnitude % base];
          magnitude /= base;
        } while (magnitude);
        size_t shown = n;
        if (precision >= 0) {
          zero = false;
          if (precision == 0 && n == 1 && digits[0] == '0') shown = 0;
          if (static_cast<size_t>(precision) > shown) shown = static_cast<size_t>(precision);
        }
        Field(out, shown, negative ? "-" : "", left, zero, width, [&] {
          for (size_t i = n; i < shown; ++i) out.Put(u'0');
          if (shown >= n) {
            for (size_t i = n; i > 0; --i) out.Put(static_cast<char16_t>(digits[i - 1]));
          }
        });
        break;
      }
      default:
        // An unknown conversion is copied as it stands; a '%' at the very end ends the text.
        if (!*f) {
          --f;
          break;
        }
        for (const char16_t* p = start; p <= f; ++p) out.Put(*p);
        break;
    }
  }
  dest[out.used] = 0;
  return out.cut ? -1 : static_cast<int>(out.used);
}

int FormatUtf16(char16_t* dest, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatUtf16V(dest, capacity, format, args);
  va_end(args);
  return n;
}

}  // namespace host
