// The task store: a list of download tasks kept in their task files under "\downcatch" of the data
// folder, with their book files in the books folder. The queue of unfinished downloads and the list
// of downloaded books both derive from it and share the same files; each keeps the tasks of its kind.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "download_store/download_task.h"
#include "download_store/store_files.h"

// An acknowledgement of a download as the portal receives it.
struct tagDownloadAck {
  int isNormal;
  int sizeKb;
  int seconds;
  std::u16string transactionId;
  std::u16string contentId;
  std::u16string chapterId;
};

// What a task list asks of the program around it: questions and messages, acknowledgements, redraws,
// the storage setting, the sign-on state and opening a finished download.
class IDownloadListHost {
 public:
  virtual ~IDownloadListHost() = default;
  // The shared message box; its answer comes back through CDownloadTaskList::OnCommand.
  virtual void ShowTaskMessage(const char16_t* title, const char16_t* text, const char16_t* left,
                               const char16_t* right) = 0;
  virtual void HideTaskMessage() = 0;
  virtual void SendDownloadAck(const tagDownloadAck& ack) = 0;
  // A redraw of the rows; dataEvent 1 for a data chunk (throttled), else 0. Called from any thread.
  virtual void RequestRefresh(int dataEvent) = 0;
  // 1 phone, 0 storage card.
  virtual int GetStorageLocation() = 0;
  virtual int IsLoggedIn() = 0;
  // Opens a finished download: kind 1 book, 2 comic, 3 magazine; whatCode 96 or 97.
  virtual void OpenDownloadedContent(const tagDownloadTask& task, int kind, int whatCode) = 0;
  // Shows the downloaded books with that row selected.
  virtual void ShowDownloadedBooks(int index) = 0;
  virtual void OpenStorageSettings() = 0;
  virtual void GoBack() = 0;
  // The queue's buttons changed ("全部启动" enabled, "全部暂停" enabled).
  virtual void SetQueueButtons(int startAll, int pauseAll) = 0;
};

class CDownloadTaskList {
 public:
  // dataFolder: the program's data folder (device path, no trailing backslash).
  CDownloadTaskList(const char16_t* dataFolder, IDownloadListHost* host);
  virtual ~CDownloadTaskList();
  CDownloadTaskList(const CDownloadTaskList&) = delete;
  CDownloadTaskList& operator=(const CDownloadTaskList&) = delete;

  // The show hook: makes the folders, loads the task files once, then adds the request (may be null).
  void Open(const tagDownloadRequest* request);
  // Adds a request for a download (or, with null, only refreshes).
  void AddRequest(const tagDownloadRequest* request);
  // Reads every task file once (newest first); returns the number of tasks read.
  int LoadTasks();
  // 0 found (state and index given), 1 not found.
  virtual int FindTask(const tagDownloadRequest* request, int* state, int* index);
  // Asks before deleting one task (remembered for the answer) or all of them.
  void AskDelete(tagDownloadTask* task);
  void AskDeleteAt(int index);
  void AskDeleteAll();
  // Runs the host calls that events of other threads left for the UI thread.
  void RunDeferred();
  // Grows at every change the rows should show.
  int Generation() const { return m_nGeneration.load(); }
  // The answer of the shared message box: result 0 the left button.
  void OnCommand(int result);
  // A tap on a row: opens a finished download, pauses, switches or starts a transfer.
  void OpenTaskAt(int index);

  int Count();
  // A copy of task i (state, sizes and texts), for views and tests; false when out of range.
  bool TaskAt(int index, tagDownloadTask* copy);
  int Prompt() const { return m_nPrompt; }
  int Selected() const { return m_nSelected; }
  void Select(int index) { m_nSelected = index; }

  // Folders and paths.
  std::u16string TaskFolder() const { return m_dataFolder + u"\\downcatch"; }
  std::u16string TaskFilePath(const tagDownloadTask& task) const;
  std::u16string BooksFolder();
  // Writes the task file whole (through a temporary file and a rename); false when it failed. The
  // task whose transfer is running is recorded with the bytes its book holds on the disk, never
  // with those still on their way there.
  bool WriteTaskFile(const tagDownloadTask& task);

 protected:
  // The lock held while the task array or the transfer members change; events of other threads
  // take it too.
  std::mutex m_lock;
  using Lock = std::unique_lock<std::mutex>;

