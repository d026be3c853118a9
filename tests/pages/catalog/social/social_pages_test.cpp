// The comment pages, the recommend page and the present-a-book page on the headless screen against
// the local portal: what each send carries (the journal), the validation that keeps requests from
// going, the questions that send nothing, the answers and the paging of the comment list.
#include <gtest/gtest.h>

#include <fstream>

#include "../catalog_test_support.h"
#include "pages/catalog/catalog_pages.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/social/donate_book_page.h"
#include "pages/catalog/social/recommend_page.h"
#include "pages/catalog/social/remark_pages.h"
#include "pages/catalog/social/social_widgets.h"
#include "ui/controls/input_field.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/push_button.h"
#include "ui/controls/text_box.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/titled_page.h"

namespace {

// Zone 0 is the page's title and zone -1 the caption of the right soft key. A missing bar and a
// zone without text both give an empty string. The page must be a titled one, since the casts are
// not checked.
std::string Zone(CContainerWidget* page, int zone) {
  auto* bar = static_cast<CTitleBar*>(static_cast<CTitledPage*>(page)->GetTitleBar());
  const char16_t* text = bar ? bar->GetZoneText(zone) : nullptr;
  return text ? U8(text) : std::string();
}

bool Has(const std::string& body, const std::string& part) { return body.find(part) != std::string::npos; }

class SocialPagesTest : public ::testing::Test {
 protected:
  CatalogBench b;
  // Holds the comment reply that the page args point into, so that it outlives the helper that
  // opens the page.
  std::string reply;
  // The book channel is shown first so that every page opened by a test has one beneath it. Tests
  // recognise a page that has closed by EPage_BookChannel being current again.
  SocialPagesTest() {
    RegisterCatalogPages();
    b.Show(EPage_BookChannel);
    b.Run();
  }
  // Calls the handler of whichever page is current, so that page must be a titled one. Any code
  // other than the left key goes to the right handler. The bench runs afterwards, so requests and
  // page changes are done when this returns.
  void SoftKey(int code) {
    tagCommandEvent e{};
    e.first = code;
    auto* page = static_cast<CTitledPage*>(b.Current());
    if (code == ESoftKey_Left) page->OnLeftSoftKey(page->GetTitleBar(), e);
    else page->OnRightSoftKey(page->GetTitleBar(), e);
    b.Run();
  }
  // Replies to the dialog shown last. In the cancel questions 0 confirms and 2 declines, and
  // kPortalDialogTimedOut ends a timed message. A failed assertion here returns from this helper
  // only; the test itself goes on.
  void Answer(int result) {
    ASSERT_NE(b.app.lastListener, nullptr);
    b.app.lastListener->OnDialogResult(result);
    b.Run();
  }
  // Returns null when the comment page did not become current, which callers assert on. The
  // content id is independent of the fixture, so a page can show one item's comments while its
  // later requests go out under another id.
  CRemarkPanel* OpenComments(const char16_t* contentId, const std::string& fixture = "getComment.B1001.xml") {
    reply = FixtureText(fixture);
    tagRemarkPageArgs args{contentId, reply.data(), static_cast<int>(reply.size())};
    b.Show(EPage_Remark, reinterpret_cast<intptr_t>(&args));
    b.Run();
    return b.CurrentId() == EPage_Remark ? static_cast<CRemarkPage*>(b.Current())->Panel() : nullptr;
  }
  void WriteContacts(const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any page reads it. Earlier contents are replaced. Each line is a name, a tab and a
    // number.
    std::ofstream(LinuxPath(u"\\contacts.txt"), std::ios::binary) << text;
  }
};

// ---- pure rules ---------------------------------------------------------------------------------------

TEST(SocialRules, WriterNumbersAreMaskedAndShortOnesKeepWhatTheyHave) {
  // The first three characters stay, four stars follow, and the text resumes at the eighth
  // character. "+8613812345678" therefore gives "+86", the stars and "2345678". With seven
  // characters or fewer nothing follows the stars, and an empty number gets no stars.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"13812345678", u"138****5678"}, {u"+8613812345678", u"+86****2345678"}, {u"1234567", u"123****"},
      {u"123456", u"123****"},          {u"12", u"12****"},                     {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(c.second), U8(MaskWriterNumber(c.first))) << U8(c.first);
}

TEST(SocialRules, PageCountsFirstLinesAndContactNumbers) {
  // The count is divided by twenty and rounded up: 40 fills two pages, 41 needs a third, and no
  // comments means no pages.
  for (auto c : {std::pair<int, int>{0, 0}, {1, 1}, {20, 1}, {40, 2}, {41, 3}}) EXPECT_EQ(c.second, RemarkPageCount(c.first));
  EXPECT_EQ("第一行", U8(RemarkFirstLine(u"第一行\n第二行")));
  EXPECT_EQ("第一行", U8(RemarkFirstLine(u"第一行\r\n第二行")));
  // A text that begins with a line break is returned whole, break included, so the row does not
  // end up with an empty first line.
  EXPECT_EQ("\n开头换行", U8(RemarkFirstLine(u"\n开头换行")));
  EXPECT_EQ("", U8(RemarkFirstLine(nullptr)));
  // A country prefix goes, separators too; short numbers are kept whole.
  EXPECT_EQ("13812345678", U8(ContactNumberForField(u"+8613812345678")));
  EXPECT_EQ("13812345678", U8(ContactNumberForField(u"138-1234-5678")));
  EXPECT_EQ("1381234", U8(ContactNumberForField(u"1381234")));
  // A mobile number is exactly eleven digits. Ten digits fail, and so do eleven characters of
  // which the last is a letter.
  EXPECT_EQ(1, IsMobileNumber(u"13812345678"));
  EXPECT_EQ(0, IsMobileNumber(u"1381234567"));
  EXPECT_EQ(0, IsMobileNumber(u"1381234567a"));
}

// ---- comment list -------------------------------------------------------------------------------------

TEST_F(SocialPagesTest, CommentListCountsPagesAndAsksEachPageTwentyAtATime) {
  CRemarkPanel* panel = OpenComments(u"B1001");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ("评论", Zone(b.Current(), 0));
  EXPECT_EQ("写评论", Zone(b.Current(), -1));
  // Row 0 is the count row and the twenty comments follow it, so the n-th comment of a page is in
  // row n.
  ASSERT_EQ(21, panel->RowCount());
  EXPECT_EQ(3, panel->PageCount());
  EXPECT_EQ(1, panel->CurrentPage());
  EXPECT_EQ("评论总数: 41条", U8(panel->RowAt(0)->CountText()));
  EXPECT_FALSE(panel->RowAt(0)->IsSelectable());
  CRemarkRow* first = panel->RowAt(1);
  EXPECT_EQ("1楼   139****4302", U8(first->HeaderText()));
  EXPECT_EQ("顶(12)", U8(first->UpText()));
  EXPECT_EQ("驳(0)", U8(first->DownText()));
  // A comment of two lines shows its first in the list.
  EXPECT_EQ("山里的冬天原来是这个样子。", U8(panel->RowAt(11)->ContentText()));
  ASSERT_NE(panel->GetList()->GetPageBar(), nullptr);
  EXPECT_FALSE(b.DumpPng("comments-240x320").empty());

  // Drops what opening the page left in the journal, so the counts below cover paging only.
  b.portal.ClearJournal();
  // The index counts from zero and CurrentPage from one. Index 2 asks from 2 * 20 + 1 = 41 and
  // becomes page 3.
  panel->OnGoToPage(2);
  b.Run();
  auto asked = b.Requests("getComment");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("B1001", asked[0].Param("contentId"));
  EXPECT_EQ("41", asked[0].Param("start"));
  EXPECT_EQ("20", asked[0].Param("count"));
  // The last page holds the single comment 41 below the count row.
  ASSERT_EQ(2, panel->RowCount());
  EXPECT_EQ(3, panel->CurrentPage());
  // The cut is made in bytes: two digits, three for the character and three spaces make eight, so
  // the comparison stops before the writer's number.
  EXPECT_EQ("41楼   ", U8(panel->RowAt(1)->HeaderText()).substr(0, 8));

  panel->OnGoToPage(1);
  b.Run();
  asked = b.Requests("getComment");
  // The journal was not cleared in between, so the request for page 3 is still counted and the new
  // one is at index 1.
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ("21", asked[1].Param("start"));
  EXPECT_EQ(21, panel->RowCount());
  EXPECT_EQ(2, panel->CurrentPage());
  // The list's own page counts from zero, so it is 1 while the panel reports page 2.
  EXPECT_EQ(1, panel->GetList()->GetCurrentPage());
}

TEST_F(SocialPagesTest, AnEmptyAnswerLeavesTheCountRowAndAFailedPageKeepsThePageShown) {
  CRemarkPanel* panel = OpenComments(u"B1001", "getComment.edge_empty.xml");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(1, panel->RowCount());
  // With no comments there are zero pages, yet the count row is still built and shows the total of
  // 0.
  EXPECT_EQ(0, panel->PageCount());
  EXPECT_EQ("评论总数: 0条", U8(panel->RowAt(0)->CountText()));

  // The service refuses the second page: the first stays, and so does the bar's page.
  panel = OpenComments(u"edge_refused");
  ASSERT_NE(panel, nullptr);
  b.portal.ClearJournal();
  panel->OnGoToPage(1);
  b.Run();
  EXPECT_EQ(1u, b.Requests("getComment").size());
  EXPECT_EQ(1, panel->CurrentPage());
  EXPECT_EQ(0, panel->GetList()->GetCurrentPage());
  EXPECT_EQ(21, panel->RowCount());
  EXPECT_EQ("1楼   139****4302", U8(panel->RowAt(1)->HeaderText()));
}

TEST_F(SocialPagesTest, VotesAreSentCountedAndCarriedBackToTheList) {
  CRemarkPanel* panel = OpenComments(u"B1001");
  ASSERT_NE(panel, nullptr);
  // Row 2 is the second comment, the one whose id CM9002 the votes must carry.
  panel->OpenComment(panel->RowAt(2));
  b.Run();
  ASSERT_EQ(EPage_RemarkDetail, b.CurrentId());
  EXPECT_EQ("评论", Zone(b.Current(), 0));
  CRemarkDetailRow* row = static_cast<CRemarkDetailPage*>(b.Current())->Panel()->Row();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ("3", U8(row->UpCountText()));
  EXPECT_EQ("1", U8(row->DownCountText()));

  b.portal.ClearJournal();
  // The vote parameter is "1" for the up button and "2" for the down button. The shown count rises
  // from 3 to 4 once the vote has been answered.
  row->OnVotePress(row->UpButton());
  b.Run();
  auto votes = b.Requests("submitCommentVote");
  ASSERT_EQ(1u, votes.size());
  EXPECT_EQ("CM9002", votes[0].Param("commentId"));
  EXPECT_EQ("1", votes[0].Param("vote"));
  EXPECT_EQ("4", U8(row->UpCountText()));
  EXPECT_EQ("顶帖成功,谢谢参与!", U8(b.app.LastText()));
  row->OnVotePress(row->UpButton());
  b.Run();
  row->OnVotePress(row->DownButton());
  b.Run();
  votes = b.Requests("submitCommentVote");
  // A second vote on the same comment is sent like the first, so two up and one down make three
  // requests.
  ASSERT_EQ(3u, votes.size());
  EXPECT_EQ("2", votes[2].Param("vote"));
  EXPECT_EQ("驳帖成功,谢谢参与!", U8(b.app.LastText()));
  EXPECT_FALSE(b.DumpPng("comment-detail-240x320").empty());

  SoftKey(ESoftKey_Left);
  ASSERT_EQ(EPage_Remark, b.CurrentId());
  // The panel is taken again from the page now current. The counts there are the opening values
  // plus the votes, 3 + 2 = 5 up and 1 + 1 = 2 down, so they have travelled back from the detail
  // page.
  panel = static_cast<CRemarkPage*>(b.Current())->Panel();
  EXPECT_EQ("顶(5)", U8(panel->RowAt(2)->UpText()));
  EXPECT_EQ("驳(2)", U8(panel->RowAt(2)->DownText()));
}

TEST_F(SocialPagesTest, WritingAskedEmptyOrCancelledSendsNothingAndAPublishedCommentIsThanked) {
  CRemarkPanel* list = OpenComments(u"B1001");
  ASSERT_NE(list, nullptr);
  b.portal.ClearJournal();
  SoftKey(ESoftKey_Right);
  ASSERT_EQ(EPage_RemarkWrite, b.CurrentId());
  EXPECT_EQ("发表", Zone(b.Current(), -1));
  CRemarkWritePanel* panel = static_cast<CRemarkWritePage*>(b.Current())->Panel();
  ASSERT_NE(panel->Row(), nullptr);

  // Sending with an empty box only shows the prompt, and the write page stays open for the next
  // key.
  SoftKey(ESoftKey_Right);
  EXPECT_EQ("请先输入评论内容", U8(b.app.LastText()));
  // Nothing typed: the left soft key leaves at once.
  SoftKey(ESoftKey_Left);
  ASSERT_EQ(EPage_Remark, b.CurrentId());

  SoftKey(ESoftKey_Right);
  // The write page was left and opened again, so the earlier panel pointer must not be used and is
  // fetched anew.
  panel = static_cast<CRemarkWritePage*>(b.Current())->Panel();
  // The text holds the characters XML reserves, so the body check below also covers their
  // escaping.
  panel->Row()->Box()->SetText(u"雪夜 & 小屋 <好看>");
  SoftKey(ESoftKey_Left);
  ASSERT_FALSE(b.app.shown.empty());
  EXPECT_EQ("评论未提交,确定取消?", U8(b.app.shown.back().title));
  EXPECT_EQ("评论未提交,确定取消?", U8(b.app.shown.back().text));
  // Declining the question keeps the page and its text, which the send that follows relies on.
  Answer(2);
  EXPECT_EQ(EPage_RemarkWrite, b.CurrentId());
  EXPECT_TRUE(b.Requests("submitComment").empty());

  SoftKey(ESoftKey_Right);
  auto sent = b.Requests("submitComment");
  ASSERT_EQ(1u, sent.size());
  EXPECT_TRUE(Has(sent[0].body, "<contentID>B1001</contentID>"));
  EXPECT_TRUE(Has(sent[0].body, "<count>20</count>"));
  EXPECT_TRUE(Has(sent[0].body, "<comment>雪夜 &amp; 小屋 &lt;好看&gt;</comment>"));
  EXPECT_EQ("感谢您的评论,根据安全规定,您的评论将在审核后才能发布.", U8(b.app.LastText()));
  // The thanks are a timed message of three seconds. The page closes only when the dialog reports
  // its end, which the next line plays.
  EXPECT_EQ(3000, b.app.shown.back().timedMs);
  Answer(kPortalDialogTimedOut);
  EXPECT_EQ(EPage_Remark, b.CurrentId());

  // A confirmed cancel leaves without sending.
  SoftKey(ESoftKey_Right);
  static_cast<CRemarkWritePage*>(b.Current())->Panel()->Row()->Box()->SetText(u"不发了");
  SoftKey(ESoftKey_Left);
  Answer(0);
  EXPECT_EQ(EPage_Remark, b.CurrentId());
  // Counted since the journal was cleared near the start, so the one request is the published
  // comment and the cancelled text added none.
  EXPECT_EQ(1u, b.Requests("submitComment").size());
}

// A code the channel passes on (2022 here) is no success for a comment or a recommendation: no thanks,
// nothing closes, the texts stay.
TEST_F(SocialPagesTest, PassedOnResultCodesAreNotTakenForSuccess) {
  // One reply serves all three pages. It is queued under the action's name just before the key is
  // pressed, so the next request of that action receives it.
  portal_tool::Reply refused;
  refused.resultCode = 2022;
  refused.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response/>\n";
  const char* passed = "您已订购本分册,无需重复订购";

  CRemarkPanel* list = OpenComments(u"B1001");
  ASSERT_NE(list, nullptr);
  SoftKey(ESoftKey_Right);
  CRemarkWritePanel* write = static_cast<CRemarkWritePage*>(b.Current())->Panel();
  write->Row()->Box()->SetText(u"留着再发");
  b.portal.PushReply("submitComment", refused);
  SoftKey(ESoftKey_Right);
  // The message for the code itself is shown in place of the thanks, and the typed text must still
  // be in the box for another try.
  EXPECT_EQ(passed, U8(b.app.LastText()));
  EXPECT_EQ(EPage_RemarkWrite, b.CurrentId());
  EXPECT_EQ("留着再发", U8(write->Text()));

  tagRecommendPageArgs book{u"B1001", nullptr};
  b.Show(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&book));
  b.Run();
  auto* recommend = static_cast<CRecommandFriendsPage*>(b.Current());
  recommend->Panel()->SetNumber(u"13812345678");
  b.portal.PushReply("recommendedContent", refused);
  SoftKey(ESoftKey_Right);
  EXPECT_EQ(passed, U8(b.app.LastText()));
  // Without the sent flag the page still counts as unfinished, although the service did answer.
  EXPECT_EQ(0, recommend->IsSent());

