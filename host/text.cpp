// UTF-16 helpers, UTF-8 and code page 936 conversion, and the bounded wide formatter.
#include "host/text.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/fast_path_ceiling.h"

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
//
// Four paths give the same units for every input: one sequence at a time (the definition, and the
// only path off x86), sixteen bytes at a time with SSE2, and 64-byte blocks with AVX2 or AVX-512,
// picked at run time. A block path checks a whole block at once (the nibble-lookup check of each
// byte pair, below) and decodes it only when it holds nothing but well-formed sequences; any other
// block is handed to the plain decoder from the character boundary where the block starts, so
// malformed input always converts exactly as one sequence at a time would. Four-byte sequences
// (surrogate pairs) are rare enough to go to the plain decoder one by one as well.

namespace {
const size_t kMaxConvertChars = static_cast<size_t>(1) << 30;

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

// One character (or one bad subpart) at bytes[i], i < length: its units go to out[o...]; returns
// the index after it.
inline size_t PutOne(const unsigned char* bytes, size_t i, size_t length, char16_t* out, size_t& o) {
  const unsigned char b = bytes[i];
  if (b < 0x80) {
    out[o++] = b;
    return i + 1;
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
  return i;
}

inline size_t CountOne(const unsigned char* bytes, size_t i, size_t length, size_t& o) {
  if (bytes[i] < 0x80) {
    ++o;
    return i + 1;
  }
  uint32_t c;
  i += DecodeUtf8Sequence(bytes, i, length, &c);
  o += c >= 0x10000 ? 2 : 1;
  return i;
}

// The plain decoder from the character boundary i until at least `until` (or the end); returns
// where it stopped, again a character boundary.
size_t ConvertPlain(const unsigned char* bytes, size_t i, size_t until, size_t length, char16_t* out, size_t& o) {
  if (until > length) until = length;
  while (i < until) i = PutOne(bytes, i, length, out, o);
  return i;
}

size_t CountPlain(const unsigned char* bytes, size_t i, size_t until, size_t length, size_t& o) {
  if (until > length) until = length;
  while (i < until) i = CountOne(bytes, i, length, o);
  return i;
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

// Sixteen bytes at a time from the character boundary i to the end: ASCII is widened in one step;
// a block of well-formed short sequences is decoded without further checks. Output never runs
// ahead of input, so the sixteen units stored at o always fit.
size_t ConvertSse2(const unsigned char* bytes, size_t length, char16_t* out, size_t i, size_t o) {
  while (i < length) {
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
    i = PutOne(bytes, i, length, out, o);
  }
  return o;
}

// Sixteen bytes at a time while they hold only ASCII and well-formed two- and three-byte sequences
// (each one unit); a sequence cut by the end of the block waits for the next one.
size_t CountSse2(const unsigned char* bytes, size_t length, size_t i, size_t o) {
  while (i < length) {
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
    i = CountOne(bytes, i, length, o);
  }
  return o;
}
#endif  // __SSE2__

#if defined(__x86_64__) && defined(__GNUC__)
#define LECTORIA_UTF8_BLOCKS 1
#define UTF8_AVX2 __attribute__((target("avx2,popcnt")))
#define UTF8_AVX512 __attribute__((target("avx2,popcnt,avx512f,avx512bw,avx512vbmi,avx512vbmi2")))
// The compiler's vector headers start some values as "undefined", which its flow analysis then
// reports as possibly uninitialised in every function that inlines them.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The block check looks at each byte with the one before it: three 16-entry tables, on the high and
// low nibble of the byte before and the high nibble of the byte itself, each give the faults that
// nibble can take part in; a pair is bad when one fault is in all three. A continuation byte after
// a continuation byte is right only where the byte two back leads a three- or four-byte sequence,
// or the byte three back a four-byte one. A check starts from a character boundary, as though
// ASCII came before, so a block that passes holds well-formed sequences, the last perhaps cut by
// the end of the block.
constexpr uint8_t kTooShort = 1 << 0;    // a lead not followed by a continuation byte
constexpr uint8_t kTooLong = 1 << 1;     // a continuation byte after ASCII
constexpr uint8_t kOverlong3 = 1 << 2;   // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;    // F4 90..BF, F5..FF 90..BF
constexpr uint8_t kSurrogate = 1 << 4;   // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;   // C0, C1 followed by a continuation byte
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr uint8_t kOverlong4 = 1 << 6;   // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;    // a continuation byte after a continuation byte
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

struct Utf8BlockTables {
  uint8_t iota[64];         // 0, 1, ... 63
  uint8_t interleave[128];  // low and high bytes of 64 units into two rows of 32 units
  uint8_t byte1High[16];
  uint8_t byte1Low[16];
  uint8_t byte2High[16];
};

constexpr Utf8BlockTables MakeUtf8BlockTables() {
  Utf8BlockTables t{};
  for (int n = 0; n < 16; ++n) {
    t.byte1High[n] = n < 8 ? kTooLong : n < 12 ? kTwoConts
                   : n == 12 ? kTooShort | kOverlong2
                   : n == 13 ? kTooShort
                   : n == 14 ? kTooShort | kOverlong3 | kSurrogate
                             : kTooShort | kTooLarge | kTooLarge1000 | kOverlong4;
    t.byte1Low[n] = n == 0 ? kCarry | kOverlong3 | kOverlong2 | kOverlong4
                  : n == 1 ? kCarry | kOverlong2
                  : n < 4 ? kCarry
                  : n == 4 ? kCarry | kTooLarge
                  : n == 13 ? kCarry | kTooLarge | kTooLarge1000 | kSurrogate
                            : kCarry | kTooLarge | kTooLarge1000;
    t.byte2High[n] = n < 8 || n > 11 ? kTooShort
                   : n == 8 ? kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4
                   : n == 9 ? kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge
                            : kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge;
  }
  for (int n = 0; n < 64; ++n) t.iota[n] = static_cast<uint8_t>(n);
  for (int k = 0; k < 32; ++k) {
    t.interleave[2 * k] = static_cast<uint8_t>(k);
    t.interleave[2 * k + 1] = static_cast<uint8_t>(64 + k);
    t.interleave[64 + 2 * k] = static_cast<uint8_t>(32 + k);
    t.interleave[64 + 2 * k + 1] = static_cast<uint8_t>(96 + k);
  }
  return t;
}
alignas(64) constexpr Utf8BlockTables kBlock = MakeUtf8BlockTables();

// What a block check found: the block's bytes that start a character (all but continuation bytes),
// those that lead a four-byte sequence, and whether a pair of bytes was bad.
struct Utf8Block {
  uint64_t lead;
  uint64_t four;
  bool bad;
};

// How many of a checked block's last bytes begin a sequence the block cuts: 0 to 3. Meaningless for
// a block with bad pairs (at most one of the three tests holds in a good one).
inline unsigned CutTail(const unsigned char* p) {
  return static_cast<unsigned>(p[63] >= 0xC0) + 2u * (p[62] >= 0xE0) + 3u * (p[61] >= 0xF0);
}

// Counts the units of the good, checked block at bytes + i and steps past it, leaving a sequence
// the block cuts for the next one.
inline void CountCheckedBlock(const unsigned char* bytes, const Utf8Block& b, size_t& i, size_t& o) {
  const unsigned cut = CutTail(bytes + i);
  const uint64_t ahead = ~0ull >> cut;
  o += static_cast<size_t>(__builtin_popcountll(b.lead & ahead) + __builtin_popcountll(b.four & ahead));
  i += 64 - cut;
}

// The characters of a checked block that the vector decoders take: those before a sequence cut by
// the end of the block, and before the first four-byte sequence, which the plain decoder takes next
// (four is then set). take is the bytes they fill, ending at a character boundary.
struct BlockStarts {
  uint64_t starts;
  size_t take;
  bool four;
};

inline BlockStarts StartsToDecode(const unsigned char* p, const Utf8Block& b) {
  const unsigned cut = CutTail(p);
  BlockStarts r{b.lead & (~0ull >> cut), 64 - cut, false};
  const uint64_t four = b.four & r.starts;
  if (four) {
    r.take = static_cast<size_t>(__builtin_ctzll(four));
    r.starts &= (1ull << r.take) - 1;
    r.four = true;
  }
  return r;
}

UTF8_AVX2 inline __m256i Table32(const uint8_t* row) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(row)));
}

