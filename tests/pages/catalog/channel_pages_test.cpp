// The channel pages and the block content view on the headless screen against the local portal:
// rows of every block type from the demo catalogue, taps on the controls, paging, the first-run
// catalogue cache, tabs and channels, the extra tab file, searches and a broken answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "catalog_test_support.h"
#include "pages/reading/book_reading_page.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/reading_env.h"
#include "pages/catalog/blocks/block_content_view.h"
#include "pages/catalog/blocks/block_list.h"
#include "pages/catalog/blocks/block_row.h"
#include "pages/catalog/blocks/block_widgets.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/channel/channel_page.h"
#include "pages/catalog/frames/block_content_page.h"
#include "platform/pal.h"
#include "gfx/orvo_image.h"
#include "portal/portal_support.h"
#include "ui/controls/image_button.h"
#include "ui/controls/main_menu.h"
#include "ui/controls/navi_bars.h"
#include "ui/controls/scroll_bar.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/ui_metrics.h"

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

void TapWidget(CatalogBench& b, CWidget* w) {
  ASSERT_NE(w, nullptr);
  b.Tap(w->GetLeft() + w->GetWidth() / 2, w->GetTop() + w->GetHeight() / 2);
}

void TapRect(CatalogBench& b, const tagUiRect& rc) { b.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }

CBottomTabBar* NaviBar(CChannelPage* page) { return static_cast<CBottomTabBar*>(page->GetNaviTabBar()); }

std::string SelectedTitle(CChannelPage* page) {
  const char16_t* t = page->GetSelectedTab(-1);
  return t ? U8(t) : "<none>";
}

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
  EXPECT_EQ("雾港夜航 第一章 起锚", Label(entry->FindControl(ECtl_LastReading)));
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

// The portal's suggestion for a user who never searched arrives after the rows are built: the search
// row takes it at the next paint; the user's own search replaces it and drops it.
TEST_F(ChannelTest, ALaterSuggestionReachesTheSearchRowAndTheUsersSearchDropsIt) {
  static std::u16string suggestion;
  static int dropped;
  suggestion.clear();
  dropped = 0;
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  auto* search = static_cast<CSearchBlock*>(RowOfType(list, 6));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(u"", search->GetField()->GetTextValue());
  CatalogEnv().pfnSuggestedKeyword = [] { return suggestion.empty() ? nullptr : suggestion.c_str(); };
  CatalogEnv().pfnDropSuggestedKeyword = [] {
    suggestion.clear();
    ++dropped;
  };
  suggestion = u"雪夜来信";
  CatalogEnv().hotKeywordChanged = 1;
  b.Paint();
  EXPECT_EQ(u"雪夜来信", search->GetField()->GetTextValue());
  EXPECT_EQ(0, CatalogEnv().hotKeywordChanged);

  search->GetField()->SetText(u"山");
  TapControl(b, list, search->FindControl(ECtl_SearchButton));
  b.Run();
  EXPECT_GE(dropped, 1);
  EXPECT_TRUE(suggestion.empty());
  EXPECT_EQ(u"山", GetHotKeywords());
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
    b.Paint();  // the bar's buttons are placed where it is drawn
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

TEST_F(ChannelTest, TheMoreButtonOpensTheMainMenuWhoseZoneEntryOpensTheZoneChannelOnItsCatalogue) {
  OpenBooks();
  CChannelPage* books = b.Channel();
  CMainMenuPopup* menu = NaviBar(books)->GetMainMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->IsVisible());
  tagUiRect rc{};
  ASSERT_EQ(1, books->NaviRect(4, &rc));
  TapRect(b, rc);
  ASSERT_TRUE(menu->IsVisible());
  b.DumpPng("7-menu-240x320");

  // The zone section lists the zone channel's catalogues from the sign-on answer.
  CMainMenuSection* zone = menu->GetSection(1);
  ASSERT_NE(zone, nullptr);
  ASSERT_EQ(2, zone->GetEntryCount());
  EXPECT_EQ(u"漫画专区", std::u16string(zone->GetEntry(1)->GetText()));
  b.portal.ClearJournal();
  TapWidget(b, zone->GetEntry(1));
  b.Run();
  ASSERT_EQ(EPage_ZoneChannel, b.CurrentId());
  EXPECT_EQ("漫画专区", SelectedTitle(b.Channel()));
  auto asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT41", Param(asked[0], "catalogId"));
  // The zone section now sits on the bar's swappable tab, selected.
  EXPECT_EQ(3, NaviBar(b.Channel())->GetCurSel());
  EXPECT_TRUE(b.portal.Unanswered().empty());
}

