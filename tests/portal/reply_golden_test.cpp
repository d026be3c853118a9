// Every reply fixture of the local portal through its reader, compared with the stored dump of the
// record it gives; and the reader behaviours that take more than one reply: kind words that select
// the reply element, records kept by a failed read, block pictures and running out of memory.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/orvo_image.h"
#include "portal/list_replies.h"
#include "portal/portal_support.h"
#include "portal/reply_dump.h"
#include "portal/reply_frame.h"
#include "portal/reply_records.h"
#include "reply_readers.h"
#include "tools/portal/local_portal.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string FixtureDir() { return portal_tool::LocalPortal::DefaultFixtureDir(); }
std::string GoldenDir() { return std::string(LECTORIA_SOURCE_DIR) + "/tests/portal/golden"; }

std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
        names.push_back(n.substr(0, n.size() - suffix.size()));
      }
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Load(const std::string& fixture) { return ReadAll(FixtureDir() + "/" + fixture + ".xml"); }

// Set LECTORIA_UPDATE_GOLDEN=1 to rewrite the stored dumps after a deliberate change.
TEST(ReplyGolden, EveryFixtureMatchesItsStoredDump) {
  const bool update = std::getenv("LECTORIA_UPDATE_GOLDEN") != nullptr;
  std::set<std::string> checked;
  for (const std::string& fixture : ListFiles(FixtureDir(), ".xml")) {
    SCOPED_TRACE(fixture);
    std::string bytes = Load(fixture);
    std::string element = FindReplyElementName(bytes);
    // An operator gateway page stands in for the portal's answer: no reader takes it.
    if (element.empty() && bytes.find("WAPFORUM") != std::string::npos) continue;
    if (element.empty()) {
      // Only the replies that carry nothing but their result code have no reader.
      EXPECT_NE(std::string::npos, bytes.find("<Response/>")) << "no reader takes this fixture";
      continue;
    }
    ReaderRun run = FindReader(element)(bytes, FixtureDir() + "/" + fixture + ".xml");
    EXPECT_EQ("", run.problem);
    std::string text = "reply=" + element + " result=" + std::to_string(run.result) + "\n" + run.dump;
    std::string goldenPath = GoldenDir() + "/" + fixture + ".txt";
    if (update) {
      std::ofstream(goldenPath, std::ios::binary) << text;
    } else {
      EXPECT_EQ(ReadAll(goldenPath), text);
    }
    checked.insert(fixture);
  }
  EXPECT_GT(checked.size(), 60u);
  // No stored dump outlives its fixture.
  for (const std::string& golden : ListFiles(GoldenDir(), ".txt")) EXPECT_TRUE(checked.count(golden)) << golden;
}

int Len(const std::string& s) { return static_cast<int>(s.size()); }

TEST(ReplyReaders, KindWordsSelectTheReplyElement) {
  // A comment vote never reads a content vote; a record left at kind 1 looks for the comment vote.
  std::string contentVote = Load("submitVote");
  tagVoteResult vote;
  InitVoteResult(&vote);
  EXPECT_EQ(0, ParseSubmitCommentVoteRsp(contentVote.data(), Len(contentVote), &vote));
  EXPECT_EQ(1, vote.kind);
  EXPECT_EQ(0, ParseSubmitVoteRsp(contentVote.data(), Len(contentVote), &vote));
  std::string commentVote = Load("submitCommentVote");
  EXPECT_EQ(1, ParseSubmitVoteRsp(commentVote.data(), Len(commentVote), &vote));
  EXPECT_EQ(1, vote.kind);  // the vote reader keeps its kind
  ReleaseVoteResult(&vote);

  // Cancelling a booking answers with the remaining list and resets the kind, so the next plain read
  // takes the booking list again.
  tagBookUpdateList updates;
  InitPresentBookList(&updates);
  std::string unbook = Load("unbookUpdate"), list = Load("getBookUpdateList");
  EXPECT_EQ(1, ParseUnbookUpdateRsp(unbook.data(), Len(unbook), &updates));
  EXPECT_EQ(0, updates.kind);
  EXPECT_EQ(1, ParseGetBookUpdateListRsp(list.data(), Len(list), &updates));
  EXPECT_EQ(2, updates.totalRecordCount);
  ReleaseBookUpdateList(&updates);

  // Deleting messages expects the refreshed page; a plain message page leaves the record as it was.
  tagMessageList messages;
  InitMessageList(&messages);
  std::string page = Load("getMessage");
  ASSERT_EQ(1, ParseGetMessageRsp(page.data(), Len(page), &messages));
  std::string before = DumpRecord(messages);
  EXPECT_EQ(0, ParseDeleteMessageRsp(page.data(), Len(page), &messages));
  EXPECT_EQ(1, messages.kind);
  messages.kind = 0;
  EXPECT_EQ(before, DumpRecord(messages));
  ReleaseMessageList(&messages);

  // A favourites record does not read a user-bookmark reply.
  tagUserContentList user;
  InitUserContentList(&user);
  user.isFavorite = 1;
  std::string bookmarks = Load("getUserBookmark");
  EXPECT_EQ(0, ParseGetUserBookmarkRsp(bookmarks.data(), Len(bookmarks), &user));
  ReleaseUserContentList(&user);
}

