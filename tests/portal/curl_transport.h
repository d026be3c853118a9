// A download transport for the channel tests: the downloader's event contract over libcurl. Header
// and data events come from a worker thread; the final events (finished, failures) are queued for the
// test thread, which plays the UI thread and delivers them with Pump().
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "downloader/downloader.h"

class CurlTransport : public IDownload {
 public:
  explicit CurlTransport(IDownLoadObserver* observer);
  ~CurlTransport() override;

  int InitDownload(IDownLoadObserver::TConnectType, int) override { return 0; }
  int AddNewDownload(const char16_t* url, IDownLoadObserver::TDownloadType tag,
                     IDownLoadObserver::TDownloadMethod method, const char16_t* extra, const char16_t* headers,
                     const uint8_t* body, int bodyLength, int rangeStart) override;
  int CancelDownload() override;
  int CloseDownload() override;
  int GetStatusCode() override;
  void GetHeaderInfo(THeaderField field, char16_t* buffer, int length) override;
  void SetObserver(IDownLoadObserver* observer, int = 0) override { observer_ = observer; }
  void SetCallbackFunction(DownloadCallback) override {}
  IDownLoadObserver::TConnectType GetConnectType() override { return IDownLoadObserver::EConnect_Direct; }
  const char16_t* GetLastUrl() override { return lastUrl_.c_str(); }
  void SetDataHasError(int) override {}
  void SetUseMultiThread(int) override {}

  // Delivers queued UI-thread events until the transport is idle (or the time runs out).
  bool RunUntilIdle(int timeoutMs = 10000);
  // The next AddNewDownload is refused.
  void RefuseNext() { refuseNext_ = true; }

 private:
  struct Node {
    std::u16string url;
    int tag;
    int method;
    std::u16string headers;
    std::string body;
    bool hasBody;
  };
  struct Final {
    int code;
    int tag;
    int extra;
  };
  void Worker();
  void Perform(const Node& node);

  IDownLoadObserver* observer_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Node> queue_;
  std::deque<Final> finals_;
  bool running_ = false;       // a node is being performed or its final event awaits delivery
  bool stop_ = false;
  bool cancel_ = false;
  bool refuseNext_ = false;
  int status_ = 0;
  std::u16string location_, setCookie_, encoding_;
  std::u16string lastUrl_;
  std::thread worker_;
};

// Makes the channel's transports CurlTransports for the rest of the test program.
void UseCurlTransportForChannels();
