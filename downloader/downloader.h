// Fetchor's exported interface: the downloader handle, its twelve operations, the observer that
// receives download events, and the library-wide statics (user agent, access point check).
// Texts are UTF-16 (char16_t); event data is lent for the duration of the call only.
#pragma once
#include <cstdint>

#define FETCHOR_API __attribute__((visibility("default")))

namespace host {
struct Window;
}

class DownloadInstance;

// Receives the events of a downloader. Called on three threads: the UI thread (the state machine),
// the transfer worker (data chunks and response headers) and the caller's thread (cancel; a cancel
// asked from a worker's event raises its event 15 from the next tick).
class FETCHOR_API IDownLoadObserver {
 public:
  // The caller's tag for a request: any int, handed back with every event about that request.
  enum TDownloadType : int {};
  // 0 GET; any other value POST; 2 with an extra text is a long POST.
  enum TDownloadMethod : int { EMethod_Get = 0, EMethod_Post = 1, EMethod_LongPost = 2 };
  // 1 through the operator's WAP gateway as proxy, 2 direct.
  enum TConnectType : int { EConnect_Wap = 1, EConnect_Direct = 2 };
  // Event codes of OnDownloadEvent.
  enum TDownloadEvent : int {
    EDl_ConnectionFailed = 2,
    EDl_ConnectionUnavailable = 4,
    EDl_ContentLength = 6,
    EDl_SendFailed = 7,
    EDl_StepTimeout = 8,
    EDl_Data = 10,
    EDl_TransferFailed = 11,
    EDl_ReadTimeout = 12,
    EDl_Finished = 13,
    EDl_Cancelled = 15,
    EDl_SetCookie = 17,
    EDl_ResultCode = 20,
    EDl_TimeStamp = 21,
    EDl_ContentType = 22,
    EDl_RequestUrl = 23,
    EDl_EncodingType = 24,
  };

  virtual ~IDownLoadObserver() = default;
  // code: TDownloadEvent; data and length as the event defines them; tag: the head request's
  // tag; extra: Content-Length for events 6, 10 and 13, else 0.
  virtual void OnDownloadEvent(int code, void* data, int length, int tag, int extra) = 0;
};

// A plain function that, when set, receives in place of the observer every event but 10, 15 and
// 20 to 24: (code, data, length, tag, extra).
typedef void (*DownloadCallback)(int code, void* data, uint32_t length, uint32_t tag, uint32_t extra);

// The downloader's operations, in slot order.
class FETCHOR_API IDownload {
 public:
  enum THeaderField : int { EHeader_Location = 0, EHeader_SetCookie = 1, EHeader_EncodingType = 2 };

  virtual ~IDownload() = default;
  // Stores the proxy choice for requests queued from now on; n is not examined. Returns 0.
  virtual int InitDownload(IDownLoadObserver::TConnectType type, int n) = 0;
  // Queues a request. headers: CR LF terminated lines or null; body and bodyLength: the POST body;
  // rangeStart > 0 adds "Range: bytes=<rangeStart>-". Returns 1 queued, 0 refused.
  virtual int AddNewDownload(const char16_t* url, IDownLoadObserver::TDownloadType tag,
                             IDownLoadObserver::TDownloadMethod method, const char16_t* extra,
                             const char16_t* headers, const uint8_t* body, int bodyLength,
                             int rangeStart) = 0;
  // Stops the running request, drops the queue and raises event 15. Does nothing while event 13 is
  // being delivered. From inside a header or data event the request stops at once (no further
  // event about it) and the next tick drops what was queued until then and raises event 15.
  // Returns 0.
  virtual int CancelDownload() = 0;
  // Stops everything and closes the session without any event (from inside a header or data event
  // the request stops at once and the next tick closes the session). Returns 0.
  virtual int CloseDownload() = 0;
  // HTTP status of the last response (0 before the first).
  virtual int GetStatusCode() = 0;
  // Copies Location, Set-Cookie or Encoding-Type of the last response into buffer when the text
  // exists and is shorter than length characters; otherwise leaves the buffer untouched.
  virtual void GetHeaderInfo(THeaderField field, char16_t* buffer, int length) = 0;
  // Replaces the observer; flag is not examined.
  virtual void SetObserver(IDownLoadObserver* observer, int flag = 0) = 0;
  // Replaces the plain callback (null removes it).
  virtual void SetCallbackFunction(DownloadCallback callback) = 0;
  // Always 2 (direct).
  virtual IDownLoadObserver::TConnectType GetConnectType() = 0;
  // URL of the request most recently started, null before the first.
  virtual const char16_t* GetLastUrl() = 0;
  // Marks the data of the running request bad: it ends as a failure (event 7 or 11).
  virtual void SetDataHasError(int n) = 0;
  // No effect.
  virtual void SetUseMultiThread(int n) = 0;
};

// The exported handle on a download instance. Copies share one instance.
class FETCHOR_API CDownloader : public IDownload {
 public:
  CDownloader();
  CDownloader(const CDownloader& other);
  CDownloader& operator=(const CDownloader& other);
  ~CDownloader() override;

  // Makes the instance, driven by a 100 ms timer with id timerId on window, reporting to observer.
  // Returns 1, or 0 when memory ran out.
  int CreateDownloadInstance(host::Window* window, int timerId, IDownLoadObserver* observer);
  // Closes the session and frees the instance; nothing when there is none.
  void DestroyDownloadInstance();

  int InitDownload(IDownLoadObserver::TConnectType type, int n) override;
  int AddNewDownload(const char16_t* url, IDownLoadObserver::TDownloadType tag,
                     IDownLoadObserver::TDownloadMethod method, const char16_t* extra,
                     const char16_t* headers, const uint8_t* body, int bodyLength,
                     int rangeStart) override;
  int CancelDownload() override;
  int CloseDownload() override;
  int GetStatusCode() override;
  void GetHeaderInfo(THeaderField field, char16_t* buffer, int length) override;
  void SetObserver(IDownLoadObserver* observer, int flag = 0) override;
  void SetCallbackFunction(DownloadCallback callback) override;
  IDownLoadObserver::TConnectType GetConnectType() override;
  const char16_t* GetLastUrl() override;
  void SetDataHasError(int n) override;
  void SetUseMultiThread(int n) override;

  // The user agent of every later request of every downloader; null does nothing.
  static void SetUserAgent(const char16_t* text);
  // Frees the stored agent; later requests use the built-in one.
  static void DeleteUserAgent();
  // Finds or creates the operator's access point. type 1 or 2; any other type returns 0.
  static int CheckApn(int type);

  static IDownLoadObserver::TConnectType m_nConnectType;

 private:
  DownloadInstance* m_pInstance;
};
