// The message centre: the reload codes, opening a message (read once, the unread count drops at
// once), deleting the last message of a page, clearing, the notices of failed answers; the message
// page: rows by type, the link, the deletion and its return code.
#include <gtest/gtest.h>

#include "pages/personal/space/message_centre.h"
#include "pages/personal/space/message_page.h"
#include "pages/personal/space/space_page.h"
#include "pages/catalog/catalog_records.h"
#include "personal_test_support.h"
#include "ui/controls/labels.h"
#include "ui/controls/paged_list.h"

namespace {

// A getMessage answer of `count` messages, the first `unread` of them unread.
std::string Messages(int total, int unread, int count, const std::string& root = "GetMessageRsp") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><" + root + "><totalRecordCount>" +
                    std::to_string(total) + "</totalRecordCount><unreadRecordCount>" + std::to_string(unread) +
                    "</unreadRecordCount><MessageList>";
  for (int i = 0; i < count; ++i)
    xml += "<Message><messageID>M" + std::to_string(i + 1) + "</messageID><messageType>1</messageType><isRead>" +
           (i < unread ? "false" : "true") + "</isRead><time>2024-03-0" + std::to_string(i % 9 + 1) +
           "</time><content>消息" + std::to_string(i + 1) + "</content></Message>";
  return xml + "</MessageList></" + root + "></Response>";
}

CMessageCentrePanel* OpenMessages(PersonalBench& b) {
  tagSpacePageArgs args{ESpaceTab_Messages};
  b.Show(EPage_Space, reinterpret_cast<intptr_t>(&args));
  b.Run();
  auto* page = static_cast<CSpacePage*>(b.Current());
  auto* holder = static_cast<CTabHolderPage*>(page->FindTabPage(ESpaceTab_Messages));
  return holder ? static_cast<CMessageCentrePanel*>(holder->GetInner()) : nullptr;
}

TEST(MessageCentreTest, ReloadCodes) {
  // Each case: the current page (reached through the page bar), the rows of the shown page, the
  // code, and the start of the request that follows ("" when none).
  struct Case {
    int page;
    int count;   // messages on the shown page
    const int* code;
    const char* start;
  };
  static const int one = 1, two = 2, three = 3, four = 4;
  const Case cases[] = {
      {3, 5, nullptr, "1"}, {3, 5, &one, ""},   {3, 1, &two, "21"}, {3, 5, &two, "41"},
      {1, 1, &two, "1"},    {3, 5, &three, "41"}, {3, 5, &four, "41"},
  };
  for (const Case& c : cases) {
    PersonalBench b;
    b.portal.SetReply("getMessage", XmlReply(Messages(60, 0, c.count)));
    CMessageCentrePanel* panel = OpenMessages(b);
    ASSERT_NE(panel, nullptr);
    if (c.page > 1) {
      panel->OnPageChanged(panel->GetList(), c.page - 1);
      b.Run();
    }
    ASSERT_EQ(panel->GetCurrentPage(), c.page);
    b.portal.ClearJournal();
    panel->Reload(c.code);
    b.Run();
    auto asked = b.Requests("getMessage");
    SCOPED_TRACE("page " + std::to_string(c.page) + " code " + (c.code ? std::to_string(*c.code) : "none"));
    if (!*c.start) {
      EXPECT_TRUE(asked.empty());
    } else {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].Param("start"), c.start);
      EXPECT_EQ(asked[0].Param("count"), "20");
    }
  }
}

