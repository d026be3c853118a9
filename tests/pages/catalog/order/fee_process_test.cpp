// The fee page against the local portal: which order each offer row sends (the request as the portal
// received it), and what follows an order's answer.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "../catalog_test_support.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/catalog/order/order_options.h"
#include "platform/pal.h"
#include "ui/controls/list_items.h"
#include "ui/controls/paged_list.h"

namespace {

// Everything is held by value, the file's bytes included, because a test looks at an opened
// chapter after the file that carried it has been deleted.
struct Opened {
  std::u16string file, contentId, chapterId;
  std::string bytes;
};
// Global because the page calls its hooks as plain function pointers, which leave no place for a
// fixture. SetUp empties both lists, so a test sees only its own entries.
std::vector<Opened> g_read;
std::vector<std::pair<std::u16string, int>> g_comics;  // chapter id, from the comic page

// Stands in for the reader. Null strings become empty ones, and the file is read here, during the
// call: the waiting chapter's file no longer exists once the page is done with it. A file that
// cannot be opened leaves the bytes empty, so a search in them fails the test.
void RecordRead(CAppFrame*, const tagOrderedChapter& c) {
  Opened o;
  o.file = c.file ? c.file : u"";
  o.contentId = c.contentId ? c.contentId : u"";
  o.chapterId = c.chapterId ? c.chapterId : u"";
  std::ifstream in(LinuxPath(o.file), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  o.bytes = ss.str();
  g_read.push_back(o);
}

// Keeps the flag that tells whether the chapter was asked for from the comic page; the last
// argument is ignored.
void RecordComic(CAppFrame*, const tagOrderedComicChapter& c, int fromComicPage, int) {
  g_comics.push_back({c.chapterId ? c.chapterId : u"", fromComicPage});
}

// Changes every occurrence in a copy, so the shared fixture texts stay as loaded. If the text to
// find does not occur, the copy comes back unchanged and nothing reports it. That text must not be
// empty, or the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Which row of the list to choose.
enum Pick { kProduct, kIssueOffer, kBatch, kPackage, kIssue0, kIssue2 };

// Drives the real fee page on a bench with a local portal: Open or LoadIssues fills the page,
// Choose picks a row and lets the portal answer, Orders shows what was sent, and CloseTimedMessage
// starts what follows a success.
class FeeTest : public ::testing::Test {
 protected:
  // Tests also call this by hand to start afresh in the middle. They call TearDown first, because
  // reset builds the new bench before it destroys the old one, and two would otherwise exist
  // together for a moment.
  void SetUp() override {
    bench.reset(new CatalogBench());
    g_read.clear();
    g_comics.clear();
    FeeHooks() = tagFeeHooks();
    FeeHooks().pfnOpenOrderedChapter = RecordRead;
    FeeHooks().pfnOpenComicChapter = RecordComic;
  }
  // Puts the default hooks back, so that no later user of the page calls the recorders above.
  void TearDown() override {
    FeeHooks() = tagFeeHooks();
    bench.reset();
  }

  // Asked for anew at each use instead of being kept, since the page goes and comes back within a
  // test.
  CFeeProcessView* View() { return CFeeProcessView::Instance(); }

  // Opens page 29 with an offer (a fixture's text) and a request.
  int Open(const std::string& offer, tagFeeRequest request) {
    // The result is 1 when the page opens, 0 when there is nothing to buy and -1 when the offer
    // cannot be read; OpeningRules pins the last two.
    const int r = ShowFeeProcessFor(bench->root(), offer.data(), static_cast<int>(offer.size()), request, -1);
    bench->Paint();
    return r;
  }
  // Hands the page an issue list as if it were a reply, without a request to the portal. A test
  // can therefore count the getFascicleList requests that the page makes by itself.
  void LoadIssues(const std::string& xml) {
    OpenFeeProcess(bench->root(), xml.data(), static_cast<int>(xml.size()), EFeeReply_Issues);
  }

  // Finds the first row that fits and returns its index in the list, or -1 if there is none or no
  // list. The index counts text and blank rows too, as OnOptionChosen expects it.
  int RowOf(Pick pick) {
    CPagedList* list = View()->GetList();
    for (int i = 0; list && i < list->GetItemCount(); ++i) {
      auto* row = dynamic_cast<CChoiceItem*>(list->GetItem(i));
      // Only rows that carry an order record are offers; text and blank rows have none and are
      // skipped.
      const tagOrderOption* o = row ? row->GetRecord() : nullptr;
      if (!o) continue;
      // A record has no kind of its own here, so the kind is read from the ids that are set:
      // product and issue id together make an issue offer, a catalog id without a product id makes
      // a package.
      const bool product = o->productID != nullptr, fascicle = o->fascicleID != nullptr;
      switch (pick) {
        // The zero count keeps a batch row from being taken for the product row if it has a
        // product id as well.
        case kProduct: if (product && !fascicle && o->serialCount == 0) return i; break;
        case kIssueOffer: if (product && fascicle) return i; break;
        // Takes the first batch. In the magazine offer that is the one for three issues, which is
        // why the order table expects a count of 3.
        case kBatch: if (o->serialCount > 1) return i; break;
        case kPackage: if (!product && o->catalogID) return i; break;
        case kIssue0: return i;
        case kIssue2: {
          int n = 0;
          // Counts the offer rows from the top down to this one. The count is 3 for the first time
          // at the third offer, however many text rows lie between.
          for (int j = 0; j <= i; ++j)
            if (auto* r = dynamic_cast<CChoiceItem*>(list->GetItem(j)); r && r->GetRecord()) ++n;
          if (n == 3) return i;
          break;
        }
      }
    }
    return -1;
  }
  void Choose(Pick pick) {
    const int row = RowOf(pick);
    // A fatal check leaves only this helper, not the test that called it. It also needs a function
    // that returns void.
    ASSERT_GE(row, 0);
    View()->OnOptionChosen(row);
    // Lets the order go out and its answer come back, so the caller can check both right away.
    bench->Run();
  }
  // Gathers all three kinds of order, so an order sent under the wrong action is still counted.
  // The result is grouped by action and not by time; take an entry by index only after checking
  // that there is just one.
  std::vector<portal_tool::JournalEntry> Orders() {
    std::vector<portal_tool::JournalEntry> out;
    for (const char* a : {"subscribeContent", "subscribeContent2", "subscribeCatalog"})
      for (auto& e : bench->Requests(a)) out.push_back(e);
    return out;
  }
  // Closes the last timed message as its timer does (portal listeners hear 4).
  void CloseTimedMessage() {
    ASSERT_FALSE(bench->app.shown.empty());
    // Makes sure the last text is the timed message. A question still open would otherwise be
    // answered with 4 and hide the mistake.
    ASSERT_EQ(3000, bench->app.shown.back().timedMs);
    ASSERT_NE(nullptr, bench->app.lastListener);
    bench->app.lastListener->OnDialogResult(4);
    bench->Run();
  }

  // A pointer, so that SetUp and TearDown can replace the whole bench within one test.
  std::unique_ptr<CatalogBench> bench;
};

// Both texts are loaded during static initialisation, before any bench exists, and are shared by
// all tests.
const std::string kMagazineOffer = FixtureText("downloadContent.Z3001.xml");  // product, issue, 3 batches, package
const std::string kChapterOffer = FixtureText("getChapterInfo2.C1001004.xml");  // product, 1 batch, package

// The request only points to the caller's strings, so they must live until the page has been
// opened. Fields not set here are zero.
tagFeeRequest Request(int kind, const char16_t* contentId, const char16_t* chapterId, int chargeMode) {
  tagFeeRequest r{};
  r.contentKind = kind;
  r.contentId = contentId;
  r.chapterId = chapterId;
  r.chargeMode = chargeMode;
  r.contentName = u"内容";
  return r;
}

}  // namespace

// One row per line of the order table: the operation and every argument the portal received.
TEST_F(FeeTest, EachOfferRowSendsItsOrder) {
  // Marks a parameter that must not be sent at all, which differs from one sent with an empty
  // value.
  const char* kAbsent = "<absent>";
  // Either the offer or the issue list is set, not both. Only the parameters named in a case are
  // compared; others may be sent unnoticed.
  struct Case {
    const char* name;
    const std::string* offer;       // null: an issue list
    const char* issues;             // fixture of the issue list
    // The request steers the order as much as the row does. The same product row sends
    // subscribeContent with chapterId -1 for kind 3 and charge mode 3, leaves chapterId out for
    // charge mode 1, and sends subscribeContent2 for a single chapter of kind 1.
    tagFeeRequest request;
    Pick pick;
    const char* action;
    std::map<std::string, std::string> params;
    int opensAtOnce;                // -1: not looked at
  } cases[] = {
      {"comic, any row", &kMagazineOffer, nullptr, Request(2, u"M2001", u"M2001003", 2), kBatch, "subscribeContent",
       {{"productId", "PZ03"}, {"contentId", "M2001"}, {"chapterId", "M2001003"}, {"count", "3"},
        {"catalogId", "CAT30"}, {"fascicleId", kAbsent}}, -1},
      {"whole item without chapter", &kMagazineOffer, nullptr, Request(3, u"Z3001", nullptr, 3), kProduct,
       "subscribeContent",
       {{"productId", "PZ03"}, {"contentId", "Z3001"}, {"chapterId", "-1"}, {"count", kAbsent},
        {"fascicleId", kAbsent}, {"catalogId", "CAT30"}}, -1},
      {"batch of chapters", &kChapterOffer, nullptr, Request(1, u"B1001", u"C1001004", 2), kBatch, "subscribeContent",
       {{"productId", "P1001004"}, {"contentId", "B1001"}, {"chapterId", "C1001004"}, {"count", "2"},
        {"catalogId", "CAT13"}}, -1},
      {"charge mode 1 without chapter", &kMagazineOffer, nullptr, Request(3, u"Z3001", nullptr, 1), kProduct,
       "subscribeContent",
       {{"productId", "PZ03"}, {"contentId", "Z3001"}, {"chapterId", kAbsent}, {"count", kAbsent},
        {"fascicleId", kAbsent}, {"catalogId", "CAT30"}}, -1},
      {"issue offer with a chapter", &kMagazineOffer, nullptr, Request(3, u"Z3001", u"C1", 1), kIssueOffer,
       "subscribeContent",
       {{"productId", "PZ03"}, {"chapterId", kAbsent}, {"fascicleId", "F2024_03"}, {"catalogId", "CAT30"}}, -1},
      {"single chapter", &kChapterOffer, nullptr, Request(1, u"B1001", u"C1001004", 2), kProduct, "subscribeContent2",
       {{"productId", "P1001004"}, {"contentId", "B1001"}, {"chapterId", "C1001004"}, {"fascicleId", kAbsent},
        {"catalogId", "CAT13"}, {"pageOrder", "0"}}, 0},
      {"ordered issue from the issue list", nullptr, "getFascicleList.Z3001.xml", Request(3, u"Z3001", nullptr, 2),
       kIssue0, "subscribeContent2",
       {{"productId", "PZ01"}, {"contentId", "Z3001"}, {"chapterId", kAbsent}, {"fascicleId", "F2024_01"},
        {"pageOrder", "0"}}, 1},
      {"issue not yet ordered", nullptr, "getFascicleList.Z3001.xml", Request(3, u"Z3001", nullptr, 2), kIssue2,
       "subscribeContent2", {{"productId", "PZ03"}, {"fascicleId", "F2024_03"}}, 0},
      {"issue without an id, with a chapter", nullptr, "getFascicleList.edge_no_fascicle_id.xml",
       Request(3, u"Z3001", u"C9", 2), kIssue0, "subscribeContent2",
       {{"productId", "PZ09"}, {"chapterId", "C9"}, {"fascicleId", kAbsent}, {"pageOrder", "0"}}, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bench for each case, so that the check for exactly one order does not count those of
    // earlier cases.
    TearDown();
    SetUp();
    if (c.offer) {
      ASSERT_EQ(1, Open(*c.offer, c.request));
    } else {
      // An issue list has no offer to open the page with, so the page is shown first, with the
      // request's address as its argument, and the list is loaded into it afterwards.
      bench->Show(EPage_FeeProcess, reinterpret_cast<intptr_t>(&c.request));
      LoadIssues(FixtureText(c.issues));
    }
    EXPECT_EQ(EPage_FeeProcess, bench->CurrentId());
    Choose(c.pick);
    auto orders = Orders();
    ASSERT_EQ(1u, orders.size());
    // The operation travels in a header; the arguments are in the query.
    EXPECT_EQ(c.action, orders[0].Header("Action"));
    // Purchases go to the portal's own address only.
    EXPECT_EQ(0u, orders[0].path.find("/pagoro/portalapi"));
    for (auto& [key, value] : c.params) {
      // A name that is missing from the query is compared as the marker, so one comparison covers
      // both expected values and expected absences.
      EXPECT_EQ(value, orders[0].query.find(key + "=") == std::string::npos ? kAbsent : orders[0].Param(key)) << key;
    }
    if (c.opensAtOnce >= 0) {
      EXPECT_EQ(c.opensAtOnce, View()->OpensAtOnce());
    }
    // The answer has been handled by now, so the page must be ready for another order.
    EXPECT_EQ(EOrder_Idle, View()->OrderMode());
  }
}

TEST_F(FeeTest, APackageIsOrderedOnlyAfterTheQuestionUnlessItsTypeIsSix) {
  ASSERT_EQ(1, Open(kMagazineOffer, Request(3, u"Z3001", nullptr, 3)));
  Choose(kPackage);
  // Choosing the package has only raised the question; nothing may reach the portal before the
  // answer.
  EXPECT_TRUE(Orders().empty());
  EXPECT_EQ(u"本书包订购当日生效,当月扣费(不支持书券支付),确定办理?", bench->app.LastText());
  bench->app.lastListener->OnDialogResult(2);  // "取消"
  bench->Run();
  EXPECT_TRUE(Orders().empty());
  // A "yes" that no question asked for orders nothing either.
  View()->OnDialogResult(0);
  bench->Run();
  EXPECT_TRUE(Orders().empty());

  // The cancelled question is used up, so the package has to be chosen again to get a new one.
  Choose(kPackage);
  bench->app.lastListener->OnDialogResult(0);
  bench->Run();
  auto orders = Orders();
  ASSERT_EQ(1u, orders.size());
  EXPECT_EQ("subscribeCatalog", orders[0].Header("Action"));
  EXPECT_EQ("CAT30", orders[0].Param("catalogId"));
  // The package has a name and type 3: the long thank-you text.
  EXPECT_EQ(u"尊敬的用户,您已经成功订购[期刊杂志]书包,当日生效", bench->app.LastText());

  // A question left open when the page goes orders nothing when answered later.
  Choose(kPackage);
  // Kept before the page goes, to play a dialog that outlives it. Its listener must still accept a
  // call after GoBack.
  IPortalDialogListener* question = bench->app.lastListener;
  bench->root()->GoBack(0);
  question->OnDialogResult(0);
  bench->Run();
  // Still the one order from the confirmed question above.
  EXPECT_EQ(1u, Orders().size());

  TearDown();
  SetUp();
  // Only the number after the opening tag is changed, so the offer stays well formed and differs
  // in its type alone.
  ASSERT_EQ(1, Open(Replace(kMagazineOffer, "<catalogType>3", "<catalogType>6"), Request(3, u"Z3001", nullptr, 3)));
  Choose(kPackage);
  ASSERT_EQ(1u, Orders().size());
  EXPECT_EQ("subscribeCatalog", Orders()[0].Header("Action"));
  // Looks through every text shown, not just the last, because the success message would cover an
  // earlier question.
  for (const ShownText& t : bench->app.shown) EXPECT_EQ(std::u16string::npos, t.text.find(u"确定办理"));
  EXPECT_EQ(u"订购成功", bench->app.LastText());
}

TEST_F(FeeTest, OpeningRules) {
  // Ordered already, or free: no page.
  for (const std::string& offer : {Replace(kMagazineOffer, "<isOrdered>FALSE", "<isOrdered>TRUE"),
                                   Replace(kMagazineOffer, "<chargeMode>3", "<chargeMode>0")}) {
    // The request says charge mode 3 in both rounds, yet the offer's 0 keeps the page away:
    // whether to open is decided by the offer's own value.
    EXPECT_EQ(0, Open(offer, Request(3, u"Z3001", nullptr, 3)));
    EXPECT_NE(EPage_FeeProcess, bench->CurrentId());
  }
  // An offer that cannot be read: no empty page, the user is told.
  EXPECT_EQ(-1, Open("<Response>", Request(3, u"Z3001", nullptr, 3)));
  EXPECT_NE(EPage_FeeProcess, bench->CurrentId());
  EXPECT_EQ(u"无法订购", bench->app.LastText());

  // The request's charge mode replaces the offer's; ids are kept whole, the request is copied.
  std::u16string content = u"Z3001", chapter = u"C1";
  tagFeeRequest r = Request(3, content.c_str(), chapter.c_str(), 1);
  // Eighty characters, long enough to show an id cut to a short fixed buffer.
  const std::string longId(80, 'p');
  // The text to find runs on into the next tag, so only a product id directly followed by a fee
  // field is changed.
  ASSERT_EQ(1, Open(Replace(kMagazineOffer, "<productID>PZ03</productID><fee", "<productID>" + longId + "</productID><fee"), r));
  // Overwrites the strings that the request pointed to. A page that had kept the pointers would
  // now give YY as its chapter.
  content.assign(u"XXXXX");
  chapter.assign(u"YY");
  EXPECT_EQ(1, View()->ChargeMode());
  EXPECT_EQ(std::u16string(longId.begin(), longId.end()), GetOrderProductId());
  EXPECT_EQ(u"CAT30", std::u16string(GetOrderCatalogId()));
  EXPECT_EQ(u"C1", View()->ChapterId());
  EXPECT_EQ(24, SetOrderRequester(24));
  EXPECT_EQ(24, View()->RequesterPageId());
}

TEST_F(FeeTest, OrderRowsFollowTheOffer) {
  ASSERT_EQ(1, Open(kMagazineOffer, Request(3, u"Z3001", nullptr, 3)));
  CPagedList* list = View()->GetList();
  std::vector<std::string> kinds;
  std::vector<std::u16string> labels;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    auto* row = static_cast<CChoiceItem*>(list->GetItem(i));
    // A row that can be selected but has no record would come out as "?" and fail the comparison,
    // since a choice there could order nothing.
    kinds.push_back(row->GetRecord() ? "offer" : row->IsSelectable() ? "?" : "text");
    if (row->GetRecord()) labels.push_back(row->GetCaption());
  }
  // Coupon and blank, product, blank, issue, three batches with blanks, blank and package, blank and
  // the charge text.
  EXPECT_EQ((std::vector<std::string>{"text", "text", "offer", "text", "offer", "text", "offer", "text", "offer",
                                      "text", "offer", "text", "offer", "text", "text"}),
            kinds);
  // Six labels for fifteen rows: only the offers are asked for their caption.
  EXPECT_EQ((std::vector<std::u16string>{u"订购本期", u"订本期", u"连订三期", u"确认订购", u"全年", u"包月"}), labels);
}

TEST_F(FeeTest, AnOrderedItemIsDownloadedWhenTheSuccessMessageCloses) {
  ASSERT_EQ(1, Open(kMagazineOffer, Request(3, u"Z3001", nullptr, 3)));
  Choose(kProduct);
  EXPECT_EQ(u"订购成功", bench->app.LastText());
  // The success message is still open, and the download must wait for it to close.
  EXPECT_TRUE(bench->Requests("downloadContent").empty());
  CloseTimedMessage();
  auto asked = bench->Requests("downloadContent");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Z3001", asked[0].Param("contentId"));
  // The catalog id comes from the offer, as the request has none.
  EXPECT_EQ("CAT30", asked[0].Param("catalogId"));
  // The bookshelf gets the download; the options are closed.
  ASSERT_FALSE(bench->probes.empty());
  EXPECT_EQ(EPage_BookShelf, bench->probes.back().pageId);
  EXPECT_NE(std::string::npos, bench->probes.back().fields["url"].find("/files/Z3001.ql"));
  EXPECT_EQ(".ql", bench->probes.back().fields["fileKind"]);
  EXPECT_EQ("1", bench->probes.back().fields["subTab"]);
  EXPECT_FALSE(View()->HasProductList());
}

TEST_F(FeeTest, AFollowUpStillAnswered2016BringsTheOfferBack) {
  ASSERT_EQ(1, Open(kChapterOffer, Request(1, u"B1001", u"C1001004", 2)));
  Choose(kBatch);
  // The batch order itself succeeds; only closing its message asks for the chapter again, and that
  // second answer is what brings the options back.
  EXPECT_EQ(u"订购成功", bench->app.LastText());
  CloseTimedMessage();
  auto asked = bench->Requests("getChapterInfo2");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("C1001004", asked[0].Param("chapterId"));
  // The portal still wants the chapter bought: the options are shown again, nothing is read.
  EXPECT_TRUE(g_read.empty());
  EXPECT_TRUE(View()->HasProductList());
  EXPECT_EQ(EPage_FeeProcess, bench->CurrentId());
}

TEST_F(FeeTest, AnOrderedChapterIsReadWhenTheSuccessMessageCloses) {
  ASSERT_EQ(1, Open(kChapterOffer, Request(1, u"B1001", u"C1001004", 2)));
  Choose(kProduct);
  EXPECT_EQ(u"订购成功", bench->app.LastText());
  EXPECT_TRUE(g_read.empty());
  CloseTimedMessage();
  ASSERT_EQ(1u, g_read.size());
  EXPECT_EQ(u"B1001", g_read[0].contentId);
  EXPECT_EQ(u"C1001004", g_read[0].chapterId);
  // A word of the chapter's text proves that the content was in the file before the reader was
  // called.
  EXPECT_NE(std::string::npos, g_read[0].bytes.find("木盒"));
  EXPECT_FALSE(View()->HasProductList());
  // The chapter kept from the order is dropped once read, so it cannot be opened a second time.
  EXPECT_TRUE(View()->StoredChapter().empty());
}

TEST_F(FeeTest, AlreadyOrderedAnswers) {
  // A chapter ordered before: it waits in temp.dat, and any row then opens it.
  ASSERT_EQ(1, Open(Replace(kChapterOffer, "P1001004", "edge_already"), Request(1, u"B1001", u"C1001004", 2)));
  Choose(kProduct);
  // The changed product id makes the local portal answer that the chapter is already ordered. Its
  // content is then held back instead of being opened.
  EXPECT_EQ(1, View()->IsChapterWaiting());
  EXPECT_TRUE(PalPathExists(CFeeProcessView::WaitingChapterPath().c_str()));
  EXPECT_TRUE(g_read.empty());
  View()->OnOptionChosen(0);
  // Filled without running the bench: the waiting chapter opens within the call and no new order
  // is sent.
  ASSERT_EQ(1u, g_read.size());
  EXPECT_EQ(CFeeProcessView::WaitingChapterPath(), g_read[0].file);
  EXPECT_NE(std::string::npos, g_read[0].bytes.find("C1001004"));
  // The file is gone after the reader has had it, so a reader must take what it needs during the
  // hook call.
  EXPECT_FALSE(PalPathExists(CFeeProcessView::WaitingChapterPath().c_str()));

  // An item ordered before: the portal's description, with "返回", and nothing follows.
  TearDown();
  SetUp();
  ASSERT_EQ(1, Open(Replace(kMagazineOffer, "PZ03", "edge_already"), Request(3, u"Z3001", nullptr, 3)));
  Choose(kProduct);
  EXPECT_EQ(u"您已订购过本内容，无需重复订购。", bench->app.LastText());
  EXPECT_EQ(u"返回", bench->app.shown.back().right);
  // Without a listener, closing the message cannot start a download.
  EXPECT_EQ(nullptr, bench->app.lastListener);
  EXPECT_EQ(0, View()->OrderSucceeded());
}

TEST_F(FeeTest, ARefusedOrderIsToldAndNothingFollows) {
  ASSERT_EQ(1, Open(Replace(kMagazineOffer, "PZ03", "edge_refused"), Request(3, u"Z3001", nullptr, 3)));
  Choose(kProduct);
  EXPECT_EQ(u"章节数不足,请单章订购.", bench->app.LastText());
  EXPECT_EQ(0, View()->OrderSucceeded());
  EXPECT_TRUE(bench->Requests("downloadContent").empty());
  // The options stay, so another row can be tried after the refusal.
  EXPECT_TRUE(View()->HasProductList());
}

TEST_F(FeeTest, IssueListPagesAndClosing) {
  ASSERT_EQ(1, Open(kMagazineOffer, Request(3, u"Z3001", nullptr, 3)));
  std::string issues = FixtureText("getFascicleList.Z3001.xml");
  // 45 issues at 20 to a page give 3 pages: 20, 20 and 5.
  LoadIssues(Replace(issues, "<totalRecordCount>12", "<totalRecordCount>45"));
  EXPECT_TRUE(View()->HasIssueList());
  EXPECT_EQ(3, View()->GetList()->GetPageCount());
  EXPECT_EQ(1, View()->GetList()->HasPageBar());
  // Pages count from 0 but the portal's records from 1, so page 1 asks for start 1 * 20 + 1 = 21.
  View()->OnPageChanged(View()->GetList(), 1);
  bench->Run();
  auto asked = bench->Requests("getFascicleList");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Z3001", asked[0].Param("contentId"));
  EXPECT_EQ("21", asked[0].Param("start"));
  EXPECT_EQ("20", asked[0].Param("count"));
  EXPECT_EQ(1, View()->IssuePage());

  LoadIssues(Replace(issues, "<totalRecordCount>12", "<totalRecordCount>20"));
  // Twenty issues fit on one page, and that is reported as 0 pages, not 1.
  EXPECT_EQ(0, View()->GetList()->GetPageCount());

  // Closing the issue list goes back to the offers, not to the page below.
  View()->CloseOptions(1);
  EXPECT_FALSE(View()->HasIssueList());
  EXPECT_TRUE(View()->HasProductList());
  EXPECT_EQ(EPage_FeeProcess, bench->CurrentId());
}

TEST_F(FeeTest, AComicChapterGoesToTheComicViewer) {
  const std::string reply = FixtureText("getChapterInfo.M2001003.xml");
  tagFeeContent content{};
  content.contentId = u"M2001";
  content.chapterId = u"M2001003";
  // The same reply is opened twice; only the requesting page differs, and it alone decides the
  // flag that the viewer hook receives.
  for (int requester : {-1, static_cast<int>(EPage_ComicReading)}) {
    EXPECT_EQ(1, StartContentDownload(bench->root(), reply.data(), static_cast<int>(reply.size()), content, 2, 1,
                                      nullptr, requester, 1, 1));
  }
  ASSERT_EQ(2u, g_comics.size());
  EXPECT_EQ(u"M2001003", g_comics[0].first);
  EXPECT_EQ(0, g_comics[0].second);
  EXPECT_EQ(1, g_comics[1].second);
  // A reply without content is not a chapter.
  EXPECT_EQ(0, StartContentDownload(bench->root(), "<Response/>", 11, content, 2, 1, nullptr, -1, 1, 1));
}

TEST_F(FeeTest, TheDetailPagesDownloadButtonLeadsThroughTheOrderToTheBookshelf) {
  CRootView::SetCreator(EPage_BookDetail, CreateBookDetailPage);
  const std::string info = FixtureText("getContentInfo.Z3001.xml");
  // The arguments point into the fixture text, which must therefore stay alive while the page is
  // being shown.
  tagReplyPageArgs args{info.data(), static_cast<int>(info.size()), nullptr};
  bench->Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
  ASSERT_EQ(EPage_BookDetail, bench->CurrentId());
  static_cast<CBookDetailPage*>(bench->Current())->OpenContent(38);
  bench->Run();
  ASSERT_EQ(1u, bench->Requests("downloadContent").size());
  EXPECT_EQ("Z3001", bench->Requests("downloadContent")[0].Param("contentId"));
  // The portal wants the issue bought: the offers, for the detail page.
  ASSERT_EQ(EPage_FeeProcess, bench->CurrentId());
  EXPECT_TRUE(View()->HasProductList());
  // The detail page is remembered as the requester although the test never named it.
  EXPECT_EQ(EPage_BookDetail, View()->RequesterPageId());
  Choose(kProduct);
  ASSERT_EQ(1u, Orders().size());
  EXPECT_EQ("Z3001", Orders()[0].Param("contentId"));
  CloseTimedMessage();
  // The first request was answered with the offer; the second follows the order and now carries
  // the catalog id.
  ASSERT_EQ(2u, bench->Requests("downloadContent").size());
  EXPECT_EQ("CAT30", bench->Requests("downloadContent")[1].Param("catalogId"));
  EXPECT_EQ(EPage_BookShelf, bench->probes.back().pageId);
}

// Which rows an offer gives: offers ("offer") and the text and blank rows between them ("text"); the
// package row follows the last offer that was made.
TEST_F(FeeTest, OrderRowsOfEachShapeOfOffer) {
  const std::string product =
      "<ProductInfo><productID>P1</productID><feeDescription>本章0.1元</feeDescription><chargeDesc>订购本章内容</chargeDesc></ProductInfo>";
  const std::string package =
      "<CatalogInfo><catalogID>CAT13</catalogID><catalogType>3</catalogType><feeDescription>包月5元</feeDescription></CatalogInfo>";
  const std::string twoBatches =
      "<BatchProductInfoList><Batch><serialCount>2</serialCount><feeDescription>连订2章</feeDescription></Batch>"
      "<Batch><serialCount>5</serialCount><feeDescription>连订5章</feeDescription></Batch></BatchProductInfoList>";
  const std::string issue =
      "<FascicleInfo><fascicleID>F1</fascicleID><productID>PF1</productID><feeDescription>本册</feeDescription></FascicleInfo>";
  // An issue that names no product cannot be ordered. It gives no row, and without batches the
  // package row goes with it; with batches, the package returns behind the last of them.
  const std::string issueWithoutProduct =
      "<FascicleInfo><fascicleID>F1</fascicleID><feeDescription>本册</feeDescription></FascicleInfo>";
  struct Case {
    const char* name;
    std::string parts;
    std::vector<std::string> rows;  // "product", "issue", "batch", "package" for offers; "-" for a text row
    // An empty list means that the labels are not compared. The chargeDesc 订购本章内容 shows up as the
    // label 订购本章, while parts without one get 确认订购.
    std::vector<std::u16string> labels;
  };
  const std::vector<Case> cases = {
      {"product and package", product + package, {"product", "-", "package"}, {u"订购本章", u"确认订购"}},
      {"two batches and package", product + package + twoBatches,
       {"product", "-", "batch", "-", "batch", "-", "package"}, {u"订购本章", u"确认订购", u"确认订购", u"确认订购"}},
      {"issue and package", product + package + issue, {"product", "-", "issue", "-", "package"}, {}},
      {"issue without product, no batches", product + package + issueWithoutProduct, {"product"}, {}},
      {"issue without product, with batches", product + package + issueWithoutProduct + twoBatches,
       {"product", "-", "batch", "-", "batch", "-", "package"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string offer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetContentProductInfoRsp>"
                              "<isOrdered>FALSE</isOrdered><chargeMode>2</chargeMode>" +
                              c.parts + "</GetContentProductInfoRsp></Response>";
    ASSERT_EQ(1, Open(offer, Request(1, u"B1001", u"C1001004", 2)));
    CPagedList* list = View()->GetList();
    std::vector<std::string> rows;
    std::vector<std::u16string> labels;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      auto* row = static_cast<CChoiceItem*>(list->GetItem(i));
      const tagOrderOption* o = row->GetRecord();
      if (!o) {
        rows.push_back("-");
        continue;
      }
      // The order of the tests matters: an issue has a product id too, so it must be recognised
      // before the product, and so must a batch. What has none of these is the package.
      rows.push_back(o->fascicleID ? "issue" : o->serialCount > 0 ? "batch" : o->productID ? "product" : "package");
      labels.push_back(row->GetCaption());
    }
    EXPECT_EQ(c.rows, rows);
    if (!c.labels.empty()) {
      EXPECT_EQ(c.labels, labels);
    }
    // Leaves the page so that the next case opens its own on the same bench. No order is sent
    // here, so nothing needs a new one.
    bench->root()->GoBack(0);
    bench->Run();
  }
}
