// The demo catalogue end to end: every operation a page of the catalogue, reading and personal
// subsystems sends is answered by the local portal from its fixtures, and every answer reads into
// the record its page expects, exactly as the stored dump of that fixture says.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ptr_array.h"
#include "portal/list_replies.h"
#include "portal/parameter_list.h"
#include "reply_readers.h"
#include "test_support.h"

namespace {

// One request and what must come back. The fixture names the stored dump, the element names both
// the expected reply and the reader to use, and the result code is checked for every operation.
struct Operation {
  const char* name;
  // A std::function rather than a plain function pointer, because some of the lambdas capture
  // local variables of the test.
  std::function<int(CPortalChannel*, IPortalListener*)> send;
  const char* fixture;     // the fixture that must answer; null for replies of a result code only
  const char* element;     // the reply element it holds
  int resultCode;
};

// Reads in binary mode so the bytes stay unchanged. A file that cannot be opened gives an empty
// string, so a missing dump appears as a difference in the comparison and not as a read error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as that would be found at every
// position.
void ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s->find(from, pos)) != std::string::npos; pos += to.size()) s->replace(pos, from.size(), to);
}

TEST(DemoCatalogue, EveryOperationIsAnsweredAndReadsIntoItsRecord) {
  PortalEnv env;
  // Kept in a variable because the same id is needed at the end, where it is turned back into its
  // marker in the dumps.
  const std::u16string userId = u"860000777";
  env.app.SetUserId(userId.c_str());
  env.app.ComputeClientHash();
  // Captured by reference in the list below, like the message ids, so both must be declared before
  // the list and stay alive while it is used.
  CParameterList params;
  params.Set(u"nickName", u"读者");
  CPtrArray messageIds;
  // A local array, so nothing that handles the list of ids may delete it.
  char16_t msg3[] = u"MSG03";
  messageIds.Add(msg3);

  using C = CPortalChannel;
  using L = IPortalListener;
  // A fixture name often ends in the argument that selects it: the catalogue CAT10 leads to
  // getCatalogInfo.CAT10. The reply element need not follow the request: a chapter that must be
  // bought, C1001004, gives 2016 with GetContentProductInfoRsp, and SubscribeContent2 is answered
  // like GetChapterInfo2. The same magazine Z3001 is asked for twice, and only the catalogue CAT30
  // in the second request separates the offer from the content.
  const std::vector<Operation> operations = {
      {"checkUpdate", [](C* c, L* l) { return c->CheckUpdate(l, 0, 1); }, "checkUpdate", "CheckUpdateRsp", 0},
      {"getUserInfo", [](C* c, L* l) { return c->GetUserInfo(l, 0, 1); }, "getUserInfo", "GetUserInfoRsp", 0},
      {"getCatalogList", [](C* c, L* l) { return c->GetCatalogList(l, u"1", nullptr, 0, 0, 1); }, "getCatalogList",
       "GetCatalogListRsp", 0},
      {"getCatalogInfo books", [](C* c, L* l) { return c->GetCatalogInfo(l, u"CAT10", nullptr, 0, 1, 0, 0, 1); },
       "getCatalogInfo.CAT10", "GetCatalogInfoRsp", 0},
      {"getCatalogInfo comics", [](C* c, L* l) { return c->GetCatalogInfo(l, u"CAT20", u"24", 0, 1, 0, 0, 1); },
       "getCatalogInfo.CAT20", "GetCatalogInfoRsp", 0},
      {"getBlockContent", [](C* c, L* l) { return c->GetBlockContent(l, u"BLK101", 0, 20, 0, 0, 1); },
       "getBlockContent.BLK101", "GetBlockContentRsp", 0},
      {"getCatalogContent", [](C* c, L* l) { return c->GetCatalogContent(l, u"CAT11", u"BLK103", 0, 20, 0, 0, 1); },
       "getCatalogContent.CAT11", "GetCatalogContentRsp", 0},
      {"getRankType2", [](C* c, L* l) { return c->GetRankType2(l, u"CAT10", 0, 0, 1); }, "getRankType2",
       "GetRankTypeRsp", 0},
      {"getSpecifiedRank", [](C* c, L* l) { return c->GetSpecifiedRank(l, u"CAT10", u"1", u"2", 0, 10, 0, 0, 1); },
       "getRankContent", "GetSpecifiedRankRsp", 0},
      {"getContentInfo book", [](C* c, L* l) { return c->GetContentInfo(l, u"B1001", u"CAT11", 5, 2, 0, 0, 1); },
       "getContentInfo.B1001", "GetContentInfoRsp", 0},
      {"getContentInfo comic", [](C* c, L* l) { return c->GetContentInfo(l, u"M2001", nullptr, -1, -1, 0, 0, 1); },
       "getContentInfo.M2001", "GetContentInfoRsp", 0},
      {"getContentInfo magazine", [](C* c, L* l) { return c->GetContentInfo(l, u"Z3001", u"CAT30", -1, -1, 0, 0, 1); },
       "getContentInfo.Z3001", "GetContentInfoRsp", 0},
      {"getSerialContentInfo", [](C* c, L* l) { return c->GetSerialContentInfo(l, u"B1001", 0, 10, 0, 0, 1); },
       "getSerialContentInfo.B1001", "GetSerialContentInfoRsp", 0},
      {"getSerialInfo", [](C* c, L* l) { return c->GetSerialInfo(l, u"S01", 0, 10, 0, 0, 1); }, "getSerialInfo.S01",
       "GetSerialInfoRsp", 0},
      {"getChapterList", [](C* c, L* l) { return c->GetChapterList(l, u"B1001", 0, 40, 0, 0, 0, 1); },
       "getChapterList.B1001", "GetChapterListRsp", 0},
      {"getChapterInfo", [](C* c, L* l) { return c->DownloadContent(l, u"M2001", u"CAT20", u"M2001003", 2, 1, 0, 1); },
       "getChapterInfo.M2001003", "GetChapterInfoRsp", 0},
      {"getChapterInfo2", [](C* c, L* l) { return c->GetChapterInfo2(l, u"B1001", u"C1001001", 0, u"CAT11", 0, 0, nullptr, 0, 1); },
       "getChapterInfo2.C1001001", "GetChapterInfo2Rsp", 0},
      {"getReloadChapterInfo", [](C* c, L* l) { return c->GetReloadChapterInfo(l, u"B1001", u"C1001003", u"CAT11", 0, nullptr, 0, 1); },
       "getReloadChapterInfo.C1001003", "GetReloadChapterInfoRsp", 0},
      {"subscribeContent2 with a page order",
       [](C* c, L* l) { return c->SubscribeContent2(l, u"P1001003", u"B1001", u"C1001003", u"F1001A", u"CAT11", 0, nullptr, 0, 1); },
       "subscribeContent2.C1001003", "GetChapterInfo2Rsp", 0},
      {"getChapterInfo2 to buy", [](C* c, L* l) { return c->GetChapterInfo2(l, u"B1001", u"C1001004", 0, u"CAT11", 0, 0, nullptr, 0, 1); },
       "getChapterInfo2.C1001004", "GetContentProductInfoRsp", 2016},
      {"subscribeContent3", [](C* c, L* l) { return c->SubscribeContent3(l, u"P2001002", u"M2001", u"M2001002", u"CAT20", 0, 1); },
       "subscribeContent3.M2001", "GetChapterInfoRsp", 0},
      {"getAuthorInfo", [](C* c, L* l) { return c->GetAuthorInfo(l, u"A101", 0, 10, 0, 0, 1); }, "getAuthorInfo.A101",
       "GetAuthorInfoRsp", 0},
      {"getHotSearchInfo", [](C* c, L* l) { return c->GetHotSearchInfo(l, 0, 0, 1); }, "getHotSearchInfo",
       "GetHotSearchInfoRsp", 0},
      {"getNewsInfo", [](C* c, L* l) { return c->GetNewsInfo(l, u"N501", u"CAT10", 0, 0, 1); }, "getNewsInfo.N501",
       "GetNewsInfoRsp", 0},
      {"getFascicleList", [](C* c, L* l) { return c->GetFascicleList(l, u"Z3001", 0, 20, 0, 0, 1); },
       "getFascicleList.Z3001", "GetFascicleListRsp", 0},
      {"getSkinList", [](C* c, L* l) { return c->GetSkinList(l, 0, 0, 1); }, "getSkinList", "GetSkinListRsp", 0},
      {"getBookRecommendInfo", [](C* c, L* l) { return c->GetBookRecommendInfo(l, u"B1001", u"CAT11", 0, 0, 1); },
       "getBookRecommendInfo", "GetBookRecommendInfoRsp", 0},
      {"downloadContent", [](C* c, L* l) { return c->DownloadContent(l, u"B1003", u"CAT11", nullptr, 1, 0, 0, 1); },
       "downloadContent.B1003", "DownloadContentRsp", 0},
      {"downloadContent to buy", [](C* c, L* l) { return c->DownloadContent(l, u"Z3001", nullptr, nullptr, 3, 0, 0, 1); },
       "downloadContent.Z3001", "GetContentProductInfoRsp", 2016},
      // After the order the fee page asks again with the catalogue of the offer.
      {"downloadContent after the order",
       [](C* c, L* l) { return c->DownloadContent(l, u"Z3001", u"CAT30", nullptr, 3, 0, 0, 1); },
       "downloadContent.CAT30.Z3001", "DownloadContentRsp", 0},
      {"downloadContent magazine", [](C* c, L* l) { return c->DownloadContent(l, u"Z3002", nullptr, nullptr, 3, 0, 0, 1); },
       "downloadContent.Z3002", "DownloadContentRsp", 0},
      {"searchContent", [](C* c, L* l) { return c->SearchContent(l, u"edge_fixture", u"1", 0, 10, nullptr, 1, 0, 0, 1); },
       "searchContent", "SearchContentRsp", 0},
      {"getFavorite", [](C* c, L* l) { return c->GetFavorite(l, 0, 10, 0, 0, 1); }, "getFavorite", "GetFavoriteRsp", 0},
      {"addFavorite", [](C* c, L* l) { return c->AddFavorite(l, u"B1001", 0, 1); }, "addFavorite", "AddFavoriteRsp", 0},
      {"deleteFavorite", [](C* c, L* l) { return c->DeleteFavorite(l, u"B1001", 0, 10, 0, 1); }, "deleteFavorite",
       "GetFavoriteRsp", 0},
      {"bookUpdate", [](C* c, L* l) { return c->BookUpdate(l, u"B1001", 0, 1); }, "bookUpdate", "BookUpdateRsp", 0},
      {"unbookUpdate", [](C* c, L* l) { return c->UnbookUpdate(l, u"B1001", 0, 10, 0, 1); }, "unbookUpdate",
       "UnbookUpdateRsp", 0},
      {"getBookUpdateList", [](C* c, L* l) { return c->GetBookUpdateList(l, 0, 10, 0, 0, 1); }, "getBookUpdateList",
       "GetBookUpdateListRsp", 0},
      {"getNewBookmark", [](C* c, L* l) { return c->GetNewBookmark(l, 0, 30, 0, 10, 0, 0, 1); }, "getNewBookmark",
       "GetNewBookmarkRsp", 0},
      {"subscribeContent", [](C* c, L* l) { return c->SubscribeContent(l, u"PZ03", u"Z3001", nullptr, u"F2024_03", u"CAT30", 1, 0, 1); },
       "subscribeContent", "SubscribeContentRsp", 0},
      {"getSubscriptionList", [](C* c, L* l) { return c->GetSubscriptionList(l, 0, 10, 0, 0, 1); },
       "getSubscriptionList", "GetSubscriptionListRsp", 0},
      {"getConsumeHistoryList", [](C* c, L* l) { return c->GetConsumeHistoryList(l, u"20240201", u"20240301", 0, 10, 0, 0, 1); },
       "getConsumeHistoryList.20240201", "GetConsumeHistoryListRsp", 0},
      {"getCatalogSubscriptionList", [](C* c, L* l) { return c->GetCatalogSubscriptionList(l, 1, 0, 0, 1); },
       "getCatalogSubscriptionList", "GetCatalogSubscriptionListRsp", 0},
      {"getPresentBookList", [](C* c, L* l) { return c->GetPresentBookList(l, 0, 10, 0, 10, 0, 0, 1); },
       "getPresentBookList", "GetPresentBookListRsp", 0},
      {"getMessage", [](C* c, L* l) { return c->GetMessage(l, 0, 10, 0, 0, 0, 0, 1); }, "getMessage", "GetMessageRsp", 0},
      {"deleteMessage", [&](C* c, L* l) { return c->DeleteMessage(l, &messageIds, 0, 10, 0, 1); }, "deleteMessage",
       "DeleteMessageRsp", 0},
      {"getComment", [](C* c, L* l) { return c->GetComment(l, u"B1001", 0, 10, 0, 0, 1); }, "getComment.B1001",
       "GetCommentRsp", 0},
      {"submitComment", [](C* c, L* l) { return c->SubmitComment(l, u"B1001", u"好看", 10, 0, 1); }, "submitComment",
       "GetCommentRsp", 0},
      {"submitVote", [](C* c, L* l) { return c->SubmitVote(l, u"B1001", 1, 0, 1); }, "submitVote", "SubmitVoteRsp", 0},
      {"submitCommentVote", [](C* c, L* l) { return c->SubmitCommentVote(l, u"CM9002", 1, 0, 1); }, "submitCommentVote",
       "SubmitCommentVoteRsp", 0},
      {"getPresentBookInfo", [](C* c, L* l) { return c->GetPresentBookInfo(l, u"B1002", 0, 1); }, "getPresentBookInfo",
       "GetPresentBookInfoRsp", 0},
      {"presentBook", [](C* c, L* l) { return c->PresentBook(l, u"B1002", u"13800000001", u"送你", 0, 1); },
       "presentBook", "PresentBookReqRsp", 0},
      // Operations that answer with their result code only.
      {"modifyUserInfo", [&](C* c, L* l) { return c->ModifyUserInfo(l, 1, &params, 0, 1); }, nullptr, nullptr, 0},
      // The release of the binding is accepted and finished later (6406, passed on to the page).
      {"unbindHandset", [](C* c, L* l) { return c->UnbindHandset(l, 0, 1); }, nullptr, nullptr, 6406},
      {"downloadContentAck", [](C* c, L* l) { return c->DownloadContentAck(l, 1, 1, 4096, 0, 3, u"TX1", u"B1003", nullptr, 0, 1); },
       nullptr, nullptr, 0},
      {"addUserBookmark", [](C* c, L* l) { return c->AddUserBookmark(l, u"B1001", u"C1001002", 300, 0, 1); }, nullptr,
       nullptr, 0},
      {"addSystemBookmark", [](C* c, L* l) { return c->AddSystemBookmark(l, u"B1001", u"C1001002", 300, 1, 0, 1); },
       nullptr, nullptr, 0},
      {"deleteBookmark", [](C* c, L* l) { return c->DeleteBookmark(l, u"UB11", 0, 1); }, nullptr, nullptr, 0},
      {"deleteAllSystemBookmark", [](C* c, L* l) { return c->DeleteAllSystemBookmark(l, 0, 1); }, nullptr, nullptr, 0},
      {"deleteAllUserBookmark", [](C* c, L* l) { return c->DeleteAllUserBookmark(l, 0, 1); }, nullptr, nullptr, 0},
      {"deleteAllFavorite", [](C* c, L* l) { return c->DeleteAllFavorite(l, 0, 1); }, nullptr, nullptr, 0},
      {"subscribeCatalog", [](C* c, L* l) { return c->SubscribeCatalog(l, u"CAT13", 0, 1); }, nullptr, nullptr, 0},
      {"unsubscribeCatalog", [](C* c, L* l) { return c->UnsubscribeCatalog(l, u"CAT13", 0, 1); }, nullptr, nullptr, 0},
      {"deleteAllMessage", [](C* c, L* l) { return c->DeleteAllMessage(l, 0, 0, 1); }, nullptr, nullptr, 0},
      {"readMessage", [](C* c, L* l) { return c->ReadMessage(l, u"MSG01", 0, 1); }, nullptr, nullptr, 0},
      {"recommendedContent", [](C* c, L* l) { return c->RecommendedContent(l, u"B1001", u"13800000002", u"推荐", nullptr, 0, 1); },
       nullptr, nullptr, 0},
      {"recommendedService", [](C* c, L* l) { return c->RecommendedService(l, u"13800000002", nullptr, 0, 1); }, nullptr,
       nullptr, 0},
      {"feedback", [](C* c, L* l) { return c->Feedback(l, u"很好用", 1, 0, 1); }, nullptr, nullptr, 0},
  };

  // The address is that of the running portal, so it is asked for here and cannot be part of a
  // stored dump.
  const std::string base = env.portal.BaseUrl();
  // All operations share one channel and one listener. A failed ASSERT leaves the whole test, so
  // the operations after it are not tried; a failed EXPECT lets the loop go on.
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    // Without this, the last event could be one left over from the previous operation, and an
    // operation that got no answer would pass unseen.
    env.listener.events.clear();
    op.send(env.channel, &env.listener);
    env.Run();
    // Has to be fatal, since taking the last element of an empty vector is undefined.
    ASSERT_FALSE(env.listener.events.empty());
    // Only the last event is judged; others may come before it. This is a reference into the
    // listener's list, so it holds only until that list is cleared for the next operation.
    const ReceivedEvent& event = env.listener.events.back();
    ASSERT_EQ(EPortal_Reply, event.event);
    // Codes other than 0 are no failure here: 2016 and 6406 arrive as ordinary replies and have to
    // reach the channel unchanged.
    EXPECT_EQ(op.resultCode, env.channel->GetResultCode());
    // The rest needs a fixture and an element, and both are null for operations that answer with a
    // code alone.
    if (!op.fixture) continue;
    // Checked before the reader is chosen, so that a wrong reply is reported by its name and not
    // read into a record it does not fit.
    ASSERT_EQ(op.element, FindReplyElementName(event.data));
    ReaderFn reader = FindReader(op.element);
    // Calling an empty reader would fail without telling which element lacks one, so its absence
    // stops the test here.
    ASSERT_TRUE(reader);
    ReaderRun run = reader(event.data, U8(event.file));
    // The reader reports trouble as text, so comparing with an empty string prints that text when
    // the check fails.
    EXPECT_EQ("", run.problem);
    // The served reply holds the server's address and the user id where the fixture has markers.
    std::string text = "reply=" + std::string(op.element) + " result=" + std::to_string(run.result) + "\n" + run.dump;
    // A picture address made of the base and "/a.png" becomes "{{base}}/a.png" in the text, which
    // makes the dump independent of where the portal listens.
    ReplaceAll(&text, base, "{{base}}");
    ReplaceAll(&text, U8(userId), "{{userID}}");
    // The whole text is compared, including the first line with the element name and the reader's
    // result. The path starts from the source folder given by the build, so the test does not
    // depend on the folder it is run from.
    EXPECT_EQ(ReadAll(std::string(LECTORIA_SOURCE_DIR) + "/tests/portal/golden/" + op.fixture + ".txt"), text);
  }
  messageIds.RemoveAll();
}

