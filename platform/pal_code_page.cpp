// The system code page of the phone (936, simplified Chinese, a superset of GBK) for 8-bit texts:
// conversion both ways through the host's converter. Characters the code page cannot hold become '?',
// bytes that are no character of it U+FFFD.
#include <cstring>
#include <string>

#include "host/text.h"
#include "platform/pal.h"
#include "platform/pal_internal.h"

using namespace pal_internal;

int PalAnsiToWide(const char* bytes, int byteCount, char16_t** text, int* charCount) {
  if (!bytes || !text) return 0;
  size_t n = byteCount < 0 ? std::strlen(bytes) : static_cast<size_t>(byteCount);
  if (n == 0) return 0;
  std::u16string w;
  if (!host::Cp936ToUtf16(bytes, n, &w, true)) return 0;
  return HandOverWide(w, text, charCount);
}

int PalWideToAnsi(const char16_t* text, int charCount, char** bytes, int* byteCount) {
  if (!text || !bytes) return 0;
  size_t n = 0;
  if (charCount < 0) {
    while (text[n]) ++n;
  } else {
    n = static_cast<size_t>(charCount);
  }
  if (n == 0) return 0;
  std::string out;
  if (!host::Utf16ToCp936(text, n, &out, true)) return 0;
  return HandOverBytes(out, bytes, byteCount);
}