TEST_F(ChannelTest, MainMenuButtonsOpenTheirPagesAndAPageNotBuiltSaysSo) {
  OpenBooks();
  CChannelPage* books = b.Channel();
  CMainMenuPopup* menu = NaviBar(books)->GetMainMenu();
  tagUiRect rc{};
  ASSERT_EQ(1, books->NaviRect(4, &rc));
  // "推荐" opens the recommend page (3); the settings page (14) is not among the catalogue's pages:
  // that tap says so and the channel stays.
  TapRect(b, rc);
  CMainMenuButtonRow* buttons = menu->GetButtonRow();
  ASSERT_NE(buttons, nullptr);
  ASSERT_EQ(7, buttons->GetButtonCount());
  TapWidget(b, static_cast<CWidget*>(buttons->GetButton(2)->pButton));
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(EPage_RecommandFriends, b.CurrentId());
  b.root()->GoBack(0);
  b.Run();
  ASSERT_EQ(EPage_BookChannel, b.CurrentId());
  TapRect(b, rc);
  b.app.shown.clear();
  TapWidget(b, static_cast<CWidget*>(buttons->GetButton(1)->pButton));
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());
  ASSERT_EQ(1u, b.app.shown.size());
  EXPECT_EQ(u"不支持的操作", b.app.shown[0].text);
  EXPECT_EQ(3000, b.app.shown[0].timedMs);

  // The help button opens the help index over the channel.
  TapRect(b, rc);
  TapWidget(b, static_cast<CWidget*>(buttons->GetButton(5)->pButton));
  EXPECT_EQ(EPage_Help, b.CurrentId());
  b.root()->GoBack(0);
  b.Run();
  ASSERT_EQ(EPage_BookChannel, b.CurrentId());

  // The search button opens the search page (a probe here); the bookshelf tab opens the bookshelf.
  TapRect(b, rc);
  TapWidget(b, static_cast<CWidget*>(buttons->GetButton(0)->pButton));
  EXPECT_EQ(EPage_Search, b.CurrentId());
  b.root()->GoBack(0);
  b.Run();
  ASSERT_EQ(EPage_BookChannel, b.CurrentId());
  ASSERT_EQ(1, b.Channel()->NaviRect(3, &rc));
  TapRect(b, rc);
  EXPECT_EQ(EPage_BookShelf, b.CurrentId());
}

TEST_F(ChannelTest, ZoneBlocksMoreOpensTheZoneChannelOnTheCatalogueOfTheBlocksType) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  // The topics block (type 8) lists a comics-zone catalogue of type 5 last.
  CBookListBlock* topics = RowOfType(list, 8);
  ASSERT_NE(topics, nullptr);
  EXPECT_EQ(u"5", topics->GetActionData()->extra);
  b.portal.ClearJournal();
  TapControl(b, list, topics->FindControl(ECtl_More));
  b.Run();
  ASSERT_EQ(EPage_ZoneChannel, b.CurrentId());
  std::vector<std::string> tabs;
  for (auto& t : b.Channel()->GetTabs()) tabs.push_back(U8(t.title) + "=" + std::to_string(t.value));
  EXPECT_EQ((std::vector<std::string>{"精品专区=1", "漫画专区=2"}), tabs);
  EXPECT_EQ("漫画专区", SelectedTitle(b.Channel()));
  auto asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT41", Param(asked[0], "catalogId"));

  // A zone record naming a catalogue by name only selects by name; an unknown type selects nothing.
  tagChannelPageArgs byName{4, nullptr, u"漫画专区", nullptr, 0, 0};
  b.Show(EPage_ZoneChannel, reinterpret_cast<intptr_t>(&byName));
  b.Run();
  EXPECT_EQ("漫画专区", SelectedTitle(b.Channel()));
  tagChannelPageArgs unknown{4, u"9", u"漫画专区", nullptr, 0, 0};
  b.Show(EPage_ZoneChannel, reinterpret_cast<intptr_t>(&unknown));
  b.Run();
  EXPECT_EQ("精品专区", SelectedTitle(b.Channel()));
}

