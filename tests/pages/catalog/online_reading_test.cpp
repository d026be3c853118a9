// Reading online against the local portal: chapters part by part through the chapter cache, the
// prefetch, previews and orders of charged chapters, the fee page, broken replies, the reading menu's
// operations and the chapter's pictures, checked on the portal's journal and the files in readol.
#include <gtest/gtest.h>

#include "app/reading_roads.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/personal/download_list_panel.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "catalog_test_support.h"
#include "platform/pal.h"
#include "pages/reading/book_reading_page.h"
#include "pages/reading/chapter_catalog_page.h"
#include "pages/reading/chapter_list_view.h"
#include "pages/reading/content_fetcher.h"
#include "reading_layout/image_element.h"
#include "pages/reading/reading_env.h"
#include "ui/controls/message_box.h"
#include "ui/framework/page_base.h"

namespace fs = std::filesystem;

namespace {

// Page 29 (the fee page) as a probe: it records what it was opened with.
struct FeeRecord {
  int shown = 0;
  std::string contentId, chapterId, offer;
};
FeeRecord g_fee;

class FeeProbe : public CPageBase {
 public:
  explicit FeeProbe(CPageManager* m) : CPageBase(m) {}
  int OnKey(int, int) override { return 0; }
  void OnPageShow(intptr_t argument, CContainerWidget*) override {
    auto* a = reinterpret_cast<const tagReaderFeeArgs*>(argument);
    ++g_fee.shown;
    if (a) {
      g_fee.contentId = a->contentId ? U8(a->contentId) : "";
      g_fee.chapterId = a->chapterId ? U8(a->chapterId) : "";
      g_fee.offer = a->data ? std::string(static_cast<const char*>(a->data), static_cast<size_t>(a->length)) : "";
    }
  }
};

CContainerWidget* CreateFeeProbe(CAppFrame* frame, CRootView* root, int) {
  auto* p = new FeeProbe(root);
  p->Create(frame, 1);
  p->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  return p;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

class OnlineReadingTest : public ::testing::Test {
 protected:
  CatalogBench b;

  void SetUp() override {
    g_fee = FeeRecord();
    CRootView::SetCreator(EPage_BookReading, &CreateBookReadingPage);
    ReadingEnv().channel = b.channel;
    ReadingEnv().frame = b.frame();
    CContentFetcher::Reset();
    // A page below the reading to go back to.
    b.Show(EPage_BookShelf);
    b.portal.ClearJournal();
  }
  void TearDown() override {
    ReadingEnv() = tagReadingEnv();
    CContentFetcher::Reset();
  }

  CChapterReaderPage* Reader() {
    auto* page = dynamic_cast<CBookReadingPage*>(b.Current());
    return page ? page->GetReaderPage() : nullptr;
  }
  // Both the main channel and the reader's picture channel idle.
  void RunAll() {
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(b.RunUntil([this] {
        CChapterReaderPage* r = Reader();
        CPortalChannel* pictures = r ? r->GetImageChannel() : nullptr;
        return b.channel->PendingCount() == 0 && (!pictures || pictures->PendingCount() == 0);
      }, 120000));
      b.Paint();
    }
  }
  void Open(const char16_t* chapter, int position = 0, int allowPreview = 0) {
    OpenReadingFrame(nullptr, u"B3001", u"雾港夜航", chapter, position, 1, allowPreview, 0);
    RunAll();
  }
  std::string Shown() {
    CChapterReaderPage* r = Reader();
    return r && r->GetOnlineChapter().chapterID ? U8(r->GetOnlineChapter().chapterID) : "<none>";
  }
  // The chapter operations the portal received, in order: action, chapter and part.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (auto& e : b.portal.Journal()) {
      std::string a = e.Header("Action");
      if (a != "getChapterInfo2" && a != "getReloadChapterInfo" && a != "subscribeContent2") continue;
      std::string order = e.Param("pageOrder");
      out.push_back(a + " " + e.Param("chapterId") + (order.empty() ? "" : " p" + order));
    }
    return out;
  }
  std::string Readol(const std::string& name) {
    return LinuxPath(b.dataFolder + u"\\readol\\B3001") + "/" + name;
  }
  bool Cached(const std::string& name) { return fs::exists(Readol(name)); }
};

