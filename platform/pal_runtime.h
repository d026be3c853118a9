// The runtime-library operations the program uses on its UTF-16 text and 8-bit buffers, in bounded
// form: every operation that writes into a caller buffer takes its capacity, never writes past it,
// and tells when the result did not fit (an over-long path is an error, not a shorter path).
#pragma once
#include <cstddef>

// Formats into dest (capacity in characters, terminator included) with wide-printf meaning for %s
// (a UTF-16 text; %S a narrow one) and %d/%u/%x and friends. Returns the characters written, or -1
// when the output did not fit (dest then holds the cut text) or capacity is 0.
int PalSwprintf(char16_t* dest, int capacity, const char16_t* format, ...);
// The same for 8-bit text with printf meaning.
int PalSprintf(char* dest, int capacity, const char* format, ...);

// Copy and append: 1, or 0 when the result did not fit (dest then holds what fitted, terminated).
int PalWcsCopy(char16_t* dest, int capacity, const char16_t* src);
int PalWcsCat(char16_t* dest, int capacity, const char16_t* src);

// Decimal value of a leading integer (optional sign, leading spaces skipped); 0 when there is none.
int PalWtoi(const char16_t* text);
// Writes value in the radix (2..36) into dest; 1, or 0 when it did not fit or the radix is bad.
int PalItow(int value, char16_t* dest, int capacity, int radix);
