// Every write, rename and deletion the task store makes of a book file or a task file goes through
// these few steps, in the order that keeps a task whole whatever moment the program dies at:
// a book's bytes are on the disk before a task file counts them, and a task file is replaced by
// writing its new text beside it and renaming that over it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct PalFile;

enum TStoreStep : int {
  EStore_BookCreate = 0,   // a new, empty book file
  EStore_BookAppend = 1,   // a block appended to a book file
  EStore_BookSync = 2,     // the book's data put on the disk
  EStore_BookTruncate = 3, // a book file cut to the bytes its task accounts for
  EStore_BookDelete = 4,
  EStore_BookWrite = 5,    // a whole new book file written beside the book (an unpacked book)
  EStore_BookRename = 6,   // that file renamed over the book
  EStore_TaskWrite = 7,    // a task file's new text written beside it
  EStore_TaskRename = 8,   // and renamed over it
  EStore_TaskDelete = 9,
};

// Each returns false when the step failed (or the program is stopped, below).
bool StoreCreateEmpty(const char16_t* path, TStoreStep step);
bool StoreTruncate(const char16_t* path, int64_t size);
bool StoreWriteWhole(const char16_t* path, const void* data, int size, TStoreStep step);
bool StoreRename(const char16_t* from, const char16_t* to, TStoreStep step);
bool StoreDelete(const char16_t* path, TStoreStep step);

// A book file open for the whole of a transfer: its blocks go down one descriptor, and its data is
// put on the disk only at the transfer's checkpoints.
class StoreBook {
 public:
  // Opens an existing book file for appending; Open is false when it is missing.
  StoreBook() = default;
  ~StoreBook() { Close(); }
  StoreBook(const StoreBook&) = delete;
  StoreBook& operator=(const StoreBook&) = delete;
  bool Open(const char16_t* path);
  void Close();
  bool IsOpen() const { return m_pFile != nullptr; }
  const char16_t* Path() const { return m_path.c_str(); }
  // Appends a block (the step EStore_BookAppend).
  bool Append(const uint8_t* data, int size);
  // Puts what was appended on the disk (the step EStore_BookSync).
  bool Sync();
  // The file lost its name (deleted, or its card pulled): what is written through it is lost.
  bool Gone();

 private:
  PalFile* m_pFile = nullptr;
  std::u16string m_path;
};

// Tests: the hook is asked before every step; returning true stops the program dead there, as a
// crash would: that step and every later one do nothing (and report failure) until StoreRestart.
// The hook may itself leave what a half-done step would (a part of a block, say).
using StoreStepHook = std::function<bool(TStoreStep step, const char16_t* path, const void* data, int size)>;
void SetStoreStepHookForTest(StoreStepHook hook);
bool StoreStopped();
void StoreRestartForTest();