TEST_F(OnlineReadingTest, UncachedChapterIsShownThenItsNextPartAndTheNextChapterArePrefetched) {
  Open(u"C3001001");
  EXPECT_EQ(EPage_BookReading, b.CurrentId());
  EXPECT_EQ("C3001001", Shown());
  EXPECT_EQ((std::vector<std::string>{"getChapterInfo2 C3001001 p0", "getChapterInfo2 C3001001 p1",
                                      "getChapterInfo2 C3001002 p0"}),
            Calls());
  EXPECT_NE(ReadText(Readol("C3001001_0.dat")).find("雾港的清晨"), std::string::npos);
  EXPECT_NE(ReadText(Readol("C3001001_1.dat")).find("船离开码头"), std::string::npos);
  EXPECT_TRUE(Cached("C3001002_0.dat"));
  EXPECT_EQ(2, Reader()->GetView()->GetPageCount());

  // Everything on the device: opening again and turning to part 1 and on to the next chapter send
  // nothing.
  b.portal.ClearJournal();
  Open(u"C3001001");
  Reader()->NextPart();
  RunAll();
  EXPECT_EQ(1, Reader()->GetView()->GetLayout()->GetPageIndex());
  Reader()->NextChapter();
  RunAll();
  EXPECT_EQ("C3001002", Shown());
  // The next chapter is charged and previews are not allowed: its part 0 is asked for plainly.
  EXPECT_EQ((std::vector<std::string>{"getChapterInfo2 C3001003 p0"}), Calls());
}

TEST_F(OnlineReadingTest, PositionInALaterPartFetchesThatPartAndNeverStoresPartZeroUnderItsName) {
  // The chapter's part 0 holds 6 paragraphs; a position past its end lies in part 1.
  Open(u"C3001001", 200);
  auto calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ("getChapterInfo2 C3001001 p0", calls[0]);
  EXPECT_EQ("getChapterInfo2 C3001001 p1", calls[1]);
  EXPECT_EQ(1, Reader()->GetView()->GetLayout()->GetPageIndex());
  EXPECT_NE(ReadText(Readol("C3001001_1.dat")).find("船离开码头"), std::string::npos);
  EXPECT_EQ(ReadText(Readol("C3001001_1.dat")).find("雾港的清晨"), std::string::npos);
}

TEST_F(OnlineReadingTest, ChargedNextChapterIsPreviewedShownAtOnceAndOrderedOnce) {
  Open(u"C3001002", 0, 1);
  EXPECT_EQ((std::vector<std::string>{"getChapterInfo2 C3001002 p0", "getReloadChapterInfo C3001003"}), Calls());
  EXPECT_TRUE(Cached("C3001003_0.dat.fchp"));
  EXPECT_FALSE(Cached("C3001003_0.dat"));

  b.portal.ClearJournal();
  Reader()->NextChapter();
  // The preview is on screen before any reply, with the order of the whole chapter in flight.
  EXPECT_EQ("C3001003", Shown());
  RunAll();
  auto calls = Calls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ("subscribeContent2 C3001003", calls[0]);  // no part named: the whole chapter
  auto orders = b.Requests("subscribeContent2");
  ASSERT_EQ(1u, orders.size());
  EXPECT_EQ("P3001003", orders[0].Param("productId"));
  // The order turned the preview into part 0; the prefetch went on to the next chapter, which lies
  // in another fascicle and so is fetched plainly, never previewed.
  EXPECT_TRUE(Cached("C3001003_0.dat"));
  EXPECT_FALSE(Cached("C3001003_0.dat.fchp"));
  EXPECT_EQ((std::vector<std::string>{"subscribeContent2 C3001003", "getChapterInfo2 C3001004 p0"}), calls);
}

TEST_F(OnlineReadingTest, PreviewsAreNeverUsedGoingBackNorAcrossFascicles) {
  // A stale preview of the chapter before: going back fetches the chapter itself.
  Open(u"C3001002", 0, 1);
  { std::ofstream(Readol("C3001001_0.dat.fchp")) << "<Response/>"; }
  b.portal.ClearJournal();
  Reader()->PreviousChapter();
  RunAll();
  EXPECT_EQ("C3001001", Shown());
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ("getChapterInfo2 C3001001 p0", Calls()[0]);

  // A preview found for a chapter of another fascicle is deleted when the reading moves there, and
  // the chapter itself is fetched.
  Open(u"C3001002", 0, 1);
  Reader()->NextChapter();  // the preview of C3001003, ordered
  RunAll();
  ASSERT_EQ("C3001003", Shown());
  fs::remove(Readol("C3001004_0.dat"));
  { std::ofstream(Readol("C3001004_0.dat.fchp")) << "<Response/>"; }
  b.portal.ClearJournal();
  Reader()->NextChapter();
  RunAll();
  EXPECT_EQ("C3001004", Shown());
  EXPECT_FALSE(Cached("C3001004_0.dat.fchp"));
  EXPECT_EQ((std::vector<std::string>{"getChapterInfo2 C3001004 p0"}), Calls());
}

