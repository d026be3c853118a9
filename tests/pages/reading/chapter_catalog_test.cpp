// The chapter catalogue page against the local portal: a package book's catalogue with its volumes and
// the "最近阅读:" row after a read, paging by 40, a tapped chapter opening in the reader, the online
// catalogue's chapter list requests, the system bookmark sent only when signed on, and the menu.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/catalog/catalog_test_support.h"
#include "platform/screen_metrics.h"
#include "portal/portal_channel.h"
#include "pages/reading/book_reading_page.h"
#include "pages/reading/chapter_catalog_page.h"
#include "pages/reading/chapter_list_view.h"
#include "pages/reading/reading_env.h"
#include "pages/reading/reading_title_bar.h"
#include "reading_layout/reading_view.h"
#include "tools/fixtures/package_writer.h"
#include "ui/controls/labels.h"
#include "ui/controls/list_items.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/scroll_bar.h"
#include "ui/framework/root_view.h"
#include "ui/framework/ui_metrics.h"

namespace {

std::vector<tagOnlineChapterRequest> g_opened;
std::vector<std::u16string> g_openedIds;

class CatalogTest : public ::testing::Test {
 protected:
  void Start(bool signedOn = true, int width = 240, int height = 320) {
    bench = std::make_unique<CatalogBench>(width, height, signedOn);
    bench->app.m_bLoggedIn = signedOn ? 1 : 0;
    RegisterReaderPages();
    channel2 = CPortalChannel::Create(&bench->app, 112, nullptr, 0);
    ReadingEnv().pfnOpenOnlineChapter = nullptr;
    ReadingEnv().channel = bench->channel;
    ReadingEnv().secondChannel = channel2;
    ClearCatalogReadingPosition();
    g_opened.clear();
    g_openedIds.clear();
    bench->device.root().WriteFile("books/2001.rm", fixtures::WritePackage(fixtures::SampleBook(1, "纸船与河流")));
  }
  void TearDown() override {
    ReadingEnv().pfnOpenOnlineChapter = nullptr;
    ReadingEnv().channel = nullptr;
    ReadingEnv().secondChannel = nullptr;
    ClearCatalogReadingPosition();
    bench.reset();
    delete channel2;
    channel2 = nullptr;
  }
  CKYTViewPage* Catalogue() {
    CContainerWidget* page = bench->Current();
    return page && page->GetPageId() == EPage_KYTView ? static_cast<CKYTViewPage*>(page) : nullptr;
  }
  CChapterListView* View() { return Catalogue() ? Catalogue()->View() : nullptr; }
  CBookReadingPage* Reading() {
    CContainerWidget* page = bench->Current();
    return page && page->GetPageId() == EPage_BookReading ? static_cast<CBookReadingPage*>(page) : nullptr;
  }
  void OpenLocal(const char16_t* file) {
    tagOpenBookRequest request{nullptr, nullptr, file, 1, 0, 0, {}};
    OpenChapterCatalog(bench->frame(), request, 0);
    ASSERT_NE(nullptr, View());
  }
  void OpenOnline() {
    tagOpenBookRequest request{u"长河远行", u"B2001", nullptr, 1, 0, 1, {}};
    OpenChapterCatalog(bench->frame(), request, 0);
    ASSERT_NE(nullptr, View());
    bench->portal.ClearJournal();
    View()->Reload();
    bench->Run();
  }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int i = 0; i < View()->GetRowCount(); ++i) rows.push_back(View()->GetRowText(i));
    return rows;
  }
  // Taps the row's chapter text as a person would (after a paint has placed the labels).
  // part 0 of a book row: its caption.
  void TapRow(int row, int part = 1) {
    bench->Paint();
    CListItem* item = View()->RowItem(row);
    CTextLabel* label = nullptr;
    if (auto* book = dynamic_cast<CBadgeBookItem*>(item)) label = book->GetLabel(part);
    if (auto* line = dynamic_cast<CBadgeTextItem*>(item)) label = line->GetTextLabel();
    ASSERT_NE(nullptr, label);
    bench->Tap(label->GetLeft() + 4, label->GetTop() + label->GetHeight() / 2);
  }
  int RowOf(const std::u16string& text) {
    for (int i = 0; i < View()->GetRowCount(); ++i)
      if (View()->GetRowText(i) == text) return i;
    return -1;
  }
  std::u16string ReadingChapter() {
    CChapterReaderPage* reader = Reading() ? Reading()->GetReaderPage() : nullptr;
    return reader && reader->GetChapter() && reader->GetChapter()->chapterID ? reader->GetChapter()->chapterID : u"";
  }

  std::unique_ptr<CatalogBench> bench;
  CPortalChannel* channel2 = nullptr;
};

