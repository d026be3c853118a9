// A generated comic streamed from the local portal by byte ranges: the engine's requests become HTTP
// Range requests, the answers go back into the engine, and the portal's no-range mode answers 200 with
// the whole file.
#include <gtest/gtest.h>
#include <httplib.h>

#include "comic_test_support.h"
#include "tools/portal/local_portal.h"

using namespace comictest;

namespace {

// A request that got no answer leaves status 0 and an empty body, so the caller's status check
// fails.
struct Fetched {
  int status = 0;
  std::string body;
};

Fetched Get(const portal_tool::LocalPortal& portal, const std::string& path, int start, int end) {
  httplib::Client client("127.0.0.1", portal.Port());
  // The end is exclusive here but inclusive in an HTTP Range header, hence the minus 1: 0 and
  // 20480 become bytes=0-20479.
  httplib::Headers headers = {{"Range", "bytes=" + std::to_string(start) + "-" + std::to_string(end - 1)}};
  auto res = client.Get(path.c_str(), headers);
  Fetched f;
  if (res) {
    f.status = res->status;
    f.body = res->body;
  }
  return f;
}

}  // namespace

TEST(ComicPortal, StreamsAGeneratedComicByRanges) {
  portal_tool::LocalPortal portal;
  ASSERT_GT(portal.Start(), 0);
  const std::string bytes = fixtures::BuildComic(fixtures::DemoComic(3, 48, 64));
  portal_tool::Reply reply;
  reply.body = bytes;
  reply.resultCode = -1;
  portal.SetReply("/content/comic/demo.qx", reply);

  EngineDriver d(48, 64);
  ComicSetSource(d.slot(), u"/content/comic/demo.qx", 2);
  std::vector<std::pair<int, int>> asked;
  d.observer().onRange = [&](const char16_t* path, int start, int end) {
    // A null path is the waiting notice and asks for no bytes.
    if (!path) return;
    asked.emplace_back(start, end);
  };
  d.Start();
  for (int i = 0; i < 40 && ComicGetCurrentPage(d.slot()) != 0; ++i) {
    // The host answers the outstanding request between ticks, as the viewer's channel does.
    if (!asked.empty()) {
      // Only the latest request is answered. The list is emptied before the data goes in, so a
      // request made while the engine takes the data is kept for the next round.
      const auto r = asked.back();
      asked.clear();
      Fetched f = Get(portal, "/content/comic/demo.qx", r.first, r.second);
      ASSERT_EQ(f.status, 206);
      ComicSupplyPageData(d.slot(), 0, reinterpret_cast<const uint8_t*>(f.body.data()), static_cast<int>(f.body.size()));
    }
    d.Tick();
  }
  EXPECT_EQ(ComicGetCurrentPage(d.slot()), 0);
  EXPECT_EQ(ComicGetPageCount(d.slot()), 3);
  const auto journal = portal.Journal();
  ASSERT_GE(journal.size(), 2u);
  // The first request reads the opening 20480 bytes, before any page position is known.
  EXPECT_EQ(journal[0].Header("Range"), "bytes=0-20479");
  int offset = 0, size = 0;
  d.engine()->m_pContainer->GetPageRange(0, &offset, &size);
  // The second request covers exactly page 0 as the parsed container places it, with the last byte
  // at offset + size - 1.
  EXPECT_EQ(journal[1].Header("Range"), "bytes=" + std::to_string(offset) + "-" + std::to_string(offset + size - 1));
  portal.Stop();
}

TEST(ComicPortal, NoRangeModeAnswersTheWholeFile) {
  portal_tool::LocalPortal portal;
  ASSERT_GT(portal.Start(), 0);
  const std::string bytes = fixtures::BuildComic(fixtures::DemoComic(2, 48, 64));
  portal_tool::Reply reply;
  reply.body = bytes;
  reply.resultCode = -1;
  portal.SetReply("/content/comic/a.qx", reply);
  Fetched ranged = Get(portal, "/content/comic/a.qx", 100, 200);
  EXPECT_EQ(ranged.status, 206);
  // Bytes 100 to 199 come back, 100 in all.
  EXPECT_EQ(ranged.body, bytes.substr(100, 100));
  portal.SetIgnoreRanges(true);
  Fetched whole = Get(portal, "/content/comic/a.qx", 100, 200);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, bytes);
  // The portal-wide switch goes off again, so the 200 for the second path can come only from that
  // reply's own ignoreRange.
  portal.SetIgnoreRanges(false);
  reply.ignoreRange = true;
  portal.SetReply("/content/comic/b.qx", reply);
  Fetched one = Get(portal, "/content/comic/b.qx", 0, 20480);
  EXPECT_EQ(one.status, 200);
  EXPECT_EQ(one.body.size(), bytes.size());
  portal.Stop();
}