// Without the road the page is shown with the reader's own record (here a probe that reads it).
TEST_F(OnlineReadingTest, RefusedChapterOpensTheFeePageAndShowsNoText) {
  CRootView::SetCreator(EPage_FeeProcess, &CreateFeeProbe);
  Open(u"C3001002");
  b.portal.ClearJournal();
  Reader()->NextChapter();
  RunAll();
  EXPECT_EQ(1, g_fee.shown);
  EXPECT_EQ("B3001", g_fee.contentId);
  EXPECT_EQ("C3001003", g_fee.chapterId);
  EXPECT_NE(g_fee.offer.find("<productID>P3001003</productID>"), std::string::npos);
  EXPECT_EQ(EPage_FeeProcess, b.CurrentId());
  EXPECT_EQ((std::vector<std::string>{"getChapterInfo2 C3001003 p0"}), Calls());
  EXPECT_FALSE(Cached("C3001003_0.dat"));
}

// The application's road shows its fee page with the offer; nothing is ordered before a choice.
TEST_F(OnlineReadingTest, RefusedChapterReachesTheFeePageThroughTheApplicationsRoad) {
  ReadingEnv().pfnShowFeePage = &ShowReaderFeePage;
  Open(u"C3001003");
  EXPECT_EQ(EPage_FeeProcess, b.CurrentId());
  EXPECT_TRUE(b.Requests("subscribeContent2").empty());
  EXPECT_FALSE(Cached("C3001003_0.dat"));
}

TEST_F(OnlineReadingTest, BrokenReplyShowsTheDataErrorClosesTheReadingAndIsNotKept) {
  OpenReadingFrame(nullptr, u"B3001", u"雾港夜航", u"edge_no_chapter", 0, 1, 0, 0);
  RunAll();
  EXPECT_EQ("章节数据错误", U8(b.app.LastText()));
  EXPECT_FALSE(Cached("edge_no_chapter_0.dat"));
  ASSERT_NE(b.frameMessageListener, nullptr);
  EXPECT_EQ(EPage_BookReading, b.CurrentId());
  b.frameMessageListener->OnDialogResult(nullptr, 0);
  EXPECT_EQ(EPage_BookShelf, b.CurrentId());
}

