// The bookshelf's portal lists against the local portal: what each asks for and on which page, the
// rows they build, the page bars (favourites always with "清空", orders only above 20), and the
// deletions and cancellations, which send nothing until the person confirms.
#include <gtest/gtest.h>

#include <algorithm>

#include "pages/personal/download_list_panel.h"
#include "pages/personal/lists/list_rows.h"
#include "pages/personal/lists/shelf_lists.h"
#include "personal_test_support.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"

namespace {

// Makes a panel, places it below the title strip and opens it, as its tab holder does.
template <class T>
T* OpenPanel(PersonalBench& b, CListPanel* (*make)(CAppFrame*)) {
  CListPanel* panel = make(b.frame());
  if (!panel) return nullptr;
  // With the 240x320 screen these tests draw on, the panel covers y 40 to 279, the same band the
  // ink scan in the book package test walks.
  panel->SetPosition(0, 40);
  panel->SetSize(b.frame()->GetScreenWidth(), b.frame()->GetScreenHeight() - 80);
  panel->ClearAndReset(0);
  panel->SetVisible(1);
  panel->ShowListWith(0, 0);
  // The request raised by opening has to be answered before a test reads rows or page counts, so
  // the helper runs the bench before handing the panel back.
  b.Run();
  // The cast is unchecked: T has to be the class that `make` really builds. The caller owns the
  // panel and deletes it before its bench goes out of scope.
  return static_cast<T*>(panel);
}

// Joins the lines of a row with "|", so a title line and a chapter line read as "title|chapter". A
// null row gives an empty string, which turns a missing row into a failed comparison instead of a
// crash.
std::string Texts(CUserListRow* row) {
  std::string s;
  for (int i = 0; row && i < row->LineCount(); ++i) s += (i ? "|" : "") + U8(row->LineText(i));
  return s;
}

// A getNewBookmark answer with `count` user bookmarks of one book and the given total.
std::string UserBookmarks(int total, int count) {
  // `total` and `count` are independent: the total decides how many pages the list believes in,
  // the count how many bookmarks this answer carries. A total of 11 with one bookmark thus plays
  // the last page of two.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetNewBookmarkRsp><GetUserBookmarkRsp><totalRecordCount>" +
      std::to_string(total) +
      "</totalRecordCount><ContentInfoList><ContentInfo><contentID>B1002</contentID><contentName>灯塔守望者"
      "</contentName><contentType>1</contentType><BookmarkList>";
  // Ids count from 1, so the first bookmark is "UB1" in chapter "C100201"; the deletion test
  // relies on that first id.
  for (int i = 0; i < count; ++i)
    xml += "<Bookmark><bookmarkID>UB" + std::to_string(i + 1) + "</bookmarkID><chapterID>C10020" +
           std::to_string(i + 1) + "</chapterID><chapterName>第" + std::to_string(i + 1) +
           "章</chapterName><position>7</position></Bookmark>";
  return xml + "</BookmarkList></ContentInfo></ContentInfoList></GetUserBookmarkRsp></GetNewBookmarkRsp></Response>";
}

// A list answer (favourites, orders, bookings) of `count` books and the given total.
std::string Books(const std::string& root, int total, int count) {
  // `root` names the answer element, which differs for each list request, while the content inside
  // has one shape for all of them.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><" + root + "><totalRecordCount>" +
                    std::to_string(total) + "</totalRecordCount><ContentInfoList>";
  // Ids start at "B2100" and go up by one, so the first book of any answer is "B2100", whichever
  // page was asked for.
  for (int i = 0; i < count; ++i)
    xml += "<ContentInfo><contentID>B2" + std::to_string(100 + i) + "</contentID><contentName>书" +
           std::to_string(i) + "</contentName><contentType>1</contentType><authorName>作者" + std::to_string(i) +
           "</authorName></ContentInfo>";
  return xml + "</ContentInfoList></" + root + "></Response>";
}

TEST(BookmarkListsTest, EachListAsksOnlyForItsOwnBookmarksAndPages) {
  PersonalBench b;
  auto* system = OpenPanel<CSystemBookmarkList>(b, CreateSystemBookmarkList);
  ASSERT_NE(system, nullptr);
  auto asked = b.Requests("getNewBookmark");
  ASSERT_EQ(asked.size(), 1u);
  // System bookmarks are asked for 30 at a time, against 10 for the user's own below. The start is
  // counted from 1.
  EXPECT_NE(asked[0].body.find("<SystemBookmark><start>1</start><count>30</count></SystemBookmark>"),
            std::string::npos)
      << asked[0].body;
  EXPECT_EQ(asked[0].body.find("UserBookmark"), std::string::npos);

  // The journal is cleared before each step whose requests are counted; otherwise those of the
  // system list would be mixed in here.
  b.portal.ClearJournal();
  b.portal.SetReply("getNewBookmark", XmlReply(UserBookmarks(25, 10)));
  auto* user = OpenPanel<CUserBookmarkList>(b, CreateUserBookmarkList);
  ASSERT_NE(user, nullptr);
  // 25 bookmarks at 10 a page make two full pages and one of five, hence 3.
  EXPECT_EQ(user->GetList()->GetPageCount(), 3);
  b.portal.ClearJournal();
  // The page index handed over counts from 0 while GetPage counts from 1. Index 2 is therefore
  // page 3, and its first bookmark is 2 * 10 + 1 = 21.
  user->OnPageChanged(user->GetList(), 2);
  b.Run();
  asked = b.Requests("getNewBookmark");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].body.find("<UserBookmark><start>21</start><count>10</count></UserBookmark>"), std::string::npos)
      << asked[0].body;
  EXPECT_EQ(asked[0].body.find("SystemBookmark"), std::string::npos);
  EXPECT_EQ(user->GetPage(), 3);
  delete system;
  delete user;
}

