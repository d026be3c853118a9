// Downloads against the loopback server: queue order, the event contract of a request (header
// events, data, one final event), the fault table, the request as it goes out, and cancelling.
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <set>

#include "fetch_fixture.h"

namespace fetchtest {
namespace {

using loopback::Response;

// A test gives the server a canned answer, queues requests, runs the clock and then compares three
// records: the events, the bytes collected for each tag and the requests the server saw. Header
// and data events come from a worker thread, and the final event comes on the window's thread,
// where the next queued request is started. Counts grow through a whole test, so loops over cases
// compare with the count taken before each case. Time-outs, ceiling, gateway and user agent are
// process-wide, so a test that changes them relies on a reset afterwards.
Response Body(const std::string& body) {
  Response r;
  r.body = body;
  return r;
}

TEST_F(FetchTest, QueuedRequestsRunInOrderEachAfterThePreviousOneEnded) {
  server.Route("/a", Body(loopback::GeneratedBody(10000)));
  server.Route("/b", Body("second"));
  server.Route("/c", Body(loopback::GeneratedBody(5000)));
  std::vector<size_t> requestsAtFinal;
  recorder.hook = [&](const Event& e) {
    // The server count is taken at the moment of the report. If a request overlapped the one
    // before it, the count would already be one higher.
    if (IsFinal(e.code)) requestsAtFinal.push_back(server.RequestCount());
  };
  ASSERT_EQ(Get("/a", 1), 1);
  ASSERT_EQ(Get("/b", 2), 1);
  ASSERT_EQ(Get("/c", 3), 1);
  ASSERT_TRUE(RunUntilFinals(3));
  RunUntil([] { return false; }, 500);  // nothing further may arrive

  std::vector<Event> finals = recorder.Finals();
  ASSERT_EQ(finals.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(finals[i].code, 13);
    EXPECT_EQ(finals[i].tag, i + 1);
    EXPECT_TRUE(finals[i].onUiThread);
  }
  // For a completed request whose length was announced, extra is that length in bytes.
  EXPECT_EQ(finals[0].extra, 10000);
  // Request n+1 reached the server only after request n was reported.
  EXPECT_EQ(requestsAtFinal, (std::vector<size_t>{1, 2, 3}));
  std::vector<loopback::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/a");
  EXPECT_EQ(requests[1].target, "/b");
  EXPECT_EQ(requests[2].target, "/c");
  EXPECT_EQ(recorder.Body(1), loopback::GeneratedBody(10000));
  EXPECT_EQ(recorder.Body(2), "second");
  for (const Event& e : recorder.Events()) {
    if (e.code == 10) {
      // Data comes straight from the worker in pieces of 1 to 4096 bytes, so an observer must be
      // ready to be called off the UI thread.
      EXPECT_FALSE(e.onUiThread);
      EXPECT_GE(e.length, 1);
      EXPECT_LE(e.length, 4096);
    }
  }
  EXPECT_EQ(std::u16string(downloader.GetLastUrl()), U16(server.Url("/c")));

  // The session closed after the last request: nothing polls the connection any more (a lost
  // connection goes unnoticed), and the next request opens a new session.
  host::ScriptConnectionStatusForTest({host::kConnStatusConnectionCanceled});
  // Had the session still been open, its poll would have read the cancelled status and raised
  // event 4.
  RunUntil([] { return false; }, 500);
  EXPECT_EQ(recorder.Count(4), 0);
  // Takes the unread status back, or the session opened next would read it and end with 4.
  host::ScriptConnectionStatusForTest({});
  ASSERT_EQ(Get("/b", 4), 1);
  ASSERT_TRUE(RunUntilFinals(4));
  EXPECT_EQ(recorder.Finals()[3].code, 13);
}

// The machine steps when a request is queued, when the connection is noted and when a worker
// ends: with the clock standing still (no tick ever comes) queued requests still run and are
// reported in order, on the window's thread, and the session closes after the last one.
TEST_F(FetchTest, QueuedRequestsCompleteWithoutWaitingForTheTick) {
  server.Route("/a", Body(loopback::GeneratedBody(9000)));
  server.Route("/b", Body("second"));
  std::vector<size_t> requestsAtFinal;
  recorder.hook = [&](const Event& e) {
    if (IsFinal(e.code)) requestsAtFinal.push_back(server.RequestCount());
  };
  uint32_t start = host::GetTickCount();
  ASSERT_EQ(Get("/a", 1), 1);
  ASSERT_EQ(Get("/b", 2), 1);
  // Each round dispatches what was posted, then lets a started worker end; a worker posts
  // its step before it counts as ended.
  for (int round = 0; round < 20 && recorder.Finals().size() < 2; ++round) {
    host::DrainMessages();
    while (host::OutsideWorkCount() > 0) std::this_thread::yield();
  }
  // Proves that no tick helped: the virtual clock stands where it stood when the first request was
  // queued.
  EXPECT_EQ(host::GetTickCount(), start);
  std::vector<Event> finals = recorder.Finals();
  ASSERT_EQ(finals.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(finals[i].code, 13);
    EXPECT_EQ(finals[i].tag, i + 1);
    EXPECT_TRUE(finals[i].onUiThread);
  }
  EXPECT_EQ(finals[0].extra, 9000);
  EXPECT_EQ(requestsAtFinal, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(recorder.Body(1), loopback::GeneratedBody(9000));
  EXPECT_EQ(recorder.Body(2), "second");
  std::vector<int> first = recorder.Codes(1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), 6);  // the length header first, the final event last
  EXPECT_EQ(first.back(), 13);
  // The last report closed the session: its timer is gone, so later ticks find nothing to do.
  host::AdvanceClock(500);
  // Every event belongs to tag 1 or 2, so none came from the session itself, whose events can
  // carry tag 0.
  EXPECT_EQ(recorder.Events().size(), recorder.Codes(1).size() + recorder.Codes(2).size());
  EXPECT_EQ(recorder.Finals().size(), 2u);
}

// One worker carries every request of a downloader, queued together or in a later session: no
// thread is made per request.
TEST_F(FetchTest, OneWorkerCarriesEveryRequestAcrossSessions) {
  server.Route("/a", Body(loopback::GeneratedBody(5000)));
  // Kernel thread ids: unlike std::thread::id they are not handed to the next thread made.
  std::mutex mutex;
  std::set<pid_t> workers;
  recorder.hook = [&](const Event& e) {
    // Data events are raised on the worker, so they are the ones that reveal its thread. Final
    // events come on the window's thread and would add that one to the set.
    if (e.code != 10) return;
    std::lock_guard<std::mutex> lock(mutex);
    workers.insert(gettid());
  };
  ASSERT_EQ(Get("/a", 1), 1);
  ASSERT_EQ(Get("/a", 2), 1);
  ASSERT_TRUE(RunUntilFinals(2));
  // The queue ran dry and closed the session; this request opens the next one.
  ASSERT_EQ(Get("/a", 3), 1);
  ASSERT_TRUE(RunUntilFinals(3));
  EXPECT_EQ(recorder.Count(13), 3);
  for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(recorder.Body(tag), loopback::GeneratedBody(5000));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(workers.size(), 1u);
  // The test's own thread must not be in the set, or the data would have been fetched without a
  // worker.
  EXPECT_EQ(workers.count(gettid()), 0u);
}

TEST_F(FetchTest, HeaderEventsComeInTheirOrderBeforeAnyDataAndCarryTheTexts) {
  Response r = Body(loopback::GeneratedBody(6000));
  // Sent in an order unlike the events' own.
  r.headers = {{"Content-Type", "text/xml"},   {"Request-URL", "http://x/y"},
               {"TimeStamp", "20240101"},      {"result-code", "0"},
               {"Encoding-Type", "gzip"},      {"Set-Cookie", "sid=42; path=/"}};
  server.Route("/h", r);
  ASSERT_EQ(Get("/h", 7), 1);
  ASSERT_TRUE(RunUntilFinals(1));

  std::vector<int> codes = recorder.Codes(7);
  std::vector<int> head(codes.begin(), codes.begin() + 7);
  // The order is fixed by the library: cookie, encoding type, result code, time stamp, request
  // address, content type, then the length. The server sent them in a different order.
  EXPECT_EQ(head, (std::vector<int>{17, 24, 20, 21, 23, 22, 6}));
  EXPECT_EQ(codes.back(), 13);
  for (size_t i = 7; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], 10);

