// The search page against the local portal: the request of each search, its paging and count bar,
// the hot list, the marked rows and the local search over finished downloads.
#include <gtest/gtest.h>

#include "../catalog_test_support.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/search/search_page.h"
#include "pages/personal/download_list_panel.h"
#include "download_store/download_task.h"
#include "download_store/download_task_list.h"
#include "platform/pal.h"
#include "ui/controls/input_field.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/push_button.h"

namespace {

// Matched runs are put in brackets and plain ones left bare, joined without separators, so a
// matched "灯塔" followed by a plain "守望者" reads "[灯塔]守望者". A text with no runs gives an empty
// string.
std::string Runs(const std::vector<tagKeywordRun>& runs) {
  std::string out;
  for (const auto& r : runs) out += (r.matched ? "[" : "") + U8(r.text) + (r.matched ? "]" : "");
  return out;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.reset(new CatalogBench());
    CRootView::SetCreator(EPage_Search, CreateSearchPage);
  }
  void TearDown() override { bench.reset(); }

  // The cast is static, so the id comparison is what makes it sound. The result is null while
  // another page is current, and callers that go on without asserting depend on the search page
  // being shown.
  CSearchPage* Page() {
    return bench->CurrentId() == EPage_Search ? static_cast<CSearchPage*>(bench->Current()) : nullptr;
  }
  // Opens the page with a portal reply, as the block views and the content fetcher do.
  void OpenWith(const std::string& reply, tagSearchPageArgs args) {
    // Replaces whatever data the caller set. The args point into the reply's own buffer, and both
    // the args and a reply passed as a temporary last only until this call has returned, so
    // nothing may read the reply through them afterwards.
    args.data = reply.data();
    args.length = static_cast<int>(reply.size());
    bench->Show(EPage_Search, reinterpret_cast<intptr_t>(&args));
    bench->Paint();
  }
  // The list also holds items that are not results, such as hot groups or the page bar. The
  // dynamic cast gives null for those, which the tests assert on before using the row.
  CSearchResultRow* Row(int i) {
    return dynamic_cast<CSearchResultRow*>(Page()->Panel()->GetList()->GetItem(i));
  }
  void Search(const char16_t* text) {
    Page()->Field()->SetText(text);
    Page()->OnEditConfirm(Page()->Button());
    bench->Run();
  }
  // Reads the raw text between the first opening tag and the next closing one, so entities stay
  // escaped. In "<start>21</start>" the tag is found at 0, 5 + 2 moves to 7, the closing tag is at
  // 9, and two characters are returned. "<absent>" tells a missing element from an empty one. Only
  // tags without attributes are found.
  static std::string Tag(const std::string& body, const std::string& name) {
    size_t a = body.find("<" + name + ">");
    if (a == std::string::npos) return "<absent>";
    a += name.size() + 2;
    return body.substr(a, body.find("</" + name + ">", a) - a);
  }

  std::unique_ptr<CatalogBench> bench;
};

// The fields not set here start as zero or null. The text pointers are stored as given, so the
// texts must outlive the args, as literals do. The field type 6 comes back as searchType in the
// portal request.
tagSearchPageArgs SiteArgs(const char16_t* keyword, const char16_t* typeText) {
  tagSearchPageArgs a{};
  a.mode = ESearchMode_Site;
  a.keyword = keyword;
  a.typeText = typeText;
  a.fieldType = 6;
  return a;
}

}  // namespace

TEST(SearchMaths, ContentTypeCatalogueAndPages) {
  // The page index counts from zero and start is page * 10 + 1, so index 2 starts at 21 and index
  // 4 at 41. Type "7" keeps its own catalogue but asks for content type 1, and an empty type asks
  // for all three types without a catalogue.
  struct Case {
    const char16_t* typeText;
    int page;
    const char16_t* contentType;
    const char16_t* catalogId;
    int start;
  } cases[] = {
      {u"2", 0, u"2", u"2", 1}, {u"3", 2, u"3", u"3", 21}, {u"7", 0, u"1", u"7", 1},
      {u"1", 1, u"1", u"1", 11}, {u"", 4, u"1;2;3", u"", 41},
  };
  for (const Case& c : cases) {
    const tagSiteQuery q = MakeSiteQuery(c.typeText, c.page);
    EXPECT_EQ(c.contentType, q.contentType);
    EXPECT_EQ(c.catalogId, q.catalogId);
    EXPECT_EQ(c.start, q.start);
    EXPECT_EQ(10, q.count);
  }
  // Results that fit on one page count as zero pages, so 10 gives 0. From 11 on the division by
  // ten is rounded up: 11 gives 2 and 25 gives 3.
  EXPECT_EQ(0, SearchPageCount(0));
  EXPECT_EQ(0, SearchPageCount(10));
  EXPECT_EQ(2, SearchPageCount(11));
  EXPECT_EQ(3, SearchPageCount(25));
}