// The bad pairs of 32 bytes, `before` holding the 32 bytes ahead of them.
UTF8_AVX2 inline __m256i PairFaults32(__m256i in, __m256i before) {
  const __m256i shifted = _mm256_permute2x128_si256(before, in, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(in, shifted, 15);
  const __m256i prev2 = _mm256_alignr_epi8(in, shifted, 14);
  const __m256i prev3 = _mm256_alignr_epi8(in, shifted, 13);
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i t1 = _mm256_shuffle_epi8(Table32(kBlock.byte1High), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low));
  const __m256i t2 = _mm256_shuffle_epi8(Table32(kBlock.byte1Low), _mm256_and_si256(prev1, low));
  const __m256i t3 = _mm256_shuffle_epi8(Table32(kBlock.byte2High), _mm256_and_si256(_mm256_srli_epi16(in, 4), low));
  const __m256i pairs = _mm256_and_si256(_mm256_and_si256(t1, t2), t3);
  const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must, pairs);
}

UTF8_AVX2 inline uint64_t Mask64(__m256i a, __m256i b) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(a)) | static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(b))) << 32;
}

UTF8_AVX2 inline Utf8Block CheckBlockAvx2(__m256i in0, __m256i in1) {
  const __m256i faults = _mm256_or_si256(PairFaults32(in0, _mm256_setzero_si256()), PairFaults32(in1, in0));
  const __m256i contLimit = _mm256_set1_epi8(-64);  // 80..BF are the signed bytes below -64
  const __m256i fourFrom = _mm256_set1_epi8(static_cast<char>(0xF0));
  Utf8Block r;
  r.lead = ~Mask64(_mm256_cmpgt_epi8(contLimit, in0), _mm256_cmpgt_epi8(contLimit, in1));
  r.four = Mask64(_mm256_cmpeq_epi8(_mm256_max_epu8(in0, fourFrom), in0), _mm256_cmpeq_epi8(_mm256_max_epu8(in1, fourFrom), in1));
  r.bad = !_mm256_testz_si256(faults, faults);
  return r;
}