TEST(MessageCentreTest, OpeningAnUnreadMessageMarksItReadOnce) {
  PersonalBench b;
  b.portal.SetReply("getMessage", XmlReply(Messages(10, 3, 10)));
  CMessageCentrePanel* panel = OpenMessages(b);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetSummaryRow(), nullptr);
  EXPECT_EQ(std::u16string(panel->GetSummaryRow()->GetText()), u"最新消息:3/10");
  // The page bar shows its clear button even for one page.
  ASSERT_NE(panel->GetList()->GetPageBar(), nullptr);
  b.DumpPng("messages-240x320");

  auto* row = static_cast<CMessageRow*>(panel->GetList()->GetItem(1));
  b.portal.ClearJournal();
  panel->OpenMessage(row->GetItem());
  EXPECT_EQ(b.CurrentId(), EPage_MessageContent);
  EXPECT_EQ(std::u16string(panel->GetSummaryRow()->GetText()), u"最新消息:2/10");
  b.Run();
  auto read = b.Requests("readMessage");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Param("messageID"), "M1");
  b.DumpPng("message-page-240x320");

  // Back with "nothing changed": the list stays, a read message sends nothing when opened again.
  b.root()->GoBack(reinterpret_cast<intptr_t>(&kMessageBackKept));
  b.portal.ClearJournal();
  b.Run();
  EXPECT_TRUE(b.Requests("getMessage").empty());
  panel->OpenMessage(row->GetItem());
  b.Run();
  EXPECT_TRUE(b.Requests("readMessage").empty());
  EXPECT_EQ(std::u16string(panel->GetSummaryRow()->GetText()), u"最新消息:2/10");
}

TEST(MessageCentreTest, DeletingTheLastMessageOfAPageAsksThePageBefore) {
  PersonalBench b;
  b.portal.SetReply("getMessage", XmlReply(Messages(41, 0, 1)));
  b.portal.SetReply("deleteMessage", XmlReply(Messages(40, 0, 20, "DeleteMessageRsp")));
  CMessageCentrePanel* panel = OpenMessages(b);
  ASSERT_NE(panel, nullptr);
  panel->OnPageChanged(panel->GetList(), 2);
  b.Run();
  ASSERT_EQ(panel->GetCurrentPage(), 3);
  ASSERT_EQ(panel->GetList()->GetItemCount(), 3);

  auto* row = static_cast<CMessageRow*>(panel->GetList()->GetItem(1));
  panel->ConfirmDelete(row->GetItem());
  EXPECT_EQ(b.LastText(), u"确定删除?");
  EXPECT_EQ(b.shown.back().title, u"掌上书苑");
  // "取消" deletes nothing.
  b.Answer(EDlg_Right);
  b.Run();
  EXPECT_TRUE(b.Requests("deleteMessage").empty());

  panel->ConfirmDelete(row->GetItem());
  b.Answer(EDlg_Left);
  b.Run();
  auto asked = b.Requests("deleteMessage");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("start"), "21");
  EXPECT_EQ(asked[0].Param("count"), "20");
  EXPECT_NE(asked[0].body.find("<messageID>M1</messageID>"), std::string::npos);
  // The answer is the page before, filled in place.
  EXPECT_EQ(panel->GetCurrentPage(), 2);
  EXPECT_EQ(panel->GetTotal(), 40);
}

TEST(MessageCentreTest, ClearAndFailureNotices) {
  PersonalBench b;
  b.portal.SetReply("getMessage", XmlReply(Messages(2, 1, 2)));
  CMessageCentrePanel* panel = OpenMessages(b);
  ASSERT_NE(panel, nullptr);
  panel->OnPageBarCommand(panel->GetList(), EPageCmd_Clear);
  EXPECT_EQ(b.LastText(), u"确定全部删除?");
  b.portal.SetReply("getMessage", XmlReply(Messages(0, 0, 0)));
  b.Answer(EDlg_Left);
  b.Run();
  EXPECT_EQ(b.Requests("deleteAllMessage").size(), 1u);
  EXPECT_EQ(b.Requests("deleteAllMessage")[0].method, "POST");
  EXPECT_EQ(panel->GetTotal(), 0);
  EXPECT_EQ(panel->GetList()->GetItemCount(), 0);
  EXPECT_EQ(std::u16string(panel->GetEmptyText()), u"暂无最新消息");

  // A result code the channel passes on leaves the list and shows the notice of the operation.
  b.portal.SetReply("getMessage", XmlReply(Messages(2, 1, 2), 2022));
  panel->Reload(nullptr);
  b.Run();
  EXPECT_EQ(b.LastText(), u"阅读消息失败,请稍后重试");
  EXPECT_FALSE(b.shown.back().hasTitle);
  b.portal.SetReply("deleteAllMessage", XmlReply("<Response/>", 6406));
  panel->ConfirmClear();
  b.Answer(EDlg_Left);
  b.Run();
  EXPECT_EQ(b.LastText(), u"清空消息失败,请稍后重试");
}

