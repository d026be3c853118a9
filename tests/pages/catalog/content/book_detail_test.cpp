// The book detail page on the headless screen against the local portal: the information panel's
// captions, counts and stars, its favourite/flower/booking replies, the tabs' rows and taps, the menu,
// count messages from the reading page and an item kind the program cannot show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../catalog_test_support.h"
#include "pages/catalog/catalog_records.h"
#include "portal/portal_support.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/content/series_more_page.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/reading/reading_env.h"
#include "gfx/orvo_image.h"
#include "ui/controls/labels.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Replaces each "{{base}}" in the fixture text with the portal's own address, which is only known
// at run time. The 8 is the length of the marker. The search restarts at the beginning after each
// replacement, so the loop ends because the address put in does not contain the marker itself.
std::string Base(CatalogBench& b, std::string text) {
  size_t at;
  while ((at = text.find("{{base}}")) != std::string::npos) text.replace(at, 8, b.portal.BaseUrl());
  return text;
}

std::string LabelText(CTextLabel* l) { return l && l->GetText() ? U8(l->GetText()) : "<none>"; }

// Wraps the elements in the envelope of a content info reply. The inner text goes in unescaped, so
// callers must pass well-formed XML.
std::string ContentXml(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetContentInfoRsp><ContentInfo>" + inner +
         "</ContentInfo></GetContentInfoRsp></Response>";
}

// Shared ground of the page tests: a bench with its portal, the detail page registered with the
// root view, and Open() to bring that page up from a fixture. Tests at other screen sizes build
// their own bench and repeat these steps by hand.
class BookDetailTest : public ::testing::Test {
 protected:
  CatalogBench b;
  // The page arguments carry a raw pointer into this string, so it is a member and outlives
  // Open(). The next Open() overwrites it.
  std::string reply;
  // The root view makes pages through registered creators, so the registration has to come before
  // the first Show of the detail page.
  BookDetailTest() { CRootView::SetCreator(EPage_BookDetail, CreateBookDetailPage); }

  // The cast is unchecked, so the page id is compared first. When another page is on top the
  // result is null, which the tests catch with ASSERT_NE before they use it.
  CBookDetailPage* Page() {
    return b.CurrentId() == EPage_BookDetail ? static_cast<CBookDetailPage*>(b.Current()) : nullptr;
  }
  // Shows the books channel, then the detail page with a fixture reply (and a reply file).
  CBookDetailPage* Open(const std::string& fixture, const std::u16string& file = u"") {
    // The channel goes underneath first, so that a detail page that closes itself has a page to
    // return to; the test of unsupported item kinds counts on landing there.
    b.Show(EPage_BookChannel);
    b.Run();
    reply = Base(b, FixtureText(fixture));
    // An empty file name becomes a null pointer, meaning no reply file. The pointers are borrowed
    // from reply and from the caller's string, and both last until this call returns.
    tagReplyPageArgs args{reply.data(), static_cast<int>(reply.size()), file.empty() ? nullptr : file.c_str()};
    b.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
    b.Run();
    return Page();
  }
  // Taps the middle of the control and then lets the bench run, so replies have arrived when the
  // helper returns. ASSERT_NE leaves only this helper on null; the calling test goes on.
  void TapWidget(CWidget* w) {
    ASSERT_NE(w, nullptr);
    b.Tap(w->GetLeft() + w->GetWidth() / 2, w->GetTop() + w->GetHeight() / 2);
    b.Run();
  }
};

TEST(BookInfoCaptions, ReadAndDownloadButtonsFollowTheItemKindAndFlags) {
  EXPECT_EQ(std::u16string(u"在线阅读"), ReadButtonCaption(1));
  // Kinds 1 and 2 have captions of their own, kind 3 has none, and the unset kind 0 falls back to
  // the caption of kind 1.
  EXPECT_EQ(std::u16string(u"马上阅读"), ReadButtonCaption(2));
  EXPECT_EQ(nullptr, ReadButtonCaption(3));
  EXPECT_EQ(std::u16string(u"在线阅读"), ReadButtonCaption(0));
  struct Case {
    int canBook, isUpdate, canDownload;
    const char16_t* chargeMode;
    const char16_t* caption;
  };
  // The order of precedence shows in the rows. Booking comes before downloading: the first row
  // could be downloaded for free, yet it offers to cancel the booking. Without booking, mode "0"
  // downloads freely, while any other mode listed here, or none, means ordering. The last row
  // shows that isUpdate alone earns no button.
  const Case cases[] = {
      {1, 1, 1, u"0", u"取消预订"}, {1, 0, 0, nullptr, u"预订更新"}, {0, 0, 1, u"0", u"下载全书"},
      {0, 0, 1, u"2", u"订购下载"}, {0, 0, 1, nullptr, u"订购下载"}, {0, 1, 0, u"0", nullptr},
  };
  for (const Case& c : cases) {
    tagContentInfo info;
    InitContentInfo(&info);
    info.canBookUpdate = c.canBook;
    info.isUpdate = c.isUpdate;
    info.canDownload = c.canDownload;
    // The field takes a writable pointer, so the literal is copied into a string that lives
    // through the call below. A null mode stays null and is not turned into an empty string.
    std::u16string mode = c.chargeMode ? c.chargeMode : u"";
    info.chargeMode = c.chargeMode ? mode.data() : nullptr;
    const char16_t* got = DownloadButtonCaption(info);
    if (c.caption) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(std::u16string(c.caption), got);
    } else {
      EXPECT_EQ(nullptr, got);
    }
    // The pointer was borrowed from mode, which ends with this pass, so it is cleared rather than
    // left dangling in info.
    info.chargeMode = nullptr;
  }
}