// For eight 16-bit lanes and a byte of them to keep: the shuffle that packs the kept lanes in order.
struct Utf8PackTable {
  uint8_t shuffle[256][16];
};

constexpr Utf8PackTable MakeUtf8PackTable() {
  Utf8PackTable t{};
  for (int m = 0; m < 256; ++m) {
    int k = 0;
    for (int lane = 0; lane < 8; ++lane) {
      if (m & (1 << lane)) {
        t.shuffle[m][2 * k] = static_cast<uint8_t>(2 * lane);
        t.shuffle[m][2 * k + 1] = static_cast<uint8_t>(2 * lane + 1);
        ++k;
      }
    }
    for (; k < 8; ++k) t.shuffle[m][2 * k] = t.shuffle[m][2 * k + 1] = 0x80;
  }
  return t;
}
alignas(64) constexpr Utf8PackTable kPack = MakeUtf8PackTable();

// Decodes the characters of a checked block (one- to three-byte sequences, each whole within the
// block) that start at the bytes in `starts`: every byte is decoded as though a character started
// there, from it and the two bytes after it, and the units of the real starts are then packed eight
// lanes at a time. The 16-byte stores stay within the block's 64 units from the first one.
UTF8_AVX2 inline void DecodeStartsAvx2(__m256i in0, __m256i in1, uint64_t starts, char16_t* out, size_t& o) {
  const __m128i q[5] = {_mm256_castsi256_si128(in0), _mm256_extracti128_si256(in0, 1), _mm256_castsi256_si128(in1),
                        _mm256_extracti128_si256(in1, 1), _mm_setzero_si128()};
  const __m256i six = _mm256_set1_epi16(0x3F);
  for (int k = 0; k < 4; ++k) {
    const __m256i b0 = _mm256_cvtepu8_epi16(q[k]);
    const __m256i b1 = _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_alignr_epi8(q[k + 1], q[k], 1)), six);
    const __m256i b2 = _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_alignr_epi8(q[k + 1], q[k], 2)), six);
    const __m256i u2 = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(b0, _mm256_set1_epi16(0x1F)), 6), b1);
    const __m256i u3 = _mm256_or_si256(_mm256_slli_epi16(b0, 12), _mm256_or_si256(_mm256_slli_epi16(b1, 6), b2));
    __m256i u = _mm256_blendv_epi8(b0, u2, _mm256_cmpgt_epi16(b0, _mm256_set1_epi16(0xBF)));
    u = _mm256_blendv_epi8(u, u3, _mm256_cmpgt_epi16(b0, _mm256_set1_epi16(0xDF)));
    const unsigned m = static_cast<unsigned>(starts >> (16 * k));
    const unsigned lo = m & 0xFF, hi = (m >> 8) & 0xFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                     _mm_shuffle_epi8(_mm256_castsi256_si128(u), _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[lo]))));
    o += static_cast<size_t>(__builtin_popcount(lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                     _mm_shuffle_epi8(_mm256_extracti128_si256(u, 1), _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[hi]))));
    o += static_cast<size_t>(__builtin_popcount(hi));
  }
}

