// The download session: fixed answers without a downloader, a request made through a session that
// reaches the loopback server and reports back to the session's observer, and the delivery of the
// worker's events on the window's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/download_session.h"
#include "platform/pal.h"
#include "support/loopback_http_server.h"
#include "support/temp_device_root.h"

namespace {

// Checks a download session from three sides: with no downloader behind it, in a full request to a
// loopback server, and in how events raised by a worker thread reach the observer. The worker runs
// in real time while delivery waits for the test to advance the virtual clock, which also runs the
// window's messages. Tests therefore either pump both together or hold the clock still to keep
// events queued.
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
  // Filled beforehand so that a call which writes nothing can be told from one that clears the
  // buffer.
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

// Keeps the tag of the finishing event and counts data events. Atomic fields let the test loop
// read them whichever thread reports.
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

  // With null set, the request is expected to carry the string compared near the end of this test.
  PalSetUserAgent(nullptr);
  Finished first, second;
  CDownloadSession* session = CreateDownloadSession(window, &first, 105);
  ASSERT_NE(session, nullptr);
  ASSERT_NE(session->m_pDownloader, nullptr);
  EXPECT_EQ(session->m_nTimerId, 105u);
  session->SetObserver(&second, 0);  // replaces the observer given at creation
  std::string url8 = server.Url("/item");
  // Widens byte by byte, which is right only for an ASCII address.
  std::u16string url(url8.begin(), url8.end());
  // 42 is an arbitrary type cast to the enum; it comes back as the event's tag, which ties the
  // finish to this request.
  ASSERT_EQ(session->AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(42),
                                    IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
            1);
  // Gives up after 200 steps of 100 ms, 20 seconds of virtual time, so a lost event fails the
  // check below instead of hanging the test.
  for (int i = 0; i < 200 && second.finishedTag == 0; ++i) host::AdvanceClock(100);
  EXPECT_EQ(second.finishedTag, 42);
  EXPECT_EQ(first.chunks, 0);
  EXPECT_EQ(session->GetStatusCode(), 200);
  EXPECT_EQ(std::u16string(session->GetLastUrl()), url);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(*server.Requests()[0].Header("User-Agent"), "WindowsMobile_PPC_5.0/240*320/OtherInfomation");

  // The session goes first, while the server and the window's queue it may still use are there.
  delete session;
  PalDeleteUserAgent();
  server.Stop();
  host::ResetMessageQueue();
  host::UseRealClock();
}

// Writes down every event as the observer hears it: its code, its thread, its bytes.
class Recorder : public IDownLoadObserver {
 public:
  void OnDownloadEvent(int code, void* data, int length, int, int) override {
    codes.push_back(code);
    // Counts events heard on a thread other than the one that built the recorder, so it has to be
    // built on the thread that runs the window's messages.
    if (std::this_thread::get_id() != window) ++elsewhere;
    if (code == EDl_Data && data && length > 0) body.append(static_cast<const char*>(data), length);
  }
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
  std::thread::id window = std::this_thread::get_id();
  std::vector<int> codes;
  std::string body;
  int elsewhere = 0;
};

