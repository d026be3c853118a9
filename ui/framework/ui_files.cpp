// The UI framework's file services over the platform layer.
#include "ui/framework/ui_files.h"

#include <new>

#include "platform/pal.h"

// Puts file reading, writing, deleting, renaming and text conversion behind small calls that pass
// the work to the platform layer and turn its outcome into sizes, 1 or 0, or negative codes.
int UiPathExists(const char16_t* path) { return PalPathExists(path); }

// The device's find-based test does not tell files from folders; readers of a folder simply fail.
int UiIsFolder(const char16_t* path) { return PalPathExists(path); }

int64_t UiFileSize(const char16_t* path) { return PalPathExists(path) ? PalGetFileSize(path) : -1; }

// Returns the byte count, 0 for an empty file, -1 when it is missing or unreadable and -2 when it
// is over maxBytes. Only a positive count leaves an array in out, which the caller frees with
// delete[].
int64_t UiReadWholeFile(const char16_t* path, uint8_t** out, int64_t maxBytes) {
  *out = nullptr;
  if (!PalPathExists(path)) return -1;
  int64_t size = PalGetFileSize(path);
  if (size > maxBytes) return -2;
  uint8_t* data = nullptr;
  int n = PalReadFile(path, &data);
  if (n <= 0) {
    delete[] data;
    return n == 0 ? 0 : -1;
  }
  // Checked again because the file may have grown since its size was taken.
  if (n > maxBytes) {
    delete[] data;
    return -2;
  }
  *out = data;
  return n;
}

int UiWriteNewFile(const char16_t* path, const void* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  if (size == 0) {
    PalFile* f = PalOpenFile(path, 1, 0);
    if (!f) return 0;
    PalCloseFile(f);
    return 1;
  }
  return PalWriteFile(path, data, static_cast<int>(size), 0, 0, 0);
}

int UiWriteFileAtomic(const char16_t* path, const void* data, size_t size) { return UiWriteNewFile(path, data, size); }

int UiAppendFile(const char16_t* path, const void* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  return PalAppendFile(path, data, static_cast<int>(size));
}

int UiCreateFolder(const char16_t* path) { return PalCreateFolder(path); }

int UiDeleteFile(const char16_t* path) {
  // Success means the path is gone afterwards, so deleting a missing file also returns 1.
  PalDeletePath(path, 0);
  return PalPathExists(path) ? 0 : 1;
}

int UiDeleteTree(const char16_t* path) {
  if (!PalPathExists(path)) return 1;
  PalDeletePath(path, 1);
  return PalPathExists(path) ? 0 : 1;
}

int UiRenamePath(const char16_t* from, const char16_t* to) {
  if (!PalPathExists(from)) return 0;
  // One step where the file system allows it, so a kill never leaves half a folder; a copy only
  // across file systems.
  if (PalRenamePath(from, to)) return 1;
  PalCopyFolder(from, to, 1);
  return (PalPathExists(to) && !PalPathExists(from)) ? 1 : 0;
}

int UiGetDataFolder(char16_t* buffer, int capacity) {
  PalGetAppFolder(buffer, capacity);
  return buffer[0] ? 1 : 0;
}

int UiAnsiToWideBounded(const char* text, int n, char16_t* out, int capacity) {
  char16_t* wide = nullptr;
  int count = 0;
  if (!PalAnsiToWide(text, n, &wide, &count) || !wide) return 0;
  int ok = 0;
  // Strictly below, to leave room for the terminator: 8 characters need a capacity of 9. A count
  // of 0 writes an empty text and returns 0.
  if (count < capacity) {
    for (int i = 0; i < count; ++i) {
      if (wide[i] == 0xFFFD) break;
      out[i] = wide[i];
      if (i == count - 1) ok = 1;
    }
    out[count] = 0;
  }
  delete[] wide;
  return ok;
}
