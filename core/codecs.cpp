// Base64, hexadecimal and URL encoding. Decoders check their input before they write and never
// write past the capacity they are given.
#include "core/codecs.h"

#include <cstring>
#include <new>

#include "host/text.h"
#include "core/wide_string.h"

namespace {

// Translates bytes to text and back with fixed tables and bit shifts, keeping no state between
// calls. Base64 decoding makes one full pass to check the text and a second to convert it, so
// refused text leaves the output untouched. The two hexadecimal readers share one digit lookup
// that reads unknown characters as 0, so they accept any text and cannot report a bad digit. URL
// encoding first converts to UTF-8 and then escapes byte by byte, using the same upper-case digit
// table as the hexadecimal writer.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHexUpper[] = "0123456789ABCDEF";

// The padding sign passes at any position, since this test sees one character without its place in
// the group.
bool InBase64Alphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

// Value of a character already known to be in the alphabet; "/" and "=" both read as 63.
unsigned Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0' + 52);
  if (c == '+') return 62;
  return 63;
}

}  // namespace

int CBase64::Encode(const unsigned char* bytes, int count, char* output, int capacity) {
  if (!bytes || !output || count <= 0 || capacity <= 0) return -1;
  int written = 0;
  for (int i = 0; i < count; i += 3) {
    // With 6 bytes and capacity 7, the first group takes 4 characters, 3 are left, and the result
    // is 4.
    if (capacity - written < 4) break;  // a group that does not fit whole is dropped
    unsigned b0 = bytes[i];
    // Missing bytes of the last group read as 0, so their bits are defined when the group is cut
    // into 6-bit indexes. The single byte 0x41 gives indexes 16 and 16 and then two padding signs:
    // "QQ==".
    unsigned b1 = i + 1 < count ? bytes[i + 1] : 0;
    unsigned b2 = i + 2 < count ? bytes[i + 2] : 0;
    output[written++] = kAlphabet[b0 >> 2];
    output[written++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    output[written++] = i + 1 < count ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    output[written++] = i + 2 < count ? kAlphabet[b2 & 63] : '=';
  }
  return written;
}

int CBase64::Decode(const char* text, int count, unsigned char* output, int capacity) {
  if (!text || !output || count <= 0 || capacity <= 0) return -1;
  if (!IsValid(text, count)) return -2;
  int written = 0;
  for (int i = 0; i < count && written < capacity; i += 4) {
    // Characters beyond the end of the text count as "A".
    char c[4];
    // Reading past count would leave the caller's text. "QUI" without its padding therefore gives
    // three bytes, 0x41 0x42 0x00, while "QUI=" gives two.
    for (int k = 0; k < 4; ++k) c[k] = i + k < count ? text[i + k] : 'A';
    unsigned v0 = Base64Value(c[0]), v1 = Base64Value(c[1]), v2 = Base64Value(c[2]), v3 = Base64Value(c[3]);
    output[written++] = static_cast<unsigned char>((v0 << 2) | (v1 >> 4));
    // Padding ends this group but not the loop, so a further group after it is still decoded. The
    // test looks at the character because its value, 63, is the same as that of "/".
    if (c[2] == '=') continue;
    if (written >= capacity) break;
    output[written++] = static_cast<unsigned char>(((v1 & 15) << 4) | (v2 >> 2));
    if (c[3] == '=') continue;
    if (written >= capacity) break;
    output[written++] = static_cast<unsigned char>(((v2 & 3) << 6) | v3);
  }
  return written;
}

int CBase64::IsValid(const char* text, int count) {
  if (!text) return 0;
  for (int i = 0; i < count; ++i) {
    if (!InBase64Alphabet(text[i])) return 0;
  }
  return 1;
}

int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int HexToWords(unsigned short* values, int count, const char16_t* text, int length) {
  if (!text || !values || count <= 0) return 0;
  size_t len = length < 0 ? WcsLen(text) : static_cast<size_t>(length);
  // Exactly two digits form one value: "41" gives 0x0041.
  if (len == 2) {
    values[0] = static_cast<unsigned short>(HexDigitValue(text[0]) * 16 + HexDigitValue(text[1]));
    if (count > 1) values[1] = 0;
    return 1;
  }
  // Lengths 0, 1 and 3 hold no value; the first element is still set to 0 so that the caller reads
  // a defined word.
  if (len < 4) {
    values[0] = 0;
    return 0;
  }
  int read = 0;
  // "00410F" gives 0x0041 and then 0x000F from the short last group.
  for (size_t pos = 0; pos < len && read < count; pos += 4) {
    unsigned v = 0;
    // A last group cut by the length reads only the digits inside it.
    for (size_t k = pos; k < pos + 4 && k < len; ++k) v = v * 16 + static_cast<unsigned>(HexDigitValue(text[k]));
    values[read++] = static_cast<unsigned short>(v);
  }
  // The closing zero is stored only when there is room, so a full array has no end mark and the
  // caller must use the returned count.
  if (read < count) values[read] = 0;
  return read;
}

int HexToBytes(unsigned char* output, int capacity, const char* text, int length) {
  if (!output || !text || capacity < 0) return 0;
  size_t len = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  int n = 0;
  // Testing i + 1 drops an odd last digit, so "ABC" gives the single byte 0xAB, and it also avoids
  // subtracting from an unsigned length of 0.
  for (size_t i = 0; i + 1 < len && n < capacity; i += 2) {
    output[n++] = static_cast<unsigned char>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1]));
  }
  output[n] = 0;
  return n;
}

int HexEncode(const unsigned char* bytes, int count, char* output, int capacity) {
  if (!bytes || !output || count < 0 || capacity <= 0) return 0;
  // The product is formed in 64 bits because 2 * count can overflow an int. Equality is refused
  // too, which keeps a byte for the terminator: 4 bytes need a capacity of at least 9.
  if (2LL * count >= capacity) return 0;
  // This clearing also supplies the terminator, as the loop writes digits only.
  std::memset(output, 0, static_cast<size_t>(capacity));
  for (int i = 0; i < count; ++i) {
    output[2 * i] = kHexUpper[bytes[i] >> 4];
    output[2 * i + 1] = kHexUpper[bytes[i] & 15];
  }
  return 2 * count;
}

int IsAsciiAlnum(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 1 : 0;
}

char* UrlEncode(const char16_t* text) {
  if (!text || !*text) return nullptr;
  size_t len = 0;
  char* utf8 = host::NewUtf8FromUtf16(text, WcsLen(text), &len);
  if (!utf8) return nullptr;
  // In the worst case each UTF-8 byte becomes three characters, and one more is needed for the
  // terminator.
  char* out = new (std::nothrow) char[len * 3 + 1];
  if (!out) {
    delete[] utf8;
    return nullptr;
  }
  size_t o = 0;
  for (size_t i = 0; i < len; ++i) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    // strchr also matches the terminator of its list, so a zero byte must be ruled out first or it
    // would be copied as it is and end the text early.
    if (IsAsciiAlnum(b) || (b && std::strchr("!()*-._", b))) {
      out[o++] = static_cast<char>(b);
    } else if (b == ' ') {
      out[o++] = '+';
    } else {
      out[o++] = '%';
      // b is unsigned, so bytes from 0x80 up give indexes from 0 to 15; the two UTF-8 bytes 0xC3
      // 0xA9 become "%C3%A9".
      out[o++] = kHexUpper[b >> 4];
      out[o++] = kHexUpper[b & 15];
    }
  }
  out[o] = 0;
  delete[] utf8;
  return out;
}
