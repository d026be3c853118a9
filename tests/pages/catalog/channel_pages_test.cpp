// The channel pages and the block content view on the headless screen against the local portal:
// rows of every block type from the demo catalogue, taps on the controls, paging, the first-run
// catalogue cache, tabs and channels, the extra tab file, searches and a broken answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "catalog_test_support.h"
#include "pages/catalog/blocks/block_content_view.h"
#include "pages/catalog/blocks/block_list.h"
#include "pages/catalog/blocks/block_row.h"
#include "pages/catalog/blocks/block_widgets.h"
#include "pages/catalog/channel/channel_page.h"
#include "pages/catalog/frames/block_content_page.h"
#include "platform/pal.h"
#include "portal/portal_support.h"

namespace fs = std::filesystem;

namespace {

CBlockListCtrl* ListOf(CatalogBench& b) {
  if (CChannelPage* c = b.Channel()) return c->GetView()->GetList();
  if (b.CurrentId() == EPage_BlockContent) return static_cast<CBlockContentPage*>(b.Current())->GetView()->GetList();
  return nullptr;
}

CBookListBlock* RowOfType(CBlockListCtrl* list, int type) {
  for (int i = 0; list && i < list->GetRowCount(); ++i)
    if (list->GetRow(i)->GetType() == type) return list->GetRow(i);
  return nullptr;
}

// Scrolls the control into the list's view and taps its middle.
void TapControl(CatalogBench& b, CBlockListCtrl* list, tagBlockControl* c) {
  ASSERT_NE(c, nullptr);
  CWidget* w = c->widget;
  int bottom = list->GetTop() + list->GetHeight();
  if (w->GetBottom() > bottom) list->ScrollBy(w->GetBottom() - bottom + 4);
  if (w->GetTop() < list->GetTop()) list->ScrollBy(w->GetTop() - list->GetTop() - 4);
  b.Tap(w->GetLeft() + w->GetWidth() / 2, w->GetTop() + w->GetHeight() / 2);
}

std::string Label(tagBlockControl* c) {
  return c ? U8(static_cast<CBlockWidget*>(c->widget)->GetTextValue()) : "<none>";
}

std::string Param(const portal_tool::JournalEntry& e, const std::string& key) { return e.Param(key); }

class ChannelTest : public ::testing::Test {
 protected:
  CatalogBench b;
  void OpenBooks() {
    b.Show(EPage_BookChannel);
    b.Run();
    ASSERT_NE(b.Channel(), nullptr);
  }
};

TEST_F(ChannelTest, HomeCatalogueBuildsOneRowPerDrawnBlockAfterTheWelcomeBlock) {
  OpenBooks();
  auto info = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, info.size());
  EXPECT_EQ("1", Param(info[0], "catalogId"));
  CBlockListCtrl* list = ListOf(b);
  std::vector<int> types;
  for (int i = 0; i < list->GetRowCount(); ++i) types.push_back(list->GetRow(i)->GetType());
  // Types 5, 13 and 22 make no row.
  EXPECT_EQ((std::vector<int>{23, 1, 6, 2, 4, 7, 9, 3, 12, 17, 10, 8, 11, 15, 16, 18, 19, 20, 21, 14}), types);

  // The welcome block's long form on its first layout: advert, last reading with messages, catalogue with ticket.
  auto* entry = static_cast<CEntryBlock*>(list->GetRow(0));
  EXPECT_EQ(3, entry->LineCount());
  EXPECT_EQ("新书上架: 灯塔守望者", Label(entry->FindControl(ECtl_TextAdvert)));
  EXPECT_EQ("山间小屋的冬天 第三章 初雪", Label(entry->FindControl(ECtl_LastReading)));
  EXPECT_EQ("2条", Label(entry->FindControl(ECtl_MessageCount)));
  EXPECT_EQ("0.05元", Label(entry->FindControl(ECtl_Ticket)));