TEST(BookmarkListsTest, RowsOfTheDemoBookmarks) {
  PersonalBench b;
  auto* system = OpenPanel<CSystemBookmarkList>(b, CreateSystemBookmarkList);
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->Entries().size(), 2u);
  // A type 1 bookmark shows just its chapter on the second line; the comic in the next row also
  // gets its page number in brackets.
  EXPECT_EQ(Texts(system->Row(0)), "《山间小屋的冬天》|第三章 初雪");
  EXPECT_EQ(Texts(system->Row(1)), "《猫咪侦探社》|第2话 雨夜的铃声(第4页)");
  // One page, but the bar is there for "清空".
  EXPECT_NE(system->GetList()->GetPageBar(), nullptr);

  auto* user = OpenPanel<CUserBookmarkList>(b, CreateUserBookmarkList);
  ASSERT_NE(user, nullptr);
  // Header, two bookmarks, the gap, the page bar.
  ASSERT_EQ(user->GetRowCount(), 5);
  EXPECT_EQ(Texts(user->Row(0)), "《灯塔守望者》");
  // The book title is only a heading over its bookmarks, so it must not take the selection. The
  // gap in row 3 follows the same rule.
  EXPECT_EQ(user->Row(0)->IsSelectable(), 0);
  EXPECT_EQ(Texts(user->Row(1)), "第二章 补给船");
  EXPECT_EQ(Texts(user->Row(2)), "第五章 信号");
  EXPECT_EQ(user->Row(3)->IsSelectable(), 0);
  // GetRowCount includes the page bar, yet Row gives null for it because it is no user list row.
  // Code walking all rows has to expect that null.
  EXPECT_EQ(user->Row(4), nullptr);  // the page bar
  b.DumpPng("bookmarks-user-240x320");

  // Each case gives one bookmark at position 9 in both wordings. Type 1 ignores the position. Type
  // 2 puts the page after the chapter. Type 3 shows the page alone in the user list but chapter
  // and page in the system list. Without a chapter the user list falls back to the content name,
  // as in "猫咪(第9页)", while the system list leaves the name out and keeps "第9页".
  struct Case {
    int type;
    const char16_t *chapter, *content;
    const char16_t *bookmark, *second;
  } cases[] = {
      {3, u"第一期", u"海风月刊", u"第9页", u"第一期(第9页)"},
      {2, u"第2话", u"猫咪侦探社", u"第2话(第9页)", u"第2话(第9页)"},
      {1, u"第三章", u"山间", u"第三章", u"第三章"},
      {1, u"", u"山间", u"山间", u""},
      {2, u"", u"猫咪", u"猫咪(第9页)", u"第9页"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CUserBookmarkList::BookmarkText(c.type, c.chapter, c.content, 9), c.bookmark) << c.type;
    tagShelfEntry e;
    e.contentType = c.type;
    e.chapterName = c.chapter;
    e.contentName = c.content;
    e.position = 9;
    EXPECT_EQ(CSystemBookmarkList::SecondLine(e), c.second) << c.type;
  }
  delete system;
  delete user;
}

