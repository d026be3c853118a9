// UTF-16 string value and the free text helpers used all over the program (duplicate, cut,
// trim, find the last occurrence).
#include "core/wide_string.h"

#include <cstring>
#include <new>

namespace {

// Implements a heap string of UTF-16 units and free functions on zero-terminated texts. Assign and
// Append build the result in a new block before releasing the old one, so their argument may point
// into the string's own text. The string's methods report failure through negative codes or
// m_nStatus, the free functions that allocate through null or 0. Lengths and cuts count 16-bit
// units, so a cut can split a surrogate pair.
bool IsTrimSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The number of characters to take from text: the whole text for maxLen -1 or any maxLen not
// below its length, else maxLen.
int ChooseLength(const char16_t* text, int maxLen) {
  // The text is measured to its terminator even when maxLen is given, so it must have one. For
  // "hello", maxLen 3 gives 3, while 9 or -1 gives 5.
  size_t len = WcsLen(text);
  if (maxLen < 0 || static_cast<size_t>(maxLen) >= len) {
    return len > 0x7FFFFFF0u ? 0x7FFFFFF0 : static_cast<int>(len);
  }
  return maxLen;
}

// Callers copy one unit fewer than they ask for, so the zero fill supplies the terminator.
char16_t* NewZeroed(size_t count) {
  char16_t* p = new (std::nothrow) char16_t[count];
  if (p) std::memset(p, 0, count * sizeof(char16_t));
  return p;
}

}  // namespace

size_t WcsLen(const char16_t* text) {
  if (!text) return 0;
  const char16_t* p = text;
  while (*p) ++p;
  return static_cast<size_t>(p - text);
}

int WcsCmp(const char16_t* a, const char16_t* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  // If b ends first its zero differs from *a and stops the loop, so checking a for the end is
  // enough.
  while (*a && *a == *b) { ++a; ++b; }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int WcsICmp(const char16_t* a, const char16_t* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    // Equal units end the comparison only at the terminator, where the difference is 0.
    if (x != y || !x) return static_cast<int>(x) - static_cast<int>(y);
  }
}

CWideString::CWideString() : m_nStatus(WSTR_OK), m_pText(nullptr), m_nLength(0) {}

CWideString::CWideString(const char16_t* text, int maxLen) : CWideString() { Init(text, maxLen); }

CWideString::~CWideString() { Free(); }

CWideString* CWideString::Create() { return new (std::nothrow) CWideString(); }

CWideString* CWideString::CreateFrom(const char16_t* text, int maxLen) {
  CWideString* s = new (std::nothrow) CWideString();
  if (s) s->Init(text, maxLen);
  return s;
}

// Overwrites m_pText without freeing it, so the string must hold no text yet, as is the case for
// both callers here. Null text leaves the string empty with its status unchanged.
void CWideString::Init(const char16_t* text, int maxLen) {
  if (!text) return;
  int n = ChooseLength(text, maxLen);
  char16_t* buf = NewZeroed(static_cast<size_t>(n) + 1);
  if (!buf) {
    m_nStatus = WSTR_NO_MEMORY;
    return;
  }
  std::memcpy(buf, text, static_cast<size_t>(n) * sizeof(char16_t));
  m_pText = buf;
  m_nLength = n;
}

int CWideString::Assign(const char16_t* text, int maxLen) {
  if (!text) {
    m_nStatus = WSTR_NULL_ARGUMENT;
    return WSTR_NULL_ARGUMENT;
  }
  int n = ChooseLength(text, maxLen);
  // Allocate before freeing: the new text may be part of the old one.
  char16_t* buf = NewZeroed(static_cast<size_t>(n) + 1);
  if (buf) std::memcpy(buf, text, static_cast<size_t>(n) * sizeof(char16_t));
  // The old text goes even when the allocation failed, leaving the string empty; Append keeps its
  // text in that case.
  delete[] m_pText;
  m_pText = buf;
  if (!buf) {
    m_nLength = 0;
    m_nStatus = WSTR_NO_MEMORY;
    return WSTR_NO_MEMORY;
  }
  m_nLength = n;
  return n;
}

// An empty source is reported only through the result: neither the text nor m_nStatus changes.
int CWideString::AssignFrom(const CWideString& other) {
  if (!other.m_pText) return WSTR_EMPTY_SOURCE;
  if (&other == this) return m_nLength;
  return Assign(other.m_pText, -1);
}