UTF8_AVX2 size_t ConvertAvx2(const unsigned char* bytes, size_t length, char16_t* out) {
  size_t i = 0, o = 0;
  while (i + 64 <= length) {
    const __m256i in0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    const __m256i in1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
    if (_mm256_testz_si256(_mm256_or_si256(in0, in1), _mm256_set1_epi8(static_cast<char>(0x80)))) {
      __m256i* d = reinterpret_cast<__m256i*>(out + o);
      _mm256_storeu_si256(d, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(in0)));
      _mm256_storeu_si256(d + 1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(in0, 1)));
      _mm256_storeu_si256(d + 2, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(in1)));
      _mm256_storeu_si256(d + 3, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(in1, 1)));
      i += 64;
      o += 64;
      continue;
    }
    const Utf8Block b = CheckBlockAvx2(in0, in1);
    if (b.bad) {
      i = ConvertPlain(bytes, i, i + 64, length, out, o);
      continue;
    }
    const BlockStarts s = StartsToDecode(bytes + i, b);
    DecodeStartsAvx2(in0, in1, s.starts, out, o);
    i += s.take;
    if (s.four) i = PutOne(bytes, i, length, out, o);
  }
  return i < length ? ConvertSse2(bytes, length, out, i, o) : o;
}

UTF8_AVX2 size_t CountAvx2(const unsigned char* bytes, size_t length) {
  size_t i = 0, o = 0;
  while (i + 64 <= length) {
    const __m256i in0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    const __m256i in1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
    if (_mm256_testz_si256(_mm256_or_si256(in0, in1), _mm256_set1_epi8(static_cast<char>(0x80)))) {
      i += 64;
      o += 64;
      continue;
    }
    const Utf8Block b = CheckBlockAvx2(in0, in1);
    if (b.bad) {
      i = CountPlain(bytes, i, i + 64, length, o);
      continue;
    }
    CountCheckedBlock(bytes, b, i, o);
  }
  return i < length ? CountSse2(bytes, length, i, o) : o;
}