TEST_F(OnlineReadingTest, MenuCommandsSendTheirOperationsAndShowTheirAnswers) {
  Open(u"C3001002");
  struct Case {
    int command;
    const char* action;
    std::vector<std::pair<const char*, const char*>> params;
    const char* message;  // the message shown after the answer, "" when a page opens
  };
  const std::vector<Case> cases = {
      {0, "getComment", {{"contentId", "B3001"}, {"start", "1"}, {"count", "20"}}, ""},
      {2, "submitVote", {{"contentId", "B3001"}, {"vote", "1"}}, "送花成功!"},
      {3, "addFavorite", {{"contentId", "B3001"}}, "收藏成功,请进入书架-收藏查看"},
      {4, "getPresentBookInfo", {{"contentId", "B3001"}}, ""},
      {5, "addUserBookmark", {{"contentID", "B3001"}, {"chapterID", "C3001002"}},
       "您已成功将“第二章 灯塔”设为书签,请进入书架-书签查看"},
      {6, "getChapterList", {{"contentId", "B3001"}, {"start", "1"}, {"count", "40"}}, "不支持的操作"},
      {8, "getContentInfo", {{"contentId", "B3001"}, {"count", "4"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    b.portal.ClearJournal();
    b.app.shown.clear();
    Reader()->OnMenuCommand(c.command);
    RunAll();
    auto sent = b.Requests(c.action);
    ASSERT_EQ(1u, sent.size());
    for (auto& p : c.params) {
      std::string value = sent[0].Param(p.first);
      if (value.empty()) value = sent[0].body.find(std::string("<") + p.first + ">" + p.second) != std::string::npos ? p.second : "";
      EXPECT_EQ(p.second, value) << p.first;
    }
    if (*c.message) {
      ASSERT_FALSE(b.app.shown.empty());
      EXPECT_EQ(c.message, U8(b.app.shown.back().text));
    }
    if (b.CurrentId() != EPage_BookReading) {
      b.root()->GoBack(0);
      RunAll();
    }
  }
  // Recommending to a friend opens its page with nothing sent yet.
  b.portal.ClearJournal();
  Reader()->OnMenuCommand(1);
  RunAll();
  EXPECT_EQ(EPage_RecommandFriends, b.CurrentId());
  EXPECT_TRUE(b.portal.Journal().empty());
}

TEST_F(OnlineReadingTest, PicturesDownloadOneByOneIntoTheChapterFolderAndHostileNamesStayContained) {
  Open(u"C3001001");
  const std::string folder = Readol("C3001001");
  EXPECT_TRUE(fs::exists(folder + "/B1002.png"));
  int fetched = 0;
  for (auto& e : b.portal.Journal()) fetched += e.path == "/covers/B1002.png" ? 1 : 0;
  EXPECT_EQ(1, fetched);

  // A reply whose srcs try to climb out of the chapter's folder, and a chapter id that is a path.
  std::string body = FixtureText("getChapterInfo2.C3001002.xml");
  const std::string pictures =
      "<img src=\"{{base}}/covers/..\" class=\"inlineimg\" width=\"10\" height=\"10\"/>"
      "<img src=\"{{base}}/covers/x%2F..%2F..%2Fevil.png\" class=\"inlineimg\" width=\"10\" height=\"10\"/>"
      "<img src=\"..\\\\..\\\\evil.png\" class=\"inlineimg\" width=\"10\" height=\"10\"/>"
      "<img src=\"nothing.png\" class=\"inlineimg\" width=\"10\" height=\"10\"/>"
      "<img src=\"{{base}}/covers/B1001.png?x=/../../evil\" class=\"inlineimg\" width=\"10\" height=\"10\"/>";
  size_t at = body.find("<body>");
  ASSERT_NE(at, std::string::npos);
  body.insert(at + 6, pictures);
  size_t base;
  while ((base = body.find("{{base}}")) != std::string::npos) body.replace(base, 8, b.portal.BaseUrl());
  const std::string file = LinuxPath(b.dataFolder) + "/hostile.xml";
  { std::ofstream(file) << body; }
  OpenReadingFrame((b.dataFolder + u"\\hostile.xml").c_str(), u"B3001", u"雾港夜航", u"C3001002", 0, 1, 0, 0);
  RunAll();
  EXPECT_EQ("C3001002", Shown());
  // Whatever was written lies in the chapter's own folder.
  for (auto& entry : fs::recursive_directory_iterator(LinuxPath(b.dataFolder))) {
    const std::string p = entry.path().string();
    if (p.find("evil") != std::string::npos) {
      EXPECT_EQ(entry.path().parent_path().string(), Readol("C3001002")) << p;
    }
  }
  EXPECT_TRUE(fs::exists(Readol("C3001002") + "/B1001.png"));

  std::string hostile = FixtureText("getChapterInfo2.C3001002.xml");
  const std::string from = "<chapterID>C3001002</chapterID>";
  hostile.replace(hostile.find(from), from.size(), "<chapterID>..\\..\\x</chapterID>");
  at = hostile.find("<body>");
  hostile.insert(at + 6, "<img src=\"" + b.portal.BaseUrl() + "/covers/B1001.png\" class=\"inlineimg\" width=\"10\" height=\"10\"/>");
  { std::ofstream(file) << hostile; }
  b.portal.ClearJournal();
  OpenReadingFrame((b.dataFolder + u"\\hostile.xml").c_str(), u"B3001", u"雾港夜航", u"C3001002", 0, 1, 0, 0);
  RunAll();
  for (auto& e : b.portal.Journal()) EXPECT_EQ(e.path.find("B1001.png"), std::string::npos) << e.path;
  EXPECT_FALSE(fs::exists(LinuxPath(b.dataFolder) + "/x"));
}

// A picture without a declared size takes its box once it has arrived, and the text after it moves
// below it.
TEST_F(OnlineReadingTest, DownloadedPictureWithoutSizeLaysThePageOutAgain) {
  std::string body = FixtureText("getChapterInfo2.C3001002.xml");
  size_t at = body.find("<body>");
  body.insert(at + 6, "<div><img src=\"" + b.portal.BaseUrl() + "/covers/B1001_big.png\" class=\"blockcenter\"/></div>");
  const std::string file = LinuxPath(b.dataFolder) + "/sized.xml";
  { std::ofstream(file) << body; }
  OpenReadingFrame((b.dataFolder + u"\\sized.xml").c_str(), u"B3001", u"雾港夜航", u"C3001002", 0, 1, 0, 0);
  RunAll();
  CRichTextLayout* layout = Reader()->GetView()->GetLayout();
  CInlineImageItem* picture = nullptr;
  int pictureIndex = -1;
  for (int i = 0; i < layout->GetItemCount() && !picture; ++i) {
    if (layout->GetItem(i)->GetKind() == EElem_Image) {
      picture = static_cast<CInlineImageItem*>(layout->GetItem(i));
      pictureIndex = i;
    }
  }
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(picture->IsLoaded());
  EXPECT_GT(picture->GetBoxHeight(), 0);
  ASSERT_LT(pictureIndex + 1, layout->GetItemCount());
  EXPECT_GE(layout->GetItem(pictureIndex + 1)->m_rect.top, picture->m_rect.bottom);
}
// Opened at a bookmark through the content opener: the chapter is asked for at the position, and
// its picture above the first text stays on the first screen once it has arrived.
TEST_F(OnlineReadingTest, OpenAtBookmarkKeepsThePictureAboveTheFirstTextInView) {
  tagContentItem item{};
  item.contentID = u"B3001";
  item.chapterID = u"C3001001";
  tagOpenPosition at{};
  at.contentID = u"B3001";
  at.contentKind = 1;
  at.chapterID = u"C3001001";
  CContentFetcher::OpenContent(&item, 48, 1, 1, 1, &at, nullptr, nullptr, nullptr, 0);
  RunAll();
  ASSERT_EQ(EPage_BookReading, b.CurrentId());
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ("getChapterInfo2 C3001001", Calls()[0]);
  CRichTextLayout* layout = Reader()->GetView()->GetLayout();
  ASSERT_GT(layout->GetItemCount(), 0);
  ASSERT_EQ(EElem_Image, layout->GetItem(0)->GetKind());
  EXPECT_TRUE(static_cast<CInlineImageItem*>(layout->GetItem(0))->IsLoaded());
  EXPECT_EQ(0, layout->GetWindowTop());
}

namespace {
std::string g_remembered;
void Remember(const char16_t* content, const char16_t* chapter, const char16_t* name, int position) {
  g_remembered = U8(content) + " " + U8(chapter) + " " + U8(name) + " " + std::to_string(position);
}
}  // namespace

// Leaving the reading hands the place left to the catalogue and sends it as a system bookmark.
TEST_F(OnlineReadingTest, LeavingTheReadingRemembersThePlaceForTheCatalogue) {
  g_remembered.clear();
  ReadingEnv().pfnRememberReadingPosition = &Remember;
  ReadingEnv().secondChannel = b.channel;
  Open(u"C3001002");
  const int position = Reader()->CurrentPosition();
  ASSERT_GE(position, 0);
  b.portal.ClearJournal();
  b.root()->GoBack(0);
  RunAll();
  EXPECT_EQ("B3001 C3001002 第二章 灯塔 " + std::to_string(position), g_remembered);
  auto marks = b.Requests("addSystemBookmark");
  ASSERT_EQ(1u, marks.size());
  EXPECT_NE(marks[0].body.find("<chapterID>C3001002</chapterID>"), std::string::npos);
}

namespace {

// A chapter bought on the fee page is read from the answer that came with the order: the portal is not
// asked for it again.
TEST_F(OnlineReadingTest, AnOrderedChapterIsReadFromTheOrdersAnswer) {
  const std::string body = FixtureText("getChapterInfo2.C3001002.xml");
  const std::u16string file = b.dataFolder + u"\\ordered_chapter.xml";
  ASSERT_EQ(1, PalWriteFile(file.c_str(), body.data(), static_cast<int>(body.size()), 0, 0, 1));
  InstallReadingRoads();
  ASSERT_NE(nullptr, FeeHooks().pfnOpenOrderedChapter);
  b.portal.ClearJournal();
  FeeHooks().pfnOpenOrderedChapter(b.frame(), tagOrderedChapter{file.c_str(), u"B3001", u"雾港夜航", u"C3001002", nullptr});
  RunAll();
  FeeHooks() = tagFeeHooks();
  DownloadOpenHooks() = tagDownloadOpenHooks();
  ReadingEnv().pfnOpenOnlineChapter = nullptr;
  CatalogEnv().pfnOpenContent = nullptr;
  EXPECT_EQ(EPage_BookReading, b.CurrentId());
  EXPECT_EQ("C3001002", Shown());
  for (const std::string& call : Calls()) EXPECT_NE(call, "getChapterInfo2 C3001002 p0");
}

}  // namespace

namespace {

// A portal that keeps answering a chapter with an offer saying it is already ordered: the reader asks
// once more, then stops instead of asking for ever.
TEST_F(OnlineReadingTest, AnOfferThatNeedsNoOrderIsAskedAgainOnlyOnce) {
  std::string offer = FixtureText("getChapterInfo2.C3001003.xml");
  const std::string no = "<isOrdered>FALSE</isOrdered>";
  ASSERT_NE(offer.find(no), std::string::npos);
  offer.replace(offer.find(no), no.size(), "<isOrdered>TRUE</isOrdered>");
  portal_tool::Reply reply;
  reply.resultCode = 2016;
  reply.body = offer;
  b.portal.SetReply("getChapterInfo2", reply);
  ReadingEnv().pfnShowFeePage = &ShowReaderFeePage;
  b.portal.ClearJournal();
  Open(u"C3001003");
  RunAll();
  int asked = 0;
  for (const std::string& call : Calls()) asked += call == "getChapterInfo2 C3001003 p0";
  EXPECT_EQ(2, asked);
  EXPECT_NE(EPage_FeeProcess, b.CurrentId());
}

}  // namespace

namespace {

// The detail page's chapter rows: the latest chapter and each of the first chapters is read online
// through the content opener; the more button opens the whole catalogue.
TEST_F(OnlineReadingTest, TheDetailPagesChapterRowsAreReadOnlineAndItsMoreButtonOpensTheCatalogue) {
  CRootView::SetCreator(EPage_BookDetail, &CreateBookDetailPage);
  RegisterReaderPages();
  InstallReadingRoads();
  const std::string reply = FixtureText("getContentInfo.B3001.xml");
  auto details = [&]() -> CDetailTabPanel* {
    tagReplyPageArgs args{reply.data(), static_cast<int>(reply.size()), nullptr};
    b.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
    b.Run();
    auto* page = dynamic_cast<CBookDetailPage*>(b.Current());
    return page ? static_cast<CDetailTabPanel*>(page->TabView()->FindPanel(0)) : nullptr;
  };
  auto rowOf = [](CDetailTabPanel* panel, int kind, const std::string& text) {
    for (size_t i = 0; i < panel->Rows().size(); ++i)
      if (panel->Rows()[i].kind == kind && U8(panel->Rows()[i].text) == text) return static_cast<int>(i);
    return -1;
  };
  struct Case {
    int kind;
    const char* row;
    const char* chapter;
  };
  for (const Case& c : {Case{EDetailRow_Chapter, "第二章 灯塔", "C3001002"},
                        Case{EDetailRow_LatestChapter, "第四章 回航", "C3001004"}}) {
    SCOPED_TRACE(c.row);
    CDetailTabPanel* panel = details();
    ASSERT_NE(nullptr, panel);
    const int row = rowOf(panel, c.kind, c.row);
    ASSERT_GE(row, 0);
    b.portal.ClearJournal();
    panel->TapRow(row, EItemPart_Text);
    RunAll();
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(std::string("getChapterInfo2 ") + c.chapter + " p0", Calls()[0]);
    EXPECT_EQ(EPage_BookReading, b.CurrentId());
    EXPECT_EQ(c.chapter, Shown());
  }
  CDetailTabPanel* panel = details();
  ASSERT_NE(nullptr, panel);
  const int third = rowOf(panel, EDetailRow_Chapter, "第三章 暗礁");
  ASSERT_GE(third, 0);
  ASSERT_EQ(1, panel->Rows()[third].more);
  b.portal.ClearJournal();
  panel->TapRow(third, EItemPart_More);
  RunAll();
  auto asked = b.Requests("getChapterList");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("B3001", asked[0].Param("contentId"));
  EXPECT_EQ(EPage_KYTView, b.CurrentId());
  FeeHooks() = tagFeeHooks();
  DownloadOpenHooks() = tagDownloadOpenHooks();
  ReadingEnv().pfnOpenOnlineChapter = nullptr;
  CatalogEnv().pfnOpenContent = nullptr;
}

}  // namespace

namespace {

// A comic's chapter row carries the "[下载]" link: the chapter's file joins the bookshelf's downloads.
TEST_F(OnlineReadingTest, AComicChaptersDownloadLinkQueuesTheChaptersFile) {
  CRootView::SetCreator(EPage_BookDetail, &CreateBookDetailPage);
  InstallReadingRoads();
  const std::string reply = FixtureText("getContentInfo.M2001.xml");
  tagReplyPageArgs args{reply.data(), static_cast<int>(reply.size()), nullptr};
  b.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
  b.Run();
  auto* page = dynamic_cast<CBookDetailPage*>(b.Current());
  ASSERT_NE(nullptr, page);
  auto* panel = static_cast<CDetailTabPanel*>(page->TabView()->FindPanel(0));
  int row = -1;
  for (size_t i = 0; i < panel->Rows().size(); ++i)
    if (panel->Rows()[i].kind == EDetailRow_Chapter && U8(panel->Rows()[i].text) == "第2话 雨夜的铃声") row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  // The row takes its own pen events (else the list would take a tap on the link for one on the text).
  ASSERT_NE(nullptr, panel->GetList()->GetItem(row));
  EXPECT_NE(0, panel->GetList()->GetItem(row)->m_nTag);
  b.portal.ClearJournal();
  b.probes.clear();
  panel->TapRow(row, EItemPart_Link);
  b.Run();
  auto asked = b.Requests("downloadContent");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("M2001", asked[0].Param("contentId"));
  EXPECT_EQ("M2001002", asked[0].Param("chapterId"));
  EXPECT_TRUE(b.Requests("getChapterInfo").empty());
  ASSERT_FALSE(b.probes.empty());
  EXPECT_EQ(EPage_BookShelf, b.probes.back().pageId);
  EXPECT_EQ(".qx", b.probes.back().fields.at("fileKind"));
  EXPECT_EQ(b.portal.BaseUrl() + "/files/M2001002.cmc", b.probes.back().fields.at("url"));
  FeeHooks() = tagFeeHooks();
  DownloadOpenHooks() = tagDownloadOpenHooks();
  ReadingEnv().pfnOpenOnlineChapter = nullptr;
  CatalogEnv().pfnOpenContent = nullptr;
}

}  // namespace

namespace {

// The prefetch after a part is shown: it walks through the chapter's parts that are not on the
// device, one request at a time, then to the next chapter's first part; it never goes more than a
// handful of parts past the part on screen, however many parts the reply claims.
TEST_F(OnlineReadingTest, PrefetchWalksTheUncachedPartsThenTheNextChapterWithinItsBound) {
  const std::string reply = FixtureText("getChapterInfo2.C3001001.xml");
  const std::string two = "<totalPage>2</totalPage>";
  ASSERT_NE(reply.find(two), std::string::npos);
  struct Case {
    const char* name;
    int parts;                        // the parts the reply claims
    std::vector<std::string> cached;  // files on the device before the chapter opens
    std::vector<std::string> calls;   // the requests after the one for part 0
  };
  const std::vector<Case> cases = {
      {"two parts, nothing cached", 2, {}, {"getChapterInfo2 C3001001 p1", "getChapterInfo2 C3001002 p0"}},
      {"later parts cached", 4, {"C3001001_1.dat", "C3001001_2.dat", "C3001001_3.dat"},
       {"getChapterInfo2 C3001002 p0"}},
      {"a gap in the cached parts", 4, {"C3001001_1.dat"},
       {"getChapterInfo2 C3001001 p2", "getChapterInfo2 C3001001 p3", "getChapterInfo2 C3001002 p0"}},
      {"everything cached", 2, {"C3001001_1.dat", "C3001002_0.dat"}, {}},
      {"more parts than the bound", 8, {},
       {"getChapterInfo2 C3001001 p1", "getChapterInfo2 C3001001 p2", "getChapterInfo2 C3001001 p3",
        "getChapterInfo2 C3001001 p4"}},
      {"a claimed huge count", 600, {},
       {"getChapterInfo2 C3001001 p1", "getChapterInfo2 C3001001 p2", "getChapterInfo2 C3001001 p3",
        "getChapterInfo2 C3001001 p4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(LinuxPath(b.dataFolder + u"\\readol\\B3001"));
    std::string body = reply;
    body.replace(body.find(two), two.size(), "<totalPage>" + std::to_string(c.parts) + "</totalPage>");
    portal_tool::Reply answer;
    answer.body = body;
    b.portal.SetReply("getChapterInfo2", answer);
    fs::create_directories(Readol(""));
    for (const std::string& name : c.cached) std::ofstream(Readol(name)) << body;
    b.portal.ClearJournal();
    Open(u"C3001001");
    EXPECT_EQ("C3001001", Shown());
    std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("getChapterInfo2 C3001001 p0", calls[0]);
    calls.erase(calls.begin());
    EXPECT_EQ(c.calls, calls);
  }
  // Each part turned to moves the bound one part on.
  b.portal.ClearJournal();
  Reader()->NextPart();
  RunAll();
  EXPECT_EQ((std::vector<std::string>{"getChapterInfo2 C3001001 p5"}), Calls());
}

}  // namespace

namespace {

// What the user is told when an answer cannot be used, and where the reading stands after the message
// is answered: a chapter that is no document closes the reading, a catalogue page that failed leaves
// the catalogue, a download answer without a file says nothing and opens nothing.
TEST_F(OnlineReadingTest, UnusableAnswersAreToldAndLeaveTheirPage) {
  RegisterReaderPages();
  InstallReadingRoads();
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* message;  // "" when nothing may be shown
    int pageAfter;        // the page once the message is answered
  };
  portal_tool::Reply captive;  // a gateway's page, with status 200 and no result code
  captive.resultCode = -1;
  captive.body = "<html><body>请先登录无线网络</body></html>";
  const std::vector<Case> cases = {
      {"a chapter answered by a page that is no document",
       [&] {
         b.portal.SetReply("getChapterInfo2", captive);
         Open(u"C3001002");
       },
       "章节数据错误", EPage_BookShelf},
      {"a chapter opened from the catalogue, answered by no document",
       [&] {
         b.portal.SetReply("getChapterInfo2", captive);
         OpenOnlineChapter(u"B3001", u"雾港夜航", u"C3001002", 0);
         RunAll();
       },
       "章节数据错误", EPage_BookShelf},
      {"a catalogue page that failed",
       [&] {
         tagOpenBookRequest request{u"长河远行", u"B2001", nullptr, 1, 0, 1, {}};
         OpenChapterCatalog(b.frame(), request, 0);
         portal_tool::Reply down;
         down.status = 500;
         down.resultCode = -1;
         b.portal.SetReply("getChapterList", down);
         auto* catalogue = dynamic_cast<CKYTViewPage*>(b.Current());
         ASSERT_NE(nullptr, catalogue);
         catalogue->View()->GoToPage(1);
         RunAll();
       },
       "操作失败,请稍后重试", EPage_KYTView},
      {"a book download without a file",
       [&] {
         tagContentItem item{};
         item.contentID = u"edge_no_url";
         CContentFetcher::OpenContent(&item, 38, 1, EContent_Book, 1, nullptr, nullptr, nullptr, nullptr, 0);
         RunAll();
       },
       "", EPage_BookShelf},
      // The opener passes a comic chapter's answer on untold; the comic side then finds nothing it can
      // read in it and says so once.
      {"a comic chapter without a file",
       [&] {
         tagContentItem item{};
         item.contentID = u"M2001";
         item.chapterID = u"edge_no_url";
         CContentFetcher::OpenContent(&item, 38, 1, EContent_Comic, 1, nullptr, nullptr, nullptr, nullptr, 0);
         RunAll();
       },
       "数据错误", EPage_BookShelf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(LinuxPath(b.dataFolder + u"\\readol\\B3001"));
    b.Show(EPage_BookShelf);
    b.app.shown.clear();
    b.frameMessageListener = nullptr;
    b.portal.ClearJournal();
    c.act();
    if (*c.message) {
      ASSERT_FALSE(b.app.shown.empty());
      EXPECT_EQ(c.message, U8(b.app.shown.back().text));
      EXPECT_EQ("确定", U8(b.app.shown.back().left));
      EXPECT_EQ(0, b.app.shown.back().timedMs);
      if (b.frameMessageListener) b.frameMessageListener->OnDialogResult(nullptr, 0);
      RunAll();
    } else {
      // Only the wait message while the request ran.
      for (const auto& shown : b.app.shown) EXPECT_EQ("请稍候", U8(shown.text));
    }
    EXPECT_EQ(c.pageAfter, b.CurrentId());
    // Nothing that could not be read is kept as a chapter.
    EXPECT_FALSE(Cached("C3001002_0.dat"));
  }
  b.portal.ClearReplies();
  FeeHooks() = tagFeeHooks();
  DownloadOpenHooks() = tagDownloadOpenHooks();
  ReadingEnv().pfnOpenOnlineChapter = nullptr;
  CatalogEnv().pfnOpenContent = nullptr;
}

// 我的订购 opens a book where its chapter list's bookmark stands: the chapter list first, then the
// bookmark's chapter at its position, then the part that holds the position.
TEST_F(OnlineReadingTest, MyOrdersOpensTheBookAtItsChapterListsBookmark) {
  tagContentItem item{};
  item.contentID = u"B1001";
  item.contentName = u"山间小屋的冬天";
  CContentFetcher::OpenContent(&item, 96, 1, EContent_Book, 1, nullptr, nullptr, nullptr, nullptr, 0);
  RunAll();
  std::vector<std::string> asked;
  for (auto& e : b.portal.Journal()) {
    const std::string a = e.Header("Action");
    if (a.empty() || a == "addSystemBookmark") continue;
    std::string line = a + " " + e.Param("contentId");
    for (const char* key : {"start", "count", "chapterId", "pageOrder", "offset"})
      if (!e.Param(key).empty()) line += std::string(" ") + key + "=" + e.Param(key);
    asked.push_back(line);
  }
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ("getChapterList B1001 start=1 count=40", asked[0]);
  EXPECT_EQ("getChapterInfo2 B1001 chapterId=C1001003 offset=1280", asked[1]);
  EXPECT_EQ("getChapterInfo2 B1001 chapterId=C1001003 pageOrder=1 offset=0", asked[2]);
  ASSERT_EQ(EPage_BookReading, b.CurrentId());
  EXPECT_EQ("C1001003", Shown());
  // Part 1 of the chapter (from 671 on), at the screen that holds the place.
  EXPECT_EQ(1, Reader()->GetView()->GetLayout()->GetPageIndex());
  const int at = Reader()->CurrentPosition();
  EXPECT_GT(at, 671);
  EXPECT_LE(at, 1280);
}

}  // namespace