TEST_F(CatalogTest, PackageCatalogueOffersTheChapterLastRead) {
  Start();
  OpenLocal(u"\\books\\2001.rm");
  CChapterListView* view = View();
  EXPECT_EQ(1, view->IsLocal());
  EXPECT_EQ(u"2001", std::u16string(view->GetContentId()));
  // Volumes are rows of their own before their chapters; nothing read yet, no continue row.
  std::vector<std::u16string> rows = Rows();
  ASSERT_EQ(13u, rows.size());
  EXPECT_EQ(u"[目录]", rows[0]);
  EXPECT_EQ(u"第一卷 春水", rows[1]);
  EXPECT_EQ(u"第1章", rows[2]);
  EXPECT_EQ(u"第二卷 夏桥", rows[5]);
  EXPECT_EQ(-1, view->FindRow(CChapterListView::ROW_CONTINUE));
  EXPECT_EQ(0, view->GetPageCount() > 1 ? 1 : 0);

  // A tapped chapter opens in the reader at that chapter, over the catalogue.
  TapRow(RowOf(u"第2章"));
  ASSERT_NE(nullptr, Reading());
  EXPECT_EQ(u"c2", ReadingChapter());
  EXPECT_EQ(EPage_KYTView, Reading()->GetPrevPage()->GetPageId());
  // Opened from the catalogue, the reading menu has no catalogue entry.
  CReadingTitleBar* bar = Reading()->GetReadingTitleBar();
  for (int i = 0; i < bar->GetMenuItemCount(); ++i) EXPECT_NE(u"目录", std::u16string(bar->GetMenuItemCaption(i)));
  // Read a little, then back: the catalogue offers the chapter read.
  CReadingView* reading = Reading()->GetReaderPage()->GetView();
  bench->Tap(bench->frame()->GetScreenWidth() / 2, reading->GetBottom() - 10);
  const int position = Reading()->GetReaderPage()->CurrentPosition();
  EXPECT_GT(position, 0);
  bench->root()->GoBack(0);
  ASSERT_NE(nullptr, View());
  const int row = View()->FindRow(CChapterListView::ROW_CONTINUE);
  ASSERT_EQ(0, row);
  EXPECT_EQ(u"最近阅读:第2章", View()->GetRowText(row));
  EXPECT_FALSE(bench->DumpPng("chapter-catalogue-continue").empty());

  // The continue row opens the chapter at the position left, from its caption as from its line.
  for (int part : {1, 0}) {
    SCOPED_TRACE(part);
    ASSERT_NE(nullptr, View());
    TapRow(View()->FindRow(CChapterListView::ROW_CONTINUE), part);
    ASSERT_NE(nullptr, Reading());
    EXPECT_EQ(u"c2", ReadingChapter());
    EXPECT_EQ(position, Reading()->GetReaderPage()->CurrentPosition());
    bench->root()->GoBack(0);
  }
}

TEST_F(CatalogTest, PackageCataloguePagesByForty) {
  Start();
  struct Case {
    int chapters;
    int pages;  // 0: no page bar
  } cases[] = {{40, 0}, {41, 2}, {85, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapters);
    const std::string name = "books/big" + std::to_string(c.chapters) + ".rm";
    bench->device.root().WriteFile(name, fixtures::WritePackage(fixtures::LargeBook(c.chapters, 60)));
    const std::string digits = std::to_string(c.chapters);
    const std::u16string file = u"\\books\\big" + std::u16string(digits.begin(), digits.end()) + u".rm";
    OpenLocal(file.c_str());
    EXPECT_EQ(c.pages, View()->GetList()->GetPageCount());
    EXPECT_EQ(std::min(c.chapters, 40) + 1, View()->GetRowCount());
  }
  // Page 1 of the 85: entries 40 to 79; the position the reader left shows again on page 0 only.
  SetCatalogReadingPosition(u"big85", u"c3", u"第3章", 120);
  View()->GoToPage(1);
  std::vector<std::u16string> rows = Rows();
  ASSERT_EQ(41u, rows.size());
  EXPECT_EQ(u"第41章", rows[1]);
  EXPECT_EQ(u"第80章", rows.back());
  EXPECT_EQ(1, View()->GetCurrentPage());
  EXPECT_EQ(-1, View()->FindRow(CChapterListView::ROW_CONTINUE));
  View()->GoToPage(2);
  EXPECT_EQ(6, View()->GetRowCount());
  View()->GoToPage(0);
  EXPECT_EQ(u"最近阅读:第3章", View()->GetRowText(0));
  // The page bar's own page change goes through the same road.
  View()->OnPageChanged(View()->GetList(), 2);
  EXPECT_EQ(2, View()->GetCurrentPage());
}