// The block check on 64 bytes at once.
UTF8_AVX512 inline Utf8Block CheckBlockAvx512(__m512i in, __m512i previous = _mm512_setzero_si512()) {
  const __m512i before = _mm512_alignr_epi64(in, previous, 6);  // each lane's lane before
  const __m512i prev1 = _mm512_alignr_epi8(in, before, 15);
  const __m512i prev2 = _mm512_alignr_epi8(in, before, 14);
  const __m512i prev3 = _mm512_alignr_epi8(in, before, 13);
  const __m512i low = _mm512_set1_epi8(0x0F);
  const __m512i t1 = _mm512_shuffle_epi8(_mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kBlock.byte1High))),
                                         _mm512_and_si512(_mm512_srli_epi16(prev1, 4), low));
  const __m512i t2 = _mm512_shuffle_epi8(_mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kBlock.byte1Low))),
                                         _mm512_and_si512(prev1, low));
  const __m512i t3 = _mm512_shuffle_epi8(_mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kBlock.byte2High))),
                                         _mm512_and_si512(_mm512_srli_epi16(in, 4), low));
  const __m512i pairs = _mm512_ternarylogic_epi64(t1, t2, t3, 0x80);  // t1 & t2 & t3
  // A bad pair has some fault bit; the second continuation byte after a lead of three or four bytes
  // has exactly the two-continuations bit, and must have it.
  const __mmask64 must = _mm512_cmpge_epu8_mask(prev2, _mm512_set1_epi8(static_cast<char>(0xE0))) |
                         _mm512_cmpge_epu8_mask(prev3, _mm512_set1_epi8(static_cast<char>(0xF0)));
  Utf8Block r;
  r.lead = ~static_cast<uint64_t>(_mm512_cmplt_epi8_mask(in, _mm512_set1_epi8(-64)));
  r.four = _mm512_cmpge_epu8_mask(in, _mm512_set1_epi8(static_cast<char>(0xF0)));
  r.bad = (_mm512_test_epi8_mask(pairs, pairs) ^ must) != 0;
  return r;
}

// Decodes the characters of a checked block that start at the bytes in `starts` (one- to three-byte
// sequences only, each whole within the block) into 64 units: the start of each character is
// packed into byte k, its bytes gathered from there, and their bits joined.
UTF8_AVX512 inline void DecodeStarts(__m512i in, uint64_t starts, __m512i* units0, __m512i* units1) {
  const __m512i start = _mm512_maskz_compress_epi8(starts, _mm512_load_si512(kBlock.iota));
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i b0 = _mm512_permutexvar_epi8(start, in);
  const __m512i b1 = _mm512_permutexvar_epi8(_mm512_add_epi8(start, one), in);
  const __m512i b2 = _mm512_permutexvar_epi8(_mm512_add_epi8(start, _mm512_add_epi8(one, one)), in);
  const __mmask64 two = _mm512_cmpge_epu8_mask(b0, _mm512_set1_epi8(static_cast<char>(0xC0)));
  const __mmask64 three = _mm512_cmpge_epu8_mask(b0, _mm512_set1_epi8(static_cast<char>(0xE0)));
  // The last, middle and lead byte of each character, zero where it has none.
  const __m512i last = _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(b0, two, b1), three, b2);
  const __m512i mid = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(two, b0), three, b1);
  const __m512i lead = _mm512_maskz_mov_epi8(three, b0);
  // unit = last & 7F | (mid & 3F) << 6 | (lead & 0F) << 12, built as its low and its high byte; the
  // 16-bit shifts stand in for byte shifts, their spill masked off.
  const __m512i lo = _mm512_or_si512(_mm512_and_si512(last, _mm512_set1_epi8(0x7F)),
                                     _mm512_and_si512(_mm512_slli_epi16(mid, 6), _mm512_set1_epi8(static_cast<char>(0xC0))));
  const __m512i hi = _mm512_ternarylogic_epi64(_mm512_srli_epi16(mid, 2), _mm512_slli_epi16(lead, 4),
                                               _mm512_set1_epi8(0x0F), 0xE4);  // (a & c) | (b & ~c)
  const __m512i order0 = _mm512_load_si512(kBlock.interleave);
  const __m512i order1 = _mm512_load_si512(kBlock.interleave + 64);
  *units0 = _mm512_permutex2var_epi8(lo, order0, hi);
  *units1 = _mm512_permutex2var_epi8(lo, order1, hi);
}