// The demo search answers by keyword: the demo items whose name, author or description hold it, one
// page of the asked size at a time, and nothing for a keyword no item holds.
TEST(DemoCatalogue, SearchAnswersByKeywordOnePageAtATime) {
  PortalEnv env;
  // Counting starts at 1. With a total of 45, a page of 10 that starts at 41 holds the items 41 to
  // 45, so 5 rows, and its first item is B2141, just as the first page begins with B2101.
  struct Case {
    const char16_t* keyword;
    int start, count;
    int total, rows;
    const char* firstId;
  } cases[] = {
      {u"灯塔", 1, 10, 2, 2, "B1002"},   // the name of B1002, the description of B3001
      {u"溪山客", 1, 10, 45, 10, "B2101"},  // the author of the ranked books
      {u"溪山客", 41, 10, 45, 5, "B2141"},  // the last page holds the rest
      {u"无此书名", 1, 10, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.keyword) + " " + std::to_string(c.start));
    // Each search must be judged by its own reply, not by the one before it.
    env.listener.events.clear();
    env.channel->SearchContent(&env.listener, c.keyword, u"1", c.start, c.count, nullptr, 1, 0, 0, 1);
    env.Run();
    ASSERT_FALSE(env.listener.events.empty());
    const ReceivedEvent& event = env.listener.events.back();
    ASSERT_EQ(EPortal_Reply, event.event);
    // The braces set the record to zeros, so the parser starts from an empty result in each round.
    tagSearchResult result{};
    // Fatal, because the counts and rows below mean nothing when the reply could not be read.
    ASSERT_EQ(1, ParseSearchContentRsp(event.data.data(), static_cast<int>(event.data.size()), &result));
    // The total counts the matches on all pages, while the rows are those of this page alone: 45
    // against 10 for the first page of the second keyword.
    EXPECT_EQ(c.total, result.totalRecordCount);
    EXPECT_EQ(c.rows, result.results.GetCount());
    // The row check above does not stop the test, so the first item may be missing even when one
    // is expected. The test on the count keeps GetAt(0) off an empty list.
    if (c.firstId && result.results.GetCount() > 0) {
      // The array hands out untyped pointers, so the cast has to name the type that the search
      // parser puts into it.
      EXPECT_EQ(c.firstId, U8(static_cast<tagContentSummary*>(result.results.GetAt(0))->contentID));
    }
    // The parsed result is given back in each round, after the last use of its rows and before the
    // record goes out of scope.
    ReleaseSearchResult(&result);
  }
}

}  // namespace

