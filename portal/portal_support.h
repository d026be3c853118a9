// Small services the portal client needs from the platform layer: UTF-8 and UTF-16 conversion, the
// MD5 and Base64 of the client hash, the CRC-32 names of cached replies, URL encoding, gzip inflating
// and whole-file operations on the data and cache folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace portal_support {

std::string Utf16ToUtf8(const char16_t* text, size_t length);
inline std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }
// Invalid sequences become U+FFFD; returns false only for a null input.
bool Utf8ToUtf16(const uint8_t* bytes, size_t length, std::u16string* out);
std::u16string Utf8ToUtf16(const std::string& bytes);

// The 16-byte MD5 digest (RFC 1321).
void Md5(const uint8_t* data, size_t length, uint8_t digest[16]);
// Standard Base64 with "=" fill.
std::string Base64Encode(const uint8_t* data, size_t length);
// The MD5 digest of the bytes, Base64-encoded.
std::string Md5Base64(const std::string& bytes);

// CRC-32 (IEEE polynomial, initial value all ones, final inversion).
uint32_t Crc32(const uint8_t* data, size_t length);
// The CRC-32 of the text's UTF-8 form as 8 upper-case hexadecimal digits.
std::u16string MakeCrc32Name(const std::u16string& text);

// UTF-8 form with letters, digits and ! ( ) * - . _ kept, space as "+", every other byte as %XX.
std::string UrlEncode(const std::u16string& text);
// Percent-encodes a query value: letters, digits and - . _ ~ : , stay, everything else becomes %XX
// of its UTF-8 bytes, so no value can add or change a parameter.
std::u16string EncodeQueryValue(const std::u16string& value);

// Inflates one gzip member. False on bad data or when the result would pass maxBytes.
bool GzipInflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out, size_t maxBytes = 256u << 20);

// Files. Paths are UTF-16 texts; '\' separators are taken as '/'.
std::string NativePath(const std::u16string& path);
bool FileExists(const std::u16string& path);
bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>* out);
// Writes the bytes under a temporary name, then renames it over the path.
bool WriteFileAtomic(const std::u16string& path, const uint8_t* data, size_t length);
bool AppendFileBytes(const std::u16string& path, const uint8_t* data, size_t length);
bool DeleteFileAt(const std::u16string& path);
// Replaces destination with source by renaming (falls back to copy and delete across volumes).
bool MoveFileOver(const std::u16string& source, const std::u16string& destination);
// Creates one folder (0700); true when it exists afterwards.
bool CreateFolder(const std::u16string& path);
// Exists, is not empty and was last written less than maxAgeSeconds ago.
bool IsFileFresh(const std::u16string& path, long long maxAgeSeconds);
// Sets a file's modification time to now - ageSeconds (tests and tools).
bool SetFileAge(const std::u16string& path, long long ageSeconds);

}  // namespace portal_support
