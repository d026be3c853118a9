// The XML lexer (position, mark, tags, character data, comments, CDATA, references) and the tree
// builder with its recovery rules for end tags that do not match the open elements.
#include "core/xml_parser.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/codecs.h"
#include "host/text.h"
#include "core/wide_string.h"

namespace {

enum : unsigned char { kOnFinished = 1, kOnAbandoned = 2 };

// Characters the lexer's main loop stops at.
struct SpecialTable {
  bool v[128];
  constexpr SpecialTable() : v() {
    v[static_cast<unsigned char>('<')] = v[static_cast<unsigned char>('>')] = true;
    v[static_cast<unsigned char>('-')] = v[static_cast<unsigned char>('[')] = true;
  }
};
constexpr SpecialTable kSpecial;

// Characters of the names the lexer reads without the general tag path.
struct PlainNameTable {
  bool v[128];
  constexpr PlainNameTable() : v() {
    for (int c = '0'; c <= '9'; ++c) v[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) v[c] = v[c + 32] = true;
    v[static_cast<unsigned char>('_')] = v[static_cast<unsigned char>('.')] = true;
  }
};
constexpr PlainNameTable kPlainName;
constexpr size_t kSimpleNameMax = 64;

#if defined(__SSE2__)
// Bytes that are letters, digits, '_' or '.' (as a byte mask).
inline __m128i PlainNameBytes(__m128i v) {
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));  // letters to lower case
  __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
  __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
  return _mm_or_si128(_mm_or_si128(letter, digit), other);
}
#endif

// Position of the first of '<', '>', '-' or '[' at or after pos, or len.
inline size_t FindSpecial(const char16_t* t, size_t pos, size_t len) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi16('<'), gt = _mm_set1_epi16('>');
  const __m128i hy = _mm_set1_epi16('-'), br = _mm_set1_epi16('[');
  while (pos + 8 <= len) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + pos));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, gt)),
                               _mm_or_si128(_mm_cmpeq_epi16(v, hy), _mm_cmpeq_epi16(v, br)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask) return pos + static_cast<size_t>(__builtin_ctz(mask)) / 2;
    pos += 8;
  }
#endif
  for (; pos < len; ++pos) {
    char16_t c = t[pos];
    if (c < 128 && kSpecial.v[c]) return pos;
  }
  return len;
}

// The same over UTF-8 bytes, sixteen at a time.
inline size_t FindSpecial(const unsigned char* t, size_t pos, size_t len) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
  const __m128i hy = _mm_set1_epi8('-'), br = _mm_set1_epi8('[');
  while (pos + 16 <= len) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + pos));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, hy), _mm_cmpeq_epi8(v, br)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask) return pos + static_cast<size_t>(__builtin_ctz(mask));
    pos += 16;
  }
#endif
  for (; pos < len; ++pos) {
    unsigned char c = t[pos];
    if (c < 128 && kSpecial.v[c]) return pos;
  }
  return len;
}

// Position of the first character in [from, to) that needs folding or decoding: an ampersand, a
// tab, a CR, or a space followed by a space, tab or CR. t[to] must be readable; so is everything
// up to t[limit - 1], which lets the last partial block be read whole and its tail masked off.
#if defined(__SSE2__)
inline __m128i FoldOrReferenceHits(__m128i v, __m128i n, __m128i amp, __m128i tab, __m128i cr, __m128i sp, bool wide) {
  if (wide) {
    __m128i nextBlank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(n, sp), _mm_cmpeq_epi16(n, tab)), _mm_cmpeq_epi16(n, cr));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, amp), _mm_cmpeq_epi16(v, tab)),
                        _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_and_si128(_mm_cmpeq_epi16(v, sp), nextBlank)));
  }
  __m128i nextBlank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(n, sp), _mm_cmpeq_epi8(n, tab)), _mm_cmpeq_epi8(n, cr));
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, tab)),
                      _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_and_si128(_mm_cmpeq_epi8(v, sp), nextBlank)));
}
#endif

template <class C>
inline size_t FindFoldOrReference(const C* t, size_t i, size_t to, size_t limit) {
#if defined(__SSE2__)
  constexpr bool kWide = sizeof(C) == 2;
  constexpr size_t kUnits = 16 / sizeof(C);
  const __m128i amp = kWide ? _mm_set1_epi16('&') : _mm_set1_epi8('&');
  const __m128i tab = kWide ? _mm_set1_epi16('\t') : _mm_set1_epi8('\t');
  const __m128i cr = kWide ? _mm_set1_epi16('\r') : _mm_set1_epi8('\r');
  const __m128i sp = kWide ? _mm_set1_epi16(' ') : _mm_set1_epi8(' ');
  while (i < to && i + kUnits + 1 <= limit) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(FoldOrReferenceHits(v, n, amp, tab, cr, sp, kWide)));
    if (to - i < kUnits) mask &= (1u << ((to - i) * sizeof(C))) - 1;
    if (mask) return i + static_cast<size_t>(__builtin_ctz(mask)) / sizeof(C);
    if (to - i <= kUnits) return to;
    i += kUnits;
  }
#endif
  (void)limit;
  for (; i < to; ++i) {
    C c = t[i];
    if (c == '&' || c == '\t' || c == '\r' || (c == ' ' && (t[i + 1] == ' ' || t[i + 1] == '\t' || t[i + 1] == '\r'))) {
      break;
    }
  }
  return i;
}

// Position of the first '&' in text[i, n), or n.
inline size_t FindAmpersand(const char16_t* text, size_t i, size_t n) {
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi16('&');
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, amp)));
    if (mask) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  while (i < n && text[i] != u'&') ++i;
  return i;
}

