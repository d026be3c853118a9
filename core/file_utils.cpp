// Forwarders to the platform layer, path operations, UTF-16 line files and the range shift.
#include "core/file_utils.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/pal.h"

namespace {

// Puts plain functions over the platform layer and adds small helpers for paths, lines and ranges,
// with no state kept between calls. Path results are built in new[] blocks, whereas the folder
// walk edits the caller's text in place. The line reader loads the whole file on each call and
// scans from its start, so reading many lines one by one repeats that work. The line writer stores
// the same low-byte-first characters and ends each line with a break, which the reader requires
// before it accepts a line.
size_t Len(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Copies n characters, which need not reach the end of s, and adds the terminator itself.
char16_t* Copy(const char16_t* s, size_t n) {
  char16_t* out = new (std::nothrow) char16_t[n + 1];
  if (!out) return nullptr;
  if (n) std::memcpy(out, s, n * sizeof(char16_t));
  out[n] = 0;
  return out;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

int FileReadAll(const char16_t* path, uint8_t** buffer) { return PalReadFile(path, buffer); }
int FileReadRangeInto(const char16_t* path, int64_t offset, uint8_t* buffer, int size) {
  return PalReadFileRangeInto(path, offset, buffer, size);
}
int FileReadRange(const char16_t* path, int64_t offset, int size, uint8_t** buffer) {
  return PalReadFileRange(path, offset, size, buffer);
}
int FileWrite(const char16_t* path, const void* data, int bytes, int64_t offset, int openExisting) {
  return PalWriteFile(path, data, bytes, offset, openExisting, 0);
}
int FileAppend(const char16_t* path, const void* data, int bytes) { return PalAppendFile(path, data, bytes); }
int64_t FileGetSize(const char16_t* path) { return PalGetFileSize(path); }
void FileDelete(const char16_t* path) { PalDeletePath(path, 0); }

// These blocks come from malloc, so they must go to MemFree and not to delete[].
void* MemAlloc(size_t size) { return std::malloc(size); }
void MemFree(void* block) { std::free(block); }
void MemCopy(void* destination, const void* source, size_t size) {
  // A zero size returns before memcpy, which must not be given null pointers even when there is
  // nothing to copy.
  if (size) std::memcpy(destination, source, size);
}
void MemSet(void* block, int value, size_t size) {
  if (size) std::memset(block, value, size);
}

char16_t* StripExtension(const char16_t* path) {
  if (!path) return nullptr;
  size_t n = Len(path);
  size_t cut = n;
  // Scans from the end and stops before index 0, so ".profile" stays whole while "a.tar.gz"
  // becomes "a.tar".
  for (size_t i = n; i-- > 1;) {
    if (path[i] == u'.') {
      cut = i;
      break;
    }
  }
  return Copy(path, cut);
}

char16_t* JoinUrlPath(const char16_t* first, const char16_t* second) {
  if (!first || !second) return nullptr;
  size_t a = Len(first), b = Len(second);
  // At most one separator is dropped on each side: "a/" and "/b" give "a/b", and two empty texts
  // give "/".
  if (a && IsSeparator(first[a - 1])) --a;
  if (b && IsSeparator(second[0])) ++second, --b;
  // The two extra characters are the slash and the terminator.
  char16_t* out = new (std::nothrow) char16_t[a + b + 2];
  if (!out) return nullptr;
  std::memcpy(out, first, a * sizeof(char16_t));
  out[a] = u'/';
  std::memcpy(out + a + 1, second, b * sizeof(char16_t));
  out[a + 1 + b] = 0;
  return out;
}

void CreateFolderTree(char16_t* path, int startIndex) {
  if (!path || startIndex < 0) return;
  size_t n = Len(path);
  for (size_t i = static_cast<size_t>(startIndex); i < n; ++i) {
    if (!IsSeparator(path[i])) continue;
    // Ends the text here for a moment so the same buffer names the parent folder. For "a/b/c.txt"
    // from index 0 this creates "a" and then "a\b", parents before children.
    path[i] = 0;
    // A separator at index 0 leaves an empty name, for which there is no folder to create.
    if (i > 0) PalCreateFolder(path);
    path[i] = u'\\';
  }
}

int FileReadLine(const char16_t* path, int line, char16_t* buffer, int bufferSize) {
  if (!path || !buffer || bufferSize <= 0 || line < 0) return 0;
  if (!PalPathExists(path)) return 0;
  uint8_t* bytes = nullptr;
  int size = PalReadFile(path, &bytes);
  if (size <= 0 || !bytes) return 0;
  // An odd last byte is half a character and is left out.
  size_t chars = static_cast<size_t>(size) / 2;
  std::vector<char16_t> text(chars);
  for (size_t i = 0; i < chars; ++i) text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  delete[] bytes;

  size_t pos = 0;
  for (int current = 0;; ++current) {
    size_t start = pos;
    while (pos < chars && text[pos] != u'\r' && text[pos] != u'\n') ++pos;
    if (pos >= chars) return 0;  // the file ends before this line's break
    // The end is taken before the break is skipped, so the break is not part of the line.
    size_t end = pos;
    // A carriage return followed by a line feed counts as one break; otherwise the pair would add
    // an empty line and shift later line numbers.
    if (text[pos] == u'\r' && pos + 1 < chars && text[pos + 1] == u'\n') ++pos;
    ++pos;
    if (current == line) {
      size_t length = end - start;
      // Equality is refused because the terminator needs a place: 9 characters need a bufferSize
      // of 10.
      if (length >= static_cast<size_t>(bufferSize)) return 0;
      if (length) std::memcpy(buffer, text.data() + start, length * sizeof(char16_t));
      buffer[length] = 0;
      return 1;
    }
  }
}

int FileAppendLine(const char16_t* path, const char16_t* text, int count) {
  if (!path || !text) return 0;
  size_t n = Len(text);
  // A count beyond the terminator is cut to the text's length, and a negative one takes the whole
  // text.
  if (count >= 0 && static_cast<size_t>(count) < n) n = static_cast<size_t>(count);
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * n + 2);
  for (size_t i = 0; i < n; ++i) {
    bytes.push_back(static_cast<uint8_t>(text[i] & 0xFF));
    bytes.push_back(static_cast<uint8_t>(text[i] >> 8));
  }
  bytes.push_back(0x0A);
  bytes.push_back(0x00);
  // Text and break go out in a single append.
  return PalAppendFile(path, bytes.data(), static_cast<int>(bytes.size()));
}

void ShiftRange(int* range, int delta) {
  if (!range) return;
  int start = range[0] + delta;
  if (start < 0) {
    // The end must be computed before the start is cleared, as it needs the old start. {3, 10}
    // moved by -5 would start at -2, so it becomes {0, 7}; moved by -2 it becomes {1, 8}.
    range[1] = range[1] - range[0];
    range[0] = 0;
  } else {
    range[0] = start;
    range[1] += delta;
  }
}