  tagDonatePageArgs args{u"赠送本书需 2 元，由您支付。", u"B1001"};
  b.Show(EPage_DonateBook, reinterpret_cast<intptr_t>(&args));
  b.Run();
  CDonateBookPanel* present = static_cast<CDonateBookPage*>(b.Current())->Panel();
  present->NumberRow()->Field()->SetText(u"13812345678");
  // A present's answer is the service's own text whatever its code: it is shown in the result row,
  // and the page may then be left without asking.
  portal_tool::Reply declined = refused;
  declined.body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response><PresentBookReqRsp><description>"
      "好友已有本书,无需赠送</description></PresentBookReqRsp></Response>\n";
  b.portal.PushReply("presentBook", declined);
  SoftKey(ESoftKey_Right);
  EXPECT_TRUE(present->ShowsResult());
  // The page counts as presented because an answer text arrived. The number is cleared as well, so
  // another send needs a number to be entered first.
  EXPECT_EQ(1, present->IsPresented());
  EXPECT_EQ("", U8(present->Number()));
  ASSERT_NE(present->ResultRow(), nullptr);
  ASSERT_NE(present->ResultRow()->Answer(), nullptr);
  EXPECT_EQ("好友已有本书,无需赠送", U8(present->ResultRow()->Answer()));
}

