// The rank page and the rank content page against the local portal: the lists filled from the sign-on
// tree or asked for, preselection from a rank block's record, the top ten with its more button, the
// whole ranking numbered across pages, and the requests each step sends.
#include <gtest/gtest.h>

#include "../catalog_test_support.h"
#include "pages/catalog/catalog_pages.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/content/rank_pages.h"
#include "ui/controls/image_button.h"
#include "ui/controls/push_button.h"
#include "ui/framework/titled_page.h"

namespace {

// Drives the rank page and the page with the whole ranking on a test bench, checking what they
// show against what they send to the local portal. A case opens the rank page through OpenRank,
// then works on the current view's list panel. OpenMore on that panel leads to the second page,
// which repeats the panel's query with its own start and count. The request journal is shared by a
// whole case, so it is cleared before a step whose requests are counted alone. Run comes between a
// step and its checks, to let the replies arrive. The picture test at the end builds its own
// benches instead.
class RankPagesTest : public ::testing::Test {
 protected:
  CatalogBench b;
  RankPagesTest() {
    // The page creators must be registered before the first Show. The channel page is run to its
    // end and the journal cleared, so its own requests don't count in a test that expects exactly
    // one.
    RegisterCatalogPages();
    b.Show(EPage_BookChannel);
    b.Run();
    b.portal.ClearJournal();
  }
  // Leaves the journal as it is, so the caller can check the requests that opening caused. Null
  // args open the page without preselection, which gives the books tab with key 1. The args must
  // stay alive through the call, as only their address is passed. EXPECT_EQ doesn't stop the test,
  // so when another page is current the result is null and callers assert on it.
  CRankPage* OpenRank(const tagRankPageArgs* args) {
    b.Show(EPage_Rank, reinterpret_cast<intptr_t>(args));
    b.Run();
    EXPECT_EQ(EPage_Rank, b.CurrentId());
    return b.CurrentId() == EPage_Rank ? static_cast<CRankPage*>(b.Current()) : nullptr;
  }
  // A null combo gives an empty list, so a missing control shows up as a failed comparison and not
  // as a crash.
  std::vector<std::string> Texts(CValueComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; combo && i < combo->GetItemCount(); ++i) out.push_back(U8(combo->GetItemText(i)));
    return out;
  }
  // The cast is unchecked: call this only while a titled page is current.
  std::string Middle() {
    auto* page = static_cast<CTitledPage*>(b.Current());
    return U8(static_cast<CTitleBar*>(page->GetTitleBar())->GetZoneText(0));
  }
};

TEST_F(RankPagesTest, BooksFromTheSignOnTreeShowTheTopTenWithMoreOnTheTenthRow) {
  CRankPage* page = OpenRank(nullptr);
  ASSERT_NE(page, nullptr);
  CRankTabView* view = page->CurrentView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(1, view->TabKey());
  // The tree names the books' sub-catalogues: nothing is asked for them.
  EXPECT_TRUE(b.Requests("getCatalogList").empty());
  auto types = b.Requests("getRankType2");
  ASSERT_EQ(1u, types.size());
  // Here catalogId carries the tab's key, 1 for books; in getSpecifiedRank below the same
  // parameter carries the chosen sub-catalogue, CAT11.
  EXPECT_EQ("1", types[0].Param("catalogId"));
  EXPECT_EQ((std::vector<std::string>{"小说"}), Texts(view->Combo1()));
  // A rank type with an empty name keeps its place in the list, so the positions in the combo
  // still match those of the portal's types.
  EXPECT_EQ((std::vector<std::string>{"点击榜", "订阅榜", ""}), Texts(view->Combo2()));
  EXPECT_TRUE(view->IsVisible());
  EXPECT_TRUE(view->Button()->IsVisible());

  auto asked = b.Requests("getSpecifiedRank");
  // Exactly one: filling the two combos while the page opens must not send a ranking request for
  // each of them.
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT11", asked[0].Param("catalogId"));
  EXPECT_EQ("1", asked[0].Param("rankType"));
  EXPECT_EQ("1", asked[0].Param("rankTime"));
  EXPECT_EQ("1", asked[0].Param("start"));
  EXPECT_EQ("10", asked[0].Param("count"));

  CRankListPanel* panel = view->CurrentRankPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(1, panel->RankTime());
  ASSERT_EQ(10, panel->RowCount());
  EXPECT_EQ("1.山间小屋的冬天", U8(panel->Row(0)->Text()));
  EXPECT_EQ("10.茶馆旧事", U8(panel->Row(9)->Text()));
  // The comparison has to hold both ways: row index 9 has the button and rows 0 to 8 have none.
  // The streamed index names the row that fails.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(i == 9, panel->Row(i)->GetMoreButton() != nullptr) << i;

  // A row opens the item's detail page, asked with the rank catalogue text.
  b.portal.ClearJournal();
  // The index counts from 0 while the row's text counts from 1, so 1 opens "2." with the id B1002.
  panel->OpenContent(1);
  b.Run();
  auto info = b.Requests("getContentInfo");
  ASSERT_EQ(1u, info.size());
  EXPECT_EQ("B1002", info[0].Param("contentId"));
  // The catalogue text goes as it is (its "=" escaped in the query).
  EXPECT_EQ("catalogId%3D-11", info[0].Param("catalogId"));
  ASSERT_EQ(EPage_BookDetail, b.CurrentId());
  EXPECT_EQ("灯塔守望者", U8(static_cast<CBookDetailPage*>(b.Current())->Content().contentName));
}