TEST_F(SearchTest, APortalResultPageShowsItsCountMarksTheKeywordAndPages) {
  OpenWith(FixtureText("searchContent.xml"), SiteArgs(u"灯塔", u"2"));
  ASSERT_NE(nullptr, Page());
  CSearchResultPanel* panel = Page()->Panel();
  EXPECT_EQ(25, panel->Total());
  EXPECT_EQ(u"25项符合搜索条件", Page()->CountBarText());
  // The page bar is an item of the list too, so it is taken off before counting results. The reply
  // carries two rows while its total is 25, and the three pages come from the total.
  EXPECT_EQ(2, panel->GetList()->GetItemCount() - (panel->GetList()->HasPageBar() ? 1 : 0));
  EXPECT_EQ(3, panel->GetList()->GetPageCount());
  bench->DumpPng("search-results");
  // The title, the author (no occurrence) and the abstract of the first result.
  ASSERT_NE(nullptr, Row(0));
  EXPECT_EQ("[灯塔]守望者", Runs(Row(0)->TitleRuns()));
  // A text without the keyword yields no runs at all rather than one plain run.
  EXPECT_TRUE(Row(0)->AuthorRuns().empty());
  EXPECT_EQ("孤岛上的[灯塔]，一个人守了二十年。", Runs(Row(0)->LineRuns(0)));
  EXPECT_TRUE(Row(1)->TitleRuns().empty());  // 纸船与河流: no occurrence

  // Page 3 asks the portal from result 21, in the page's content type and catalogue.
  panel->OnPageChanged(panel->GetList(), 2);
  bench->Run();
  auto asked = bench->Requests("searchContent");
  // The first page was handed over with the args, so paging accounts for the only request.
  ASSERT_EQ(1u, asked.size());
  const std::string& body = asked[0].body;
  EXPECT_EQ("21", Tag(body, "start"));
  EXPECT_EQ("10", Tag(body, "count"));
  EXPECT_EQ("2", Tag(body, "catalogID"));
  EXPECT_EQ("2", Tag(body, "contentType"));
  EXPECT_EQ("6", Tag(body, "searchType"));
  EXPECT_EQ("灯塔", Tag(body, "searchContent"));
  // PageShown counts from one, while OnPageChanged was given the index 2.
  EXPECT_EQ(3, panel->PageShown());
}

TEST_F(SearchTest, CaptionsByContentType) {
  struct Case {
    const char16_t* typeText;
    const char16_t* caption;
  } cases[] = {{u"1", u"图书搜索"}, {u"2", u"漫画搜索"}, {u"3", u"杂志搜索"}, {u"7", u"全站搜索"}, {nullptr, u"全站搜索"}};
  for (const Case& c : cases) {
    OpenWith(FixtureText("searchContent.xml"), SiteArgs(u"灯塔", c.typeText));
    auto* title = static_cast<CTitleBar*>(Page()->GetTitleBar());
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(c.caption, std::u16string(title->GetZoneText(0))) << U8(c.caption);
    // Leaves the page so that the next case opens it anew with its own type.
    bench->root()->GoBack(0);
  }
}