TEST_F(ChannelTest, LastReadingOpensTheBookmarkedChapterThroughTheContentOpener) {
  CRootView::SetCreator(EPage_BookReading, &CreateBookReadingPage);
  ReadingEnv().channel = b.channel;
  ReadingEnv().frame = b.frame();
  CContentFetcher::Reset();
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  auto* entry = static_cast<CEntryBlock*>(list->GetRow(0));
  b.portal.ClearJournal();
  TapControl(b, list, entry->FindControl(ECtl_LastReading));
  b.Run();
  // The bookmark's chapter at its position (no part named), then the book reading page with it.
  auto asked = b.Requests("getChapterInfo2");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ("B3001", asked[0].Param("contentId"));
  EXPECT_EQ("C3001001", asked[0].Param("chapterId"));
  EXPECT_EQ("0", asked[0].Param("offset"));
  EXPECT_EQ("", asked[0].Param("pageOrder"));
  EXPECT_EQ(EPage_BookReading, b.CurrentId());
  ReadingEnv() = tagReadingEnv();
  CContentFetcher::Reset();
}

// Pages share the main channel: a page hidden late never drops or takes the request of the page shown.
TEST_F(ChannelTest, HidingOnePageLeavesTheRequestOfThePageShownAlone) {
  OpenBooks();
  CBlockContentView* booksView = b.Channel()->GetView();
  const int booksRows = booksView->GetList()->GetRowCount();
  TapControl(b, ListOf(b), RowOfType(ListOf(b), 1)->FindControl(ECtl_More));
  b.Run();
  ASSERT_EQ(EPage_BlockContent, b.CurrentId());
  auto* page = static_cast<CBlockContentPage*>(b.Current());
  b.portal.ClearJournal();

  // The block page asks for its second page; the channel page's hide comes only afterwards.
  page->GetView()->OnGotoPage(1);
  ASSERT_EQ(1, b.channel->PendingCount());
  booksView->OnPageHide();
  b.Run();
  EXPECT_EQ(1, page->GetView()->GetShownPage());
  EXPECT_EQ(1, ListOf(b)->GetPageBarPage());
  EXPECT_EQ(booksRows, booksView->GetList()->GetRowCount());
  EXPECT_EQ(1u, b.Requests("getBlockContent").size());

  // The other order: going back hides the block page first, and the channel's own request made on
  // its return is kept by that hide and answered to the channel.
  b.portal.ClearJournal();
  b.root()->GoBack(0);
  ASSERT_EQ(EPage_BookChannel, b.CurrentId());
  b.Channel()->ReloadCurrentTab();
  ASSERT_EQ(1, b.channel->PendingCount());
  page = nullptr;  // deleted at the end of the dispatch that went back
  b.Run();
  auto asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(booksRows, ListOf(b)->GetRowCount());
  // A hide of the view that made the request does drop it.
  b.Channel()->ReloadCurrentTab();
  ASSERT_EQ(1, b.channel->PendingCount());
  b.Channel()->GetView()->OnPageHide();
  ASSERT_TRUE(b.RunUntil([&] { return b.channel->PendingCount() == 0; }));
}

