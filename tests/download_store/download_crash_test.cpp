// One whole download against the local portal, stopped dead in turn at every write, sync, rename and
// deletion the store makes of the book file and the task file (a block half written when the stop
// falls on an append, the half-written temporary file of a whole-file write left beside its file),
// then started again: the task list is whole, no stray file is left, the resume asks for exactly the
// bytes the book lacks, and the finished book is byte for byte what the portal served. Each stop is
// run once as a crash of the program and once as a power cut (the book loses what never reached the
// disk), for a plain book, a gzip-encoded one, and a gzip-encoded one from a server whose answer to
// a resume past the last byte (416) does not say the body is packed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "downloader/access_point.h"
#include "downloader/downloader.h"
#include "downloader/downloader_settings.h"
#include "download_store/download_queue.h"
#include "download_store/store_files.h"
#include "host/connection.h"
#include "host/paths.h"
#include "host/queue.h"
#include "host/text.h"
#include "platform/pal.h"
#include "support/quiet_download_host.h"
#include "support/temp_device_root.h"
#include "support/transfer_host.h"
#include "tools/portal/local_portal.h"

namespace {

const char16_t* kData = u"\\Lectoria";

using QuietHost = QuietDownloadHost;

struct Outcome {
  bool stopped = false;  // the stop fell inside this run
  int steps = 0;
};

class DownloadCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTransferHost();
    window = host::CreateWindow([](host::Window*, uint32_t, host::WPARAM, host::LPARAM) -> intptr_t { return 0; });
    ASSERT_GT(portal.Start(), 0);
    // Bytes that do not pack, so that the gzip body spans several blocks as well: 3.5 blocks.
    uint32_t x = 12345;
    for (int i = 0; i < 35840; ++i) {
      x = x * 1103515245u + 12345u;
      source.push_back(static_cast<char>(x >> 23));
    }
    portal_tool::Reply plain;
    plain.body = source;
    plain.resultCode = -1;
    portal.SetReply("/files/K1.kyt", plain);
    portal_tool::Reply packed = plain;
    packed.gzip = true;
    portal.SetReply("/files/K2.kyt", packed);
    packed.bareRangeError = true;
    portal.SetReply("/files/K3.kyt", packed);
  }
  void TearDown() override {
    SetStoreStepHookForTest(nullptr);
    StoreRestartForTest();
    Stop();
    portal.Stop();
    host::ResetMessageQueue();
    host::UseRealClock();
  }
  void Stop() {
    queue.reset();
    books.reset();
    downloader.DestroyDownloadInstance();
  }
  // A fresh program: the queue with its downloader and the downloaded books, both shown once.
  void Start() {
    Stop();
    books.reset(new CDownloadedBooksList(kData, &hostSide));
    queue.reset(new CDownloadQueue(kData, &hostSide, nullptr));
    // Checkpoints every other block, so that some stops fall between them.
    queue->SetCheckpointBytes(2 * CDownloadQueue::kWriteBlock);
    ASSERT_EQ(downloader.CreateDownloadInstance(window, 108, queue.get()), 1);
    queue->SetSession(&downloader);
    queue->Open(nullptr);
    books->Open(nullptr);
  }
  // Runs the transfer until it ends or the program stops.
  void Run() {
    for (int t = 0; t < 30000 && !StoreStopped() && queue->IsRunning(); t += 50) host::AdvanceClock(50);
  }
  tagDownloadRequest Request(const std::u16string& url, const char16_t* id) {
    tagDownloadRequest r{};
    r.size = static_cast<int>(source.size());
    r.url = url.c_str();
    r.contentID = id;
    r.contentName = u"书";
    r.fileKind = u"application/octet-stream";
    r.transactionId = u"TX";
    return r;
  }
  std::string Read(const std::string& relative) {
    std::string out;
    host::ReadWholeFile(root / relative, &out);
    return out;
  }
  // The names in a folder of the device root, sorted.
  std::vector<std::string> Names(const std::string& relative) {
    std::vector<std::string> names;
    if (DIR* d = opendir((root / relative).c_str())) {
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Exists(const std::string& relative) {
    std::string device = "\\" + relative;
    for (char& c : device) c = c == '/' ? '\\' : c;
    return PalPathExists(host::Utf8ToUtf16(device).c_str()) != 0;
  }

  // One run stopped at step `stopAt` (0: never), restarted and finished.
  Outcome RunStoppedAt(const std::string& id, int stopAt, bool powerCut) {
    Outcome out;
    const std::string book = "books/" + id + ".kyt";
    const std::string ifo = "Lectoria/downcatch/" + id + ".ifo";
    const std::u16string bookPath = host::Utf8ToUtf16("\\books\\" + id + ".kyt");
    PalDeletePath(u"\\books", 1);
    PalDeletePath(u"\\Lectoria", 1);
    PalCreateFolder(kData);
    StoreRestartForTest();
    int64_t synced = 0;
    SetStoreStepHookForTest([&](TStoreStep step, const char16_t* path, const void* data, int size) {
      if (++out.steps == stopAt) {
        // A stop in the middle of an append leaves half of the block; one inside a whole-file
        // write leaves its temporary file, half written, beside the file.
        if (step == EStore_BookAppend && size > 1) PalAppendFile(path, data, size / 2);
        if (step == EStore_BookCreate || step == EStore_BookWrite || step == EStore_TaskWrite) {
          const std::u16string earlier = host::Utf8ToUtf16(".~" + std::to_string(getpid() + 1) + ".0");
          PalAppendFile((std::u16string(path) + earlier).c_str(), data ? data : "x", size > 1 ? size / 2 : 1);
        }
        return true;
      }
      // What the disk holds of the book once a step is done.
      bool onBook = path == bookPath;
      if (onBook && step == EStore_BookSync) synced = PalGetFileSize(path);
      if (onBook && step == EStore_BookCreate) synced = 0;
      if (onBook && step == EStore_BookTruncate && size < synced) synced = size;
      // The unpacked book replaces the download whole, on the disk before its rename.
      if (onBook && step == EStore_BookRename) synced = int64_t(1) << 40;
      return false;
    });
    Start();
    const std::string url8 = portal.BaseUrl() + "/files/" + id + ".kyt";
    const std::u16string url = host::Utf8ToUtf16(url8);
    const std::u16string id16 = host::Utf8ToUtf16(id);
    tagDownloadRequest r = Request(url, id16.c_str());
    queue->AddRequest(&r);
    Run();
    out.stopped = StoreStopped();
    SetStoreStepHookForTest(nullptr);
    if (!out.stopped) {
      EXPECT_EQ(Read(book), source);
      return out;
    }
    Stop();
    if (powerCut && static_cast<int64_t>(Read(book).size()) > synced) PalTruncateFile(bookPath.c_str(), synced);
    StoreRestartForTest();

    SCOPED_TRACE("stopped at step " + std::to_string(stopAt) + (powerCut ? ", power cut" : ""));
    Start();
    // Loading the tasks left nothing but the task's own files.
    for (const std::string& name : Names("books")) EXPECT_EQ(name, id + ".kyt");
    for (const std::string& name : Names("Lectoria/downcatch")) EXPECT_EQ(name, id + ".ifo");
    const int tasks = queue->Count() + books->Count();
    EXPECT_LE(tasks, 1);
    portal.ClearJournal();
    if (tasks == 0) {
      // Stopped before the task's first record: the user asks again.
      queue->AddRequest(&r);
    } else if (queue->Count() == 1) {
      tagDownloadTask t{};
      EXPECT_TRUE(queue->TaskAt(0, &t));
      EXPECT_EQ(t.state, ETask_Paused);
      int recorded = t.downloadedSize;
      FreeDownloadTask(&t, 0);
      const std::string held = Read(book);
      // The resume starts where the book file and its record agree, and what is kept is right.
      // Bytes reach the disk before their record: even a power cut leaves no record past the book.
      EXPECT_GE(held.size(), static_cast<size_t>(recorded));
      const size_t expect = std::min(held.size(), static_cast<size_t>(recorded));
      if (id == "K1") {
        EXPECT_EQ(held.substr(0, expect), source.substr(0, expect));
      }
      queue->OpenTaskAt(0);
      Run();
      auto journal = portal.Journal();
      EXPECT_FALSE(journal.empty());
      if (!journal.empty()) {
        EXPECT_EQ(journal[0].Header("Range"), expect > 0 ? "bytes=" + std::to_string(expect) + "-" : "");
      }
    }
    Run();
    EXPECT_EQ(queue->Count(), 0);
    EXPECT_EQ(books->Count(), 1);
    tagDownloadTask done{};
    if (books->TaskAt(0, &done)) {
      EXPECT_EQ(done.state, ETask_Complete);
      EXPECT_EQ(done.downloadedSize, static_cast<int>(source.size()));
      FreeDownloadTask(&done, 0);
    }
    EXPECT_TRUE(Read(book) == source) << Read(book).size();
    EXPECT_EQ(Names("books"), std::vector<std::string>{id + ".kyt"});
    EXPECT_EQ(Names("Lectoria/downcatch"), std::vector<std::string>{id + ".ifo"});
    return out;
  }

  void EveryStop(const std::string& id) {
    int total = RunStoppedAt(id, 0, false).steps;
    ASSERT_GT(total, 10);
    for (int k = 1; k <= total; ++k) {
      for (bool cut : {false, true}) {
        Outcome o = RunStoppedAt(id, k, cut);
        EXPECT_TRUE(o.stopped) << k;
        if (HasFailure()) return;
      }
    }
  }

  testsupport::TempDeviceRoot root;
  host::Window* window = nullptr;
  portal_tool::LocalPortal portal;
  std::string source;
  QuietHost hostSide;
  CDownloader downloader;
  std::unique_ptr<CDownloadedBooksList> books;
  std::unique_ptr<CDownloadQueue> queue;
};

TEST_F(DownloadCrashTest, APlainBookSurvivesAStopAtEveryStep) { EveryStop("K1"); }

TEST_F(DownloadCrashTest, AGzipBookSurvivesAStopAtEveryStep) { EveryStop("K2"); }

TEST_F(DownloadCrashTest, AGzipBookSurvivesAStopAtEveryStepWhenTheResumeAnswerDoesNotSayPacked) {
  EveryStop("K3");
}

TEST_F(DownloadCrashTest, AResumePastTheLastByteCompletesTheTask) {
  // The state a stop between the last block's record and the completion leaves: every byte is
  // there, the task still says downloading. The portal answers the resume with 416 and no body.
  PalCreateFolder(kData);
  Start();
  const std::u16string url = host::Utf8ToUtf16(portal.BaseUrl() + "/files/K1.kyt");
  tagDownloadRequest r = Request(url, u"K1");
  // The second task file write after the last byte is the completion's: the first records the block.
  int whole = 0;
  SetStoreStepHookForTest([&](TStoreStep step, const char16_t*, const void*, int) {
    return step == EStore_TaskWrite &&
           PalGetFileSize(u"\\books\\K1.kyt") == static_cast<int64_t>(source.size()) && ++whole == 2;
  });
  queue->AddRequest(&r);
  Run();
  ASSERT_TRUE(StoreStopped());
  SetStoreStepHookForTest(nullptr);
  Stop();
  StoreRestartForTest();
  Start();
  ASSERT_EQ(queue->Count(), 1);
  tagDownloadTask t{};
  ASSERT_TRUE(queue->TaskAt(0, &t));
  EXPECT_EQ(t.downloadedSize, static_cast<int>(source.size()));
  FreeDownloadTask(&t, 0);
  portal.ClearJournal();
  queue->OpenTaskAt(0);
  Run();
  auto journal = portal.Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].Header("Range"), "bytes=" + std::to_string(source.size()) + "-");
  EXPECT_EQ(queue->Count(), 0);
  ASSERT_EQ(books->Count(), 1);
  EXPECT_TRUE(Read("books/K1.kyt") == source);
}

}  // namespace