TEST_F(RankPagesTest, MoreOpensTheWholeRankingNumberedFromEachPagesStart) {
  CRankPage* page = OpenRank(nullptr);
  ASSERT_NE(page, nullptr);
  // This pointer is used again after the return from the content page, so the rank page and its
  // panel must stay alive underneath it.
  CRankListPanel* panel = page->CurrentView()->CurrentRankPanel();
  ASSERT_NE(panel, nullptr);
  b.portal.ClearJournal();
  panel->OpenMore();
  b.Run();
  auto asked = b.Requests("getSpecifiedRank");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("1", asked[0].Param("start"));
  // The whole ranking is asked in pages of 20, not with the top ten's count of 10, so the rows
  // already loaded are not reused.
  EXPECT_EQ("20", asked[0].Param("count"));
  ASSERT_EQ(EPage_RankContent, b.CurrentId());
  auto* content = static_cast<CRankContentPage*>(b.Current());
  EXPECT_EQ("图书-小说-点击榜-周榜", Middle());
  CRankContentPanel* list = content->Panel();
  // 45 entries at 20 a page make 3 pages with 20, 20 and 5 rows.
  EXPECT_EQ(45, list->Total());
  EXPECT_EQ(3, list->PageCount());
  ASSERT_EQ(20, list->RowCount());
  EXPECT_EQ(1, list->Row(0)->Number());
  // The more button belongs to the top ten; a full page of the whole ranking ends in a plain row.
  EXPECT_EQ(nullptr, list->Row(19)->GetMoreButton());

  // Page 3 starts at 41; the request carries what the top ten was asked with.
  b.portal.ClearJournal();
  // Page indexes count from 0 and the portal's start from 1: index 2 gives 2 * 20 + 1 = 41, with
  // 45 - 40 = 5 rows left.
  list->OnPageJump(2);
  b.Run();
  asked = b.Requests("getSpecifiedRank");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT11", asked[0].Param("catalogId"));
  EXPECT_EQ("1", asked[0].Param("rankType"));
  EXPECT_EQ("1", asked[0].Param("rankTime"));
  EXPECT_EQ("41", asked[0].Param("start"));
  EXPECT_EQ("20", asked[0].Param("count"));
  EXPECT_EQ(2, list->CurrentPage());
  ASSERT_EQ(5, list->RowCount());
  EXPECT_EQ(41, list->Row(0)->Number());
  EXPECT_EQ("41.井台记之二", U8(list->Row(0)->Text()));

  // A failed page leaves the page shown and its bar as they were.
  b.portal.PushFaults([] { portal_tool::Faults f; f.drop = true; return f; }());
  // The request for index 1 is dropped, so the current page may only change once a reply has come.
  // Changing it when asking would leave the bar on page 2 above the rows of page 3.
  list->OnPageJump(1);
  b.Run();
  EXPECT_EQ(2, list->CurrentPage());
  EXPECT_EQ(41, list->Row(0)->Number());

  // "刷新" asks the shown page again without the cache.
  b.portal.ClearJournal();
  tagCommandEvent right{};
  right.first = ESoftKey_Right;
  content->OnRightSoftKey(content->GetTitleBar(), right);
  b.Run();
  asked = b.Requests("getSpecifiedRank");
  ASSERT_EQ(1u, asked.size());
  // 41 also shows that the failed jump left nothing behind: had index 1 been remembered, the
  // refresh would ask from 1 * 20 + 1 = 21.
  EXPECT_EQ("41", asked[0].Param("start"));

  // Back on the rank page the top ten is still there.
  b.root()->GoBack(0);
  b.Run();
  ASSERT_EQ(EPage_Rank, b.CurrentId());
  EXPECT_EQ(10, panel->RowCount());
}

