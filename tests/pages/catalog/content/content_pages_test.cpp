// The author, introduction and news pages on the headless screen against the local portal: rows from
// the replies, paging of an author's works, taps on works and on the previous/next links, the news
// picture fetched beside the reply file.
#include <gtest/gtest.h>

#include "../catalog_test_support.h"
#include "pages/catalog/catalog_pages.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/author_detail_page.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/content/news_info_page.h"
#include "ui/framework/titled_page.h"

namespace {

std::string Base(CatalogBench& b, std::string text) {
  size_t at;
  while ((at = text.find("{{base}}")) != std::string::npos) text.replace(at, 8, b.portal.BaseUrl());
  return text;
}

class ContentPagesTest : public ::testing::Test {
 protected:
  CatalogBench b;
  std::string reply;
  ContentPagesTest() {
    // The real pages instead of the bench's probes.
    RegisterCatalogPages();
    b.Show(EPage_BookChannel);
    b.Run();
  }
  std::string Middle() {
    auto* page = static_cast<CTitledPage*>(b.Current());
    return U8(static_cast<CTitleBar*>(page->GetTitleBar())->GetZoneText(0));
  }
  CAuthorDetailPanel* OpenAuthor(const std::string& fixture, int kind) {
    reply = FixtureText(fixture);
    tagAuthorPageArgs args{reply.data(), static_cast<int>(reply.size()), 0, 0, kind};
    b.Show(EPage_AuthorDetail, reinterpret_cast<intptr_t>(&args));
    b.Run();
    EXPECT_EQ(EPage_AuthorDetail, b.CurrentId());
    return b.CurrentId() == EPage_AuthorDetail ? static_cast<CAuthorDetailPage*>(b.Current())->Panel() : nullptr;
  }
};

TEST_F(ContentPagesTest, AuthorPageShowsNamePropertiesAndWorksAndOpensAWork) {
  CAuthorDetailPanel* panel = OpenAuthor("getAuthorInfo.A101.xml", 1);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ("作者介绍", Middle());
  ASSERT_EQ(5, panel->RowCount());
  EXPECT_EQ("[作者姓名]林栖", U8(panel->RowText(0)));
  // Properties without a value read "无"; lines are joined by CR LF.
  EXPECT_EQ("[简介]住在北方山脚下的写作者，喜欢雪和旧书。\r\n[代表作]四季小屋系列\r\n[地区]无", U8(panel->RowText(1)));
  EXPECT_EQ("[主要作品]", U8(panel->RowText(2)));
  EXPECT_EQ("纸船与河流", U8(panel->RowText(4)));
  EXPECT_EQ(0, panel->PageCount());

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
  EXPECT_EQ(45, panel->Total());
  EXPECT_EQ(3, panel->PageCount());
  EXPECT_EQ(20, panel->WorkCount());
  EXPECT_NE(nullptr, panel->GetList()->GetPageBar());

  b.portal.ClearJournal();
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
  EXPECT_EQ("41", b.Requests("getAuthorInfo").back().Param("start"));
  EXPECT_EQ(5, panel->WorkCount());
}

TEST_F(ContentPagesTest, AMagazineSeriesShowsItsIssuesUnderItsOwnTitle) {
  CAuthorDetailPanel* panel = OpenAuthor("getSerialInfo.S01.xml", 3);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ("杂志介绍", Middle());
  ASSERT_GE(panel->RowCount(), 3);
  EXPECT_EQ("[期刊] ", U8(panel->RowText(2)));
  // A reply that does not parse still shows the three bare rows.
  panel = OpenAuthor("getSerialInfo.edge_no_series.xml", 3);
  ASSERT_NE(panel, nullptr);
  EXPECT_GE(panel->RowCount(), 3);
}

TEST_F(ContentPagesTest, IntroductionPageShowsTheWholeTextUnderItsKindsCaption) {
  std::u16string text(3000, u'雪');
  tagIntroductionArgs args{3, text.c_str()};
  b.Show(EPage_Introduction, reinterpret_cast<intptr_t>(&args));
  b.Run();
  ASSERT_EQ(EPage_Introduction, b.CurrentId());
  EXPECT_EQ("本期导读", Middle());
  EXPECT_EQ(text, static_cast<CIntroductionPage*>(b.Current())->Panel()->Text());
}

TEST_F(ContentPagesTest, NewsShowsItsRowsFetchesItsPictureAndFollowsTheLinks) {
  reply = Base(b, FixtureText("getNewsInfo.N501.xml"));
  std::u16string file = b.cacheFolder + u"\\news_N501.xml";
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
  EXPECT_EQ("上一条: 冬季书单发布", U8(panel->RowText(panel->RowCount() - 2)));
  EXPECT_EQ("下一条: 漫画频道改版", U8(panel->RowText(panel->RowCount() - 1)));
  // The picture came from the portal and sits between the time and the text.
  bool pictureAsked = false;
  for (auto& e : b.portal.Journal()) pictureAsked |= e.path.find("covers/N501_big.png") != std::string::npos;
  EXPECT_TRUE(pictureAsked);
  EXPECT_EQ(u"", panel->RowText(2));  // the picture row has no text

  b.portal.ClearJournal();
  panel->OpenNeighbour(1);
  b.Run();
  auto asked = b.Requests("getNewsInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("N502", asked[0].Param("newsId"));
  EXPECT_EQ("CAT10", asked[0].Param("catalogId"));
  EXPECT_EQ("读书月抽奖结果公布", U8(panel->RowText(0)));
  EXPECT_EQ(EPage_NewsInfo, b.CurrentId());
}

TEST(ContentPageShots, AuthorAndNewsAtTwoSizes) {
  for (auto size : {std::pair<int, int>{240, 320}, {480, 800}}) {
    CatalogBench s(size.first, size.second);
    RegisterCatalogPages();
    s.Show(EPage_BookChannel);
    s.Run();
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
  }
}

}  // namespace