TEST_F(CatalogTest, OnlineCatalogueAsksEachPageOfForty) {
  Start();
  OpenOnline();
  CChapterListView* view = View();
  std::vector<portal_tool::JournalEntry> asked = bench->Requests("getChapterList");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("B2001", asked[0].Param("contentId"));
  EXPECT_EQ("1", asked[0].Param("start"));
  EXPECT_EQ("40", asked[0].Param("count"));
  EXPECT_EQ("0", asked[0].Param("order"));
  EXPECT_EQ(3, view->GetList()->GetPageCount());
  std::vector<std::u16string> rows = Rows();
  // The latest chapter, the heading, the first volume and its chapters, the second volume begun.
  ASSERT_EQ(1 + 1 + 2 + 40u, rows.size());
  EXPECT_EQ(u"最新章节:第八十五章 远行的人终于在那个落雪的黄昏回到了河对岸的小镇(2024-03-14更)", rows[0]);
  EXPECT_EQ(u"卷一 上游", rows[2]);
  EXPECT_EQ(u"第一章 启程", rows[3]);
  // The first ten chapters are free.
  auto* first = dynamic_cast<CBadgeTextItem*>(view->RowItem(3));
  auto* eleventh = dynamic_cast<CBadgeTextItem*>(view->RowItem(13));
  ASSERT_TRUE(first && eleventh);
  // The badge sits after the text, inside the label.
  auto badgeWidth = [](CBadgeTextItem* row) {
    CTextLabel* label = row->GetTextLabel();
    return label->GetTextExtent() - UiTextWidth(label->GetFont(), label->GetDisplayText());
  };
  EXPECT_GT(badgeWidth(first), 0);
  EXPECT_EQ(0, badgeWidth(eleventh));
  // The long latest-chapter line ends in an ellipsis inside the row.
  bench->Paint();
  auto* latest = dynamic_cast<CBadgeBookItem*>(view->RowItem(0));
  ASSERT_NE(nullptr, latest);
  const std::u16string shown = latest->GetLabel(1)->GetDisplayText();
  EXPECT_EQ(u"...", shown.substr(shown.size() - 3));
  EXPECT_LE(latest->GetLabel(1)->GetRight(), bench->frame()->GetScreenWidth());
  EXPECT_FALSE(bench->DumpPng("chapter-catalogue-online").empty());

  // Later pages: one request each, from the portal and never from the stored replies.
  bench->portal.ClearJournal();
  view->GoToPage(2);
  bench->Run();
  view->GoToPage(1);
  bench->Run();
  asked = bench->Requests("getChapterList");
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ("81", asked[0].Param("start"));
  EXPECT_EQ("41", asked[1].Param("start"));
  EXPECT_EQ("40", asked[1].Param("count"));
  EXPECT_EQ(1, view->GetCurrentPage());
  rows = Rows();
  EXPECT_EQ(u"卷二 中游", rows[2]);
  EXPECT_EQ(u"第四十一章 启程五", rows[3]);
  EXPECT_EQ(u"第八十章 归雁八", rows.back());
  // Reload asks the page on screen again.
  bench->portal.ClearJournal();
  Catalogue()->OnMenuSelect(CKYTViewPage::MENU_REFRESH);
  bench->Run();
  asked = bench->Requests("getChapterList");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("41", asked[0].Param("start"));
}