// A drag that ends on the control it started on is still a tap for the list; one that ends elsewhere
// taps nothing.
TEST_F(ChannelTest, ADragEndingOnItsControlTapsItAndOneEndingElsewhereDoesNot) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  CWidget* advert = static_cast<CEntryBlock*>(list->GetRow(0))->FindControl(ECtl_TextAdvert)->widget;
  const int x = advert->GetLeft() + advert->GetWidth() / 2, y = advert->GetTop() + advert->GetHeight() / 2;
  b.portal.ClearJournal();
  // Leftwards past the frame's tap tolerance, inside the same advert line.
  b.Press(x, y);
  b.Move(x - 15, y);
  b.Move(x - 30, y);
  b.Release(x - 30, y);
  b.Run();
  auto asked = b.Requests("getContentInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("B1002", Param(asked[0], "contentId"));
  b.root()->GoBack(0);
  b.Run();
  ASSERT_EQ(EPage_BookChannel, b.CurrentId());

  b.portal.ClearJournal();
  list = ListOf(b);
  advert = static_cast<CEntryBlock*>(list->GetRow(0))->FindControl(ECtl_TextAdvert)->widget;
  b.Press(x, y);
  b.Move(x, list->GetTop() + list->GetHeight() - 2);
  b.Release(x, list->GetTop() + list->GetHeight() - 2);
  b.Run();
  EXPECT_TRUE(b.Requests("getContentInfo").empty());
}

// A section chosen in the main menu stays on the bar's swappable tab: that tab leads to it again.
TEST_F(ChannelTest, TheSwappableTabRemembersTheSectionLastChosenInTheMainMenu) {
  OpenBooks();
  CChannelPage* books = b.Channel();
  CBottomTabBar* bar = NaviBar(books);
  tagUiRect more{}, swap{};
  ASSERT_EQ(1, books->NaviRect(4, &more));
  ASSERT_EQ(1, books->NaviRect(3, &swap));
  TapRect(b, more);
  CMainMenuSection* rank = bar->GetMainMenu()->GetSection(2);
  ASSERT_NE(rank, nullptr);
  ASSERT_EQ(u"漫画", std::u16string(rank->GetEntry(1)->GetText()));
  TapWidget(b, rank->GetEntry(1));
  ASSERT_EQ(EPage_Rank, b.CurrentId());
  ASSERT_FALSE(b.probes.empty());
  EXPECT_EQ("2", b.probes.back().fields["tabKey"]);
  // Back on the channel the rank section sits on the swappable tab, the bookshelf back in the menu.
  b.root()->GoBack(0);
  b.Run();
  ASSERT_EQ(EPage_BookChannel, b.CurrentId());
  EXPECT_EQ(2, bar->GetDockedSection());
  EXPECT_TRUE(rank->IsHidden());
  EXPECT_FALSE(bar->GetMainMenu()->GetSection(0)->IsHidden());
  EXPECT_EQ(0, bar->GetCurSel());
  TapRect(b, swap);
  EXPECT_EQ(EPage_Rank, b.CurrentId());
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
  // The tab already selected takes no tap; another one asks its catalogue.
  ASSERT_EQ(1, b.Channel()->TabRect(1, &rc));
  b.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  b.Run();
  EXPECT_EQ(3, ListOf(b)->GetRowCount());
}