// The page count follows the total and the row count follows the entries received, so the two can
// differ: a total of 21 with one entry gives 1 row and 2 pages. A single page is reported as 0
// pages, not 1.
TEST_F(RankPagesTest, RankingTotalsAndEmptyReplies) {
  struct Case {
    const char* body;
    int rows, pages;
  } cases[] = {
      // 20 make one page without a bar, 21 two pages.
      {"<Response><GetSpecifiedRankRsp><totalRecordCount>20</totalRecordCount><RankContentList>"
       "<RankContent><contentID>B1001</contentID><contentName>a</contentName></RankContent>"
       "</RankContentList></GetSpecifiedRankRsp></Response>",
       1, 0},
      {"<Response><GetSpecifiedRankRsp><totalRecordCount>21</totalRecordCount><RankContentList>"
       "<RankContent><contentID>B1001</contentID><contentName>a</contentName></RankContent>"
       "</RankContentList></GetSpecifiedRankRsp></Response>",
       1, 2},
      // A total without entries leaves the list empty, without a bar.
      {"<Response><GetSpecifiedRankRsp><totalRecordCount>30</totalRecordCount><RankContentList/>"
       "</GetSpecifiedRankRsp></Response>",
       0, 0},
  };
  CRankPage* page = OpenRank(nullptr);
  ASSERT_NE(page, nullptr);
  CRankListPanel* panel = page->CurrentView()->CurrentRankPanel();
  ASSERT_NE(panel, nullptr);
  for (const Case& c : cases) {
    portal_tool::Reply reply;
    reply.body = c.body;
    b.portal.PushReply("getSpecifiedRank", reply);
    // Only the top-ten panel is given, as the source of the query; the first page is then asked
    // for directly with RequestRank(0).
    tagRankPageRequest request{panel, nullptr, 0};
    b.Show(EPage_RankContent, reinterpret_cast<intptr_t>(&request));
    b.Run();
    ASSERT_EQ(EPage_RankContent, b.CurrentId());
    CRankContentPanel* list = static_cast<CRankContentPage*>(b.Current())->Panel();
    list->RequestRank(0);
    b.Run();
    SCOPED_TRACE(c.body);
    EXPECT_EQ(c.rows, list->RowCount());
    EXPECT_EQ(c.pages, list->PageCount());
    // A page bar must exist exactly when there is more than one page. A list that was never made
    // counts as having no bar, which suits the case without entries.
    EXPECT_EQ(c.pages > 1, list->GetList() && list->GetList()->GetPageBar() != nullptr);
    // Goes back to the rank page, so that each case starts from the page that owns the panel.
    b.root()->GoBack(0);
    b.Run();
  }
}