  std::map<int, Event> byCode;
  // Later events overwrite earlier ones with the same code, so the entry for 10 is the last piece
  // of data.
  for (const Event& e : recorder.Events()) byCode[e.code] = e;
  EXPECT_EQ(byCode[17].text, u"sid=42; path=/");
  EXPECT_EQ(byCode[17].length, 14);  // characters
  EXPECT_EQ(byCode[24].text, u"gzip");
  EXPECT_EQ(byCode[20].text, u"0");
  EXPECT_EQ(byCode[20].length, 2);  // bytes
  EXPECT_EQ(byCode[21].text, u"20240101");
  EXPECT_EQ(byCode[23].text, u"http://x/y");
  EXPECT_EQ(byCode[22].text, u"text/xml");
  // The length event and the data events both carry the announced total in extra, not the size of
  // one piece.
  EXPECT_EQ(byCode[6].extra, 6000);
  EXPECT_EQ(byCode[10].extra, 6000);

  EXPECT_EQ(downloader.GetStatusCode(), 200);
  char16_t buffer[64] = u"x";
  downloader.GetHeaderInfo(IDownload::EHeader_SetCookie, buffer, 64);
  EXPECT_EQ(std::u16string(buffer), u"sid=42; path=/");
  downloader.GetHeaderInfo(IDownload::EHeader_EncodingType, buffer, 64);
  EXPECT_EQ(std::u16string(buffer), u"gzip");
  downloader.GetHeaderInfo(IDownload::EHeader_Location, buffer, 64);
  EXPECT_EQ(std::u16string(buffer), u"");  // no Location after a 200
  buffer[0] = u'k';
  // The text has 14 characters and needs 15 with its terminator. A buffer that is too small is
  // left as it was, neither cut nor emptied.
  downloader.GetHeaderInfo(IDownload::EHeader_SetCookie, buffer, 14);  // does not fit
  EXPECT_EQ(buffer[0], u'k');
}

// One canned answer with the ending it must lead to. Data that arrived before a fault is still
// delivered, so the body can be non-empty for a failed request.
struct FaultCase {
  const char* name;
  Response response;
  int finalCode;
  std::string body;  // data delivered before the final event
  int extra;         // extra of the final event
};

TEST_F(FetchTest, FaultsEndWithTheirFinalEvent) {
  // Lowers the step and read time-outs to 300 ms, so the stalling cases end soon.
  ShortTimeouts();
  std::string big = loopback::GeneratedBody(20000);
  std::vector<FaultCase> cases;
  {
    Response r = Body("hello");
    // Announces 100 bytes but sends 5 and closes, which ends as a failed read (11) after the 5
    // bytes were delivered.
    r.announcedLength = 100;
    cases.push_back({"short body", r, 11, "hello", 0});
  }
  {
    Response r;
    // Nothing arrives at all, so the step time-out ends it with 8. The stall in the next case
    // comes after data began and gives 12.
    r.stallBeforeHeaders = true;
    cases.push_back({"stall before headers", r, 8, "", 0});
  }
  {
    Response r = Body(big);
    // The read stops after 9000 of 20000 bytes, and all 9000 must have been handed over before
    // event 12.
    r.stallAfterBytes = 9000;
    cases.push_back({"stall mid-body", r, 12, big.substr(0, 9000), 0});
  }
  {
    Response r;
    r.closeWithoutAnswer = true;
    cases.push_back({"closed without an answer", r, 7, "", 0});
  }
  {
    Response r = Body(big);
    // Without a length the end of the connection is the end of the body. The request counts as
    // complete, but extra stays 0 because no total was known.
    r.sendContentLength = false;
    cases.push_back({"no Content-Length", r, 13, big, 0});
  }
  {
    Response r = Body("gone");
    // An HTTP error status is not a transfer failure. The caller has to look at GetStatusCode to
    // tell it from a success.
    r.status = 404;
    r.reason = "Not Found";
    cases.push_back({"404 is a completed transfer", r, 13, "gone", 4});
  }
  {
    Response r = Body("slow");
    // 100 ms is below the 300 ms step limit, so the wait must not be taken for a stall.
    r.delayBeforeHeadersMs = 100;
    cases.push_back({"a delay shorter than the step time-out", r, 13, "slow", 4});
  }
  int tag = 100;
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++tag;
    // Each case has a path of its own, so an answer set for one case cannot serve another.
    std::string path = "/fault" + std::to_string(tag);
    server.Route(path, c.response);
    size_t before = recorder.Finals().size();
    ASSERT_EQ(Get(path, tag), 1);
    ASSERT_TRUE(RunUntilFinals(before + 1));
    std::vector<int> codes = recorder.Codes(tag);
    EXPECT_EQ(codes.back(), c.finalCode);
    EXPECT_EQ(recorder.Finals().back().extra, c.extra);
    EXPECT_EQ(recorder.Body(tag), c.body);
  }
  RunUntil([] { return false; }, 500);
  // Seven cases and seven finals: none of the faults was reported twice, even after more time had
  // passed.
  EXPECT_EQ(recorder.Finals().size(), cases.size());
}