// At every screen size the title strip and the navigation bar lie wholly on the screen, the bar's
// skin background fills its tabs, its icons fit inside it, the view lies between the two and the
// popup window fits there too. Each size is written as a PNG for people to look at.
TEST(ChannelLayout, EveryScreenSizeKeepsBothStripsOnTheScreen) {
  const std::pair<int, int> sizes[] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                                       {480, 640}, {480, 720}, {480, 800}, {800, 480}};
  for (auto size : sizes) {
    const std::string name = std::to_string(size.first) + "x" + std::to_string(size.second);
    CatalogBench b(size.first, size.second);
    b.Show(EPage_BookChannel);
    b.Run();
    CChannelPage* page = b.Channel();
    ASSERT_NE(page, nullptr) << name;
    CTabBar* strip = page->GetTitleBar();
    CTabBar* bar = page->GetNaviTabBar();
    EXPECT_EQ(0, strip->GetTop()) << name;
    EXPECT_EQ(size.first, strip->GetWidth()) << name;
    // The strip's background covers it (an image stretches to three times its size at most).
    COrvoImage* stripBg = b.frame()->LoadImage(u"\\realNew\\TitleTabBg.png");
    ASSERT_NE(stripBg, nullptr) << name;
    EXPECT_GE(3 * stripBg->Width(), strip->GetWidth()) << name;
    EXPECT_EQ(size.second, bar->GetTop() + bar->GetHeight()) << name;
    for (int i = 0; i < 5; ++i) {
      tagUiRect rc{};
      ASSERT_EQ(1, page->NaviRect(i, &rc)) << name;
      EXPECT_GE(rc.top, bar->GetTop()) << name;
      EXPECT_LE(rc.bottom, size.second) << name;
      EXPECT_LE(rc.right, size.first) << name;
      COrvoImage* icon = bar->GetItem(i)->pNormalImage;
      ASSERT_NE(icon, nullptr) << name;
      EXPECT_LE(icon->Height(), rc.bottom - rc.top) << name;
      EXPECT_LE(icon->Width(), rc.right - rc.left) << name;
    }
    COrvoImage* background = b.frame()->LoadImage(u"\\Control\\NaviTabBg.png");
    ASSERT_NE(background, nullptr) << name;
    EXPECT_EQ(bar->GetHeight(), background->Height()) << name;
    EXPECT_EQ(size.first, background->Width()) << name;
    CBlockContentView* view = page->GetView();
    EXPECT_GE(view->GetTop(), strip->GetTop() + strip->GetHeight()) << name;
    EXPECT_LE(view->GetTop() + view->GetHeight(), bar->GetTop()) << name;
    // The cover shelf starts on the first screen: its covers end above the bottom bar, whole.
    CBookListBlock* shelf = RowOfType(ListOf(b), 1);
    ASSERT_NE(shelf, nullptr) << name;
    ASSERT_LT(shelf->GetTop(), view->GetTop() + view->GetHeight()) << name;
    for (int kind : {ECtl_CoverLeft, ECtl_CoverCentre, ECtl_CoverRight}) {
      tagBlockControl* cover = shelf->FindControl(kind);
      ASSERT_NE(cover, nullptr) << name;
      CWidget* w = static_cast<CWidget*>(cover->widget);
      EXPECT_GE(w->GetTop(), view->GetTop()) << name;
      EXPECT_LE(w->GetTop() + w->GetHeight(), view->GetTop() + view->GetHeight()) << name;
      EXPECT_GE(w->GetHeight(), 40 * std::min(size.first, size.second) / 240) << name;
      EXPECT_LE(w->GetLeft() + w->GetWidth(), size.first) << name;
    }
    // Rows run on below the bar: the scroll bar is there for the pen, hidden at rest.
    ASSERT_NE(ListOf(b)->GetScrollBar(), nullptr) << name;
    EXPECT_FALSE(ListOf(b)->IsNoScroll()) << name;
    EXPECT_FALSE(ListOf(b)->GetScrollBar()->IsVisible()) << name;
    COrvoImage* popup = b.frame()->LoadImage(u"\\popmessage.png");
    ASSERT_NE(popup, nullptr) << name;
    EXPECT_LE(popup->Height(), bar->GetTop() - (strip->GetTop() + strip->GetHeight())) << name;
    EXPECT_GT(ListOf(b)->GetRowCount(), 10) << name;
    EXPECT_FALSE(b.DumpPng("7-" + name).empty());
    // The main menu stands on the bar, as tall as its visible bands: a section band and the button
    // row at their full heights where they fit under the top strip, else squeezed to fit. The page
    // shows above it, and a tap there is outside the menu.
    CMainMenuPopup* menu = static_cast<CBottomTabBar*>(bar)->GetMainMenu();
    ASSERT_NE(menu, nullptr) << name;
    int visible = 0, sum = 0;
    for (int i = 0; i < menu->GetItemCount(); ++i) sum += menu->GetItem(i)->GetHeight();
    for (int i = 0; i < CMainMenuPopup::SECTION_COUNT; ++i) visible += menu->GetSection(i)->IsHidden() ? 0 : 1;
    EXPECT_EQ(3, visible) << name;  // the bookshelf is docked on the bar
    const int full = visible * UiMetrics().m_nLen50b + UiMetrics().m_nLen70;
    EXPECT_EQ(sum, menu->GetHeight()) << name;
    EXPECT_EQ(bar->GetTop(), menu->GetTop() + menu->GetHeight()) << name;
    EXPECT_GE(menu->GetTop(), strip->GetTop() + strip->GetHeight()) << name;
    if (full <= bar->GetTop() - (strip->GetTop() + strip->GetHeight())) {
      EXPECT_EQ(full, menu->GetHeight()) << name;
      EXPECT_EQ(-1, menu->OnPen(EPenAction_Up, size.first / 2, menu->GetTop() - 1)) << name;
    } else {
      EXPECT_TRUE(size.first > size.second) << name;  // only the landscape screens are too short
    }
    int last = -1;
    for (int i = 0; i < menu->GetItemCount(); ++i) {
      CListItem* item = menu->GetItem(i);
      if (item->GetHeight() == 0) continue;
      const int top = menu->GetTop() + item->m_nTop, bottom = menu->GetTop() + item->m_nBottom;
      if (last < 0) EXPECT_GE(top, menu->GetTop()) << name << " band " << i;
      else EXPECT_EQ(last, top) << name << " band " << i;
      last = bottom;
      if (i >= CMainMenuPopup::SECTION_COUNT) continue;
      CMainMenuSection* section = menu->GetSection(i);
      CMainMenuHeaderButton* header = section->GetHeader();
      EXPECT_GE(header->GetTop(), top) << name << " band " << i;
      EXPECT_LE(header->GetTop() + header->GetHeight(), bottom) << name << " band " << i;
      for (int k = 0; k < section->GetEntryCount(); ++k) {
        CMainMenuEntryButton* entry = section->GetEntry(k);
        EXPECT_GE(entry->GetTop(), top) << name << " band " << i;
        EXPECT_LE(entry->GetTop() + entry->GetHeight(), bottom) << name << " band " << i;
        EXPECT_LE(entry->GetLeft() + entry->GetWidth(), size.first) << name << " band " << i;
      }
    }
    EXPECT_EQ(bar->GetTop(), last) << name;
  }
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
    // Its end with the page-jump bar.
    ListOf(b)->ScrollBy(100000);
    EXPECT_FALSE(b.DumpPng("25-end-" + suffix).empty());
  }
}

}  // namespace