// Catalogue, type and period come from the top-ten panel. Opened without a record there is nothing
// to ask with, so both refresh and a page jump must do nothing.
TEST_F(RankPagesTest, WithoutATopTenPanelTheRankContentPageSendsNothing) {
  b.Show(EPage_RankContent);
  b.Run();
  ASSERT_EQ(EPage_RankContent, b.CurrentId());
  auto* page = static_cast<CRankContentPage*>(b.Current());
  tagCommandEvent right{};
  right.first = ESoftKey_Right;
  page->OnRightSoftKey(page->GetTitleBar(), right);
  page->Panel()->OnPageJump(1);
  b.Run();
  EXPECT_TRUE(b.Requests("getSpecifiedRank").empty());
  EXPECT_EQ(0, page->Panel()->RowCount());
}

TEST_F(RankPagesTest, ComicsWithoutTreeAskTheCatalogueListAndCutNamesToTwoCharacters) {
  // The fields are tab key, sub-catalogue id, sub-catalogue name, rank type and period. Zeros and
  // a null name preselect nothing, so the first sub-catalogue, CAT22, is asked for.
  tagRankPageArgs args{2, 0, nullptr, 0, 0};
  CRankPage* page = OpenRank(&args);
  ASSERT_NE(page, nullptr);
  CRankTabView* view = page->CurrentView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(2, view->TabKey());
  auto lists = b.Requests("getCatalogList");
  ASSERT_EQ(1u, lists.size());
  EXPECT_EQ("2", lists[0].Param("channelID"));
  EXPECT_EQ("2", b.Requests("getRankType2").at(0).Param("catalogId"));
  EXPECT_EQ((std::vector<std::string>{"热血", "搞笑"}), Texts(view->Combo1()));
  auto asked = b.Requests("getSpecifiedRank");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT22", asked[0].Param("catalogId"));
  CRankListPanel* panel = view->CurrentRankPanel();
  ASSERT_EQ(5, panel->RowCount());
  // The button is tied to the tenth row, not to the last one: a ranking of five has none.
  EXPECT_EQ(nullptr, panel->Row(4)->GetMoreButton());

  // "查询" asks with the cache allowed; picking the current title tab again asks without it.
  view->Combo1()->SetSelection(1);
  b.portal.ClearJournal();
  // Passing the button as the sender stands for pressing it. The journal was cleared after the
  // selection changed, so only this query is counted.
  view->OnEditDone(view->Button());
  b.Run();
  asked = b.Requests("getSpecifiedRank");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT23", asked[0].Param("catalogId"));
  // An empty ranking: no rows, the list says so.
  EXPECT_EQ(0, panel->RowCount());
  EXPECT_EQ("榜单暂无数据", U8(panel->GetEmptyText()));
  b.portal.ClearJournal();
  page->OnMenuCommand(page->GetTitleBar(), 2, 2, 0);
  b.Run();
  // The ranking is asked again although the tab hasn't changed, but the combos keep their contents
  // and the rank types are not fetched a second time.
  EXPECT_EQ(1u, b.Requests("getSpecifiedRank").size());
  EXPECT_TRUE(b.Requests("getRankType2").empty());
}

TEST_F(RankPagesTest, ARankBlocksRecordPreselectsByNameThenTypeAndPeriod) {
  // No numeric id matches: the two-character name picks the sub-catalogue.
  tagRankPageArgs args{2, 77, u"搞笑", 2, 3};
  CRankPage* page = OpenRank(&args);
  ASSERT_NE(page, nullptr);
  CRankTabView* view = page->CurrentView();
  // 77 matches no id, so "搞笑" decides: it is the second name, index 1, which is CAT23. Type 2 is
  // likewise index 1 of the second combo, while the request carries the type's own value "2".
  EXPECT_EQ(1, view->Combo1()->GetSelection());
  EXPECT_EQ(1, view->Combo2()->GetSelection());
  auto asked = b.Requests("getSpecifiedRank");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT23", asked[0].Param("catalogId"));
  EXPECT_EQ("2", asked[0].Param("rankType"));
  EXPECT_EQ("3", asked[0].Param("rankTime"));
  EXPECT_EQ(3, view->CurrentRankPanel()->RankTime());

  // Neither id nor name: the first entries; an unknown period: the first period.
  tagRankPageArgs none{3, 0, u"无此", 9, 9};
  b.portal.ClearJournal();
  page = OpenRank(&none);
  view = page->CurrentView();
  EXPECT_EQ(3, view->TabKey());
  EXPECT_EQ(0, view->Combo1()->GetSelection());
  EXPECT_EQ(0, view->Combo2()->GetSelection());
  asked = b.Requests("getSpecifiedRank");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT32", asked[0].Param("catalogId"));
  // Period 9 isn't offered, so it must be replaced by the first period and not passed on to the
  // portal.
  EXPECT_EQ("1", asked[0].Param("rankTime"));
}

