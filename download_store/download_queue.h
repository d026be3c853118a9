// The queue of unfinished downloads: one transfer at a time on its own downloader, the transfer
// events written into the book file in blocks through one open file, put on the disk and recorded in
// the task file at checkpoints, the order in which waiting tasks start, and pausing and resuming
// them all.
#pragma once
#include <functional>

#include "downloader/downloader.h"
#include "download_store/download_task_list.h"

class CDownloadQueue : public CDownloadTaskList, public IDownLoadObserver {
 public:
  static constexpr int kWriteBlock = 10240;
  static constexpr int kTag = 2;
  // A transfer puts its book's data on the disk and records it in the task file at checkpoints:
  // after this many bytes or this long since the last one, and when it ends, fails or is cancelled.
  // A crash loses at most the bytes since the last checkpoint; the resume asks for them again.
  static constexpr int kCheckpointBytes = 1 << 20;
  static constexpr uint32_t kCheckpointMs = 3000;
  // Redirects followed for one start of a task (as many as the portal channel follows).
  static constexpr int kMaxRedirects = 5;
  // The rate in whole kilobytes a second is measured over at least this long; until then it is
  // unknown (kSpeedUnknown) and not shown.
  static constexpr uint32_t kSpeedWindowMs = 1000;
  static constexpr int kSpeedUnknown = -1;

  // session: the downloader the queue sends its requests to (not owned); its events must reach
  // OnDownloadEvent.
  CDownloadQueue(const char16_t* dataFolder, IDownloadListHost* host, IDownload* session);
  ~CDownloadQueue() override;

  void SetSession(IDownload* session) { m_pSession = session; }
  // Checkpoints after this many bytes instead (at least one block).
  void SetCheckpointBytes(int bytes) { m_nCheckpointBytes = bytes < kWriteBlock ? kWriteBlock : bytes; }
  // 0 "全部启动" (resume all), 1 "全部暂停" (pause all).
  void PauseOrResumeAll(int pause);
  int IsRunning();
  int RunningIndex();
  // The running transfer's rate in KB/s; kSpeedUnknown until it has run long enough to tell.
  int Speed();

  void OnDownloadEvent(int code, void* data, int length, int tag, int extra) override;

 protected:
  void AddTask(tagDownloadTask* task, int atFront) override;
  void HandOver(tagDownloadTask* task) override;
  void UpdateButtons() override;
  void StartNext(Lock& lock) override;
  void OpenTask(Lock& lock, tagDownloadTask* task) override;
  void StartTask(Lock& lock, int index) override;
  void AfterAddRequest() override;
  void CancelRunning(Lock& lock) override;

 public:
  int FindTask(const tagDownloadRequest* request, int* state, int* index) override;

 private:
  tagDownloadTask* Running();
  void FailTask(tagDownloadTask* task);
  // The book starts over: nothing of it counts, and its encoding is learnt again.
  void ForgetBody(tagDownloadTask* task);
  // Fails the running transfer's task and starts the next; without keepBytes the book starts over
  // (its bytes cannot be trusted).
  void FailTransfer(Lock& lock, tagDownloadTask* task, bool keepBytes);
  // Appends a block to the book file and counts it, with a checkpoint when one is due; false when
  // the write failed (nothing is counted then).
  bool WriteOut(tagDownloadTask* task, const uint8_t* data, int length);
  // Puts the written bytes on the disk, then records them in the task file.
  bool Checkpoint(tagDownloadTask* task);
  // A write or sync failed: the task fails with the write-failed message; stopTransfer also stops
  // the running read loop.
  void OnWriteFailed(tagDownloadTask* task, bool stopTransfer = true);
  void OnHeaders(Lock& lock, int contentLength);
  void OnData(const uint8_t* data, int length);
  void OnFinished(Lock& lock);
  void OnError(Lock& lock);
  void OnCancelled();
  // Whether the book file holds the task's whole total.
  bool IsWhole(const tagDownloadTask* task);
  void Complete(Lock& lock, tagDownloadTask* task, int addElapsed);
  // The status of an answer (at its headers, or at its end when it had none): false when it ended
  // the transfer (failed, or complete for a resume past the last byte).
  bool CheckStatus(Lock& lock, tagDownloadTask* task, int status, bool finished);

  IDownload* m_pSession;
  int m_nCheckpointBytes = kCheckpointBytes;
  int m_nRedirects = 0;   // redirects followed since the running task started
  int m_nRangeStart = 0;  // where the running request asked the body to start
  bool m_bHeadersSeen = false;  // the running request's headers event came
  int64_t m_nExpectedEnd = -1;  // where its body ends by its announced length (-1 unknown)
};
