// The task file: its exact bytes, what reads back, and which files are refused.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "download_store/download_task.h"
#include "support/temp_device_root.h"

namespace {

// Checks the task record in both directions: fields are built into bytes, then compared with a
// literal or parsed back and read field by field. Expected text is written as UTF-16 literals,
// which Utf16 lays out low byte first by shifting, so the result does not depend on the machine's
// byte order. Other tests cover how many lines a file may have, the id and kind chosen for a book,
// and the free space of a separately mounted folder.
std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Frees the task when the test body ends, also when a failed ASSERT returns early. Never copy a
// holder: both destructors would free the same pointer.
struct TaskHolder {
  tagDownloadTask* t = NewDownloadTask();
  ~TaskHolder() { FreeDownloadTask(t, 1); }
};

TEST(TaskFile, GoldenBytes) {
  TaskHolder h;
  tagDownloadTask& t = *h.t;
  SetTaskText(&t.url, u"http://h/f");
  SetTaskText(&t.filePath, u"\\books\\B1.kyt");
  SetTaskText(&t.contentName, u"书名");
  SetTaskText(&t.contentID, u"B1");
  SetTaskText(&t.description, u"a\r\nb\nc");
  SetTaskText(&t.fileKind, u".rm");
  t.state = ETask_Paused;
  t.totalSize = 4096;
  t.downloadedSize = -1;
  SetTaskText(&t.transactionId, u"TX");
  t.elapsedSeconds = 7;
  std::u16string expected =
      u"http://h/f\r\n\r\n\\books\\B1.kyt\r\n书名\r\n\r\n\r\nB1\r\n\r\na\t\tb\tc\r\n.rm\r\n3\r\n4096\r\n-1\r\n"
      u"\r\nTX\r\n7\r\n\r\n";
  std::string bytes = BuildTaskFileBytes(t);
  // The two zero bytes are one UTF-16 terminator. They are appended here because a u16string made
  // from a literal stops at its first zero.
  EXPECT_EQ(bytes, Utf16(expected) + std::string(2, '\0'));
  // The task's own description is unchanged.
  EXPECT_EQ(std::u16string(t.description), u"a\r\nb\nc");
}

TEST(TaskFile, APackedBodyIsNotedAfterTheLastLineUntilTheTaskIsComplete) {
  TaskHolder h;
  tagDownloadTask& t = *h.t;
  SetTaskText(&t.contentID, u"B1");
  t.state = ETask_Paused;
  // All 900 bytes are in while the state is still paused, so the note has to follow the state, not
  // the sizes.
  t.totalSize = 900;
  t.downloadedSize = 900;
  t.packedBody = 1;
  t.unpackedSize = 5290;
  std::string plain;
  {
    // A shallow copy: its text pointers belong to t, so it must be neither freed nor given new
    // texts.
    tagDownloadTask unpacked = t;
    // unpackedSize stays 5290, so the flag alone makes the difference.
    unpacked.packedBody = 0;
    plain = BuildTaskFileBytes(unpacked);
  }
  std::string bytes = BuildTaskFileBytes(t);
  // The seventeen lines and their zero are those of any task; the note follows without a line.
  EXPECT_EQ(bytes, plain + Utf16(u"gzip 5290"));
  // The size passed has to reach past the terminator, since the note lies behind it.
  tagDownloadTask* r = ParseTaskFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->packedBody, 1);
  EXPECT_EQ(r->unpackedSize, 5290);
  EXPECT_EQ(r->downloadedSize, 900);
  FreeDownloadTask(r, 1);
  // A complete task holds the unpacked book: no note.
  t.state = ETask_Complete;
  tagDownloadTask unpacked = t;
  unpacked.packedBody = 0;
  EXPECT_EQ(BuildTaskFileBytes(t), BuildTaskFileBytes(unpacked));
}