// ---- recommend ----------------------------------------------------------------------------------------

TEST_F(SocialPagesTest, RecommendRefusesBadNumbersAndSendsWhatWasAskedFor) {
  // The second field is the chapter. When it is null the request has no chapter element at all,
  // not an empty one.
  tagRecommendPageArgs book{u"B1001", nullptr};
  b.Show(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&book));
  b.Run();
  ASSERT_EQ(EPage_RecommandFriends, b.CurrentId());
  EXPECT_EQ("推荐", Zone(b.Current(), 0));
  EXPECT_EQ("推荐", Zone(b.Current(), -1));
  auto* page = static_cast<CRecommandFriendsPage*>(b.Current());
  CRecommendPanel* panel = page->Panel();
  b.portal.ClearJournal();
  // An empty number and one of ten digits are refused with different messages, and neither may
  // reach the portal, which is checked after both.
  const std::pair<const char16_t*, const char*> refused[] = {{u"", "请先输入手机号码"},
                                                              {u"1381234567", "请输入青禾通信手机号码"}};
  for (const auto& c : refused) {
    panel->SetNumber(c.first);
    SoftKey(ESoftKey_Right);
    EXPECT_EQ(c.second, U8(b.app.LastText()));
  }
  EXPECT_TRUE(b.Requests("recommendedContent").empty());

  // An eleven-digit number with no message still sends, with an empty message.
  panel->SetNumber(u"13812345678");
  SoftKey(ESoftKey_Right);
  auto sent = b.Requests("recommendedContent");
  ASSERT_EQ(1u, sent.size());
  EXPECT_TRUE(Has(sent[0].body, "<contentID>B1001</contentID>"));
  EXPECT_FALSE(Has(sent[0].body, "chapterID"));
  EXPECT_TRUE(Has(sent[0].body, "<msisdn>13812345678</msisdn>"));
  // The message element is sent even when it is empty. The present page differs here: it leaves
  // the element out.
  EXPECT_TRUE(Has(sent[0].body, "<message></message>"));
  EXPECT_EQ("发送成功", U8(b.app.LastText()));
  EXPECT_EQ(1, page->IsSent());
  // The page stays open behind the timed message and closes when that ends, just as the comment
  // page does.
  Answer(kPortalDialogTimedOut);
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());

  // A chapter goes with the item; without a record the service itself is recommended.
  tagRecommendPageArgs chapter{u"B1001", u"C1001002"};
  b.Show(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&chapter));
  b.Run();
  panel = static_cast<CRecommandFriendsPage*>(b.Current())->Panel();
  panel->SetNumber(u"13912345678");
  panel->SetMessage(u"这本书很好看");
  SoftKey(ESoftKey_Right);
  sent = b.Requests("recommendedContent");
  ASSERT_EQ(2u, sent.size());
  EXPECT_TRUE(Has(sent[1].body, "<chapterID>C1001002</chapterID>"));
  EXPECT_TRUE(Has(sent[1].body, "<message>这本书很好看</message>"));
  Answer(kPortalDialogTimedOut);

  // The parameter 0 means no record, so the request goes to another action, which takes the number
  // but names no content.
  b.Show(EPage_RecommandFriends, 0);
  b.Run();
  panel = static_cast<CRecommandFriendsPage*>(b.Current())->Panel();
  panel->SetNumber(u"13512345678");
  SoftKey(ESoftKey_Right);
  auto service = b.Requests("recommendedService");
  ASSERT_EQ(1u, service.size());
  EXPECT_TRUE(Has(service[0].body, "<msisdn>13512345678</msisdn>"));
  // The two earlier recommendations are still in the journal. The count staying at two shows that
  // the service recommendation did not go out as a content one as well.
  EXPECT_EQ(2u, b.Requests("recommendedContent").size());
}

