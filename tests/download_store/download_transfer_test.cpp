// A whole download with the real downloader against the local portal: the connection is cut three
// times mid-body (once after the server ignored the range), the queue dies between an append and
// its task file, the program starts again, a redirect is followed, and the book ends byte for byte
// as the source.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "downloader/access_point.h"
#include "downloader/downloader.h"
#include "downloader/downloader_settings.h"
#include "host/connection.h"
#include "host/paths.h"
#include "host/queue.h"
#include "host/text.h"
#include "download_store/download_queue.h"
#include "download_store/store_files.h"
#include "platform/pal.h"
#include "support/quiet_download_host.h"
#include "support/temp_device_root.h"
#include "support/transfer_host.h"
#include "tools/portal/local_portal.h"

namespace {

const char16_t* kData = u"\\Lectoria";

// Keeps the messages and acknowledgements the store hands its host.
class QuietHost : public QuietDownloadHost {
 public:
  void ShowTaskMessage(const char16_t*, const char16_t* text, const char16_t*, const char16_t*) override {
    messages.push_back(text);
  }
  void SendDownloadAck(const tagDownloadAck& ack) override { acks.push_back(ack); }
  std::vector<std::u16string> messages;
  std::vector<tagDownloadAck> acks;
};

class DownloadTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTransferHost();
    window = host::CreateWindow([](host::Window*, uint32_t, host::WPARAM, host::LPARAM) -> intptr_t { return 0; });
    ASSERT_GT(portal.Start(), 0);
    for (int i = 0; i < 100000; ++i) source.push_back(static_cast<char>((i * 7919 + i / 251) & 0xFF));
    portal_tool::Reply reply;
    reply.body = source;
    reply.resultCode = -1;
    portal.SetReply("/files/E1.kyt", reply);
    PalCreateFolder(kData);
  }
  void TearDown() override {
    SetStoreStepHookForTest(nullptr);
    StoreRestartForTest();
    queue.reset();
    downloader.DestroyDownloadInstance();
    portal.Stop();
    host::ResetMessageQueue();
    host::UseRealClock();
  }
  // A fresh queue and downloader, as after a start of the program.
  void Start() {
    downloader.DestroyDownloadInstance();
    queue.reset(new CDownloadQueue(kData, &hostSide, nullptr));
    ASSERT_EQ(downloader.CreateDownloadInstance(window, 108, queue.get()), 1);
    queue->SetSession(&downloader);
    queue->Open(nullptr);
  }
  bool RunUntilIdle() {
    for (int t = 0; t < 30000; t += 100) {
      host::AdvanceClock(100);
      if (!queue->IsRunning()) return true;
    }
    return false;
  }
  std::string Book() {
    std::string out;
    host::ReadWholeFile(root / "books/E1.kyt", &out);
    return out;
  }
  tagDownloadTask Task(int i) {
    tagDownloadTask t{};
    EXPECT_TRUE(queue->TaskAt(i, &t));
    return t;
  }
  std::string LastRange() {
    auto journal = portal.Journal();
    return journal.empty() ? "" : journal.back().Header("Range");
  }

  testsupport::TempDeviceRoot root;
  host::Window* window = nullptr;
  portal_tool::LocalPortal portal;
  std::string source;
  QuietHost hostSide;
  CDownloadedBooksList books{kData, &hostSide};
  CDownloader downloader;
  std::unique_ptr<CDownloadQueue> queue;
};