// The last 1 to 63 bytes from i, read under a mask; the zeros after them make a cut sequence at
// the end a bad pair, which the plain decoder then finishes.
UTF8_AVX512 inline size_t ConvertLastAvx512(const unsigned char* bytes, size_t i, size_t length, char16_t* out, size_t o) {
  const size_t left = length - i;
  const uint64_t have = ~0ull >> (64 - left);
  const __m512i in = _mm512_maskz_loadu_epi8(have, bytes + i);
  if (!_mm512_movepi8_mask(in)) {
    _mm512_mask_storeu_epi16(out + o, static_cast<__mmask32>(have), _mm512_cvtepu8_epi16(_mm512_castsi512_si256(in)));
    if (left > 32) {
      _mm512_mask_storeu_epi16(out + o + 32, static_cast<__mmask32>(have >> 32),
                               _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(in, 1)));
    }
    return o + left;
  }
  const Utf8Block b = CheckBlockAvx512(in);
  const uint64_t starts = b.lead & have;
  if (b.bad || (b.four & starts)) return ConvertSse2(bytes, length, out, i, o);
  __m512i u0, u1;
  DecodeStarts(in, starts, &u0, &u1);
  const size_t n = static_cast<size_t>(__builtin_popcountll(starts));
  const uint64_t put = ~0ull >> (64 - n);  // n > 0: the block holds a character
  _mm512_mask_storeu_epi16(out + o, static_cast<__mmask32>(put), u0);
  if (n > 32) _mm512_mask_storeu_epi16(out + o + 32, static_cast<__mmask32>(put >> 32), u1);
  return o + n;
}

UTF8_AVX512 size_t ConvertAvx512(const unsigned char* bytes, size_t length, char16_t* out) {
  size_t i = 0, o = 0;
  while (i + 64 <= length) {
    const __m512i in = _mm512_loadu_si512(bytes + i);
    if (!_mm512_movepi8_mask(in)) {
      _mm512_storeu_si512(out + o, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(in)));
      _mm512_storeu_si512(out + o + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(in, 1)));
      i += 64;
      o += 64;
      continue;
    }
    const Utf8Block b = CheckBlockAvx512(in);
    if (b.bad) {
      i = ConvertPlain(bytes, i, i + 64, length, out, o);
      continue;
    }
    const BlockStarts s = StartsToDecode(bytes + i, b);
    // Output never runs ahead of input: the 64 units stored at o fit.
    __m512i u0, u1;
    DecodeStarts(in, s.starts, &u0, &u1);
    _mm512_storeu_si512(out + o, u0);
    _mm512_storeu_si512(out + o + 32, u1);
    o += static_cast<size_t>(__builtin_popcountll(s.starts));
    i += s.take;
    if (s.four) i = PutOne(bytes, i, length, out, o);
  }
  return i < length ? ConvertLastAvx512(bytes, i, length, out, o) : o;
}