TEST(BookInfoStars, FullHalfAndEmptyStarsForSeveralMarks) {
  // F full, H half, E empty, stars 1..5.
  const struct {
    // Each star stands for two points of a mark out of ten. Mark 5 gives two full stars and a half
    // one. Mark 8.6 gives four full and an empty fifth, since the fraction is not rounded up to
    // the 9 that would earn a half. Marks above ten are capped, and missing or unreadable ones
    // count as zero.
    const char16_t* mark;
    const char* stars;
  } cases[] = {{nullptr, "EEEEE"}, {u"0", "EEEEE"}, {u"1", "HEEEE"}, {u"5", "FFHEE"}, {u"7", "FFFHE"},
               {u"8.6", "FFFFE"}, {u"10", "FFFFF"}, {u"12", "FFFFF"}, {u"abc", "EEEEE"}};
  for (const auto& c : cases) {
    std::string got;
    for (int k = 1; k <= 5; ++k) {
      std::u16string p = StarImageForScore(ScoreFromMark(c.mark), k);
      // Only the full and the half picture are recognised by path; whatever else comes back is
      // counted as empty.
      got += p == u"\\readbookinfo\\star.png" ? 'F' : p == u"\\readbookinfo\\star3.png" ? 'H' : 'E';
    }
    EXPECT_EQ(c.stars, got) << (c.mark ? U8(c.mark) : "<none>");
  }
}

TEST(BookDetailMenu, PresentOnlyForChargeModeOne) {
  // Mode "1" appends id 4 at the end and leaves the order of the other four unchanged.
  EXPECT_EQ((std::vector<int>{0, 1, 12, 7, 4}), BookMenuIds(u"1"));
  // "11" checks that the whole mode is compared and not just its first character. The cast gives
  // the null entry the same pointer type as the literals, without which the list's type could not
  // be deduced.
  for (const char16_t* mode : {u"0", u"2", u"11", static_cast<const char16_t*>(nullptr)})
    EXPECT_EQ((std::vector<int>{0, 1, 12, 7}), BookMenuIds(mode));
}

TEST(BookDetailRows, CommentTabShowsTenFirstLinesAndAMoreButtonOnlyBeyondTen) {
  // Ten and eleven sit on either side of the limit, while zero must give no rows at all.
  for (int n : {0, 1, 10, 11}) {
    std::string comments = "<CommentList>";
    for (int i = 1; i <= n; ++i)
      comments += "<Comment><commentID>c" + std::to_string(i) + "</commentID><order>" + std::to_string(i) +
                  "</order><content>第" + std::to_string(i) + "条\n第二行</content></Comment>";
    comments += "</CommentList>";
    std::string xml = ContentXml("<contentID>B9</contentID><contentType>1</contentType>" + comments);
    tagContentInfo info;
    InitContentInfo(&info);
    ASSERT_TRUE(ParseGetContentInfoRsp(xml.data(), static_cast<int>(xml.size()), &info));
    auto rows = BuildCommentRows(info);
    ASSERT_EQ(static_cast<size_t>(n < 10 ? n : 10), rows.size()) << n;
    if (n >= 1) {
      // The text is built from the order number, 楼, three spaces and the first line of the
      // comment. The second line after the break is dropped.
      EXPECT_EQ("1楼   第1条", U8(rows[0].text));
    }
    // Adding the flags up over all rows proves that no more than one row carries the button; the
    // check below then pins it to the tenth.
    int more = 0;
    for (auto& r : rows) more += r.more;
    EXPECT_EQ(n > 10 ? 1 : 0, more) << n;
    if (n > 10) {
      EXPECT_EQ(1, rows[9].more);
    }
    // Pairs with the parse above on each pass, since every pass fills an info of its own.
    ReleaseContentInfo(&info);
  }
}

TEST(BookDetailRows, DetailTabRowsInOrderWithChaptersCutAtThree) {
  std::string xml = ContentXml(
      "<contentID>B9</contentID><contentName>书</contentName><authorID>A1</authorID><authorName>林栖</authorName>"
      "<description>简介</description><count>12000</count><contentType>1</contentType><isSerial>TRUE</isSerial>"
      "<isFinished>1</isFinished><chargeDesc>按章计费</chargeDesc><totalChapterCount>5</totalChapterCount>"
      "<LastestChapter><chapterID>C5</chapterID><chapterName>第五章</chapterName></LastestChapter>"
      "<VolumnInfoList><VolumnInfo><volumnName>上</volumnName><ChapterInfoList>"
      "<ChapterInfo><chapterID>C1</chapterID><chapterName>第一章</chapterName><type>0</type></ChapterInfo>"
      "<ChapterInfo><chapterID>C2</chapterID><chapterName>第二章</chapterName><type>1</type></ChapterInfo>"
      "</ChapterInfoList></VolumnInfo><VolumnInfo><volumnName>下</volumnName><ChapterInfoList>"
      "<ChapterInfo><chapterID>C3</chapterID><chapterName>第三章</chapterName><type>0</type></ChapterInfo>"
      "<ChapterInfo><chapterID>C4</chapterID><chapterName>第四章</chapterName><type>0</type></ChapterInfo>"
      "</ChapterInfoList></VolumnInfo></VolumnInfoList>");
  tagContentInfo info;
  InitContentInfo(&info);
  ASSERT_TRUE(ParseGetContentInfoRsp(xml.data(), static_cast<int>(xml.size()), &info));
  auto rows = BuildDetailRows(info);
  std::vector<std::string> texts;
  for (auto& r : rows) texts.push_back(U8(r.text));
  // The chapters of both volumes run on as one list without the volume names. The first volume
  // gives two rows and the second only its first chapter, because the list stops at three. Word
  // count and chapter total share one row.
  EXPECT_EQ((std::vector<std::string>{"[作者]林栖", "[资费]按章计费", "[状态]已完结", "[字数]12000字  共5章",
                                      "[查看简介]简介", "[最新章节]", "第五章", "[目录]", "第一章", "第二章", "第三章"}),
            texts);
  // Rows 0 to 4 are the facts, 5 and 7 are headings. So row 6 is the latest chapter with its "new"
  // badge, row 8 is a chapter of type 0, marked free, and row 9 is one of type 1, which has no
  // badge.
  EXPECT_EQ(EBadge_New, rows[6].badge);
  EXPECT_EQ(EBadge_Free, rows[8].badge);
  EXPECT_EQ(0, rows[9].badge);
  EXPECT_EQ(1, rows[10].more);  // five chapters in all: the third row offers more
  ReleaseContentInfo(&info);
}