TEST_F(SocialPagesTest, RecommendTakesAContactNumberAndItsCancelQuestionSendsNothing) {
  // The number is written with prefix, space and dashes, all of which must be gone when it reaches
  // the field: "+86 138-1234-5678" becomes "13812345678".
  WriteContacts("张三\t+86 138-1234-5678\n");
  tagRecommendPageArgs book{u"B1001", nullptr};
  b.Show(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&book));
  b.Run();
  auto* page = static_cast<CRecommandFriendsPage*>(b.Current());
  CRecommendPanel* panel = page->Panel();
  ASSERT_NE(panel->ContactRow(), nullptr);
  ASSERT_NE(panel->ContactRow()->Button(), nullptr);
  panel->ContactRow()->OnEditDone(panel->ContactRow()->Button());
  EXPECT_EQ("13812345678", U8(panel->GetNumber()));
  EXPECT_FALSE(b.DumpPng("recommend-240x320").empty());

  b.portal.ClearJournal();
  // Clearing the shown dialogs makes the assertion after the key press prove that this press
  // raised the question.
  b.app.shown.clear();
  SoftKey(ESoftKey_Left);
  ASSERT_FALSE(b.app.shown.empty());
  EXPECT_EQ("确定取消?", U8(b.app.shown.back().text));
  EXPECT_EQ("确定", U8(b.app.shown.back().left));
  EXPECT_EQ("取消", U8(b.app.shown.back().right));
  Answer(2);
  EXPECT_EQ(EPage_RecommandFriends, b.CurrentId());
  SoftKey(ESoftKey_Left);
  Answer(0);
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());
  // The whole journal is checked, not one action, so neither answer to the question may have
  // caused a request of any kind.
  EXPECT_TRUE(b.portal.Journal().empty());

  // Nothing typed: the page leaves without asking.
  b.Show(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&book));
  b.Run();
  b.app.shown.clear();
  SoftKey(ESoftKey_Left);
  EXPECT_TRUE(b.app.shown.empty());
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());
}

