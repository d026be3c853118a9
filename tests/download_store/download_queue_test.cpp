// The download queue against a scripted downloader: block writes, task files, start order, pause,
// delete, failures and acknowledgements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/paths.h"
#include "host/queue.h"
#include "download_store/download_queue.h"
#include "platform/pal.h"
#include "support/temp_device_root.h"

namespace {

const char16_t* kData = u"\\Lectoria";

// The URL is copied into a string, so a recorded request can still be checked after the caller's
// buffer is gone.
struct Request {
  std::u16string url;
  int range;
};

// Transfers no bytes: it records what the queue asks for, and the tests play the engine by calling
// OnDownloadEvent themselves. CancelDownload is the one call that raises an event on its own.
class FakeDownload : public IDownload {
 public:
  int InitDownload(IDownLoadObserver::TConnectType, int) override { return 0; }
  int AddNewDownload(const char16_t* url, IDownLoadObserver::TDownloadType, IDownLoadObserver::TDownloadMethod,
                     const char16_t*, const char16_t*, const uint8_t*, int, int rangeStart) override {
    requests.push_back({url, rangeStart});
    return 1;
  }
  // Event 15 reaches the observer before this returns, so a queue that cancels has its own
  // OnDownloadEvent entered in the middle of that call.
  int CancelDownload() override {
    ++cancels;
    if (observer) observer->OnDownloadEvent(15, nullptr, 0, 2, 0);
    return 0;
  }
  int CloseDownload() override { return 0; }
  int GetStatusCode() override { return status; }
  // The strict comparison leaves room for the terminator: u"gzip" needs a length of at least 5.
  // With no value set, or too small a buffer, the buffer is left untouched.
  void GetHeaderInfo(THeaderField field, char16_t* buffer, int length) override {
    std::u16string v = field == EHeader_Location ? location : field == EHeader_EncodingType ? encoding : u"";
    if (!v.empty() && static_cast<int>(v.size()) < length) std::copy(v.begin(), v.end() + 1, buffer);
  }
  void SetObserver(IDownLoadObserver* o, int) override { observer = o; }
  void SetCallbackFunction(DownloadCallback) override {}
  IDownLoadObserver::TConnectType GetConnectType() override { return IDownLoadObserver::EConnect_Direct; }
  const char16_t* GetLastUrl() override { return nullptr; }
  void SetDataHasError(int) override { ++dataErrors; }
  void SetUseMultiThread(int) override {}

  IDownLoadObserver* observer = nullptr;
  std::vector<Request> requests;
  int cancels = 0;
  int dataErrors = 0;
  int status = 200;
  std::u16string location;
  std::u16string encoding;
};

class RecordingHost : public IDownloadListHost {
 public:
  // Keeps "title/text" and drops the last two arguments, so a test compares one string per
  // message.
  void ShowTaskMessage(const char16_t* title, const char16_t* text, const char16_t*, const char16_t*) override {
    messages.push_back(std::u16string(title) + u"/" + text);
  }
  void HideTaskMessage() override {}
  void SendDownloadAck(const tagDownloadAck& ack) override { acks.push_back(ack); }
  void RequestRefresh(int) override {}
  int GetStorageLocation() override { return 1; }
  int IsLoggedIn() override { return 1; }
  // Packs the call into "id:kind:code", for example "A1:1:96". The kind must be a single digit,
  // and a code other than 96 is recorded as 97.
  void OpenDownloadedContent(const tagDownloadTask& task, int kind, int whatCode) override {
    opened.push_back(std::u16string(task.contentID) + u":" + char16_t(u'0' + kind) + u":" + (whatCode == 96 ? u"96" : u"97"));
  }
  void ShowDownloadedBooks(int index) override { shownBooks.push_back(index); }
  void OpenStorageSettings() override {}
  void GoBack() override {}
  void SetQueueButtons(int s, int p) override { buttons = {s, p}; }

  std::vector<std::u16string> messages;
  std::vector<tagDownloadAck> acks;
  std::vector<std::u16string> opened;
  std::vector<int> shownBooks;
  // Starts at a pair no test expects, so a matching pair proves that SetQueueButtons was called.
  std::pair<int, int> buttons{-1, -1};
};

// Replaces the free space lookup, so that the tests do not depend on the disk they run on. The
// default of 2^40 bytes leaves room for each book here; a test lowers it to provoke a full device.
class TestQueue : public CDownloadQueue {
 public:
  using CDownloadQueue::CDownloadQueue;
  int64_t freeSpace = int64_t(1) << 40;

