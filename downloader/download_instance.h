// The download instance behind a CDownloader handle: its session, request queue, the transfer
// worker's members and the tick's state. Shared by the queue, the transfer worker, the state
// machine and the access point code of the library.
#pragma once
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "downloader/downloader.h"
#include "downloader/split_url.h"
#include "host/connection.h"
#include "host/queue.h"

// Phase of the request at the head of the queue.
enum TTransferPhase : int {
  EPhase_Idle = 0,
  EPhase_Start = 200,
  EPhase_SendFailed = 202,
  EPhase_TransferFailed = 205,
  EPhase_ReadTimeout = 206,
  EPhase_Done = 207,
  EPhase_Stopped = 208,
  EPhase_Running = 209,
  EPhase_StepTimeout = 211,
  EPhase_Reported = 212,
};

// Step of the worker.
enum TAsyncStep : int { EStep_None = 0, EStep_Connect = 1, EStep_Request = 2, EStep_Read = 3 };

// One queued request; every text and the body are owned copies.
struct RequestNode {
  std::u16string url;
  std::u16string proxyHost;  // empty: no proxy
  std::u16string proxyPort;
  std::u16string userAgent;
  std::string verb;
  std::u16string headers;
  std::vector<uint8_t> body;  // body bytes plus one zero byte
  int bodyLength = 0;
  uint32_t timeout1 = 40000;
  uint32_t timeout2 = 40000;
  int tag = 0;
};

// One connection session of an instance. The queue is read by the tick and may be appended to
// from a worker's data or header event, so every access takes the session's lock.
struct DownloadSession {
  bool Empty() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.empty();
  }
  size_t Size() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
  }
  // The head request, or null; it stays valid until the tick removes it.
  RequestNode* Front() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.empty() ? nullptr : queue.front().get();
  }
  void Push(std::unique_ptr<RequestNode> node) {
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(node));
  }
  std::unique_ptr<RequestNode> PopFront() {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (queue.empty()) return nullptr;
    std::unique_ptr<RequestNode> node = std::move(queue.front());
    queue.pop_front();
    return node;
  }
  // Drops the first count requests (all of them when count exceeds the queue).
  void Drop(size_t count) {
    std::vector<std::unique_ptr<RequestNode>> dropped;
    {
      std::lock_guard<std::mutex> lock(queueMutex);
      while (count-- > 0 && !queue.empty()) {
        dropped.push_back(std::move(queue.front()));
        queue.pop_front();
      }
    }
  }

  std::mutex queueMutex;
  std::deque<std::unique_ptr<RequestNode>> queue;
  int retry = 1;
  int connectTimeout = 60000;
  int connected = 0;
  int running = 0;
};

// Library-wide time-outs (tests shorten them).
struct TimeoutSettings {
  uint32_t stepMs;
  uint32_t readMs;
  uint32_t connectMs;
  uint32_t stopMs;
};
TimeoutSettings CurrentTimeouts();
std::string CurrentGateway();
int64_t CurrentBodyCeiling();
// True when a caller's header block is whole lines, each ended by CR LF (the last may lack it),
// holding no other control character than a tab: such a block cannot split into further headers.
bool IsWholeHeaderBlock(const char16_t* headers);

// The connection shared by every instance and the destination of the access point.
struct SharedConnection {
  host::ConnectionHandle handle = 0;
  int connected = 0;
  host::Guid destination;
};
SharedConnection& Shared();

// Outcome of RunTransfer, with the response members the worker saw.
struct UrlParts {
  std::u16string host;
  std::u16string path;
  int port = 80;
  bool explicitPort = false;
};
// Splits a URL into host, port and path as the worker connects to it (see SplitUrl).
UrlParts SplitUrlParts(const std::u16string& url);

class DownloadInstance {
 public:
  DownloadInstance(host::Window* window, int timerId, IDownLoadObserver* observer);
  ~DownloadInstance();

  // The twelve operations.
  int InitDownload(IDownLoadObserver::TConnectType type, int n);
  int AddNewDownload(const char16_t* url, int tag, int method, const char16_t* extra,
                     const char16_t* headers, const uint8_t* body, int bodyLength, int rangeStart);
  int CancelDownload();
  int CloseDownload();
  int GetStatusCode();
  void GetHeaderInfo(int field, char16_t* buffer, int length);
  void SetObserver(IDownLoadObserver* observer);
  void SetCallbackFunction(DownloadCallback callback);
  IDownLoadObserver::TConnectType GetConnectType();
  const char16_t* GetLastUrl();
  void SetDataHasError(int n);
  void SetUseMultiThread(int n);

  // State machine.
  int OpenSession(int retry, int connectTimeout);
  int EstablishConnection();
  void OnTimer();
  // Asks the window's loop to step the state machine soon (any thread).
  void PostStep() const;
  // Stops the running transfer and drops the first `count` queued requests (all by default);
  // with notify, event 15 follows.
  void StopTransfers(int notify, size_t count = SIZE_MAX);
  void CloseSession();