namespace {

// Takes the first opening text at or after the given position and goes to the next closing text,
// so "<totalPage>3</totalPage>" gives "3". A missing opening or closing text gives an empty
// string, just as an empty element does. The search does not stop at the end of the current
// element and may find the text in a later one.
std::string Between(const std::string& text, const std::string& open, const std::string& close, size_t from = 0) {
  size_t start = text.find(open, from);
  if (start == std::string::npos) return std::string();
  start += open.size();
  size_t end = text.find(close, start);
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// The chapter ids of every book's chapter list in the demo fixtures, by content id.
std::vector<std::pair<std::string, std::string>> ListedChapters() {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string dir = portal_tool::LocalPortal::DefaultFixtureDir();
  std::vector<std::string> lists;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix. Lists with ".edge_" in their names are left out.
    if (name.rfind("getChapterList.", 0) == 0 && name.find(".edge_") == std::string::npos) lists.push_back(name);
  }
  // A directory is listed in no fixed order; sorting makes the chapters run in the same order each
  // time.
  std::sort(lists.begin(), lists.end());
  for (const std::string& name : lists) {
    // The content id is what stands between the prefix and the next dot: a name that starts with
    // "getChapterList.B1001." gives B1001. Several files for one book therefore add their chapters
    // under the same id.
    const std::string rest = name.substr(std::strlen("getChapterList."));
    const std::string content = rest.substr(0, rest.find('.'));
    const std::string text = ReadAll(dir + "/" + name);
    // Moving one character on is enough to get past the tag just found, so the next search meets
    // the following chapter.
    for (size_t at = 0; (at = text.find("<ChapterInfo>", at)) != std::string::npos; ++at) {
      const std::string id = Between(text, "<chapterID>", "</chapterID>", at);
      // A chapter without an id cannot be asked for, so it is not listed.
      if (!id.empty()) out.emplace_back(content, id);
    }
  }
  return out;
}

}  // namespace