namespace {

// A block whose reply counts its items at the int limit: the page count and the last page's start
// are worked out without overflowing.
TEST_F(ChannelTest, ABlockCountAtTheIntLimitPagesWithoutOverflow) {
  portal_tool::Reply huge;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getBlockContent.edge_huge_count",
                                       &huge));
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  b.portal.SetReply("getBlockContent", huge);
  TapControl(b, list, RowOfType(list, 1)->FindControl(ECtl_More));
  b.Run();
  ASSERT_EQ(EPage_BlockContent, b.CurrentId());
  list = ListOf(b);
  EXPECT_EQ(107374183, list->GetPageCount());
  tagUiRect rc{};
  list->ScrollBy(100000);
  b.Paint();  // the bar's buttons are placed where it is drawn
  ASSERT_EQ(1, list->PageBarButton(3, &rc));  // last
  b.portal.ClearJournal();
  b.Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  b.Run();
  auto sent = b.Requests("getBlockContent");
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ("2147483641", Param(sent[0], "start"));
}

// The search field's edit box belongs to the field: it goes with the page (LeakSanitizer watches).
TEST_F(ChannelTest, TheSearchFieldsEditBoxGoesWithItsPage) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  auto* search = static_cast<CSearchBlock*>(RowOfType(list, 6));
  ASSERT_NE(search, nullptr);
  TapControl(b, list, search->FindControl(ECtl_SearchField));
  EXPECT_NE(nullptr, search->GetField()->GetEditBox());
}

}  // namespace

