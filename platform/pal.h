// The platform layer: every file, folder, code-page, timer, message, time, power, device and module
// operation of the program goes through these free functions. Paths are UTF-16 device paths
// ("\Program Files\Pagoro\Lectoria\userinfo.txt"); buffers a function allocates are released by the
// caller with delete[]; results are 1/0, counts or null. Nothing here reports an error text.
//
// How the program reaches the host: everything above host/ (core, app, ui, portal, reader, comic,
// magazine, pages) goes through this layer for files, paths, folders, timers, time, power, devices
// and modules. Three kinds of host header may be included directly, because they hold no OS state
// of their own: host/text.h (UTF-16 helpers, the one UTF-8 converter, the bounded formatter, code
// page 936), host/queue.h (window and message types, posting) and host/messages.h (message numbers).
// The entry and the window procedure (app/main.cpp, app/main_window.cpp) set the host up and are the
// only program files that include its other headers (config, display, event scripts, single instance,
// paths). Glintor and Fetchor are libraries of their own and use host/ directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/queue.h"

class COrvoFont;
class CAudioPlayer;
class CContactStore;
class CNativeEdit;
class CDownloader;
class IDownLoadObserver;

using PalWindow = host::Window;

constexpr int PAL_MAX_PATH = 260;

// ---------------------------------------------------------------------------------------------
// Files, folders and paths

// Attribute bits of a folder entry.
constexpr uint32_t PAL_ATTR_DIRECTORY = 0x10;
constexpr uint32_t PAL_ATTR_NORMAL = 0x80;

// One folder entry. Times are 100-ns units since 1601-01-01 UTC.
struct PalFindData {
  uint32_t dwFileAttributes;
  uint64_t ftCreationTime;
  uint64_t ftLastAccessTime;
  uint64_t ftLastWriteTime;
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
  char16_t cFileName[PAL_MAX_PATH];
};

enum TFolderSortKey {
  ESort_None = 40000,
  ESort_Created = 40001,
  ESort_Accessed = 40002,
  ESort_Written = 40003,
  ESort_Size = 40004,
};

enum TAgeUnit {
  EAge_Days = 2,
  EAge_Hours = 3,
  EAge_Minutes = 4,
  EAge_Seconds = 5,
};

// Data folder (executable's folder + "Lectoria") and cache folder (+ "cache"), no trailing
// backslash. Return the length of the executable's path; the buffer is cleared first.
int PalGetAppFolder(char16_t* buffer, int capacity);
int PalGetCacheFolder(char16_t* buffer, int capacity);

int PalPathExists(const char16_t* path);
int PalCreateFolder(const char16_t* path);
// Deletes a file, or everything inside a folder (subfolders recursively); with removeFolders the
// emptied folders and the folder itself go too. Symbolic links are removed, never followed.
void PalDeletePath(const char16_t* path, int removeFolders);
// Removes the temporary files a killed run left inside a folder tree: the half-written replacements
// of files written whole ("<name>.~<pid>.<n>", "<name>.tmp<pid>") and, with downloads set, the
// partial downloads ("<name>.tmp"). Returns how many went.
int PalRemoveLeftoverTemporaries(const char16_t* folder, int downloads);
// Removes, directly inside a folder, the half-written replacements "<name>.~<pid>.<n>" of files
// whose names end with extension (compared without regard to case) that an earlier run of the
// program left (one with this run's process id only when written before this run began); those of
// this run, which may still be in flight, stay. Returns how many went.
int PalRemoveEarlierReplacements(const char16_t* folder, const char16_t* extension);
// Deletes one file (a link is removed, never followed); a folder is never touched. 1 when removed.
int PalDeleteFile(const char16_t* path);
int PalCopyFolder(const char16_t* source, const char16_t* destination, int move);
// Renames a file or folder in one step (an existing file or empty folder at the destination is
// replaced); 0 when that cannot be done in one step, such as across file systems.
int PalRenamePath(const char16_t* source, const char16_t* destination);
int PalMoveFile(const char16_t* source, const char16_t* destination, int deleteSource);
int PalIsFileFresh(const char16_t* path, int unit, int amount);

// Folder listings. names, when given, must have room for capacity entries; the listing stops there
// (a folder can gain entries between a counting pass and the filling pass). Each name is a new[]
// copy. Returns the number of entries listed (counted, without names).
int PalListFolderUnsorted(const char16_t* folder, int* count, const char16_t* extension, char16_t** names,
                          int capacity);
int PalListFolder(const char16_t* folder, int* count, const char16_t* pattern, char16_t** names, int key,
                  int descending, int capacity);
int PalCompareFindData(const PalFindData* a, const PalFindData* b, int key);
// Inserts entry into the sorted array of count entries (room for one more required); equal entries
// keep their order of arrival.
void PalInsertSorted(PalFindData** array, int count, PalFindData* entry, int key, int descending);

