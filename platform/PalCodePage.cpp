// The system code page of the phone (936, simplified Chinese, a superset of GBK) for 8-bit texts:
// conversion both ways through iconv. Characters the code page cannot hold become '?'.
#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/Pal.h"
#include "platform/PalInternal.h"

using namespace pal_internal;

namespace {

constexpr const char* kCodePage = "CP936";

// Converts with one iconv descriptor; an unconvertible or invalid input unit becomes the given
// replacement and conversion goes on after it.
bool Convert(const char* to, const char* from, const char* in, size_t inSize, size_t unit,
             const std::string& replacement, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char buffer[1024];
  char* src = const_cast<char*>(in);
  size_t left = inSize;
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one unit of input and put the replacement in its place.
      size_t skip = left < unit ? left : unit;
      src += skip;
      left -= skip;
      out += replacement;
    }
  }
  char* dst = buffer;
  size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buffer, static_cast<size_t>(dst - buffer));
  iconv_close(cd);
  return true;
}

}  // namespace

int PalAnsiToWide(const char* bytes, int byteCount, char16_t** text, int* charCount) {
  if (!bytes || !text) return 0;
  size_t n = byteCount < 0 ? std::strlen(bytes) : static_cast<size_t>(byteCount);
  if (n == 0) return 0;
  std::string utf16;
  const std::string replacement("\xFD\xFF", 2);  // U+FFFD, little-endian
  if (!Convert("UTF-16LE", kCodePage, bytes, n, 1, replacement, utf16)) return 0;
  std::u16string w(utf16.size() / 2, u'\0');
  for (size_t i = 0; i < w.size(); ++i)
    w[i] = static_cast<char16_t>(static_cast<uint8_t>(utf16[2 * i]) | (static_cast<uint8_t>(utf16[2 * i + 1]) << 8));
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
  std::string in(n * 2, '\0');
  for (size_t i = 0; i < n; ++i) {
    in[2 * i] = static_cast<char>(text[i] & 0xFF);
    in[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  std::string out;
  if (!Convert(kCodePage, "UTF-16LE", in.data(), in.size(), 2, "?", out)) return 0;
  return HandOverBytes(out, bytes, byteCount);
}
