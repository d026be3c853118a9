// The author, introduction and news pages on the headless screen against the local portal: rows from
// the replies, paging of an author's works, taps on works and on the previous/next links, the news
// picture fetched beside the reply file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../catalog_test_support.h"
#include "gfx/orvo_image.h"
#include "pages/catalog/catalog_pages.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/author_detail_page.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/content/catalog_content_page.h"
#include "pages/catalog/content/content_rows.h"
#include "pages/catalog/content/help_pages.h"
#include "pages/catalog/blocks/block_list.h"
#include "pages/catalog/frames/block_content_page.h"
#include "pages/catalog/content/news_info_page.h"
#include "ui/framework/titled_page.h"

namespace {

// Fixtures write the portal's address as {{base}}, and this puts in the address of the running
// portal so that links in a reply reach it. The 8 is the length of the marker. Each pass searches
// from the start again, so the inserted address must not contain the marker itself, or the loop
// would not end.
std::string Base(CatalogBench& b, std::string text) {
  size_t at;
  while ((at = text.find("{{base}}")) != std::string::npos) text.replace(at, 8, b.portal.BaseUrl());
  return text;
}

// Puts the registered pages on a bench that already stands on the book channel. A test hands a
// page its reply bytes through an argument struct, calls Run, and then reads the result from the
// page's panel or from the portal's journal.
class ContentPagesTest : public ::testing::Test {
 protected:
  CatalogBench b;
  // A member rather than a local, because the argument structs carry raw pointers into it and a
  // panel is still read after the helper that opened it has returned.
  std::string reply;
  ContentPagesTest() {
    // The real pages instead of the bench's probes.
    RegisterCatalogPages();
    b.Show(EPage_BookChannel);
    b.Run();
  }
  // Reads zone 0 of the title bar. Both casts are unchecked, so the page on screen must be a
  // titled page with a CTitleBar; tests check the page id or the panel before calling this.
  std::string Middle() {
    auto* page = static_cast<CTitledPage*>(b.Current());
    return U8(static_cast<CTitleBar*>(page->GetTitleBar())->GetZoneText(0));
  }
  // Opens the page from a fixture of the given kind: 1 gives the author caption, 3 the magazine
  // one. The argument struct lives on this stack, so Run has to come before the return.
  CAuthorDetailPanel* OpenAuthor(const std::string& fixture, int kind) {
    reply = FixtureText(fixture);
    tagAuthorPageArgs args{reply.data(), static_cast<int>(reply.size()), 0, 0, kind};
    b.Show(EPage_AuthorDetail, reinterpret_cast<intptr_t>(&args));
    b.Run();
    EXPECT_EQ(EPage_AuthorDetail, b.CurrentId());
    // The cast is made after the id is compared, so a wrong page gives null, which callers stop on
    // with ASSERT_NE, instead of a panel read from the wrong type.
    return b.CurrentId() == EPage_AuthorDetail ? static_cast<CAuthorDetailPage*>(b.Current())->Panel() : nullptr;
  }
};

TEST_F(ContentPagesTest, AuthorPageShowsNamePropertiesAndWorksAndOpensAWork) {
  CAuthorDetailPanel* panel = OpenAuthor("getAuthorInfo.A101.xml", 1);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ("作者介绍", Middle());
  // Name, properties and the works heading take rows 0 to 2, so work n stands in row 3 + n. Row 4
  // is therefore work 1, the one tapped below, and its title must match the detail page's.
  ASSERT_EQ(5, panel->RowCount());
  EXPECT_EQ("[作者姓名]林栖", U8(panel->RowText(0)));
  // Properties without a value read "无"; lines are joined by CR LF.
  EXPECT_EQ("[简介]住在北方山脚下的写作者，喜欢雪和旧书。\r\n[代表作]四季小屋系列\r\n[地区]无", U8(panel->RowText(1)));
  EXPECT_EQ("[主要作品]", U8(panel->RowText(2)));
  EXPECT_EQ("纸船与河流", U8(panel->RowText(4)));
  // A list that fits on one page counts zero pages, not one.
  EXPECT_EQ(0, panel->PageCount());

  // Opening the page has already made requests possible, so the journal is emptied to let the
  // count of one below speak for the tap alone.
  b.portal.ClearJournal();
  panel->TapWork(1);
  b.Run();
  auto asked = b.Requests("getContentInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("B1003", asked[0].Param("contentId"));
  ASSERT_EQ(EPage_BookDetail, b.CurrentId());
  EXPECT_EQ("纸船与河流", U8(static_cast<CBookDetailPage*>(b.Current())->Content().contentName));
}

TEST_F(ContentPagesTest, FortyFiveWorksMakeThreePagesAskedTwentyAtATime) {
  CAuthorDetailPanel* panel = OpenAuthor("getAuthorInfo.A109.xml", 1);
  ASSERT_NE(panel, nullptr);
  // The total comes from the whole list and the work count from the page on screen: 45 works at 20
  // a page give pages of 20, 20 and 5.
  EXPECT_EQ(45, panel->Total());
  EXPECT_EQ(3, panel->PageCount());
  EXPECT_EQ(20, panel->WorkCount());
  EXPECT_NE(nullptr, panel->GetList()->GetPageBar());

  b.portal.ClearJournal();
  // Pages count from 0 but the portal's start counts from 1, so page 1 asks from 1 * 20 + 1 = 21
  // and page 2 from 41.
  panel->RequestPage(1);
  b.Run();
  auto asked = b.Requests("getAuthorInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("A109", asked[0].Param("authorId"));
  EXPECT_EQ("21", asked[0].Param("start"));
  EXPECT_EQ("20", asked[0].Param("count"));
  EXPECT_EQ(1, panel->Page());
  EXPECT_EQ(20, panel->WorkCount());
  EXPECT_EQ("麦浪记之二", U8(panel->RowText(3)));  // work 21

  panel->RequestPage(2);
  b.Run();
  // The journal still holds the request for page 1, so the newest entry is the one to look at.
  EXPECT_EQ("41", b.Requests("getAuthorInfo").back().Param("start"));
  EXPECT_EQ(5, panel->WorkCount());
}

TEST_F(ContentPagesTest, AMagazineSeriesShowsItsIssuesUnderItsOwnTitle) {
  CAuthorDetailPanel* panel = OpenAuthor("getSerialInfo.S01.xml", 3);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ("杂志介绍", Middle());
  ASSERT_GE(panel->RowCount(), 3);
  // The heading of the issues ends in a space, unlike the heading of an author's works, and the
  // comparison is exact.
  EXPECT_EQ("[期刊] ", U8(panel->RowText(2)));
  // A reply that does not parse still shows the three bare rows.
  panel = OpenAuthor("getSerialInfo.edge_no_series.xml", 3);
  ASSERT_NE(panel, nullptr);
  EXPECT_GE(panel->RowCount(), 3);
}

TEST_F(ContentPagesTest, IntroductionPageShowsTheWholeTextUnderItsKindsCaption) {
  // The text is far longer than a screen, and comparing it whole shows that nothing is cut. It
  // stays in scope for the entire test because the arguments hold only a pointer to its
  // characters.
  std::u16string text(3000, u'雪');
  tagIntroductionArgs args{3, text.c_str()};
  b.Show(EPage_Introduction, reinterpret_cast<intptr_t>(&args));
  b.Run();
  ASSERT_EQ(EPage_Introduction, b.CurrentId());
  EXPECT_EQ("本期导读", Middle());
  EXPECT_EQ(text, static_cast<CIntroductionPage*>(b.Current())->Panel()->Text());
}

TEST_F(ContentPagesTest, NewsShowsItsRowsFetchesItsPictureAndFollowsTheLinks) {
  // Without the real address in place of the marker, the picture's link would not lead to the
  // local portal and no picture request would appear in its journal.
  reply = Base(b, FixtureText("getNewsInfo.N501.xml"));
  // Only a path is handed over, and the test writes no file there. It tells the page which folder
  // the reply belongs to, so that the picture has a place beside it.
  std::u16string file = b.cacheFolder + u"\\news_N501.xml";
  // Value-initialised, so the fields a test leaves out are zero or null rather than stack
  // contents.
  tagBlockPageRequest r{};
  r.caption = u"书讯";
  r.data = reply.data();
  r.length = static_cast<int>(reply.size());
  r.file = file.c_str();
  r.key = u"N501";
  r.catalogId = u"CAT10";
  b.portal.ClearJournal();
  b.Show(EPage_NewsInfo, reinterpret_cast<intptr_t>(&r));
  b.Run();
  ASSERT_EQ(EPage_NewsInfo, b.CurrentId());
  EXPECT_EQ("书讯", Middle());
  CNewsInfoPanel* panel = static_cast<CNewsInfoPage*>(b.Current())->Panel();
  EXPECT_EQ("春季阅读季开幕", U8(panel->RowText(0)));
  // The links are counted from the end of the list, since they are its last two rows however many
  // rows the article takes.
  EXPECT_EQ("上一条: 冬季书单发布", U8(panel->RowText(panel->RowCount() - 2)));
  EXPECT_EQ("下一条: 漫画频道改版", U8(panel->RowText(panel->RowCount() - 1)));
  // The picture came from the portal and sits between the title and the text, stretched to the
  // picture's place; no time row.
  bool pictureAsked = false;
  // The picture's request may stand anywhere among the others, so the whole journal is searched
  // and one hit is enough.
  for (auto& e : b.portal.Journal()) pictureAsked |= e.path.find("covers/N501_big.png") != std::string::npos;
  EXPECT_TRUE(pictureAsked);
  // The dynamic cast gives null when row 1 is of another type, so the assertion after it also
  // checks the order of the rows.
  auto* picture = dynamic_cast<CPictureRow*>(panel->GetList()->GetItem(1));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->Image(), nullptr);
  int pw = 0, ph = 0;
  NewsPictureSize(&pw, &ph);
  EXPECT_EQ(51, pw);  // on the 240-wide test screen
  // The image is measured against the place reserved for it, not against the source picture, which
  // proves that it was stretched.
  EXPECT_EQ(pw, picture->Image()->Width());
  EXPECT_EQ(ph, picture->Image()->Height());
  // The text directly follows the picture at row 2, which leaves no room for a time row between
  // them.
  EXPECT_EQ(U8(panel->News().newsInfo.content), U8(panel->RowText(2)));

  b.portal.ClearJournal();
  // Argument 1 follows the next link. The article replaces the old one inside the same panel, so
  // the pointer taken earlier stays in use and the page id does not change.
  panel->OpenNeighbour(1);
  b.Run();
  auto asked = b.Requests("getNewsInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("N502", asked[0].Param("newsId"));
  EXPECT_EQ("CAT10", asked[0].Param("catalogId"));
  EXPECT_EQ("读书月抽奖结果公布", U8(panel->RowText(0)));
  EXPECT_EQ(EPage_NewsInfo, b.CurrentId());
  // A reply without the article's element changes nothing.
  const std::string broken = "<Response><Other/></Response>";
  // The length is passed separately from the bytes, and null stands for a reply that has no file.
  panel->ShowReply(broken.data(), static_cast<int>(broken.size()), nullptr);
  EXPECT_EQ("读书月抽奖结果公布", U8(panel->RowText(0)));
}


// Builds a catalogue reply in which the total is independent of the number of items listed, so
// paging can be tried with a few records. isOrder is text because the cases use "true", "false"
// and "0".
std::string CatalogXml(int type, const char* isOrder, int total, int items) {
  std::string list;
  // Item numbers below 10 get a leading zero, so item 7 becomes B1007 and item 12 becomes B1012.
  for (int i = 1; i <= items; ++i)
    list += "<ContentInfo><contentID>B10" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
            "</contentID><contentName>书" + std::to_string(i) + "</contentName></ContentInfo>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetCatalogContentRsp><description>书包</description>"
         "<catalogType>" + std::to_string(type) + "</catalogType><isOrder>" + isOrder + "</isOrder><totalRecordCount>" +
         std::to_string(total) + "</totalRecordCount><ContentInfoList>" + list +
         "</ContentInfoList></GetCatalogContentRsp></Response>";
}

class CatalogContentTest : public ContentPagesTest {
 protected:
  // Opens the page for one catalogue in one block. The ids set here come back in later requests,
  // catalogId when ordering and blockId as referBlock when paging, which is how the tests
  // recognise them.
  CCatalogContentPanel* Open(const std::string& xml) {
    reply = xml;
    tagBlockPageRequest r{};
    r.caption = u"包月书屋";
    r.data = reply.data();
    r.length = static_cast<int>(reply.size());
    r.blockId = u"HB08";
    r.catalogId = u"CAT13";
    r.catalogName = u"包月书屋";
    b.Show(EPage_CatalogContent, reinterpret_cast<intptr_t>(&r));
    b.Run();
    EXPECT_EQ(EPage_CatalogContent, b.CurrentId());
    return b.CurrentId() == EPage_CatalogContent ? static_cast<CCatalogContentPage*>(b.Current())->Panel() : nullptr;
  }
};

TEST_F(CatalogContentTest, APackageAsksBeforeOrderingThenRefreshesAndPagesTwentyAtATime) {
  CCatalogContentPanel* panel = Open(FixtureText("getCatalogContent.CAT13.xml"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ("包月书屋", Middle());
  EXPECT_TRUE(panel->HasOrderRow());
  EXPECT_FALSE(panel->OrdersWithoutAsking());
  // The description row carries the order button under its text, not a bracketed text line.
  auto* orderRow = dynamic_cast<CTextBlockRow*>(panel->GetList()->GetItem(0));
  ASSERT_NE(orderRow, nullptr);
  EXPECT_TRUE(orderRow->HasButton());
  EXPECT_EQ(std::u16string::npos, orderRow->Text().find(u"我要办理"));
  // The package has 24 items: 20 on the first page and the 4 left over on the second, as checked
  // after the page is turned.
  EXPECT_EQ(20, panel->ItemRows());
  EXPECT_EQ(2, panel->PageCount());
  EXPECT_EQ("山间小屋的冬天(雪夜里的温暖故事)", U8(panel->ItemText(0)));

  b.portal.ClearJournal();
  panel->ChooseOrder();
  // The question appears during ChooseOrder itself, so no Run is needed before looking. The list
  // must not be empty, because back() on an empty one is undefined.
  ASSERT_FALSE(b.app.shown.empty());
  EXPECT_EQ("本书包订购当日生效,当月扣费(不支持书券支付),确定办理?", U8(b.app.shown.back().text));
  EXPECT_EQ("取消", U8(b.app.shown.back().right));
  EXPECT_TRUE(b.Requests("subscribeCatalog").empty());
  ASSERT_NE(b.app.lastListener, nullptr);
  // Result 0 is the yes. The order goes out only after it, as the empty request list above and the
  // single request below show.
  b.app.lastListener->OnDialogResult(0);
  b.Run();
  auto order = b.Requests("subscribeCatalog");
  ASSERT_EQ(1u, order.size());
  EXPECT_EQ("CAT13", order[0].Param("catalogId"));
  bool thanked = false;
  // The refresh after an order may show messages of its own, so the thanks are looked for among
  // all of them rather than at the end.
  for (auto& m : b.app.shown) thanked |= m.text == u"尊敬的用户,您已经成功订购[包月书屋]书包,当日生效";
  EXPECT_TRUE(thanked);
  // The package page was asked again, past the cache.
  ASSERT_EQ(1u, b.Requests("getCatalogContent").size());
  // The refresh asks from item 1, because page 0 was on screen when the order was made.
  EXPECT_EQ("1", b.Requests("getCatalogContent")[0].Param("start"));

  panel->RequestPage(1);
  b.Run();
  auto second = b.Requests("getCatalogContent").back();
  EXPECT_EQ("21", second.Param("start"));
  // Turning the page must still name the block the user came from, not just the catalogue.
  EXPECT_EQ("HB08", second.Param("referBlock"));
  EXPECT_EQ(4, panel->ItemRows());
  EXPECT_EQ(1, panel->CurrentPage());

  // The right soft key asks the page on screen again.
  b.portal.ClearJournal();
  tagCommandEvent right{};
  right.first = ESoftKey_Right;
  // The handler is called directly, without a sender, so this checks the key's effect and not the
  // routing of a tap.
  static_cast<CCatalogContentPage*>(b.Current())->OnRightSoftKey(nullptr, right);
  b.Run();
  ASSERT_EQ(1u, b.Requests("getCatalogContent").size());
  // Page 1 is on screen, so the refresh starts at 21 and does not fall back to the first page.
  EXPECT_EQ("21", b.Requests("getCatalogContent")[0].Param("start"));

  // An item opens its detail page.
  panel->ChooseItem(0);
  b.Run();
  EXPECT_EQ(EPage_BookDetail, b.CurrentId());
}

TEST_F(CatalogContentTest, TypeSixOrdersAtOnceAndOrderedOrPlainCataloguesOfferNoOrder) {
  CCatalogContentPanel* panel = Open(CatalogXml(6, "false", 20, 20));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->OrdersWithoutAsking());
  EXPECT_EQ(0, panel->PageCount());  // 20: one page, no bar
  b.portal.ClearJournal();
  // Messages are cleared as well as the journal, so the success text found below belongs to this
  // order.
  b.app.shown.clear();
  panel->ChooseOrder();
  b.Run();
  // The request is there although no dialog result was ever given, which is the difference from
  // the package in the test above.
  EXPECT_EQ(1u, b.Requests("subscribeCatalog").size());
  bool done = false;
  for (auto& m : b.app.shown) done |= m.text == u"订购成功";
  EXPECT_TRUE(done);

  // An ordered package and a plain catalogue offer no order, while type 4 that is not ordered
  // does. Pages are the total divided by 20 and rounded up, with a single page counted as 0: 21
  // gives 2, 45 gives 3, and 5 gives 0.
  const struct {
    int type;
    const char* isOrder;
    int total, pages, orderRow;
  } cases[] = {{3, "true", 21, 2, 0}, {1, "false", 45, 3, 0}, {4, "0", 5, 0, 1}};
  for (const auto& c : cases) {
    // Each reply lists just 5 items, so the expected page counts can only come from the stated
    // total.
    panel = Open(CatalogXml(c.type, c.isOrder, c.total, 5));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(c.pages, panel->PageCount()) << c.type;
    EXPECT_EQ(c.orderRow, panel->HasOrderRow()) << c.type;
  }
}

// One topic for each form the text can take: plain text of 25 characters, nested items of which
// one has no title, and lines placed directly in the topic, one of them empty and one with
// alignment 2.
const char kHelpXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><help>"
    "<item id=\"1\" title=\"找书\">一二三四五六七八九十一二三四五六七八九十一二三四五</item>"
    "<item id=\"2\" title=\"阅读\"><item id=\"21\" title=\"在线\"><line>甲</line></item>"
    "<item id=\"22\"><line>乙</line><line>丙<align>2</align></line></item></item>"
    "<item id=\"3\" title=\"资费\"><line>按章</line><line></line><line>书苑<align>2</align></line></item>"
    "</help>";

// Cuts texts into pieces of five characters, as a narrow screen would wrap them.
std::vector<std::u16string> WrapFive(const std::u16string& t) {
  std::vector<std::u16string> out;
  // substr stops at the end of the text, so the last piece may be shorter: 7 characters give
  // pieces of 5 and 2.
  for (size_t i = 0; i < t.size(); i += 5) out.push_back(t.substr(i, 5));
  // An empty text skips the loop and still comes back as one empty piece instead of no pieces.
  if (out.empty()) out.push_back(t);
  return out;
}

// Flattens the lines into one string that can be compared at once. A bar closes every line and ">"
// marks alignment 2, so 书苑 with that alignment reads "书苑>|".
std::string Entries(const std::vector<tagHelpLine>& lines) {
  std::string out;
  for (auto& l : lines) out += U8(l.text) + (l.align == 2 ? ">" : "") + "|";
  return out;
}

TEST_F(ContentPagesTest, HelpDocumentReadsNestedItemsAndLinesAndRefusesFilesWithoutItems) {
  auto write = [&](const char16_t* name, const std::string& text) {
    std::u16string device = b.dataFolder + u"\\" + name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the loader reads it.
    std::ofstream(LinuxPath(device)) << text;
    return device;
  };
  std::vector<std::unique_ptr<tagHelpItem>> items;
  ASSERT_EQ(1, LoadHelpDocument(&items, write(u"good.xml", kHelpXml)));
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ("资费", U8(items[2]->title));
  ASSERT_EQ(2u, items[1]->items.size());
  EXPECT_EQ("在线", U8(items[1]->items[0]->title));
  // Files that are missing, unparsable or without items leave the list as it was.
  EXPECT_EQ(0, LoadHelpDocument(&items, write(u"none.xml", "<help><topic/></help>")));
  EXPECT_EQ(0, LoadHelpDocument(&items, write(u"bad.xml", "<help><item")));
  EXPECT_EQ(0, LoadHelpDocument(&items, b.dataFolder + u"\\missing.xml"));
  // The three refused files came after a good one, so the count would drop if a failed load
  // cleared the list first.
  EXPECT_EQ(3u, items.size());

  // A topic's own text: its first three wrapped lines only.
  EXPECT_EQ("一二三四五|六七八九十|一二三四五|", Entries(HelpTextEntries(*items[0], WrapFive)));
  // Sub-items: their titles (when given) and their lines with the alignment.
  EXPECT_EQ("在线|甲|乙|丙>|", Entries(HelpTextEntries(*items[1], WrapFive)));
  // Lines of the topic itself; an empty line stays as a blank.
  EXPECT_EQ("按章| |书苑>|", Entries(HelpTextEntries(*items[2], WrapFive)));
}

TEST_F(ContentPagesTest, HelpIndexFromTheDataFolderOpensATopicsText) {
  std::string path = LinuxPath(b.dataFolder + u"\\help\\help.xml");
  ASSERT_FALSE(path.empty());
  // An output stream does not create folders, so without this the file would not be written and
  // the index would come up empty.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << kHelpXml;
  b.Show(EPage_Help);
  b.Run();
  ASSERT_EQ(EPage_Help, b.CurrentId());
  EXPECT_EQ("帮助", Middle());
  CHelpPanel* panel = static_cast<CHelpPage*>(b.Current())->Panel();
  ASSERT_EQ(3u, panel->Items().size());
  // The index has one row for each topic; the nested items of the second topic get no rows of
  // their own.
  EXPECT_EQ(3, panel->GetList()->GetItemCount());
  panel->OpenTopic(2);
  b.Run();
  ASSERT_EQ(EPage_HelpContent, b.CurrentId());
  EXPECT_EQ("资费", Middle());
  // These lines are short enough for the screen to leave them whole, so the result equals the one
  // wrapped at five characters.
  EXPECT_EQ("按章| |书苑>|", Entries(static_cast<CHelpContentPage*>(b.Current())->Panel()->Entries()));
}

// A key as the window procedure sends it: the press, then the release, through the frame.
void PressKey(CatalogBench& b, int key) {
  // Both halves of the key are dispatched before Run, so a handler that waits for the release gets
  // it too.
  b.frame()->DispatchEvent(EFrame_KeyDown, key, 0);
  b.frame()->DispatchEvent(EFrame_KeyUp, key, 0);
  b.Run();
}

TEST_F(ContentPagesTest, HelpIndexWorksByKeys) {
  std::string path = LinuxPath(b.dataFolder + u"\\help\\help.xml");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << kHelpXml;
  // The channel goes beneath the index, because the Back in the last step has to land on it.
  b.Show(EPage_BookChannel);
  b.Show(EPage_Help);
  b.Run();
  ASSERT_EQ(EPage_Help, b.CurrentId());
  // Each step: the key, then the page on screen, its middle title and, on the index, the selected row.
  struct Step {
    int key;
    int page;
    const char* title;
    // A row of -1 means the page has no selection to check; a null title likewise skips the title.
    int selection;
  };
  // The index starts on row 0, so the first Down expects 1. Coming back from a text must restore
  // the row it was opened from, 1 and later 0, and Left on a text page changes nothing.
  const Step steps[] = {
      {EUiKey_Down, EPage_Help, "帮助", 1},          {EUiKey_Down, EPage_Help, "帮助", 2},
      {EUiKey_Down, EPage_Help, "帮助", 2},          // the last row stays
      {EUiKey_Up, EPage_Help, "帮助", 1},            {EUiKey_Select, EPage_HelpContent, "阅读", -1},
      {EUiKey_Back, EPage_Help, "帮助", 1},          // back, and the index takes keys again
      {EUiKey_Up, EPage_Help, "帮助", 0},            {EUiKey_Select, EPage_HelpContent, "找书", -1},
      {EUiKey_Left, EPage_HelpContent, "找书", -1},  {EUiKey_Back, EPage_Help, "帮助", 0},
      {EUiKey_Back, EPage_BookChannel, nullptr, -1},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    PressKey(b, s.key);
    // This has to stop the test, because the casts below rely on the page being the expected one.
    ASSERT_EQ(s.page, b.CurrentId());
    if (s.title) {
      EXPECT_EQ(s.title, Middle());
    }
    if (s.selection >= 0) {
      CPagedList* list = static_cast<CHelpPage*>(b.Current())->Panel()->GetList();
      // Focus is checked on every index step, since after a return from a text the list must
      // receive the next key.
      EXPECT_TRUE(list->HasFocus());
      EXPECT_EQ(s.selection, list->GetSelectedIndex());
    }
  }
}

TEST_F(ContentPagesTest, WithoutAHelpFileTheIndexIsEmpty) {
  b.Show(EPage_Help);
  b.Run();
  ASSERT_EQ(EPage_Help, b.CurrentId());
  EXPECT_EQ(0, static_cast<CHelpPage*>(b.Current())->Panel()->GetList()->GetItemCount());
}

TEST_F(ContentPagesTest, CatalogueInformationPageShowsTheCataloguesBlocksAndRefreshesPastTheCache) {
  // A catalogue without a book package to order: the right soft key refreshes.
  reply = Base(b, FixtureText("getCatalogInfo.CAT10.xml"));
  tagBlockPageRequest r{};
  r.caption = u"编辑推荐";
  r.data = reply.data();
  r.length = static_cast<int>(reply.size());
  r.value = 1;
  r.catalogId = u"CAT10";
  b.Show(EPage_CatalogInfo, reinterpret_cast<intptr_t>(&r));
  b.Run();
  ASSERT_EQ(EPage_CatalogInfo, b.CurrentId());
  auto* page = static_cast<CBlockContentPage*>(b.Current());
  EXPECT_EQ("编辑推荐", U8(page->GetCaption()));
  ASSERT_NE(page->GetView()->GetList(), nullptr);
  EXPECT_GT(page->GetView()->GetList()->GetRowCount(), 0);  // blocks shown
  b.portal.ClearJournal();
  // The tap point is taken from the page's own layout, so the test goes through the pen without
  // fixed coordinates.
  tagUiRect right = page->RightRect();
  b.Tap((right.left + right.right) / 2, (right.top + right.bottom) / 2);
  b.Run();
  auto asked = b.Requests("getCatalogInfo");
  // The same catalogue is already on screen; an answer from the cache would leave the journal
  // empty.
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT10", asked[0].Param("catalogId"));
}

// Builds a bench of its own for each size, which the shared fixture cannot do. It checks only that
// every dump gives a non-empty result, not what the pictures look like.
TEST(ContentPageShots, AuthorAndNewsAtTwoSizes) {
  for (auto size : {std::pair<int, int>{240, 320}, {480, 800}}) {
    CatalogBench s(size.first, size.second);
    RegisterCatalogPages();
    s.Show(EPage_BookChannel);
    s.Run();
    // The size goes into each name, as in author-240x320, so the second round does not take the
    // names of the first.
    std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second);
    std::string a = FixtureText("getAuthorInfo.A109.xml");
    tagAuthorPageArgs args{a.data(), static_cast<int>(a.size()), 0, 0, 1};
    s.Show(EPage_AuthorDetail, reinterpret_cast<intptr_t>(&args));
    s.Run();
    EXPECT_FALSE(s.DumpPng("author-" + tag).empty());
    std::string n = Base(s, FixtureText("getNewsInfo.N501.xml"));
    std::u16string file = s.cacheFolder + u"\\news_N501.xml";
    tagBlockPageRequest r{};
    r.data = n.data();
    r.length = static_cast<int>(n.size());
    r.file = file.c_str();
    s.Show(EPage_NewsInfo, reinterpret_cast<intptr_t>(&r));
    s.Run();
    EXPECT_FALSE(s.DumpPng("news-" + tag).empty());
    std::string c = FixtureText("getCatalogContent.CAT13.xml");
    tagBlockPageRequest cr{};
    cr.caption = u"包月书屋";
    cr.data = c.data();
    cr.length = static_cast<int>(c.size());
    cr.catalogId = u"CAT13";
    s.Show(EPage_CatalogContent, reinterpret_cast<intptr_t>(&cr));
    s.Run();
    EXPECT_FALSE(s.DumpPng("catalog-content-" + tag).empty());
    std::string help = LinuxPath(s.dataFolder + u"\\help\\help.xml");
    std::filesystem::create_directories(std::filesystem::path(help).parent_path());
    // Uses the help file from the source tree instead of the short sample. It must be in the data
    // folder before the page is shown, and an existing copy is replaced.
    std::filesystem::copy_file(std::string(LECTORIA_SOURCE_DIR) + "/tools/skins/help/help.xml", help,
                               std::filesystem::copy_options::overwrite_existing);
    s.Show(EPage_Help);
    s.Run();
    EXPECT_FALSE(s.DumpPng("help-" + tag).empty());
    static_cast<CHelpPage*>(s.Current())->Panel()->OpenTopic(2);
    s.Run();
    EXPECT_FALSE(s.DumpPng("help-text-" + tag).empty());
  }
}

}  // namespace