  // Numbered rank rows, buttons of the catalogue text, the search row's field and button.
  CBookListBlock* rank = RowOfType(list, 7);
  EXPECT_EQ("1.北方的信", Label(rank->FindControl(ECtl_ContentLink, 0)));
  EXPECT_EQ("2.云上书院", Label(rank->FindControl(ECtl_ContentLink, 1)));
  CBookListBlock* text = RowOfType(list, 12);
  EXPECT_EQ("我要办理", Label(text->FindControl(ECtl_Order)));
  EXPECT_EQ("查看全部", Label(text->FindControl(ECtl_ViewAll)));
  CBookListBlock* search = RowOfType(list, 6);
  EXPECT_NE(nullptr, search->FindControl(ECtl_SearchField));
  EXPECT_EQ("搜索", Label(search->FindControl(ECtl_SearchButton)));
  // Recommendation rows carry their suffix; the picture-text tags are cut to two characters.
  EXPECT_EQ("北方的信(温暖治愈)", Label(RowOfType(list, 2)->FindControl(ECtl_ContentLink)));
  EXPECT_EQ("[都市]", Label(RowOfType(list, 3)->FindControl(ECtl_CatalogLink)));
  EXPECT_EQ("推荐", Label(RowOfType(list, 2)->FindControl(ECtl_CatalogTag)));

  // The cover shelf: the centre shows the first item, the left one wraps to the last.
  auto* shelf = static_cast<CCoverShelfBlock*>(RowOfType(list, 1));
  EXPECT_EQ(0, shelf->CoverItem(1));
  EXPECT_EQ(5, shelf->CoverItem(0));
  EXPECT_EQ(1, shelf->CoverItem(2));
  EXPECT_EQ("山间小屋的冬天", Label(shelf->FindControl(ECtl_ContentLink)));
  TapControl(b, list, shelf->FindControl(ECtl_CoverLeft));
  EXPECT_EQ(5, shelf->CoverItem(1));
  EXPECT_EQ("竹林听雨", Label(shelf->FindControl(ECtl_ContentLink)));
  // The pictures came as one resource group per shelf and as single files for the picture list.
  EXPECT_GE(b.Requests("getResources").size(), 2u);
  EXPECT_NE(nullptr, static_cast<CBlockWidget*>(shelf->FindControl(ECtl_CoverCentre)->widget)->GetImage());
}

TEST_F(ChannelTest, TapsOnBlockControlsSendTheirRequestsAndOpenTheirPages) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  b.portal.ClearJournal();

  // The centre cover: the item's detail, then the detail page with the reply.
  TapControl(b, list, RowOfType(list, 1)->FindControl(ECtl_CoverCentre));
  b.Run();
  auto detail = b.Requests("getContentInfo");
  ASSERT_EQ(1u, detail.size());
  EXPECT_EQ("B1001", Param(detail[0], "contentId"));
  EXPECT_EQ("4", Param(detail[0], "count"));
  ASSERT_FALSE(b.probes.empty());
  EXPECT_EQ(EPage_BookDetail, b.probes.back().pageId);
  EXPECT_NE(std::string::npos, b.probes.back().fields["data"].find("GetContentInfoRsp"));
  b.root()->GoBack(0);
  b.Run();
  ASSERT_EQ(EPage_BookChannel, b.CurrentId());
  list = ListOf(b);

  // The rank block's more button opens the rank page with its numbers and the selected tab's title.
  TapControl(b, list, RowOfType(list, 7)->FindControl(ECtl_More));
  ASSERT_EQ(EPage_Rank, b.CurrentId());
  auto rank = b.probes.back().fields;
  EXPECT_EQ("1", rank["tabKey"]);
  EXPECT_EQ("11", rank["catalogId"]);
  EXPECT_EQ("2", rank["rankType"]);
  EXPECT_EQ("1", rank["rankTime"]);
  EXPECT_EQ("首页", rank["catalogName"]);
  b.root()->GoBack(0);
  b.Run();
  list = ListOf(b);

  // A catalogue link of a topic list opens the catalogue's block page with its name.
  b.portal.ClearJournal();
  TapControl(b, list, RowOfType(list, 8)->FindControl(ECtl_CatalogLink));
  b.Run();
  auto catalog = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, catalog.size());
  EXPECT_EQ("CAT21", Param(catalog[0], "catalogId"));
  EXPECT_EQ(EPage_CatalogInfo, b.CurrentId());
  EXPECT_EQ("冬日暖书", b.probes.back().fields["caption"]);
  b.root()->GoBack(0);
  b.Run();
  list = ListOf(b);

  // Coming back built the welcome block again in its short form (advert only).
  EXPECT_EQ(1, static_cast<CEntryBlock*>(list->GetRow(0))->LineCount());
}