 protected:
  int64_t FreeSpaceFor(const char16_t*, int* onCard) override {
    *onCard = 0;
    return freeSpace;
  }
};

// The request only borrows id and kind, so both must outlive it; string literals do. An id
// starting with 'A' gets a URL of its own and other ids share one, which is how a test tells whose
// transfer was started.
tagDownloadRequest MakeRequest(const char16_t* id, int size, const char16_t* kind = u"application/octet-stream") {
  tagDownloadRequest r{};
  r.tabKey = 2;
  r.size = size;
  r.url = id[0] == u'A' ? u"http://portal/files/A" : u"http://portal/files/other";
  r.contentName = u"名";
  r.contentID = id;
  r.fileKind = kind;
  r.transactionId = u"TX";
  r.subTab = 1;
  return r;
}

// The letters repeat every 26 bytes, and `from` continues the sequence in a later chunk:
// Pattern(10240, 10240) begins at 10240 % 26 = 22, the letter 'w'. A lost, doubled or shifted
// piece therefore shows in a comparison, unless the shift is a multiple of 26.
std::string Pattern(int n, int from = 0) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (from + i) % 26));
  return s;
}

class QueueTest : public ::testing::Test {
 protected:
  // The data folder is created before the queue that works in it, and the queue is registered as
  // observer before Open, so an event raised by a cancel would already find it.
  void SetUp() override {
    PalCreateFolder(kData);
    queue.reset(new TestQueue(kData, &host, &dl));
    dl.SetObserver(queue.get(), 0);
    queue->Open(nullptr);
  }
  // The queue goes while the downloader and the host it points to still exist.
  void TearDown() override {
    queue.reset();
  }
  // The status is set first because the queue asks for it while it handles the headers event; a
  // 404 fails the task right there.
  void Headers(int length, int status = 200) {
    dl.status = status;
    queue->OnDownloadEvent(6, nullptr, 0, 2, length);
  }
  // The bytes are lent for this call only. Tests pass temporaries such as body.substr(0, 4000), so
  // whatever the queue buffers it must have copied before it returns.
  void Data(const std::string& bytes) {
    queue->OnDownloadEvent(10, const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 2, 0);
  }
  std::string BookFile(const std::string& id) {
    std::string out;
    host::ReadWholeFile(root / ("books/" + id + ".kyt"), &out);
    return out;
  }
  // Reads the record from the disk, not from the queue's memory, so it shows what a restart would
  // find. Returns null without a file; the caller frees the result with FreeDownloadTask(t, 1),
  // whereas a local struct filled by TaskAt is freed with 0.
  tagDownloadTask* StoredTask(const std::string& id) {
    std::string bytes;
    if (!host::ReadWholeFile(root / ("Lectoria/downcatch/" + id + ".ifo"), &bytes)) return nullptr;
    return ParseTaskFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  // Gives -1 when there is no record, to keep that apart from a record of 0 bytes.
  int StoredSize(const std::string& id) {
    tagDownloadTask* t = StoredTask(id);
    int n = t ? t->downloadedSize : -1;
    FreeDownloadTask(t, 1);
    return n;
  }
  int State(int i) {
    tagDownloadTask t;
    if (!queue->TaskAt(i, &t)) return -1;
    int s = t.state;
    FreeDownloadTask(&t, 0);
    return s;
  }

  testsupport::TempDeviceRoot root;
  FakeDownload dl;
  RecordingHost host;
  // A second list over the same data folder. The queue is not handed a pointer to it, yet finished
  // tasks must turn up here.
  CDownloadedBooksList books{kData, &host};
  std::unique_ptr<TestQueue> queue;
};

TEST_F(QueueTest, WritesWholeBlocksAndRecordsThemAtCheckpoints) {
  tagDownloadRequest r = MakeRequest(u"A1", 25000);
  // With this limit the 12000 bytes of the first write stay unrecorded, and the second write, at
  // 24000, passes it.
  queue->SetCheckpointBytes(20000);
  queue->AddRequest(&r);
  ASSERT_EQ(dl.requests.size(), 1u);
  EXPECT_EQ(dl.requests[0].url, u"http://portal/files/A");
  EXPECT_EQ(dl.requests[0].range, 0);
  EXPECT_EQ(StoredSize("A1"), 0);
  Headers(25000);
  std::string body = Pattern(25000);
  Data(body.substr(0, 4000));
  Data(body.substr(4000, 4000));
  EXPECT_EQ(BookFile("A1").size(), 0u);  // still buffered
  Data(body.substr(8000, 4000));         // passes one block: buffer and chunk go out together
  EXPECT_EQ(BookFile("A1"), body.substr(0, 12000));
  // The row's progress follows every block; the task file only what a checkpoint put on the disk.
  tagDownloadTask shown;
  ASSERT_TRUE(queue->TaskAt(0, &shown));
  EXPECT_EQ(shown.downloadedSize, 12000);
  FreeDownloadTask(&shown, 0);
  EXPECT_EQ(StoredSize("A1"), 0);
  Data(body.substr(12000, 12000));
  EXPECT_EQ(StoredSize("A1"), 24000);
  Data(body.substr(24000));  // reaches the total: the short tail goes out at once
  EXPECT_EQ(BookFile("A1"), body);
  // Only 1000 bytes followed the last checkpoint, so the record stays at 24000 until the
  // completion event stores the finished task.
  EXPECT_EQ(StoredSize("A1"), 24000);
  queue->OnDownloadEvent(13, nullptr, 0, 2, 0);
  EXPECT_EQ(queue->Count(), 0);
  ASSERT_EQ(books.Count(), 1);
  tagDownloadTask* stored = StoredTask("A1");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->state, ETask_Complete);
  // Completion replaces the requested kind with an extension. This body starts with "abcd"; one
  // that starts with "xkyt" becomes .rm in the gzip test below.
  EXPECT_EQ(std::u16string(stored->fileKind), u".qx");
  FreeDownloadTask(stored, 1);
  ASSERT_EQ(host.acks.size(), 1u);
  // 25000 / 1024 is 24.4, and the fraction is dropped.
  EXPECT_EQ(host.acks[0].sizeKb, 24);
  EXPECT_EQ(host.acks[0].chapterId, u"-1");
  EXPECT_EQ(host.acks[0].transactionId, u"TX");
  EXPECT_EQ(host.shownBooks, std::vector<int>{0});
  // A second request for the finished book makes no task and shows it.
  queue->AddRequest(&r);
  EXPECT_EQ(queue->Count(), 0);
  EXPECT_EQ(host.shownBooks.back(), 0);
  EXPECT_EQ(dl.requests.size(), 1u);
}

