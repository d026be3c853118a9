// The comic view's stream against the local portal: the engine's ranges become Range requests, the
// waiting notice, a fetch error reported once, a 200 answer to a Range request cut to the range, the end
// menu of automatic play on the third draw, and an engine error acted on after the engine's call.
#include <gtest/gtest.h>
#include <httplib.h>

#include <deque>

#include "app/main_window.h"
#include "pages/comic/comic_viewer.h"
#include "comic/comic_test_support.h"
#include "pages/comic/comic_engine_proxy.h"
#include "host/queue.h"
#include "platform/pal.h"
#include "tools/portal/local_portal.h"

using namespace comictest;

namespace {

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

struct Reply {
  int event, status;
  std::string body;
};

// The fetch channel: a real GET to the local portal per request; the answer is delivered later, as the
// channel's timer does. A cancel drops the answer and reports the cancel at once.
class PortalRangeChannel : public IComicRangeChannel {
 public:
  explicit PortalRangeChannel(int port) : port_(port) {}
  void SetPort(int port) { port_ = port; }
  int SendRange(const char16_t* url, const char16_t* headers) override {
    std::string h = Narrow(headers);
    const std::string key = "Range: ";
    std::string value = h.substr(key.size(), h.find("\r\n") - key.size());
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get(Narrow(url).c_str(), httplib::Headers{{"Range", value}});
    if (!res) {
      pending_.push_back(Reply{EComicFetch_Failed, 0, ""});
    } else {
      std::string body = res->body;
      if (truncate_ > 0 && body.size() > static_cast<size_t>(truncate_)) body.resize(static_cast<size_t>(truncate_));
      pending_.push_back(Reply{EComicFetch_Data, res->status, body});
    }
    ++sent_;
    sentAt_.push_back(PalGetTickCount());
    return 1;
  }
  void Cancel() override {
    pending_.clear();
    ++cancels_;
    if (stream_) stream_->OnRangeReply(EComicFetch_Cancelled, nullptr, 0, 0);
  }
  // Delivers the oldest answer; false when none waits.
  bool Deliver() {
    if (pending_.empty()) return false;
    Reply r = pending_.front();
    pending_.pop_front();
    stream_->OnRangeReply(r.event, r.body.empty() ? nullptr : r.body.data(), static_cast<int>(r.body.size()), r.status);
    return true;
  }

  CComicStream* stream_ = nullptr;
  int truncate_ = 0;
  int sent_ = 0, cancels_ = 0;
  std::vector<uint32_t> sentAt_;

 private:
  int port_;
  std::deque<Reply> pending_;
};

class RecordingHost : public IComicViewHost {
 public:
  void RequestRepaint() override { ++repaints; }
  void ShowFetchError(const char16_t* text) override { errors.push_back(text); }
  void StartEndTimer() override { timer = 1; }
  void KillEndTimer() override { timer = 0; }
  void ShowEndMenu() override { ++endMenus; }
  void CloseWithEngineError(int code) override {
    closedWith = code;
    // The view closes the engine here, as leaving the comic does.
    stream->Detach();
    delete engine;
    engine = nullptr;
  }

