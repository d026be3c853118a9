// The gift lists (paging by ten, the empty rows, the detail of a title) and the feedback page's
// prompts and send.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pages/catalog/catalog_records.h"
#include "pages/personal/feedback/feedback_page.h"
#include "pages/personal/lists/gift_lists.h"
#include "pages/personal/space/space_page.h"
#include "personal_test_support.h"
#include "ui/controls/labels.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/text_box.h"

namespace {

// Builds one answer holding both lists, the given books first although the received ones lead the
// parameters. Each panel has to pick its own list: with 25, 10, 0, 0 the received side gets ten
// rows and the given side none. Totals are independent of the rows sent, so one page can stand for
// a longer list.
std::string Gifts(int acceptTotal, int acceptCount, int presentTotal, int presentCount) {
  auto list = [](const char* rsp, const char* listName, const char* item, int total, int count) {
    std::string xml = std::string("<") + rsp + "><totalRecordCount>" + std::to_string(total) + "</totalRecordCount><" +
                      listName + ">";
    // The ids are B10 followed by the index, so the first row is B100. The remainders keep the day
    // and the last phone digit to one character.
    for (int i = 0; i < count; ++i)
      xml += std::string("<") + item + "><contentId>B10" + std::to_string(i) + "</contentId><contentName>书" +
             std::to_string(i) + "</contentName><time>2024-01-0" + std::to_string(i % 9 + 1) +
             "</time><phone>1380000000" + std::to_string(i % 10) + "</phone></" + item + ">";
    return xml + "</" + listName + "></" + rsp + ">";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetPresentBookListRsp>" +
         list("GetPresentBooksRsp", "PresentBookList", "PresentBook", presentTotal, presentCount) +
         list("GetAcceptBooksRsp", "AcceptBookList", "AcceptBook", acceptTotal, acceptCount) +
         "</GetPresentBookListRsp></Response>";
}

// Reads the file in binary so its bytes reach the reply unchanged. A file that cannot be opened
// gives an empty string and no error here.
std::string FixtureText(const std::string& name) {
  std::ifstream in(portal_tool::LocalPortal::DefaultFixtureDir() + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

CSpaceGiftTab* OpenGifts(PersonalBench& b) {
  // The page receives the address of these arguments as an integer; being static, they outlive
  // this function.
  static tagSpacePageArgs args{ESpaceTab_Gifts};
  b.Show(EPage_Space, reinterpret_cast<intptr_t>(&args));
  b.Run();
  auto* page = static_cast<CSpacePage*>(b.Current());
  return static_cast<CSpaceGiftTab*>(page->FindTabPage(ESpaceTab_Gifts));
}

// Both answers carry ten rows and differ only in the total, so the page bar must follow the total:
// 10 fits one page, 11 needs a second.
TEST(GiftListsTest, TenRowsWithoutAPageBarElevenWithTwoPages) {
  struct Case {
    int total;
    bool bar;
  } cases[] = {{10, false}, {11, true}};
  for (const Case& c : cases) {
    PersonalBench b;
    b.portal.SetReply("getPresentBookList", XmlReply(Gifts(c.total, 10, 0, 0)));
    CSpaceGiftTab* tab = OpenGifts(b);
    ASSERT_NE(tab, nullptr);
    auto* received = static_cast<CGiftPanel*>(tab->GetCurrentPanel());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->GetKind(), 0);
    auto asked = b.Requests("getPresentBookList");
    ASSERT_EQ(asked.size(), 1u);
    // The body names only the list of the panel on screen; the given books are not asked for along
    // with it.
    EXPECT_NE(asked[0].body.find("<AcceptBooks><start>1</start><count>10</count></AcceptBooks>"), std::string::npos) << asked[0].body;
    EXPECT_EQ(asked[0].body.find("<PresentBooks>"), std::string::npos);
    // The panel counts gifts and leaves the page bar out, so the number is ten in both cases.
    EXPECT_EQ(received->GetItemCount(), 10);
    EXPECT_EQ(received->GetList()->GetPageBar() != nullptr, c.bar) << c.total;
    if (c.bar) {
      EXPECT_EQ(received->GetList()->GetPageCount(), 2);
    }
    auto* row = static_cast<CGiftBookRow*>(received->GetList()->GetItem(0));
    EXPECT_EQ(std::u16string(row->GetLabel(0)->GetText()), u"《书0》");
    EXPECT_EQ(std::u16string(row->GetLabel(1)->GetText()), u"赠送者:13800000000");
    EXPECT_EQ(std::u16string(row->GetLabel(2)->GetText()), u"时间:2024-01-01");
  }
}

TEST(GiftListsTest, PagingEmptyRowsAndDetail) {
  PersonalBench b;
  b.portal.SetReply("getPresentBookList", XmlReply(Gifts(25, 10, 0, 0)));
  CSpaceGiftTab* tab = OpenGifts(b);
  ASSERT_NE(tab, nullptr);
  auto* received = static_cast<CGiftPanel*>(tab->GetCurrentPanel());
  b.portal.ClearJournal();
  // The index counts from 0, so 2 is the third page and its first record is 2 * 10 + 1 = 21.
  // GetPage counts from 1 and reads 3.
  received->OnPageChanged(received->GetList(), 2);
  b.Run();
  auto asked = b.Requests("getPresentBookList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].body.find("<AcceptBooks><start>21</start>"), std::string::npos);
  EXPECT_EQ(received->GetPage(), 3);
  // Reopening the tab asks page 1 again.
  b.portal.ClearJournal();
  tab->HookA();
  b.Run();
  asked = b.Requests("getPresentBookList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].body.find("<AcceptBooks><start>1</start><count>10</count></AcceptBooks>"), std::string::npos);
  EXPECT_EQ(received->GetPage(), 1);

  // A title opens the book's detail page; the time label does nothing.
  b.Paint();
  auto* row = static_cast<CGiftBookRow*>(received->GetList()->GetItem(0));
  CTextLabel* time = row->GetLabel(2);
  b.portal.ClearJournal();
  b.Tap(time->GetLeft() + 2, time->GetTop() + 2);
  b.Run();
  EXPECT_TRUE(b.Requests("getContentInfo").empty());
  CTextLabel* name = row->GetLabel(0);
  // The canned reply describes another book than the one tapped. The request below must still
  // carry B100, the id of the row.
  b.portal.SetReply("getContentInfo", XmlReply(FixtureText("getContentInfo.B1001.xml")));
  b.Tap(name->GetLeft() + 2, name->GetTop() + 2);
  b.Run();
  asked = b.Requests("getContentInfo");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("contentId"), "B100");
  EXPECT_EQ(b.CurrentId(), EPage_BookDetail);
  // Returns to the space page, whose tab and panel are used again below.
  b.root()->GoBack(0);

  // The other sub-tab: the given books, and an empty list reads its own text.
  b.portal.SetReply("getPresentBookList", XmlReply(Gifts(25, 10, 0, 0)));
  tagCommandEvent e{0, 0, 1, 0, 1};
  // The event goes straight to the container, in place of a tap on the sub-tab.
  static_cast<CTabContainerPage*>(tab)->OnCommandEvent(nullptr, e);
  b.Run();
  auto* given = static_cast<CGiftPanel*>(tab->GetCurrentPanel());
  // A different panel proves that the switch took place; the checks below would otherwise read the
  // received list.
  ASSERT_NE(given, received);
  EXPECT_EQ(given->GetKind(), 1);
  // The answer has no given books, and the list then holds a single row that carries the empty
  // text instead of a gift.
  ASSERT_EQ(given->GetList()->GetItemCount(), 1);
  EXPECT_EQ(std::u16string(static_cast<CGiftBookRow*>(given->GetList()->GetItem(0))->EmptyText()), u"暂无赠出图书");
  b.DumpPng("gifts-given-240x320");
}

TEST(GiftListsTest, WithoutADetailPageTheTitleSaysSo) {
  PersonalBench b;
  // Without a creator the detail page cannot be built. The tap must then send no request, show the
  // notice and leave the space page on screen.
  CRootView::SetCreator(EPage_BookDetail, nullptr);
  b.portal.SetReply("getPresentBookList", XmlReply(Gifts(1, 1, 0, 0)));
  CSpaceGiftTab* tab = OpenGifts(b);
  ASSERT_NE(tab, nullptr);
  auto* received = static_cast<CGiftPanel*>(tab->GetCurrentPanel());
  b.Paint();
  CTextLabel* name = static_cast<CGiftBookRow*>(received->GetList()->GetItem(0))->GetLabel(0);
  b.portal.ClearJournal();
  b.Tap(name->GetLeft() + 2, name->GetTop() + 2);
  b.Run();
  EXPECT_TRUE(b.Requests("getContentInfo").empty());
  EXPECT_EQ(b.LastText(), u"不支持的操作");
  EXPECT_EQ(b.CurrentId(), EPage_Space);
}

// ---- feedback ---------------------------------------------------------------------------------------

CFeedbackPage* OpenFeedback(PersonalBench& b) {
  // The space page is opened first so that the feedback page has one to go back to; the tests
  // below expect to land there after leaving.
  b.Show(EPage_Space);
  b.Run();
  b.Show(EPage_Feedback);
  return b.CurrentId() == EPage_Feedback ? static_cast<CFeedbackPage*>(b.Current()) : nullptr;
}

CTextBox* Box(CFeedbackPage* page) { return page->GetFeedbackPanel()->GetEntryRow()->GetBox(); }

// The prompt is a timed one, and the page remembers which prompt is open until it is answered.
// Answering with EDlg_TimedOut plays the end of the three seconds without waiting for them.
TEST(FeedbackTest, EmptyTextPromptsAndSendsNothing) {
  PersonalBench b;
  CFeedbackPage* page = OpenFeedback(b);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->OnSend(), EResult_Handled);
  EXPECT_EQ(b.LastText(), u"请先输入反馈内容");
  EXPECT_EQ(b.shown.back().timedMs, 3000);
  EXPECT_EQ(page->GetPrompt(), EFeedbackPrompt_Empty);
  b.Answer(EDlg_TimedOut);
  EXPECT_EQ(page->GetPrompt(), EFeedbackPrompt_None);
  // Gives a request the chance to reach the portal before its absence is checked.
  b.Run();
  EXPECT_TRUE(b.Requests("feedback").empty());
  // Leaving with an empty box asks nothing.
  const size_t asked = b.shown.size();
  page->OnCancel();
  EXPECT_EQ(b.shown.size(), asked);
  EXPECT_EQ(b.CurrentId(), EPage_Space);
}

// The right answer keeps the page and the left one leaves it. After the right answer the prompt
// state must be back at none, and cancelling again asks anew.
TEST(FeedbackTest, LeavingWithTextAsks) {
  PersonalBench b;
  CFeedbackPage* page = OpenFeedback(b);
  ASSERT_NE(page, nullptr);
  Box(page)->SetText(u"希望多些散文");
  EXPECT_EQ(page->OnCancel(), 0);
  EXPECT_EQ(b.LastText(), u"确定取消?");
  EXPECT_FALSE(b.shown.back().hasTitle);
  b.Answer(EDlg_Right);
  EXPECT_EQ(b.CurrentId(), EPage_Feedback);
  EXPECT_EQ(page->GetPrompt(), EFeedbackPrompt_None);
  page->OnCancel();
  b.Answer(EDlg_Left);
  EXPECT_EQ(b.CurrentId(), EPage_Space);
}

TEST(FeedbackTest, SendThanksThenLeaves) {
  PersonalBench b;
  CFeedbackPage* page = OpenFeedback(b);
  ASSERT_NE(page, nullptr);
  b.DumpPng("feedback-240x320");
  // The text contains the three characters that XML reserves, so the body shows whether they are
  // escaped on the way out.
  Box(page)->SetText(u"目录<页>&字体");
  page->OnSend();
  b.Run();
  auto sent = b.Requests("feedback");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find("<content>目录&lt;页&gt;&amp;字体</content><type>1</type>"), std::string::npos)
      << sent[0].body;
  EXPECT_TRUE(page->IsSent());
  EXPECT_EQ(b.LastText(), u"欢迎您写下阅读感受与建议和大家一起分享，从而让掌上书苑成长.");
  // The soft keys do nothing until the page has left.
  const size_t count = b.shown.size();
  // An answer of 0 differs from the EResult_Handled of an empty text: once the feedback is sent,
  // the key is ignored. Otherwise a second press could send the same text twice.
  EXPECT_EQ(page->OnSend(), 0);
  page->OnCancel();
  EXPECT_EQ(b.shown.size(), count);
  EXPECT_EQ(b.Requests("feedback").size(), 1u);
  // The page leaves only when the thanks close, here by their timeout.
  b.Answer(EDlg_TimedOut);
  EXPECT_EQ(b.CurrentId(), EPage_Space);
}

}  // namespace