// How many units of the input make up the first UTF-16 unit at t[0] (n units readable): always one
// for UTF-16. For UTF-8, the bytes of the character there, or 0 when it becomes a surrogate pair
// (so that no unit of the input ends after its first half).
inline size_t FirstUnitWidth(const char16_t*, size_t) { return 1; }

inline size_t FirstUnitWidth(const unsigned char* t, size_t n) {
  if (n == 0 || t[0] < 0x80) return 1;
  size_t have = n < 4 ? n : 4;
  char16_t first[4];
  host::Utf8ToUtf16(t, have, first);
  if (first[0] >= 0xD800 && first[0] <= 0xDBFF) return 0;
  size_t w = 1;
  while (w < have && host::Utf8ToUtf16Length(t, w + 1) == 1) ++w;
  return w;
}

// True when the units at t spell the ASCII literal (n units).
template <class C>
inline bool SpellsAscii(const C* t, const char* literal, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (t[i] != static_cast<unsigned char>(literal[i])) return false;
  }
  return true;
}

// Space, tab, CR or LF, tested as one bit of a mask.
template <class C>
inline bool IsWhite(C c) {
  return static_cast<unsigned>(c) <= ' ' && ((1ull << static_cast<unsigned>(c)) & 0x100002600ull) != 0;
}
inline bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
inline bool IsHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Splits a name at its first colon. A colon that is the first or last character splits nothing,
// so such names keep their colon and never match a plain lookup by accident.
void SplitName(tagXmlSpan whole, tagXmlSpan* local, tagXmlSpan* prefix) {
  *local = whole;
  *prefix = tagXmlSpan{nullptr, 0};
  for (size_t i = 0; i < whole.n; ++i) {
    if (whole.p[i] == u':') {
      if (i > 0 && i + 1 < whole.n) {
        *prefix = tagXmlSpan{whole.p, i};
        *local = tagXmlSpan{whole.p + i + 1, whole.n - i - 1};
      }
      return;
    }
  }
}

inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

int PutCodePoint(unsigned long v, char16_t* out) {
  if (v == 0 || v > 0x10FFFF) return 0;
  if (v < 0x10000) {
    out[0] = static_cast<char16_t>(v);
    return 1;
  }
  v -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (v >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  return 2;
}

// Widens n ASCII bytes, short ones in two overlapping moves.
inline void WidenAscii(char16_t* to, const unsigned char* from, size_t n) {
#if defined(__SSE2__)
  if (n >= 8 && n <= 16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + n - 8)), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 8), b);
    return;
  }
#endif
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

// An attribute read straight from UTF-8 bytes, in one block of the arena as XmlNewAttribute makes
// it: an ASCII name, and the value converted, then trimmed and folded when it holds white space.
tagXmlAttribute* NewAttributeUtf8(const tagXmlByteAttr& in, CXmlArena& arena) {
  const unsigned char* name = in.name;
  const unsigned char* value = in.value;
  const size_t nameLen = in.nameLen, valueLen = in.valueLen;
  const size_t units = in.ascii ? valueLen : host::Utf8ToUtf16Length(value, valueLen);
  void* block = arena.Take(sizeof(tagXmlAttribute) + (nameLen + 1 + units + 1) * sizeof(char16_t));
  if (!block) return nullptr;
  tagXmlAttribute* a = static_cast<tagXmlAttribute*>(block);
  char16_t* at = reinterpret_cast<char16_t*>(a + 1);
  WidenAscii(at, name, nameLen);
  at[nameLen] = 0;
  a->m_pName = at;
  a->m_pPrefix = nullptr;
  a->m_pValue = at + nameLen + 1;
  size_t m = units;
  if (in.ascii) {
    WidenAscii(a->m_pValue, value, valueLen);
  } else {
    m = host::Utf8ToUtf16(value, valueLen, a->m_pValue);
  }
  if (in.blank) m = XmlTrimFold(a->m_pValue, m);
  a->m_pValue[m] = 0;
  return a;
}

}  // namespace

// ----- CXmlLexer ---------------------------------------------------------------------------------

CXmlLexer::CXmlLexer(CXmlParser* parser)
    : m_entities{{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u' '}},
      m_pParser(parser),
      m_nState(1),
      m_nLength(0),
      m_pTextBuf(nullptr),
      m_nTextCap(0),
      m_nFirstReference(0),
      m_pAttrBuf(nullptr),
      m_nAttrCap(0),
      m_pWideBuf(nullptr),
      m_nWideCap(0),
      m_pAttrs(nullptr),
      m_nAttrsCap(0) {}

CXmlLexer::~CXmlLexer() { ReleaseBuffers(); }

void CXmlLexer::ReleaseBuffers() {
  delete[] m_pTextBuf;
  delete[] m_pAttrBuf;
  delete[] m_pWideBuf;
  delete[] m_pAttrs;
  m_pTextBuf = m_pAttrBuf = m_pWideBuf = nullptr;
  m_pAttrs = nullptr;
  m_nTextCap = m_nAttrCap = m_nWideCap = m_nAttrsCap = 0;
}

bool CXmlLexer::Reserve(char16_t*& buf, size_t& cap, size_t need) {
  if (need <= cap) return true;
  size_t want = cap < 256 ? 256 : cap;
  while (want < need) want *= 2;
  char16_t* p = new (std::nothrow) char16_t[want];
  if (!p) return false;
  delete[] buf;
  buf = p;
  cap = want;
  return true;
}

