// UTF-16 text helpers on char16_t (the program's string type) and conversion between UTF-16, UTF-8
// and the Chinese system code page 936. Every function that writes into a caller buffer is bounded
// by the capacity given in characters (or bytes) and always leaves the buffer zero-terminated.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Length of a zero-terminated UTF-16 text; 0 for null.
size_t Utf16Length(const char16_t* text);
// Copies up to capacity-1 characters and terminates; returns the characters copied. Nothing for a
// null destination or capacity 0; a null source gives an empty text.
size_t Utf16Copy(char16_t* dest, size_t capacity, const char16_t* src);
// Compares by code unit: <0, 0 or >0. Null sorts before everything else.
int Utf16Compare(const char16_t* a, const char16_t* b);
// As Utf16Compare, with ASCII letters compared without case.
int Utf16CompareNoCase(const char16_t* a, const char16_t* b);

// UTF-8 <-> UTF-16, the program's one converter. Malformed input (one U+FFFD for each maximal bad
// subpart) and unpaired surrogates become U+FFFD; nothing fails.
// Into a caller buffer: room for `length` units (UTF-16) or 3 * `length` bytes (UTF-8); returns the
// units or bytes written, no terminator.
size_t Utf8ToUtf16(const unsigned char* bytes, size_t length, char16_t* out);
size_t Utf16ToUtf8(const char16_t* text, size_t length, char* out);
// The number of units Utf8ToUtf16 writes for the same bytes, without writing them.
size_t Utf8ToUtf16Length(const unsigned char* bytes, size_t length);
// Tests and benchmarks run the UTF-8 converter and its length count on each path in turn: 0 one
// sequence at a time, 1 sixteen bytes at a time (SSE2), 2 blocks of 64 bytes with AVX2, 3 (the
// default) blocks with AVX-512 (BW, VBMI, VBMI2). Returns the path that now runs: the level asked
// for, or lower when the processor lacks it or LECTORIA_FAST_PATHS caps it (host/fast_path_ceiling.h).
// Every path gives the same units for every input.
int LimitUtf8PathsForTest(int level);
// Into a new[] block with a terminator, which the caller frees with delete[]; null when out of
// memory or too large (over 2^30 units).
char16_t* NewUtf16FromUtf8(const unsigned char* bytes, size_t length, size_t* outLength);
char* NewUtf8FromUtf16(const char16_t* text, size_t length, size_t* outLength);
std::u16string Utf8ToUtf16(const char* text, size_t bytes);
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const char16_t* text, size_t length);
std::string Utf16ToUtf8(const std::u16string& text);
std::string Utf16ToUtf8(const char16_t* text);  // zero-terminated; null gives ""

// Code page 936 (GBK) <-> UTF-16. False when the input does not convert (the output then holds what
// converted before the fault). With replace, each unit that does not convert becomes U+FFFD (towards
// UTF-16) or '?' (towards the code page) and conversion goes on to the end.
bool Cp936ToUtf16(const char* text, size_t bytes, std::u16string* out, bool replace = false);
bool Utf16ToCp936(const char16_t* text, size_t length, std::string* out, bool replace = false);

// The one bounded formatter, with wide-printf meaning for a UTF-16 format:
//   %s  a char16_t text      %S  a narrow (UTF-8) text      %ls a char16_t text   %hs a narrow text
//   %c  a char16_t character %C  a narrow character
//   %d %i %u %x %X  int (h: short, l: long, ll or I64: 64-bit)   %%  a percent sign
// Flags '-' and '0', widths and precisions (numbers or '*'); a null text prints "(null)".
// Writes at most capacity characters including the terminator (never past capacity); returns the
// characters written without the terminator, or -1 when the output was cut short or capacity is 0.
int FormatUtf16(char16_t* dest, size_t capacity, const char16_t* format, ...);
int FormatUtf16V(char16_t* dest, size_t capacity, const char16_t* format, va_list args);

}  // namespace host