TEST_F(QueueTest, CutTransferDropsTheBufferAndResumesFromTheRecordedOffset) {
  tagDownloadRequest r = MakeRequest(u"A1", 30000);
  queue->AddRequest(&r);
  Headers(30000);
  std::string body = Pattern(30000);
  Data(body.substr(0, 11000));
  Data(body.substr(11000, 3000));  // buffered, never counted
  queue->OnDownloadEvent(11, nullptr, 0, 2, 0);
  EXPECT_EQ(State(0), ETask_Failed);
  // 11000 bytes exceed one block and were written at once. The 3000 after them sat in the buffer,
  // so the record says 11000 and not 14000.
  EXPECT_EQ(StoredSize("A1"), 11000);
  ASSERT_EQ(host.acks.size(), 1u);
  EXPECT_EQ(host.acks[0].isNormal, EAckReason_Failed);
  // 11000 / 1024 gives 10; counting the dropped buffer would have given 13.
  EXPECT_EQ(host.acks[0].sizeKb, 10);
  // Bytes past the recorded offset (a crash between append and task file) are cut at the restart.
  PalAppendFile(u"\\books\\A1.kyt", "junk", 4);
  queue->OpenTaskAt(0);
  ASSERT_EQ(dl.requests.size(), 2u);
  EXPECT_EQ(dl.requests[1].range, 11000);
  EXPECT_EQ(BookFile("A1").size(), 11000u);
  // The server ignores the range: the file starts again instead of growing.
  Headers(30000, 200);
  // A status of 200 means the whole body is sent again. Appending it to the 11000 bytes kept would
  // leave a file of 41000.
  Data(body.substr(0, 30000));
  dl.status = 200;
  queue->OnDownloadEvent(13, nullptr, 0, 2, 0);
  EXPECT_EQ(BookFile("A1"), body);
  EXPECT_EQ(books.Count(), 1);
}