// ---- message page ---------------------------------------------------------------------------------

tagMessageItem Item(int type, const char16_t* content, const char16_t* head, const char16_t* name,
                    const char16_t* id, const char16_t* tail) {
  tagMessage m{};
  m.messageID = const_cast<char16_t*>(u"M9");
  m.messageType = type;
  m.time = const_cast<char16_t*>(u"2024-03-02 10:00");
  m.content = const_cast<char16_t*>(content);
  m.head = const_cast<char16_t*>(head);
  m.linkText = const_cast<char16_t*>(name);
  m.linkTarget = const_cast<char16_t*>(id);
  m.tail = const_cast<char16_t*>(tail);
  return tagMessageItem(m);
}

std::string RowKinds(CMessageContentPanel* panel) {
  std::string out;
  for (int i = 0; i < panel->GetList()->GetItemCount(); ++i) {
    CListItem* row = panel->GetList()->GetItem(i);
    switch (MessageRowKind(row)) {
      case 0: out += "T(" + U8(static_cast<CMessageTextRow*>(row)->GetText()) + ")"; break;
      case 1: out += "L"; break;
      case 2: out += "U"; break;
      default: out += "?"; break;
    }
  }
  return out;
}

TEST(MessagePageTest, RowsByType) {
  struct Case {
    tagMessageItem item;
    const char* rows;
  };
  Case cases[] = {
      {Item(2, u"更新《书》了", u"更新", u"书", u"B1", u"了"), "T(更新)LT(了)T(2024-03-02 10:00)U"},
      {Item(2, u"没有链接", nullptr, nullptr, nullptr, nullptr), "T()T(2024-03-02 10:00)"},
      {Item(3, u"推荐《书》一定", u"推荐", u"书", u"B1", u"一定"), "T(推荐)LT(2024-03-02 10:00)"},
      {Item(4, u"送你《书》", u"送你", u"书", u"B1", nullptr), "T(送你)LT(2024-03-02 10:00)"},
      {Item(1, u"欢迎", nullptr, nullptr, nullptr, nullptr), "T(欢迎)T(2024-03-02 10:00)"},
      {Item(7, u"系统通知", u"x", u"y", u"B1", nullptr), "T(系统通知)T(2024-03-02 10:00)"},
  };
  PersonalBench b;
  for (Case& c : cases) {
    b.Show(EPage_MessageContent, reinterpret_cast<intptr_t>(&c.item));
    auto* page = static_cast<CMessageContentPage*>(b.Current());
    ASSERT_EQ(b.CurrentId(), EPage_MessageContent);
    EXPECT_EQ(RowKinds(page->GetMessagePanel()), c.rows) << "type " << c.item.messageType;
    b.root()->GoBack(0);
  }
}

