// Private UTF-8 <-> UTF-16 conversion for the core codecs and the XML loader. Malformed UTF-8
// becomes U+FFFD; unpaired surrogates become U+FFFD in UTF-8. Results are new[] blocks with a
// terminator that the caller frees with delete[]; null when out of memory or too large.
#pragma once

#include <cstddef>

namespace coretext {

char* Utf16ToUtf8(const char16_t* text, size_t length, size_t* outLength);
char16_t* Utf8ToUtf16(const unsigned char* bytes, size_t length, size_t* outLength);

}  // namespace coretext
