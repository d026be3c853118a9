// Helpers shared by the files of the platform layer; not for use outside platform/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pal_internal {

// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD; never fails.
bool DecodeUtf8(const uint8_t* in, size_t n, std::u16string& out);
void EncodeUtf8(const char16_t* in, size_t n, std::string& out);
std::string ToUtf8(const char16_t* text);

// New zero-terminated copies (new[]), null when memory runs out.
char16_t* NewWide(const char16_t* text, size_t n);
// Hand a converted text to the caller as a new[] buffer; 0 for an empty result.
int HandOverWide(const std::u16string& w, char16_t** text, int* charCount);
int HandOverBytes(const std::string& b, char** bytes, int* byteCount);

}  // namespace pal_internal

namespace pal_internal {

// Maps a device path ("\Program Files\Pagoro\x.txt", backslashes or slashes) to a path in the
// device root. "." and ".." are resolved and a path that would leave the root is refused (false);
// drive names and empty paths are refused too. Components that do not exist as written are looked up
// ignoring case, as the device's file system did.
bool MapPath(const char16_t* devicePath, std::string& out);

// The device root folder (absolute, no trailing slash).
std::string DeviceRoot();

}  // namespace pal_internal

namespace pal_internal {

// Milliseconds since 1970 UTC from the wall clock (the real one unless a test installed another).
int64_t WallClockMs();

}  // namespace pal_internal
