// CWideString and the free UTF-16 text helpers.
#include <gtest/gtest.h>

#include <string>

#include "alloc_failure.h"
#include "core/wide_string.h"

namespace {

// Checks CWideString's text, length and status together, then the free helpers that work on plain
// UTF-16 buffers. Assign and Append return the resulting length, or a WSTR_ code when they fail.
// Str gives a missing text its own spelling, so it cannot pass for an empty one.
// ScopedAllocFailure makes allocations fail until its scope ends.
std::u16string Str(const CWideString& s) { return s.m_pText ? std::u16string(s.m_pText) : u"<null>"; }

TEST(WideString, AssignAndAppendChooseLength) {
  struct Case {
    const char16_t* start;  // null: a string without text
    bool append;
    const char16_t* text;
    // Limits the units taken from text, not the total: "ab" plus at most 2 of "xyz" gives "abxy"
    // and returns 4. With -1 the whole text is taken.
    int maxLen;
    int result;
    const char16_t* expect;
  } cases[] = {
      {nullptr, false, u"abcdef", 3, 3, u"abc"},
      {nullptr, false, u"abc", 10, 3, u"abc"},
      {nullptr, false, u"abc", -1, 3, u"abc"},
      {u"old", false, u"", -1, 0, u""},
      {nullptr, true, u"xyz", -1, 3, u"xyz"},
      {u"ab", true, u"xyz", 2, 4, u"abxy"},
      {u"ab", true, u"xyz", 0, 2, u"ab"},
  };
  for (const Case& c : cases) {
    CWideString s(c.start, -1);
    int r = c.append ? s.Append(c.text, c.maxLen) : s.Assign(c.text, c.maxLen);
    EXPECT_EQ(r, c.result) << (c.text ? std::string(c.text, c.text + WcsLen(c.text)) : "");
    EXPECT_EQ(Str(s), std::u16string(c.expect));
    EXPECT_EQ(s.m_nLength, c.result);
    EXPECT_EQ(s.m_nStatus, WSTR_OK);
  }
}

TEST(WideString, NullArgumentsAndEmptySource) {
  CWideString s(u"keep", -1);
  EXPECT_EQ(s.Assign(nullptr, -1), WSTR_NULL_ARGUMENT);
  EXPECT_EQ(s.Append(nullptr, -1), WSTR_NULL_ARGUMENT);
  // A null argument is recorded in the status but leaves the text alone.
  EXPECT_EQ(s.m_nStatus, WSTR_NULL_ARGUMENT);
  EXPECT_EQ(Str(s), u"keep");

  CWideString target(u"target", -1);
  CWideString empty;
  EXPECT_EQ(target.AssignFrom(empty), WSTR_EMPTY_SOURCE);
  EXPECT_EQ(Str(target), u"target");
  // Unlike a null argument, an empty source is reported only by the return value.
  EXPECT_EQ(target.m_nStatus, WSTR_OK);
  CWideString other(u"other", -1);
  EXPECT_EQ(target.AssignFrom(other), 5);
  EXPECT_EQ(Str(target), u"other");

  CWideString init(nullptr, -1);
  EXPECT_EQ(init.m_pText, nullptr);
  EXPECT_EQ(init.m_nStatus, WSTR_OK);
  EXPECT_EQ(CWideString::SafeLength(nullptr), WSTR_NULL_ARGUMENT);
  EXPECT_EQ(CWideString::SafeLength(u"abc"), 3);
}

TEST(WideString, FailedAllocationStatusIsSticky) {
  CWideString s(u"ab", -1);
  {
    ScopedAllocFailure fail;
    EXPECT_EQ(s.Append(u"cd", -1), WSTR_NO_MEMORY);
  }
  EXPECT_EQ(Str(s), u"ab");  // append failure keeps the old text
  {
    ScopedAllocFailure fail;
    EXPECT_EQ(s.Assign(u"xyz", -1), WSTR_NO_MEMORY);
  }
  EXPECT_EQ(s.m_pText, nullptr);  // assign failure leaves no text
  EXPECT_EQ(s.Assign(u"xyz", -1), 3);
  EXPECT_EQ(Str(s), u"xyz");
  // A later success does not clear the status, so the return value is what tells whether a given
  // call worked.
  EXPECT_EQ(s.m_nStatus, WSTR_NO_MEMORY);

  ScopedAllocFailure fail;
  EXPECT_EQ(CWideString::Create(), nullptr);
  EXPECT_EQ(WcsDup(u"abc"), nullptr);
  char16_t text[] = u" a ";
  // The trim reports a failed allocation with 0 and leaves the buffer as it was.
  EXPECT_EQ(WcsTrim(text), 0);
  EXPECT_EQ(std::u16string(text), u" a ");
}

TEST(WideString, FreeKeepsLengthAndStatus) {
  CWideString* s = CWideString::CreateFrom(u"hello", 4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Str(*s), u"hell");
  s->Free();
  EXPECT_EQ(s->m_pText, nullptr);
  // The length outlives the text, so test m_pText, not m_nLength, to see whether there is any.
  EXPECT_EQ(s->m_nLength, 4);
  delete s;
}

TEST(WideText, DupRemoveTrim) {
  EXPECT_EQ(WcsDup(nullptr), nullptr);
  // An empty text also gives null, so null alone does not mean that memory ran out.
  EXPECT_EQ(WcsDup(u""), nullptr);
  char16_t* d = WcsDupN(u"abcdef", 2);
  EXPECT_EQ(std::u16string(d), u"ab");
  delete[] d;
  EXPECT_EQ(WcsDupN(nullptr, 2), nullptr);

  struct RemoveCase { const char16_t* text; int index, count; const char16_t* expect; } removes[] = {
      {u"abcdefgh", 2, 3, u"abfgh"},
      {u"abc", 0, 3, u""},
      {u"abc", 1, 99, u"a"},  // clipped at the end of the text
  };
  for (const RemoveCase& c : removes) {
    std::u16string buf(c.text);
    EXPECT_EQ(WcsRemove(&buf[0], c.index, c.count), &buf[0]);
    // Read through c_str() because the buffer is shortened in place and the std::u16string still
    // has its old size.
    EXPECT_EQ(std::u16string(buf.c_str()), c.expect);
  }
  char16_t empty[] = u"";
  EXPECT_EQ(WcsRemove(empty, 0, 1), nullptr);

  struct TrimCase { const char16_t* text; const char16_t* expect; } trims[] = {
      {u" \ta b \r\n", u"a b"}, {u"   ", u""}, {u"x", u"x"}, {u"", u""}};
  for (const TrimCase& c : trims) {
    std::u16string buf(c.text);
    // Returns 1 even when there was nothing to trim.
    EXPECT_EQ(WcsTrim(&buf[0]), 1);
    EXPECT_EQ(std::u16string(buf.c_str()), c.expect);
  }
}

TEST(WideText, FindLast) {
  const char16_t* abc = u"a.b.c";
  EXPECT_EQ(WcsFindLast(abc, u"."), abc + 3);
  const char16_t* leading = u".abc";
  EXPECT_EQ(WcsFindLast(leading, u"."), nullptr);  // index 0 is never reported
  EXPECT_EQ(WcsFindLast(u".", u"."), nullptr);
  const char16_t* path = u"a\\b\\c.txt";
  EXPECT_EQ(WcsFindLast(path, u"\\"), path + 3);
  EXPECT_EQ(WcsFindLast(static_cast<const char16_t*>(nullptr), u"."), nullptr);
}

}  // namespace