TEST_F(QueueTest, TailBelowOneBlockIsWrittenAtCompletion) {
  // A packed body without a length is shorter than the stated size: its tail never fills a block
  // nor reaches the total, and still reaches the file before the book is unpacked.
  static const unsigned char gz[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xab, 0xc8, 0xae, 0x2c,
                                     0x49, 0xa4, 0x31, 0x00, 0x00, 0x99, 0x75, 0x32, 0xb7, 0x64, 0x00, 0x00, 0x00};
  tagDownloadRequest r = MakeRequest(u"A1", 100);
  queue->AddRequest(&r);
  dl.encoding = u"gzip";
  Headers(0);
  Data(std::string(reinterpret_cast<const char*>(gz), sizeof gz));
  // 27 bytes are below both the block size and the stated 100, so neither rule has written them
  // yet.
  EXPECT_EQ(BookFile("A1").size(), 0u);
  queue->OnDownloadEvent(13, nullptr, 0, 2, 0);
  EXPECT_EQ(BookFile("A1"), "xkyt" + std::string(96, 'a'));
  tagDownloadTask t;
  ASSERT_TRUE(books.TaskAt(0, &t));
  // The size is that of the unpacked book, 4 + 96 bytes, not the 27 received.
  EXPECT_EQ(t.downloadedSize, 100);
  FreeDownloadTask(&t, 0);
}