// A tap on the message box leaves it focused at every size, also where taking the focus scrolls the
// list to keep the box above the input bar (the pen's up then lands beside it).
TEST(SocialTaps, RecommendMessageBoxKeepsTheFocusATapGaveIt) {
  // Whether taking the focus scrolls the list depends on the screen's height, so the tap is
  // repeated on a tall, a low and a large screen, each with a bench of its own.
  for (auto size : {std::pair<int, int>{240, 320}, {320, 240}, {800, 480}}) {
    CatalogBench s(size.first, size.second);
    RegisterCatalogPages();
    s.Show(EPage_BookChannel);
    s.Run();
    const std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second);
    tagRecommendPageArgs book{u"B1001", nullptr};
    s.Show(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&book));
    s.Run();
    ASSERT_EQ(EPage_RecommandFriends, s.CurrentId()) << tag;
    CRecommendFieldRow* row = static_cast<CRecommandFriendsPage*>(s.Current())->Panel()->FieldRow(ERecommendRow_Message);
    ASSERT_NE(row, nullptr);
    CInputField* field = row->Field();
    ASSERT_NE(field, nullptr);
    // The field starts editing on the application's tick after the pen goes down, before it comes up.
    const int x = field->GetLeft() + field->GetWidth() / 2, y = field->GetTop() + field->GetHeight() / 2;
    // The point is worked out once, before the press, and used again for the release. Reading the
    // field's position a second time would follow a scrolled field and lose the case where the pen
    // comes up beside it.
    s.Press(x, y);
    UiResumePendingInput();
    s.Run();
    s.Release(x, y);
    s.Run();
    EXPECT_TRUE(field->HasFocus()) << tag;
    EXPECT_TRUE(field->IsEditing()) << tag;
  }
}

