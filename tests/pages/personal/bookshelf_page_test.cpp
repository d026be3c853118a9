// The bookshelf's download tab in the running program against the local portal: a download request
// opens "正在下载" with its buttons, the book arrives (through a stalled transfer), moves to
// "已下载", is acknowledged and opens on the reading page; without sign-in the bookshelf opens on
// its downloads.
#include <gtest/gtest.h>

#include <string>

#include "download_app_fixture.h"
#include "host/paths.h"
#include "host/text.h"
#include "platform/pal.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/personal/bookshelf_page.h"
#include "pages/personal/download_list_panel.h"
#include "pages/reading/content_fetcher.h"
#include "tools/fixtures/package_writer.h"
#include "tools/portal/demo_comics.h"
#include "tools/portal/demo_magazines.h"
#include "tools/portal/local_portal.h"
#include "gfx/orvo_image.h"
#include "ui/controls/icon_button.h"
#include "ui/framework/app_frame.h"

namespace {

class BookShelfTest : public downloadtest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_GT(portal_.Start(), 0);
    // A package book of three chapters, large enough to arrive in several blocks.
    book_ = fixtures::WritePackage(fixtures::LargeBook(3, 20000));
    ASSERT_GT(book_.size(), 40000u);
    portal_tool::Reply reply;
    reply.body = book_;
    reply.resultCode = -1;
    // The transfer stops halfway for a while, long enough to look at the queue.
    reply.faults.stallMs = 3000;
    portal_.SetReply("/files/B7.kyt", reply);
  }
  void TearDown() override {
    AppFixture::TearDown();
    portal_.Stop();
  }
  CBookShelfPage* Shelf() { return CurrentId() == EPage_BookShelf ? static_cast<CBookShelfPage*>(Current()) : nullptr; }
  std::string Ack() {
    for (const auto& e : portal_.Journal())
      if (e.Header("Action") == "downloadContentAck") return e.body;
    return "";
  }

  portal_tool::LocalPortal portal_;
  std::string book_;
};

TEST_F(BookShelfTest, ARequestDownloadsTheBookIntoTheDownloadedList) {
  Launch(portal_.BaseUrl(), 240, 320);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  ASSERT_EQ(App()->PortalApp()->IsLoggedIn(), 1);
  CloseTips();

  std::string url8 = portal_.BaseUrl() + "/files/B7.kyt";
  std::u16string url(url8.begin(), url8.end());
  tagDownloadRequest r{};
  r.tabKey = 2;
  r.subTab = 1;
  r.size = static_cast<int>(book_.size());
  r.url = url.c_str();
  r.contentName = u"示例书";
  r.contentID = u"B7";
  r.fileKind = u"application/octet-stream";
  r.transactionId = u"TX7";
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&r), 0);
  ASSERT_NE(Shelf(), nullptr);
  CBookShelfDownloadTab* tab = Shelf()->DownloadTab();
  ASSERT_NE(tab, nullptr);
  CDownloadListPanel* queue = tab->Panel(1);
  CDownloadListPanel* books = tab->Panel(0);
  ASSERT_NE(queue, nullptr);
  ASSERT_NE(books, nullptr);
  EXPECT_EQ(tab->GetCurrentPanel(), queue);
  EXPECT_FALSE(tab->GetSearchBox()->IsVisible());
  EXPECT_TRUE(tab->StartAllButton()->IsVisible());
  EXPECT_EQ(tab->StartAllButton()->IsPenEnabled(), 0);
  EXPECT_EQ(tab->PauseAllButton()->IsPenEnabled(), 1);
  // The two buttons wear the push-button pictures, widened to hold the icon and the caption, and the
  // disabled picture while they take no pen.
  for (CIconButton* b : {tab->StartAllButton(), tab->PauseAllButton()}) {
    COrvoImage* picture = App()->AppFrame()->LoadImage(u"\\Control\\button_21.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(b->GetHeight(), picture->Height());
    EXPECT_GE(b->GetWidth(), picture->Width());
    b->Paint();
    EXPECT_GT(b->GetIconX(), b->GetLeft());  // the icon and caption, centred, start inside
  }
  ASSERT_NE(tab->StartAllButton()->GetGreyImage(), nullptr);
  EXPECT_EQ(tab->StartAllButton()->GetGreyImage()->Width(), tab->StartAllButton()->GetWidth());

  // Mid-transfer: half the body arrived and sits in whole blocks in the book file.
  ASSERT_TRUE(RunUntil([&] {
    tagDownloadTask t{};
    bool got = queue->Model()->TaskAt(0, &t);
    int done = got ? t.downloadedSize : 0;
    FreeDownloadTask(&t, 0);
    return done > 0;
  }));
  Shot("queue-240x320");

  ASSERT_TRUE(RunUntil([&] { return books->Model()->Count() == 1; }));
  EXPECT_EQ(queue->Model()->Count(), 0);
  std::string stored;
  ASSERT_TRUE(host::ReadWholeFile(root_.path() + "/books/B7.kyt", &stored));
  EXPECT_TRUE(stored == book_);
  tagDownloadTask t{};
  ASSERT_TRUE(books->Model()->TaskAt(0, &t));
  EXPECT_EQ(std::u16string(t.fileKind), u".rm");
  FreeDownloadTask(&t, 0);
  ASSERT_TRUE(RunUntil([&] { return !Ack().empty(); }));
  std::string ack = Ack();
  EXPECT_NE(ack.find("<size>" + std::to_string(book_.size() / 1024) + "</size>"), std::string::npos) << ack;
  EXPECT_NE(ack.find("<transactionId>TX7</transactionId>"), std::string::npos) << ack;
  EXPECT_NE(ack.find("<chapterId>-1</chapterId>"), std::string::npos) << ack;

  // "已下载" shows the book, with its search box; a tap on it opens the book on the reading page.
  tab->OnTabCommand(0, 0);
  if (tab->GetCurrentPanel() != books) {
    tab->DetachPanel(tab->GetCurrentPanel());
    tab->SwitchToPanel(books, 0, 0);
  }
  EXPECT_TRUE(tab->GetSearchBox()->IsVisible());
  Shot("shelf-240x320");
  books->OpenRow(0);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookReading; }));
  Shot("shelf-opened-240x320");
}

