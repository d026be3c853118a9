// The connection side of the tick: statuses the Connection Manager reports, the connect time-out,
// refusals, and the instances themselves (more than ten, destroyed from inside an event).
#include "fetch_fixture.h"

namespace fetchtest {
namespace {

using loopback::Response;

// Tests script the statuses that the emulated connection will report, queue requests, run the
// virtual clock, and compare the recorded events with the number of requests the server saw. A
// script has to be in place before the clock runs, because the polls use it up entry by entry.
// After the expected event several tests let the clock run on, so that a second event or a late
// request would show. Other tests cover refused calls, routing through the gateway, the plain
// callback and the life of instances, and the last one calls SplitUrl directly.
Response Body(const std::string& body) {
  Response r;
  r.body = body;
  return r;
}

struct StatusCase {
  const char* name;
  // One entry is used for each status poll. When the script runs out the connection counts as up,
  // which is why a script of five no-path entries ends in 13.
  std::vector<uint32_t> script;
  int event;  // the one event expected, 13 when the request completes
};

TEST_F(FetchTest, ConnectionStatusesEndTheSessionOrLetTheRequestRun) {
  server.Route("/r", Body("r"));
  const uint32_t kNoPath = host::kConnStatusNoPathToDestination;
  const uint32_t kWaiting = host::kConnStatusWaitingConnection;
  // The first two cases fix the limit: the sixth no-path status ends the session, while five are
  // tolerated. An unknown status is treated like waiting. The statuses that end the session do so
  // with 2 or 4, depending on the status.
  std::vector<StatusCase> cases = {
      {"no path six times", {kNoPath, kNoPath, kNoPath, kNoPath, kNoPath, kNoPath}, 2},
      {"no path five times, then up", {kNoPath, kNoPath, kNoPath, kNoPath, kNoPath}, 13},
      {"waiting, then up", {kWaiting, kWaiting, kWaiting}, 13},
      {"disconnected", {host::kConnStatusDisconnected}, 2},
      {"failed", {host::kConnStatusConnectionFailed}, 2},
      {"cancelled", {host::kConnStatusConnectionCanceled}, 4},
      {"waiting for abort", {host::kConnStatusWaitingConnectionAbort}, 2},
      {"another failure status", {host::kConnStatusConnectionDisabled}, 4},
      {"an unknown status", {0x11}, 13},
  };
  int tag = 0;
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++tag;
    // The recorder and the server keep counting through all cases, so each case is measured
    // against the counts at its start.
    size_t before = recorder.Finals().size();
    size_t requests = server.RequestCount();
    host::ScriptConnectionStatusForTest(c.script);
    ASSERT_EQ(Get("/r", tag), 1);
    ASSERT_TRUE(RunUntilFinals(before + 1));
    // Three more clock steps, in which a duplicate final event would arrive.
    RunUntil([] { return false; }, 300);
    std::vector<Event> finals = recorder.Finals();
    ASSERT_EQ(finals.size(), before + 1);
    EXPECT_EQ(finals.back().code, c.event);
    EXPECT_EQ(finals.back().tag, tag);
    EXPECT_TRUE(finals.back().onUiThread);
    // A request goes out only once the connection is up, so a session that ends with 2 or 4 must
    // leave the server count unchanged.
    EXPECT_EQ(server.RequestCount(), requests + (c.event == 13 ? 1 : 0));
  }
}

TEST_F(FetchTest, NoConnectionWithinTheConnectTimeOutEndsTheSession) {
  FetchorTimeouts t;
  t.connectMs = 2000;
  FetchorSetTimeoutsForTest(t);
  // The script has to last longer than the time-out. If it ran out, the connection would count as
  // up and the request would complete.
  host::ScriptConnectionStatusForTest(std::vector<uint32_t>(100, host::kConnStatusWaitingConnection));
  server.Route("/r", Body("r"));
  ASSERT_EQ(Get("/r", 3), 1);
  ASSERT_EQ(Get("/r", 4), 1);
  // The clock has not moved since the requests were queued, so this is also the start of the
  // connect wait.
  uint32_t start = host::GetTickCount();
  ASSERT_TRUE(RunUntilFinals(1));
  uint32_t waited = host::GetTickCount() - start;
  EXPECT_GE(waited, 2000u);
  // The clock moves in steps of 100 ms, so the event may come a little after the 2000 ms have
  // passed.
  EXPECT_LE(waited, 2300u);
  RunUntil([] { return false; }, 500);
  std::vector<Event> finals = recorder.Finals();
  ASSERT_EQ(finals.size(), 1u);  // the queued requests are dropped without further events
  EXPECT_EQ(finals[0].code, 2);
  EXPECT_EQ(finals[0].tag, 3);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(FetchTest, LinkGoingDownDuringATransferGivesOnlyTheTransfersOwnFinalEvent) {
  Response slow = Body("done");
  // The delay keeps the transfer running long enough for the third scripted status to become
  // current before the answer arrives.
  slow.delayBeforeHeadersMs = 400;
  server.Route("/slow", slow);
  // First seen, started, then the link starts going down while the transfer runs.
  host::ScriptConnectionStatusForTest({host::kConnStatusConnected, host::kConnStatusConnected,
                                       host::kConnStatusWaitingDisconnection});
  ASSERT_EQ(Get("/slow", 1), 1);
  ASSERT_TRUE(RunUntilFinals(1));
  RunUntil([] { return false; }, 300);
  std::vector<Event> finals = recorder.Finals();
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0].code, 13);
  EXPECT_EQ(recorder.Body(1), "done");