  CComicEngineProxy* engine = nullptr;
  CComicStream* stream = nullptr;
  int repaints = 0, timer = 0, endMenus = 0, closedWith = -1;
  std::vector<std::u16string> errors;
};

// The stream, a real engine behind its proxy, the test's clock, and the local portal.
class ComicViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_now = &now_;
    CComicEngine::SetDevices(&devices_);
    CComicEngine::SetClock(&Now);
    ASSERT_GT(portal_.Start(), 0);
    channel_ = std::make_unique<PortalRangeChannel>(portal_.Port());
    stream_ = std::make_unique<CComicStream>(&host_, channel_.get());
    channel_->stream_ = stream_.get();
    host_.stream = stream_.get();
  }
  void TearDown() override {
    stream_->Detach();
    delete host_.engine;
    host_.engine = nullptr;
    portal_.Stop();
    CComicEngine::SetDevices(nullptr);
    CComicEngine::SetClock(nullptr);
  }
  void Serve(const std::string& path, const std::string& bytes, bool ignoreRange = false) {
    portal_tool::Reply reply;
    reply.body = bytes;
    reply.resultCode = -1;
    reply.ignoreRange = ignoreRange;
    portal_.SetReply(path, reply);
  }
  void OpenStreamed(const std::u16string& url) {
    host_.engine = new CComicEngineProxy();
    host_.engine->Open(nullptr, stream_.get(), 0, 0, 48, 64);
    stream_->Attach(host_.engine, 0);
    host_.engine->SetPrefetchCount(6);
    host_.engine->SetSource(url.c_str(), 2);
    host_.engine->Start();
  }
  // One tick of the engine, then one pending answer; a draw after each.
  void Step() {
    now_ += 40;
    if (host_.engine && host_.engine->Cell()) ComicRunTick(host_.engine->Cell());
    channel_->Deliver();
    if (stream_->BeforeDraw() || !host_.engine || !host_.engine->Cell()) return;
    host::HostBitmap b{reinterpret_cast<uint8_t*>(back_.data()), 48, 64, 16, 96};
    ComicPaint(host_.engine->Cell(), &b);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  std::string RangeOf(size_t i) const {
    auto j = portal_.Journal();
    return i < j.size() ? j[i].Header("Range") : "";
  }

  static uint32_t Now() { return s_now ? *s_now : 0; }
  static inline uint32_t* s_now = nullptr;
  uint32_t now_ = 1000;
  std::vector<uint16_t> back_ = std::vector<uint16_t>(48 * 64);
  RecordingDevices devices_{&now_};
  portal_tool::LocalPortal portal_;
  RecordingHost host_;
  std::unique_ptr<PortalRangeChannel> channel_;
  std::unique_ptr<CComicStream> stream_;
};

// Pages of one solid picture and one frame each, no transitions.
std::string PlainComic(int pages) {
  fixtures::QxComic comic;
  static const uint16_t kColours[4] = {0xF800, 0x07E0, 0x001F, 0xFFE0};
  for (int i = 0; i < pages; ++i) comic.pages.push_back(SolidPage(kColours[i % 4], 48, 64));
  return fixtures::BuildComic(comic);
}

}  // namespace

TEST_F(ComicViewerTest, StreamsTheHeaderThenPageRangesAndWaitsWhileAPageIsMissing) {
  const std::string bytes = fixtures::BuildComic(fixtures::DemoComic(3, 48, 64));
  Serve("/content/comic/demo1.qx", bytes);
  OpenStreamed(u"/content/comic/demo1.qx");
  // Before any answer the wanted page is missing: the waiting animation is up.
  now_ += 40;
  ComicRunTick(host_.engine->Cell());
  EXPECT_TRUE(stream_->IsWaiting());
  Steps(30);
  EXPECT_FALSE(stream_->IsWaiting());
  EXPECT_EQ(host_.engine->GetCurrentPage(), 0);
  EXPECT_EQ(host_.engine->GetPageCount(), 3);
  EXPECT_TRUE(host_.errors.empty());
  ASSERT_GE(portal_.Journal().size(), 2u);
  EXPECT_EQ(RangeOf(0), "bytes=0-20479");
  int offset = 0, size = 0;
  ComicEngineOf(host_.engine->Cell())->m_pContainer->GetPageRange(0, &offset, &size);
  EXPECT_EQ(RangeOf(1), "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + size - 1));
}

TEST_F(ComicViewerTest, AWholeFileAnswerToARangeRequestIsCutToTheRange) {
  const std::string bytes = fixtures::BuildComic(fixtures::DemoComic(3, 48, 64));
  Serve("/content/comic/whole.qx", bytes, true);
  OpenStreamed(u"/content/comic/whole.qx");
  Steps(30);
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.closedWith, -1);
  EXPECT_EQ(host_.engine->GetCurrentPage(), 0);
  EXPECT_EQ(host_.engine->GetPageCount(), 3);
  EXPECT_EQ(portal_.Journal().size(), static_cast<size_t>(channel_->sent_));
}

