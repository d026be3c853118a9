// The menus of the book reading page and the chapter catalogue page against the local portal: the
// icon grids (their buttons, pictures and place) and what each button opens, the "互动提示" prompt by
// pen and by keys, and the way back from the book recommendations.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/reading_roads.h"
#include "pages/catalog/catalog_env.h"
#include "pages/catalog/catalog_records.h"
#include "pages/catalog/catalog_test_support.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/catalog/social/remark_pages.h"
#include "pages/personal/download_list_panel.h"
#include "pages/reading/book_reading_page.h"
#include "pages/reading/chapter_catalog_page.h"
#include "pages/reading/content_fetcher.h"
#include "pages/reading/menu_grid_probe.h"
#include "pages/reading/reading_env.h"
#include "pages/reading/reading_title_bar.h"
#include "reading_layout/reading_view.h"
#include "tools/fixtures/package_writer.h"
#include "ui/controls/labels.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/controls/popup_option_list.h"
#include "ui/controls/push_button.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_base.h"
#include "ui/framework/root_view.h"
#include "ui/framework/titled_page.h"

namespace {

// The settings page is built with the personal pages: here a page that only is there.
class SettingsProbe : public CPageBase {
 public:
  explicit SettingsProbe(CPageManager* m) : CPageBase(m) {}
  int OnKey(int, int) override { return 0; }
};

CContainerWidget* CreateSettingsProbe(CAppFrame* frame, CRootView* root, int) {
  auto* p = new SettingsProbe(root);
  p->Create(frame, 1);
  p->SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  return p;
}

// The records the reader hands to the catalogue's pages are read there as those pages' own records.
#define SAME_FIELD(a, b, fa, fb) static_assert(offsetof(a, fa) == offsetof(b, fb), #a "." #fa)
static_assert(sizeof(tagReaderRecommendBooksArgs) == sizeof(tagBlockPageRequest), "page 31");
SAME_FIELD(tagReaderRecommendBooksArgs, tagBlockPageRequest, contentID, key);
SAME_FIELD(tagReaderRecommendBooksArgs, tagBlockPageRequest, catalogName, catalogName);
static_assert(sizeof(tagReaderReplyArgs) == sizeof(tagReplyPageArgs), "page 10");
static_assert(sizeof(tagReaderRemarkArgs) == sizeof(tagRemarkPageArgs), "page 44");
SAME_FIELD(tagReaderRemarkArgs, tagRemarkPageArgs, length, length);
static_assert(sizeof(tagReaderRecommendArgs) == sizeof(tagRecommendPageArgs), "page 3");
static_assert(sizeof(tagReaderDonateArgs) == sizeof(tagDonatePageArgs), "page 55");
SAME_FIELD(tagReaderDonateArgs, tagDonatePageArgs, contentID, contentID);
static_assert(sizeof(tagReaderSearchArgs) == sizeof(tagSearchPageArgs), "page 9");
SAME_FIELD(tagReaderSearchArgs, tagSearchPageArgs, length, length);
#undef SAME_FIELD

// What a command opened: the operation sent with the values it must carry (none: ""), the page then
// on screen and the message shown ("" for none).
struct Opens {
  std::u16string caption;
  const char* action;
  std::vector<std::pair<const char*, const char*>> params;
  int page;
  const char* message;
};

class ReadingMenusTest : public ::testing::Test {
 protected:
  void Start(bool signedOn = true, int width = 240, int height = 320) {
    b = std::make_unique<CatalogBench>(width, height, signedOn);
    b->app.m_bLoggedIn = signedOn ? 1 : 0;
    RegisterReaderPages();
    CRootView::SetCreator(EPage_Settings, &CreateSettingsProbe);
    InstallReadingRoads();
    ReadingEnv().channel = b->channel;
    ReadingEnv().frame = b->frame();
    CContentFetcher::Reset();
    b->device.root().WriteFile("books/2001.rm", fixtures::WritePackage(fixtures::SampleBook(1, "纸船与河流")));
    // A page below the reading to go back to.
    b->Show(EPage_BookShelf);
    b->portal.ClearJournal();
  }
  void TearDown() override {
    CContentFetcher::Reset();
    DownloadOpenHooks() = tagDownloadOpenHooks();
    FeeHooks() = tagFeeHooks();
    ReadingEnv() = tagReadingEnv();
    CatalogEnv().pfnOpenContent = nullptr;
    b.reset();
  }
  CBookReadingPage* Reading() {
    CContainerWidget* page = b->Current();
    return page && page->GetPageId() == EPage_BookReading ? static_cast<CBookReadingPage*>(page) : nullptr;
  }
  CKYTViewPage* Catalogue() {
    CContainerWidget* page = b->Current();
    return page && page->GetPageId() == EPage_KYTView ? static_cast<CKYTViewPage*>(page) : nullptr;
  }
  void RunAll() {
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(b->RunUntil([this] { return b->channel->PendingCount() == 0; }, 60000));
      b->Paint();
    }
  }
  void OpenPackageBook() {
    request = tagReadingRequest{u"\\books\\2001.rm", u"2001", nullptr, u"c2", 0};
    b->Show(EPage_BookReading, reinterpret_cast<intptr_t>(&request));
    ASSERT_NE(nullptr, Reading());
    Reading()->GetReaderPage()->GetView()->SetOpeningAnimation(0);
    b->Paint();
  }
  void OpenOnlineBook() {
    OpenReadingFrame(nullptr, u"B3001", u"雾港夜航", u"C3001002", 0, 1, 0, 0);
    RunAll();
    ASSERT_NE(nullptr, Reading());
    Reading()->GetReaderPage()->GetView()->SetOpeningAnimation(0);
    b->Paint();
  }
  CReadingTitleBar* Bar() { return Reading() ? Reading()->GetReadingTitleBar() : nullptr; }
  // Opens the title bar's menu with a tap on the strip at the top.
  void OpenMenu() {
    CReadingTitleBar* bar = Bar();
    ASSERT_NE(nullptr, bar);
    b->Tap(b->frame()->GetScreenWidth() / 2, bar->GetTop() + 2);
    b->Paint();
    ASSERT_EQ(1, bar->IsMenuOpen());
  }
  void Key(int key) {
    b->frame()->DispatchEvent(EFrame_KeyDown, key, 0);
    b->frame()->DispatchEvent(EFrame_KeyUp, key, 0);
  }
  std::function<void(int, int)> Tapper() {
    return [this](int x, int y) { b->Tap(x, y); };
  }
  // The operation sent for a case and what it opened.
  void ExpectOpened(const Opens& c, int pageBefore) {
    if (*c.action) {
      auto sent = b->Requests(c.action);
      ASSERT_EQ(1u, sent.size());
      for (auto& p : c.params) {
        std::string value = sent[0].Param(p.first);
        if (value.empty() && sent[0].body.find(std::string("<") + p.first + ">" + p.second + "<") != std::string::npos)
          value = p.second;
        EXPECT_EQ(p.second, value) << p.first;
      }
    } else {
      EXPECT_TRUE(b->portal.Journal().empty());
    }
    EXPECT_EQ(c.page, b->CurrentId());
    if (*c.message) {
      EXPECT_EQ(c.message, U8(b->app.LastText()));
    }
    if (b->CurrentId() != pageBefore) {
      b->root()->GoBack(0);
      RunAll();
    }
    ASSERT_EQ(pageBefore, b->CurrentId());
  }

