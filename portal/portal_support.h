// What the portal client adds to the shared services: the query-value encoding, the CRC-32 names of
// stored replies, gzip inflating into a byte vector, and the few whole-file operations on device
// paths that the reply handling needs beyond the platform layer's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/text.h"

namespace portal_support {

// UTF-8 and UTF-16 conversion is the host's (malformed input becomes U+FFFD).
using host::Utf16ToUtf8;
using host::Utf8ToUtf16;
// The same into a caller's string; false only for a null input.
inline bool Utf8ToUtf16(const uint8_t* bytes, size_t length, std::u16string* out) {
  out->clear();
  if (!bytes) return false;
  *out = host::Utf8ToUtf16(reinterpret_cast<const char*>(bytes), length);
  return true;
}

// The CRC-32 of the text's UTF-8 form as 8 upper-case hexadecimal digits.
std::u16string MakeCrc32Name(const std::u16string& text);

// Percent-encodes a query value: letters, digits and - . _ ~ : , stay, everything else becomes %XX
// of its UTF-8 bytes, so no value can add or change a parameter.
std::u16string EncodeQueryValue(const std::u16string& value);

// Inflates one gzip member with the program's gzip decoder. False on bad data, and when the output
// would pass maxOutput bytes (0: the decoder's own limit).
bool GzipInflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out, int64_t maxOutput = 0);

// The most bytes a reply of an operation may bring (and inflate to), by what it carries: a portal
// answer, a chapter, a picture or a package. Checked while the bytes arrive.
int64_t ReplyCeiling(int requestType);
// Tests lower every ceiling to this many bytes; 0 restores the real ones.
void SetReplyCeilingForTest(int64_t bytes);

// True when a text may travel as a header value: no CR, LF or other control character.
bool IsHeaderSafe(const char16_t* text, size_t length);

// Files, by device path. Reading a missing file fails and creates nothing.
bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>* out);
// Deletes a file; a folder is never touched.
bool DeleteFileAt(const std::u16string& path);
// Replaces destination with source (the destination is whole or untouched); true when moved.
bool MoveFileOver(const std::u16string& source, const std::u16string& destination);
// Creates one folder; true when it exists afterwards.
bool CreateFolder(const std::u16string& path);

// An id from the portal that may name a file or folder: not empty, no separator, drive or control
// character, and no "..".
bool IsPlainId(const char16_t* id);
// A file of the online chapter cache, creating its folders: in <data folder>\readol\<content id>,
// the file ChapterList_<page>.dat (no chapter id), <chapter id>_0.dat.fchp (the preview) or
// <chapter id>_<part>.dat. Empty for an id that is not plain, a list without a page (page < 0), or a
// path longer than the device's path limit.
std::u16string ChapterCachePath(const std::u16string& dataFolder, const char16_t* contentId,
                                const char16_t* chapterId, int part, int page, int preview);

}  // namespace portal_support