  // A cancel, close or destroy asked from inside a header or data event runs on the transfer
  // worker, which cannot wait for its own end. The worker only marks it and leaves its transfer;
  // the next tick on the window's thread finishes it.
  bool OnWorkerThread() const;
  enum TStopFromEvent : int { EStopNone = 0, EStopCancel = 1, EStopClose = 2 };
  void MarkStopFromEvent(int kind);
  void FinishStopFromEvent();
  std::atomic<int> m_nStopFromEvent{EStopNone};
  size_t m_nStopCovers = 0;  // requests queued when the stop was marked (under the queue lock)
  std::atomic<bool> m_bDestroyFromEvent{false};

  // Lifetime while events are delivered: an instance destroyed from inside one of its own events
  // is freed when the delivery unwinds.
  void BeginDispatch() { ++m_nDispatchDepth; }
  // True when the instance must now be freed by the caller.
  bool EndDispatch() { return --m_nDispatchDepth == 0 && m_bDestroyPending; }
  // Called by DestroyDownloadInstance; true when the instance may be freed at once.
  bool RequestDestroy();

  int TimerId() const { return m_nTimerId; }
  host::Window* Window() const { return m_hWnd; }

  // Worker side.
  int RunTransfer(RequestNode* node);
  void WorkerMain();

  // Raises an event to the callback (when set and allowed) or to the observer.
  void Raise(int code, void* data, int length, int tag, int extra, bool callbackAllowed);

  // Members named after the instance's documented layout.
  host::Window* m_hWnd;
  int m_nTimerId;
  int m_nTimer = 0;
  DownloadSession* m_pSession = nullptr;
  uint8_t m_readBuffer[4096];
  int m_nReconnects = 0;
  int m_nPrevPhase = 0;
  uint32_t m_nPrevConnStatus = 0;
  std::atomic<int> m_nPhase{0};
  int m_nElapsed = 0;
  uint32_t m_nElapsedFrom = 0;  // tick count m_nElapsed is measured from
  IDownLoadObserver::TConnectType m_nRequestConnectType = IDownLoadObserver::EConnect_Wap;
  std::atomic<IDownLoadObserver*> m_pObserver;
  std::atomic<DownloadCallback> m_pfnCallback{nullptr};
  std::u16string m_lastUrl;
  bool m_bHasLastUrl = false;
  std::atomic<int> m_bDataHasError{0};
  std::atomic<int> m_bCancelAllowed{1};
  std::atomic<int> m_bCancelling{0};
  std::atomic<int> m_nStep{0};
  std::atomic<int> m_bStop{0};
  std::atomic<int> m_bInTick{0};

  // Response of the last request, written by the worker while it reads the headers.
  std::mutex m_responseMutex;
  int m_nStatusCode = 0;
  std::u16string m_szLocation;
  std::u16string m_setCookie;
  bool m_bHasSetCookie = false;
  std::u16string m_encodingType;
  bool m_bHasEncodingType = false;
  int64_t m_nContentLength = 0;
  int ContentLengthExtra();

  // Transfer worker: one thread per instance, made for the first request and parked between
  // requests on m_workerWake. The tick hands it a request (StartWorker) and waits for its outcome
  // (JoinWorker); the instance's end asks it to leave and joins it. It keeps one libcurl handle
  // pair across requests, so connections, resolved names and buffers carry over.
  pthread_t m_hWorker{};
  bool m_bWorkerThread = false;    // the thread exists and is joinable (window's thread only)
  bool m_bWorkerStarted = false;   // a request was handed over and its end not yet seen
  RequestNode* m_pWorkerNode = nullptr;
  std::mutex m_workerMutex;
  std::condition_variable m_workerDone;
  sem_t m_workerWake;  // posted once per request handed over and once for the worker's end
  std::atomic<bool> m_bWorkerFinished{false};  // the request handed over last has ended
  bool m_bWorkerPending = false;   // a request waits for the worker to take it
  bool m_bWorkerQuit = false;      // the worker leaves once it has no request
  void* m_pWakeHandle = nullptr;  // the worker's multi handle while it runs, for wake-ups
  void* m_pEasy = nullptr;        // the worker's own handles (worker thread only)
  void* m_pMulti = nullptr;
  bool m_bAbandoned = false;      // a worker that ignored a stop; the instance is never freed
  bool StartWorker(RequestNode* node);
  // Waits for the request handed over to end (up to waitMs); false when it did not end.
  bool JoinWorker(uint32_t waitMs);
  // Asks the idle worker to leave and joins it (window's thread, from the instance's end).
  void EndWorker();
  void WakeWorker();

 private:
  int HeadTag() const;
  void Report(int code);
  void GiveUp();
  void RestartTimer();
  void ResetElapsed();
  void KillTimer();

  int m_nDispatchDepth = 0;
  bool m_bDestroyPending = false;
};

// Marks the calling thread as the given instance's transfer worker (null: none).
void MarkWorkerThread(const DownloadInstance* instance);

// Instance table: lookup of the instance that owns a firing timer.
void ListInstance(DownloadInstance* instance);
void UnlistInstance(DownloadInstance* instance);
void DownloadTimerProc(host::Window* window, uint32_t msg, host::TimerId id, uint32_t tick);
// Posts a step of the state machine for the instance with this window and timer id (any thread;
// the instance need not exist any more).
void PostStepTo(host::Window* window, int timerId);

// Access point (CheckApn and its helpers).
int CheckApnInternal(int type);
int IsDestinationConnected(const host::Guid& guid);

// Text helpers.
std::string ToUtf8(const std::u16string& text);
std::u16string FromHeaderBytes(const char* data, size_t length);