TEST_F(SearchTest, TheButtonSearchesTheTypedTextAndRefusesAnEmptyOne) {
  OpenWith(FixtureText("searchContent.xml"), SiteArgs(nullptr, nullptr));
  // No last keyword: the field is empty and shows its hint; the hint is never searched for.
  EXPECT_EQ(u"", std::u16string(Page()->Field()->GetText() ? Page()->Field()->GetText() : u""));
  // The second text is the hint itself. Set as the field's content it is refused with the same
  // message as an empty field.
  for (const char16_t* empty : {u"", u"请输入关键字"}) {
    Search(empty);
    EXPECT_EQ(u"请输入有效关键字", bench->app.LastText());
  }
  EXPECT_TRUE(bench->Requests("searchContent").empty());

  Search(u"侦探&猫");
  auto asked = bench->Requests("searchContent");
  ASSERT_EQ(1u, asked.size());
  // The body is compared unparsed, so the ampersand shows as an entity here, while the stored
  // keyword and the panel's keyword below keep the typed form.
  EXPECT_EQ("侦探&amp;猫", Tag(asked[0].body, "searchContent"));
  EXPECT_EQ("1;2;3", Tag(asked[0].body, "contentType"));
  // Without a type the catalogue element is left out altogether; an empty element would make Tag
  // return an empty string instead.
  EXPECT_EQ("<absent>", Tag(asked[0].body, "catalogID"));
  EXPECT_EQ("1", Tag(asked[0].body, "start"));
  EXPECT_EQ(u"侦探&猫", GetHotKeywords());
  EXPECT_EQ(u"侦探&猫", Page()->Panel()->Keyword());
}

TEST_F(SearchTest, TheHotListLeadsToSearchesAndContent) {
  tagSearchPageArgs args{};
  args.mode = ESearchMode_Site;
  args.hotFlag = 1;
  args.fieldType = 6;
  OpenWith(FixtureText("getHotSearchInfo.xml"), args);
  CPagedList* list = Page()->Panel()->GetList();
  ASSERT_EQ(3, list->GetItemCount());
  std::vector<std::pair<std::u16string, size_t>> groups;
  for (int i = 0; i < 3; ++i) {
    auto* g = dynamic_cast<CHotSearchGroupRow*>(list->GetItem(i));
    ASSERT_NE(nullptr, g);
    groups.push_back({g->Header(), g->Items().size()});
  }
  EXPECT_EQ((std::vector<std::pair<std::u16string, size_t>>{{u"搜索 TOP10", 2}, {u"热词搜索", 2}, {u"名家搜索", 1}}),
            groups);
  EXPECT_FALSE(Page()->CountBarShown());
  bench->DumpPng("search-hot");

  // A hot word searches the site and shows the word in the field.
  auto* words = static_cast<CHotSearchGroupRow*>(list->GetItem(1));
  // Copied rather than referenced, because the tap leads to a search that fills the list with
  // result rows. For the same reason the group row is not touched once the bench has run.
  const tagHotSearchItem word = words->Items()[0];
  words->OnPen(EPenAction_Down, word.left + 1, word.top + 1);
  words->OnPen(EPenAction_Up, word.left + 1, word.top + 1);
  bench->Run();
  auto asked = bench->Requests("searchContent");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("灯塔", Tag(asked[0].body, "searchContent"));
  EXPECT_EQ(u"灯塔", std::u16string(Page()->Field()->GetText()));
  // The search began from the hot list and the panel still reports that mode, although its list
  // now holds result rows.
  EXPECT_EQ(ESearchMode_HotList, Page()->Panel()->Mode());
  EXPECT_EQ(2, Page()->Panel()->Total());  // the demo items holding the word

  // A result's title opens its detail page.
  CSearchResultRow* row = Row(0);
  ASSERT_NE(nullptr, row);
  row->OnPen(EPenAction_Down, 5, 2);
  row->OnPen(EPenAction_Up, 5, 2);
  bench->Run();
  auto info = bench->Requests("getContentInfo");
  ASSERT_EQ(1u, info.size());
  EXPECT_EQ("B1002", info[0].Param("contentId"));
  ASSERT_FALSE(bench->probes.empty());
  EXPECT_EQ(EPage_BookDetail, bench->probes.back().pageId);
}

TEST_F(SearchTest, ResultTapsWhileSignedOutRequestNothing) {
  bench->app.m_bLoggedIn = 0;
  OpenWith(FixtureText("searchContent.xml"), SiteArgs(u"灯塔", nullptr));
  CSearchResultRow* row = Row(0);
  ASSERT_NE(nullptr, row);
  // The pen-up alone is sent. Both the content and the author request are ruled out below, so the
  // check holds for whichever part of the row the point hits.
  row->OnPen(EPenAction_Up, 5, 2);
  bench->Run();
  EXPECT_TRUE(bench->Requests("getContentInfo").empty());
  EXPECT_TRUE(bench->Requests("getAuthorInfo").empty());
}