TEST(ReplyReaders, EmbeddedCatalogueFillsTheSameRecordAsTheCatalogueReply) {
  std::string reply = Load("getCatalogList");
  tagCatalogList fromReply;
  InitTitledList(&fromReply);
  ASSERT_EQ(1, ParseGetCatalogListRsp(reply.data(), Len(reply), &fromReply));

  // The sign-on reader cuts the span from "<GetCatalogList>" to its end tag out of its reply.
  size_t open = reply.find("<GetCatalogListRsp>"), close = reply.find("</GetCatalogListRsp>");
  ASSERT_NE(std::string::npos, close);
  std::string inner = reply.substr(open + 19, close - open - 19);
  std::u16string span = portal_support::Utf8ToUtf16("<GetCatalogList>" + inner + "</GetCatalogList>");
  tagCatalogList embedded;
  InitTitledList(&embedded);
  ASSERT_EQ(1, ReadGetCatalogListRsp(&embedded, span.c_str(), static_cast<int>(span.size()), 1));
  EXPECT_EQ(DumpRecord(fromReply), DumpRecord(embedded));
  EXPECT_EQ(3, embedded.channels.GetCount());
  ReleaseCatalogList(&fromReply);
  ReleaseCatalogList(&embedded);
}

TEST(ReplyReaders, BlockParametersDeleteOnlyTheirOwnPictures) {
  std::string reply = Load("getCatalogInfo.edge_parameters");
  tagBlockList blocks;
  InitBlockList(&blocks);
  ASSERT_EQ(1, ParseGetCatalogInfoRsp(reply.data(), Len(reply), &blocks));
  ASSERT_TRUE(blocks.blocks);
  ASSERT_EQ(3, blocks.blocks->count);
  tagBlockInfo* first = blocks.blocks->items[0];
  auto* content = static_cast<tagBlockContent*>(first->contents.GetAt(1));
  // The first bigLogo without a value hides the later one.
  EXPECT_EQ(nullptr, FindBlockParameter(content, u"bigLogo"));
  EXPECT_EQ(u"纸船与河流", std::u16string(FindBlockParameter(content, u"contentName")));
  EXPECT_EQ(nullptr, FindBlockParameter(content, u"contentname"));

  // A view attaches its own picture to one parameter and a shared skin picture to another.
  COrvoImage* own = COrvoImage::CreateImage(2, 2, 16);
  COrvoImage* shared = COrvoImage::CreateImage(2, 2, 16);
  auto* p1 = static_cast<tagBlockParameter*>(content->parameters.GetAt(0));
  auto* p2 = static_cast<tagBlockParameter*>(first->parameters.GetAt(0));
  p1->image = own;
  p2->image = shared;
  p2->ownsImage = 0;
  ReleaseBlockList(&blocks);  // deletes the own picture (a leak otherwise), leaves the shared one
  EXPECT_EQ(nullptr, blocks.blocks);
  COrvoImage::DeleteAImage(shared);  // a double free if the release had deleted it
}

bool g_failBlocks = false;
bool AllowAlloc(size_t) { return !g_failBlocks; }

TEST(ReplyReaders, ListsWithoutMemoryStayEmptyAndReadingGoesOn) {
  std::string reply = Load("getContentInfo.B1001");
  tagContentInfo info;
  InitContentInfo(&info);
  CPtrArray::s_pfnAllowAlloc = AllowAlloc;
  g_failBlocks = true;
  int result = ParseGetContentInfoRsp(reply.data(), Len(reply), &info);
  g_failBlocks = false;
  CPtrArray::s_pfnAllowAlloc = nullptr;
  EXPECT_EQ(1, result);
  EXPECT_EQ(0, info.volumes.GetCount());
  EXPECT_EQ(0, info.comments.GetCount());
  EXPECT_EQ(u"山间小屋的冬天", std::u16string(info.contentName));
  ASSERT_TRUE(info.lastestChapter);
  ReleaseContentInfo(&info);  // every item that could not be appended was freed at once
}

TEST(ReplyReaders, ReservingSlotsKeepsWhatAddingOneByOneGives) {
  struct Case {
    int growBy, filled, keptCapacity, more;
  } cases[] = {{5, 0, 0, 7}, {5, 3, 5, 12}, {5, 0, 10, 3}, {5, 0, 10, 23}, {1, 2, 2, 1}, {7, 7, 7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.growBy << "/" << c.filled << "/" << c.keptCapacity << "/" << c.more);
    int marks[64];
    CPtrArray reserved(c.growBy), added(c.growBy);
    for (CPtrArray* a : {&reserved, &added}) {
      // A list emptied for a refill keeps its storage.
      for (int i = 0; i < c.keptCapacity; ++i) a->Add(&marks[0]);
      a->m_nCount = 0;
      for (int i = 0; i < c.filled; ++i) a->Add(&marks[i]);
    }
    ASSERT_EQ(1, ReserveListSlots(&reserved, c.more));
    EXPECT_EQ(c.filled, reserved.GetCount());
    EXPECT_EQ(c.growBy, reserved.m_nGrowBy);
    for (int i = 0; i < c.more; ++i) {
      reserved.Add(&marks[c.filled + i]);
      added.Add(&marks[c.filled + i]);
    }
    EXPECT_EQ(added.m_nCapacity, reserved.m_nCapacity);
    ASSERT_EQ(added.GetCount(), reserved.GetCount());
    for (int i = 0; i < added.GetCount(); ++i) EXPECT_EQ(added.GetAt(i), reserved.GetAt(i));
  }
}

}  // namespace