TEST_F(BookDetailTest, IntroductionShowsItsFirstLineBesideTheLabelAndAtMostFiveLinesBelow) {
  // Measured with a real font, so the expected breaks follow from glyph widths. The font is taken
  // from the cache and given back at the end of the test.
  COrvoFont* font = GetCachedFont(16, 0, 0, nullptr);
  ASSERT_NE(font, nullptr);
  const std::u16string label = u"[查看简介]";
  // Room for the label and three characters beside it, eight below.
  const int room = UiTextWidth(font, (label + u"一二三").c_str());
  // 63 characters: three fit beside the label and the other 60, at eight to a line, would need
  // eight lines. That is well over the limit of five and forces the cut.
  std::u16string longText = u"甲乙丙";
  for (int i = 0; i < 60; ++i) longText += u"丁";
  // A break in the text ends the first line even where there is room left. "\r\n" counts as one
  // break, while "\n\n" keeps the empty line between its two breaks. A text that fits beside the
  // label leaves nothing below.
  const struct {
    std::u16string text, first;
    std::vector<std::u16string> below;
  } cases[] = {
      {u"一二", u"一二", {}},
      {u"一二三四五", u"一二三", {u"四五"}},
      {u"一\r\n二三", u"一", {u"二三"}},
      {u"一\n\n二", u"一", {u"", u"二"}},
  };
  for (const auto& c : cases) {
    tagIntroLines lines = WrapIntroduction(font, label, c.text, room);
    EXPECT_EQ(U8(c.first), U8(lines.first)) << U8(c.text);
    ASSERT_EQ(c.below.size(), lines.below.size()) << U8(c.text);
    for (size_t i = 0; i < c.below.size(); ++i) EXPECT_EQ(U8(c.below[i]), U8(lines.below[i])) << U8(c.text);
  }
  tagIntroLines cut = WrapIntroduction(font, label, longText, room);
  EXPECT_EQ("甲乙丙", U8(cut.first));
  ASSERT_EQ(5u, cut.below.size());
  // The dots belong to the last line and count towards its width, so text has to give way for
  // them; a line that only had them appended could run past the room.
  const std::u16string& fifth = cut.below.back();
  EXPECT_EQ(u"...", fifth.substr(fifth.size() - 3));
  EXPECT_LE(UiTextWidth(font, fifth.c_str()), room);
  ReleaseCachedFont(font);
}

TEST_F(BookDetailTest, ABookFromTheChannelShowsItsCountsStarsAndButtons) {
  b.Show(EPage_BookChannel);
  b.Run();
  // The home catalogue's detail reply is what the channel hands over; show it as the block view does.
  CBookDetailPage* page = Open("getContentInfo.B1001.xml");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ("山间小屋的冬天", U8(static_cast<CTitleBar*>(page->GetTitleBar())->GetZoneText(0)));
  EXPECT_EQ("菜单", U8(static_cast<CTitleBar*>(page->GetTitleBar())->GetZoneText(-1)));
  // With position 0, rfind looks only at the very start, so a result of zero means the left zone's
  // text begins with "<<".
  EXPECT_EQ(0u, U8(static_cast<CTitleBar*>(page->GetTitleBar())->GetZoneText(-2)).rfind("<<", 0));
  CBookInfoPanel* panel = page->InfoPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ("133", LabelText(panel->FavoriteCount()));
  EXPECT_EQ("240", LabelText(panel->FlowerCount()));
  EXPECT_EQ("5021", LabelText(panel->ReaderCount()));
  EXPECT_EQ("18230", LabelText(panel->ClickCount()));
  EXPECT_EQ("在线阅读", U8(panel->ReadButton()->GetCaption()));
  EXPECT_EQ("取消预订", U8(panel->DownloadButton()->GetCaption()));
  // Star 4 is the last full one and star 5 already shows the empty picture, so both sides of the
  // border are checked.
  EXPECT_EQ(std::u16string(u"\\readbookinfo\\star.png"), panel->StarPath(4));
  EXPECT_EQ(std::u16string(u"\\readbookinfo\\star2.png"), panel->StarPath(5));
  // The panel lies between the title bar and the tab bar.
  EXPECT_EQ(page->GetTitleBar()->GetBottom(), panel->GetTop());
  // Equality, where the layout test only asks for "not below", so here the panel must end exactly
  // at the page's view value with no gap.
  EXPECT_EQ(page->GetViewValue(), panel->GetTop() + panel->GetHeight());
  EXPECT_EQ((std::vector<int>{0, 1, 12, 7}), page->MenuIds());
}