// Whole files and ranges. Readers create a missing file empty.
int PalReadFile(const char16_t* path, uint8_t** buffer);
int PalReadFileRange(const char16_t* path, int64_t offset, int size, uint8_t** buffer);
int PalReadFileRangeInto(const char16_t* path, int64_t offset, uint8_t* buffer, int size);
int64_t PalGetFileSize(const char16_t* path);

struct PalFile;
PalFile* PalOpenFile(const char16_t* path, int write, int append);
// offset -1: at the end; 0: where the file pointer is (at the start with fromStart); else at offset.
// 1 when the whole block was written; 0 for a null handle, null data, size 0, or a write that failed
// (a full or read-only volume), so that no caller takes lost data for stored.
int PalWriteFileAt(PalFile* file, const void* data, int size, int64_t offset, int ignored, int fromStart);
void PalCloseFile(PalFile* file);
// Reads up to size bytes at offset from an open file; the number read (0 at the end or on failure).
int PalReadFileAt(PalFile* file, int64_t offset, void* buffer, int size);
// The size of an open regular file, 0 otherwise.
int64_t PalGetOpenFileSize(PalFile* file);
// Puts the data written so far through an open file on the disk. 1 when done.
int PalSyncOpenFile(PalFile* file);
// 1 when an open file no longer has a name in any folder (deleted, or its card pulled).
int PalIsOpenFileUnlinked(PalFile* file);
// How many times the program has asked the disk to put a file's data down (every sync of a file,
// the whole-file replacements included), for measuring.
int64_t PalFileSyncCount();
int PalWriteFile(const char16_t* path, const void* data, int size, int64_t offset, int keep, int fromStart);
int PalAppendFile(const char16_t* path, const void* data, int size);
// Puts the data of a file written so far on the disk (nothing for a missing file). 1 when done.
int PalSyncFile(const char16_t* path);
// Cuts a file to size bytes (never makes it longer). 1 when the file has at most size bytes after.
int PalTruncateFile(const char16_t* path, int64_t size);

// Text conversion. byteCount/charCount -1: up to the terminator. The out length excludes the
// terminator that the new buffer carries.
int PalUtf8ToWide(const char* bytes, int byteCount, char16_t** text, int* charCount);
int PalAnsiToWide(const char* bytes, int byteCount, char16_t** text, int* charCount);
int PalWideToUtf8(const char16_t* text, int charCount, char** bytes, int* byteCount);
int PalWideToAnsi(const char16_t* text, int charCount, char** bytes, int* byteCount);
int PalParseHex(const char16_t* text);
char16_t* PalWcsDupN(const char16_t* text, int n);
void PalCopyBounded(void* destination, int destinationSize, const void* source, int sourceSize);
int PalAbs(int value);

// ---------------------------------------------------------------------------------------------
// Timers and messages

constexpr uint32_t ETimer_FrameTick = 101;

host::TimerId PalSetWindowTimer(PalWindow* window, host::TimerId id, uint32_t intervalMs);
int PalKillWindowTimer(PalWindow* window, host::TimerId id);
host::TimerId PalStartCallbackTimer(uint32_t intervalMs, host::TimerProc callback);
void PalStopCallbackTimer(host::TimerId id);

