// Portable file and memory operations over the platform layer, a few path operations, the reader and
// writer of the program's small UTF-16 line files, and the range shift of the list controls.
#pragma once
#include <cstddef>
#include <cstdint>

int FileReadAll(const char16_t* path, uint8_t** buffer);
int FileReadRangeInto(const char16_t* path, int64_t offset, uint8_t* buffer, int size);
int FileReadRange(const char16_t* path, int64_t offset, int size, uint8_t** buffer);
int FileWrite(const char16_t* path, const void* data, int bytes, int64_t offset, int openExisting);
int FileAppend(const char16_t* path, const void* data, int bytes);
int64_t FileGetSize(const char16_t* path);
void FileDelete(const char16_t* path);

void* MemAlloc(size_t size);
void MemFree(void* block);
void MemCopy(void* destination, const void* source, size_t size);
void MemSet(void* block, int value, size_t size);

// New (delete[]) copy of the path without its last extension; a dot at index 0 does not count.
char16_t* StripExtension(const char16_t* path);
// New (delete[]) text: first without one trailing separator, "/", second without one leading one.
char16_t* JoinUrlPath(const char16_t* first, const char16_t* second);
// Creates every folder on the path from startIndex on (the last part is not created) and rewrites
// each separator in place as a backslash.
void CreateFolderTree(char16_t* path, int startIndex);

// Line n (from 0) of a UTF-16LE file into buffer; 1, or 0 when the file is missing, the line is not
// ended by a line break, or it does not fit with its terminator.
int FileReadLine(const char16_t* path, int line, char16_t* buffer, int bufferSize);
// Appends count characters (-1: all) and a line feed. 0 for a null path or text.
int FileAppendLine(const char16_t* path, const char16_t* text, int count);

// Moves {start, end} by delta; a negative start becomes 0 with the range keeping its length.
void ShiftRange(int* range, int delta);