// ---- present a book -----------------------------------------------------------------------------------

TEST_F(SocialPagesTest, PresentingValidatesSendsAndShowsTheAnswerThenOffersAnotherGift) {
  tagDonatePageArgs args{u"赠送本书需 2 元，由您支付。", u"B1001"};
  b.Show(EPage_DonateBook, reinterpret_cast<intptr_t>(&args));
  b.Run();
  ASSERT_EQ(EPage_DonateBook, b.CurrentId());
  EXPECT_EQ("赠书", Zone(b.Current(), 0));
  EXPECT_EQ("赠送", Zone(b.Current(), -1));
  CDonateBookPanel* panel = static_cast<CDonateBookPage*>(b.Current())->Panel();
  ASSERT_NE(panel->NumberRow(), nullptr);
  EXPECT_EQ("赠送本书需 2 元，由您支付。", U8(panel->NumberRow()->Description()));
  // Both pointers are used again after the answer has been shown and the form has come back, so
  // the test depends on the same controls living through those switches.
  CInputField* number = panel->NumberRow()->Field();
  CTextBox* message = panel->MessageRow()->Box();

  b.portal.ClearJournal();
  const std::pair<const char16_t*, const char*> refused[] = {{u"", "请先输入手机号码"},
                                                              {u"1381234567", "请输入青禾通信手机号码"}};
  for (const auto& c : refused) {
    number->SetText(c.first);
    SoftKey(ESoftKey_Right);
    EXPECT_EQ(c.second, U8(b.app.LastText()));
  }
  EXPECT_TRUE(b.Requests("presentBook").empty());

  // The placeholder's own text counts as no message.
  number->SetText(u"13812345678");
  message->SetText(u"请输入您的留言");
  SoftKey(ESoftKey_Right);
  auto sent = b.Requests("presentBook");
  ASSERT_EQ(1u, sent.size());
  EXPECT_TRUE(Has(sent[0].body, "<contentId>B1001</contentId>"));
  EXPECT_TRUE(Has(sent[0].body, "<msisdn>13812345678</msisdn>"));
  // A message that counts as none leaves the element out of the request.
  EXPECT_FALSE(Has(sent[0].body, "<message>"));
  ASSERT_TRUE(panel->ShowsResult());
  EXPECT_EQ(1, panel->IsPresented());
  EXPECT_NE(std::string::npos, U8(panel->ResultRow()->Answer()).find("赠书已送出"));
  // The answer view blanks the title and the soft key caption. Both return with the form, as the
  // title check further down shows.
  EXPECT_EQ("", Zone(b.Current(), 0));
  EXPECT_EQ("", Zone(b.Current(), -1));
  EXPECT_FALSE(b.DumpPng("present-answer-240x320").empty());
  // The answer's soft key has no caption and gives nothing again.
  SoftKey(ESoftKey_Right);
  EXPECT_EQ(1u, b.Requests("presentBook").size());

  // "继续赠送": the new description brings the form back, the number empty, the message kept.
  message->SetText(u"生日快乐");
  // The button does not bring the form back by itself. It asks for a new description first, so the
  // bench has to run before the form can be checked.
  panel->ResultRow()->OnEditDone(panel->ResultRow()->AgainButton());
  b.Run();
  auto info = b.Requests("getPresentBookInfo");
  ASSERT_EQ(1u, info.size());
  EXPECT_EQ("B1001", info[0].Param("contentId"));
  EXPECT_FALSE(panel->ShowsResult());
  EXPECT_EQ("赠书", Zone(b.Current(), 0));
  // The number has to be entered anew for each gift, whereas the message, set while the answer was
  // showing, carries over and is sent with the second one.
  EXPECT_EQ("", U8(panel->Number()));
  EXPECT_EQ("生日快乐", U8(panel->Message()));

  number->SetText(u"13912345678");
  SoftKey(ESoftKey_Right);
  sent = b.Requests("presentBook");
  ASSERT_EQ(2u, sent.size());
  EXPECT_TRUE(Has(sent[1].body, "<message>生日快乐</message>"));
  // After an answer the left soft key leaves without asking.
  b.app.shown.clear();
  // A gift has been answered since the form was filled in, so there is nothing unsent to ask
  // about, even though the message still has text.
  SoftKey(ESoftKey_Left);
  EXPECT_TRUE(b.app.shown.empty());
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());
}