TEST_F(RankPagesTest, ANumericIdWinsOverTheName) {
  portal_tool::Reply reply;
  reply.body =
      "<Response><GetCatalogListRsp><ChannelList><Channel><channelID>3</channelID><CatalogList><Catalog>"
      "<catalogID>30</catalogID><catalogName>期刊</catalogName><ChildCatalogList>"
      "<ChildCatalog><catalogID>301</catalogID><catalogName>时尚生活</catalogName></ChildCatalog>"
      "<ChildCatalog><catalogID>302</catalogID><catalogName>科技前沿</catalogName></ChildCatalog>"
      "</ChildCatalogList></Catalog></CatalogList></Channel></ChannelList></GetCatalogListRsp></Response>";
  b.portal.SetReply("getCatalogList", reply);
  // The two keys disagree on purpose: "时尚" fits the first entry, "时尚生活" cut to two characters,
  // while 302 is the id of the second. Selection 1 can therefore only come from the id.
  tagRankPageArgs byId{3, 302, u"时尚", 1, 1};
  CRankPage* page = OpenRank(&byId);
  ASSERT_NE(page, nullptr);
  CRankTabView* view = page->CurrentView();
  EXPECT_EQ(1, view->Combo1()->GetSelection());
  auto asked = b.Requests("getSpecifiedRank");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ("302", asked.back().Param("catalogId"));
}

// With no type and no period a ranking request can't be formed. The view object still exists, so
// callers get a hidden view and not null.
TEST_F(RankPagesTest, WithoutRankTypesTheViewStaysHiddenAndAsksNoRanking) {
  portal_tool::Reply reply;
  reply.body = "<Response><GetRankTypeRsp><RankList/><RankTimeList/></GetRankTypeRsp></Response>";
  b.portal.SetReply("getRankType2", reply);
  CRankPage* page = OpenRank(nullptr);
  ASSERT_NE(page, nullptr);
  CRankTabView* view = page->CurrentView();
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(view->Combo1()->IsVisible());
  EXPECT_FALSE(view->Button()->IsVisible());
  EXPECT_TRUE(b.Requests("getSpecifiedRank").empty());
}

TEST(RankShots, RankAndRankContentAtSeveralSizes) {
  for (auto size : {std::pair<int, int>{240, 320}, {480, 800}, {320, 240}, {360, 640}, {800, 480}}) {
    // The screen size is fixed when the bench is built, so each size needs a new bench with the
    // pages opened from the start. Upright and wide screens are both covered; the checks only ask
    // that a picture was written, not what it shows.
    CatalogBench s(size.first, size.second);
    RegisterCatalogPages();
    s.Show(EPage_BookChannel);
    s.Run();
    s.Show(EPage_Rank);
    s.Run();
    std::string tag = std::to_string(size.first) + "x" + std::to_string(size.second);
    EXPECT_FALSE(s.DumpPng("rank-" + tag).empty());
    auto* page = static_cast<CRankPage*>(s.Current());
    page->CurrentView()->CurrentRankPanel()->OpenMore();
    s.Run();
    EXPECT_FALSE(s.DumpPng("rank-content-" + tag).empty());
    // A ranked book's detail page with its menu grid open.
    static_cast<CRankContentPage*>(s.Current())->Panel()->OpenContent(0);
    s.Run();
    auto* detail = static_cast<CBookDetailPage*>(s.Current());
    tagCommandEvent right{};
    right.first = ESoftKey_Right;
    detail->OnRightSoftKey(detail->GetTitleBar(), right);
    EXPECT_FALSE(s.DumpPng("detail-menu-" + tag).empty());
  }
}

}  // namespace