TEST_F(DownloadTransferTest, CutsCrashAndRestartEndWithTheSourceBytes) {
  Start();
  std::string url8 = portal.BaseUrl() + "/files/E1.kyt";
  std::u16string url(url8.begin(), url8.end());
  tagDownloadRequest r{};
  r.size = static_cast<int>(source.size());
  r.url = url.c_str();
  r.contentID = u"E1";
  r.contentName = u"书";
  r.fileKind = u"application/octet-stream";
  r.transactionId = u"TX1";

  // First cut: 23000 bytes arrive, only whole blocks count.
  portal_tool::Faults cut1;
  cut1.shortBody = 23000;
  portal.PushFaults(cut1);
  queue->AddRequest(&r);
  ASSERT_TRUE(RunUntilIdle());
  tagDownloadTask t = Task(0);
  EXPECT_EQ(t.state, ETask_Failed);
  int stored = t.downloadedSize;
  FreeDownloadTask(&t, 0);
  EXPECT_GT(stored, 0);
  EXPECT_LE(stored, 23000);
  EXPECT_EQ(Book(), source.substr(0, static_cast<size_t>(stored)));
  EXPECT_EQ(LastRange(), "");

  // Second cut: the server ignores the range and sends the whole body from 0, cut at 60000.
  portal_tool::Faults cut2;
  cut2.shortBody = 60000;
  cut2.ignoreRange = true;
  portal.PushFaults(cut2);
  queue->OpenTaskAt(0);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(LastRange(), "bytes=" + std::to_string(stored) + "-");
  t = Task(0);
  stored = t.downloadedSize;
  FreeDownloadTask(&t, 0);
  EXPECT_GT(stored, 23000);
  EXPECT_EQ(Book(), source.substr(0, static_cast<size_t>(stored)));

  // Third cut, a ranged answer this time, at 80000 of the whole body.
  portal_tool::Faults cut3;
  cut3.shortBody = 80000;
  portal.PushFaults(cut3);
  queue->OpenTaskAt(0);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(LastRange(), "bytes=" + std::to_string(stored) + "-");
  t = Task(0);
  stored = t.downloadedSize;
  FreeDownloadTask(&t, 0);
  EXPECT_GT(stored, 60000);
  EXPECT_EQ(Book(), source.substr(0, static_cast<size_t>(stored)));

  // The program dies at the book's next sync: blocks reached the file, their record did not.
  SetStoreStepHookForTest([](TStoreStep step, const char16_t*, const void*, int) { return step == EStore_BookSync; });
  queue->OpenTaskAt(0);
  for (int i = 0; i < 100 && Book().size() == static_cast<size_t>(stored); ++i) host::AdvanceClock(100);
  EXPECT_GT(Book().size(), static_cast<size_t>(stored));
  queue.reset();
  downloader.DestroyDownloadInstance();
  SetStoreStepHookForTest(nullptr);
  StoreRestartForTest();

  // Started again: the task waits, paused, at the offset its task file holds; the resumed request
  // goes through a redirect.
  Start();
  ASSERT_EQ(queue->Count(), 1);
  t = Task(0);
  EXPECT_EQ(t.state, ETask_Paused);
  EXPECT_EQ(t.downloadedSize, stored);
  FreeDownloadTask(&t, 0);
  portal_tool::Faults move;
  move.redirectTo = url8;
  portal.PushFaults(move);
  queue->OpenTaskAt(0);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(LastRange(), "bytes=" + std::to_string(stored) + "-");
  EXPECT_EQ(queue->Count(), 0);
  ASSERT_EQ(books.Count(), 1);
  EXPECT_TRUE(Book() == source) << Book().size();
  tagDownloadTask done{};
  ASSERT_TRUE(books.TaskAt(0, &done));
  EXPECT_EQ(done.state, ETask_Complete);
  EXPECT_EQ(done.downloadedSize, static_cast<int>(source.size()));
  FreeDownloadTask(&done, 0);
  ASSERT_FALSE(hostSide.acks.empty());
  EXPECT_EQ(hostSide.acks.back().sizeKb, static_cast<int>(source.size() / 1024));
}

TEST_F(DownloadTransferTest, ABodyThatIsNotTheAnnouncedBookFailsTheTask) {
  // The portal announced 5290 bytes. What a finished answer brought instead, and how much of it is
  // kept for a resume (a short body continues; one that cannot be the book starts over).
  const std::string book = source.substr(0, 5290);
  struct Case {
    const char* name;
    std::string body;
    bool gzip;
    bool saysGzip;  // the header alone: the body is not packed
    bool noLength;
    size_t kept;
  };
  const Case cases[] = {
      {"short, with its own length", book.substr(0, 1000), false, false, false, 1000},
      {"empty", "", false, false, false, 0},
      {"longer, without a length", source.substr(0, 6000), false, false, true, 0},
      {"packed, not inflatable", book, false, true, false, 0},
      {"packed, unpacking to another size", book.substr(0, 1000), true, false, false, 0},
  };
  Start();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "F" + std::to_string(++n);
    portal_tool::Reply reply;
    reply.body = c.body;
    reply.resultCode = -1;
    reply.gzip = c.gzip;
    reply.faults.noLength = c.noLength;
    if (c.saysGzip) reply.headers.emplace_back("Encoding-Type", "gzip");
    portal.SetReply("/files/" + id + ".kyt", reply);
    const std::u16string url = host::Utf8ToUtf16(portal.BaseUrl() + "/files/" + id + ".kyt");
    const std::u16string id16 = host::Utf8ToUtf16(id);
    tagDownloadRequest r{};
    r.size = static_cast<int>(book.size());
    r.url = url.c_str();
    r.contentID = id16.c_str();
    r.fileKind = u"application/octet-stream";
    queue->AddRequest(&r);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(books.Count(), 0);
    tagDownloadTask t = Task(0);
    EXPECT_EQ(t.state, ETask_Failed);
    EXPECT_EQ(t.downloadedSize, static_cast<int>(c.kept));
    FreeDownloadTask(&t, 0);
    std::string held;
    host::ReadWholeFile(root / ("books/" + id + ".kyt"), &held);
    EXPECT_EQ(held, c.body.substr(0, c.kept));
    ASSERT_FALSE(hostSide.acks.empty());
    EXPECT_EQ(hostSide.acks.back().isNormal, EAckReason_Failed);
  }
}