TEST_F(BookDetailTest, AMagazineHidesTheReadButtonAndMovesDownloadIntoItsPlace) {
  CBookDetailPage* page = Open("getContentInfo.Z3001.xml");
  ASSERT_NE(page, nullptr);
  CBookInfoPanel* panel = page->InfoPanel();
  EXPECT_FALSE(panel->ReadButton()->IsVisible());
  EXPECT_TRUE(panel->DownloadButton()->IsVisible());
  // The hidden read button keeps its position, which makes it the reference for where the download
  // button has to move.
  EXPECT_EQ(panel->ReadButton()->GetLeft(), panel->DownloadButton()->GetLeft());
  EXPECT_EQ("订购下载", U8(panel->DownloadButton()->GetCaption()));

  // A comic that cannot be downloaded: "马上阅读" and no second button; charge mode 1 adds "赠书".
  page = Open("getContentInfo.M2001.xml");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ("马上阅读", U8(page->InfoPanel()->ReadButton()->GetCaption()));
  // The four usual commands plus the one that only charge mode 1 adds.
  EXPECT_EQ(5u, page->MenuIds().size());
}

TEST_F(BookDetailTest, FavouriteFlowerAndBookingRepliesUpdateTheLabelsAndDropTheReplyFile) {
  std::u16string file = b.cacheFolder + u"\\detail_B1001.xml";
  // Writes the reply file anew. A successful action removes it, because the counts or flags in it
  // are then out of date, so without a refill the next check for its absence would pass whatever
  // the page did.
  auto refill = [&] { std::ofstream(LinuxPath(file)) << "cached"; };
  refill();
  CBookDetailPage* page = Open("getContentInfo.B1001.xml", file);
  ASSERT_NE(page, nullptr);
  CBookInfoPanel* panel = page->InfoPanel();
  // Opening the page has sent requests of its own; clearing the journal leaves only those caused
  // by the taps.
  b.portal.ClearJournal();

  TapWidget(panel->FavoriteButton());
  auto fav = b.Requests("addFavorite");
  ASSERT_EQ(1u, fav.size());
  EXPECT_EQ("B1001", fav[0].Param("contentId"));
  // One more than the 133 the page opened with.
  EXPECT_EQ("134", LabelText(panel->FavoriteCount()));
  EXPECT_EQ("收藏成功,请进入书架-收藏查看", U8(b.app.LastText()));
  EXPECT_FALSE(std::filesystem::exists(LinuxPath(file)));

  refill();
  TapWidget(panel->FlowerButton());
  ASSERT_EQ(1u, b.Requests("submitVote").size());
  EXPECT_EQ("241", LabelText(panel->FlowerCount()));
  EXPECT_FALSE(std::filesystem::exists(LinuxPath(file)));

  // Booked serial: the button cancels the booking, then offers it again.
  refill();
  TapWidget(panel->DownloadButton());
  ASSERT_EQ(1u, b.Requests("unbookUpdate").size());
  EXPECT_EQ("预订更新", U8(panel->DownloadButton()->GetCaption()));
  EXPECT_EQ("取消预订更新成功", U8(b.app.LastText()));
  // The stored flag has to change together with the caption, since it decides which request the
  // next tap sends: booking now, where it was cancelling before.
  EXPECT_EQ(0, page->Content().isUpdate);
  TapWidget(panel->DownloadButton());
  ASSERT_EQ(1u, b.Requests("bookUpdate").size());
  EXPECT_EQ("取消预订", U8(panel->DownloadButton()->GetCaption()));
  EXPECT_EQ("已预订更新提醒，新章节上架时通知您。", U8(b.app.LastText()));

  // Reading is not built yet: the read button says so.
  TapWidget(panel->ReadButton());
  EXPECT_EQ("不支持的操作", U8(b.app.LastText()));
}

TEST_F(BookDetailTest, CountMessagesForThisItemOnlyUpdateTheCounts) {
  CBookDetailPage* page = Open("getContentInfo.B1001.xml");
  ASSERT_NE(page, nullptr);
  // A message names its item first and the new count second. This one belongs to another book, so
  // it must leave the label alone.
  tagCountMessage other{u"B2002", u"999"};
  page->OnPageMessage(EPage_BookReading, RT_ADD_FAVORITE, reinterpret_cast<intptr_t>(&other));
  EXPECT_EQ("133", LabelText(page->InfoPanel()->FavoriteCount()));
  tagCountMessage mine{u"B1001", u"150"};
  // The right book but a booking message: it must not be taken for a favourite count even though
  // it carries a number.
  page->OnPageMessage(EPage_BookReading, RT_BOOK_UPDATE, reinterpret_cast<intptr_t>(&mine));
  EXPECT_EQ("133", LabelText(page->InfoPanel()->FavoriteCount()));
  // The number replaces the old count and is not added to it: 133 becomes 150.
  page->OnPageMessage(EPage_BookReading, RT_ADD_FAVORITE, reinterpret_cast<intptr_t>(&mine));
  EXPECT_EQ("150", LabelText(page->InfoPanel()->FavoriteCount()));
  // The same message under the vote kind goes to the flower label, which stood at 240.
  page->OnPageMessage(EPage_BookReading, RT_SUBMIT_VOTE, reinterpret_cast<intptr_t>(&mine));
  EXPECT_EQ("150", LabelText(page->InfoPanel()->FlowerCount()));
}

TEST_F(BookDetailTest, AnItemKindWithoutAPageSaysSoAndGoesBack) {
  for (const char* fixture : {"getContentInfo.edge_no_info.xml", "getContentInfo.edge_flags.xml"}) {
    // Cleared on each pass, so that the last message shown can only come from the fixture being
    // opened.
    b.app.shown.clear();
    Open(fixture);
    // The page is expected to leave by itself, without a tap; Open() therefore returns null here
    // and its result is not used.
    EXPECT_EQ(EPage_BookChannel, b.CurrentId()) << fixture;
    ASSERT_FALSE(b.app.shown.empty());
    EXPECT_EQ("暂不支持该功能", U8(b.app.shown.back().text));
    EXPECT_EQ("确定", U8(b.app.shown.back().left));
  }
}

