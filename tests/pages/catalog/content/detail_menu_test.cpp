// The icon button grid and the grid selector, the book detail page's menu grid and catalogue grid, the
// catalogue information page's order key and the book recommendation page.
#include <gtest/gtest.h>

#include "../catalog_test_support.h"
#include "pages/catalog/blocks/block_list.h"
#include "pages/catalog/blocks/block_row.h"
#include "pages/catalog/blocks/block_widgets.h"
#include "pages/catalog/catalog_pages.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/frames/block_content_page.h"
#include "pages/reading/reading_env.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/icon_button_grid.h"
#include "ui/controls/labels.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"

namespace {

// Replaces every {{base}} in a fixture with the portal's address. The text is taken by value, so
// the caller's string stays unchanged, and 8 is the marker's length.
std::string Base(CatalogBench& b, std::string text) {
  size_t at;
  while ((at = text.find("{{base}}")) != std::string::npos) text.replace(at, 8, b.portal.BaseUrl());
  return text;
}

// Keeps the reported ids in order of arrival, so a test can compare a whole series of taps at
// once.
struct MenuRecorder : IWidgetListener {
  std::vector<int> ids;
  int OnMenuSelect(CWidget*, int id) override {
    ids.push_back(id);
    return 0;
  }
};

// Packs all that the selector reports into one string, such as "职场|C6|6|3x3" for text, value,
// index, and rows by columns.
struct CellRecorder : IGridSelectorListener {
  std::vector<std::string> chosen;
  void OnCellChosen(const char16_t* text, const char16_t* value, int index, int rows, int columns) override {
    chosen.push_back(U8(text) + "|" + U8(value) + "|" + std::to_string(index) + "|" + std::to_string(rows) + "x" +
                     std::to_string(columns));
  }
};

// Sends one pen action straight to the target at the centre of another widget. It bypasses the
// screen's own routing, so the target gets the action even if it is not the active popup.
void PenAt(CWidget* target, CWidget* at, int action) {
  target->OnPenEvent(action, at->GetLeft() + at->GetWidth() / 2, at->GetTop() + at->GetHeight() / 2);
}

TEST(IconButtonGrid, ThreeColumnsRowsAndSpacingFromTheCellSize) {
  CatalogBench b(240, 320);
  struct Case {
    int buttons;
    const char16_t* header;  // a header picture gives the grid its size
  } cases[] = {{5, nullptr}, {3, nullptr}, {4, u"\\liveshop\\book.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.buttons) + " buttons" + (c.header ? ", header" : ""));
    // The test owns each grid and deletes it at the end of the round.
    CIconButtonGrid* grid = CIconButtonGrid::Create(b.frame());
    ASSERT_NE(grid, nullptr);
    grid->SetPosition(0, 28);
    grid->SetHeaderImage(c.header);
    for (int i = 0; i < c.buttons; ++i) grid->AddItem(u"评论", u"\\readbookinfo\\comment.png", i);
    // Position, header and items are all set before this call, and sizes and places are read only
    // after it.
    grid->Layout();
    // The measures are taken from the grid itself, so the expected places below follow from its
    // rules and not from fixed pixel values.
    const int g = CIconButtonGrid::Gap(), w = grid->Button(0)->GetWidth(), h = grid->Button(0)->GetHeight();
    // Rounds up to whole rows of three: 5 buttons take 2 rows, 3 take 1 and 4 take 2.
    const int rows = (c.buttons + 2) / 3;
    if (c.header) {
      EXPECT_EQ(54, grid->GetWidth());  // narrower than 2G + 3w: the buttons touch
    } else {
      EXPECT_EQ(240, grid->GetWidth());
      EXPECT_EQ(rows * (h + g), grid->GetHeight());
    }
    // What is left of the width after two outer gaps and three buttons is shared by the two spaces
    // between columns. With the header picture it is negative, so it is held at 0.
    int spacing = (grid->GetWidth() - 2 * g - 3 * w) / 2;
    if (spacing < 0) spacing = 0;
    // The height left over by the buttons is split evenly above, between and below the rows, hence
    // rows + 1 parts with integer division.
    const int d = (grid->GetHeight() - rows * h) / (rows + 1);
    for (int i = 0; i < c.buttons; ++i) {
      // Button 4 shows both rules: it is in row 1 and column 1, so its left is g + w + spacing and
      // its top is 28 + 2d + h.
      EXPECT_EQ(g + (i % 3) * (w + spacing), grid->Button(i)->GetLeft()) << i;
      EXPECT_EQ(28 + (i / 3 + 1) * d + (i / 3) * h, grid->Button(i)->GetTop()) << i;
    }
    delete grid;
  }
}

TEST(IconButtonGrid, AButtonTapReportsItsIdAndClosesATapOutsideOnlyCloses) {
  CatalogBench b(240, 320);
  CIconButtonGrid* grid = CIconButtonGrid::Create(b.frame());
  ASSERT_NE(grid, nullptr);
  MenuRecorder rec;
  grid->SetListener(&rec);
  // The ids differ from the button positions from the third on, so a grid that reported the index
  // would fail.
  const int ids[] = {0, 1, 12, 7, 4};
  for (int id : ids) grid->AddItem(u"设置", u"\\readbookinfo\\set.png", id);
  grid->SetPosition(0, 28);
  grid->Layout();
  for (int i = 0; i < 5; ++i) {
    grid->SetVisible(1);
    // Showing the grid enters it in the current page's popup list, and closing must take it out
    // again, which the end of the round checks.
    EXPECT_GE(b.Current()->GetPopupList()->Find(grid), 0);
    PenAt(grid, grid->Button(i), EPenAction_Down);
    PenAt(grid, grid->Button(i), EPenAction_Up);
    EXPECT_FALSE(grid->IsVisible()) << i;
    EXPECT_LT(b.Current()->GetPopupList()->Find(grid), 0);
  }
  EXPECT_EQ((std::vector<int>{0, 1, 12, 7, 4}), rec.ids);
  // Outside: swallowed, closes, reports nothing; inside but between buttons: swallowed, stays open.
  grid->SetVisible(1);
  EXPECT_EQ(EResult_Handled, grid->OnPenEvent(EPenAction_Down, 5, 300));
  EXPECT_EQ(EResult_Handled, grid->OnPenEvent(EPenAction_Up, 5, 300));
  EXPECT_FALSE(grid->IsVisible());
  grid->SetVisible(1);
  EXPECT_EQ(EResult_Handled, grid->OnPenEvent(EPenAction_Up, 1, grid->GetTop() + 1));
  EXPECT_TRUE(grid->IsVisible());
  // Still the five ids of the button taps, so neither the tap outside nor the one between buttons
  // reported anything.
  EXPECT_EQ(5u, rec.ids.size());
  // Hidden before it is deleted, so the root is not left with a popup that no longer exists.
  grid->SetVisible(0);
  EXPECT_EQ(nullptr, b.root()->GetActivePopup());
  delete grid;
}

TEST(GridSelector, SevenCellsInThreeColumnsKeysAndPen) {
  CatalogBench b(240, 320);
  COrvoFont* font = GetCachedFont(12, 0, 0, nullptr);
  CellRecorder rec;
  CGridSelector grid(b.frame(), font, &rec, 3, 0);
  const char16_t* names[] = {u"言情小说", u"武侠", u"科幻", u"历史", u"悬疑", u"青春", u"职场"};
  for (int i = 0; i < 7; ++i) {
    std::u16string id = u"C" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    // Each cell gets a short text of two characters and the full name. The label shows the short
    // one, while the listener receives the full one, as 言情小说 at the end shows.
    grid.AddCell(std::u16string(names[i]).substr(0, 2).c_str(), names[i], id.c_str(), 1);
  }
  const int height = grid.Layout(240);
  EXPECT_EQ(3, grid.Rows());
  // Seven cells in three columns need three rows, the last with a single cell.
  EXPECT_EQ(3 * grid.CellLabel(0)->GetHeight(), height);
  // Painted twice at the same origin: the cells stay where they were.
  grid.Paint(0, 50);
  // Cell 6 is the first cell of the third row, so its left is 0. With a width of 240 each column
  // is 80 wide, which puts cell 1 at 80.
  const int x6 = grid.CellLabel(6)->GetLeft(), y6 = grid.CellLabel(6)->GetTop();
  grid.Paint(0, 50);
  EXPECT_EQ(x6, grid.CellLabel(6)->GetLeft());
  EXPECT_EQ(y6, grid.CellLabel(6)->GetTop());
  EXPECT_EQ(0, x6);
  EXPECT_EQ(80, grid.CellLabel(1)->GetLeft());

  // Selects the first cell. A result of 0 from OnKey means the key was not used, and here the
  // release of Up also drops the selection to -1.
  grid.SetSelected(1, 0);
  EXPECT_EQ(0, grid.Selected());
  EXPECT_EQ(0, grid.OnKey(EUiKey_Up, EKeyAction_Press));  // only releases count
  EXPECT_EQ(0, grid.OnKey(EUiKey_Up, EKeyAction_Release));  // leaves the selector
  EXPECT_EQ(-1, grid.Selected());
  grid.SetSelected(1, 0);
  // Down goes from cell to cell, not from row to row: six releases lead from cell 0 to cell 6. The
  // seventh is not used but keeps the selection, so Select afterwards reports cell 6.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(EResult_Handled, grid.OnKey(EUiKey_Down, EKeyAction_Release));
  EXPECT_EQ(0, grid.OnKey(EUiKey_Down, EKeyAction_Release));
  EXPECT_EQ(EResult_Handled, grid.OnKey(EUiKey_Select, EKeyAction_Release));
  CTextLabel* first = grid.CellLabel(0);
  EXPECT_EQ(EResult_Handled, grid.OnPen(EPenAction_Down, first->GetLeft() + 2, first->GetTop() + 2));
  EXPECT_EQ(EResult_Handled, grid.OnPen(EPenAction_Up, first->GetLeft() + 2, first->GetTop() + 2));
  // The grid was painted from y = 50, so a point at y = 10 lies above it. The pen is not used and
  // nothing is recorded.
  EXPECT_EQ(0, grid.OnPen(EPenAction_Up, 239, 10));
  EXPECT_EQ((std::vector<std::string>{"职场|C6|6|3x3", "言情小说|C0|0|3x3"}), rec.chosen);
  ReleaseCachedFont(font);
}

class DetailMenuTest : public ::testing::Test {
 protected:
  CatalogBench b;
  std::string reply;
  DetailMenuTest() {
    RegisterCatalogPages();
    b.Show(EPage_BookChannel);
    b.Run();
  }
  // Copies the reply into the fixture first, because the arguments point into it. Returns null
  // when another page is on screen, so callers check before using the page.
  CBookDetailPage* Open(const std::string& xml) {
    reply = xml;
    tagReplyPageArgs args{reply.data(), static_cast<int>(reply.size()), nullptr};
    b.Show(EPage_BookDetail, reinterpret_cast<intptr_t>(&args));
    b.Run();
    return b.CurrentId() == EPage_BookDetail ? static_cast<CBookDetailPage*>(b.Current()) : nullptr;
  }
};

TEST_F(DetailMenuTest, TheRightSoftKeyOpensTheMenuGridOfTheItemsCommands) {
  // Charge mode 1 adds the gift command 赠书 as a fifth button and mode 2 does without it; the other
  // four keep their order.
  struct Case {
    const char* chargeMode;
    std::vector<std::string> captions;
  } cases[] = {{"1", {"评论", "推荐", "反馈", "设置", "赠书"}}, {"2", {"评论", "推荐", "反馈", "设置"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chargeMode);
    CBookDetailPage* page = Open(
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetContentInfoRsp><ContentInfo>"
                    "<contentID>B1001</contentID><contentName>山间小屋的冬天</contentName><contentType>1</contentType>"
                    "<chargeMode>") +
        c.chargeMode + "</chargeMode></ContentInfo></GetContentInfoRsp></Response>");
    ASSERT_NE(page, nullptr);
    CIconButtonGrid* grid = page->Menu();
    ASSERT_NE(grid, nullptr);
    // The menu exists as soon as the page is open but stays hidden until the key is pressed.
    EXPECT_FALSE(grid->IsVisible());
    tagCommandEvent right{};
    right.first = ESoftKey_Right;
    page->OnRightSoftKey(page->GetTitleBar(), right);
    b.Run();
    EXPECT_TRUE(grid->IsVisible());
    EXPECT_EQ(grid, b.root()->GetActivePopup());
    // Under the title bar.
    EXPECT_EQ(page->GetTitleBar()->GetBottom(), grid->GetTop());
    std::vector<std::string> captions;
    for (int i = 0; i < grid->GetItemCount(); ++i) captions.push_back(U8(grid->Button(i)->GetIconCaption()));
    EXPECT_EQ(c.captions, captions);
    for (int i = 0; i < grid->GetItemCount(); ++i) EXPECT_LE(grid->Button(i)->GetRight(), b.frame()->GetScreenWidth());
    // "设置" is the fourth button; through the screen's pen: the grid closes and the command runs
    // (through the content opener, whose answer asks for the settings page this bench lacks).
    ReadingEnv().channel = b.channel;
    // The reading environment is shared by the whole program, so it must point at this bench
    // before the command runs. It is reset below, since the bench goes away at the end of the
    // test.
    ReadingEnv().frame = b.frame();
    b.app.shown.clear();
    CIconButton* settings = grid->Button(3);
    // The tap goes through the bench and not directly to the grid, so it also shows that the open
    // popup receives the pen.
    b.Tap(settings->GetLeft() + settings->GetWidth() / 2, settings->GetTop() + settings->GetHeight() / 2);
    b.Run();
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ("不支持的操作", U8(b.app.LastText()));
    ReadingEnv() = tagReadingEnv();
    // Leaves the detail page so that the next case opens from the channel again.
    b.root()->GoBack(0);
    b.Run();
  }
}

TEST_F(DetailMenuTest, TheRelatedTabOffersTheChannelsRecommendedCatalogues) {
  CBookDetailPage* page = Open(Base(b, FixtureText("getContentInfo.B1001.xml")));
  ASSERT_NE(page, nullptr);
  page->TabView()->SelectTab(2);
  b.Run();
  // The panel is looked up after its tab has been selected and Run has finished.
  auto* panel = static_cast<CDetailTabPanel*>(page->TabView()->FindPanel(2));
  ASSERT_NE(panel, nullptr);
  CGridSelector* grid = panel->CatalogGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ("分类推荐", U8(panel->Rows().back().text));
  ASSERT_EQ(1, grid->CellCount());
  EXPECT_EQ("编辑", U8(grid->CellLabel(0)->GetText()));
  // Calls the listener directly with the full name and the catalogue id, in place of a tap on the
  // cell. The result is the channel page and not a further detail page.
  panel->OnCellChosen(u"编辑推荐", u"CAT10", 0, 1, 3);
  b.Run();
  EXPECT_EQ(EPage_BookChannel, b.CurrentId());
}

TEST_F(DetailMenuTest, CatalogueInformationPageOrdersItsPackageWhileOffered) {
  // The catalogue's package row offers "我要办理": the page's right soft key becomes "订购".
  std::string catalog = Base(b, FixtureText("getCatalogInfo.CAT21.xml"));
  tagBlockPageRequest r{};
  r.caption = u"冬日暖书";
  r.data = catalog.data();
  r.length = static_cast<int>(catalog.size());
  r.value = 1;
  r.catalogId = u"CAT21";
  b.Show(EPage_CatalogInfo, reinterpret_cast<intptr_t>(&r));
  b.Run();
  ASSERT_EQ(EPage_CatalogInfo, b.CurrentId());
  auto* page = static_cast<CBlockContentPage*>(b.Current());
  EXPECT_EQ("订购", U8(page->RightText()));
  b.portal.ClearJournal();
  tagUiRect right = page->RightRect();
  b.Tap((right.left + right.right) / 2, (right.top + right.bottom) / 2);
  b.Run();
  // Not a direct package: asked first; nothing is sent before the yes.
  EXPECT_EQ("本书包订购当日生效,当月扣费(不支持书券支付),确定办理?", U8(b.app.LastText()));
  EXPECT_EQ("掌上书苑", U8(b.app.shown.back().title));
  // The question must be on screen with no order sent yet. Answering 0 is the yes that sends it.
  EXPECT_TRUE(b.Requests("subscribeCatalog").empty());
  ASSERT_NE(b.app.lastListener, nullptr);
  b.app.lastListener->OnDialogResult(0);
  b.Run();
  auto orders = b.Requests("subscribeCatalog");
  ASSERT_EQ(1u, orders.size());
  EXPECT_EQ("CAT21", orders[0].Param("catalogId"));
  // The name in brackets is the package's own, 冬日书包, and not the caption 冬日暖书 that the request
  // gave the page.
  EXPECT_EQ("尊敬的用户,您已经成功订购[冬日书包]书包,当日生效", U8(b.app.LastText()));
  // The catalogue is asked again, past the cache.
  auto asked = b.Requests("getCatalogInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("CAT21", asked[0].Param("catalogId"));
  // A catalogue without an offer shown on the page: "刷新" again.
  std::string plain = Base(b, FixtureText("getCatalogInfo.CAT10.xml"));
  // The request struct is used again, so only the reply and the catalogue id are changed; the old
  // caption stays and is not checked.
  r.data = plain.data();
  r.length = static_cast<int>(plain.size());
  r.catalogId = u"CAT10";
  b.Show(EPage_CatalogInfo, reinterpret_cast<intptr_t>(&r));
  b.Run();
  EXPECT_EQ("刷新", U8(static_cast<CBlockContentPage*>(b.Current())->RightText()));
}

TEST_F(DetailMenuTest, BookRecommendationPageShowsTheReplyAndRefreshesIt) {
  std::string books = Base(b, FixtureText("getBookRecommendInfo.xml"));
  tagBlockPageRequest r{};
  r.caption = u"更多精彩图书";
  r.data = books.data();
  r.length = static_cast<int>(books.size());
  // The key is the book the recommendations belong to, and the refresh at the end must send it
  // back as contentId.
  r.key = u"B1001";
  r.value = 1;
  b.Show(EPage_BookRecommend, reinterpret_cast<intptr_t>(&r));
  b.Run();
  ASSERT_EQ(EPage_BookRecommend, b.CurrentId());
  auto* page = static_cast<CBlockContentPage*>(b.Current());
  EXPECT_EQ("更多精彩图书", U8(page->GetCaption()));
  ASSERT_NE(nullptr, page->GetView()->GetBlockList()->blocks);
  // Two books on the shelf: the left place stays empty, the other book stands on the right. The
  // reply came without a file to keep pictures beside, so the covers end in the no-cover picture.
  CBlockListCtrl* list = page->GetView()->GetList();
  ASSERT_NE(nullptr, list);
  ASSERT_GT(list->GetRowCount(), 0);
  CBookListBlock* shelf = list->GetRow(0);
  // Goes through the three places of the shelf: only the left one may be hidden. The two visible
  // covers must have stopped waiting, which shows that a cover without a picture file does not
  // wait for ever.
  for (int kind : {ECtl_CoverLeft, ECtl_CoverCentre, ECtl_CoverRight}) {
    tagBlockControl* c = shelf->FindControl(kind);
    ASSERT_NE(nullptr, c) << kind;
    auto* w = static_cast<CBlockWidget*>(c->widget);
    EXPECT_EQ(kind != ECtl_CoverLeft, w->IsVisible()) << kind;
    if (kind != ECtl_CoverLeft) {
      EXPECT_FALSE(w->IsWaiting()) << kind;
    }
  }
  b.portal.ClearJournal();
  // The key's handler is called directly. One request must reach the portal even though the page
  // already has its reply.
  page->OnRightKey();
  b.Run();
  auto asked = b.Requests("getBookRecommendInfo");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("B1001", asked[0].Param("contentId"));
}

}  // namespace