// Sets up one server, window, recorder and session for each delivery test. The session holds the
// recorder's address, so teardown deletes it before the members are destroyed.
class WindowDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetMessageQueue();
    host::UseVirtualClock();
    ASSERT_TRUE(server_.Start());
    window_ = host::CreateWindow([](host::Window*, uint32_t, host::WPARAM, host::LPARAM) -> intptr_t { return 0; });
    session_ = CreateDownloadSession(window_, &recorder_, 105);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    delete session_;
    server_.Stop();
    host::ResetMessageQueue();
    host::UseRealClock();
  }
  void Get(const std::string& path) {
    std::string url8 = server_.Url(path);
    std::u16string url(url8.begin(), url8.end());
    ASSERT_EQ(session_->AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(7),
                                       IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
              1);
  }
  // Starts a transfer whose answer comes a little late, and stops looking while its headers and
  // its first blocks arrive: the worker's events wait for the window's thread.
  void LetEventsWait() {
    loopback::Response answer;
    answer.generatedLength = 2000000;
    answer.stallAfterBytes = 4096;  // a few blocks, all read well before the test goes on
    answer.delayBeforeHeadersMs = 300;
    server_.Route("/slow", answer);
    // Requests are counted from here because a test may call this helper more than once on the
    // same server.
    const size_t before = server_.RequestCount();
    Get("/slow");
    // Pumping has to end before the answer does: headers are held back for 300 ms, so seeing the
    // request arrive means no event has been delivered yet.
    ASSERT_TRUE(Pump([&] { return server_.RequestCount() == before + 1; }));
    ASSERT_TRUE(WaitForPosted());
    // Real time only, the clock stands still: the worker can read and post more, but nothing is
    // handed to the observer, as the empty list then proves.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(recorder_.codes.empty());
  }
  // Polls for up to 500 sleeps of 10 ms, about 5 seconds, without advancing the clock, since that
  // would deliver the very messages it waits for.
  bool WaitForPosted() {
    for (int i = 0; i < 500 && host::PendingMessageCount() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return host::PendingMessageCount() > 0;
  }
  template <class Done>
  bool Pump(Done done) {
    // Each round moves virtual time by 20 ms to run messages and sleeps 2 ms to let the worker and
    // server threads proceed. After 300 rounds, 6 virtual seconds, the condition gets one last
    // look.
    for (int i = 0; i < 300; ++i) {
      if (done()) return true;
      host::AdvanceClock(20);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  testsupport::TempDeviceRoot root_;
  loopback::Server server_;
  host::Window* window_ = nullptr;
  Recorder recorder_;
  CDownloadSession* session_ = nullptr;
};

TEST_F(WindowDeliveryTest, TheWorkersEventsReachTheObserverOnTheWindowsThreadInTheirOrder) {
  loopback::Response answer;
  answer.generatedLength = 300000;
  answer.headers = {{"Set-Cookie", "id=7"}};
  server_.Route("/big", answer);
  Get("/big");
  ASSERT_TRUE(Pump([&] { return recorder_.Count(IDownLoadObserver::EDl_Finished) == 1; }));
  EXPECT_EQ(recorder_.elsewhere, 0);
  // The headers' events, then the data in order, then the end.
  std::vector<int>& codes = recorder_.codes;
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes.front(), IDownLoadObserver::EDl_SetCookie);
  size_t length = 0;
  while (length < codes.size() && codes[length] != IDownLoadObserver::EDl_ContentLength) ++length;
  ASSERT_LT(length, codes.size());
  // Starts after the content length and stops before the last entry, which is checked separately
  // as the finish.
  for (size_t i = length + 1; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], IDownLoadObserver::EDl_Data) << i;
  EXPECT_EQ(codes.back(), IDownLoadObserver::EDl_Finished);
  ASSERT_EQ(recorder_.body.size(), 300000u);
  bool same = true;
  // The generated body repeats the alphabet, so byte 26 is 'a' again. Comparing by position
  // catches blocks that are lost, doubled or swapped even when the total size is right.
  for (size_t i = 0; i < recorder_.body.size(); ++i) same &= recorder_.body[i] == static_cast<char>('a' + i % 26);
  EXPECT_TRUE(same);
}

TEST_F(WindowDeliveryTest, ACancelDropsTheEventsStillWaitingAndOnlyItsOwnEventFollows) {
  LetEventsWait();
  session_->CancelDownload();
  host::AdvanceClock(500);
  // Comparing the whole list shows both that the cancel was reported once and that no waiting
  // event slipped in before or after it.
  EXPECT_EQ(recorder_.codes, std::vector<int>{IDownLoadObserver::EDl_Cancelled});
  EXPECT_EQ(recorder_.elsewhere, 0);
}

TEST_F(WindowDeliveryTest, NothingWaitingReachesAnObserverThatGaveTheSessionUpOrASessionThatWent) {
  LetEventsWait();
  Recorder next;
  session_->SetObserver(&next);
  host::AdvanceClock(100);
  EXPECT_TRUE(recorder_.codes.empty());
  EXPECT_TRUE(next.codes.empty());  // they were raised for the observer before
  // The pointer dangles only until the next statement replaces it.
  delete session_;
  // A session that goes with a call of its relay still posted: the call finds nothing.
  session_ = CreateDownloadSession(window_, &recorder_, 106);
  ASSERT_NE(session_, nullptr);
  LetEventsWait();
  delete session_;
  // Cleared because teardown deletes this pointer too; deleting null does nothing.
  session_ = nullptr;
  // Runs whatever is still queued after the session is gone, the moment a late call would touch
  // freed memory.
  host::AdvanceClock(500);
  EXPECT_TRUE(recorder_.codes.empty());
}

}  // namespace