TEST_F(FetchTest, RedirectIsNotFollowedAndLeavesTheLocationReadable) {
  Response r = Body("moved");
  r.status = 302;
  r.reason = "Found";
  // A target that could do harm if it were followed. It must reach the caller as text only.
  r.headers = {{"Location", "file:///etc/passwd"}};
  server.Route("/moved", r);
  ASSERT_EQ(Get("/moved", 5), 1);
  ASSERT_TRUE(RunUntilFinals(1));
  EXPECT_EQ(recorder.Codes(5).back(), 13);
  EXPECT_EQ(recorder.Body(5), "moved");
  EXPECT_EQ(downloader.GetStatusCode(), 302);
  char16_t location[1024] = {};
  downloader.GetHeaderInfo(IDownload::EHeader_Location, location, 1024);
  EXPECT_EQ(std::u16string(location), u"file:///etc/passwd");
  // One request in total shows that the 302 did not lead to a second fetch.
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(FetchTest, LocationTooLongForTheQueryBufferIsTreatedAsAbsent) {
  Response r;
  r.status = 301;
  // The value is 1109 characters long, nine for the start and 1100 for the filling.
  r.headers = {{"Location", "http://h/" + std::string(1100, 'x')}};
  server.Route("/long", r);
  ASSERT_EQ(Get("/long", 1), 1);
  ASSERT_TRUE(RunUntilFinals(1));
  char16_t location[2048] = u"untouched";
  // The caller's buffer would hold the text, so the limit is the library's own. The result is an
  // empty text in place of the old content, unlike a caller's buffer that is too small, which is
  // left alone.
  downloader.GetHeaderInfo(IDownload::EHeader_Location, location, 2048);
  EXPECT_EQ(std::u16string(location), u"");
}

TEST_F(FetchTest, OnlyHttpAndHttpsAreFetched) {
  for (const char16_t* url : {u"file:///etc/passwd", u"ftp://127.0.0.1/x", u"gopher://h/"}) {
    size_t before = recorder.Finals().size();
    // The scheme is not checked when the request is added: the call returns 1, and the refusal
    // comes later as event 7.
    ASSERT_EQ(downloader.AddNewDownload(url, static_cast<IDownLoadObserver::TDownloadType>(9),
                                        IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr,
                                        0, 0),
              1);
    ASSERT_TRUE(RunUntilFinals(before + 1));
    EXPECT_EQ(recorder.Finals().back().code, 7);
  }
  // No data event means that nothing of a local file or another protocol was delivered.
  EXPECT_EQ(recorder.Count(10), 0);

  // https is spoken and checked: a server that does not speak it is a refused request.
  server.Route("/plain", Body("plain"));
  std::string plain = server.Url("/plain");
  // Dropping the first four characters leaves the address from the colon on, so the plain server
  // is asked to speak TLS.
  std::u16string secure = U16("https" + plain.substr(4));
  ASSERT_EQ(downloader.AddNewDownload(secure.c_str(), {}, IDownLoadObserver::EMethod_Get, nullptr,
                                      nullptr, nullptr, 0, 0),
            1);
  // Three finals came from the loop above, and this is the fourth.
  ASSERT_TRUE(RunUntilFinals(4));
  EXPECT_EQ(recorder.Finals().back().code, 7);
  EXPECT_EQ(recorder.Count(10), 0);
}

TEST_F(FetchTest, RequestCarriesTheHeaderBlockBodyAndAgent) {
  server.Route("/post", Body("ok"));
  server.Route("/get", Body("ok"));
  std::u16string url = U16(server.Url("/post"));
  // Four bytes without a terminator, so the length passed with them is what limits the body.
  const uint8_t body[] = {'<', 'x', '/', '>'};
  ASSERT_EQ(downloader.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(1),
                                      IDownLoadObserver::EMethod_Post, nullptr,
                                      u"Client-Agent:Lectoria/1\r\nAction:getX\r\n", body, 4, 7),
            1);
  ASSERT_TRUE(RunUntilFinals(1));
  // Set after the first request has ended, so it affects the second one only. Deleting it below
  // brings the built-in agent back for the third.
  CDownloader::SetUserAgent(u"Agent/2");
  ASSERT_EQ(Get("/get", 2), 1);
  ASSERT_TRUE(RunUntilFinals(2));
  CDownloader::DeleteUserAgent();
  ASSERT_EQ(Get("/get", 3), 1);
  ASSERT_TRUE(RunUntilFinals(3));

  std::vector<loopback::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const loopback::Request& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.version, "HTTP/1.0");
  EXPECT_EQ(post.body, "<x/>");
  std::vector<std::string> names;
  for (const auto& h : post.headers) names.push_back(h.first);
  // The library's lines, then the caller's, then the range, each once and in that order.
  auto at = [&](const std::string& name) {
    // A missing name gives the size of the list, which is not less than any position. The
    // left-hand name of each comparison must therefore be present for it to hold.
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_LT(at("Accept"), at("Encoding-Type"));
  EXPECT_LT(at("Encoding-Type"), at("Client-Agent"));
  EXPECT_LT(at("Client-Agent"), at("Action"));
  EXPECT_LT(at("Action"), at("Range"));
  EXPECT_EQ(*post.Header("Accept"), "*/*");
  EXPECT_EQ(*post.Header("Encoding-Type"), "gzip");
  EXPECT_EQ(*post.Header("Client-Agent"), "Lectoria/1");
  EXPECT_EQ(*post.Header("Range"), "bytes=7-");
  // Headers that neither the library nor the caller asked for must not appear in the request.
  EXPECT_EQ(post.Header("Content-Type"), nullptr);
  EXPECT_EQ(post.Header("Expect"), nullptr);
  EXPECT_EQ(post.Header("Accept-Encoding"), nullptr);
  const std::string kBuiltIn =
      "QUORLMAG/532012000323 Platform/PPC Channel/Quorl Screen/240x320 Profile/MIDP-2.0 "
      "Configuration/CLDC-1.0";
  EXPECT_EQ(*post.Header("User-Agent"), kBuiltIn);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(*requests[1].Header("User-Agent"), "Agent/2");
  // A range start of 0 means the whole file and sends no Range header at all.
  EXPECT_EQ(requests[1].Header("Range"), nullptr);
  EXPECT_EQ(*requests[2].Header("User-Agent"), kBuiltIn);
}