namespace {

// Picture entries of a block that name files of the data folder ("file://") never delete them: not
// the instance lock, not a settings file; the real picture of the block still arrives.
TEST_F(ChannelTest, PictureEntriesNamingDataFilesDeleteNothing) {
  portal_tool::Reply hostile;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getBlockContent.edge_file_urls",
                                       &hostile));
  for (const char16_t* name : {u"\\.lock", u"\\userinfo.txt"}) {
    std::u16string file = b.dataFolder + name;
    ASSERT_EQ(1, PalWriteFile(file.c_str(), "", 0, 0, 0, 0));
  }
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  b.portal.SetReply("getBlockContent", hostile);
  TapControl(b, list, RowOfType(list, 1)->FindControl(ECtl_More));
  b.Run();
  ASSERT_EQ(EPage_BlockContent, b.CurrentId());
  ASSERT_TRUE(b.RunUntil([&] {
    for (const auto& e : b.portal.Journal())
      if (e.path == "/covers/B1003.png") return true;
    return false;
  }));
  b.Run();
  EXPECT_TRUE(PalPathExists((b.dataFolder + u"\\.lock").c_str()));
  EXPECT_TRUE(PalPathExists((b.dataFolder + u"\\userinfo.txt").c_str()));
}

}  // namespace

namespace {

// Takes replies of the demo walk's content requests: their operation and result code.
struct ReplyCounter : public IPortalListener {
  int replies = 0, failures = 0;
  void OnPortalResponse(CPortalChannel* channel, int event, const void*, int, int, const char16_t*) override {
    if (event == EPortal_Reply && channel->GetResultCode() == 0) ++replies;
    else ++failures;
  }
};

void ChooseTab(CatalogBench& b, int pageId, int index) {
  if (b.CurrentId() != pageId) b.Show(pageId);
  b.Run();
  CChannelPage* page = b.Channel();
  ASSERT_NE(page, nullptr);
  page->SelectIndex(index);
  page->OnTabChosen(page->GetTabs()[index].value);
  b.Run();
}

}  // namespace

// A person's first roads through the demo: every tab of every channel, every block's more and every
// item listed on them are answered by the local portal with demo data of their own.
TEST(DemoCatalogue, EveryChannelTabEveryBlockMoreAndEveryListedItemIsAnswered) {
  CatalogBench b;
  std::set<std::u16string> items;
  for (int id : {EPage_BookChannel, EPage_ComicChannel, EPage_MagazineChannel, EPage_ZoneChannel}) {
    b.Show(id);
    b.Run();
    ASSERT_NE(b.Channel(), nullptr);
    const size_t tabs = b.Channel()->GetTabs().size();
    ASSERT_GT(tabs, 0u) << id;
    for (size_t t = 0; t < tabs; ++t) {
      b.portal.ClearJournal();
      ChooseTab(b, id, static_cast<int>(t));
      const std::string where = std::to_string(id) + " tab " + U8(b.Channel()->GetTabs()[t].title);
      EXPECT_TRUE(b.portal.Unanswered().empty()) << where;
      CBlockListCtrl* list = ListOf(b);
      ASSERT_GT(list->GetRowCount(), 0) << where;
      tagBlockList* blocks = b.Channel()->GetView()->GetBlockList();
      for (int k = 0; blocks->blocks && k < blocks->blocks->count; ++k)
        for (int c = 0; c < blocks->blocks->items[k]->contents.GetCount(); ++c) {
          auto* item = static_cast<tagBlockContent*>(blocks->blocks->items[k]->contents.GetAt(c));
          if (item && item->contentID && *item->contentID && std::u16string(item->contentID)[0] != u'N')
            items.insert(item->contentID);
        }
      for (int r = 0; r < ListOf(b)->GetRowCount(); ++r) {
        if (!ListOf(b)->GetRow(r)->FindControl(ECtl_More)) continue;
        b.portal.ClearJournal();
        b.app.shown.clear();
        TapControl(b, ListOf(b), ListOf(b)->GetRow(r)->FindControl(ECtl_More));
        b.Run();
        const std::string more = where + " more of row " + std::to_string(r);
        EXPECT_TRUE(b.portal.Unanswered().empty()) << more << ": " << b.portal.Unanswered().front();
        for (const auto& shown : b.app.shown) EXPECT_NE(u"不支持的操作", shown.text) << more;
        // Back to the tab for the next row.
        if (b.CurrentId() != id) b.root()->GoBack(0);
        ChooseTab(b, id, static_cast<int>(t));
      }
    }
  }
  // Every item listed on those screens has its details.
  EXPECT_GE(items.size(), 20u);
  ReplyCounter counter;
  b.portal.ClearJournal();
  for (const auto& item : items) {
    b.channel->GetContentInfo(&counter, item.c_str(), nullptr, 4, 11, 1, 0, 0);
    ASSERT_TRUE(b.RunUntil([&] { return b.channel->PendingCount() == 0; }));
  }
  EXPECT_EQ(static_cast<int>(items.size()), counter.replies);
  EXPECT_EQ(std::vector<std::string>(), b.portal.Unanswered());
}