// Counts whole blocks in a stream, each checked with the block before it as context, so that no
// block waits for where the one before it ended. Any fault sends the whole input to the plain
// count, which says how malformed input converts.
UTF8_AVX512 size_t CountAvx512(const unsigned char* bytes, size_t length) {
  size_t i = 0, o = 0;
  __m512i previous = _mm512_setzero_si512();
  bool bad = false;
  bool previousHigh = false;  // the block before held other than ASCII
  while (i + 64 <= length) {
    const __m512i in = _mm512_loadu_si512(bytes + i);
    if (!_mm512_movepi8_mask(in)) {
      if (previousHigh) bad |= CutTail(bytes + i - 64) != 0;  // a sequence the block before left open
      previousHigh = false;
      o += 64;
    } else {
      const Utf8Block b = CheckBlockAvx512(in, previous);
      bad |= b.bad;
      previousHigh = true;
      o += static_cast<size_t>(__builtin_popcountll(b.lead) + __builtin_popcountll(b.four));
    }
    previous = in;
    i += 64;
  }
  if (i < length) {
    // The zeros after the last bytes make a sequence cut by the end a bad pair.
    const uint64_t have = ~0ull >> (64 - (length - i));
    const Utf8Block b = CheckBlockAvx512(_mm512_maskz_loadu_epi8(have, bytes + i), previous);
    bad |= b.bad;
    o += static_cast<size_t>(__builtin_popcountll(b.lead & have) + __builtin_popcountll(b.four & have));
  } else if (previousHigh) {
    bad |= CutTail(bytes + i - 64) != 0;
  }
  if (bad) {
    o = 0;
    CountPlain(bytes, 0, length, length, o);
  }
  return o;
}

int ProcessorUtf8Level() {
  static const int level = [] {
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2")) {
      return 3;
    }
    return avx2 ? 2 : 1;
  }();
  return level;
}
#pragma GCC diagnostic pop
#elif defined(__SSE2__)
int ProcessorUtf8Level() { return 1; }
#else
int ProcessorUtf8Level() { return 0; }
#endif

std::atomic<int> g_utf8Limit{3};

// Inputs shorter than this go one sequence at a time on every path.
const size_t kShortUtf8 = 16;

// The path that runs, once known (-1 before).
std::atomic<int> g_utf8Level{-1};

inline int Utf8Level() {
  int level = g_utf8Level.load(std::memory_order_relaxed);
  if (level < 0) {
    level = std::min({g_utf8Limit.load(std::memory_order_relaxed), ProcessorUtf8Level(),
                      FastPathCeilingFromEnvironment()});
    g_utf8Level.store(level, std::memory_order_relaxed);
  }
  return level;
}

}  // namespace

int LimitUtf8PathsForTest(int level) {
  g_utf8Limit.store(level < 0 ? 0 : level, std::memory_order_relaxed);
  g_utf8Level.store(-1, std::memory_order_relaxed);
  return Utf8Level();
}

size_t Utf8ToUtf16(const unsigned char* bytes, size_t length, char16_t* out) {
  if (!bytes || !out) return 0;
  size_t o = 0;
  if (length < kShortUtf8) {
    ConvertPlain(bytes, 0, length, length, out, o);
    return o;
  }
  switch (Utf8Level()) {
#if defined(LECTORIA_UTF8_BLOCKS)
    case 3: return ConvertAvx512(bytes, length, out);
    case 2: return ConvertAvx2(bytes, length, out);
#endif
#if defined(__SSE2__)
    case 1: return ConvertSse2(bytes, length, out, 0, 0);
#endif
    default:
      ConvertPlain(bytes, 0, length, length, out, o);
      return o;
  }
}

size_t Utf8ToUtf16Length(const unsigned char* bytes, size_t length) {
  if (!bytes) return 0;
  size_t o = 0;
  if (length < kShortUtf8) {
    CountPlain(bytes, 0, length, length, o);
    return o;
  }
  switch (Utf8Level()) {
#if defined(LECTORIA_UTF8_BLOCKS)
    case 3: return CountAvx512(bytes, length);
    case 2: return CountAvx2(bytes, length);
#endif
#if defined(__SSE2__)
    case 1: return CountSse2(bytes, length, 0, 0);
#endif
    default:
      CountPlain(bytes, 0, length, length, o);
      return o;
  }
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
  // Plain ASCII is the same in both (names, paths and most texts of the files): no converter needed.
  size_t ascii = 0;
  while (ascii < bytes && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
  if (ascii == bytes) {
    out->assign(text, text + bytes);
    return true;
  }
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
  size_t ascii = 0;
  while (ascii < length && text[ascii] < 0x80) ++ascii;
  if (ascii == length) {
    out->assign(text, text + length);
    return true;
  }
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