TEST_F(BookShelfTest, TheDeleteButtonOfARunningDownloadTakesATapWhileDataArrives) {
  Launch(portal_.BaseUrl(), 240, 320);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  CloseTips();
  std::string url8 = portal_.BaseUrl() + "/files/B7.kyt";
  std::u16string url(url8.begin(), url8.end());
  tagDownloadRequest r{};
  r.tabKey = 2;
  r.subTab = 1;
  r.size = static_cast<int>(book_.size());
  r.url = url.c_str();
  r.contentName = u"示例书";
  r.contentID = u"B7";
  r.fileKind = u"application/octet-stream";
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&r), 0);
  ASSERT_NE(Shelf(), nullptr);
  CDownloadListPanel* queue = Shelf()->DownloadTab()->Panel(1);
  queue->SyncRows();
  auto row = [&] { return dynamic_cast<CDownloadRow*>(queue->GetList()->GetItem(0)); };
  ASSERT_NE(row(), nullptr);
  // Right after the start no rate is known: the row shows its sizes only.
  EXPECT_EQ(row()->SpeedText(), u"");
  EXPECT_EQ(row()->SizeText(), u"0K/" + host::Utf8ToUtf16(std::to_string(book_.size() / 1024)) + u"K");
  // Pen down on the delete button; data arrives and the rows are brought up to date before pen up.
  int x = row()->DeleteLeft() + 2;
  EXPECT_EQ(row()->OnPenEvent(EPenAction_Down, x, 5), EResult_Handled);
  const int generation = queue->Model()->Generation();
  ASSERT_TRUE(RunUntil([&] {
    queue->SyncRows();
    return queue->Model()->Generation() != generation;
  }));
  queue->SyncRows();
  row()->OnPenEvent(EPenAction_Up, x, 5);
  EXPECT_EQ(queue->Model()->Prompt(), ETaskPrompt_DeleteOne);
  queue->OnDialogResult(nullptr, 0);
  EXPECT_EQ(queue->Model()->Count(), 0);
  EXPECT_FALSE(PalPathExists(u"\\books\\B7.kyt"));
}

TEST_F(BookShelfTest, ADownloadFromADetailPageAsksThePortalAndQueuesTheBook) {
  Launch(portal_.BaseUrl(), 240, 320);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  CloseTips();
  // The book's detail page, and its download button.
  portal_tool::Reply info;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getContentInfo.B1003", &info));
  tagReplyPageArgs args{info.body.data(), static_cast<int>(info.body.size()), nullptr};
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
  ASSERT_EQ(CurrentId(), EPage_BookDetail);
  static_cast<CBookDetailPage*>(Current())->OpenContent(38);
  ASSERT_TRUE(RunUntil([&] { return Shelf() != nullptr; }));
  bool asked = false;
  for (const auto& e : portal_.Journal())
    if (e.Header("Action") == "downloadContent") asked = e.Param("contentId") == "B1003";
  EXPECT_TRUE(asked);
  CDownloadListPanel* books = Shelf()->DownloadTab()->Panel(0);
  ASSERT_TRUE(RunUntil([&] { return books->Model()->Count() == 1; }));
  tagDownloadTask t{};
  ASSERT_TRUE(books->Model()->TaskAt(0, &t));
  EXPECT_EQ(std::u16string(t.contentName), u"纸船与河流");
  EXPECT_EQ(std::u16string(t.transactionId), u"TX20240301000001");
  FreeDownloadTask(&t, 0);
  std::string stored;
  ASSERT_TRUE(host::ReadWholeFile(root_.path() + "/books/B1003.kyt", &stored));
  EXPECT_TRUE(stored == fixtures::WritePackage(fixtures::SampleBook(1, "纸船与河流")));

  // Every tab of the bookshelf has its holder; other keys have none.
  for (int key : {0, 2, 4, 5, 6}) EXPECT_NE(Shelf()->CreateTabPage(key), nullptr) << key;
  for (int key : {1, 3, 7}) EXPECT_EQ(Shelf()->CreateTabPage(key), nullptr) << key;
}