  std::unique_ptr<CatalogBench> b;
  tagReadingRequest request{};
};

// The reading menu's buttons by who reads from where: signed on or not, over the detail page (no
// summary) or the catalogue (no catalogue), an online chapter that may be given (the present).
TEST_F(ReadingMenusTest, ReadingMenuGridHoldsItsButtonsWithTheirPictures) {
  struct Case {
    const char* name;
    bool signedOn;
    int below;  // the page shown under the reading (-1: the bookshelf)
    bool onlineGift;
    const char16_t* entries;
  } cases[] = {
      {"from the store", true, -1, false, u"评论:0 推荐:1 送花:2 摘要:8 收藏:3 书签:5 目录:6 设置:7"},
      {"signed off", false, -1, false, u"目录:6 设置:7"},
      {"over the detail page", true, EPage_BookDetail, false, u"评论:0 推荐:1 送花:2 收藏:3 书签:5 目录:6 设置:7"},
      {"over the catalogue", true, EPage_KYTView, false, u"评论:0 推荐:1 送花:2 摘要:8 收藏:3 书签:5 设置:7"},
      {"online, may be given", true, -1, true, u"评论:0 推荐:1 送花:2 摘要:8 收藏:3 赠书:4 书签:5 目录:6 设置:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.signedOn);
    if (c.below == EPage_KYTView) {
      tagOpenBookRequest open{nullptr, nullptr, u"\\books\\2001.rm", 1, 0, 0, {}};
      OpenChapterCatalog(b->frame(), open, 0);
      ASSERT_NE(nullptr, Catalogue());
    } else if (c.below >= 0) {
      b->Show(c.below);
    }
    if (c.onlineGift) {
      std::string reply = FixtureText("getChapterInfo2.C3001002.xml");
      const std::string mode = "<contentChargeMode>2<";
      ASSERT_NE(std::string::npos, reply.find(mode));
      reply.replace(reply.find(mode), mode.size(), "<contentChargeMode>1<");
      portal_tool::Reply gift;
      gift.body = reply;
      b->portal.PushReply("getChapterInfo2", gift);
      OpenOnlineBook();
    } else {
      OpenPackageBook();
    }
    CReadingTitleBar* bar = Bar();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(std::u16string(c.entries), menugrid::Entries(bar->GetMenu()));
    EXPECT_EQ(u"", menugrid::WrongPictures(b->frame(), bar->GetMenu()));
    TearDown();
  }
}

// Three buttons to a row right under the bar, the handle under the grid, and all of it on the screen
// also on the landscape screens.
TEST_F(ReadingMenusTest, ReadingMenuGridFitsUnderTheBarOnEveryScreen) {
  for (auto size : {std::pair<int, int>{240, 320}, {320, 240}, {480, 800}, {800, 480}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    Start(true, size.first, size.second);
    OpenPackageBook();
    OpenMenu();
    CReadingTitleBar* bar = Bar();
    CIconButtonGrid* grid = bar->GetMenu();
    ASSERT_EQ(8, grid->GetItemCount());
    EXPECT_EQ(1, grid->IsVisible());
    EXPECT_EQ(0, grid->GetLeft());
    EXPECT_EQ(bar->GetBottom(), grid->GetTop());
    for (int i = 0; i < grid->GetItemCount(); ++i) {
      CIconButton* button = grid->Button(i);
      CIconButton* first = grid->Button(i % 3);
      EXPECT_EQ(first->GetLeft(), button->GetLeft()) << i;
      EXPECT_EQ(grid->Button(i - i % 3)->GetTop(), button->GetTop()) << i;
      EXPECT_GE(button->GetTop(), grid->GetTop()) << i;
      EXPECT_LE(button->GetBottom(), grid->GetBottom()) << i;
      EXPECT_LE(button->GetRight(), size.first) << i;
    }
    EXPECT_LT(grid->Button(0)->GetRight(), grid->Button(1)->GetLeft());
    EXPECT_LT(grid->Button(0)->GetBottom(), grid->Button(3)->GetTop());
    const tagUiRect handle = bar->GetHandleRect();
    EXPECT_GE(handle.top, grid->GetBottom() - bar->GetHeight());
    EXPECT_LE(handle.bottom, size.second);
    EXPECT_FALSE(b->DumpPng("reading-menu-grid-" + std::to_string(size.first) + "x" + std::to_string(size.second))
                     .empty());
    TearDown();
  }
}

// Each button of the reading menu, tapped as a person would: the operation sent for the book and the
// page that opens with its answer, or the message shown.
TEST_F(ReadingMenusTest, ReadingMenuButtonsSendTheirOperationsAndOpenTheirPages) {
  Start();
  OpenOnlineBook();
  const std::vector<Opens> cases = {
      {u"评论", "getComment", {{"contentId", "B3001"}, {"start", "1"}, {"count", "20"}}, EPage_Remark, ""},
      {u"推荐", "", {}, EPage_RecommandFriends, ""},
      {u"送花", "submitVote", {{"contentId", "B3001"}, {"vote", "1"}}, EPage_BookReading, "送花成功!"},
      {u"摘要", "getContentInfo", {{"contentId", "B3001"}, {"count", "4"}}, EPage_BookDetail, ""},
      {u"收藏", "addFavorite", {{"contentId", "B3001"}}, EPage_BookReading, "收藏成功,请进入书架-收藏查看"},
      {u"书签", "addUserBookmark", {{"contentID", "B3001"}, {"chapterID", "C3001002"}}, EPage_BookReading,
       "您已成功将“第二章 灯塔”设为书签,请进入书架-书签查看"},
      {u"目录", "getChapterList", {{"contentId", "B3001"}, {"start", "1"}, {"count", "40"}}, EPage_KYTView, ""},
      {u"设置", "", {}, EPage_Settings, ""},
  };
  for (const Opens& c : cases) {
    SCOPED_TRACE(U8(c.caption));
    OpenMenu();
    b->portal.ClearJournal();
    b->app.shown.clear();
    ASSERT_TRUE(menugrid::TapButton(Bar()->GetMenu(), c.caption, Tapper()));
    RunAll();
    ExpectOpened(c, EPage_BookReading);
    EXPECT_EQ(0, Bar()->IsMenuOpen());
  }
  // A tap beside the buttons closes the menu and sends nothing.
  OpenMenu();
  b->portal.ClearJournal();
  CIconButtonGrid* grid = Bar()->GetMenu();
  b->Tap(grid->GetRight() - 2, grid->GetBottom() - 2);
  RunAll();
  EXPECT_EQ(0, Bar()->IsMenuOpen());
  EXPECT_EQ(0, grid->IsVisible());
  EXPECT_TRUE(b->portal.Journal().empty());
  EXPECT_EQ(EPage_BookReading, b->CurrentId());
}

// The prompt offered by a swipe to the right: its words by pen, and the same choices with the arrow
// keys and the select key. Its comment writes one (page 47, for the book).
TEST_F(ReadingMenusTest, PromptChoicesByPenAndBySelectKey) {
  Start();
  OpenOnlineBook();
  CReadingPopupMenu* prompt = Reading()->GetPopupMenu();
  ASSERT_NE(nullptr, prompt);
  CPopupOptionList* list = prompt->GetOptionList();
  auto offer = [&] {
    // The prompt is offered once a reading: a swipe after it leaves; the captions' road offers it again.
    prompt->SetMode(2);
    const int w = b->frame()->GetScreenWidth(), y = b->frame()->GetScreenHeight() / 2;
    b->Press(w / 8, y);
    b->Move(w / 2, y);
    b->Release(w * 7 / 8, y + 1);
    b->Paint();
    ASSERT_EQ(1, prompt->IsShown());
  };
  struct Case {
    const char* name;
    int kind;  // the row chosen
    Opens opens;
  } cases[] = {
      {"推荐", EOption_Recommend, {u"", "", {}, EPage_RecommandFriends, ""}},
      {"送花", EOption_Flowers, {u"", "submitVote", {{"contentId", "B3001"}, {"vote", "1"}}, EPage_BookReading, "送花成功!"}},
      {"评论", EOption_Comment, {u"", "", {}, EPage_RemarkWrite, ""}},
  };
  for (bool byKey : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (byKey ? " by keys" : " by pen"));
      offer();
      b->portal.ClearJournal();
      b->app.shown.clear();
      if (byKey) {
        // The arrows move the choice row by row; select sends it.
        std::string seen = std::to_string(list->GetChosenKind());
        for (int i = 0; i < 6 && list->GetChosenKind() != c.kind; ++i) {
          Key(EUiKey_Down);
          seen += " " + std::to_string(list->GetChosenKind());
        }
        SCOPED_TRACE(seen);
        ASSERT_EQ(c.kind, list->GetChosenKind());
        Key(EUiKey_Select);
      } else {
        bool tapped = false;
        b->Paint();
        for (int i = 0; i < list->GetList()->GetItemCount() && !tapped; ++i) {
          auto* row = dynamic_cast<CPopupOptionRow*>(list->GetList()->GetItem(i));
          if (!row || row->GetKind() != c.kind) continue;
          CTextLabel* word = row->GetLabel();
          b->Tap(word->GetLeft() + word->GetWidth() / 2, word->GetTop() + word->GetHeight() / 2);
          tapped = true;
        }
        ASSERT_TRUE(tapped);
      }
      RunAll();
      EXPECT_EQ(0, prompt->IsShown());
      if (c.opens.page == EPage_RemarkWrite) {
        ASSERT_EQ(EPage_RemarkWrite, b->CurrentId());
        auto* write = static_cast<CRemarkWritePage*>(b->Current());
        ASSERT_NE(nullptr, write->Panel());
        EXPECT_EQ(u"B3001", write->Panel()->ContentId());
      }
      ExpectOpened(c.opens, EPage_BookReading);
    }
  }
  // A tap on the buttons' row beside its buttons, and one on a row's question rather than its word,
  // choose nothing.
  offer();
  b->Paint();
  CPopupOptionButtonRow* buttons = list->GetButtonRow();
  ASSERT_NE(nullptr, buttons);
  const int between = (buttons->GetCloseButton()->GetRight() + buttons->GetOffButton()->GetLeft()) / 2;
  b->Tap(between, buttons->GetCloseButton()->GetTop() + 2);
  auto* question = dynamic_cast<CPopupOptionRow*>(list->GetList()->GetItem(2));
  ASSERT_NE(nullptr, question);
  b->Tap(prompt->GetLeft() + 12, question->GetLabel()->GetTop() + question->GetLabel()->GetHeight() / 2);
  EXPECT_EQ(1, prompt->IsShown());
  EXPECT_EQ(EPage_BookReading, b->CurrentId());
  // Select on the buttons' row closes the prompt as its buttons do: the reading is left.
  for (int i = 0; i < 6 && list->GetChosenKind() != EOption_Button; ++i) Key(EUiKey_Down);
  ASSERT_EQ(EOption_Button, list->GetChosenKind());
  Key(EUiKey_Select);
  EXPECT_EQ(EPage_BookShelf, b->CurrentId());
}