TEST_F(ComicViewerTest, ATruncatedReplyIsReportedOnceAndTheEngineIsToldNoDataCame) {
  const std::string bytes = PlainComic(3);
  Serve("/content/comic/demo1.qx", bytes);
  OpenStreamed(u"/content/comic/demo1.qx");
  // The header arrives whole; every page answer is cut short.
  Step();
  Step();
  channel_->truncate_ = 10;
  Steps(30);
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0], u"数据错误");
  EXPECT_EQ(stream_->PageShownLatch(), 1);
}

TEST_F(ComicViewerTest, ANetworkFailureBeforeAnyPageIsReportedOnce) {
  const std::string bytes = fixtures::BuildComic(fixtures::DemoComic(2, 48, 64));
  Serve("/content/comic/demo1.qx", bytes);
  OpenStreamed(u"/content/comic/demo1.qx");
  stream_->OnRangeReply(EComicFetch_Failed, nullptr, 0, 0);
  stream_->OnRangeReply(EComicFetch_Failed, nullptr, 0, 0);
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_EQ(host_.errors[0], u"网络连接失败");
}

TEST_F(ComicViewerTest, ItsOwnCancelIsNotTakenAsAReply) {
  const std::string bytes = PlainComic(3);
  Serve("/content/comic/demo1.qx", bytes);
  OpenStreamed(u"/content/comic/demo1.qx");
  Steps(30);
  ASSERT_EQ(host_.engine->GetCurrentPage(), 0);
  // Turning pages asks for further ranges; the channel reports the cancel of the previous one at once,
  // which the stream ignores: no request loop and the page still arrives.
  const int sentBefore = channel_->sent_;
  for (int i = 0; i < 6 && host_.engine->GetCurrentPage() != 1; ++i) {
    tagComicKeyEvent key{0, EKey_Right, 2};
    host_.engine->OnKeyEvent(&key);
    Steps(20);
  }
  EXPECT_EQ(host_.engine->GetCurrentPage(), 1);
  EXPECT_LT(channel_->sent_ - sentBefore, 10);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(ComicViewerTest, AutomaticPlayShowsTheEndMenuOnTheThirdDrawAtTheLastPanel) {
  const std::string bytes = PlainComic(1);
  Serve("/content/comic/one.qx", bytes);
  OpenStreamed(u"/content/comic/one.qx");
  Steps(30);
  ASSERT_EQ(host_.engine->GetCurrentPage(), 0);
  int panels = 0, panel = 0;
  for (int i = 0; i < 40; ++i) {
    host_.engine->GetFrameInfo(&panels, &panel);
    if (panels == 0 || panel == panels - 1) break;
    tagComicKeyEvent key{0, EKey_Right, 2};
    host_.engine->OnKeyEvent(&key);
    Steps(40);
  }
  stream_->SetAutoPlay(1);
  Steps(10);
  stream_->AfterPaint();
  EXPECT_EQ(host_.timer, 1);
  stream_->AfterPaint();
  EXPECT_EQ(host_.endMenus, 0);
  stream_->AfterPaint();
  EXPECT_EQ(host_.endMenus, 1);
  EXPECT_EQ(host_.timer, 0);
  // Automatic play is off now: further draws add nothing.
  stream_->AfterPaint();
  stream_->AfterPaint();
  stream_->AfterPaint();
  EXPECT_EQ(host_.endMenus, 1);
}

TEST_F(ComicViewerTest, AnEngineErrorClosesTheViewAfterTheEnginesCall) {
  // A header the engine cannot read: it reports a format error from inside its tick.
  Serve("/content/comic/bad.qx", std::string(20480, 'x'));
  OpenStreamed(u"/content/comic/bad.qx");
  for (int i = 0; i < 20 && host_.closedWith < 0; ++i) {
    now_ += 40;
    if (host_.engine) ComicRunTick(host_.engine->Cell());
    // Nothing is closed from inside the engine.
    EXPECT_NE(host_.engine, nullptr);
    channel_->Deliver();
    if (host_.engine) ComicRunTick(host_.engine->Cell());
    EXPECT_NE(host_.engine, nullptr);
    stream_->BeforeDraw();
  }
  EXPECT_EQ(host_.closedWith, EComicError_Format);
  EXPECT_EQ(host_.engine, nullptr);
  stream_->Detach();
}

// A page range the server does not answer properly (cut short, wrong status, refused, or failing) is
// asked again and again with a growing pause; the comic stays open, one message is shown while no page
// was shown yet, and the page comes once the server answers again.
TEST_F(ComicViewerTest, AFailingRangeIsAskedAgainWithAGrowingPauseAndTheComicStaysOpen) {
  enum Fault { kTruncated, kNotFound, kNetwork };
  for (Fault fault : {kTruncated, kNotFound, kNetwork}) {
    SCOPED_TRACE(fault);
    host::UseVirtualClock();
    portal_.ClearJournal();
    channel_->sent_ = 0;
    channel_->sentAt_.clear();
    channel_->truncate_ = 0;
    host_.closedWith = -1;
    host_.errors.clear();
    const std::string bytes = PlainComic(3);
    Serve("/content/comic/bad.qx", bytes);
    OpenStreamed(u"/content/comic/bad.qx");
    Step();
    Step();  // the header came whole
    const int header = channel_->sent_;
    if (fault == kTruncated) channel_->truncate_ = 10;
    if (fault == kNotFound) portal_.ClearReplies();
    if (fault == kNetwork) portal_.Stop();
    for (int i = 0; i < 800; ++i) {
      Step();
      host::AdvanceClock(50);
    }
    // Still open, no engine error, and one message for all the failures.
    ASSERT_NE(host_.engine, nullptr);
    EXPECT_EQ(host_.closedWith, -1);
    EXPECT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], fault == kNetwork ? u"网络连接失败" : u"数据错误");
    // More tries than a handful, the pauses between them growing up to the longest.
    const auto& at = channel_->sentAt_;
    ASSERT_GE(channel_->sent_ - header, 5);
    EXPECT_GE(at[header + 1] - at[header], static_cast<uint32_t>(CComicStream::kFirstRetryPauseMs));
    for (size_t k = header + 2; k < at.size(); ++k) {
      EXPECT_GE(at[k] - at[k - 1] + 100, at[k - 1] - at[k - 2]) << k;
      EXPECT_LE(at[k] - at[k - 1], static_cast<uint32_t>(CComicStream::kLongestRetryPauseMs) + 500) << k;
    }
    EXPECT_GE(at.back() - at[at.size() - 2], 8000u);
    // The server answers again: the page comes at the next try, with no further message.
    if (fault == kTruncated) channel_->truncate_ = 0;
    if (fault == kNotFound) Serve("/content/comic/bad.qx", bytes);
    if (fault == kNetwork) {
      ASSERT_GT(portal_.Start(), 0);
      channel_->SetPort(portal_.Port());
      Serve("/content/comic/bad.qx", bytes);
    }
    for (int i = 0; i < 400 && !host_.engine->IsPageReady(); ++i) {
      Step();
      host::AdvanceClock(50);
    }
    EXPECT_TRUE(host_.engine->IsPageReady());
    EXPECT_EQ(host_.errors.size(), 1u);
    stream_->Detach();
    delete host_.engine;
    host_.engine = nullptr;
    host::UseRealClock();
  }
}