TEST_F(SocialPagesTest, PresentTakesAContactAndItsCancelQuestionSendsNothing) {
  // This contact carries the prefix as "0086" and uses spaces, so "0086 139 1234 5678" must become
  // the eleven digits "13912345678".
  WriteContacts("李四\t0086 139 1234 5678\n");
  tagDonatePageArgs args{u"赠送本书需 2 元，由您支付。", u"B1001"};
  b.Show(EPage_DonateBook, reinterpret_cast<intptr_t>(&args));
  b.Run();
  CDonateBookPanel* panel = static_cast<CDonateBookPage*>(b.Current())->Panel();
  panel->NumberRow()->OnContactPress(panel->NumberRow()->ContactButton());
  EXPECT_EQ("13912345678", U8(panel->Number()));
  EXPECT_FALSE(b.DumpPng("present-240x320").empty());

  b.portal.ClearJournal();
  SoftKey(ESoftKey_Left);
  // The dialog list was not cleared, so the last entry is read: the one the key press has just
  // added.
  EXPECT_EQ("确定取消?", U8(b.app.shown.back().text));
  Answer(2);
  // Declining leaves the form in place, so the left key can raise the question a second time and
  // have it confirmed.
  EXPECT_EQ(EPage_DonateBook, b.CurrentId());
  SoftKey(ESoftKey_Left);
  Answer(0);
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());
  EXPECT_TRUE(b.portal.Journal().empty());
}