TEST_F(DownloadTransferTest, RedirectLoopsAndOtherSchemesFailTheTaskAndKeepItsBytes) {
  Start();
  const std::string url8 = portal.BaseUrl() + "/files/E1.kyt";
  const std::u16string url = host::Utf8ToUtf16(url8);
  tagDownloadRequest r{};
  r.size = static_cast<int>(source.size());
  r.url = url.c_str();
  r.contentID = u"E1";
  r.fileKind = u"application/octet-stream";
  portal_tool::Faults cut;
  cut.shortBody = 23000;
  portal.PushFaults(cut);
  queue->AddRequest(&r);
  ASSERT_TRUE(RunUntilIdle());
  tagDownloadTask t = Task(0);
  const int stored = t.downloadedSize;
  FreeDownloadTask(&t, 0);
  ASSERT_GT(stored, 0);

  // The address now answers "302, Location: itself" for ever: a few redirects, then the task fails.
  portal_tool::Reply loop;
  loop.body = source;
  loop.resultCode = -1;
  loop.faults.redirectTo = url8;
  portal.SetReply("/files/E1.kyt", loop);
  portal.ClearJournal();
  queue->OpenTaskAt(0);
  ASSERT_TRUE(RunUntilIdle());
  auto journal = portal.Journal();
  EXPECT_EQ(journal.size(), static_cast<size_t>(1 + CDownloadQueue::kMaxRedirects));
  for (const auto& e : journal) EXPECT_EQ(e.Header("Range"), "bytes=" + std::to_string(stored) + "-");
  t = Task(0);
  EXPECT_EQ(t.state, ETask_Failed);
  EXPECT_EQ(t.downloadedSize, stored);
  FreeDownloadTask(&t, 0);
  EXPECT_EQ(Book(), source.substr(0, static_cast<size_t>(stored)));

  // A redirect to a local file is never followed.
  loop.faults = portal_tool::Faults();
  portal.SetReply("/files/E1.kyt", loop);
  portal_tool::Faults local;
  local.redirectTo = "file:///etc/passwd";
  portal.PushFaults(local);
  portal.ClearJournal();
  queue->OpenTaskAt(0);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(portal.Journal().size(), 1u);
  t = Task(0);
  EXPECT_EQ(t.state, ETask_Failed);
  EXPECT_EQ(t.downloadedSize, stored);
  FreeDownloadTask(&t, 0);

  // The next start finishes the book from the bytes kept.
  queue->OpenTaskAt(0);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(LastRange(), "bytes=" + std::to_string(stored) + "-");
  EXPECT_EQ(books.Count(), 1);
  EXPECT_TRUE(Book() == source);
}

TEST_F(DownloadTransferTest, ACrashDuringATaskFileRewriteLosesNoTask) {
  // A rewrite leaves a temporary file beside the task file until its rename; a crash before the
  // rename leaves the old task file whole.
  Start();
  tagDownloadRequest r{};
  r.size = 10;
  r.url = u"http://127.0.0.1:1/none";
  r.contentID = u"E2";
  r.fileKind = u".rm";
  queue->AddRequest(&r);
  queue.reset();
  downloader.DestroyDownloadInstance();
  std::string ifo = root / "Lectoria/downcatch/E2.ifo";
  std::string before;
  ASSERT_TRUE(host::ReadWholeFile(ifo, &before));
  // The half-written temporary file of an interrupted rewrite.
  std::string partial = before.substr(0, before.size() / 2);
  {
    FILE* f = fopen((ifo + ".~99.0").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(partial.data(), 1, partial.size(), f);
    fclose(f);
  }
  Start();
  EXPECT_EQ(queue->Count(), 1);
}

}  // namespace