// The recommendations at the end of a book are a step out of the reading: back from them lands on the
// page below the reading.
TEST_F(ReadingMenusTest, BackFromTheBookRecommendationsClosesTheReading) {
  Start();
  OpenOnlineBook();
  tagCommandEvent more{};
  more.kind = 10;
  Reading()->OnCommandEvent(Reading()->GetPageBar(), more);
  RunAll();
  EXPECT_EQ(1u, b->Requests("getBookRecommendInfo").size());
  ASSERT_EQ(EPage_BookRecommend, b->CurrentId());
  b->root()->GoBack(0);
  RunAll();
  EXPECT_EQ(EPage_BookShelf, b->CurrentId());
  for (int i = 0; b->root()->GetStackPage(i); ++i)
    EXPECT_NE(EPage_BookReading, b->root()->GetStackPage(i)->GetPageId());
  // Back from any other page stays in the reading.
  OpenOnlineBook();
  OpenMenu();
  ASSERT_TRUE(menugrid::TapButton(Bar()->GetMenu(), u"推荐", Tapper()));
  ASSERT_EQ(EPage_RecommandFriends, b->CurrentId());
  b->root()->GoBack(0);
  EXPECT_EQ(EPage_BookReading, b->CurrentId());
}

// The catalogue page's "菜单": a grid at the page's left edge under the title bar; its buttons by sign-on
// and the page below, and what each opens.
TEST_F(ReadingMenusTest, CatalogueMenuGridAndWhatItsButtonsOpen) {
  auto openCatalogue = [this] {
    tagOpenBookRequest open{u"长河远行", u"B2001", nullptr, 1, 0, 1, {}};
    OpenChapterCatalog(b->frame(), open, 0);
    ASSERT_NE(nullptr, Catalogue());
    Catalogue()->View()->Reload();
    RunAll();
    if (b->app.m_bLoggedIn) {
      ASSERT_GT(Catalogue()->View()->GetRowCount(), 0);
    }
  };
  auto openMenu = [this] {
    // The right soft key of the title bar reads "菜单".
    CWidget* title = Catalogue()->GetTitleBar();
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(u"菜单", std::u16string(static_cast<CTitleBar*>(title)->GetZoneText(-1)));
    b->Tap(title->GetRight() - 6, title->GetTop() + title->GetHeight() / 2);
    b->Paint();
    ASSERT_NE(nullptr, Catalogue()->GetMenu());
    ASSERT_EQ(1, Catalogue()->GetMenu()->IsVisible());
  };
  struct EntriesCase {
    const char* name;
    bool signedOn;
    bool overDetail;
    const char16_t* entries;
  } entryCases[] = {
      {"signed on", true, false, u"评论:0 推荐:1 送花:2 摘要:5 收藏:3 设置:4"},
      {"signed off", false, false, u"设置:4"},
      {"over the detail page", true, true, u"评论:0 推荐:1 送花:2 收藏:3 设置:4"},
  };
  for (const EntriesCase& c : entryCases) {
    SCOPED_TRACE(c.name);
    Start(c.signedOn);
    if (c.overDetail) b->Show(EPage_BookDetail);
    openCatalogue();
    openMenu();
    CIconButtonGrid* grid = Catalogue()->GetMenu();
    EXPECT_EQ(std::u16string(c.entries), menugrid::Entries(grid));
    EXPECT_EQ(u"", menugrid::WrongPictures(b->frame(), grid));
    EXPECT_EQ(0, grid->GetLeft());
    EXPECT_EQ(Catalogue()->GetTitleBar()->GetBottom(), grid->GetTop());
    if (c.signedOn && !c.overDetail) {
      EXPECT_FALSE(b->DumpPng("chapter-catalogue-menu").empty());
    }
    TearDown();
  }

  Start();
  openCatalogue();
  const std::vector<Opens> cases = {
      {u"评论", "getComment", {{"contentId", "B2001"}, {"start", "1"}, {"count", "20"}}, EPage_Remark, ""},
      {u"推荐", "", {}, EPage_RecommandFriends, ""},
      {u"送花", "submitVote", {{"contentId", "B2001"}, {"vote", "1"}}, EPage_KYTView, "送花成功!"},
      {u"摘要", "getContentInfo", {{"contentId", "B2001"}, {"count", "4"}}, EPage_BookDetail, ""},
      {u"收藏", "addFavorite", {{"contentId", "B2001"}}, EPage_KYTView, "收藏成功,请进入书架-收藏查看"},
      {u"设置", "", {}, EPage_Settings, ""},
  };
  for (const Opens& c : cases) {
    SCOPED_TRACE(U8(c.caption));
    openMenu();
    b->portal.ClearJournal();
    b->app.shown.clear();
    ASSERT_TRUE(menugrid::TapButton(Catalogue()->GetMenu(), c.caption, Tapper()));
    RunAll();
    ExpectOpened(c, EPage_KYTView);
    EXPECT_EQ(0, Catalogue()->GetMenu()->IsVisible());
  }
  // A tap beside the open grid closes it and reaches nothing under it.
  openMenu();
  b->portal.ClearJournal();
  b->Tap(b->frame()->GetScreenWidth() / 2, b->frame()->GetScreenHeight() - 30);
  RunAll();
  EXPECT_EQ(0, Catalogue()->GetMenu()->IsVisible());
  EXPECT_EQ(EPage_KYTView, b->CurrentId());
  EXPECT_TRUE(b->portal.Journal().empty());
  EXPECT_TRUE(b->portal.Unanswered().empty());
}

}  // namespace
