// The download session: the program's handle on one Fetchor downloader, made for a window and a
// timer id, forwarding the downloader's operations one by one and answering fixed values when the
// library could not make a downloader.
#pragma once
#include <cstdint>

#include "downloader/downloader.h"
#include "host/queue.h"

class CDownloadSession : public IDownload {
 public:
  // Takes ownership of downloader (null: a session that sends nothing).
  CDownloadSession(CDownloader* downloader, host::Window* window, host::TimerId timerId);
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
};

// A session whose downloader reports to observer through a timer with timerId on window; null only
// when memory runs out (a session without a downloader when the library cannot make one).
CDownloadSession* CreateDownloadSession(host::Window* window, IDownLoadObserver* observer,
                                        host::TimerId timerId);