// Each page opens and lays its rows out at small, large and wide screens (the pictures are for people).
TEST(SocialShots, PagesAtTwoSizes) {
  for (auto size : {std::pair<int, int>{240, 320}, {480, 800}, {320, 240}, {800, 480}, {360, 640}}) {
    CatalogBench s(size.first, size.second);
    RegisterCatalogPages();
    s.Show(EPage_BookChannel);
    s.Run();
    const std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second);
    // The args point into this string, so it is a named local that lasts to the end of the round,
    // while further pages are opened above the comment page.
    std::string r = FixtureText("getComment.B1001.xml");
    tagRemarkPageArgs list{u"B1001", r.data(), static_cast<int>(r.size())};
    s.Show(EPage_Remark, reinterpret_cast<intptr_t>(&list));
    s.Run();
    ASSERT_EQ(EPage_Remark, s.CurrentId()) << tag;
    EXPECT_FALSE(s.DumpPng("shot-comments-" + tag).empty());
    tagRecommendPageArgs book{u"B1001", nullptr};
    s.Show(EPage_RecommandFriends, reinterpret_cast<intptr_t>(&book));
    s.Run();
    ASSERT_EQ(EPage_RecommandFriends, s.CurrentId()) << tag;
    EXPECT_FALSE(s.DumpPng("shot-recommend-" + tag).empty());
    tagDonatePageArgs gift{u"赠送本书需 2 元，由您支付。", u"B1001"};
    s.Show(EPage_DonateBook, reinterpret_cast<intptr_t>(&gift));
    s.Run();
    ASSERT_EQ(EPage_DonateBook, s.CurrentId()) << tag;
    EXPECT_FALSE(s.DumpPng("shot-present-" + tag).empty());
    // This page takes the content id itself as its parameter, not a pointer to a record as the
    // other three do.
    s.Show(EPage_RemarkWrite, reinterpret_cast<intptr_t>(u"B1001"));
    s.Run();
    ASSERT_EQ(EPage_RemarkWrite, s.CurrentId()) << tag;
    EXPECT_FALSE(s.DumpPng("shot-write-" + tag).empty());
  }
}

}  // namespace