TEST_F(BookDetailTest, TabsBuildTheirRowsAndTheAuthorRowOpensTheAuthorPage) {
  CBookDetailPage* page = Open("getContentInfo.B1001.xml");
  ASSERT_NE(page, nullptr);
  CBookDetailTabView* tabs = page->TabView();
  auto* details = static_cast<CDetailTabPanel*>(tabs->FindPanel(0));
  ASSERT_NE(details, nullptr);
  ASSERT_FALSE(details->Rows().empty());
  EXPECT_EQ("[作者]林栖", U8(details->Rows()[0].text));

  b.portal.ClearJournal();
  details->TapRow(0, 0);
  b.Run();
  auto author = b.Requests("getAuthorInfo");
  ASSERT_EQ(1u, author.size());
  EXPECT_EQ("A101", author[0].Param("authorId"));
  EXPECT_EQ(EPage_AuthorDetail, b.CurrentId());
  // The last probe holds what the opened author page was given: the book's content type has to
  // arrive there, beside the author id sent in the request.
  EXPECT_EQ("1", b.probes.back().fields["contentType"]);
  b.root()->GoBack(0);
  b.Run();
  // The tabs pointer taken before the author page opened is used again below, so going back has to
  // bring up the same detail page and not a new one.
  ASSERT_EQ(EPage_BookDetail, b.CurrentId());

  tabs->SelectTab(1);
  auto* comments = static_cast<CDetailTabPanel*>(tabs->FindPanel(1));
  ASSERT_NE(comments, nullptr);
  // Ten of the eleven comments the detail asks for, the tenth with the more button.
  ASSERT_EQ(10u, comments->Rows().size());
  EXPECT_EQ(1, comments->Rows()[9].more);
  EXPECT_EQ(0u, U8(comments->Rows()[0].text).find("1楼   "));

  tabs->SelectTab(2);
  auto* related = static_cast<CDetailTabPanel*>(tabs->FindPanel(2));
  ASSERT_NE(related, nullptr);
  ASSERT_FALSE(related->Rows().empty());
  // Row 0 is the heading, so the first item of the series is row 1, the one tapped below.
  EXPECT_EQ("同系列", U8(related->Rows()[0].text));
  // A series item asks for its own details (the reply opens the detail page again).
  b.portal.ClearJournal();
  related->TapRow(1, 0);
  b.Run();
  auto asked = b.Requests("getContentInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("B1004", asked[0].Param("contentId"));

  // The series' more button lists the whole series on its own page.
  page = Open("getContentInfo.B1001.xml");
  // The reply to the tap above has opened a detail page again, so the page, its tabs and the
  // related panel are all fetched afresh instead of reusing the old pointers.
  ASSERT_NE(page, nullptr);
  page->TabView()->SelectTab(2);
  related = static_cast<CDetailTabPanel*>(page->TabView()->FindPanel(2));
  // Looks for the last series row, since the more button sits at the end of its group, not at the
  // end of the whole tab. It stays -1 when there is no such row, and the assertion after the loop
  // reports that.
  int last = -1;
  for (size_t i = 0; related && i < related->Rows().size(); ++i)
    if (related->Rows()[i].kind == EDetailRow_Series) last = static_cast<int>(i);
  ASSERT_GE(last, 0);
  EXPECT_EQ(1, related->Rows()[last].more);
  b.portal.ClearJournal();
  // Tapped on the screen: the more button, not the row's text.
  CPagedList* list = related->GetList();
  ASSERT_NE(list, nullptr);
  auto* row = static_cast<CBadgeTextItem*>(list->GetItem(last));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->GetMoreButton(), nullptr);
  // The tap goes to screen coordinates, so the row is selected and painted before the position of
  // its button is read; in a paged list it might otherwise not be on the page in view.
  list->SelectIndex(last);
  b.Paint();
  TapWidget(row->GetMoreButton());
  // Tapping the row's text would ask for the item's details, as shown above. No such request
  // proves that the button took the tap.
  EXPECT_TRUE(b.Requests("getContentInfo").empty());
  auto series = b.Requests("getSerialContentInfo");
  ASSERT_EQ(1u, series.size());
  EXPECT_EQ("1", series[0].Param("start"));
  ASSERT_EQ(EPage_SeriesMore, b.CurrentId());
  CSeriesMorePanel* more = static_cast<CSeriesMorePage*>(b.Current())->Panel();
  EXPECT_EQ(3, more->ItemCount());
  EXPECT_EQ(0, more->PageCount());
  // Choosing an item from the full list leads to a detail page again, as a tap on a series row
  // does.
  more->ChooseItem(0);
  b.Run();
  EXPECT_EQ(EPage_BookDetail, b.CurrentId());
}