TEST(MessagePageTest, LinkOpensTheDetailAndDeleteGoesBackWithItsCode) {
  PersonalBench b;
  tagMessageItem item = Item(3, u"推荐《山间小屋的冬天》", u"推荐", u"山间小屋的冬天", u"B1001", nullptr);
  b.Show(EPage_Space);
  b.Run();
  b.Show(EPage_MessageContent, reinterpret_cast<intptr_t>(&item));
  auto* page = static_cast<CMessageContentPage*>(b.Current());
  CMessageContentPanel* panel = page->GetMessagePanel();
  b.Paint();
  b.portal.ClearJournal();
  ASSERT_EQ(MessageRowKind(panel->GetList()->GetItem(1)), 1);
  CTextLabel* link = static_cast<CMessageLinkRow*>(panel->GetList()->GetItem(1))->GetLabel();
  b.Tap(link->GetLeft() + 2, link->GetTop() + 2);
  b.Run();
  auto asked = b.Requests("getContentInfo");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("contentId"), "B1001");
  ASSERT_EQ(b.CurrentId(), EPage_BookDetail);
  ASSERT_FALSE(b.probes.empty());
  EXPECT_NE(b.probes.back().data.find("B1001"), std::string::npos);
  b.root()->GoBack(0);
  ASSERT_EQ(b.CurrentId(), EPage_MessageContent);

  // "取消" deletes nothing; "确定" deletes and goes back to the list.
  b.portal.ClearJournal();
  tagCommandEvent e{};
  page->OnRightSoftKey(nullptr, e);
  EXPECT_EQ(b.LastText(), u"确定删除?");
  b.Answer(EDlg_Right);
  b.Run();
  EXPECT_TRUE(b.Requests("deleteMessage").empty());
  page->OnRightSoftKey(nullptr, e);
  b.Answer(EDlg_Left);
  b.Run();
  asked = b.Requests("deleteMessage");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("start"), "1");
  EXPECT_EQ(asked[0].Param("count"), "20");
  EXPECT_EQ(b.CurrentId(), EPage_Space);
}

// ---- keys -----------------------------------------------------------------------------------------

// A key as the window procedure sends it: the press, then the release, through the frame.
void PressKey(PersonalBench& b, int key) {
  b.frame()->DispatchEvent(EFrame_KeyDown, key, 0);
  b.frame()->DispatchEvent(EFrame_KeyUp, key, 0);
  b.Run();
}

TEST(PageKeysTest, MessageListAndMessagePageByKeys) {
  PersonalBench b;
  b.portal.SetReply("getMessage", XmlReply(Messages(10, 0, 10)));
  CMessageCentrePanel* messages = OpenMessages(b);
  ASSERT_NE(messages, nullptr);
  tagMessageItem item = Item(2, u"更新《书》了", u"更新", u"书", u"B1", u"了");
  auto currentList = [&]() -> CPagedList* {
    if (b.CurrentId() == EPage_Space) return messages->GetList();
    if (b.CurrentId() == EPage_MessageContent)
      return static_cast<CMessageContentPage*>(b.Current())->GetMessagePanel()->GetList();
    return nullptr;
  };
  // Each step: the key (0: the message is opened as a tap on it does), then the page on screen and
  // the selected row of its list. The message list starts on its first message (row 1); the message
  // page's rows are text, link, text, text, unbook: the keys pass over the text.
  struct Step {
    int key;
    int page;
    int selection;
  };
  const Step steps[] = {
      {EUiKey_Down, EPage_Space, 2},          {EUiKey_Down, EPage_Space, 3},
      {EUiKey_Up, EPage_Space, 2},            {0, EPage_MessageContent, 1},
      {EUiKey_Down, EPage_MessageContent, 4}, {EUiKey_Down, EPage_MessageContent, 4},
      {EUiKey_Up, EPage_MessageContent, 1},   {EUiKey_Back, EPage_Space, 1},  // the list asked again
      {EUiKey_Down, EPage_Space, 2},          // and it still takes the keys
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    if (s.key) PressKey(b, s.key);
    else {
      b.Show(EPage_MessageContent, reinterpret_cast<intptr_t>(&item));
      b.Run();
    }
    ASSERT_EQ(b.CurrentId(), s.page);
    CPagedList* list = currentList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasFocus());
    EXPECT_EQ(list->GetSelectedIndex(), s.selection);
  }
}

}  // namespace
