// The path buffer of package books and the containment rule for paths taken from books and replies.
#include "book/package_path.h"

#include <cstring>

#include "platform/pal.h"

namespace {

// Paths are built here in two ways. PackagePath edits one fixed buffer: Set lays down a base,
// Append writes after it and Commit moves the base forward, and an overflow mark stays until Set
// or Clear. ContainPath keeps no state and rebuilds a path component by component below a folder,
// so a ".." cannot climb above that folder. The Len helper stops at the count or the terminator,
// whichever comes first, but ContainPath walks a stated count in full.
int Len(const char16_t* s, int count) {
  if (!s) return 0;
  if (count >= 0) {
    int n = 0;
    while (n < count && s[n]) ++n;
    return n;
  }
  int n = 0;
  while (s[n]) ++n;
  return n;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

void PackagePath::Set(const char16_t* text, int count) {
  Clear();
  int n = Len(text, count);
  if (n > kCapacity - 1) {
    n = kCapacity - 1;
    m_bOverflow = true;
  }
  if (n) std::memcpy(m_szPath, text, n * sizeof(char16_t));
  m_szPath[n] = 0;
  m_nCommitted = m_nLength = static_cast<uint16_t>(n);
}

void PackagePath::Clear() {
  m_szPath[0] = 0;
  m_nCommitted = m_nLength = 0;
  m_bOverflow = false;
}

void PackagePath::CutExtension() {
  // The search starts at the committed end, not the current one. After a cut, Commit must run
  // before the next Append, which would otherwise write behind the terminator placed here:
  // "a\b.txt" stays committed at 7 while its length drops to 3.
  for (int i = m_nCommitted; i-- > 0;) {
    if (IsSeparator(m_szPath[i])) return;
    if (m_szPath[i] == u'.') {
      m_nLength = static_cast<uint16_t>(i);
      m_szPath[i] = 0;
      return;
    }
  }
}

void PackagePath::Append(const char16_t* text, int count) {
  int n = Len(text, count);
  int at = m_nCommitted;
  // Only a leading '/' is dropped, and only one: "a\" plus "/b" gives "a\b", while a leading '\'
  // in the text is kept.
  if (n > 0 && at > 0 && IsSeparator(m_szPath[at - 1]) && text[0] == u'/') {
    ++text;
    --n;
  }
  if (at + n > kCapacity - 1) {
    n = kCapacity - 1 - at;
    m_bOverflow = true;
  }
  if (n > 0) std::memcpy(m_szPath + at, text, n * sizeof(char16_t));
  m_nLength = static_cast<uint16_t>(at + n);
  m_szPath[m_nLength] = 0;
  for (int i = 0; i < m_nLength; ++i) {
    if (m_szPath[i] == u'/') m_szPath[i] = u'\\';
  }
}

void PackagePath::AppendFolder(const char16_t* text, int count) {
  int n = Len(text, count);
  for (int i = n; i-- > 0;) {
    if (text[i] == u'/') {
      // For "/x" i is 0, so Append adds nothing but still cuts the path back to its committed end.
      Append(text, i);
      return;
    }
  }
}

int PackagePath::Commit() {
  int previous = m_nCommitted;
  m_nCommitted = m_nLength;
  return previous;
}

void PackagePath::SetCommitted(int n) {
  if (n < 0) n = 0;
  if (n > m_nLength) n = m_nLength;
  m_nCommitted = static_cast<uint16_t>(n);
}

void CreateParentFolder(const char16_t* path, int length) {
  int n = Len(path, -1);
  if (length >= 0 && length < n) n = length;
  for (int i = n; i-- > 0;) {
    if (IsSeparator(path[i])) {
      // A separator at index 0 leaves no folder name in front of it to create.
      if (i == 0) return;
      char16_t folder[PackagePath::kCapacity];
      if (i >= PackagePath::kCapacity) return;
      std::memcpy(folder, path, i * sizeof(char16_t));
      folder[i] = 0;
      PalCreateFolder(folder);
      return;
    }
  }
}

int ContainPath(const char16_t* folder, const char16_t* relative, int count, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  out[0] = 0;
  if (!folder || !relative) return 0;
  int folderLength = Len(folder, -1);
  while (folderLength > 0 && IsSeparator(folder[folderLength - 1])) --folderLength;
  if (folderLength == 0 || folderLength + 2 > capacity) return 0;
  // A relative path holding a NUL before its stated end is refused, so a name cannot hide a tail.
  int n = count >= 0 ? count : Len(relative, -1);
  for (int i = 0; i < n; ++i) {
    char16_t c = relative[i];
    if (c < 0x20 || c == 0x7F || c == u':') return 0;
  }
  std::memcpy(out, folder, folderLength * sizeof(char16_t));
  int length = folderLength;
  int components = 0;
  int i = 0;
  while (i < n) {
    while (i < n && IsSeparator(relative[i])) ++i;
    int start = i;
    while (i < n && !IsSeparator(relative[i])) ++i;
    int size = i - start;
    if (size == 0 || (size == 1 && relative[start] == u'.')) continue;
    if (size == 2 && relative[start] == u'.' && relative[start + 1] == u'.') {
      if (components == 0) {
        out[0] = 0;
        return 0;
      }
      while (length > folderLength && out[length - 1] != u'\\') --length;
      --length;  // the separator before the dropped component
      --components;
      continue;
    }
    if (length + 1 + size > capacity - 1) {
      out[0] = 0;
      return 0;
    }
    out[length++] = u'\\';
    std::memcpy(out + length, relative + start, size * sizeof(char16_t));
    length += size;
    ++components;
  }
  if (components == 0) {
    out[0] = 0;
    return 0;
  }
  out[length] = 0;
  return length;
}

int PathHasParentStep(const char16_t* path, int count) {
  int n = Len(path, count);
  int start = 0;
  // The loop runs one step past the text so that a last component without a separator after it is
  // tested too, as in "a/..".
  for (int i = 0; i <= n; ++i) {
    if (i == n || IsSeparator(path[i])) {
      if (i - start == 2 && path[start] == u'.' && path[start + 1] == u'.') return 1;
      start = i + 1;
    }
  }
  return 0;
}