TEST_F(ChannelTest, WelcomeMessagesOpenTheUserSpaceAndThePackageOrderAsksFirst) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  TapControl(b, list, list->GetRow(0)->FindControl(ECtl_MessageCount));
  ASSERT_EQ(EPage_Space, b.CurrentId());
  EXPECT_EQ("0", b.probes.back().fields["tab"]);
  b.root()->GoBack(0);
  b.Run();
  list = ListOf(b);

  b.portal.ClearJournal();
  TapControl(b, list, RowOfType(list, 12)->FindControl(ECtl_Order));
  ASSERT_FALSE(b.app.shown.empty());
  EXPECT_EQ(u"本书包订购当日生效,当月扣费(不支持书券支付),确定办理?", b.app.shown.back().text);
  EXPECT_EQ(u"确定", b.app.shown.back().left);
  EXPECT_TRUE(b.Requests("subscribeCatalog").empty());
  ASSERT_NE(nullptr, b.app.lastListener);
  b.app.lastListener->OnDialogResult(0);
  b.Run();
  auto sent = b.Requests("subscribeCatalog");
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("CAT13", Param(sent[0], "catalogId"));
  EXPECT_EQ(u"尊敬的用户,您已经成功订购[包月书屋]书包,当日生效", b.app.LastText());
  // The channel asked its tab again without the response cache, keeping the rows.
  EXPECT_FALSE(b.Requests("getCatalogInfo").empty());
}

TEST_F(ChannelTest, EmptySearchIsRefusedWithoutTouchingTheStoredKeyword) {
  std::u16string keywordFile = b.dataFolder + u"\\keyword.dat";
  const uint8_t old[] = {0xE7, 0x65, 0xCD, 0x8B};  // "旧词" in UTF-16LE
  PalWriteFile(keywordFile.c_str(), old, sizeof old, 0, 0, 0);
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  auto* search = static_cast<CSearchBlock*>(RowOfType(list, 6));
  // The field shows the last keyword; the user clears it and taps the button.
  EXPECT_EQ(u"旧词", search->GetField()->GetTextValue());
  search->GetField()->SetText(u"");
  b.portal.ClearJournal();
  TapControl(b, list, search->FindControl(ECtl_SearchButton));
  EXPECT_EQ(u"请输入有效关键字", b.app.LastText());
  EXPECT_EQ(3000, b.app.shown.back().timedMs);
  EXPECT_TRUE(b.Requests("searchContent").empty());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(portal_support::ReadFileBytes(keywordFile, &bytes));
  EXPECT_EQ(std::vector<uint8_t>(old, old + 4), bytes);

  // A keyword of spaces is a keyword: it is stored and searched in the books channel.
  search->GetField()->SetText(u"  ");
  TapControl(b, list, search->FindControl(ECtl_SearchButton));
  b.Run();
  auto sent = b.Requests("searchContent");
  ASSERT_EQ(1u, sent.size());
  EXPECT_NE(std::string::npos, sent[0].body.find("<searchContent>  </searchContent>"));
  EXPECT_NE(std::string::npos, sent[0].body.find("<contentType>1</contentType>"));
  EXPECT_EQ(EPage_Search, b.CurrentId());
  EXPECT_EQ("  ", b.probes.back().fields["keyword"]);
  ASSERT_TRUE(portal_support::ReadFileBytes(keywordFile, &bytes));
  EXPECT_EQ((std::vector<uint8_t>{0x20, 0, 0x20, 0}), bytes);
}

