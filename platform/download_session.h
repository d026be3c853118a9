// The download session: the program's handle on one Fetchor downloader, made for a window and a
// timer id, forwarding the downloader's operations one by one and answering fixed values when the
// library could not make a downloader. Unless made otherwise, its observer hears every event on the
// window's thread.
#pragma once
#include <cstdint>
#include <memory>

#include "downloader/downloader.h"
#include "host/queue.h"

class CSessionRelay;

// Where the observer of a session hears its events.
enum TEventDelivery {
  // On the window's thread, in the order they were raised: the header and data events of the
  // transfer's worker are copied and handed over through the window's queue, and an event raised on
  // the window's thread first delivers those still waiting. A cancel, a close or a new observer
  // drops what still waits: nothing more about a stopped request arrives but its event 15. For
  // every observer that touches pages, boxes or settings.
  EDeliver_WindowThread = 0,
  // On whatever thread raises them (worker, window, caller), for observers that guard their own
  // state and touch no page from a worker's event (the portal channels, the download queue).
  EDeliver_AnyThread = 1,
};

class CDownloadSession : public IDownload {
 public:
  // Takes ownership of downloader (null: a session that sends nothing). With a relay, the
  // downloader reports to the relay, which hands the events to the session's observer.
  CDownloadSession(CDownloader* downloader, host::Window* window, host::TimerId timerId,
                   std::shared_ptr<CSessionRelay> relay = nullptr);
  ~CDownloadSession() override;
  CDownloadSession(const CDownloadSession&) = delete;
  CDownloadSession& operator=(const CDownloadSession&) = delete;

  int InitDownload(IDownLoadObserver::TConnectType type, int value) override;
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
  void SetDataHasError(int flag) override;
  void SetUseMultiThread(int flag) override;

  CDownloader* m_pDownloader;
  uint32_t m_reserved[3] = {0, 0, 0};
  IDownLoadObserver::TConnectType m_nInitType = static_cast<IDownLoadObserver::TConnectType>(0);
  int m_nInitValue = 0;
  host::TimerId m_nTimerId;
  host::Window* m_hWnd;
  std::shared_ptr<CSessionRelay> m_pRelay;  // null: events go straight to the observer
};

// A session whose downloader reports to observer through a timer with timerId on window; null only
// when memory runs out (a session without a downloader when the library cannot make one). Made on
// the window's thread.
CDownloadSession* CreateDownloadSession(host::Window* window, IDownLoadObserver* observer,
                                        host::TimerId timerId,
                                        TEventDelivery delivery = EDeliver_WindowThread);