TEST(BookmarkListsTest, DeletingSendsOnlyAfterYesAndTheEmptiedPageStepsBack) {
  PersonalBench b;
  // Eleven bookmarks at 10 a page leave exactly one on page 2, so deleting it empties that page.
  // The same answer serves every request until it is replaced.
  b.portal.SetReply("getNewBookmark", XmlReply(UserBookmarks(11, 1)));
  auto* user = OpenPanel<CUserBookmarkList>(b, CreateUserBookmarkList);
  ASSERT_NE(user, nullptr);
  user->OnPageChanged(user->GetList(), 1);
  b.Run();
  ASSERT_EQ(user->GetPage(), 2);
  ASSERT_EQ(user->GetRowCount(), 4);  // header, the one bookmark, gap, page bar

  b.portal.ClearJournal();
  // Row 0 is the book heading, so the bookmark is row 1. Calling the button's handler directly
  // skips the pen, which the favourites test covers.
  user->Row(1)->m_onButton();
  ASSERT_FALSE(b.shown.empty());
  EXPECT_EQ(b.LastText(), u"确定删除?");
  // In these dialogs 2 is the refusal and 0 the consent. After a refusal the row is still there
  // and can be asked about again.
  b.Answer(2);
  b.Run();
  EXPECT_TRUE(b.Requests("deleteBookmark").empty());

  user->Row(1)->m_onButton();
  b.Answer(0);
  // One run carries both the deletion and the list request that follows it; the journal was last
  // cleared before the first question, so both are found in it.
  b.Run();
  auto deleted = b.Requests("deleteBookmark");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].Param("bookmarkId"), "UB1");
  // The page showed only that bookmark: page 1 is asked next.
  EXPECT_EQ(user->GetPage(), 1);
  auto asked = b.Requests("getNewBookmark");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].body.find("<UserBookmark><start>1</start>"), std::string::npos);

  // Everything: the page bar's "清空", then yes.
  b.portal.ClearJournal();
  user->OnPageBarCommand(user->GetList(), 0);
  EXPECT_EQ(b.LastText(), u"确定全部删除?");
  b.Answer(0);
  b.Run();
  EXPECT_EQ(b.Requests("deleteAllUserBookmark").size(), 1u);
  delete user;
}

