// Helpers shared by the files of the platform layer; not for use outside platform/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pal_internal {

// New zero-terminated copies (new[]), null when memory runs out.
char16_t* NewWide(const char16_t* text, size_t n);
// Hand a converted text to the caller as a new[] buffer; 0 for an empty result.
int HandOverWide(const std::u16string& w, char16_t** text, int* charCount);
int HandOverBytes(const std::string& b, char** bytes, int* byteCount);

}  // namespace pal_internal

namespace pal_internal {

// Maps a device path to a Linux path inside the device root; false for null, empty or refused paths
// (a path that would leave the root).
bool MapPath(const char16_t* devicePath, std::string& out);

}  // namespace pal_internal

namespace pal_internal {

// Milliseconds since 1970 UTC from the wall clock (the real one unless a test installed another).
int64_t WallClockMs();

}  // namespace pal_internal