  // With nothing queued (a cancelled session stays open) the event is raised, once.
  Response stall;
  stall.stallBeforeHeaders = true;
  server.Route("/stall", stall);
  ASSERT_EQ(Get("/stall", 2), 1);
  // The server has already counted /slow, so 2 means that the stalling request has arrived and its
  // transfer is running.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2; }));
  downloader.CancelDownload();
  host::ScriptConnectionStatusForTest({host::kConnStatusWaitingDisconnection,
                                       host::kConnStatusWaitingDisconnection});
  RunUntil([] { return false; }, 500);
  EXPECT_EQ(recorder.Count(2), 1);
  // No request is left to give the event a tag, so it carries 0. Two entries are scripted, yet
  // code 2 may appear just once.
  EXPECT_EQ(recorder.Codes(0), (std::vector<int>{2}));
}

TEST_F(FetchTest, RefusalsReturnZeroWithoutEvents) {
  server.Route("/r", Body("r"));
  // No observer and no callback.
  CDownloader silent;
  // Creating an instance without an observer is allowed. The refusal comes when a request is added
  // and nobody could receive its events.
  ASSERT_EQ(silent.CreateDownloadInstance(window, 112, nullptr), 1);
  std::u16string url = U16(server.Url("/r"));
  EXPECT_EQ(silent.AddNewDownload(url.c_str(), {}, IDownLoadObserver::EMethod_Get, nullptr, nullptr,
                                  nullptr, 0, 0),
            0);
  silent.DestroyDownloadInstance();

  // Missing and empty addresses.
  EXPECT_EQ(downloader.AddNewDownload(nullptr, {}, IDownLoadObserver::EMethod_Get, nullptr, nullptr,
                                      nullptr, 0, 0),
            0);
  EXPECT_EQ(downloader.AddNewDownload(u"", {}, IDownLoadObserver::EMethod_Get, nullptr, nullptr,
                                      nullptr, 0, 0),
            0);
  // No access point can be found or made.
  host::SetCellularLineForTest(false);
  // Both the request and the direct check fail, since CheckApn cannot create entries without a
  // cellular line.
  EXPECT_EQ(Get("/r", 1), 0);
  EXPECT_EQ(CDownloader::CheckApn(1), 0);
  // The Connection Manager refuses.
  host::SetCellularLineForTest(true);
  // The line is back, so the refusal by the Connection Manager is the only reason left for the
  // next 0.
  host::SetConnectionRefusedForTest(true);
  EXPECT_EQ(Get("/r", 2), 0);

  // Events could be raised later from the tick, so the clock runs before the empty record is
  // checked.
  RunUntil([] { return false; }, 500);
  EXPECT_TRUE(recorder.Events().empty());
  EXPECT_EQ(server.RequestCount(), 0u);

  // A handle without an instance answers 0 and does nothing.
  CDownloader empty;
  // The address is a valid one, which leaves the missing instance as the reason for the 0.
  EXPECT_EQ(empty.AddNewDownload(url.c_str(), {}, IDownLoadObserver::EMethod_Get, nullptr, nullptr,
                                 nullptr, 0, 0),
            0);
  EXPECT_EQ(empty.GetStatusCode(), 0);
  EXPECT_EQ(empty.GetLastUrl(), nullptr);
  EXPECT_EQ(empty.GetConnectType(), 0);
}