TEST_F(ChannelTest, MoreOpensTheBlockPageWhichPagesTwentyAtATimeAndKeepsItsBarOnFailure) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  b.portal.ClearJournal();
  TapControl(b, list, RowOfType(list, 1)->FindControl(ECtl_More));
  b.Run();
  auto first = b.Requests("getBlockContent");
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ("HB01", Param(first[0], "blockId"));
  EXPECT_EQ("1", Param(first[0], "start"));
  EXPECT_EQ("20", Param(first[0], "count"));
  ASSERT_EQ(EPage_BlockContent, b.CurrentId());
  auto* page = static_cast<CBlockContentPage*>(b.Current());
  EXPECT_EQ(u"本周新书", page->GetCaption());
  EXPECT_EQ(u"<<图书", page->GetBackTitle());
  list = ListOf(b);
  // 41 items: three pages; in this mode a cover shelf is a picture list without title or more button.
  EXPECT_EQ(3, list->GetPageCount());
  EXPECT_EQ(0, list->GetPageBarPage());
  ASSERT_EQ(1, list->GetRowCount());
  EXPECT_EQ(EBlock_PictureList, list->GetRow(0)->GetType());
  EXPECT_EQ(nullptr, list->GetRow(0)->FindControl(ECtl_More));
  EXPECT_EQ(20, list->GetRow(0)->GetBlock()->contents.GetCount());

  auto tapBar = [&](int button) {
    tagUiRect rc{};
    list->ScrollBy(100000);
    ASSERT_EQ(1, list->PageBarButton(button, &rc));
    b.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    b.Run();
  };
  b.portal.ClearJournal();
  tapBar(2);  // next
  auto next = b.Requests("getBlockContent");
  ASSERT_EQ(1u, next.size());
  EXPECT_EQ("21", Param(next[0], "start"));
  EXPECT_EQ(1, list->GetPageBarPage());
  EXPECT_EQ(1, page->GetView()->GetShownPage());

  // The last page fails: the bar stays on the page still shown.
  portal_tool::Faults drop;
  drop.drop = true;
  b.portal.PushFaults(drop);
  tapBar(3);  // last
  EXPECT_EQ(1, list->GetPageBarPage());
  EXPECT_EQ(1, page->GetView()->GetShownPage());

  // A swipe to the right goes back to the channel.
  b.Press(20, 200);
  b.Move(60, 201);
  b.Move(120, 202);
  b.Release(120, 202);
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());
}

TEST_F(ChannelTest, TabsAskTheirCataloguesAndTheBottomStripSwitchesChannels) {
  OpenBooks();
  CChannelPage* books = b.Channel();
  std::vector<std::string> titles;
  for (auto& t : books->GetTabs()) titles.push_back(U8(t.title) + "=" + std::to_string(t.value));
  EXPECT_EQ((std::vector<std::string>{"首页=1", "编辑推荐=2", "包月书屋=3", "分类=4"}), titles);
  b.portal.ClearJournal();
  tagUiRect rc{};
  ASSERT_EQ(1, books->TabRect(2, &rc));
  b.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  b.Run();
  auto asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT13", Param(asked[0], "catalogId"));
  EXPECT_EQ(2, books->GetSelectedIndex());

  ASSERT_EQ(1, books->NaviRect(1, &rc));
  b.portal.ClearJournal();
  b.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  b.Run();
  ASSERT_EQ(EPage_ComicChannel, b.CurrentId());
  asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("2", Param(asked[0], "catalogId"));
  std::vector<std::string> comicTabs;
  for (auto& t : b.Channel()->GetTabs()) comicTabs.push_back(U8(t.title));
  EXPECT_EQ((std::vector<std::string>{"首页", "连载漫画", "热门"}), comicTabs);
  EXPECT_NE(nullptr, RowOfType(ListOf(b), 1));
}