TEST_F(FetchTest, RangeStartAsksForTheRestOfTheBody) {
  Response r = Body("0123456789");
  r.honourRange = true;
  server.Route("/file", r);
  ASSERT_EQ(Get("/file", 1, 4), 1);
  ASSERT_TRUE(RunUntilFinals(1));
  // The server answers with partial content from byte 4, so six of the ten bytes come back and
  // extra counts those six, not the size of the file.
  EXPECT_EQ(downloader.GetStatusCode(), 206);
  EXPECT_EQ(recorder.Body(1), "456789");
  EXPECT_EQ(recorder.Finals()[0].extra, 6);
}

TEST_F(FetchTest, DataMarkedBadEndsTheRequestAfterTheCurrentChunk) {
  server.Route("/big", Body(loopback::GeneratedBody(40000)));
  server.Route("/early", Body(loopback::GeneratedBody(40000)));
  recorder.hook = [&](const Event& e) {
    // For tag 1 the mark is made during the data, for tag 2 while the headers are still being
    // reported. The two moments lead to different endings.
    if ((e.tag == 1 && e.code == 10) || (e.tag == 2 && e.code == 6)) downloader.SetDataHasError(0);
  };
  ASSERT_EQ(Get("/big", 1), 1);
  ASSERT_EQ(Get("/early", 2), 1);
  ASSERT_TRUE(RunUntilFinals(2));
  EXPECT_EQ(recorder.Codes(1).back(), 11);
  // 40000 bytes take at least ten pieces of up to 4096, so a count of one shows that reading
  // stopped at once. It covers both requests, so the second brought no data either.
  EXPECT_EQ(recorder.Count(10), 1);  // only the chunk during which the mark was made
  // Marked while the headers were read: refused before any data.
  std::vector<int> second = recorder.Codes(2);
  EXPECT_EQ(second.back(), 7);
  EXPECT_EQ(std::count(second.begin(), second.end(), 10), 0);
}