TEST_F(BookDetailTest, MenuCommandsSendTheirRequestsOrSayThePageIsMissing) {
  CBookDetailPage* page = Open("getContentInfo.B1001.xml");
  ASSERT_NE(page, nullptr);
  // The content opener works on the bench's channel and frame.
  struct OpenerOnBench {
    explicit OpenerOnBench(CatalogBench& b) {
      ReadingEnv().channel = b.channel;
      ReadingEnv().frame = b.frame();
    }
    ~OpenerOnBench() { ReadingEnv() = tagReadingEnv(); }
  } opener(b);
  // 设置 goes through the content opener, which asks for the user information first; neither page
  // is built on this bench.
  for (int id : {EBookMenu_Feedback, EBookMenu_Settings}) {
    // Both commands end in the same message, so the earlier one is cleared; otherwise the second
    // pass could be satisfied by the first.
    b.app.shown.clear();
    b.portal.ClearJournal();
    page->OnMenuSelect(id);
    b.Run();
    ASSERT_EQ(EPage_BookDetail, b.CurrentId()) << id;
    EXPECT_EQ("不支持的操作", U8(b.app.LastText())) << id;
    // Settings sends exactly one request for the user information and feedback sends none,
    // although the user sees the same message for both.
    EXPECT_EQ(b.Requests("getUserInfo").size(), id == EBookMenu_Settings ? 1u : 0u) << id;
  }
  // Comments and presents open their pages on the service's answer, recommending at once.
  const struct {
    int command;
    // Null for a command that opens its page without a request to the service first.
    const char* action;
    int pageId;
  } opened[] = {{EBookMenu_Comment, "getComment", EPage_Remark},
                {EBookMenu_Recommend, nullptr, EPage_RecommandFriends},
                {EBookMenu_Present, "getPresentBookInfo", EPage_DonateBook}};
  for (const auto& o : opened) {
    b.portal.ClearJournal();
    page->OnMenuSelect(o.command);
    b.Run();
    if (o.action) {
      auto asked = b.Requests(o.action);
      ASSERT_EQ(1u, asked.size()) << o.action;
      EXPECT_EQ("B1001", asked[0].Param("contentId"));
    }
    EXPECT_EQ(o.pageId, b.CurrentId()) << o.command;
    // Returns to the detail page after each command, because the loop keeps calling the same page
    // object and every command must start from there.
    b.root()->GoBack(0);
    b.Run();
    ASSERT_EQ(EPage_BookDetail, b.CurrentId());
  }
  // The right soft key opens the menu with one entry per command; a tap outside closes it.
  tagCommandEvent right{};
  right.first = ESoftKey_Right;
  page->OnRightSoftKey(page->GetTitleBar(), right);
  ASSERT_NE(page->Menu(), nullptr);
  EXPECT_TRUE(page->Menu()->IsVisible());
  // One entry for each of the four menu ids of this book, whose charge mode does not add the
  // present command.
  EXPECT_EQ(4, page->Menu()->GetItemCount());
  // Picks a column the menu does not cover. With its left edge beyond 10 the tap goes to x = 2;
  // otherwise it goes two pixels from the right edge, so 238 on a page 240 wide.
  int x = page->Menu()->GetLeft() > 10 ? 2 : page->GetWidth() - 2;
  b.Tap(x, page->GetHeight() - 2);
  EXPECT_FALSE(page->Menu()->IsVisible());
  // The tap outside only closes the menu and must not reach anything that changes the page.
  EXPECT_EQ(EPage_BookDetail, b.CurrentId());
}

// At every screen size, for a book and for a magazine (whose download button takes the read button's
// place): the panel's shown controls lie on the screen between the title bar and the tab strip and
// none covers another, the four count icons are of one size, and each tab's picture spans its tab,
// so that the caption centred in the tab sits on it.
TEST(BookDetailLayout, EveryScreenSizeKeepsThePanelApartAndTheCaptionsOnTheirTabs) {
  // Upright and lying screens both occur, among them 320x240, the lowest, where the panel has the
  // least height to share out.
  const std::pair<int, int> sizes[] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                                       {480, 640}, {480, 720}, {480, 800}, {800, 480}};
  for (auto size : sizes) {
    // The screen size is fixed when a bench is made, so each size gets its own. The detail page is
    // registered by hand, as this test does not use the fixture class.
    CatalogBench s(size.first, size.second);
    CRootView::SetCreator(EPage_BookDetail, CreateBookDetailPage);
    s.Show(EPage_BookChannel);
    s.Run();
    for (const char* fixture : {"getContentInfo.B1001.xml", "getContentInfo.Z3001.xml"}) {
      const std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second) + " " + fixture;
      // Local to the pass, yet it outlives both the Show and the Run that work with the pointer to
      // it.
      std::string r = Base(s, FixtureText(fixture));
      tagReplyPageArgs args{r.data(), static_cast<int>(r.size()), nullptr};
      s.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
      s.Run();
      ASSERT_EQ(EPage_BookDetail, s.CurrentId()) << tag;
      CBookDetailPage* page = static_cast<CBookDetailPage*>(s.Current());
      CBookInfoPanel* panel = page->InfoPanel();
      ASSERT_NE(panel, nullptr) << tag;
      CTopTabBar* tabs = page->TabView()->GetTabBar();
      ASSERT_NE(tabs, nullptr) << tag;
      EXPECT_LE(page->GetTitleBar()->GetBottom(), panel->GetTop()) << tag;
      EXPECT_LE(panel->GetTop() + panel->GetHeight(), tabs->GetTop()) << tag;
      EXPECT_LE(tabs->GetTop() + tabs->GetHeight(), size.second) << tag;

      std::vector<CWidget*> shown;
      CPtrArray* children = panel->GetChildren();
      ASSERT_NE(children, nullptr) << tag;
      for (int i = 0; i < children->m_nCount; ++i) {
        CWidget* w = static_cast<CWidget*>(children->m_ppData[i]);
        // Hidden controls and those without area cannot cover anything. That leaves out the
        // magazine's read button, whose place the download button takes.
        if (w && w->IsVisible() && w->GetWidth() > 0 && w->GetHeight() > 0) shown.push_back(w);
      }
      // A panel with few or no visible controls would pass the pairwise checks below for lack of
      // pairs; this lower bound prevents that.
      EXPECT_GE(shown.size(), 19u) << tag;
      for (size_t i = 0; i < shown.size(); ++i) {
        CWidget* a = shown[i];
        EXPECT_GE(a->GetLeft(), 0) << tag;
        EXPECT_LE(a->GetLeft() + a->GetWidth(), size.first) << tag;
        EXPECT_GE(a->GetTop(), panel->GetTop()) << tag;
        EXPECT_LE(a->GetTop() + a->GetHeight(), panel->GetTop() + panel->GetHeight()) << tag << " control " << i;
        for (size_t j = i + 1; j < shown.size(); ++j) {
          CWidget* b = shown[j];
          // Two rectangles are apart when one ends at or before the start of the other, across or
          // down. Touching edges are allowed: a control from 0 with width 50 and one starting at
          // 50 do not overlap.
          const bool apart = a->GetLeft() + a->GetWidth() <= b->GetLeft() || b->GetLeft() + b->GetWidth() <= a->GetLeft() ||
                             a->GetTop() + a->GetHeight() <= b->GetTop() || b->GetTop() + b->GetHeight() <= a->GetTop();
          EXPECT_TRUE(apart) << tag << ": controls " << i << " (" << a->GetLeft() << "," << a->GetTop() << " "
                             << a->GetWidth() << "x" << a->GetHeight() << ") and " << j << " (" << b->GetLeft() << ","
                             << b->GetTop() << " " << b->GetWidth() << "x" << b->GetHeight() << ") overlap";
        }
      }
      // The icons are the images of the rows: favourite, flower, readers, clicks.
      std::vector<COrvoImage*> icons;
      // Picks the icons by position: image controls that hold an image and start to the right of
      // the cover's right edge. Exactly four must be left, so another picture control placed there
      // would fail the count.
      for (CWidget* w : shown)
        if (CImageCtrl* c = dynamic_cast<CImageCtrl*>(w))
          if (c != panel->Cover() && c->GetImage() && c->GetLeft() > panel->Cover()->GetLeft() + panel->Cover()->GetWidth())
            icons.push_back(c->GetImage());
      ASSERT_EQ(4u, icons.size()) << tag;
      for (COrvoImage* icon : icons) {
        EXPECT_EQ(icons[0]->Width(), icon->Width()) << tag;
        EXPECT_EQ(icons[0]->Height(), icon->Height()) << tag;
      }

      ASSERT_EQ(3, tabs->GetItemCount()) << tag;
      // Both pictures are measured against each tab, since a tab can be drawn with either one
      // depending on the selection.
      for (COrvoImage* picture : {tabs->GetNormalImage(), tabs->GetSelectedImage()}) {
        ASSERT_NE(picture, nullptr) << tag;
        for (int i = 0; i < 3; ++i) {
          tagTabItem* it = tabs->GetItem(i);
          EXPECT_GE(picture->Width(), it->right - it->left) << tag << " tab " << i;
          EXPECT_GE(picture->Height(), it->bottom - it->top) << tag << " tab " << i;
        }
      }
    }
  }
}

