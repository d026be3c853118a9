// Calls made from inside the events a transfer worker raises (response headers, data): cancel,
// close, destroy and new requests. The worker cannot wait for itself, so these must neither be
// lost nor free anything it still uses. Run under ThreadSanitizer as well as ASan.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "fetch_fixture.h"

namespace fetchtest {
namespace {

using loopback::Response;

Response Big() {
  Response r;
  r.generatedLength = 1 << 20;  // many chunks: the transfer is far from done at the first one
  r.headers = {{"Set-Cookie", "s=1"}};
  return r;
}

Response Small(const std::string& body) {
  Response r;
  r.body = body;
  return r;
}

// Index of the first event with this code for this tag, or -1.
int IndexOf(const std::vector<Event>& events, int code, int tag) {
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].code == code && events[i].tag == tag) return static_cast<int>(i);
  return -1;
}

TEST_F(FetchTest, CancelFromAWorkerEventStopsTheQueueAndRaisesEvent15) {
  // The set-cookie (17), content-length (6) and data (10) events all run on the worker.
  for (int during : {17, 6, 10}) {
    SCOPED_TRACE(during);
    const int tag = during * 10;  // this round's requests: tag, tag + 1, tag + 2
    recorder.hook = nullptr;
    server.Route("/big", Big());
    server.Route("/next", Small("next"));
    size_t before = server.RequestCount();
    size_t eventsBefore = recorder.Events().size();
    std::atomic<bool> cancelled{false};
    recorder.hook = [&](const Event& e) {
      if (e.code == during && e.tag == tag && !cancelled) {
        cancelled = true;
        downloader.CancelDownload();
      }
    };
    ASSERT_EQ(Get("/big", tag), 1);
    ASSERT_EQ(Get("/next", tag + 1), 1);
    ASSERT_TRUE(RunUntil([&] { return !recorder.Codes(tag).empty() && recorder.Codes(tag).back() == 15; }));
    RunUntil([] { return false; }, 500);

    std::vector<Event> all = recorder.Events();
    std::vector<Event> events(all.begin() + static_cast<long>(eventsBefore), all.end());
    int at = IndexOf(events, during, tag);
    ASSERT_GE(at, 0);
    // Nothing of the cancelled request after the event that cancelled it, then one event 15
    // with its tag, from the tick; the queued request never went out.
    ASSERT_EQ(events.size(), static_cast<size_t>(at) + 2);
    EXPECT_EQ(events.back().code, 15);
    EXPECT_EQ(events.back().tag, tag);
    EXPECT_TRUE(events.back().onUiThread);
    EXPECT_EQ(server.RequestCount(), before + 1);
    recorder.hook = nullptr;

    // The session stays open and serves the next request in full.
    ASSERT_EQ(Get("/next", tag + 2), 1);
    ASSERT_TRUE(RunUntil([&] { return !recorder.Codes(tag + 2).empty() && recorder.Codes(tag + 2).back() == 13; }));
    EXPECT_EQ(recorder.Body(tag + 2), "next");
  }
}

TEST_F(FetchTest, RequestAddedInsideTheSameEventAsACancelSurvivesIt) {
  server.Route("/big", Big());
  server.Route("/after", Small("after"));
  std::atomic<bool> once{false};
  recorder.hook = [&](const Event& e) {
    if (e.code == 10 && e.tag == 1 && !once) {
      once = true;
      downloader.CancelDownload();
      std::u16string url = U16(server.Url("/after"));
      EXPECT_EQ(downloader.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(2),
                                          IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr,
                                          0, 0),
                1);
    }
  };
  ASSERT_EQ(Get("/big", 1), 1);
  ASSERT_TRUE(RunUntil([&] { return recorder.Count(13) > 0; }));
  std::vector<Event> finals = recorder.Finals();
  ASSERT_EQ(finals.size(), 2u);
  EXPECT_EQ(finals[0].code, 15);
  EXPECT_EQ(finals[0].tag, 1);
  EXPECT_EQ(finals[1].code, 13);
  EXPECT_EQ(finals[1].tag, 2);
  EXPECT_EQ(recorder.Body(2), "after");
}

TEST_F(FetchTest, RequestsAddedFromDataEventsRunAfterTheRunningOne) {
  // Every data event of the first request queues one more; the tick reads the queue meanwhile.
  server.Route("/big", Big());
  server.Route("/s", Small("s"));
  std::atomic<int> added{0};
  recorder.hook = [&](const Event& e) {
    if (e.code == 10 && e.tag == 1 && added < 20) {
      std::u16string url = U16(server.Url("/s"));
      int tag = 100 + added++;
      downloader.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(tag),
                                IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0);
      if (tag == 100) {
        // Let two ticks look at the queue while this request still runs (the clock keeps real
        // time while a transfer is out).
        uint32_t start = host::GetTickCount();
        for (int i = 0; i < 2000 && host::GetTickCount() - start < 200; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  };
  ASSERT_EQ(Get("/big", 1), 1);
  ASSERT_TRUE(RunUntilFinals(21, 60000));
  std::vector<Event> finals = recorder.Finals();
  ASSERT_EQ(finals.size(), 21u);
  EXPECT_EQ(finals[0].tag, 1);
  EXPECT_EQ(recorder.Body(1), loopback::GeneratedBody(1 << 20));
  for (int i = 1; i < 21; ++i) {
    EXPECT_EQ(finals[i].code, 13);
    EXPECT_EQ(finals[i].tag, 100 + i - 1);  // in the order added
  }
}

TEST_F(FetchTest, CloseOrDestroyFromAWorkerEventEndsSilentlyAndFreesAfterTheWorker) {
  for (int during : {6, 10}) {
    for (bool destroy : {false, true}) {
      SCOPED_TRACE(std::to_string(during) + (destroy ? " destroy" : " close"));
      Recorder local;
      CDownloader d;
      ASSERT_EQ(d.CreateDownloadInstance(window, 120, &local), 1);
      server.Route("/big", Big());
      size_t before = server.RequestCount();
      std::atomic<bool> done{false};
      local.hook = [&](const Event& e) {
        if (e.code == during && !done) {
          done = true;
          if (destroy)
            d.DestroyDownloadInstance();
          else
            d.CloseDownload();
        }
      };
      std::u16string url = U16(server.Url("/big"));
      ASSERT_EQ(d.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(1),
                                 IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
                1);
      ASSERT_EQ(d.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(2),
                                 IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
                1);
      ASSERT_TRUE(RunUntil([&] { return done.load(); }));
      RunUntil([] { return false; }, 500);
      std::vector<Event> events = local.Events();
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.back().code, during);  // nothing after it, no final event
      EXPECT_EQ(local.Finals().size(), 0u);
      EXPECT_EQ(server.RequestCount(), before + 1);
      if (!destroy) {
        // The session is gone: a new request opens another one and completes.
        local.hook = nullptr;
        server.Route("/s", Small("s"));
        std::u16string small = U16(server.Url("/s"));
        ASSERT_EQ(d.AddNewDownload(small.c_str(), static_cast<IDownLoadObserver::TDownloadType>(3),
                                   IDownLoadObserver::EMethod_Get, nullptr, nullptr, nullptr, 0, 0),
                  1);
        ASSERT_TRUE(RunUntil([&] { return local.Finals().size() == 1; }));
        EXPECT_EQ(local.Finals()[0].code, 13);
        EXPECT_EQ(local.Body(3), "s");
        d.DestroyDownloadInstance();
      }
    }
  }
}

}  // namespace
}  // namespace fetchtest