TEST(UserListsTest, FavouritesAlwaysOfferClearAndPageFromOne) {
  PersonalBench b;
  auto* favourites = OpenPanel<CFavoriteListPanel>(b, CreateFavoriteListPanel);
  ASSERT_NE(favourites, nullptr);
  auto asked = b.Requests("getFavorite");
  ASSERT_EQ(asked.size(), 1u);
  // Favourites come 20 to a page with the start counted from 1, as parameters of the request and
  // not in an XML body like the bookmarks.
  EXPECT_EQ(asked[0].Param("start"), "1");
  EXPECT_EQ(asked[0].Param("count"), "20");
  // The default answer of the portal holds two favourites, far below one page, so the bar checked
  // next cannot be there for paging.
  ASSERT_EQ(favourites->ItemCount(), 2);
  EXPECT_NE(favourites->GetList()->GetPageBar(), nullptr);  // one page, still the bar with "清空"
  EXPECT_EQ(Texts(favourites->Row(0)), "《山间小屋的冬天》|第五章 炉火|作者: 林栖");
  b.DumpPng("favourites-240x320");

  // Delete one: no answer, nothing sent; yes sends the book asked about.
  b.portal.ClearJournal();
  favourites->Row(0)->m_onButton();
  EXPECT_EQ(b.LastText(), u"确定删除?");
  b.Answer(2);
  b.Run();
  EXPECT_TRUE(b.Requests("deleteFavorite").empty());
  favourites->Row(0)->m_onButton();
  b.Answer(0);
  b.Run();
  auto deleted = b.Requests("deleteFavorite");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].Param("contentId"), "B1001");

  // Clear: yes sends deleteAllFavorite and its answer asks the list again.
  b.portal.ClearJournal();
  favourites->OnPageBarCommand(favourites->GetList(), 0);
  EXPECT_EQ(b.LastText(), u"确定全部删除?");
  b.Answer(0);
  b.Run();
  EXPECT_EQ(b.Requests("deleteAllFavorite").size(), 1u);
  // The journal was emptied before the question, so this single request can only be the reload
  // after clearing.
  EXPECT_EQ(b.Requests("getFavorite").size(), 1u);

  // Page 3 of 45 favourites starts at 41; an empty answer shows no bar.
  b.portal.SetReply("getFavorite", XmlReply(Books("GetFavoriteRsp", 45, 5)));
  b.portal.ClearJournal();
  favourites->OnPageChanged(favourites->GetList(), 2);
  b.Run();
  asked = b.Requests("getFavorite");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("start"), "41");
  EXPECT_EQ(favourites->GetPage(), 3);
  b.portal.SetReply("getFavorite", XmlReply(Books("GetFavoriteRsp", 0, 0)));
  favourites->OnPageChanged(favourites->GetList(), 0);
  b.Run();
  EXPECT_EQ(favourites->GetList()->GetPageBar(), nullptr);
  // An empty favourites list has no rows at all, unlike the book packages, which put a text row in
  // their place.
  EXPECT_EQ(favourites->GetRowCount(), 0);
  delete favourites;
}

TEST(UserListsTest, ThePenOnTheButtonAsksAndElsewhereOpensTheDetail) {
  PersonalBench b;
  auto* favourites = OpenPanel<CFavoriteListPanel>(b, CreateFavoriteListPanel);
  ASSERT_NE(favourites, nullptr);
  favourites->Paint();
  CUserListRow* row = favourites->Row(0);
  ASSERT_NE(row, nullptr);
  tagUiRect button = row->ButtonRect();
  // An empty rectangle would make the centre computed next meaningless, so the test stops here if
  // the button has no width.
  ASSERT_GT(button.right, button.left);
  const int bx = (button.left + button.right) / 2, by = (button.top + button.bottom) / 2;
  b.portal.ClearJournal();
  // The question needs both halves of the tap on the button; the next two taps change where the
  // pen comes up and where it goes down.
  row->OnPenEvent(EPenAction_Down, bx, by);
  row->OnPenEvent(EPenAction_Up, bx, by);
  ASSERT_FALSE(b.shown.empty());
  EXPECT_EQ(b.LastText(), u"确定删除?");
  b.Answer(2);
  // Pressed on the button but released off it: nothing.
  b.shown.clear();
  // Forgetting the earlier question first lets the empty check speak for this press alone.
  row->OnPenEvent(EPenAction_Down, bx, by);
  row->OnPenEvent(EPenAction_Up, bx, button.bottom + 40);
  EXPECT_TRUE(b.shown.empty());
  // Left of the button: the book's detail, asked with the favourites' catalogue.
  row->OnPenEvent(EPenAction_Down, 20, by);
  row->OnPenEvent(EPenAction_Up, 20, by);
  b.Run();
  auto asked = b.Requests("getContentInfo");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("contentId"), "B1001");
  EXPECT_EQ(asked[0].Param("catalogId"), "-13");
  EXPECT_EQ(b.CurrentId(), EPage_BookDetail);
  // The journal covers all three taps, so neither the refused question nor the slipped press may
  // have sent a deletion.
  EXPECT_TRUE(b.Requests("deleteFavorite").empty());
  delete favourites;
}