void PalRequestExit(PalWindow* window);
intptr_t PalSendMessage(PalWindow* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam);
// Input block of the message loop: 0 drops key and pen input from now on; 1 ends the block and
// discards what arrived meanwhile (the main window keeps the stamps).
void PalBlockInput(int resume);
// Posts, except that a post with wParam != 0 less than 800 ms after the previous post made here is
// dropped. Callable from any thread.
int PalPostMessageThrottled(PalWindow* window, uint32_t msg, host::WPARAM wParam, host::LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Time

struct PalSystemTime {
  uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void PalGetCurrentTime(PalSystemTime* time);
uint32_t PalGetTickCount();
uint32_t PalGetTickCountInto(int* out);

// Wall clock (milliseconds since 1970 UTC) used for the local time and for file ages; null restores
// the real clock. For tests.
void PalSetWallClock(int64_t (*nowMs)());

// ---------------------------------------------------------------------------------------------
// Power and backlight

void PalSetBacklight(int timeoutSeconds, int brightness);
void PalSetSuspendTimeout(int seconds);

// ---------------------------------------------------------------------------------------------
// Programs, media and contacts

// Opens a document in the outside player (LECTORIA_PLAYER, started with an argument list). Programs,
// installer packages and the background message service are never started: such requests are
// recorded and fail. 1 when a player was started.
int PalLaunch(const char16_t* document, const char16_t* program, int background);
void PalCloseMediaPlayerWindow(const char16_t* title);

struct PalContactChoice {
  char16_t szName[20];
  char16_t szNumber[20];
};
int PalChooseContact(PalContactChoice* choice);

// ---------------------------------------------------------------------------------------------
// Storage and free space

int PalListStorageCards(char16_t** names, int capacity);
int PalGetBooksFolder(char16_t* buffer, int ignored, int internal);
int64_t PalGetFreeSpace(int kind, const char16_t* path);

// ---------------------------------------------------------------------------------------------
// Input panel and input methods

struct PalRect {
  int32_t left, top, right, bottom;
};
void PalGetSipRect(PalRect* rect);

struct PalInputMethod {
  char16_t szName[PAL_MAX_PATH];
  uint8_t clsid[16];
  PalInputMethod* pNext;
};
int PalEnumInputMethods(PalInputMethod** list, int* current);
void PalSetInputMethod(const uint8_t* clsid);

// ---------------------------------------------------------------------------------------------
// Threads and events

struct PalEvent;
struct PalThread;
// Starts proc(arg) on a new thread.
PalThread* PalCreateThread(int (*proc)(void* arg), void* arg);
// 1 once PalCloseThread asked the thread to stop; long-running threads poll it.
int PalThreadShouldStop(PalThread* thread);
// Ends the caller's hold on the thread. With terminate the thread is asked to stop and given a second
// to do so (threads cannot be killed safely); then it is joined, or left to finish on its own.
void PalCloseThread(PalThread* thread, int terminate, int exitCode);
PalEvent* PalCreateEvent();
// Waits until set or the time-out passes (0: no time-out). 1 when set, 0 on time-out.
int PalWaitEvent(PalEvent* event, uint32_t ms);
void PalSetEvent(PalEvent* event);
void PalDeleteEvent(PalEvent* event);

// ---------------------------------------------------------------------------------------------
// Text

void PalEllipsizeText(char16_t* text, COrvoFont* font, int width);
// The same with any measuring function: measure(context, text, length) -> width in pixels.
void PalEllipsizeTextWith(char16_t* text, int width, int (*measure)(void* context, const char16_t* text, int length),
                          void* context);

// ---------------------------------------------------------------------------------------------
// Native modules: each factory returns null while its module does not exist.

CAudioPlayer* PalCreateAudioPlayer();
CContactStore* PalCreateContactStore();
void PalDestroyContactStore(CContactStore* store);
CNativeEdit* PalCreateEdit(PalWindow* parent, int type, int readOnly, int limit, int multiLine);
void PalDeleteEdit(CNativeEdit* edit);
// Input for the edit boxes, offered by the main window procedure before it reads a message itself:
// keys while a shown box holds the focus, typed text and compositions (WM_HOST_TEXTINPUT), and the
// pen on a shown box. 1 when a box took it (the screen should then be copied again).
int PalRouteEditInput(uint32_t msg, uintptr_t wParam, intptr_t lParam);
// On activation: the box in the focused-edit record gets the input focus back.
void PalRestoreEditFocus();
// 1 while the input panel is up (an editable box holds the focus).
int PalIsInputPanelShown();
CDownloader* PalCreateDownloader(PalWindow* window, host::TimerId timerId, IDownLoadObserver* observer);
void PalDestroyDownloader(CDownloader* downloader);
int PalCheckApn();
void PalSetUserAgent(const char16_t* agent);
void PalDeleteUserAgent();

// ---------------------------------------------------------------------------------------------
// Many files below one folder (unpacking a book): the folder is mapped once; names below it are
// taken as written (no lookup without regard to case) and every component is opened without
// following symbolic links, so nothing written through it can land outside the folder. Relative
// names separate components with '\' or '/'; empty, "." and ".." components are refused.

struct PalFolder;
// Opens an existing folder; null when it is missing or refused.
PalFolder* PalOpenFolder(const char16_t* path);
void PalCloseFolder(PalFolder* folder);
int PalFolderFileExists(PalFolder* folder, const char16_t* relative);
// Creates a file that is not there yet, with the missing folders on the way. The file appears whole
// or not at all (it is written unnamed, or under a temporary name, and then linked in); an existing
// file is never replaced. 1 when the file was created, 0 otherwise (also when it existed).
int PalFolderCreateFile(PalFolder* folder, const char16_t* relative, const void* data, int size);
// Creates a folder below the folder, with the missing folders on the way. 1 when it is there after.
int PalFolderCreateFolder(PalFolder* folder, const char16_t* relative);

// ---------------------------------------------------------------------------------------------
// Large blocks for short-lived bulk data (the trees of long XML documents): a zeroed block of
// `bytes` (a multiple of 2 MB) aligned to 2 MB and backed by large pages where the system offers
// them, so that filling it faults once per 2 MB instead of once per 4 KB page. Null when out of
// memory. Freed with PalFreeLargeBlock and the same size.
constexpr size_t PAL_LARGE_BLOCK_ALIGN = static_cast<size_t>(2) << 20;
void* PalAllocLargeBlock(size_t bytes);
void PalFreeLargeBlock(void* block, size_t bytes);
// Lets the system take back the pages of a large block that is kept for later use, when it needs
// the memory; until then the block's pages stay in place and using it again costs no page faults.
// The contents are undefined afterwards (old bytes or zeros), the block stays valid.
void PalRestLargeBlock(void* block, size_t bytes);