// Compares no pixels: the test demands only that each dump returns a non-empty result, and leaves
// pictures of the three tabs to look at. The bench runs after every change of tab, so that pending
// work is finished before the picture is taken.
TEST(BookDetailShots, DetailAndCommentsAtTwoSizes) {
  for (auto size : {std::pair<int, int>{240, 320}, {480, 800}}) {
    CatalogBench s(size.first, size.second);
    CRootView::SetCreator(EPage_BookDetail, CreateBookDetailPage);
    s.Show(EPage_BookChannel);
    s.Run();
    std::string r = Base(s, FixtureText("getContentInfo.B1001.xml"));
    tagReplyPageArgs args{r.data(), static_cast<int>(r.size()), nullptr};
    s.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
    s.Run();
    std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second);
    EXPECT_FALSE(s.DumpPng("detail-" + tag).empty());
    static_cast<CBookDetailPage*>(s.Current())->TabView()->SelectTab(1);
    s.Run();
    EXPECT_FALSE(s.DumpPng("detail-comments-" + tag).empty());
    static_cast<CBookDetailPage*>(s.Current())->TabView()->SelectTab(2);
    s.Run();
    EXPECT_FALSE(s.DumpPng("detail-related-" + tag).empty());
  }
}

}  // namespace

// A magazine's issue row ("点击查看") asks for its issues and shows them on the fee page's issue list.
TEST_F(BookDetailTest, TheIssueRowShowsTheIssueListOnTheFeePage) {
  CBookDetailPage* page = Open("getContentInfo.Z3001.xml");
  ASSERT_NE(page, nullptr);
  auto* details = static_cast<CDetailTabPanel*>(page->TabView()->FindPanel(0));
  ASSERT_NE(details, nullptr);
  // The row is found by its kind, so the test does not depend on how many rows come before it.
  int row = -1;
  for (size_t i = 0; i < details->Rows().size(); ++i)
    if (details->Rows()[i].kind == EDetailRow_Fascicle) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  b.portal.ClearJournal();
  details->TapRow(row, 0);
  b.Run();
  auto asked = b.Requests("getFascicleList");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("Z3001", asked[0].Param("contentId"));
  EXPECT_EQ("1", asked[0].Param("start"));
  EXPECT_EQ(EPage_FeeProcess, b.CurrentId());
  // The fee view is reached through its static instance, which exists only once the page has built
  // it, so it is checked before the issue list is asked for.
  ASSERT_NE(nullptr, CFeeProcessView::Instance());
  EXPECT_TRUE(CFeeProcessView::Instance()->HasIssueList());
  // Back on the detail page it came from.
  b.root()->GoBack(0);
  b.Run();
  EXPECT_EQ(EPage_BookDetail, b.CurrentId());
}