const char16_t* CXmlLexer::Widen(const unsigned char* bytes, size_t n, size_t* outN) {
  // UTF-8 never takes fewer bytes than the UTF-16 units it becomes.
  if (!Reserve(m_pWideBuf, m_nWideCap, n + 1)) return nullptr;
  // Short ASCII pieces (most tags) are widened here.
  size_t m = 0;
  if (n <= 64) {
    unsigned char any = 0;
    for (size_t i = 0; i < n; ++i) {
      any |= bytes[i];
      m_pWideBuf[i] = bytes[i];
    }
    if (any & 0x80) {
      m = host::Utf8ToUtf16(bytes, n, m_pWideBuf);
    } else {
      m = n;
    }
  } else {
    m = host::Utf8ToUtf16(bytes, n, m_pWideBuf);
  }
  m_pWideBuf[m] = 0;
  *outN = m;
  return m_pWideBuf;
}

void CXmlLexer::Run(const char16_t* text, size_t length) {
  RunText(text, length);
  ReleaseBuffers();
}

void CXmlLexer::RunUtf8(const unsigned char* bytes, size_t length) {
  RunText(bytes, length);
  ReleaseBuffers();
}

template <class C>
void CXmlLexer::RunText(const C* t, size_t len) {
  m_nState = 1;
  m_nLength = len;
  size_t pos = 0;
  size_t mark = 0;
  while (pos < len) {
    // Pass over ordinary characters; quotation marks protect nothing.
    pos = FindSpecial(t, pos, len);
    if (pos == len) break;
    C c = t[pos];
    if (c == '<') {
      if (m_nState == 3) DeliverText(t, mark, pos);
      size_t after;
      while ((after = ReadSimpleTag(t, pos, len)) != 0) {
        pos = after;
        mark = pos;
        m_nState = 3;
        // White space alone up to the next tag makes no text: that tag is read at once.
        size_t q = pos;
        while (q < len && IsWhite(t[q])) ++q;
        if (q >= len || t[q] != '<') break;
        pos = q;
      }
      if (after) continue;
      mark = pos;
      m_nState = 2;
      ++pos;
    } else if (c == '>') {
      ReadTagAfter(t, mark, pos);
      ++pos;
      if (m_nState == 2) {
        m_nState = 3;
        mark = pos;
      }
    } else if (c == '-') {
      ++pos;
      size_t w = FirstUnitWidth(t + mark, len - mark);
      if (w && pos == mark + w + 3 && SpellsAscii(t + mark + w, "!--", 3)) {
        // A comment runs to the first "-->" after its opening.
        size_t start = pos;
        size_t q = start + 2;
        while (q < len && !(t[q] == '>' && t[q - 1] == '-' && t[q - 2] == '-')) ++q;
        if (q >= len) break;
        ReportComment(t + start, q - 2 - start);
        pos = q + 1;
        mark = pos;
        m_nState = 3;
      }
    } else {  // '['
      ++pos;
      size_t w = FirstUnitWidth(t + mark, len - mark);
      if (w && pos == mark + w + 8 && SpellsAscii(t + mark + w, "![CDATA[", 8)) {
        size_t start = pos;
        size_t q = start + 2;
        while (q < len && !(t[q] == '>' && t[q - 1] == ']' && t[q - 2] == ']')) ++q;
        if (q >= len) break;
        ReportRawText(t + start, q - 2 - start);
        pos = q + 1;
        mark = pos;
        m_nState = 3;
      }
    }
  }
}

// A tag that is only a name of letters, digits, '_' and '.' ("<p>", "</p>") is read here in one
// step; it means exactly what the general path makes of it. Returns the position after its '>',
// or 0 for any other tag.
template <class C>
size_t CXmlLexer::ReadSimpleTag(const C* t, size_t lt, size_t len) {
  size_t q = lt + 1;
  bool end = q < len && t[q] == '/';
  if (end) ++q;
  const size_t start = q;
  char16_t name[kSimpleNameMax];
#if defined(__SSE2__)
  if constexpr (sizeof(C) == 1) {
    // Names up to fifteen characters (nearly all) are measured and widened sixteen bytes at once.
    if (len - start >= 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + start));
      unsigned n = static_cast<unsigned>(_mm_movemask_epi8(PlainNameBytes(v)));
      unsigned stop = static_cast<unsigned>(__builtin_ctz(~n));  // n has at most 16 bits
      if (stop < 16) {
        q = start + stop;
        if (q == start) return 0;
        __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(name), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(name + 8), _mm_unpackhi_epi8(v, zero));
        if (t[q] != '>') return end ? 0 : ReadPlainAttributes(t, name, stop, q, len);
        FinishSimpleTag(name, stop, end);
        return q + 1;
      }
    }
  }
#endif
  const size_t limit = len - q < kSimpleNameMax ? len : q + kSimpleNameMax;
  while (q < limit && t[q] < 128 && kPlainName.v[t[q]]) ++q;
  if (q == start || q >= len) return 0;
  for (size_t i = start; i < q; ++i) name[i - start] = static_cast<char16_t>(t[i]);
  if (t[q] != '>') {
    if constexpr (sizeof(C) == 1) {
      if (!end) return ReadPlainAttributes(t, name, q - start, q, len);
    }
    return 0;
  }
  FinishSimpleTag(name, q - start, end);
  return q + 1;
}

