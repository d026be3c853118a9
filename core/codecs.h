// Byte and text codecs: Base64, hexadecimal digits and URL encoding of query values. They work on
// caller buffers (never writing past the given capacity) or return new[] blocks the caller frees.
#pragma once

#include <cstddef>

// Base64 with the standard alphabet and "=" padding; no line breaks written or accepted.
class CBase64 {
 public:
  // Characters written (no terminator), or -1 for null buffers or a zero count or capacity.
  // Only whole groups of four characters are written.
  int Encode(const unsigned char* bytes, int count, char* output, int capacity);
  // Bytes written; -1 for null buffers or a zero count or capacity; -2 when any character is
  // outside the alphabet (checked before anything is decoded).
  int Decode(const char* text, int count, unsigned char* output, int capacity);
  // 1 when every character of the text belongs to the alphabet, else 0.
  int IsValid(const char* text, int count);
};

// 0-15 for a hexadecimal digit; 0 for any other character.
int HexDigitValue(int c);
// Reads 16-bit values from groups of four hexadecimal digits (or one value from exactly two digits).
// length -1 reads to the terminator. Returns the number of values read.
int HexToWords(unsigned short* values, int count, const char16_t* text, int length);
// Pairs of hexadecimal digits to bytes; stores at most capacity bytes and a zero byte after them
// (the output holds capacity + 1 bytes). length -1 reads to the terminator. Returns the byte count.
int HexToBytes(unsigned char* output, int capacity, const char* text, int length);
// Two upper-case digits per byte, high nibble first, when 2 * count is smaller than capacity (the
// output is cleared first). Returns the number of digits written, 0 when nothing was written.
int HexEncode(const unsigned char* bytes, int count, char* output, int capacity);
int IsAsciiAlnum(int c);
// URL encoding of the UTF-8 form of a UTF-16 text: letters, digits and !()*-._ stay, a space
// becomes "+", other bytes "%XX". A new[] text, or null for a null or empty text.
char* UrlEncode(const char16_t* text);