TEST_F(FetchTest, CancelStopsAHangingTransferAndDropsTheQueue) {
  Response stall;
  stall.stallBeforeHeaders = true;  // with the full 30 s step time-out
  server.Route("/stall", stall);
  server.Route("/next", Body("next"));
  ASSERT_EQ(Get("/stall", 1), 1);
  ASSERT_EQ(Get("/next", 2), 1);
  // Waits until the request is at the server, so that the cancel meets a worker blocked in the
  // transfer and not a request still in the queue.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1; }));

  // Measured in real time, because the virtual clock would not show how long the call blocks. The
  // wait must be far shorter than the 30 s time-out.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(downloader.CancelDownload(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Read without running the loop: called from the window's thread, the cancel raises event 15
  // before it returns.
  std::vector<Event> finals = recorder.Finals();
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0].code, 15);
  EXPECT_EQ(finals[0].tag, 1);
  EXPECT_TRUE(finals[0].onUiThread);
  RunUntil([] { return false; }, 500);
  EXPECT_EQ(recorder.Finals().size(), 1u);
  // The request for /next was dropped with the queue. It got no event of its own and never reached
  // the server.
  EXPECT_EQ(server.RequestCount(), 1u);

  // The session stays open: a new request runs without asking for the connection again.
  int connections = host::ConnectionRequestCountForTest();
  ASSERT_EQ(Get("/next", 3), 1);
  ASSERT_TRUE(RunUntilFinals(2));
  EXPECT_EQ(recorder.Finals()[1].code, 13);
  // An unchanged count shows that the open session was used again. After a queue that ran dry the
  // session would have been closed.
  EXPECT_EQ(host::ConnectionRequestCountForTest(), connections);
}