// Attributes of plain names ('-' allowed) given as name="value" or name='value', whose values hold
// no reference and no '<' or '>', are read here without a converted copy of the tag. Anything else
// goes to the general path, which makes the same of these tags.
size_t CXmlLexer::ReadPlainAttributes(const unsigned char* t, const char16_t* name, size_t n, size_t q, size_t len) {
  // The general path ends the name at a space, CR or LF only (a tab belongs to the name there).
  if (t[q] != ' ' && t[q] != '\r' && t[q] != '\n' && t[q] != '/') return 0;
  constexpr size_t kMaxAttrs = 16;
  tagXmlByteAttr attrs[kMaxAttrs];
  size_t count = 0;
  size_t i = q;
  bool selfClosing = false;
  for (;;) {
    while (i < len && IsWhite(t[i])) ++i;
    if (i >= len) return 0;
    unsigned char c = t[i];
    if (c == '>') break;
    if (c == '/') {
      if (i + 1 >= len || t[i + 1] != '>') return 0;
      selfClosing = true;
      ++i;
      break;
    }
    if (count == kMaxAttrs) return 0;
    const size_t nameStart = i;
    while (i < len && t[i] < 128 && (kPlainName.v[t[i]] || t[i] == '-')) ++i;
    if (i == nameStart || i + 1 >= len || t[i] != '=' || (t[i + 1] != '"' && t[i + 1] != '\'')) return 0;
    tagXmlByteAttr& a = attrs[count++];
    a.name = t + nameStart;
    a.nameLen = i - nameStart;
    i += 2;
    const size_t valueStart = i;
    // Any quotation mark ends the value, as on the general path.
    bool blank = false;
    bool high = false;
#if defined(__SSE2__)
    while (i + 16 <= len) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
      const __m128i stop = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))),
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')))));
      const __m128i white = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v);
      const unsigned s = static_cast<unsigned>(_mm_movemask_epi8(stop));
      const unsigned w = static_cast<unsigned>(_mm_movemask_epi8(white));
      const unsigned h = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (s) {
        const unsigned k = static_cast<unsigned>(__builtin_ctz(s));
        blank |= (w & ((1u << k) - 1)) != 0;
        high |= (h & ((1u << k) - 1)) != 0;
        i += k;
        break;
      }
      blank |= w != 0;
      high |= h != 0;
      i += 16;
    }
#endif
    while (i < len && !IsQuote(t[i]) && t[i] != '&' && t[i] != '<' && t[i] != '>') {
      blank |= t[i] <= ' ';
      high |= t[i] >= 0x80;
      ++i;
    }
    if (i >= len || !IsQuote(t[i])) return 0;
    a.value = t + valueStart;
    a.valueLen = i - valueStart;
    a.blank = blank;
    a.ascii = !high;
    ++i;
  }
  m_pParser->OnStartElementUtf8(tagXmlSpan{name, n}, attrs, count, selfClosing);
  return i + 1;
}

void CXmlLexer::FinishSimpleTag(const char16_t* name, size_t n, bool end) {
  tagXmlSpan local{name, n};
  if (end) {
    m_pParser->OnEndElement(local, tagXmlSpan{nullptr, 0}, true);
  } else {
    m_pParser->OnStartElement(local, tagXmlSpan{nullptr, 0}, m_pAttrs, 0, true);
  }
}

template void CXmlLexer::RunText<char16_t>(const char16_t*, size_t);
template void CXmlLexer::RunText<unsigned char>(const unsigned char*, size_t);

void CXmlLexer::ReportComment(const char16_t* t, size_t n) { m_pParser->OnComment(t, n); }

void CXmlLexer::ReportComment(const unsigned char* t, size_t n) {
  size_t m = 0;
  const char16_t* w = Widen(t, n, &m);
  if (w) m_pParser->OnComment(w, m);
}

void CXmlLexer::ReportRawText(const char16_t* t, size_t n) { m_pParser->OnText(t, n); }

void CXmlLexer::ReportRawText(const unsigned char* t, size_t n) {
  size_t m = 0;
  const char16_t* w = Widen(t, n, &m);
  if (w) m_pParser->OnText(w, m);  // out of memory drops this piece
}

// Both text paths are inlined into the lexer's loop: they run once for every text of the document.
__attribute__((always_inline)) inline void CXmlLexer::DeliverText(const char16_t* t, size_t from, size_t to) {
  while (from < to && IsWhite(t[from])) ++from;
  while (to > from && IsWhite(t[to - 1])) --to;
  if (from == to) return;
  // Most runs need neither folding nor decoding: those go to the builder straight from the input.
  size_t i = FindFoldOrReference(t, from, to, m_nLength);
  if (i == to) {
    m_pParser->OnText(t + from, to - from);
    return;
  }
  DeliverFolded(t, from, i, to, m_nLength);
}

__attribute__((always_inline)) inline void CXmlLexer::DeliverText(const unsigned char* t, size_t from, size_t to) {
  while (from < to && IsWhite(t[from])) ++from;
  while (to > from && IsWhite(t[to - 1])) --to;
  if (from == to) return;
  // Plain runs are converted straight into their node; the rest are converted first and then
  // folded and decoded as UTF-16 text is.
  size_t i = FindFoldOrReference(t, from, to, m_nLength);
  if (i == to) {
    m_pParser->OnTextUtf8(t + from, to - from);
    return;
  }
  // References alone need no working copy: the run is converted into its node and decoded there.
  const size_t first = i;
  while (i < to && t[i] == '&') i = FindFoldOrReference(t, i + 1, to, m_nLength);
  if (i == to) {
    m_nFirstReference = first - from;
    m_pParser->OnTextUtf8(t + from, to - from, true);
    return;
  }
  size_t n = 0;
  const char16_t* w = Widen(t + from, to - from, &n);
  if (!w) return;  // out of memory drops this piece
  DeliverFolded(w, 0, FindFoldOrReference(w, 0, n, n + 1), n, n + 1);
}