// Every chapter that a book's chapter list names can be read: each of its parts has a reply of its own
// (no later part repeats an earlier one), and every picture its text shows is served. An order prompt
// (2016) counts as an answer.
TEST(DemoCatalogue, EveryListedChapterIsAnsweredPartByPart) {
  PortalEnv env;
  const auto chapters = ListedChapters();
  // Without this check, a folder in which no list was found would let the test pass with its loop
  // never entered.
  ASSERT_GT(chapters.size(), 90u);  // the three online books
  const std::string base = env.portal.BaseUrl();
  const std::u16string pictures = env.DataFolder() + u"\\pictures";
  // The folder has to be there before the first picture is saved into it.
  portal_support::CreateFolder(pictures);
  // Also serves as the file name, so each picture gets a file of its own and an earlier picture
  // cannot satisfy the check that the file exists.
  int picturesServed = 0;
  for (const auto& listed : chapters) {
    SCOPED_TRACE(listed.first + " " + listed.second);
    const std::u16string content = portal_support::Utf8ToUtf16(listed.first);
    const std::u16string chapter = portal_support::Utf8ToUtf16(listed.second);
    // Holds the parts of this chapter only: a text may come up again in another chapter, but not
    // twice in the same one.
    std::vector<std::string> texts;
    // The number of parts is known only from the first reply. The loop starts with one part, and
    // that reply may raise the limit: with a totalPage of 3 the parts 0, 1 and 2 are asked for.
    int parts = 1;
    for (int part = 0; part < parts; ++part) {
      env.listener.events.clear();
      env.channel->GetChapterInfo2(&env.listener, content.c_str(), chapter.c_str(), part, nullptr, 0, 0, nullptr, 0, 1);
      env.Run();
      // Comes before the check of the events, so that a request the portal had no answer for is
      // shown in the failure message.
      ASSERT_EQ(std::vector<std::string>(), env.portal.Unanswered());
      ASSERT_EQ(1u, env.listener.events.size());
      ASSERT_EQ(EPortal_Reply, env.listener.events[0].event);
      // A copy, because the listener's events are cleared again when the pictures are fetched
      // further down.
      const std::string reply = env.listener.events[0].data;
      // An order prompt has no text and no parts, so it ends this chapter after the check of its
      // element. The code is read before any picture is requested, while it still belongs to this
      // reply.
      if (env.channel->GetResultCode() == 2016) {
        EXPECT_EQ("GetContentProductInfoRsp", FindReplyElementName(reply));
        break;
      }
      ASSERT_EQ(0, env.channel->GetResultCode());
      ASSERT_EQ("GetChapterInfo2Rsp", FindReplyElementName(reply));
      // Finds a reply that is well formed but belongs to another chapter.
      EXPECT_NE(std::string::npos, reply.find(listed.second));
      // A missing or unreadable count gives 0 and is raised to 1. Only the first part sets the
      // limit, so later replies cannot change how many parts are asked for.
      if (part == 0) parts = std::max(1, std::atoi(Between(reply, "<totalPage>", "</totalPage>").c_str()));
      const std::string text = Between(reply, "<content>", "</content>");
      // Stops at a missing content element as well as at an empty one, since both come back as an
      // empty string.
      ASSERT_FALSE(text.empty());
      // Compares with all earlier parts and not just the last one, so a portal that falls back to
      // the first part for each later number is noticed.
      for (const std::string& earlier : texts) EXPECT_NE(earlier, text) << "part " << part;
      texts.push_back(text);
      // The chapter's pictures on this portal.
      const std::string src = "src=\"" + base;
      // Only pictures whose address starts with the portal's own base are followed; the others are
      // passed over. What Between returns is the rest of the address up to the closing quote, and
      // the base is put back in front for the download.
      for (size_t at = 0; (at = text.find(src, at)) != std::string::npos; ++at) {
        const std::string path = Between(text, src, "\"", at);
        const std::u16string url = portal_support::Utf8ToUtf16(base + path);
        const std::u16string file = pictures + u"\\" + portal_support::Utf8ToUtf16(std::to_string(picturesServed)) + u".png";
        // The event count below must include the picture's event alone, and the chapter's reply is
        // still in the list at this point.
        env.listener.events.clear();
        env.channel->DownloadImage(&env.listener, url.c_str(), file.c_str(), 1, 0, 1);
        env.Run();
        ASSERT_EQ(1u, env.listener.events.size()) << path;
        EXPECT_EQ(EPortal_Reply, env.listener.events[0].event) << path;
        // The reply event alone does not show that anything was saved, so the file itself is
        // looked for.
        EXPECT_TRUE(Exists(file)) << path;
        EXPECT_EQ(std::vector<std::string>(), env.portal.Unanswered());
        ++picturesServed;
      }
    }
  }
  // Proves that the picture loop was really entered; if no chapter text held an address on the
  // portal, the checks inside it would not have run at all.
  EXPECT_GE(picturesServed, 2);
}
