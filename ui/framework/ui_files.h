// The file services the skin code and the settings files use, over the platform layer. Paths are
// device paths (backslash separated, inside the device root).
#pragma once
#include <cstddef>
#include <cstdint>

int UiPathExists(const char16_t* path);
int UiIsFolder(const char16_t* path);
// Size in bytes, -1 when the file cannot be opened.
int64_t UiFileSize(const char16_t* path);
// Reads a whole file of at most maxBytes into a new[] buffer (one extra zero byte); -1 when missing or
// unreadable, -2 when larger than maxBytes.
int64_t UiReadWholeFile(const char16_t* path, uint8_t** out, int64_t maxBytes);
// Creates (or truncates) the file and writes the bytes; 1 or 0. No symlink is followed.
int UiWriteNewFile(const char16_t* path, const void* data, size_t size);
// Writes to a temporary name beside the file and renames it over the file; 1 or 0.
int UiWriteFileAtomic(const char16_t* path, const void* data, size_t size);
int UiAppendFile(const char16_t* path, const void* data, size_t size);
int UiCreateFolder(const char16_t* path);
int UiDeleteFile(const char16_t* path);
// Removes a file or a folder tree without following symbolic links.
int UiDeleteTree(const char16_t* path);
// Renames a file or folder; an existing empty folder or a file at the target is replaced.
int UiRenamePath(const char16_t* from, const char16_t* to);
// The program's data folder (device path, no trailing backslash).
int UiGetDataFolder(char16_t* buffer, int capacity);
// System code page (GBK) text of n bytes to UTF-16 into out; 0 when a byte sequence is invalid or
// the text does not fit.
int UiAnsiToWideBounded(const char* text, int n, char16_t* out, int capacity);
