// Paths of package books: the fixed-size path buffer the unpacker and the package reader build their
// paths in, and the one containment rule for every path that comes from a book or a reply: it is
// joined to the folder it belongs to and may never lead out of it.
#pragma once

#include <cstdint>

// A path of at most 259 characters with two lengths: the committed base that appends start from,
// and the current end. An operation that would pass the 259th character cuts the text there and
// marks the path as overflowed; an overflowed path is never used (a cut name would be another file).
struct PackagePath {
  static const int kCapacity = 260;

  char16_t m_szPath[kCapacity];
  uint16_t m_nCommitted;
  uint16_t m_nLength;
  bool m_bOverflow;

  PackagePath() { Clear(); }

  // Copies count characters of text (-1: all); both lengths become its length.
  void Set(const char16_t* text, int count = -1);
  void Clear();
  // Cuts the text at the last '.' after the last separator ('/' or '\'), looking back from the
  // committed end; the committed length stays. Nothing when a separator comes first or there is no '.'.
  void CutExtension();
  // Writes the text at the committed end (a second Append without Commit replaces the first); a '/'
  // at the start of the text is not doubled after a committed separator; every '/' becomes '\'.
  void Append(const char16_t* text, int count = -1);
  // Append of the text up to, not including, its last '/' (nothing when it has none).
  void AppendFolder(const char16_t* text, int count = -1);
  // The committed length becomes the current length; returns the previous committed length.
  int Commit();
  void SetCommitted(int n);

  const char16_t* Get() const { return m_szPath; }
  int Length() const { return m_nLength; }
  bool IsValid() const { return !m_bOverflow && m_nLength > 0; }
};

// Creates the folder that holds the last component of path (looking back from length, -1: the
// whole path, for the last '/' or '\'). Nothing for an empty path.
void CreateParentFolder(const char16_t* path, int length = -1);

// Joins relative (count characters, -1: up to its terminator) to folder and writes the result into
// out: folder, '\', the relative path's components joined by '\'. Components are split at '/' and
// '\'; empty and "." components are dropped and ".." steps back one component. Refused (result 0,
// out empty): a ".." that would climb above folder, a ':' (drive names), a NUL or other control
// character, no component left, or a result that does not fit in capacity - 1 characters.
// Otherwise the result is the length of out.
int ContainPath(const char16_t* folder, const char16_t* relative, int count, char16_t* out, int capacity);

// 1 when the path has a ".." component, with either separator.
int PathHasParentStep(const char16_t* path, int count = -1);