TEST_F(FetchTest, ConnectTypeIsAlwaysDirect) {
  EXPECT_EQ(downloader.GetConnectType(), IDownLoadObserver::EConnect_Direct);
  // Asking for the WAP type is accepted but does not show in GetConnectType. The type passed here
  // still matters for routing, as the gateway test shows.
  EXPECT_EQ(downloader.InitDownload(IDownLoadObserver::EConnect_Wap, 5), 0);
  EXPECT_EQ(CDownloader::CheckApn(1), 1);
  EXPECT_EQ(downloader.GetConnectType(), IDownLoadObserver::EConnect_Direct);
  EXPECT_EQ(downloader.GetLastUrl(), nullptr);
}

TEST_F(FetchTest, GatewayIsUsedForWapRequestsOnly) {
  // The loopback server stands in for the gateway: a proxied request names the full address.
  std::string gateway = "127.0.0.1:" + std::to_string(server.Port());
  FetchorSetGateway(gateway.c_str());
  server.Route("/via", Body("v"));
  std::u16string url = U16("http://gateway-test.invalid/via");
  // Names under .invalid never resolve, so this request can complete only by way of the gateway.
  // No InitDownload call came before it, so the gateway applies unless direct is asked for.
  ASSERT_EQ(downloader.AddNewDownload(url.c_str(), {}, IDownLoadObserver::EMethod_Get, nullptr,
                                      nullptr, nullptr, 0, 0),
            1);
  ASSERT_TRUE(RunUntilFinals(1));
  EXPECT_EQ(recorder.Finals()[0].code, 13);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "http://gateway-test.invalid/via");

  // Direct: the same address now fails to resolve instead of going through the gateway.
  ASSERT_EQ(Get("/via", 1), 1);  // keeps the session open
  downloader.InitDownload(IDownLoadObserver::EConnect_Direct, 0);
  ASSERT_EQ(Get("/via", 2), 1);
  ASSERT_TRUE(RunUntilFinals(3));
  // A direct request names just the path, while the proxied one above carried the full address.
  EXPECT_EQ(server.Requests().back().target, "/via");
  // The gateway is set for the process, not for one downloader, so it is cleared here.
  FetchorSetGateway(nullptr);
}

// Receives the plain callback on the worker and UI threads.
class CallbackSink {
 public:
  // The callback is a plain function pointer, so what it receives has to go into static members.
  // The lock is needed because worker and window thread both call it.
  static void Receive(int code, void*, uint32_t, uint32_t, uint32_t) {
    std::lock_guard<std::mutex> lock(mutex);
    codes.push_back(code);
  }
  // Returns a copy made under the lock, so the caller can look at it while further codes arrive.
  static std::vector<int> Codes() {
    std::lock_guard<std::mutex> lock(mutex);
    return codes;
  }
  static std::mutex mutex;
  static std::vector<int> codes;
};
std::mutex CallbackSink::mutex;
std::vector<int> CallbackSink::codes;

TEST_F(FetchTest, CallbackTakesTheEventsItMayTake) {
  Response r = Body("abc");
  r.headers = {{"Set-Cookie", "a=b"}, {"Content-Type", "text/plain"}};
  server.Route("/cb", r);
  // The list is static and would otherwise still hold the codes of an earlier run in the same
  // process.
  CallbackSink::codes.clear();
  downloader.SetCallbackFunction(&CallbackSink::Receive);
  ASSERT_EQ(Get("/cb", 1), 1);
  ASSERT_TRUE(RunUntil([] {
    std::vector<int> codes = CallbackSink::Codes();
    return !codes.empty() && codes.back() == 13;
  }));
  EXPECT_EQ(CallbackSink::Codes(), (std::vector<int>{17, 6, 13}));
  // The events are shared out, not doubled: the callback got 17, 6 and 13, and the observer keeps
  // the content type (22) and the data (10).
  EXPECT_EQ(recorder.Codes(1), (std::vector<int>{22, 10}));
  downloader.SetCallbackFunction(nullptr);
}