// Delivers t[from, to), which is trimmed, folding and decoding from i on (t[from, i) is plain).
void CXmlLexer::DeliverFolded(const char16_t* t, size_t from, size_t i, size_t to, size_t limit) {
  if (!Reserve(m_pTextBuf, m_nTextCap, to - from + 1)) return;  // out of memory drops this piece
  // Copy the plain head, then fold runs of spaces, tabs and CRs to their first character (a tab as
  // a space) for the rest; the run is trimmed already.
  char16_t* out = m_pTextBuf;
  std::memcpy(out, t + from, (i - from) * sizeof(char16_t));
  out += i - from;
  bool hasReference = false;
  while (i < to) {
    // Plain stretches are copied whole; each stop is a reference or a run to fold.
    size_t next = FindFoldOrReference(t, i, to, limit);
    std::memcpy(out, t + i, (next - i) * sizeof(char16_t));
    out += next - i;
    i = next;
    if (i >= to) break;
    char16_t c = t[i++];
    if (c == u'&') {
      hasReference = true;
      *out++ = c;
    } else {
      *out++ = c == u'\t' ? u' ' : c;
      while (i < to && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\r')) ++i;
    }
  }
  size_t n = static_cast<size_t>(out - m_pTextBuf);
  size_t a = 0;
  if (hasReference) {
    n = DecodeEntities(m_pTextBuf, n);
    while (a < n && IsWhite(m_pTextBuf[a])) ++a;
    while (n > a && IsWhite(m_pTextBuf[n - 1])) --n;
  }
  m_pParser->OnText(m_pTextBuf + a, n - a);
}

size_t CXmlLexer::ConvertWithReferences(const unsigned char* t, size_t n, char16_t* out) {
  // The pieces between references are converted straight from the input (the converter never
  // joins bytes across an ASCII one), and each reference is read as DecodeEntities reads it.
  size_t o = 0;
  size_t i = 0;
  size_t amp = m_nFirstReference < n ? m_nFirstReference : n;
  for (;;) {
    o += host::Utf8ToUtf16(t + i, amp - i, out + o);
    if (amp >= n) break;
    size_t j = amp + 1;
    while (j < n && t[j] != ';' && t[j] != '&' && !IsWhite(t[j])) ++j;
    if (j < n && t[j] == ';') {
      const size_t len = j - amp - 1;
      char16_t ascii[16];
      const char16_t* body = ascii;
      size_t units = len;
      bool plain = len <= 16;
      for (size_t k = 0; plain && k < len; ++k) {
        plain = t[amp + 1 + k] < 0x80;
        ascii[k] = t[amp + 1 + k];
      }
      if (!plain) body = Widen(t + amp + 1, len, &units);
      if (body) o += static_cast<size_t>(DecodeReference(body, units, out + o));  // out of memory drops it
      i = j + 1;
    } else {
      // Not a reference after all: kept as written.
      o += host::Utf8ToUtf16(t + amp, j - amp, out + o);
      i = j;
    }
    const void* next = i < n ? std::memchr(t + i, '&', n - i) : nullptr;
    amp = next ? static_cast<size_t>(static_cast<const unsigned char*>(next) - t) : n;
  }
  // White space the references made at either end is trimmed, as for decoded UTF-16 text.
  size_t a = 0;
  while (a < o && IsWhite(out[a])) ++a;
  while (o > a && IsWhite(out[o - 1])) --o;
  if (a) std::memmove(out, out + a, (o - a) * sizeof(char16_t));
  return o - a;
}

int CXmlLexer::DecodeReference(const char16_t* body, size_t n, char16_t* out) const {
  for (const tagXmlEntity& e : m_entities) {
    size_t k = 0;
    while (k < n && e.name[k] && e.name[k] == body[k]) ++k;
    if (k == n && e.name[k] == 0) {
      out[0] = e.value;
      return 1;
    }
  }
  if (n >= 2 && body[0] == u'#' && body[1] == u'x') {
    const char16_t* digits = body + 2;
    size_t dn = n - 2;
    if (dn >= 5 && dn <= 6) {
      // Code points above U+FFFF: the whole number counts.
      bool allHex = true;
      unsigned long v = 0;
      for (size_t i = 0; i < dn && allHex; ++i) {
        allHex = IsHex(digits[i]);
        v = v * 16 + static_cast<unsigned long>(HexDigitValue(digits[i]));
      }
      if (allHex) return PutCodePoint(v, out);
    }
    unsigned short value = 0;
    if (HexToWords(&value, 1, digits, static_cast<int>(dn < 0x7FFFFFFF ? dn : 0x7FFFFFFF)) != 1) return 0;
    return PutCodePoint(value, out);
  }
  if (n >= 1 && body[0] == u'#') {
    unsigned long v = 0;
    size_t i = 1;
    for (; i < n && body[i] >= u'0' && body[i] <= u'9'; ++i) {
      v = v * 10 + static_cast<unsigned long>(body[i] - u'0');
      if (v > 0x10FFFF) return 0;
    }
    if (i == 1) return 0;
    return PutCodePoint(v, out);
  }
  return 0;
}

size_t CXmlLexer::DecodeEntities(char16_t* text, size_t n) const {
  size_t i = FindAmpersand(text, 0, n);
  size_t o = i;
  while (i < n) {
    char16_t c = text[i];
    if (c != u'&') {
      // Copy the plain stretch up to the next reference in one step.
      size_t next = FindAmpersand(text, i, n);
      std::memmove(text + o, text + i, (next - i) * sizeof(char16_t));
      o += next - i;
      i = next;
      continue;
    }
    size_t j = i + 1;
    while (j < n && text[j] != u';' && text[j] != u'&' && !IsWhite(text[j])) ++j;
    if (j < n && text[j] == u';') {
      char16_t out[2];
      int k = DecodeReference(text + i + 1, j - i - 1, out);
      for (int m = 0; m < k; ++m) text[o++] = out[m];
      i = j + 1;
    } else {
      // Not a reference after all: keep it as written.
      std::memmove(text + o, text + i, (j - i) * sizeof(char16_t));
      o += j - i;
      i = j;
    }
  }
  return o;
}

// Reads the tag that follows the first unit at mark (its '<', or in loose text whatever comes
// first) up to the '>' at end.
void CXmlLexer::ReadTagAfter(const char16_t* t, size_t mark, size_t end) { ReadTag(t, mark + 1, end); }

void CXmlLexer::ReadTagAfter(const unsigned char* t, size_t mark, size_t end) {
  if (mark >= end) return;
  // Tags are short: the whole tag is converted and read as UTF-16. A character other than ASCII
  // at mark is converted with it and its first unit skipped, as in UTF-16 text.
  size_t skip = t[mark] < 0x80 ? 1 : 0;
  size_t n = 0;
  const char16_t* w = Widen(t + mark + skip, end - mark - skip, &n);
  if (w) ReadTag(w, 1 - skip, n);
}

void CXmlLexer::ReadTag(const char16_t* t, size_t from, size_t to) {
  if (from >= to) return;
  size_t k = from;
  while (k < to && t[k] != u' ' && t[k] != u'\r' && t[k] != u'\n') ++k;
  tagXmlSpan whole{t + from, k - from};
  tagXmlSpan local, prefix;
  if (whole.n > 0 && whole.p[0] == u'?') return;
  if (whole.n > 0 && whole.p[0] == u'/') {
    SplitName(tagXmlSpan{whole.p + 1, whole.n - 1}, &local, &prefix);
    m_pParser->OnEndElement(local, prefix);
    return;
  }
  bool selfClosing = false;
  if (whole.n > 0 && whole.p[whole.n - 1] == u'/') {
    --whole.n;
    if (k == to) selfClosing = true;
  }
  SplitName(whole, &local, &prefix);
  size_t count = 0;
  if (k < to) {
    if (ReadAttributes(t, k, to, &count)) selfClosing = true;
  }
  m_pParser->OnStartElement(local, prefix, m_pAttrs, count);
  if (selfClosing) m_pParser->OnEndElement(local, prefix);
}

// Reads the attribute list of a start tag into m_pAttrs and returns whether a slash marked the
// element self-closing.
bool CXmlLexer::ReadAttributes(const char16_t* t, size_t from, size_t to, size_t* outCount) {
  // Decoded values never grow, so the value buffer is sized once for the whole tag.
  *outCount = 0;
  size_t maxAttrs = (to - from) / 2 + 2;
  if (!Reserve(m_pAttrBuf, m_nAttrCap, to - from + 1)) return false;
  if (maxAttrs > m_nAttrsCap) {
    size_t want = maxAttrs < 16 ? 16 : maxAttrs;
    tagXmlAttrSpan* p = new (std::nothrow) tagXmlAttrSpan[want];
    if (!p) return false;
    delete[] m_pAttrs;
    m_pAttrs = p;
    m_nAttrsCap = want;
  }
  size_t count = 0;
  size_t used = 0;
  bool selfClosing = false;
  enum { kBetween, kName, kValue } state = kBetween;
  bool hasReference = false;
  size_t nameStart = 0, nameEnd = 0, valueStart = 0;
  size_t i = from;
  while (i < to) {
    char16_t c = t[i];
    if (state == kBetween) {
      if (IsWhite(c)) {
        ++i;
      } else if (c == u'/') {
        selfClosing = true;
        break;
      } else if (c == u'=' || IsQuote(c)) {
        break;
      } else {
        nameStart = i++;
        state = kName;
      }
    } else if (state == kName) {
      if (IsQuote(c)) break;
      if (c != u'=') {
        ++i;
        continue;
      }
      nameEnd = i++;
      if (i < to && t[i] == u' ') {
        ++i;
        while (i < to && IsWhite(t[i])) ++i;
      }
      if (i >= to || !IsQuote(t[i])) break;
      valueStart = ++i;
      state = kValue;
    } else {
      if (!IsQuote(c)) {
        hasReference |= c == u'&';
        ++i;
        continue;
      }
      size_t n = i - valueStart;
      tagXmlAttrSpan& a = m_pAttrs[count++];
      SplitName(tagXmlSpan{t + nameStart, nameEnd - nameStart}, &a.name, &a.prefix);
      if (hasReference) {
        // Only values with references are decoded, in the value buffer; the rest are read in place.
        char16_t* v = m_pAttrBuf + used;
        std::memcpy(v, t + valueStart, n * sizeof(char16_t));
        n = DecodeEntities(v, n);
        used += n;
        a.value = tagXmlSpan{v, n};
      } else {
        a.value = tagXmlSpan{t + valueStart, n};
      }
      hasReference = false;
      ++i;
      state = kBetween;
    }
  }
  *outCount = count;
  return selfClosing;
}

// ----- CXmlParser --------------------------------------------------------------------------------

CXmlParser::CXmlParser()
    : m_pCurrent(nullptr), m_pLexer(nullptr), m_nCaseSensitive(1), m_pMarks(nullptr), m_nMarksCap(0) {
  m_pLexer = new (std::nothrow) CXmlLexer(this);
}

CXmlParser::~CXmlParser() {
  Reset();
  ReleasePending();
  delete m_pLexer;
  delete[] m_pMarks;
}

void CXmlParser::Reset() {
  for (int i = 0; i < m_arrAbandoned.m_nCount; ++i) {
    XmlForgetOther(m_arrAbandoned.m_ppData[i]);
    delete m_arrAbandoned.m_ppData[i];
  }
  for (int i = 0; i < m_arrFinished.m_nCount; ++i) {
    XmlForgetOther(m_arrFinished.m_ppData[i]);
    delete m_arrFinished.m_ppData[i];
  }
  for (int i = 0; i < m_arrPending.m_nCount; ++i) delete m_arrPending.m_ppData[i];
  m_arrAbandoned.m_nCount = 0;
  m_arrFinished.m_nCount = 0;
  m_arrPending.m_nCount = 0;
  m_arrStack.m_nCount = 0;
  m_pCurrent = nullptr;
}

inline bool CXmlParser::PushOpen(CXmlElement* e) {
  int depth = m_arrStack.m_nCount;
  if (depth == m_nMarksCap) {
    int want = m_nMarksCap < 16 ? 16 : m_nMarksCap * 2;
    int* marks = new (std::nothrow) int[want];
    if (!marks) return false;
    if (depth) std::memcpy(marks, m_pMarks, static_cast<size_t>(depth) * sizeof(int));
    delete[] m_pMarks;
    m_pMarks = marks;
    m_nMarksCap = want;
  }
  if (!m_arrStack.Add(e)) return false;
  m_pMarks[depth] = m_arrPending.m_nCount;
  return true;
}

inline bool CXmlParser::CurrentOnTop() const {
  return m_arrStack.m_nCount > 0 && m_arrStack.m_ppData[m_arrStack.m_nCount - 1] == m_pCurrent;
}

inline bool CXmlParser::Open(CXmlElement* e) {
  e->m_pParent = m_arrStack.m_nCount > 0 ? m_arrStack.m_ppData[m_arrStack.m_nCount - 1] : nullptr;
  if (!PushOpen(e)) {
    delete e;
    return false;
  }
  m_pCurrent = e;
  return true;
}

inline CXmlElement* CXmlParser::PopOpen() {
  CXmlElement* e = m_arrStack.Pop();
  if (!e) return nullptr;
  int from = m_pMarks[m_arrStack.m_nCount];
  int n = m_arrPending.m_nCount - from;
  CXmlElement** pending = m_arrPending.m_ppData + from;
  if (n > 0) {
    CXmlPtrList<CXmlElement>& children = e->m_arrChildren;
    if (n == 1 && children.m_nCount < children.Capacity()) {
      children.m_ppData[children.m_nCount++] = pending[0];  // the usual case: one text in the element's slot
    } else if (children.Reserve(children.m_nCount + n, &m_arena)) {
      for (int i = 0; i < n; ++i) children.m_ppData[children.m_nCount++] = pending[i];
    } else {
      for (int i = 0; i < n; ++i) delete pending[i];  // out of memory: the children are lost, not leaked
    }
  }
  m_arrPending.m_nCount = from;
  return e;
}

inline bool CXmlParser::AddPending(CXmlElement* child) {
  if (m_arrPending.m_nCount < m_arrPending.Capacity()) {
    m_arrPending.m_ppData[m_arrPending.m_nCount++] = child;
    return true;
  }
  return GrowPending() && AddPending(child);
}

// The pending list lives in the thread's working block: a long document's quarter of a million
// slots would otherwise be grown step by step, in fresh memory, on every parse.
bool CXmlParser::GrowPending() {
  const size_t have = static_cast<size_t>(m_arrPending.Capacity());
  size_t bytes = 0;
  void* block = XmlTakeScratch(2 * have * sizeof(CXmlElement*), &bytes);
  if (!block) return false;
  const size_t slots = bytes / sizeof(CXmlElement*);
  if (slots > 0x7FFFFFFF || slots <= have) {
    XmlGiveScratch(block, bytes);
    return false;
  }
  CXmlElement** data = static_cast<CXmlElement**>(block);
  if (m_arrPending.m_nCount) {
    std::memcpy(data, m_arrPending.m_ppData, static_cast<size_t>(m_arrPending.m_nCount) * sizeof(CXmlElement*));
  }
  ReleasePending();
  m_arrPending.Borrow(data, static_cast<int>(slots));
  return true;
}

void CXmlParser::ReleasePending() {
  if (m_arrPending.Capacity() > 0) {
    XmlGiveScratch(m_arrPending.m_ppData, static_cast<size_t>(m_arrPending.Capacity()) * sizeof(CXmlElement*));
  }
  const int count = m_arrPending.m_nCount;
  m_arrPending.Borrow(nullptr, 0);
  m_arrPending.m_nCount = count;
}

inline void CXmlParser::AddToCurrent(CXmlElement* child) {
  child->m_pParent = m_pCurrent;
  bool added = CurrentOnTop() ? AddPending(child) : m_pCurrent->m_arrChildren.Add(child, &m_arena);
  if (!added) delete child;
}

CXmlElement* CXmlParser::Parse(const char16_t* text, int length) {
  Reset();
  if (!m_pLexer || !text) return nullptr;
  size_t len = length > 0 ? static_cast<size_t>(length) : WcsLen(text);
  m_pLexer->Run(text, len);
  return Finish();
}

CXmlElement* CXmlParser::ParseUtf8(const unsigned char* bytes, size_t length) {
  Reset();
  if (!m_pLexer || !bytes) return nullptr;
  m_pLexer->RunUtf8(bytes, length);
  return Finish();
}

CXmlElement* CXmlParser::Finish() {
  CXmlElement* result = m_pCurrent;
  m_pCurrent = nullptr;
  if (result && (result->m_nParseFlags & kOnFinished)) {
    for (int i = m_arrFinished.m_nCount - 1; i >= 0; --i) {
      if (m_arrFinished.m_ppData[i] == result) {
        m_arrFinished.RemoveAt(i);
        break;
      }
    }
  }
  // Elements still open are the result's ancestors; they stay alive until the next parse, so the
  // result's parent link remains valid while the parser lives.
  while (m_arrStack.m_nCount > 0) {
    CXmlElement* e = PopOpen();
    if (e != result) Abandon(e);
  }
  if (result) result->m_nParseFlags = 0;
  if (m_arrPending.m_nCount == 0) ReleasePending();  // for the next parse of the thread
  m_arena.Finish(result, m_arrAbandoned.m_nCount + m_arrFinished.m_nCount);
  return result;
}

void CXmlParser::Abandon(CXmlElement* e) {
  if (e->m_nParseFlags & (kOnFinished | kOnAbandoned)) return;
  if (m_arrAbandoned.Add(e)) {
    e->m_nParseFlags |= kOnAbandoned;
  } else {
    delete e;  // nothing in the tree refers to an element that was never closed
  }
}

inline bool CXmlParser::NameMatches(const CXmlElement* e, tagXmlSpan name, bool plainName) const {
  const char16_t* n = e->m_pName;
  if (!n || !name.p) return true;
  if (m_nCaseSensitive && plainName && e->m_nPlainNameUnits) {
    // Both names are free of NUL characters and their lengths are known.
    return e->m_nPlainNameUnits == name.n && XmlSameUnits(n, name.p, name.n);
  }
  if (m_nCaseSensitive) {
    for (size_t i = 0; i < name.n; ++i) {
      if (!n[i] || n[i] != name.p[i]) return false;  // the input may hold NUL characters
    }
  } else {
    for (size_t i = 0; i < name.n; ++i) {
      if (!n[i] || AsciiLower(n[i]) != AsciiLower(name.p[i])) return false;
    }
  }
  return n[name.n] == 0;
}

void CXmlParser::OnStartElement(tagXmlSpan name, tagXmlSpan prefix, const tagXmlAttrSpan* attrs, size_t count,
                                bool plainName) {
  (void)prefix;
  CXmlElement* e = m_arena.NewElement(name.p, name.n, plainName);
  if (!e) return;
  if (count > 0 && e->m_arrAttributes.Reserve(static_cast<int>(count), &m_arena)) {
    for (size_t i = 0; i < count; ++i) {
      const tagXmlAttrSpan& in = attrs[i];
      tagXmlAttribute* a = XmlNewAttribute(in.name.p, in.name.n, in.prefix.p, in.prefix.n, in.value.p, in.value.n, &m_arena);
      if (a) e->m_arrAttributes.Add(a);  // capacity reserved above
    }
  }
  Open(e);
}

void CXmlParser::OnStartElementUtf8(tagXmlSpan name, const tagXmlByteAttr* attrs, size_t count, bool selfClosing) {
  CXmlElement* e = m_arena.NewElement(name.p, name.n, true, static_cast<int>(count));  // at most 16
  if (!e) return;
  for (size_t i = 0; i < count; ++i) {
    const tagXmlByteAttr& in = attrs[i];
    tagXmlAttribute* a = NewAttributeUtf8(in, m_arena);
    if (a) e->m_arrAttributes.Add(a);  // a slot in the element's block
  }
  if (!Open(e)) return;
  if (selfClosing) OnEndElement(name, tagXmlSpan{nullptr, 0}, true);
}

void CXmlParser::OnEndElement(tagXmlSpan name, tagXmlSpan prefix, bool plainName) {
  (void)prefix;
  CXmlElement* cur = m_pCurrent;
  if (!cur) return;
  if (CurrentOnTop()) PopOpen();
  // An anchor without text of its own shows its title.
  if (cur->m_pName && cur->m_pName[0] == u'a' && WcsCmp(cur->m_pName, u"anchor") == 0) {
    bool hasText = false;
    for (int i = 0; i < cur->GetChildCount() && !hasText; ++i) hasText = cur->GetChild(i)->IsTextNode();
    const char16_t* title = cur->GetAttribute(u"title");
    if (!hasText && title && *title) {
      CXmlElement* t = m_arena.NewTextNode(title, WcsLen(title));
      if (t) {
        t->m_pParent = cur;
        if (!cur->m_arrChildren.InsertAt(t, 0, &m_arena)) delete t;
      }
    }
  }
  CXmlElement* closed = nullptr;
  if (NameMatches(cur, name, plainName)) {
    closed = cur;
  } else {
    Abandon(cur);
    while (m_arrStack.m_nCount > 0) {
      CXmlElement* e = PopOpen();
      if (NameMatches(e, name, plainName)) {
        closed = e;
        break;
      }
      Abandon(e);
    }
    if (!closed) {
      m_pCurrent = nullptr;
      return;
    }
  }
  if (m_arrStack.m_nCount > 0) {
    CXmlElement* parent = m_arrStack.m_ppData[m_arrStack.m_nCount - 1];
    closed->m_pParent = parent;
    if (!AddPending(closed)) Abandon(closed);
    m_pCurrent = parent;
    return;
  }
  if (!(closed->m_nParseFlags & (kOnFinished | kOnAbandoned))) {
    if (m_arrFinished.Add(closed)) {
      closed->m_nParseFlags |= kOnFinished;
    } else {
      delete closed;
      m_pCurrent = nullptr;
      return;
    }
  }
  m_pCurrent = closed;
}

void CXmlParser::OnText(const char16_t* text, size_t length) {
  if (!m_pCurrent) return;
  CXmlElement* t = m_arena.NewTextNode(text, length);
  if (t) AddToCurrent(t);
}

void CXmlParser::OnTextUtf8(const unsigned char* bytes, size_t length, bool decode) {
  if (!m_pCurrent) return;
  CXmlElement* t = decode ? m_arena.NewTextNodeUtf8(bytes, length, ConvertDecoding, m_pLexer)
                          : m_arena.NewTextNodeUtf8(bytes, length);
  if (t) AddToCurrent(t);
}

size_t CXmlParser::ConvertDecoding(void* lexer, const unsigned char* bytes, size_t n, char16_t* out) {
  return static_cast<CXmlLexer*>(lexer)->ConvertWithReferences(bytes, n, out);
}

void CXmlParser::OnError(const char16_t* text) {
  (void)text;
  if (m_pCurrent) {
    if (CurrentOnTop()) PopOpen();
    Abandon(m_pCurrent);
  }
  while (m_arrStack.m_nCount > 0) Abandon(PopOpen());
  m_pCurrent = nullptr;
}

void CXmlParser::OnComment(const char16_t* text, size_t length) {
  (void)text;
  (void)length;
}