TEST_F(ChannelTest, ACatalogueLinkBecomesTheExtraTabKeptInItsFile) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  b.portal.ClearJournal();
  // The tag of the recommendation block names its catalogue "推荐书单".
  TapControl(b, list, RowOfType(list, 2)->FindControl(ECtl_CatalogTag));
  b.Run();
  CChannelPage* books = b.Channel();
  ASSERT_NE(books, nullptr);
  ASSERT_EQ(5u, books->GetTabs().size());
  EXPECT_EQ(u"推荐书单", books->GetTabs()[2].title);
  EXPECT_EQ(3, books->GetTabs()[2].value);
  EXPECT_EQ(4, books->GetTabs()[3].value);
  EXPECT_EQ(2, books->GetSelectedIndex());
  auto asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT10", Param(asked[0], "catalogId"));

  // The file: 600 bytes, the id, then the title's first two characters, every other byte zero.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(portal_support::ReadFileBytes(b.dataFolder + u"\\catalogtabitem1.txt", &bytes));
  ASSERT_EQ(600u, bytes.size());
  std::vector<uint8_t> expect(600, 0);
  const char id[] = "CAT10";
  for (int i = 0; i < 5; ++i) expect[2 * i] = static_cast<uint8_t>(id[i]);
  expect[300] = 0xA8;  // 推
  expect[301] = 0x63;
  expect[302] = 0x50;  // 荐
  expect[303] = 0x83;
  EXPECT_EQ(expect, bytes);

  // A new books page restores the tab cut to two characters.
  b.Show(EPage_ComicChannel);
  b.Run();
  b.Show(EPage_BookChannel);
  b.Run();
  ASSERT_NE(b.Channel(), nullptr);
  ASSERT_GE(b.Channel()->GetTabs().size(), 3u);
  EXPECT_EQ(u"推荐", b.Channel()->GetTabs()[2].title);
  EXPECT_EQ(u"CAT10", b.Channel()->GetTabs()[2].key);
}

TEST(ChannelTabFile, LongIdsAreCutSoThatTheirTerminatorFitsAndShortFilesRead) {
  CatalogBench b;
  std::u16string path = b.dataFolder + u"\\t.txt";
  std::u16string longId(400, u'9');
  ASSERT_EQ(1, WriteChannelTabFile(path, longId, u"甲"));
  std::u16string id, title;
  ASSERT_EQ(1, ReadChannelTabFile(path, &id, &title));
  EXPECT_EQ(149u, id.size());
  EXPECT_EQ(u"甲", title);
  const uint8_t shortFile[] = {'7', 0, 0, 0};
  PalWriteFile(path.c_str(), shortFile, sizeof shortFile, 0, 0, 0);
  EXPECT_EQ(0, ReadChannelTabFile(path, &id, &title));  // no title: no extra tab
  EXPECT_EQ(0, ReadChannelTabFile(b.dataFolder + u"\\missing.txt", &id, &title));
}

TEST(ChannelFirstRun, TheStoredHomeCatalogueShowsAtOnceAndTheNetworkOnlyRefreshesItsPictures) {
  CatalogBench b;
  b.Show(EPage_BookChannel);
  b.Run();
  // A run later: the stored answer is older than two hours and the pictures are gone.
  std::vector<fs::path> pictures;
  const fs::path cache = LinuxPath(b.cacheFolder);
  for (auto& e : fs::recursive_directory_iterator(cache)) {
    if (!e.is_regular_file()) continue;
    if (e.path().extension() == ".img") {
      pictures.push_back(e.path());
      continue;
    }
    std::string relative = e.path().lexically_relative(cache).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    ASSERT_TRUE(SetFileAge(b.cacheFolder + u"\\" + portal_support::Utf8ToUtf16(relative), 3 * 3600));
  }
  ASSERT_FALSE(pictures.empty());
  for (auto& p : pictures) fs::remove(p);
  b.root()->GoBack(0);
  ResetCatalogGlobals();
  b.portal.ClearJournal();
  b.Show(EPage_MagazineChannel);
  b.Run();
  b.portal.ClearJournal();
  ResetCatalogGlobals();
  b.Show(EPage_BookChannel);
  // Shown from the stored answer before anything came back from the network.
  CBlockListCtrl* list = ListOf(b);
  ASSERT_GT(list->GetRowCount(), 10);
  CBookListBlock* firstShelf = RowOfType(list, 1);
  EXPECT_EQ(1, g_bResourceRefresh);
  b.Run();
  // One silent request went out; its answer refreshed the pictures and left the rows alone.
  auto asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("1", Param(asked[0], "catalogId"));
  EXPECT_EQ(0, g_bResourceRefresh);
  EXPECT_EQ(firstShelf, RowOfType(ListOf(b), 1));
  EXPECT_FALSE(b.Requests("getResources").empty());
}