// The texts differ from each other, so a line read into the wrong field shows. A swap made by both
// writer and reader would pass here; GoldenBytes pins the order.
TEST(TaskFile, RoundTripKeepsEveryField) {
  TaskHolder h;
  tagDownloadTask& t = *h.t;
  SetTaskText(&t.url, u"u");
  SetTaskText(&t.smallLogo, u"l");
  SetTaskText(&t.filePath, u"p");
  SetTaskText(&t.contentName, u"name\r\nx");
  SetTaskText(&t.authorName, u"a");
  SetTaskText(&t.authorID, u"ai");
  SetTaskText(&t.contentID, u"c");
  SetTaskText(&t.reservedText, u"r");
  SetTaskText(&t.description, u"d\n");
  SetTaskText(&t.fileKind, u".qx");
  t.state = 4;
  // The largest 32-bit int has to survive being written as decimal text.
  t.totalSize = 2147483647;
  t.downloadedSize = 12;
  SetTaskText(&t.chapterID, u"ch");
  SetTaskText(&t.transactionId, u"tx");
  t.elapsedSeconds = -5;
  SetTaskText(&t.chapterName, u"cn");
  std::string bytes = BuildTaskFileBytes(t);
  tagDownloadTask* r = ParseTaskFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::u16string(r->contentName), u"name\t\tx");  // a line break never adds lines
  EXPECT_EQ(std::u16string(r->description), u"d\t");
  EXPECT_EQ(std::u16string(r->url), u"u");
  EXPECT_EQ(std::u16string(r->smallLogo), u"l");
  EXPECT_EQ(std::u16string(r->filePath), u"p");
  EXPECT_EQ(std::u16string(r->authorName), u"a");
  EXPECT_EQ(std::u16string(r->authorID), u"ai");
  EXPECT_EQ(std::u16string(r->contentID), u"c");
  EXPECT_EQ(std::u16string(r->reservedText), u"r");
  EXPECT_EQ(std::u16string(r->fileKind), u".qx");
  EXPECT_EQ(r->state, 4);
  EXPECT_EQ(r->totalSize, 2147483647);
  EXPECT_EQ(r->downloadedSize, 12);
  EXPECT_EQ(std::u16string(r->chapterID), u"ch");
  EXPECT_EQ(std::u16string(r->transactionId), u"tx");
  EXPECT_EQ(r->elapsedSeconds, -5);
  EXPECT_EQ(std::u16string(r->chapterName), u"cn");
  FreeDownloadTask(r, 1);
}

TEST(TaskFile, LineCounts) {
  // Lines 0-9 texts, 10-12 numbers, then chapter, transaction, seconds, chapter name.
  const char16_t* lines[] = {u"u", u"", u"p", u"n", u"", u"", u"C1", u"", u"", u".rm", u"2", u"100", u"50",
                             u"ch", u"tx", u"9", u"cn", u"extra"};
  // Loading takes 13 to 17 lines. Trailing fields that are absent stay empty or 0, while one line
  // too many refuses the whole file.
  struct Case {
    int n;
    bool loads;
    const char16_t* chapter;
    const char16_t* transaction;
    int seconds;
  } cases[] = {{12, false, nullptr, nullptr, 0}, {13, true, nullptr, nullptr, 0}, {14, true, u"ch", nullptr, 0},
               {15, true, u"ch", u"tx", 0},      {16, true, u"ch", u"tx", 9},      {17, true, u"ch", u"tx", 9},
               {18, false, nullptr, nullptr, 0}};
  for (const Case& c : cases) {
    std::u16string text;
    for (int i = 0; i < c.n; ++i) text += std::u16string(lines[i]) + u"\r\n";
    // The terminator is counted in the size handed to the parser.
    text.push_back(0);
    tagDownloadTask* t = ParseTaskFile(text.data(), static_cast<int>(text.size()));
    ASSERT_EQ(t != nullptr, c.loads) << c.n;
    if (!t) continue;
    EXPECT_EQ(t->state, 2);
    EXPECT_EQ(t->downloadedSize, 50);
    EXPECT_EQ(std::u16string(t->contentID), u"C1");
    // An empty line reads back as null, not as an empty string.
    EXPECT_EQ(t->smallLogo, nullptr);
    // Null is folded into an empty text on both sides, so this check does not tell the two apart.
    EXPECT_EQ(t->chapterID ? std::u16string(t->chapterID) : u"", c.chapter ? c.chapter : u"") << c.n;
    EXPECT_EQ(t->transactionId ? std::u16string(t->transactionId) : u"", c.transaction ? c.transaction : u"");
    EXPECT_EQ(t->elapsedSeconds, c.seconds) << c.n;
    FreeDownloadTask(t, 1);
  }
  // An odd byte count and a missing trailing zero still read.
  std::string bytes = Utf16(u"a\r\n\r\n\r\n\r\n\r\n\r\nC\r\n\r\n\r\n\r\n4\r\n1\r\n1\r\n") + "x";
  tagDownloadTask* t = ParseTaskFileBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->state, 4);
  FreeDownloadTask(t, 1);
}