TEST(UserListsTest, OrdersShowAPageBarOnlyAboveTwenty) {
  // Both sides of the limit are tried with the same 20 books in the answer; only the total
  // differs. 20 fits one page and needs no bar, 21 needs a second page.
  for (int total : {20, 21}) {
    PersonalBench b;
    b.portal.SetReply("getSubscriptionList", XmlReply(Books("GetSubscriptionListRsp", total, 20)));
    auto* orders = OpenPanel<CSubscriptionListPanel>(b, CreateSubscriptionListPanel);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Items().size(), 20u);
    EXPECT_EQ(orders->GetList()->GetPageBar() != nullptr, total > 20) << total;
    if (total > 20) {
      EXPECT_EQ(orders->GetList()->GetPageCount(), 2);
    }
    delete orders;
  }
}

TEST(UserListsTest, UnbookingTheLastBookingOfAPageAsksThePageBefore) {
  PersonalBench b;
  // 41 bookings at 20 a page put a single one on the third page, the one this answer carries.
  b.portal.SetReply("getBookUpdateList", XmlReply(Books("GetBookUpdateListRsp", 41, 1)));
  auto* bookings = OpenPanel<CBookUpdateListPanel>(b, CreateBookUpdateListPanel);
  ASSERT_NE(bookings, nullptr);
  b.portal.ClearJournal();
  bookings->OnPageChanged(bookings->GetList(), 2);
  b.Run();
  auto asked = b.Requests("getBookUpdateList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Param("start"), "41");
  // GetCurrentIndex counts from 0, so the third page is 2 here, where GetPage of the other lists
  // would say 3.
  ASSERT_EQ(bookings->GetCurrentIndex(), 2);
  ASSERT_EQ(bookings->GetRowCount(), 2);  // the booking and the page bar

  // No question: the button cancels the booking at once and asks for page 2.
  b.portal.ClearJournal();
  // Messages may already have been shown, so the number is remembered and compared instead of
  // expecting none.
  const size_t questions = b.shown.size();
  bookings->Row(0)->m_onButton();
  b.Run();
  EXPECT_EQ(b.shown.size(), questions);
  auto unbooked = b.Requests("unbookUpdate");
  ASSERT_EQ(unbooked.size(), 1u);
  EXPECT_EQ(unbooked[0].Param("contentId"), "B2100");
  // The cancellation itself carries the start of the page wanted next: the emptied page index 2
  // steps back to 1, and 1 * 20 + 1 = 21.
  EXPECT_EQ(unbooked[0].Param("start"), "21");
  EXPECT_EQ(bookings->GetRequestedIndex(), 1);

  // An empty answer empties the list.
  b.portal.SetReply("getBookUpdateList", XmlReply(Books("GetBookUpdateListRsp", 0, 0)));
  bookings->Open();
  b.Run();
  EXPECT_EQ(bookings->GetRowCount(), 0);
  delete bookings;
}

TEST(UserListsTest, BookPackagesUnsubscribeAfterYesAndReloadAfterTheMessage) {
  PersonalBench b;
  auto* packages = OpenPanel<CCatalogSubscriptionPanel>(b, CreateCatalogSubscriptionPanel);
  ASSERT_NE(packages, nullptr);
  ASSERT_EQ(Texts(packages->Row(0)), "包月书屋");
  b.portal.ClearJournal();
  packages->Row(0)->m_onButton();
  EXPECT_EQ(b.LastText(), u"本书包退订当日生效(包月特权可享受至本月底),确定退订?");
  b.Answer(2);
  b.Run();
  EXPECT_TRUE(b.Requests("unsubscribeCatalog").empty());
  packages->Row(0)->m_onButton();
  b.Answer(0);
  b.Run();
  auto sent = b.Requests("unsubscribeCatalog");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Param("catalogId"), "CAT13");
  ASSERT_FALSE(b.shown.empty());
  EXPECT_EQ(b.LastText(), u"退订成功");
  // The success message goes away by itself after 3 seconds. The list is asked again only when it
  // closes, not when the answer arrives.
  EXPECT_EQ(b.shown.back().timedMs, 3000);
  // Clearing while the message is still up proves that the list request counted below comes from
  // closing it.
  b.portal.ClearJournal();
  b.Answer(3);
  b.Run();
  EXPECT_EQ(b.Requests("getCatalogSubscriptionList").size(), 1u);

  // No package: one row with the centred text, nothing to tap.
  b.portal.SetReply("getCatalogSubscriptionList",
                    XmlReply("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetCatalogSubscriptionListRsp>"
                             "<totalRecordCount>0</totalRecordCount></GetCatalogSubscriptionListRsp></Response>"));
  packages->Request();
  b.Run();
  ASSERT_EQ(packages->GetRowCount(), 1);
  EXPECT_EQ(packages->Row(0)->IsSelectable(), 0);
  EXPECT_EQ(Texts(packages->Row(0)), "暂无已办理包月书包");
  // Its text stands centred across the screen with its top at half the screen's height.
  packages->Paint();
  const uint32_t bgr = GetPaletteColor(2);
  // The palette keeps red in the lowest byte and blue in the third, while the screen holds 5 bits
  // red, 6 green and 5 blue from the top down. Pure red 0x0000FF thus becomes 31 << 11 = 0xF800.
  const uint16_t ink = static_cast<uint16_t>(((bgr & 0xFF) >> 3) << 11 | ((bgr >> 8 & 0xFF) >> 2) << 5 | (bgr >> 16 & 0xFF) >> 3);
  // The starting values lie outside the screen, so the first hit replaces them. If nothing is
  // drawn in the ink colour, `top` stays -1 and the check against 160 fails.
  int top = -1, left = 240, right = -1;
  for (int y = 40; y < 280; ++y)
    for (int x = 0; x < 240; ++x)
      if (b.Pixel(x, y) == ink) {
        if (top < 0) top = y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // Half of 320 is 160; up to four more rows are allowed for blank space above the strokes of the
  // glyphs.
  EXPECT_GE(top, 160);
  EXPECT_LE(top, 164);
  EXPECT_NEAR((left + right) / 2, 120, 3);
  delete packages;
}

// The hook gets only the frame, the task and the code, so what it saw is left in these globals for
// the test to read.
std::u16string g_openedFile;
int g_openedWhat = 0;
void RecordComicOpen(CAppFrame*, const tagDownloadTask& task, int whatCode) {
  g_openedFile = task.filePath ? task.filePath : u"";
  g_openedWhat = whatCode;
}

TEST(DownloadOpenerTest, ComicsAndMagazinesGoToTheirViewersOrSaySo) {
  PersonalBench b;
  tagDownloadTask task{};
  std::u16string path = u"\\books\\M2001.kyt";
  // The task only points into `path`, so the string has to outlive both uses and must not be
  // resized in between.
  task.filePath = &path[0];
  // With no viewer hooked in, both comics (2) and magazines (3) end in the "not supported"
  // message.
  for (int kind : {2, 3}) {
    b.shown.clear();
    OpenDownloadedContent(b.frame(), task, kind, 97);
    ASSERT_FALSE(b.shown.empty()) << kind;
    EXPECT_EQ(b.LastText(), u"不支持的操作");
  }
  DownloadOpenHooks().pfnOpenComic = RecordComicOpen;
  b.shown.clear();
  OpenDownloadedContent(b.frame(), task, 2, 96);
  // The hook belongs to the whole process, so it is taken out again before the checks; left in
  // place it would reach later tests.
  DownloadOpenHooks().pfnOpenComic = nullptr;
  EXPECT_TRUE(b.shown.empty());
  EXPECT_EQ(g_openedFile, path);
  // The code passes through to the viewer unchanged; 96 differs from the 97 used above, so a
  // leftover value could not pass.
  EXPECT_EQ(g_openedWhat, 96);
}

}  // namespace