TEST_F(QueueTest, StartOrderPauseSwitchAndButtons) {
  tagDownloadRequest a = MakeRequest(u"A1", 100000), b = MakeRequest(u"B1", 100), c = MakeRequest(u"C1", 100);
  queue->AddRequest(&a);
  // Over this test the first flag is 1 once a paused task can be resumed and the second is 1 while
  // a transfer runs: (0, 1) here, (1, 1) with A paused and B running, (1, 0) with all paused.
  EXPECT_EQ(host.buttons, std::make_pair(0, 1));
  queue->AddRequest(&b);
  queue->AddRequest(&c);
  EXPECT_EQ(dl.requests.size(), 1u);
  EXPECT_EQ(State(0), ETask_Waiting);  // C
  EXPECT_EQ(State(1), ETask_Waiting);  // B
  // New tasks go to the top of the list, so A, added first, has moved down to index 2.
  EXPECT_EQ(queue->RunningIndex(), 2);
  Headers(100000);
  Data(Pattern(5000));
  // A tap on the running task pauses it; the buffered bytes are flushed and counted.
  queue->OpenTaskAt(2);
  EXPECT_EQ(dl.cancels, 1);
  EXPECT_EQ(State(2), ETask_Paused);
  // 5000 bytes are less than a block, but a pause writes and records them, unlike the failed
  // transfer above, which drops its buffer.
  EXPECT_EQ(StoredSize("A1"), 5000);
  EXPECT_EQ(BookFile("A1"), Pattern(5000));
  // The task that waited longest (B) starts next.
  ASSERT_EQ(dl.requests.size(), 2u);
  EXPECT_EQ(dl.requests[1].url, u"http://portal/files/other");
  EXPECT_EQ(queue->RunningIndex(), 1);
  EXPECT_EQ(host.buttons, std::make_pair(1, 1));
  // A tap on another task switches: the running one waits again.
  queue->OpenTaskAt(2);
  // B was displaced by the switch, not paused by the user, so it keeps its claim to a later turn.
  EXPECT_EQ(State(1), ETask_Waiting);
  EXPECT_EQ(queue->RunningIndex(), 2);
  EXPECT_EQ(dl.requests.back().range, 5000);
  queue->PauseOrResumeAll(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(State(i), ETask_Paused);
  EXPECT_EQ(host.buttons, std::make_pair(1, 0));
  // After a restart every unfinished task is paused; resuming all starts the top one.
  dl.SetObserver(nullptr, 0);
  // reset() builds the new queue before it destroys the old one. The observer was cleared first so
  // that a cancel in between cannot call into the queue being replaced.
  queue.reset(new TestQueue(kData, &host, &dl));
  dl.SetObserver(queue.get(), 0);
  queue->Open(nullptr);
  EXPECT_EQ(queue->Count(), 3);
  size_t before = dl.requests.size();
  queue->PauseOrResumeAll(0);
  EXPECT_EQ(dl.requests.size(), before + 1);
  EXPECT_EQ(State(0), ETask_Downloading);
  EXPECT_EQ(State(1), ETask_Waiting);
  EXPECT_EQ(State(2), ETask_Waiting);
}

TEST_F(QueueTest, DeleteAsksFirstAndAcknowledgesOnlyUnfinishedSingleTasks) {
  tagDownloadRequest a = MakeRequest(u"A1", 100000), b = MakeRequest(u"B1", 100);
  queue->AddRequest(&a);
  queue->AddRequest(&b);
  Headers(100000);
  Data(Pattern(2000));
  tagDownloadTask running;
  ASSERT_TRUE(queue->TaskAt(1, &running));
  FreeDownloadTask(&running, 0);
  queue->Select(1);
  queue->AskDelete(nullptr);
  EXPECT_EQ(host.messages.back(), u"掌上书苑/确定删除?");
  // Command 1 declines and must leave the task, its files and the acknowledgements alone; the
  // selection is made afresh before asking again.
  queue->OnCommand(1);  // "取消"
  EXPECT_EQ(queue->Count(), 2);
  EXPECT_TRUE(host.acks.empty());
  queue->Select(1);
  queue->AskDelete(nullptr);
  queue->OnCommand(0);
  EXPECT_EQ(queue->Count(), 1);
  EXPECT_FALSE(PalPathExists(u"\\books\\A1.kyt"));
  EXPECT_FALSE(PalPathExists(u"\\Lectoria\\downcatch\\A1.ifo"));
  ASSERT_EQ(host.acks.size(), 1u);
  EXPECT_EQ(host.acks[0].contentId, u"A1");
  EXPECT_EQ(host.acks[0].sizeKb, 1);  // the flushed 2000 bytes
  // The next waiting task started.
  EXPECT_EQ(dl.requests.back().url, u"http://portal/files/other");
  queue->AskDeleteAll();
  queue->OnCommand(0);
  EXPECT_EQ(queue->Count(), 0);
  // Still the one acknowledgement from A1: deleting all tasks sends none for B1, although it was
  // unfinished.
  EXPECT_EQ(host.acks.size(), 1u);
  EXPECT_FALSE(PalPathExists(u"\\books\\B1.kyt"));
  EXPECT_EQ(host.buttons, std::make_pair(0, 0));
}

TEST_F(QueueTest, NoRoomFailsWithTwoAcknowledgements) {
  tagDownloadRequest a = MakeRequest(u"A1", 100);
  queue->AddRequest(&a);
  // The room shrinks only after the task was accepted, so it is the check at the headers, 100
  // bytes against 50, that fails.
  queue->freeSpace = 50;
  Headers(100);
  EXPECT_EQ(State(0), ETask_Failed);
  EXPECT_EQ(dl.dataErrors, 1);
  EXPECT_EQ(host.messages.back(), u"信息/存储空间不足");
  // One failure gives two acknowledgements in a fixed order, the general one and then the reason.
  ASSERT_EQ(host.acks.size(), 2u);
  EXPECT_EQ(host.acks[0].isNormal, EAckReason_Failed);
  EXPECT_EQ(host.acks[1].isNormal, EAckReason_PhoneFull);
}

TEST_F(QueueTest, RedirectContinuesAtTheStoredOffsetAndErrorsFail) {
  tagDownloadRequest a = MakeRequest(u"A1", 30000);
  queue->AddRequest(&a);
  Headers(30000);
  Data(Pattern(11000));
  dl.status = 302;
  dl.location = u"http://mirror/A";
  // Event 13 ends the redirect's own answer. With status 302 it must not complete the book, but
  // start a new request for the location.
  queue->OnDownloadEvent(13, nullptr, 0, 2, 0);
  ASSERT_EQ(dl.requests.size(), 2u);
  EXPECT_EQ(dl.requests[1].url, u"http://mirror/A");
  EXPECT_EQ(dl.requests[1].range, 11000);
  // A status of 400 or more at the headers fails the task; the engine's error event fails it again.
  Headers(19000, 404);
  EXPECT_EQ(State(0), ETask_Failed);
  queue->OnDownloadEvent(11, nullptr, 0, 2, 0);
  EXPECT_EQ(host.acks.size(), 2u);
  EXPECT_EQ(queue->IsRunning(), 0);
  // Ids that would leave the books folder make no task.
  tagDownloadRequest bad = MakeRequest(u"..", 10);
  queue->AddRequest(&bad);
  // The id becomes a file name under the books folder, so ".." is refused; the one task left is
  // the failed A1.
  EXPECT_EQ(queue->Count(), 1);
  EXPECT_EQ(host.messages.back(), u"错误/手机无存储卡");
}

TEST_F(QueueTest, GzipBodyIsInflatedAndTypedByItsMagic) {
  // "xkyt" + 20 'a', gzip-compressed.
  static const unsigned char gz[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xab, 0xc8,
                                     0xae, 0x2c, 0x49, 0xc4, 0x02, 0x00, 0x67, 0x35, 0x1d, 0xf1, 0x18, 0x00,
                                     0x00, 0x00};
  tagDownloadRequest a = MakeRequest(u"A1", 24);
  queue->AddRequest(&a);
  // Upper case here and lower case in the test above: the encoding is matched either way.
  dl.encoding = u"GZIP";
  Headers(sizeof gz);
  Data(std::string(reinterpret_cast<const char*>(gz), sizeof gz));
  queue->OnDownloadEvent(13, nullptr, 0, 2, 0);
  EXPECT_EQ(BookFile("A1"), "xkyt" + std::string(20, 'a'));
  tagDownloadTask t;
  ASSERT_TRUE(books.TaskAt(0, &t));
  EXPECT_EQ(std::u16string(t.fileKind), u".rm");
  FreeDownloadTask(&t, 0);
  books.OpenTaskAt(0);
  EXPECT_EQ(host.opened, std::vector<std::u16string>{u"A1:1:96"});
}

}  // namespace