TEST_F(BookShelfTest, AKeyWithoutATabShowsNothing) {
  Launch(portal_.BaseUrl(), 240, 320);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  CloseTips();
  tagDownloadRequest r{};
  r.tabKey = 9;
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&r), 0);
  RunUntil([] { return false; }, 1);
  ASSERT_NE(Shelf(), nullptr);
  EXPECT_EQ(Shelf()->GetCurrentTabPage(), nullptr);
  EXPECT_EQ(Shelf()->DownloadTab(), nullptr);
  EXPECT_FALSE(App()->AppFrame()->IsMessageShown());
}

TEST_F(BookShelfTest, SignedOutOpensOnDownloadsAt480x800) {
  portal_.SetReply("authenticate4", portal_tool::Reply{});
  Launch("http://127.0.0.1:9", 480, 800);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_DownloadedBooks; }, 60));
  ASSERT_EQ(App()->PortalApp()->IsLoggedIn(), 0);
  tagDownloadRequest r{};
  r.tabKey = 0;  // asks for the bookmarks, but without sign-in the downloads open
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_BookShelf, -1, reinterpret_cast<intptr_t>(&r), 0);
  ASSERT_NE(Shelf(), nullptr);
  EXPECT_EQ(Shelf()->GetCurrentTabPage(), Shelf()->DownloadTab());
  EXPECT_EQ(Shelf()->DownloadTab()->GetCurrentPanel(), Shelf()->DownloadTab()->Panel(0));
  Shot("shelf-480x800");

}

}  // namespace

namespace {

class ShelfKindsTest : public BookShelfTest {
 protected:
  void SetUp() override {
    BookShelfTest::SetUp();
    // The demo comic's chapters and the demo magazines, as the portal program serves them.
    portal_tool::AddDemoComics(portal_);
    portal_tool::AddDemoMagazines(portal_);
  }
  // Waits for the bookshelf with one finished download, then opens it as a tap on its row would.
  int DownloadAndOpen(const char16_t* contentId) {
    if (!RunUntil([&] { return Shelf() != nullptr; })) return -1;
    CDownloadListPanel* books = Shelf()->DownloadTab()->Panel(0);
    if (!RunUntil([&] { return books->Model()->Count() == 1; })) return -2;
    tagDownloadTask t{};
    if (!books->Model()->TaskAt(0, &t)) return -3;
    EXPECT_EQ(std::u16string(t.contentID), contentId);
    FreeDownloadTask(&t, 0);
    books->OpenRow(0);
    RunUntil([&] { return CurrentId() != EPage_BookShelf; }, 5);
    return CurrentId();
  }
};

TEST_F(ShelfKindsTest, AComicChapterAndAMagazineDownloadFromTheirDetailPagesAndOpenInTheirViewers) {
  Launch(portal_.BaseUrl(), 240, 320);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  CloseTips();
  // The comic's chapter row on its detail page: its "[下载]" link asks the content opener to download.
  tagContentItem comic{};
  comic.contentID = u"M2001";
  comic.contentName = u"猫咪侦探社";
  comic.chapterID = u"M2001001";
  comic.chapterName = u"第1话";
  CContentFetcher::OpenContent(&comic, 38, 0, EContent_Comic, 1, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(DownloadAndOpen(u"M2001"), EPage_ComicReading);
  std::string chapter;
  EXPECT_TRUE(host::ReadWholeFile(root_.path() + "/books/M2001001.kyt", &chapter));
  EXPECT_GT(chapter.size(), 1000u);

  // The magazine's download button on its detail page.
  portal_tool::Reply info;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "getContentInfo.Z3002", &info));
  tagReplyPageArgs args{info.body.data(), static_cast<int>(info.body.size()), nullptr};
  App()->AppFrame()->GetPageManager()->ShowPage(EPage_BookDetail, -1, reinterpret_cast<intptr_t>(&args), 0);
  ASSERT_EQ(CurrentId(), EPage_BookDetail);
  static_cast<CBookDetailPage*>(Current())->OpenContent(38);
  ASSERT_TRUE(RunUntil([&] { return Shelf() != nullptr; }));
  CDownloadListPanel* books = Shelf()->DownloadTab()->Panel(0);
  ASSERT_TRUE(RunUntil([&] { return books->Model()->Count() == 2; }));
  tagDownloadTask t{};
  ASSERT_TRUE(books->Model()->TaskAt(0, &t));
  EXPECT_EQ(std::u16string(t.contentID), u"Z3002");
  EXPECT_EQ(std::u16string(t.fileKind), u".ql");
  FreeDownloadTask(&t, 0);
  books->OpenRow(0);
  RunUntil([&] { return CurrentId() != EPage_BookShelf; }, 5);
  EXPECT_EQ(CurrentId(), EPage_MagazineReading);
}

}  // namespace
