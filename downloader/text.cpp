// Conversions between the library's UTF-16 texts and the bytes libcurl sends and receives.
#include <string>

#include "downloader/download_instance.h"

// Converts both ways without ever failing: what cannot be converted is replaced going out and
// widened byte by byte coming in. ToUtf8 joins surrogate pairs into one code point and writes one
// to four bytes by its size, while FromHeaderBytes checks each sequence and splits large code
// points into pairs again. They are not exact inverses: a stray byte E9 is read as U+00E9 but
// written as C3 A9.
std::string ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Header bytes are read as UTF-8; a byte that does not start a valid sequence stands for itself
// (Latin-1), so no header text is ever lost.
std::u16string FromHeaderBytes(const char* data, size_t length) {
  std::u16string out;
  out.reserve(length);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length;) {
    unsigned char b = p[i];
    uint32_t c = b;
    size_t n = 0;
    // n counts the continuation bytes. C0, C1 and F5 upward could only start overlong or
    // out-of-range forms.
    if (b >= 0xC2 && b <= 0xDF) n = 1, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) n = 2, c = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) n = 3, c = b & 0x07;
    bool valid = n > 0;
    if (valid) {
      for (size_t k = 1; k <= n; ++k) {
        if (i + k >= length || (p[i + k] & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        c = (c << 6) | (p[i + k] & 0x3F);
      }
    }
    // The lead byte alone does not rule out E0 80 80 (overlong) or ED A0 80 (surrogate D800).
    if (valid && ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
                  (c >= 0xD800 && c <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out += static_cast<char16_t>(b);
      // Only the one byte is consumed, so the next may still start a valid sequence.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += n + 1;
  }
  return out;
}