TEST(ChannelFirstRun, AFreshStoredCatalogueSendsNothingAndStartsThePicturesAtOnce) {
  CatalogBench b;
  b.Show(EPage_BookChannel);
  b.Run();
  b.Show(EPage_ComicChannel);
  b.Run();
  ResetCatalogGlobals();
  b.portal.ClearJournal();
  // The stored pictures (of both channels) are gone; the stored answer is fresh.
  const fs::path cache = LinuxPath(b.cacheFolder);
  size_t removed = 0;
  for (auto& e : fs::recursive_directory_iterator(cache))
    if (e.is_regular_file() && e.path().extension() == ".img") removed += fs::remove(e.path());
  ASSERT_GT(removed, 0u);
  b.Show(EPage_BookChannel);
  b.Run();
  EXPECT_TRUE(b.Requests("getCatalogInfo").empty());
  EXPECT_GT(ListOf(b)->GetRowCount(), 10);
  // The pictures started at once: asked for and stored again.
  EXPECT_FALSE(b.Requests("getResources").empty());
  size_t stored = 0;
  for (auto& e : fs::recursive_directory_iterator(cache))
    stored += e.is_regular_file() && e.path().extension() == ".img";
  EXPECT_GT(stored, 0u);
}

TEST(ChannelBrokenAnswer, ShowsTheResultMessageAndTheTabsStillWork) {
  CatalogBench b;
  portal_tool::Reply broken;
  broken.resultCode = 2007;
  broken.body = "<Response><GetCatalogInfoRsp><BlockList><Blo";
  b.portal.SetReply("getCatalogInfo", broken);
  b.Show(EPage_BookChannel);
  b.Run();
  ASSERT_FALSE(b.app.shown.empty());
  EXPECT_EQ(std::u16string(GetResultText(2007)), b.app.LastText());
  ASSERT_NE(b.Channel(), nullptr);
  EXPECT_EQ(0, ListOf(b)->GetRowCount());
  b.DumpPng("broken-answer");

  b.portal.ClearReplies();
  tagUiRect rc{};
  ASSERT_EQ(1, b.Channel()->TabRect(0, &rc));
  b.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  b.Run();
  EXPECT_GT(ListOf(b)->GetRowCount(), 10);
}

// Screens for people to look at: the three channels with their covers and a block's content page.
TEST(ChannelShots, BooksComicsMagazinesAndABlockPageAtTwoSizes) {
  for (auto size : {std::pair<int, int>{240, 320}, std::pair<int, int>{480, 800}}) {
    CatalogBench b(size.first, size.second);
    std::string suffix = std::to_string(size.first) + "x" + std::to_string(size.second);
    for (int id : {EPage_BookChannel, EPage_ComicChannel, EPage_MagazineChannel}) {
      b.Show(id);
      b.Run();
      ASSERT_NE(b.Channel(), nullptr);
      auto* shelf = RowOfType(ListOf(b), 1);
      ASSERT_NE(shelf, nullptr);
      EXPECT_NE(nullptr, static_cast<CBlockWidget*>(shelf->FindControl(ECtl_CoverCentre)->widget)->GetImage());
      EXPECT_FALSE(b.DumpPng(std::to_string(id) + "-" + suffix).empty());
    }
    b.Show(EPage_BookChannel);
    b.Run();
    CBlockListCtrl* list = ListOf(b);
    list->ScrollBy(list->GetContentHeight() / 3);
    b.DumpPng("7-scrolled-" + suffix);
    TapControl(b, list, RowOfType(list, 1)->FindControl(ECtl_More));
    b.Run();
    ASSERT_EQ(EPage_BlockContent, b.CurrentId());
    EXPECT_FALSE(b.DumpPng("25-" + suffix).empty());
  }
}

}  // namespace