TEST_F(SearchTest, LocalSearchListsOnlyFinishedDownloads) {
  CDownloadTaskList tasks(bench->dataFolder.c_str(), nullptr);
  PalCreateFolder(tasks.TaskFolder().c_str());
  // Searched for "林栖", t1 matches by author and t2 by author and chapter. t3 has the same author
  // but is still downloading, and t4 is finished but lacks the word, which leaves two results.
  struct Made {
    const char16_t* id;
    const char16_t* name;
    const char16_t* author;
    const char16_t* kind;
    const char16_t* chapter;
    int state;
  } made[] = {
      {u"t1", u"山间小屋的冬天", u"林栖", u".rm", nullptr, ETask_Complete},
      {u"t2", u"猫咪侦探社", u"林栖", u".QX", u"第3话 林栖的鱼干", ETask_Complete},
      {u"t3", u"纸船与河流", u"林栖", u".rm", nullptr, ETask_Downloading},
      {u"t4", u"灯塔守望者", u"周远舟", u".rm", nullptr, ETask_Complete},
  };
  for (const Made& m : made) {
    tagDownloadTask* t = NewDownloadTask();
    SetTaskText(&t->taskId, m.id);
    SetTaskText(&t->contentName, m.name);
    SetTaskText(&t->authorName, m.author);
    SetTaskText(&t->fileKind, m.kind);
    SetTaskText(&t->chapterName, m.chapter);
    SetTaskText(&t->filePath, u"\\books\\missing.rm");
    t->state = m.state;
    ASSERT_TRUE(tasks.WriteTaskFile(*t));
    FreeDownloadTask(t, 1);
  }
  // All four tasks come back from their files, the unfinished one included, so it is the search
  // that leaves t3 out and not the loading.
  ASSERT_EQ(4, tasks.LoadTasks());

  tagSearchPageArgs args{};
  args.mode = ESearchMode_Local;
  args.localList = &tasks;
  args.keyword = u"林栖";
  bench->Show(EPage_Search, reinterpret_cast<intptr_t>(&args));
  bench->Paint();
  ASSERT_NE(nullptr, Page());
  CSearchResultPanel* panel = Page()->Panel();
  EXPECT_EQ(2, panel->Total());
  EXPECT_EQ(u"2项符合搜索条件", Page()->CountBarText());
  EXPECT_EQ(0, panel->GetList()->HasPageBar());
  EXPECT_TRUE(bench->Requests("searchContent").empty());
  std::vector<std::string> titles;
  for (int i = 0; i < panel->GetList()->GetItemCount(); ++i) {
    auto* row = Row(i);
    ASSERT_NE(nullptr, row);
    titles.push_back(Runs(row->TitleRuns()) + " / " + Runs(row->AuthorRuns()));
  }
  std::sort(titles.begin(), titles.end());
  // The comic's row shows its chapter as the title.
  EXPECT_EQ(2u, titles.size());
  EXPECT_NE(titles.end(), std::find(titles.begin(), titles.end(), "第3话 [林栖]的鱼干 / [林栖]"));
  // t1's title does not contain the keyword and so has no runs, which leaves nothing before the
  // slash.
  EXPECT_NE(titles.end(), std::find(titles.begin(), titles.end(), " / [林栖]"));

  // A result whose book file is gone cannot open.
  Row(0)->OnPen(EPenAction_Up, 5, 2);
  // Every task was given the same missing path, so the outcome does not depend on which result
  // comes first.
  EXPECT_EQ(u"访问受限，请检查储存卡是否正常", bench->app.LastText());
  EXPECT_EQ(u"读写权限被设置为不允许,下载与离线阅读将不可使用", bench->app.shown.back().title);

  // A search from the button stays on the device.
  Search(u"灯塔");
  // The panel pointer taken before the search is still used, so a new search must refill this
  // panel and not replace it. Only t4 holds "灯塔".
  EXPECT_EQ(1, panel->Total());
  EXPECT_TRUE(bench->Requests("searchContent").empty());
}

TEST_F(SearchTest, OpenedFromTheMenuTheFirstThingShownIsTheHotList) {
  // With no args there is no reply to show, so the page has to ask for the hot list itself, and
  // the bench must run before the groups are there.
  bench->Show(EPage_Search, 0);
  bench->Run();
  ASSERT_NE(nullptr, Page());
  EXPECT_EQ(1u, bench->Requests("getHotSearchInfo").size());
  EXPECT_EQ(ESearchMode_HotList, Page()->Panel()->Mode());
  EXPECT_EQ(3, Page()->Panel()->GetList()->GetItemCount());
}
