// The download session: fixed answers without a downloader, and a request made through a session
// that reaches the loopback server and reports back to the session's observer.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/download_session.h"
#include "platform/pal.h"
#include "support/loopback_http_server.h"
#include "support/temp_device_root.h"

namespace {

TEST(DownloadSessionTest, WithoutADownloaderEveryOperationAnswersItsFixedValue) {
  CDownloadSession session(nullptr, nullptr, 111);
  EXPECT_EQ(session.InitDownload(IDownLoadObserver::EConnect_Wap, 7), 0);
  EXPECT_EQ(session.m_nInitType, IDownLoadObserver::EConnect_Wap);  // still remembered
  EXPECT_EQ(session.m_nInitValue, 7);
  EXPECT_EQ(session.AddNewDownload(u"http://127.0.0.1/", {}, IDownLoadObserver::EMethod_Get, nullptr,
                                   nullptr, nullptr, 0, 0),
            0);
  EXPECT_EQ(session.CancelDownload(), 0);
  EXPECT_EQ(session.CloseDownload(), 0);
  EXPECT_EQ(session.GetStatusCode(), 0);
  char16_t buffer[8] = u"keep";
  session.GetHeaderInfo(IDownload::EHeader_Location, buffer, 8);
  EXPECT_EQ(std::u16string(buffer), u"keep");
  EXPECT_EQ(session.GetConnectType(), IDownLoadObserver::EConnect_Direct);
  EXPECT_EQ(session.GetLastUrl(), nullptr);
  session.SetObserver(nullptr, 1);
  session.SetCallbackFunction(nullptr);
  session.SetDataHasError(1);
  session.SetUseMultiThread(1);
}

class Finished : public IDownLoadObserver {
 public:
  void OnDownloadEvent(int code, void*, int, int tag, int) override {
    if (code == EDl_Finished) finishedTag = tag;
    if (code == EDl_Data) ++chunks;
  }
  std::atomic<int> finishedTag{0};
  std::atomic<int> chunks{0};
};

TEST(DownloadSessionTest, RequestsGoThroughTheSessionsDownloader) {
  testsupport::TempDeviceRoot root;
  host::ResetMessageQueue();
  host::UseVirtualClock();
  loopback::Server server;
  ASSERT_TRUE(server.Start());
  loopback::Response answer;
  answer.body = "payload";
  server.Route("/item", answer);
  host::Window* window =
      host::CreateWindow([](host::Window*, uint32_t, host::WPARAM, host::LPARAM) -> intptr_t { return 0; });

  PalSetUserAgent(nullptr);
  Finished first, second;
  CDownloadSession* session = CreateDownloadSession(window, &first, 105);
  ASSERT_NE(session, nullptr);
  ASSERT_NE(session->m_pDownloader, nullptr);
  EXPECT_EQ(session->m_nTimerId, 105u);
  session->SetObserver(&second, 0);  // replaces the observer given at creation
  std::string url8 = server.Url("/item");
  std::u16string url(url8.begin(), url8.end());
  ASSERT_EQ(session->AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(42),
                                    IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
            1);
  for (int i = 0; i < 200 && second.finishedTag == 0; ++i) host::AdvanceClock(100);
  EXPECT_EQ(second.finishedTag, 42);
  EXPECT_EQ(first.chunks, 0);
  EXPECT_EQ(session->GetStatusCode(), 200);
  EXPECT_EQ(std::u16string(session->GetLastUrl()), url);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(*server.Requests()[0].Header("User-Agent"), "WindowsMobile_PPC_5.0/240*320/OtherInfomation");

  delete session;
  PalDeleteUserAgent();
  server.Stop();
  host::ResetMessageQueue();
  host::UseRealClock();
}

}  // namespace