int CWideString::Append(const char16_t* text, int maxLen) {
  if (!text) {
    m_nStatus = WSTR_NULL_ARGUMENT;
    return WSTR_NULL_ARGUMENT;
  }
  int n = ChooseLength(text, maxLen);
  // Free leaves m_nLength as it was, so the length counts only while there is a text.
  int cur = m_pText ? m_nLength : 0;
  // The sum is formed in 64 bits because two int lengths could overflow before the comparison.
  if (static_cast<long long>(cur) + n > 0x7FFFFFF0LL) {
    m_nStatus = WSTR_NO_MEMORY;
    return WSTR_NO_MEMORY;
  }
  char16_t* buf = NewZeroed(static_cast<size_t>(cur) + static_cast<size_t>(n) + 1);
  if (!buf) {
    m_nStatus = WSTR_NO_MEMORY;
    return WSTR_NO_MEMORY;
  }
  if (cur) std::memcpy(buf, m_pText, static_cast<size_t>(cur) * sizeof(char16_t));
  std::memcpy(buf + cur, text, static_cast<size_t>(n) * sizeof(char16_t));
  delete[] m_pText;
  m_pText = buf;
  m_nLength = cur + n;
  return m_nLength;
}

void CWideString::Free() {
  delete[] m_pText;
  m_pText = nullptr;
}

int CWideString::SafeLength(const char16_t* text) {
  if (!text) return WSTR_NULL_ARGUMENT;
  size_t len = WcsLen(text);
  return len > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(len);
}

// Null stands for empty input as well as for null input or lack of memory.
char16_t* WcsDup(const char16_t* text) {
  if (!text || !*text) return nullptr;
  size_t len = WcsLen(text);
  char16_t* p = new (std::nothrow) char16_t[len + 1];
  if (p) std::memcpy(p, text, (len + 1) * sizeof(char16_t));
  return p;
}

// Copies n units without looking for a terminator, so that many must be readable at text. A count
// of 0 or less gives an empty text, not null.
char16_t* WcsDupN(const char16_t* text, int n) {
  if (!text) return nullptr;
  size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  char16_t* p = new (std::nothrow) char16_t[count + 1];
  if (!p) return nullptr;
  std::memcpy(p, text, count * sizeof(char16_t));
  p[count] = 0;
  return p;
}

char16_t* WcsRemove(char16_t* text, int index, int count) {
  if (!text || !*text) return nullptr;
  size_t len = WcsLen(text);
  // Removal is clipped to the text so a range past its end never reads or writes outside it.
  if (index < 0 || count <= 0 || static_cast<size_t>(index) >= len) return text;
  size_t start = static_cast<size_t>(index);
  size_t cut = static_cast<size_t>(count);
  if (cut > len - start) cut = len - start;
  // Removing 10 units at index 4 of "abcdef" is clipped to 2, leaving "abcd". The tail may overlap
  // its new place, hence memmove.
  std::memmove(text + start, text + start + cut, (len - start - cut) * sizeof(char16_t));
  text[len - cut] = 0;
  return text;
}

// Trims in place by way of a work copy; the result is never longer than the original, so it fits.
// It returns 1 even if there was nothing to trim, and 0 with the text untouched for null or lack
// of memory.
int WcsTrim(char16_t* text) {
  if (!text) return 0;
  size_t len = WcsLen(text);
  char16_t* work = new (std::nothrow) char16_t[len + 1];
  if (!work) return 0;
  const char16_t* p = text;
  while (*p && IsTrimSpace(*p)) ++p;
  // For "  ab " this is 5 - 2 = 3, and the loop below drops the last space to leave 2.
  size_t n = len - static_cast<size_t>(p - text);
  std::memcpy(work, p, n * sizeof(char16_t));
  while (n > 0 && IsTrimSpace(work[n - 1])) --n;
  work[n] = 0;
  std::memcpy(text, work, (n + 1) * sizeof(char16_t));
  delete[] work;
  return 1;
}

const char16_t* WcsFindLast(const char16_t* text, const char16_t* pattern) {
  if (!text || !pattern || !*pattern) return nullptr;
  size_t len = WcsLen(text);
  size_t plen = WcsLen(pattern);
  if (len <= plen) return nullptr;
  // Tries starts from the last possible one down to index 1, so a match at the very beginning is
  // not reported. For "a/b/c" and "/" it starts at 4 and finds 3.
  for (size_t i = len - plen; i >= 1; --i) {
    if (std::memcmp(text + i, pattern, plen * sizeof(char16_t)) == 0) return text + i;
  }
  return nullptr;
}

char16_t* WcsFindLast(char16_t* text, const char16_t* pattern) {
  // Casting const away is fine because the result points into text, which the caller passed as
  // writable.
  return const_cast<char16_t*>(WcsFindLast(static_cast<const char16_t*>(text), pattern));
}