// The reading page hands over the chapter list it asked for as a stored reply: the catalogue shows it
// without asking again; a stored file that is no chapter list leaves the catalogue empty.
TEST_F(CatalogTest, OnlineCatalogueFromAStoredReply) {
  Start();
  struct Case {
    const char* fixture;
    int rows;
  } cases[] = {{"getChapterList.B2001.81.40.0.xml", 1 + 1 + 1 + 5}, {"getComment.B2001.xml", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    bench->device.root().WriteFile("reply.xml", FixtureText(c.fixture));
    bench->portal.ClearJournal();
    tagOpenBookRequest request{u"长河远行", u"B2001", u"\\reply.xml", 1, 2, 1, {}};
    OpenChapterCatalog(bench->frame(), request, 0);
    bench->Run();
    ASSERT_NE(nullptr, View());
    EXPECT_EQ(c.rows, View()->GetRowCount());
    EXPECT_TRUE(bench->Requests("getChapterList").empty());
    if (c.rows) {
      EXPECT_EQ(2, View()->GetCurrentPage());
      EXPECT_EQ(u"第八十五章 远行的人终于在那个落雪的黄昏回到了河对岸的小镇", View()->GetRowText(c.rows - 1));
    }
  }
}

// The long latest-chapter line fits every screen with an ellipsis, and the rows stay inside the screen.
TEST_F(CatalogTest, LatestChapterLineFitsEveryScreen) {
  for (auto size : {std::pair<int, int>{240, 320}, {320, 240}, {360, 640}, {480, 800}, {800, 480}}) {
    SCOPED_TRACE(size.first);
    Start(true, size.first, size.second);
    OpenOnline();
    bench->Paint();
    auto* latest = dynamic_cast<CBadgeBookItem*>(View()->RowItem(0));
    ASSERT_NE(nullptr, latest);
    CTextLabel* line = latest->GetLabel(1);
    const std::u16string shown = line->GetDisplayText();
    const std::u16string full = line->GetText();
    if (shown != full) {
      EXPECT_EQ(u"...", shown.substr(shown.size() - 3));
      EXPECT_EQ(full.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    }
    EXPECT_LE(line->GetLeft() + line->GetTextExtent(), size.first);
    // The list ends on the screen; rows that run past its bottom have a scroll bar, shown under the pen.
    CPagedList* list = View()->GetList();
    ASSERT_NE(nullptr, list);
    EXPECT_LE(list->GetTop() + list->GetHeight(), size.second);
    if (list->GetContentHeight() > list->GetViewHeight()) {
      ASSERT_NE(nullptr, list->GetScrollBar());
      EXPECT_FALSE(list->GetScrollBar()->IsVisible());
    }
    EXPECT_FALSE(bench->DumpPng("chapter-catalogue-" + std::to_string(size.first) + "x" + std::to_string(size.second))
                     .empty());
    TearDown();
  }
}

TEST_F(CatalogTest, OnlineChapterGoesThroughTheOnlineReading) {
  Start();
  OpenOnline();
  // Without the online reading the road is not built yet.
  const size_t before = bench->app.shown.size();
  TapRow(3);
  EXPECT_EQ(EPage_KYTView, bench->CurrentId());
  ASSERT_GT(bench->app.shown.size(), before);
  EXPECT_EQ(u"不支持的操作", bench->app.LastText());
  // With it, the chapter tapped is handed over.
  ReadingEnv().pfnOpenOnlineChapter = [](CAppFrame*, const tagOnlineChapterRequest& r) {
    g_opened.push_back(r);
    g_openedIds.push_back(std::u16string(r.contentId) + u"/" + r.chapterId + u"/" + r.bookName);
  };
  TapRow(4);
  ASSERT_EQ(1u, g_opened.size());
  EXPECT_EQ(u"B2001/B2001002/长河远行", g_openedIds[0]);
  EXPECT_EQ(0, g_opened[0].position);
  EXPECT_EQ(1, g_opened[0].contentKind);
  // A volume row leads nowhere.
  TapRow(2);
  EXPECT_EQ(1u, g_opened.size());
}

TEST_F(CatalogTest, SystemBookmarkOnlyWhenSignedOn) {
  for (bool signedOn : {true, false}) {
    SCOPED_TRACE(signedOn);
    Start(signedOn);
    OpenLocal(u"\\books\\2001.rm");
    TapRow(RowOf(u"第2章"));
    ASSERT_NE(nullptr, Reading());
    bench->Tap(bench->frame()->GetScreenWidth() / 2, Reading()->GetReaderPage()->GetView()->GetBottom() - 10);
    const int position = Reading()->GetReaderPage()->CurrentPosition();
    bench->portal.ClearJournal();
    bench->root()->GoBack(0);
    bench->Run();
    ASSERT_TRUE(bench->RunUntil([this] { return channel2->PendingCount() == 0; }));
    std::vector<portal_tool::JournalEntry> sent = bench->Requests("addSystemBookmark");
    if (signedOn) {
      ASSERT_EQ(1u, sent.size());
      const std::string& body = sent[0].body;
      EXPECT_NE(std::string::npos, body.find("<contentID>2001</contentID>"));
      EXPECT_NE(std::string::npos, body.find("<chapterID>c2</chapterID>"));
      EXPECT_NE(std::string::npos, body.find("<position>" + std::to_string(position) + "</position>"));
    } else {
      EXPECT_TRUE(sent.empty());
    }
    // The catalogue shows the chapter either way.
    ASSERT_NE(nullptr, View());
    EXPECT_EQ(u"最近阅读:第2章", View()->GetRowText(0));
    TearDown();
  }
}

// Every way a downloaded book can fail while it is read from its catalogue: the message names the
// fault, and dismissing it closes the reading, back on the catalogue. A copy that cannot be opened at
// all is read online instead: from the stored chapter reply the request names, else from the portal.
TEST_F(CatalogTest, PackageBookFailuresCloseTheReadingOnTheCatalogue) {
  Start();
  // Reading online goes over the application's main channel.
  struct ReadingChannel {
    explicit ReadingChannel(CPortalChannel* channel) { ReadingEnv().channel = channel; }
    ~ReadingChannel() { ReadingEnv() = tagReadingEnv(); }
  } readingChannel(bench->channel);
  fixtures::PackageBook missing = fixtures::SampleBook(1, "纸船与河流");
  missing.chunks.erase(missing.chunks.begin() + 1);  // c2 and its pictures: not in the file
  bench->device.root().WriteFile("books/2003.rm", fixtures::WritePackage(missing));
  bench->device.root().WriteFile("books/2004.rm", "not a book at all");
  bench->device.root().WriteFile("books/empty-reply.dat", "");
  struct Case {
    const char* name;
    const char16_t* book;
    const char16_t* chapter;
    const char16_t* chapterFile;
    bool nextChapter;  // open, then go on to the next chapter
    const char16_t* message;
  } cases[] = {
      {"chapter not in the file", u"\\books\\2003.rm", u"c2", nullptr, false, u"章节数据错误"},
      {"next chapter not in the file", u"\\books\\2003.rm", u"c1", nullptr, true, u"章节数据错误"},
      {"unreadable book, empty stored reply", u"\\books\\2004.rm", u"c2", u"\\books\\empty-reply.dat", false,
       u"加载书签出现错误."},
      {"unreadable book, no chapter to ask for", u"\\books\\2004.rm", nullptr, nullptr, false, u"章节数据错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenLocal(u"\\books\\2001.rm");
    tagReadingRequest request{c.book, u"2001", nullptr, c.chapter, 0, c.chapterFile};
    bench->Show(EPage_BookReading, reinterpret_cast<intptr_t>(&request));
    ASSERT_NE(nullptr, Reading());
    if (c.nextChapter) {
      EXPECT_EQ(u"c1", ReadingChapter());
      bench->frameMessageListener = nullptr;
      Reading()->GetReaderPage()->NextChapter();
    }
    bench->Run();
    EXPECT_EQ(std::u16string(c.message), bench->app.LastText());
    ASSERT_NE(nullptr, bench->frameMessageListener);
    bench->frameMessageListener->OnDialogResult(nullptr, 1);
    EXPECT_EQ(EPage_KYTView, bench->CurrentId());
    bench->frameMessageListener = nullptr;
    bench->root()->GoBack(0);
  }

  // An unreadable book with a chapter to read: the portal is asked for the part at the position.
  OpenLocal(u"\\books\\2001.rm");
  bench->portal.ClearJournal();
  tagReadingRequest request{u"\\books\\2004.rm", u"2001", nullptr, u"c2", 1500};
  bench->Show(EPage_BookReading, reinterpret_cast<intptr_t>(&request));
  bench->Run();
  std::vector<portal_tool::JournalEntry> asked = bench->Requests("getChapterInfo2");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("2001", asked[0].Param("contentId"));
  EXPECT_EQ("c2", asked[0].Param("chapterId"));
  EXPECT_EQ("1500", asked[0].Param("offset"));
  EXPECT_EQ(1, Reading()->GetReaderPage()->IsOnline());
}

TEST_F(CatalogTest, ReadingMenuOpensTheCatalogueOfTheBook) {
  Start();
  tagReadingRequest request{u"\\books\\2001.rm", u"2001", nullptr, u"c4", 0};
  bench->Show(EPage_BookReading, reinterpret_cast<intptr_t>(&request));
  ASSERT_NE(nullptr, Reading());
  Reading()->OnTitleCommand(CBookReadingPage::CMD_CATALOGUE);
  ASSERT_NE(nullptr, View());
  EXPECT_EQ(EPage_BookReading, Catalogue()->GetPrevPage()->GetPageId());
  EXPECT_EQ(u"最近阅读:第4章", View()->GetRowText(0));
  EXPECT_EQ(u"纸船与河流", View()->GetTitleText());
}

}  // namespace