namespace {

TEST_F(QueueTest, ASlowTransferIsCheckpointedAfterAFewSeconds) {
  // Time now moves only through AdvanceClock. The checks below are EXPECTs, which carry on after a
  // failure, so the real clock is still restored at the end.
  host::UseVirtualClock();
  tagDownloadRequest r = MakeRequest(u"A1", 100000);
  queue->AddRequest(&r);
  Headers(100000);
  Data(Pattern(10240));
  // Exactly one block, so it is written, but neither the byte limit nor the time limit for a
  // checkpoint has been reached.
  EXPECT_EQ(StoredSize("A1"), 0);
  host::AdvanceClock(CDownloadQueue::kCheckpointMs);
  Data(Pattern(10240, 10240));
  // The block that arrives after the interval brings the checkpoint, which covers both blocks: 2 *
  // 10240.
  EXPECT_EQ(StoredSize("A1"), 20480);
  host::UseRealClock();
}

TEST_F(QueueTest, TheRateIsKnownOnlyAfterASecondOfTheTransfer) {
  host::UseVirtualClock();
  tagDownloadRequest r = MakeRequest(u"A1", 100000);
  queue->AddRequest(&r);
  EXPECT_EQ(queue->Speed(), CDownloadQueue::kSpeedUnknown);
  Headers(100000);
  // A first chunk a moment after the headers would read as a huge rate: none is given yet.
  host::AdvanceClock(3);
  Data(Pattern(5000));
  // 5000 bytes in 3 ms would read as about 1627 KB per second.
  EXPECT_EQ(queue->Speed(), CDownloadQueue::kSpeedUnknown);
  host::AdvanceClock(1997);
  Data(Pattern(5240));
  // Both chunks, 5000 + 5240 bytes, over the 3 + 1997 ms since the headers: 5 KB per second.
  EXPECT_EQ(queue->Speed(), 10240 * 1000 / 2000 / 1024);
  host::UseRealClock();
}

}  // namespace
