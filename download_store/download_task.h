// Download tasks as stored objects: the task record, the request that makes one, the task file
// (".ifo", UTF-16LE text of seventeen lines) that keeps a task across restarts, and the helpers
// around a task's files (ids, free space, the kind of a finished file).
#pragma once
#include <cstdint>
#include <string>

enum TDownloadTaskState : int {
  ETask_Waiting = 0,
  ETask_Failed = 1,
  ETask_Downloading = 2,
  ETask_Paused = 3,
  ETask_Complete = 4,
};

enum TTaskPrompt : int {
  ETaskPrompt_None = 0,
  ETaskPrompt_DeleteOne = 1,
  ETaskPrompt_DeleteAll = 2,
  ETaskPrompt_MissingFile = 4,
  ETaskPrompt_WriteFailed = 5,
  ETaskPrompt_NoStorage = 6,
};

enum TAckReason : int {
  EAckReason_None = 0,
  EAckReason_PhoneFull = 2,
  EAckReason_Paused = 3,
  EAckReason_Failed = 99,
};

// One download. Strings are owned heap copies (new[]) and may be null.
struct tagDownloadTask {
  char16_t* url;
  char16_t* smallLogo;
  char16_t* filePath;
  char16_t* contentName;
  char16_t* authorName;
  char16_t* authorID;
  char16_t* contentID;
  char16_t* reservedText;
  char16_t* description;
  char16_t* fileKind;
  int state;
  int totalSize;
  int downloadedSize;
  char16_t* chapterID;
  char16_t* transactionId;
  int elapsedSeconds;
  char16_t* chapterName;
  // Not stored in the task file: the id the task's files are named by, fixed when the task is made
  // (or taken from the task file's name), so that a change of fileKind never renames the files.
  char16_t* taskId;
  // The body comes gzip-encoded: until the task is complete the book file holds the packed bytes
  // (totalSize and downloadedSize count them) and unpackedSize is the book's stated size (0 when
  // none was stated). Kept after the task file's terminating zero, where the seventeen lines end,
  // so that a restart unpacks the book whatever a resumed request's answer says of its encoding.
  int packedBody;
  int unpackedSize;
};

// What asks for a new download (the record the bookshelf is shown with).
struct tagDownloadRequest {
  int tabKey;
  int size;
  const char16_t* url;
  const char16_t* smallLogo;
  const char16_t* contentName;
  const char16_t* authorName;
  const char16_t* authorID;
  const char16_t* contentID;
  const char16_t* reservedText;
  const char16_t* description;
  const char16_t* fileKind;
  const char16_t* chapterID;
  const char16_t* transactionId;
  const char16_t* chapterName;
  int subTab;
  int reserved[2];
};

// A zeroed record (Waiting, sizes 0); null when it cannot be allocated.
tagDownloadTask* NewDownloadTask();
// A new record with every string duplicated (null for null).
tagDownloadTask* CopyDownloadTask(const tagDownloadTask* task);
// Frees every string, then the record when freeRecord is set.
void FreeDownloadTask(tagDownloadTask* task, int freeRecord);
// Replaces a string field of a task by a copy of text (null or empty: null).
void SetTaskText(char16_t** field, const char16_t* text);

// The bytes of a task file: seventeen fields each followed by CR LF, then one U+0000, UTF-16LE
// without a byte-order mark. CR and LF inside a text become TAB so that no text adds lines. An
// unfinished task with a packed body adds "gzip <unpackedSize>" after the zero (no line of its own).
std::string BuildTaskFileBytes(const tagDownloadTask& task);
// Reads the text of a task file (chars UTF-16 units); null when its line count is outside 13-17.
tagDownloadTask* ParseTaskFile(const char16_t* text, int chars);
// Same, from the raw bytes of the file (an odd trailing byte is ignored).
tagDownloadTask* ParseTaskFileBytes(const uint8_t* bytes, int size);

// The id a request's files are named by: chapterID for a comic chapter (fileKind ".qx") that has
// one, else contentID. Empty when the id is not a plain name (letters, digits, '_', '-', '.'; no
// "..", at most 64 characters): ids come from the portal and must never name a path elsewhere.
std::u16string TaskIdFor(const char16_t* fileKind, const char16_t* chapterID, const char16_t* contentID);
bool IsPlainTaskId(const std::u16string& id);

// Free bytes of the storage a device path lies on; *onCard 1 for a card, 0 for the device.
int64_t GetStorageFreeSpace(const char16_t* path, int* onCard);

// The kind of a finished file by its first four bytes: "qlbx" ".ql", "xkyt" ".rm", else ".qx"
// (compared without regard to case; a shorter file is ".qx").
const char16_t* SniffFileKind(const uint8_t* head, int size);
// The content kind for opening: 3 magazine (".ql"), 2 comic (".qx"), else 1 book.
int ContentKindOf(const char16_t* fileKind);

// Case-insensitive (ASCII) equality of two texts; null equals only null or empty.
bool TaskTextEquals(const char16_t* a, const char16_t* b);
