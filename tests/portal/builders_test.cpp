// Every request builder against the local portal's journal: request line, action, body framing and
// the header block in order.
#include <functional>

#include <gtest/gtest.h>

#include "core/ptr_array.h"
#include "platform/pal.h"
#include "portal/parameter_list.h"
#include "test_support.h"

namespace {

// Calls the request builders of the portal channel, lets the exchange run against a local portal
// and compares what that portal recorded with the expected request. A table covers the request
// line, action and XML body of each builder, while two further tests pin the exact header order
// and the encoding of query values. The environment owns the channel, the listener, the app state
// and the portal; a call queues work there, Run carries it out, and only then is the journal read.
// This constant opens each expected body, and Framed adds the closing tag.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>";

// One row of the table: a call and the request it must produce. Several builders have more than
// one row, because their optional arguments change which parameters or elements are sent.
struct BuilderCase {
  const char* name;
  // Wrapped in a function so that builders with different argument lists fit one table. The
  // channel and listener are passed in when the row runs.
  std::function<void(CPortalChannel*, IPortalListener*)> call;
  const char* method;
  // The order is fixed and need not follow the arguments: GetContentInfo takes the content first
  // but sends catalogId first. Null texts and numbers of -1 are left out, so GetCatalogContent
  // with null and -1 sends only catalogId and start. Zero is a real value: SubscribeContent2 sends
  // pageOrder=0 for page 0 and no pageOrder for -1.
  std::string target;  // after the portal path
  // Usually the method name with a small first letter, but DownloadContent chooses by its type
  // argument: 2 asks for getChapterInfo, 1 for downloadContent.
  const char* action;
  // Optional parts differ by request. A bookmark or present-book section with a count of 0 is
  // dropped, so GetNewBookmark with two zero counts sends an empty request element.
  // RecommendedContent leaves out a null text, while DownloadContentAck writes an empty chapterId
  // for a null chapter. The acknowledgement carries errorCode on success and isNormal on failure:
  // the 7 in the success row and the 9 in the failure row are not sent.
  std::string body;    // "" for none; otherwise the inner XML, framed below
  // True for the POST rows, even DeleteAllMessage, which has no body; false for the GET rows.
  bool contentType;
};

// An empty inner text stays empty instead of becoming an empty Request element, so rows without a
// body check that nothing at all was sent.
std::string Framed(const std::string& inner) { return inner.empty() ? "" : kDecl + inner + "</Request>"; }

TEST(PortalBuilders, RequestLinesActionsAndBodies) {
  PortalEnv env;
  CPtrArray ids;
  // The two ids and the parameter list live in the test's scope because table rows refer to them
  // when they are called later, in the loop.
  char16_t m1[] = u"M1", m2[] = u"M2";
  ids.Add(m1);
  ids.Add(m2);
  CParameterList params;
  // The ampersand must arrive as &amp; in the ModifyUserInfo body, and the two parameters in the
  // order they were set.
  params.Set(u"nickName", u"A&B");
  params.Set(u"gender", u"1");

  // The SubscribeContent rows show when count is sent: only with a chapter and a number above 1.
  // Count 1 with a chapter sends none, count 2 with a chapter sends count=2, and count 5 without a
  // chapter sends none. The search and comment rows carry markup in user text, which must come out
  // escaped: a closing comment tag typed by the user stays text and cannot end the element or add
  // a second contentID.
  const BuilderCase cases[] = {
      {"CheckUpdate", [](CPortalChannel* c, IPortalListener* l) { c->CheckUpdate(l, 0, 1); }, "GET", "", "checkUpdate", "", false},
      {"GetUserInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetUserInfo(l, 0, 1); }, "GET", "", "getUserInfo", "", false},
      {"UnbindHandset", [](CPortalChannel* c, IPortalListener* l) { c->UnbindHandset(l, 0, 1); }, "GET", "", "unbindHandset", "", false},
      {"GetCatalogList", [](CPortalChannel* c, IPortalListener* l) { c->GetCatalogList(l, u"1", u"20240101", 0, 0, 1); },
       "GET", "?timestamp=20240101&channelID=1", "getCatalogList", "", false},
      {"GetCatalogInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetCatalogInfo(l, u"CAT1", u"P2", 0, 1, 0, 0, 1); },
       "GET", "?catalogId=CAT1&pageId=P2", "getCatalogInfo", "", false},
      {"GetBlockContent", [](CPortalChannel* c, IPortalListener* l) { c->GetBlockContent(l, u"BL", 21, 20, 0, 0, 1); },
       "GET", "?blockId=BL&start=21&count=20", "getBlockContent", "", false},
      {"GetCatalogContent", [](CPortalChannel* c, IPortalListener* l) { c->GetCatalogContent(l, u"C", nullptr, 1, -1, 0, 0, 1); },
       "GET", "?catalogId=C&start=1", "getCatalogContent", "", false},
      {"GetSpecifiedRank", [](CPortalChannel* c, IPortalListener* l) { c->GetSpecifiedRank(l, u"C", u"R", u"T", 1, 10, 0, 0, 1); },
       "GET", "?catalogId=C&rankType=R&rankTime=T&start=1&count=10", "getSpecifiedRank", "", false},
      {"GetContentInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetContentInfo(l, u"B1", u"C1", 4, 11, 0, 0, 1); },
       "GET", "?catalogId=C1&contentId=B1&count=4&comment=11", "getContentInfo", "", false},
      {"GetSerialContentInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetSerialContentInfo(l, u"B1", 1, 20, 0, 0, 1); },
       "GET", "?contentId=B1&start=1&count=20", "getSerialContentInfo", "", false},
      {"GetSerialInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetSerialInfo(l, u"S1", 1, 20, 0, 0, 1); },
       "GET", "?serialID=S1&start=1&count=20", "getSerialInfo", "", false},
      {"GetChapterList", [](CPortalChannel* c, IPortalListener* l) { c->GetChapterList(l, u"B1", 81, 40, 1, 0, 0, 1); },
       "GET", "?contentId=B1&start=81&count=40&order=1", "getChapterList", "", false},
      {"GetAuthorInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetAuthorInfo(l, u"A1", 1, 20, 0, 0, 1); },
       "GET", "?authorId=A1&start=1&count=20", "getAuthorInfo", "", false},
      {"GetHotSearchInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetHotSearchInfo(l, 0, 0, 1); }, "GET", "", "getHotSearchInfo", "", false},
      {"GetNewsInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetNewsInfo(l, u"N1", u"C1", 0, 0, 1); },
       "GET", "?catalogId=C1&newsId=N1", "getNewsInfo", "", false},
      {"GetChapterInfo2", [](CPortalChannel* c, IPortalListener* l) { c->GetChapterInfo2(l, u"B1", u"CH1", -1, u"C1", -1, 0, nullptr, 0, 1); },
       "GET", "?catalogId=C1&contentId=B1&chapterId=CH1", "getChapterInfo2", "", false},
      {"GetChapterInfo2 part", [](CPortalChannel* c, IPortalListener* l) { c->GetChapterInfo2(l, u"B1", u"CH1", 2, nullptr, 300, 0, nullptr, 0, 1); },
       "GET", "?contentId=B1&chapterId=CH1&pageOrder=2&offset=300", "getChapterInfo2", "", false},
      {"GetReloadChapterInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetReloadChapterInfo(l, u"B1", u"CH1", u"C1", 0, nullptr, 0, 1); },
       "GET", "?catalogId=C1&contentId=B1&chapterId=CH1", "getReloadChapterInfo", "", false},
      {"GetFascicleList", [](CPortalChannel* c, IPortalListener* l) { c->GetFascicleList(l, u"B1", 1, 20, 0, 0, 1); },
       "GET", "?contentId=B1&start=1&count=20", "getFascicleList", "", false},
      {"GetSkinList", [](CPortalChannel* c, IPortalListener* l) { c->GetSkinList(l, 0, 0, 1); }, "GET", "", "getSkinList", "", false},
      {"GetRankType2", [](CPortalChannel* c, IPortalListener* l) { c->GetRankType2(l, u"C1", 0, 0, 1); }, "GET", "?catalogId=C1", "getRankType2", "", false},
      {"GetBookRecommendInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetBookRecommendInfo(l, u"B1", u"C1", 0, 0, 1); },
       "GET", "?catalogId=C1&contentId=B1", "getBookRecommendInfo", "", false},
      {"DownloadContent comic chapter", [](CPortalChannel* c, IPortalListener* l) { c->DownloadContent(l, u"M1", u"C2", u"CH1", 2, 1, 0, 1); },
       "GET", "?catalogId=C2&contentId=M1&chapterId=CH1", "getChapterInfo", "", false},
      {"DownloadContent book", [](CPortalChannel* c, IPortalListener* l) { c->DownloadContent(l, u"B1", nullptr, u"CH1", 1, 1, 0, 1); },
       "GET", "?contentId=B1&chapterId=CH1", "downloadContent", "", false},
      {"DeleteBookmark", [](CPortalChannel* c, IPortalListener* l) { c->DeleteBookmark(l, u"BM1", 0, 1); }, "GET", "?bookmarkId=BM1", "deleteBookmark", "", false},
      {"DeleteAllSystemBookmark", [](CPortalChannel* c, IPortalListener* l) { c->DeleteAllSystemBookmark(l, 0, 1); }, "GET", "", "deleteAllSystemBookmark", "", false},
      {"DeleteAllUserBookmark", [](CPortalChannel* c, IPortalListener* l) { c->DeleteAllUserBookmark(l, 0, 1); }, "GET", "", "deleteAllUserBookmark", "", false},
      {"GetFavorite", [](CPortalChannel* c, IPortalListener* l) { c->GetFavorite(l, 1, 20, 0, 0, 1); }, "GET", "?start=1&count=20", "getFavorite", "", false},
      {"AddFavorite", [](CPortalChannel* c, IPortalListener* l) { c->AddFavorite(l, u"B1", 0, 1); }, "GET", "?contentId=B1", "addFavorite", "", false},
      {"DeleteFavorite", [](CPortalChannel* c, IPortalListener* l) { c->DeleteFavorite(l, u"B1", 1, 20, 0, 1); },
       "GET", "?contentId=B1&start=1&count=20", "deleteFavorite", "", false},
      {"DeleteAllFavorite", [](CPortalChannel* c, IPortalListener* l) { c->DeleteAllFavorite(l, 0, 1); }, "GET", "", "deleteAllFavorite", "", false},
      {"BookUpdate", [](CPortalChannel* c, IPortalListener* l) { c->BookUpdate(l, u"B1", 0, 1); }, "GET", "?contentId=B1", "bookUpdate", "", false},
      {"UnbookUpdate", [](CPortalChannel* c, IPortalListener* l) { c->UnbookUpdate(l, u"B1", 1, 20, 0, 1); },
       "GET", "?contentId=B1&start=1&count=20", "unbookUpdate", "", false},
      {"GetBookUpdateList", [](CPortalChannel* c, IPortalListener* l) { c->GetBookUpdateList(l, 1, 20, 0, 0, 1); },
       "GET", "?start=1&count=20", "getBookUpdateList", "", false},
      {"SubscribeContent chapter count 1", [](CPortalChannel* c, IPortalListener* l) { c->SubscribeContent(l, u"P", u"B", u"CH", u"F", u"C", 1, 0, 1); },
       "GET", "?productId=P&contentId=B&chapterId=CH&fascicleId=F&catalogId=C", "subscribeContent", "", false},
      {"SubscribeContent chapter count 2", [](CPortalChannel* c, IPortalListener* l) { c->SubscribeContent(l, u"P", u"B", u"CH", nullptr, u"C", 2, 0, 1); },
       "GET", "?productId=P&contentId=B&chapterId=CH&count=2&catalogId=C", "subscribeContent", "", false},
      {"SubscribeContent no chapter", [](CPortalChannel* c, IPortalListener* l) { c->SubscribeContent(l, u"P", u"B", nullptr, u"F", u"C", 5, 0, 1); },
       "GET", "?productId=P&contentId=B&fascicleId=F&catalogId=C", "subscribeContent", "", false},
      {"SubscribeContent2 page", [](CPortalChannel* c, IPortalListener* l) { c->SubscribeContent2(l, u"P", u"B", u"CH", u"F", u"C", 0, nullptr, 0, 1); },
       "GET", "?productId=P&contentId=B&fascicleId=F&catalogId=C&chapterId=CH&pageOrder=0", "subscribeContent2", "", false},
      {"SubscribeContent2 no page", [](CPortalChannel* c, IPortalListener* l) { c->SubscribeContent2(l, u"P", u"B", u"CH", u"F", u"C", -1, nullptr, 0, 1); },
       "GET", "?productId=P&contentId=B&fascicleId=F&catalogId=C&chapterId=CH", "subscribeContent2", "", false},
      {"SubscribeCatalog", [](CPortalChannel* c, IPortalListener* l) { c->SubscribeCatalog(l, u"C", 0, 1); }, "GET", "?catalogId=C", "subscribeCatalog", "", false},
      {"UnsubscribeCatalog", [](CPortalChannel* c, IPortalListener* l) { c->UnsubscribeCatalog(l, u"C", 0, 1); }, "GET", "?catalogId=C", "unsubscribeCatalog", "", false},
      {"GetSubscriptionList", [](CPortalChannel* c, IPortalListener* l) { c->GetSubscriptionList(l, 1, 20, 0, 0, 1); },
       "GET", "?start=1&count=20", "getSubscriptionList", "", false},
      {"GetConsumeHistoryList", [](CPortalChannel* c, IPortalListener* l) { c->GetConsumeHistoryList(l, u"20240101", u"20240131", 1, 10, 0, 0, 1); },
       "GET", "?begintime=20240101&endtime=20240131&start=1&count=10", "getConsumeHistoryList", "", false},
      {"GetCatalogSubscriptionList", [](CPortalChannel* c, IPortalListener* l) { c->GetCatalogSubscriptionList(l, 0, 0, 0, 1); },
       "GET", "?status=0", "getCatalogSubscriptionList", "", false},
      {"SubscribeContent3", [](CPortalChannel* c, IPortalListener* l) { c->SubscribeContent3(l, u"P", u"B", u"CH", u"C", 0, 1); },
       "GET", "?productId=P&contentId=B&chapterId=CH&catalogId=C", "subscribeContent3", "", false},
      {"GetMessage", [](CPortalChannel* c, IPortalListener* l) { c->GetMessage(l, 1, 20, 0, 1, 0, 0, 1); },
       "GET", "?isDelete=false&isRead=true&start=1&count=20", "getMessage", "", false},
      {"DeleteAllMessage", [](CPortalChannel* c, IPortalListener* l) { c->DeleteAllMessage(l, 1, 0, 1); }, "POST", "?type=1", "deleteAllMessage", "", true},
      {"ReadMessage", [](CPortalChannel* c, IPortalListener* l) { c->ReadMessage(l, u"M9", 0, 1); }, "GET", "?messageID=M9", "readMessage", "", false},
      {"GetComment", [](CPortalChannel* c, IPortalListener* l) { c->GetComment(l, u"B1", 1, 20, 0, 0, 1); },
       "GET", "?contentId=B1&start=1&count=20", "getComment", "", false},
      {"SubmitVote", [](CPortalChannel* c, IPortalListener* l) { c->SubmitVote(l, u"B1", 1, 0, 1); }, "GET", "?contentId=B1&vote=1", "submitVote", "", false},
      {"SubmitCommentVote", [](CPortalChannel* c, IPortalListener* l) { c->SubmitCommentVote(l, u"CM1", 2, 0, 1); },
       "GET", "?commentId=CM1&vote=2", "submitCommentVote", "", false},
      {"GetPresentBookInfo", [](CPortalChannel* c, IPortalListener* l) { c->GetPresentBookInfo(l, u"B1", 0, 1); }, "GET", "?contentId=B1", "getPresentBookInfo", "", false},
      {"ModifyUserInfo", [&](CPortalChannel* c, IPortalListener* l) { c->ModifyUserInfo(l, 10, &params, 0, 1); }, "POST", "", "modifyUserInfo",
       "<ModifyUserInfoReq><UserInfo><totalRecordCount>10</totalRecordCount><ParameterList><Parameter><name>nickName</name>"
       "<value>A&amp;B</value></Parameter><Parameter><name>gender</name><value>1</value></Parameter></ParameterList></UserInfo>"
       "</ModifyUserInfoReq>", true},
      {"ModifyUserInfo empty", [](CPortalChannel* c, IPortalListener* l) { CParameterList none; c->ModifyUserInfo(l, 1, &none, 0, 1); },
       "POST", "", "modifyUserInfo",
       "<ModifyUserInfoReq><UserInfo><totalRecordCount>1</totalRecordCount><ParameterList></ParameterList></UserInfo></ModifyUserInfoReq>", true},
      {"DownloadContentAck success", [](CPortalChannel* c, IPortalListener* l) { c->DownloadContentAck(l, 1, 7, 120, 0, 30, u"T1", u"B1", nullptr, 0, 1); },
       "POST", "", "downloadContentAck",
       "<DownloadContentAckReq><DownloadAckInfo><isSuccessful>1</isSuccessful><errorCode>0</errorCode><size>120</size><time>30</time>"
       "<transactionId>T1</transactionId><contentId>B1</contentId><chapterId></chapterId></DownloadAckInfo></DownloadContentAckReq>", true},
      {"DownloadContentAck failure", [](CPortalChannel* c, IPortalListener* l) { c->DownloadContentAck(l, 0, 1, 5, 9, 2, u"T1", u"B1", u"CH", 0, 1); },
       "POST", "", "downloadContentAck",
       "<DownloadContentAckReq><DownloadAckInfo><isSuccessful>0</isSuccessful><isNormal>1</isNormal><size>5</size><time>2</time>"
       "<transactionId>T1</transactionId><contentId>B1</contentId><chapterId>CH</chapterId></DownloadAckInfo></DownloadContentAckReq>", true},
      {"SearchContent", [](CPortalChannel* c, IPortalListener* l) { c->SearchContent(l, u"R&D <b>", u"1", 1, 10, u"C1", 6, 0, 0, 1); },
       "POST", "", "searchContent",
       "<SearchContentReq><catalogID>C1</catalogID><start>1</start><count>10</count><SearchInfo><searchType>6</searchType>"
       "<searchContent>R&amp;D &lt;b&gt;</searchContent></SearchInfo><contentType>1</contentType></SearchContentReq>", true},
      {"AddUserBookmark", [](CPortalChannel* c, IPortalListener* l) { c->AddUserBookmark(l, u"B1", u"CH1", 1280, 0, 1); },
       "POST", "", "addUserBookmark",
       "<AddUserBookmarkReq><Bookmark><contentID>B1</contentID><chapterID>CH1</chapterID><position>1280</position></Bookmark>"
       "</AddUserBookmarkReq>", true},
      {"AddSystemBookmark", [](CPortalChannel* c, IPortalListener* l) { c->AddSystemBookmark(l, u"B1", u"CH1", 5, 0, 0, 1); },
       "POST", "", "addSystemBookmark",
       "<AddSystemBookmarkReq><Bookmark><contentID>B1</contentID><chapterID>CH1</chapterID><position>5</position>"
       "<isResponse>0</isResponse></Bookmark></AddSystemBookmarkReq>", true},
      {"GetNewBookmark system only", [](CPortalChannel* c, IPortalListener* l) { c->GetNewBookmark(l, 1, 30, 1, 0, 0, 0, 1); },
       "POST", "", "getNewBookmark",
       "<GetNewBookmarkReq><SystemBookmark><start>1</start><count>30</count></SystemBookmark></GetNewBookmarkReq>", true},
      {"GetNewBookmark none", [](CPortalChannel* c, IPortalListener* l) { c->GetNewBookmark(l, 1, 0, 1, 0, 0, 0, 1); },
       "POST", "", "getNewBookmark", "<GetNewBookmarkReq></GetNewBookmarkReq>", true},
      {"GetPresentBookList", [](CPortalChannel* c, IPortalListener* l) { c->GetPresentBookList(l, 1, 0, 11, 10, 0, 0, 1); },
       "POST", "", "getPresentBookList",
       "<GetPresentBookListReq><AcceptBooks><start>11</start><count>10</count></AcceptBooks></GetPresentBookListReq>", true},
      {"DeleteMessage", [&](CPortalChannel* c, IPortalListener* l) { c->DeleteMessage(l, &ids, 1, 20, 0, 1); },
       "POST", "?start=1&count=20", "deleteMessage",
       "<DeleteMessageReq><MessageIDList><messageID>M1</messageID><messageID>M2</messageID></MessageIDList></DeleteMessageReq>", true},
      {"SubmitComment", [](CPortalChannel* c, IPortalListener* l) { c->SubmitComment(l, u"B1", u"好书</comment><contentID>X", 20, 0, 1); },
       "POST", "", "submitComment",
       "<SubmitCommentReq><contentID>B1</contentID><count>20</count><comment>好书&lt;/comment&gt;&lt;contentID&gt;X</comment>"
       "</SubmitCommentReq>", true},
      {"RecommendedContent", [](CPortalChannel* c, IPortalListener* l) { c->RecommendedContent(l, u"B1", u"13800000000", u"看看", nullptr, 0, 1); },
       "POST", "", "recommendedContent",
       "<RecommendedContentReq><contentID>B1</contentID><msisdn>13800000000</msisdn><message>看看</message></RecommendedContentReq>", true},
      {"RecommendedService", [](CPortalChannel* c, IPortalListener* l) { c->RecommendedService(l, u"13800000000", nullptr, 0, 1); },
       "POST", "", "recommendedService", "<RecommendedServiceReq><msisdn>13800000000</msisdn></RecommendedServiceReq>", true},
      {"Feedback", [](CPortalChannel* c, IPortalListener* l) { c->Feedback(l, u"a&b", 3, 0, 1); },
       "POST", "", "feedback", "<FeedbackReq><content>a&amp;b</content><type>3</type></FeedbackReq>", true},
      {"PresentBook", [](CPortalChannel* c, IPortalListener* l) { c->PresentBook(l, u"B1", u"13900000000", u"送你", 0, 1); },
       "POST", "", "presentBook",
       "<PresentBookReqReq><contentId>B1</contentId><msisdn>13900000000</msisdn><message>送你</message></PresentBookReqReq>", true},
  };

  // All rows share one environment, so a row also shows that the requests before it left nothing
  // behind that changes its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before the call, so the entry read below can only belong to this row.
    env.portal.ClearJournal();
    c.call(env.channel, &env.listener);
    // The builder's request is carried out here; the journal is read after this returns.
    env.Run();
    // Held in a local copy, which keeps the entry referred to below valid for the rest of the row.
    auto journal = env.portal.Journal();
    // Exactly one request per call: a repeated or additional one fails here. ASSERT leaves the
    // whole test, so the first entry is not read from an empty journal, and the rows after a
    // failing one do not run.
    ASSERT_EQ(1u, journal.size());
    const auto& e = journal[0];
    EXPECT_EQ(c.method, e.method);
    // The whole target is compared, so a parameter too many, a missing one or a different order
    // fails.
    EXPECT_EQ("/pagoro/portalapi" + c.target, e.target);
    EXPECT_EQ(c.action, e.Header("Action"));
    EXPECT_EQ(c.contentType, e.HasHeader("Content-Type"));
    // Compared byte for byte, including the declaration, so element order and escaping are part of
    // the check.
    EXPECT_EQ(Framed(c.body), e.body);
    if (!c.body.empty()) {
      // The length counts UTF-8 bytes, not characters: the two Chinese characters in the
      // SubmitComment row take six bytes. Rows without a body make no claim about this header.
      EXPECT_EQ(std::to_string(e.body.size()), e.Header("Content-Length"));
    }
    // Only its presence is checked here; the value is compared in the header test below.
    EXPECT_TRUE(e.HasHeader("ClientHash"));
  }
}

// The full header block, in order, for a GET, a POST and the sign-on.
TEST(PortalBuilders, HeaderBlocksInOrder) {
  PortalEnv env;
  // 23 is the length of the cookie text. The expected blocks below show that it goes back to the
  // portal whole, with the Path part still attached.
  env.app.SetCookie(u"PORTALSESSION=1; Path=/", 23);
  // Joins the headers as name:value lines in the order they were recorded, so one string
  // comparison covers names, values, order, repeats and extras.
  auto names = [](const portal_tool::JournalEntry& e) {
    std::string out;
    for (const auto& h : e.headers) {
      // Host and User-Agent depend on the set-up, not on the channel.
      if (h.first != "Host" && h.first != "User-Agent") out += h.first + ":" + h.second + "\n";
    }
    return out;
  };
  // Comes from the same app function that the channel's user id belongs to, so the test shows that
  // the hash for user 42 is sent, not how it is computed.
  const std::string hash = U8(env.app.ClientHashFor(u"42"));
  // These five headers open all three blocks in the same order. The client agent includes the
  // 240*320 screen size.
  const std::string common = "Accept:*/*\nEncoding-Type:gzip\nPragma:no-cache\nClient-Agent:PAGORO_Windowsmobile_WH_V1.50_110124/240*320/Quorl_KYT\n"
                             "APIVersion:1.0.0\n";

  // A null catalog and counts of -1 leave contentId as the only parameter; the GET is made for its
  // headers.
  env.channel->GetContentInfo(&env.listener, u"B1", nullptr, -1, -1, 0, 0, 1);
  env.Run();
  // A GET has neither Content-Type nor Content-Length. The journal is not cleared in this test, so
  // the newest entry is the one to read.
  EXPECT_EQ(common + "Action:getContentInfo\nCookie:PORTALSESSION=1; Path=/\nuser-id:42\nClientHash:" + hash + "\n",
            names(env.portal.Journal().back()));

  env.channel->Feedback(&env.listener, u"x", 1, 0, 1);
  env.Run();
  // For a POST, Content-Type goes in before Action, and Content-Length comes last, after
  // ClientHash. The expected length is taken from the recorded body, so header and body must
  // agree.
  EXPECT_EQ(common + "Content-Type:application/xml\nAction:feedback\nCookie:PORTALSESSION=1; Path=/\nuser-id:42\nClientHash:" +
                hash + "\nContent-Length:" + std::to_string(env.portal.Journal().back().body.size()) + "\n",
            names(env.portal.Journal().back()));

  // Registering: user id "0", no ClientHash header; the body carries the hash over "0".
  env.app.m_bLoggedIn = 0;
  // The id contains characters that XML reserves, so the body check also proves that text read
  // from a file is escaped.
  std::string channelId = "CH-7&<x>";
  // Must be written before Authenticate4 is called, as the request takes its channel element from
  // this file in the data folder. The bytes are written as they are, without a line end.
  PalWriteFile((env.DataFolder() + u"\\channelID.txt").c_str(), channelId.data(), static_cast<int>(channelId.size()), 0,
               0, 0);
  env.channel->Authenticate4(&env.listener, 1, 1);
  env.Run();
  // Copied out of the journal because the header check and the body check both use it.
  const auto e = env.portal.Journal().back();
  // The block ends with user-id and Content-Length: the hash has moved from the header to the
  // body, as the next check shows.
  EXPECT_EQ(common + "Content-Type:application/xml\nAction:authenticate4\nCookie:PORTALSESSION=1; Path=/\nuser-id:0\n"
                     "Content-Length:" + std::to_string(e.body.size()) + "\n",
            names(e));
  // The channel comes out as CH-7&amp;&lt;x&gt;. The catalogue list is requested and the system
  // bookmarks are not, and the timestamp element is present although it is empty.
  EXPECT_EQ(std::string(kDecl) + "<Authenticate4Req><channel>CH-7&amp;&lt;x&gt;</channel><clientHash>" +
                U8(env.app.ClientHashFor(u"0")) +
                "</clientHash><cataloglist>true</cataloglist><systembookmark>false</systembookmark>"
                "<catalogTimestamp></catalogTimestamp></Authenticate4Req></Request>",
            e.body);
  // After the sign-on the app itself holds "0" as its user id, no longer the 42 sent with the two
  // earlier requests.
  EXPECT_EQ(u"0", std::u16string(env.app.m_pUserId));
}

// Query values are encoded so that outside text cannot add parameters; plain ids are unchanged.
TEST(PortalBuilders, QueryValuesCannotAddParameters) {
  // The text and its length are carried from call to call. The first parameter is introduced by a
  // question mark and the following ones by an ampersand, so the calls must share both variables.
  std::u16string q;
  int n = 0;
  AppendQueryText(&q, &n, u"contentId", u"B1");
  // Unencoded, this value would end at its ampersand and add a second contentId, and the # would
  // cut off the rest as a fragment. Encoded, & becomes %26, = becomes %3D, the space %20 and #
  // %23, so it stays one value.
  AppendQueryText(&q, &n, u"chapterId", u"x&contentId=evil #1");
  // An empty text is still sent, as empty= with nothing after it, whereas the null in the next
  // call adds nothing at all.
  AppendQueryText(&q, &n, u"empty", u"");
  AppendQueryText(&q, &n, u"absent", nullptr);
  // Only -1 means absent. The -5 in the next call is negative too, but it is written out as
  // count=-5.
  AppendQueryNumber(&q, &n, u"start", -1);
  AppendQueryNumber(&q, &n, u"count", -5);
  EXPECT_EQ(u"?contentId=B1&chapterId=x%26contentId%3Devil%20%231&empty=&count=-5", q);
  // The running length must match the text after encoding, where one character can become three,
  // and after the calls that added nothing.
  EXPECT_EQ(static_cast<int>(q.size()), n);
}

}  // namespace