TEST_F(FetchTest, EveryInstanceIsServicedHoweverManyWereMade) {
  server.Route("/r", Body("r"));
  // Twelve here and the one of the fixture make thirteen live instances. The handles are kept for
  // both rounds, so the second round also creates instances in handles that were emptied.
  std::vector<CDownloader> extra(12);
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < extra.size(); ++i) {
      ASSERT_EQ(extra[i].CreateDownloadInstance(window, 200 + static_cast<int>(i), &recorder), 1);
      std::u16string url = U16(server.Url("/r"));
      ASSERT_EQ(extra[i].AddNewDownload(url.c_str(),
                                        static_cast<IDownLoadObserver::TDownloadType>(1000 + i),
                                        IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr,
                                        0, 0),
                1);
    }
    // The finals add up over the rounds: 12 after the first, 24 after the second.
    ASSERT_TRUE(RunUntilFinals(extra.size() * (round + 1)));
    for (const Event& e : recorder.Finals()) EXPECT_EQ(e.code, 13);
    for (CDownloader& d : extra) d.DestroyDownloadInstance();
  }
}

TEST_F(FetchTest, AnInstanceDestroyedInsideItsOwnEventIsFreedAfterwards) {
  server.Route("/r", Body("r"));
  recorder.hook = [&](const Event& e) {
    // The instance is still in the middle of reporting when this runs, so it has to outlive the
    // call. TearDown later destroys the same handle again, which must then do nothing.
    if (e.code == 13) downloader.DestroyDownloadInstance();
  };
  ASSERT_EQ(Get("/r", 1), 1);
  ASSERT_EQ(Get("/r", 2), 1);
  ASSERT_TRUE(RunUntilFinals(1));
  RunUntil([] { return false; }, 500);
  EXPECT_EQ(recorder.Finals().size(), 1u);
  // The second request was queued but never sent: destroying the instance drops the queue without
  // an event.
  EXPECT_EQ(server.RequestCount(), 1u);
}

// Expected parts of one address. The path has no leading slash, but a query directly after the
// host keeps its question mark.
struct SplitCase {
  const char16_t* url;
  const char16_t* host;
  const char16_t* path;
  int port;
};

// The host is put in lower case while the path keeps its case, and the port is 80 unless given,
// for https too. Brackets around an IPv6 address are removed, and a colon inside them does not
// start a port.
TEST(SplitUrlTest, HostPortAndPath) {
  const SplitCase cases[] = {
      {u"http://Example.COM", u"example.com", u"", 80},
      {u"http://h:8080/a/b?x=1", u"h", u"a/b?x=1", 8080},
      {u"https://h/Path/To", u"h", u"Path/To", 80},
      {u"//h/p", u"h", u"p", 80},
      {u"host/p", u"host", u"p", 80},
      {u"http://h?q=1", u"h", u"?q=1", 80},
      {u"http://h:1?x=1", u"h", u"?x=1", 1},
      {u"http://[::1]:8080/f", u"::1", u"f", 8080},
      {u"http://[FE80::1]/a?b", u"fe80::1", u"a?b", 80},
      {u"http://[::1]", u"::1", u"", 80},
      {u"http://[::1/f", u"", u"", 80},      // unclosed bracket: no host
      {u"http://[h!]:80/f", u"", u"", 80},   // not an address
  };
  for (const SplitCase& c : cases) {
    char16_t host[256], path[1024];
    // Starts at a value outside the port range, so a port that was never written would show.
    int port = -1;
    SplitUrl(c.url, host, 256, path, 1024, &port);
    EXPECT_EQ(std::u16string(host), c.host);
    EXPECT_EQ(std::u16string(path), c.path);
    EXPECT_EQ(port, c.port);
  }
  // Bounded buffers cut, and terminate, the texts.
  char16_t host[4], path[3];
  int port = 0;
  // Capacities count the terminator: 4 leaves abc of abcdef, and 3 leaves gh of ghijk.
  SplitUrl(u"http://abcdef/ghijk", host, 4, path, 3, &port);
  EXPECT_EQ(std::u16string(host), u"abc");
  EXPECT_EQ(std::u16string(path), u"gh");
}

}  // namespace
}  // namespace fetchtest