TEST_F(FetchTest, CancelInsideTheFinishedEventDoesNothingButInsideAFailureItCancels) {
  Response shortBody = Body("abc");
  shortBody.announcedLength = 10;
  server.Route("/ok", Body("ok"));
  server.Route("/short", shortBody);
  recorder.hook = [&](const Event& e) {
    // Event 15 is left out, so the cancel that raises it does not call itself again.
    if (e.code == 13 || e.code == 11) downloader.CancelDownload();
  };
  ASSERT_EQ(Get("/ok", 1), 1);
  ASSERT_EQ(Get("/ok", 2), 1);
  ASSERT_EQ(Get("/short", 3), 1);
  ASSERT_EQ(Get("/ok", 4), 1);
  ASSERT_TRUE(RunUntilFinals(4));
  RunUntil([] { return false; }, 500);
  std::vector<int> codes;
  std::vector<int> tags;
  for (const Event& e : recorder.Finals()) {
    codes.push_back(e.code);
    tags.push_back(e.tag);
  }
  // Cancelling inside 13 does nothing, so requests 2 and 3 still run. Cancelling inside the
  // failure of request 3 meets request 4, which is next in line, and ends it with 15.
  EXPECT_EQ(codes, (std::vector<int>{13, 13, 11, 15}));
  EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 4}));
  // Request 4 was cancelled before it was sent, so the server saw only three.
  EXPECT_EQ(server.RequestCount(), 3u);
}