  // Overridable steps; called with the lock held.
  virtual void AddTask(tagDownloadTask* task, int atFront);
  virtual void HandOver(tagDownloadTask* /*task*/) {}
  virtual void UpdateButtons() {}
  virtual void StartNext(Lock& /*lock*/) {}
  virtual void OpenTask(Lock& lock, tagDownloadTask* task);
  virtual void StartTask(Lock& /*lock*/, int /*index*/) {}
  virtual void AfterAddRequest() {}
  // Stops the running transfer (the lock is let go meanwhile); nothing in the base list.
  virtual void CancelRunning(Lock& /*lock*/) {}
  // Free bytes for a book file path (tests replace it).
  virtual int64_t FreeSpaceFor(const char16_t* path, int* onCard) { return GetStorageFreeSpace(path, onCard); }

  // After a crash: a task file's new text left beside it takes its place; an unpacked book left
  // beside a book takes its place when the task is complete and goes otherwise; the half-written
  // replacements of task and book files an earlier run left go.
  void RecoverTaskFiles();
  void RecoverBookFile(const tagDownloadTask* task);
  void RemoveEarlierReplacements(std::vector<std::u16string> bookFolders);
  // Opens the running task's book file for its transfer (false when it is missing); its bytes up to
  // downloadedSize are on the disk.
  bool OpenBook(tagDownloadTask* task);
  // Lets the running book file go: with keep, what was written is put on the disk first; bytes that
  // are not on the disk then are no longer counted (the next start asks for them again).
  void CloseBook(bool keep);
  int FindTaskLocked(const tagDownloadRequest* request, int* state, int* index);
  void AddRequestLocked(Lock& lock, const tagDownloadRequest* request);
  tagDownloadTask* CreateTask(const tagDownloadRequest* request);
  void DeleteTaskFiles(const tagDownloadTask& task);
  // Unpacks a packed download beside the book ("<book>.new"): 1 done, 0 the body is no whole gzip
  // member or not of the book's stated size, -1 the unpacked book could not be written.
  int UnpackBook(tagDownloadTask* task);
  // Types the book by its first bytes (the unpacked one when there is one), records the task
  // complete and hands it over.
  bool FinishDownload(Lock& lock, tagDownloadTask* task);
  void OnFinishFailed(Lock& lock, tagDownloadTask* task);
  void SendDownloadAck(tagDownloadTask* task, int addElapsed);
  bool MoveTaskFile(tagDownloadTask* task, int length);
  // Runs a host call now on the UI thread; from another thread it waits for the next UI-thread entry.
  void Host(std::function<void()> call);
  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }
  void ShowMessage(const char16_t* title, const char16_t* text, const char16_t* left, const char16_t* right);
  int IndexOf(const tagDownloadTask* task) const;

  std::u16string m_dataFolder;
  IDownloadListHost* m_pHost;
  std::vector<tagDownloadTask*> m_tasks;  // index 0 is the top row
  bool m_bLoaded = false;
  int m_nPrompt = ETaskPrompt_None;
  int m_nSelected = -1;
  tagDownloadTask* m_pDeleteTarget = nullptr;

  // Transfer state (used by the queue).
  int m_bRunning = 0;
  int m_nRunningIndex = -1;
  std::u16string m_szFilePath;
  std::vector<uint8_t> m_writeBuffer;
  bool m_bHaveBuffer = false;
  int m_nSpeed = 0;
  int64_t m_nSessionBytes = 0;
  uint32_t m_nStartTick = 0;
  uint32_t m_nLastTick = 0;
  int m_nAckReason = EAckReason_None;
  std::string m_encodingType;  // Encoding-Type the running answer reported ("gzip")
  bool m_bUnpacked = false;    // UnpackBook left the unpacked book beside the running one
  StoreBook m_book;            // the running task's book file, open through its transfer
  tagDownloadTask* m_pBookTask = nullptr;  // the task m_book belongs to
  int64_t m_nSynced = 0;       // bytes of m_book on the disk: the most its task file may count
  uint32_t m_nCheckpointTick = 0;

  std::atomic<int> m_nGeneration{0};
  std::thread::id m_uiThread;
  std::mutex m_deferredLock;
  std::vector<std::function<void()>> m_deferred;
};

// The complete downloads. Finished downloads of the queue are handed to the list registered last.
class CDownloadedBooksList : public CDownloadTaskList {
 public:
  CDownloadedBooksList(const char16_t* dataFolder, IDownloadListHost* host);
  ~CDownloadedBooksList() override;
  // The list that receives finished downloads; the previous one comes back when it goes.
  static CDownloadedBooksList* Instance();
  // Takes a finished task from the queue and puts it on top.
  void TakeFinished(tagDownloadTask* task);

 protected:
  void AddTask(tagDownloadTask* task, int atFront) override;
  void AfterAddRequest() override;
};