namespace {

// The editor's choice catalogue: every block it shows has its content, and the cover shelf's pictures
// are asked from the portal (alone or in a resource bundle) once the page is up.
TEST_F(ChannelTest, EditorsChoiceShowsEveryBlockAndAsksItsCovers) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  b.portal.ClearJournal();
  TapControl(b, list, RowOfType(list, 2)->FindControl(ECtl_CatalogTag));
  b.Run();
  ASSERT_NE(b.Channel(), nullptr);
  list = ListOf(b);
  ASSERT_NE(list, nullptr);
  for (int type : {1, 12, 2}) {
    SCOPED_TRACE(type);
    CBookListBlock* row = RowOfType(list, type);
    ASSERT_NE(row, nullptr);
    // A text block holds no items: its text is its content.
    if (type == 12) EXPECT_NE(nullptr, row->FindControl(ECtl_Text));
    else EXPECT_TRUE(row->HasContent());
  }
  auto asked = [&](const std::string& picture) {
    for (const auto& e : b.portal.Journal())
      if (e.path == picture || e.body.find(picture) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(b.RunUntil([&] { return asked("/covers/B1002") && asked("/covers/B1005"); }));
  EXPECT_TRUE(b.portal.Unanswered().empty());
  b.Run();
  EXPECT_FALSE(b.DumpPng("editors-choice").empty());
}

// A cover the portal cannot give ends as the still placeholder once the page's pictures are done.
TEST_F(ChannelTest, ACoverThatCannotBeHadStopsWaiting) {
  OpenBooks();
  CBlockListCtrl* list = ListOf(b);
  b.portal.ClearJournal();
  b.portal.SetReply("getCatalogInfo", [] {
    portal_tool::Reply r;
    portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getCatalogInfo.CAT10", &r);
    size_t at;
    while ((at = r.body.find("/covers/B1005")) != std::string::npos) r.body.replace(at, 13, "/covers/NONE5");
    return r;
  }());
  TapControl(b, list, RowOfType(list, 2)->FindControl(ECtl_CatalogTag));
  b.Run();
  list = ListOf(b);
  ASSERT_NE(list, nullptr);
  CBookListBlock* shelf = RowOfType(list, 1);
  ASSERT_NE(shelf, nullptr);
  ASSERT_TRUE(b.RunUntil([&] { return shelf->ArePicturesDone() != 0; }));
  for (int i = 0; i < shelf->GetControlCount(); ++i) {
    auto* w = static_cast<CBlockWidget*>(shelf->GetControl(i)->widget);
    if (w && !w->GetImage()) {
      EXPECT_FALSE(w->IsWaiting());
    }
  }
}

}  // namespace