TEST_F(FetchTest, CancelWithoutASessionRaisesNothing) {
  // With no session there is nothing to stop, and both calls still return 0.
  EXPECT_EQ(downloader.CancelDownload(), 0);
  EXPECT_EQ(downloader.CloseDownload(), 0);
  EXPECT_TRUE(recorder.Events().empty());
}

TEST_F(FetchTest, CloseDownloadStopsSilently) {
  Response stall;
  stall.stallBeforeHeaders = true;
  server.Route("/stall", stall);
  ASSERT_EQ(Get("/stall", 1), 1);
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1; }));
  EXPECT_EQ(downloader.CloseDownload(), 0);
  RunUntil([] { return false; }, 500);
  // Close ends the running request just as cancel does, but raises no event 15, so the caller must
  // not wait for a final event after it.
  EXPECT_TRUE(recorder.Finals().empty());
}


TEST_F(FetchTest, BodiesPastTheCeilingEndAsFailedReads) {
  // The limit is 65536 bytes and applies to the process. TearDown does not restore it, so the test
  // passes 0 at its end.
  FetchorSetBodyCeiling(64 * 1024);
  struct Case {
    const char* name;
    Response response;
    int64_t mostBytes;  // the data events may bring no more than this
  };
  Response endless;
  // The shift gives 67108864 bytes, 1024 times the ceiling, so reading it all would be noticed.
  endless.generatedLength = 64 << 20;  // far more than the ceiling, sent without a length
  endless.sendContentLength = false;
  Response announced = Body("small");
  // Larger than 32 bits can hold. A length cut to 32 bits would become 0 and slip under the
  // ceiling.
  announced.announcedLength = int64_t{1} << 40;
  Response lying;
  lying.generatedLength = 64 << 20;
  lying.announcedLength = 1000;  // says little, sends a lot: only the announced bytes are read
  // The lying answer is run separately, because it ends with 13 and not with 11.
  Case cases[] = {{"endless body without a length", endless, 64 * 1024},
                  {"announced length past the ceiling", announced, 0}};
  int tag = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = "/ceiling" + std::to_string(++tag);
    server.Route(path, c.response);
    size_t before = recorder.Finals().size();
    ASSERT_EQ(Get(path, tag), 1);
    ASSERT_TRUE(RunUntilFinals(before + 1));
    EXPECT_EQ(recorder.Codes(tag).back(), 11);
    // Without a length the body may be read up to the ceiling. A length announced beyond it is
    // refused before any data is delivered.
    EXPECT_LE(static_cast<int64_t>(recorder.Body(tag).size()), c.mostBytes);
  }
  server.Route("/lying", lying);
  size_t before = recorder.Finals().size();
  ASSERT_EQ(Get("/lying", 399), 1);
  ASSERT_TRUE(RunUntilFinals(before + 1));
  EXPECT_EQ(recorder.Codes(399).back(), 13);
  // The announced 1000 bytes count as the whole body, and the rest of what the server sends is
  // ignored.
  EXPECT_EQ(recorder.Body(399).size(), 1000u);
  FetchorSetBodyCeiling(0);
}