TEST(TaskFile, IdsAndKinds) {
  // The chapter id is used only for the .qx kind, in either letter case; without one the content
  // id serves.
  EXPECT_EQ(TaskIdFor(u".QX", u"CH1", u"C1"), u"CH1");
  EXPECT_EQ(TaskIdFor(u".qx", nullptr, u"C1"), u"C1");
  EXPECT_EQ(TaskIdFor(u"application/octet-stream", u"CH1", u"C1"), u"C1");
  // Ids from the portal never name a path.
  EXPECT_EQ(TaskIdFor(u".rm", nullptr, u"..\\..\\x"), u"");
  EXPECT_EQ(TaskIdFor(u".rm", nullptr, u"a/b"), u"");
  // Refused although it holds no separator. An empty result means there is no usable id.
  EXPECT_EQ(TaskIdFor(u".rm", nullptr, u".."), u"");
  EXPECT_EQ(TaskIdFor(u".rm", nullptr, u""), u"");

  struct Sniff {
    const char* head;
    int size;
    const char16_t* kind;
  } sniffs[] = {{"XKYT....", 8, u".rm"}, {"qLbX", 4, u".ql"}, {"xkyt", 4, u".rm"}, {"PK\3\4", 4, u".qx"}, {"xky", 3, u".qx"}};
  // "xky" is one byte short of a four-byte mark, so it gets .qx, the same answer as the PK head.
  for (const Sniff& s : sniffs) {
    EXPECT_EQ(std::u16string(SniffFileKind(reinterpret_cast<const uint8_t*>(s.head), s.size)), s.kind) << s.head;
  }
  EXPECT_EQ(ContentKindOf(u".QL"), 3);
  EXPECT_EQ(ContentKindOf(u".qx"), 2);
  EXPECT_EQ(ContentKindOf(u".rm"), 1);
}

}  // namespace

namespace {

// f_bavail counts blocks of f_frsize bytes. Both factors are widened before multiplying so that a
// large volume does not overflow; -1 marks a failed query, distinct from a full volume's 0.
int64_t FreeBytes(const std::string& path) {
  struct statvfs vs;
  if (statvfs(path.c_str(), &vs) != 0) return -1;
  return static_cast<int64_t>(vs.f_bavail) * static_cast<int64_t>(vs.f_frsize ? vs.f_frsize : vs.f_bsize);
}

TEST(TaskStorage, FreeSpaceIsThatOfTheBooksOwnFolder) {
  // The books folder is a storage of its own (a small file system mounted there); its room, not
  // the device root's, decides whether a book fits.
  testsupport::TempDeviceRoot root;
  ASSERT_EQ(mkdir((root / "books").c_str(), 0700), 0);
  // Mounting needs privileges, so an ordinary user's run skips here.
  if (mount("tmpfs", (root / "books").c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "no right to mount a file system here";
  int64_t books = FreeBytes(root / "books"), device = FreeBytes(root.path());
  // Starts at neither 0 nor 1, so the check below proves the call wrote it.
  int onCard = -1;
  // B1.kyt does not exist; the answer has to come from the folder that would hold it.
  int64_t got = GetStorageFreeSpace(u"\\books\\B1.kyt", &onCard);
  // All readings are taken while mounted; the checks that follow use only the saved numbers.
  umount((root / "books").c_str());
  EXPECT_EQ(onCard, 0);
  EXPECT_LE(books, int64_t(4) << 20);
  // The two volumes must differ, or the equality below could also pass with the device root's
  // figure.
  EXPECT_GT(device, books);
  EXPECT_EQ(got, books);
  // A card: on card, and a folder that is not there has no room.
  EXPECT_EQ(GetStorageFreeSpace(u"\\Card\\books\\B1.kyt", &onCard), 0);
  // The earlier call left 0 here, so 1 shows the flag is set even when the answer is no room.
  EXPECT_EQ(onCard, 1);
}

}  // namespace
