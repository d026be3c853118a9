// Small heap strings of UTF-16 characters and helpers on plain zero-terminated UTF-16 texts.
// Everything allocates with operator new[] (never throwing) and reports failure through results
// and a sticky status; texts handed out belong to the caller (free them with delete[]).
#pragma once

#include <cstddef>

// Status codes shared by the string operations.
enum {
  WSTR_OK = 1,
  WSTR_NO_MEMORY = -2,
  WSTR_NULL_ARGUMENT = -5,
  WSTR_EMPTY_SOURCE = -6,
};

// A UTF-16 string value. m_nStatus records the last failure and is never reset by a later success.
struct CWideString {
  int m_nStatus;
  char16_t* m_pText;  // zero-terminated, or null when the string holds no text
  int m_nLength;

  CWideString();
  CWideString(const char16_t* text, int maxLen);
  ~CWideString();
  CWideString(const CWideString&) = delete;
  CWideString& operator=(const CWideString&) = delete;

  static CWideString* Create();
  static CWideString* CreateFrom(const char16_t* text, int maxLen);

  void Init(const char16_t* text, int maxLen);
  int Assign(const char16_t* text, int maxLen);
  int AssignFrom(const CWideString& other);
  int Append(const char16_t* text, int maxLen);
  void Free();

  static int SafeLength(const char16_t* text);
};

// Length of a zero-terminated UTF-16 text (0 for null).
size_t WcsLen(const char16_t* text);
// Plain comparisons of zero-terminated UTF-16 texts; null sorts before everything.
int WcsCmp(const char16_t* a, const char16_t* b);
// Compares ignoring the case of ASCII letters.
int WcsICmp(const char16_t* a, const char16_t* b);

char16_t* WcsDup(const char16_t* text);
char16_t* WcsDupN(const char16_t* text, int n);
char16_t* WcsRemove(char16_t* text, int index, int count);
int WcsTrim(char16_t* text);
char16_t* WcsFindLast(char16_t* text, const char16_t* pattern);
const char16_t* WcsFindLast(const char16_t* text, const char16_t* pattern);