TEST_F(FetchTest, HeaderBlocksThatWouldSplitAreRefused) {
  server.Route("/h", Body("ok"));
  // A lone carriage return, a lone line feed, a line feed after a proper line end, and a control
  // character. The last literal is in two parts because b is a hex digit and would otherwise be
  // read as part of the escape.
  const char16_t* refused[] = {u"Cookie:a=1\rX-Injected:1\r\n", u"Cookie:a=1\nX-Injected:1\r\n",
                               u"user-id:42\r\n\nX-Injected:1\r\n", u"Cookie:a\x01" u"b\r\n"};
  for (size_t i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
    EXPECT_EQ(Get("/h", 1, 0, refused[i]), 0) << "case " << i;
  }
  // The permitted forms: lines separated by CR LF, a tab after the colon, and a last line without
  // a line end.
  ASSERT_EQ(Get("/h", 2, 0, u"Cookie:a=1\r\nuser-id:\t42\r\nLast:1"), 1);
  ASSERT_TRUE(RunUntilFinals(1));
  auto requests = server.Requests();
  // One request in total shows that the refused ones were never queued.
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_NE(requests[0].Header("Cookie"), nullptr);
  EXPECT_EQ(*requests[0].Header("Cookie"), "a=1");
  EXPECT_EQ(requests[0].Header("X-Injected"), nullptr);
  ASSERT_NE(requests[0].Header("Last"), nullptr);
}

TEST_F(FetchTest, StatusWithoutABodyEndsFinishedWhateverLengthItNames) {
  for (int status : {304, 204}) {
    SCOPED_TRACE(status);
    Response r;
    r.status = status;
    r.reason = "No Body";
    // Waiting for these bytes would end in a short read with 11. For 304 and 204 the status
    // decides, and the length is ignored.
    r.announcedLength = 5000;  // as a server sends for the entity it did not send
    server.Route("/nb", r);
    size_t finals = recorder.Finals().size();
    ASSERT_EQ(Get("/nb", status), 1);
    ASSERT_TRUE(RunUntilFinals(finals + 1));
    EXPECT_EQ(recorder.Finals().back().code, 13);
    EXPECT_EQ(recorder.Body(status), "");
    EXPECT_EQ(downloader.GetStatusCode(), status);
  }
}

TEST_F(FetchTest, QueryRightAfterTheHostIsSentAsTheQueryOfTheRootPath) {
  server.Route("/", Body("root"));
  // SplitUrl returns ?x=1&y=2 as the path here, without a slash, so the request has to add the
  // slash of the root path itself.
  std::u16string url = u"http://127.0.0.1:" + U16(std::to_string(server.Port())) + u"?x=1&y=2";
  ASSERT_EQ(downloader.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(1),
                                      IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
            1);
  ASSERT_TRUE(RunUntilFinals(1));
  EXPECT_EQ(recorder.Finals()[0].code, 13);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/?x=1&y=2");
  EXPECT_EQ(recorder.Body(1), "root");
}

TEST_F(FetchTest, Ipv6LiteralHostIsFetched) {
  loopback::Server v6;
  // Some machines have no IPv6 loopback, and then the test is skipped instead of failed.
  if (!v6.Start(true)) GTEST_SKIP() << "no IPv6 loopback (::1) on this machine";
  v6.Route("/f", Body(loopback::GeneratedBody(9000)));
  std::u16string url = U16(v6.Url("/f?k=v"));
  // The twelve characters are the scheme and the bracketed address. This makes sure that the test
  // really uses a literal in brackets.
  ASSERT_EQ(url.substr(0, 12), u"http://[::1]");
  ASSERT_EQ(downloader.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(1),
                                      IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
            1);
  ASSERT_TRUE(RunUntilFinals(1));
  EXPECT_EQ(recorder.Finals()[0].code, 13);
  std::vector<loopback::Request> requests = v6.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/f?k=v");
  const std::string* host = requests[0].Header("Host");
  ASSERT_NE(host, nullptr);
  // SplitUrl removes the brackets from the host, but the Host header needs them, or the port could
  // not be told from the address.
  EXPECT_EQ(*host, "[::1]:" + std::to_string(v6.Port()));
  EXPECT_EQ(recorder.Body(1), loopback::GeneratedBody(9000));
  v6.Stop();
}

}  // namespace
}  // namespace fetchtest