// The cover road: the panel asks the portal for the small cover into the reply file's folder, keeps it
// and draws it; a cover the portal cannot give, or an item without one, ends in the still default cover.
TEST_F(BookDetailTest, TheCoverIsAskedStoredAndDrawnAndAMissingOneEndsInTheDefaultCover) {
  const std::u16string file = b.cacheFolder + u"\\detail_reply.xml";
  // Cleared before the page opens, because the cover is asked for during opening and its request
  // must be in the journal.
  b.portal.ClearJournal();
  CBookDetailPage* page = Open("getContentInfo.B1001.xml", file);
  ASSERT_NE(page, nullptr);
  CImageCtrl* cover = page->InfoPanel()->Cover();
  ASSERT_NE(cover, nullptr);
  bool asked = false;
  for (auto& e : b.portal.Journal()) asked |= e.path.find("covers/B1001.png") != std::string::npos;
  EXPECT_TRUE(asked);
  const std::string logo = b.portal.BaseUrl() + "/covers/B1001.png";
  // The stored name is built from a CRC32 of the cover's full address, which contains the portal's
  // base. It therefore has to be computed here the same way and cannot be a fixed string.
  const std::u16string stored = b.cacheFolder + u"\\" + portal_support::MakeCrc32Name(portal_support::Utf8ToUtf16(logo)) + u".img";
  EXPECT_TRUE(std::filesystem::exists(LinuxPath(stored)));
  ASSERT_NE(cover->GetImage(), nullptr);

  struct Case {
    const char* name;
    std::string logo;  // the smallLogo element's text, empty for none
  } cases[] = {
      {"missing picture", "<smallLogo>{{base}}/covers/NOPE.png</smallLogo>"},
      {"no cover address", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base address is filled in after the logo element has been joined in, so the marker
    // inside the first case is replaced as well.
    const std::string xml = Base(b, ContentXml("<contentID>B7001</contentID><contentName>无封面</contentName>"
                                               "<contentType>1</contentType>" + c.logo));
    tagReplyPageArgs args{xml.data(), static_cast<int>(xml.size()), file.c_str()};
    b.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
    b.Run();
    // The page is asked for anew on each pass, since the Show above brings up the new item and the
    // cover pointer taken earlier belongs to the first one.
    ASSERT_NE(Page(), nullptr);
    CImageCtrl* none = Page()->InfoPanel()->Cover();
    // The resting state has three parts: no image, a placeholder to draw in its stead, and no
    // animation left running.
    EXPECT_EQ(nullptr, none->GetImage());
    EXPECT_NE(nullptr, none->GetPlaceholder());
    EXPECT_EQ(nullptr, none->GetAnimation()) << "the waiting animation must not run for good";
  }
}

// A page change drops the main channel's request without an answer: a cover still on its way when
// the user leaves the page ends in the default cover, not in a waiting animation that never stops.
TEST_F(BookDetailTest, ACoverDroppedByAPageChangeEndsInTheDefaultCover) {
  // The hook is a plain function pointer, so the lambda given to it cannot capture anything. A
  // static variable is reachable without a capture and carries the bench's channel into it.
  static CPortalChannel* channel;
  channel = b.channel;
  CRootView::Hooks().pfnCancelMainChannel = [](CAppFrame*) { channel->Abandon(); };
  portal_tool::Reply slow;
  slow.resultCode = -1;
  slow.body = "not reached";
  // Long enough for the cover to be still on its way when the page changes below. The reply must
  // be set before the detail page opens, as the request goes out then.
  slow.faults.delayMs = 3000;
  b.portal.SetReply("/covers/B1001.png", slow);
  const std::u16string file = b.cacheFolder + u"\\detail_reply.xml";
  b.Show(EPage_BookChannel);
  b.Run();
  reply = Base(b, FixtureText("getContentInfo.B1001.xml"));
  tagReplyPageArgs args{reply.data(), static_cast<int>(reply.size()), file.c_str()};
  // Done by hand and not through Open(), which would run the bench and wait for the cover. Here
  // the request has to be pending still.
  b.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
  ASSERT_NE(Page(), nullptr);
  CBookDetailPage* page = Page();
  // Confirms the starting point: without a running animation, the checks at the end would prove
  // nothing.
  EXPECT_NE(nullptr, page->InfoPanel()->Cover()->GetAnimation());
  // The page change abandons the cover's request through the hook. Going back must then show the
  // same page object, which is compared by pointer before its cover is looked at.
  b.Show(EPage_Rank);
  b.root()->GoBack(0);
  ASSERT_EQ(Page(), page);
  b.Run();
  EXPECT_EQ(nullptr, page->InfoPanel()->Cover()->GetImage());
  EXPECT_EQ(nullptr, page->InfoPanel()->Cover()->GetAnimation());
  // The hooks are global, so this one is taken out again; later tests would otherwise call it with
  // the channel of a bench that no longer exists.
  CRootView::Hooks().pfnCancelMainChannel = nullptr;
}

// Every demo book that the rankings list has something under each heading of its related tab.
TEST_F(BookDetailTest, ARankedBooksRelatedTabHasRowsUnderEveryHeading) {
  CBookDetailPage* page = Open("getContentInfo.B2101.xml");
  ASSERT_NE(page, nullptr);
  page->TabView()->SelectTab(2);
  b.Run();
  auto* related = static_cast<CDetailTabPanel*>(page->TabView()->FindPanel(2));
  ASSERT_NE(related, nullptr);
  const auto& rows = related->Rows();
  size_t items = 0;
  // Only the block rows are counted as books; headings and rows of other kinds do not add to the
  // number.
  for (const auto& r : rows) items += r.kind == EDetailRow_Block ? 1 : 0;
  EXPECT_EQ(4u, items);  // two of the author's other books, two of the same kind
  for (size_t i = 0; i < rows.size(); ++i) {
    // This heading is exempt: it may be followed directly by another heading. Every other one
    // needs a row of its own below it.
    if (rows[i].kind != EDetailRow_Header || U8(rows[i].text) == "分类推荐") continue;
    SCOPED_TRACE(U8(rows[i].text));
    // A heading in the last row has nothing under it and fails here, before the next row is read.
    ASSERT_LT(i + 1, rows.size());
    EXPECT_NE(EDetailRow_Header, rows[i + 1].kind);
  }
}
