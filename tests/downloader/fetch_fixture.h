// Shared pieces of the downloader tests: an observer that records every event with its thread,
// and a fixture with a window on the virtual clock, the connection emulation and a loopback server.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "downloader/access_point.h"
#include "downloader/downloader.h"
#include "downloader/downloader_settings.h"
#include "downloader/split_url.h"
#include "host/connection.h"
#include "host/connection_store.h"
#include "host/queue.h"
#include "support/loopback_http_server.h"
#include "support/temp_device_root.h"
#include "support/transfer_host.h"

namespace fetchtest {

// Requests are driven from the test thread by moving a virtual clock, while transfers raise their
// events partly on a worker thread. Recorder copies each event under a lock, then runs the test's
// hook, and its query methods work on copies, so a test can look at any moment. FetchTest ties a
// window, a server, a recorder and a downloader together: Get queues a request and RunUntil moves
// the clock until the recorder shows what is awaited. The codes listed here are those that end a
// request or its session.
inline bool IsFinal(int code) {
  return code == 2 || code == 4 || code == 7 || code == 8 || code == 11 || code == 12 ||
         code == 13 || code == 15;
}

struct Event {
  int code = 0;
  int tag = 0;
  // The unit depends on the code: characters for 17 and 24, bytes for 20 to 23 and for data.
  int length = 0;
  int extra = 0;
  bool onUiThread = false;
  std::u16string text;  // header events
};

class Recorder : public IDownLoadObserver {
 public:
  // The default is evaluated by the caller, so the recorder takes the thread that constructs it
  // for the UI thread.
  explicit Recorder(std::thread::id uiThread = std::this_thread::get_id()) : ui_(uiThread) {}

  void OnDownloadEvent(int code, void* data, int length, int tag, int extra) override {
    Event e;
    e.code = code;
    e.tag = tag;
    e.length = length;
    e.extra = extra;
    e.onUiThread = std::this_thread::get_id() == ui_;
    if (code == 17 || code == 24) e.text.assign(static_cast<char16_t*>(data), length);
    // These lengths are in bytes: the text 0 arrives with length 2 and becomes one character.
    if (code >= 20 && code <= 23) e.text.assign(static_cast<char16_t*>(data), length / 2);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (code == 10) bodies_[tag].append(static_cast<char*>(data), length);
      events_.push_back(e);
    }
    // Called after the lock is released. A hook may cancel a download, which can raise another
    // event on the same thread, and that would deadlock on the mutex.
    if (hook) hook(e);
  }

  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<int> Codes(int tag) const {
    std::vector<int> codes;
    for (const Event& e : Events())
      if (e.tag == tag) codes.push_back(e.code);
    return codes;
  }
  std::vector<Event> Finals() const {
    std::vector<Event> finals;
    for (const Event& e : Events())
      if (IsFinal(e.code)) finals.push_back(e);
    return finals;
  }
  std::string Body(int tag) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = bodies_.find(tag);
    return it == bodies_.end() ? std::string() : it->second;
  }
  int Count(int code) const {
    int n = 0;
    for (const Event& e : Events()) n += e.code == code;
    return n;
  }

  // Runs on whichever thread raised the event and is not guarded by the mutex, so set it while no
  // transfer is running.
  std::function<void(const Event&)> hook;

 private:
  std::thread::id ui_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::map<int, std::string> bodies_;
};

// Widens byte by byte, which is right for ASCII text only.
inline std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTransferHost();
    FetchorSetGateway(nullptr);
    CDownloader::DeleteUserAgent();
    window = host::CreateWindow([](host::Window*, uint32_t, host::WPARAM, host::LPARAM) -> intptr_t {
      return 0;
    });
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(downloader.CreateDownloadInstance(window, 111, &recorder), 1);
  }

  void TearDown() override {
    // Goes first, because the instance still uses the window, the recorder and the server.
    downloader.DestroyDownloadInstance();
    server.Stop();
    FetchorSetTimeoutsForTest(FetchorTimeouts());
    host::ResetMessageQueue();
    host::UseRealClock();
  }

  // Runs the message loop 100 ms at a time until done() holds or maxMs of clock time passed.
  bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 20000) {
    // The condition is tested before each step and once more at the end. A condition that never
    // holds with maxMs 300 makes exactly three steps.
    for (uint32_t t = 0; t < maxMs; t += 100) {
      if (done()) return true;
      host::AdvanceClock(100);
    }
    return done();
  }
  bool RunUntilFinals(size_t count, uint32_t maxMs = 20000) {
    return RunUntil([&] { return recorder.Finals().size() >= count; }, maxMs);
  }

  // The tag travels as the download type and comes back in the events of this request, which is
  // how tests tell requests apart.
  int Get(const std::string& path, int tag, int rangeStart = 0, const char16_t* headers = nullptr) {
    std::u16string url = U16(server.Url(path));
    return downloader.AddNewDownload(url.c_str(), static_cast<IDownLoadObserver::TDownloadType>(tag),
                                     IDownLoadObserver::EMethod_Get, nullptr, headers, nullptr, 0,
                                     rangeStart);
  }

  // Call it before queuing requests. TearDown puts the default time-outs back.
  void ShortTimeouts() {
    FetchorTimeouts t;
    t.stepMs = 300;
    t.readMs = 300;
    FetchorSetTimeoutsForTest(t);
  }

  testsupport::TempDeviceRoot root;  // the registry file with the connection entries lives here
  host::Window* window = nullptr;
  loopback::Server server;
  // Declared before the downloader, so it is destroyed after it.
  Recorder recorder;
  CDownloader downloader;
};

}  // namespace fetchtest
