// A gallery for people to look at: a 40-row chapter list with its page bar (top and bottom), the order
// and text rows, an empty list panel, the page counter bar collapsed and expanded, and the quick-tips
// window, drawn with the generated skins and the real font at 240x320 and 480x800. The PNGs land in
// the build folder's gallery/lists directory; the checks only make sure each scene drew something.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/user_settings.h"
#include "ui/controls_fixture.h"
#include "host/text_render.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/list_items.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/page_navi_bar.h"
#include "ui/controls/popups.h"
#include "ui/controls/quick_tips.h"

namespace {

// Builds each scene from real controls on a skinned frame of the test's size and saves it as a
// picture. The order is the same throughout: the controls are filled and laid out, Background
// clears the frame to one known colour, the controls paint, and Save writes the PNG and counts the
// pixels that differ from that colour. A test that saves two pictures clears and paints afresh for
// the second, since the frame keeps what was drawn. The two small types at the top stand in for a
// page: their callbacks do nothing.
class ChapterPanel : public CListPanel {
 public:
  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
};

struct NoOwner : IListItemOwner {
  void OnItemPart(void*, intptr_t, int) override {}
};

// Sixteen units hold any 32-bit int with its sign and closing zero (at most 12), and the return
// value copies them out of the local buffer.
std::u16string Number(int n) {
  char16_t buf[16];
  FormatDecimal(buf, 16, n);
  return buf;
}

class ListsGallery : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    w = GetParam().first;
    h = GetParam().second;
    frame = std::make_unique<SkinnedFrame>(w, h);
    ASSERT_TRUE(frame->ok);
    host::UseBoxFont(0);  // the real font for people
    out = fs::path(LECTORIA_BINARY_DIR) / "gallery" / "lists";
    fs::create_directories(out);
  }
  void TearDown() override {
    frame.reset();
    // The font choice is shared by the process, so the box font is put back for tests that follow.
    host::UseBoxFont(8);
  }
  void Background() { frame->Clear(Rgb565(0xE8F0F8)); }
  void Save(const std::string& name) {
    const std::string file =
        (out / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
    EXPECT_TRUE(frame->WritePng(file)) << file;
    int changed = 0;
    // Must use the same colour as Background, otherwise untouched pixels would count as drawn.
    for (uint16_t p : frame->pixels) changed += p != Rgb565(0xE8F0F8);
    // More than half a percent of the screen: over 384 pixels at 240x320, over 1920 at 480x800.
    EXPECT_GT(changed, w * h / 200) << name;
  }
  int w = 0, h = 0;
  std::unique_ptr<SkinnedFrame> frame;
  fs::path out;
  // Rows get a pointer to this, so it lives in the fixture, which outlasts the lists made inside a
  // test.
  NoOwner owner;
};

TEST_P(ListsGallery, ChapterListWithPageBar) {
  ChapterPanel panel;
  InitPanelWithDefaultFont(&panel, frame.get());
  panel.SetPosition(0, 0);
  panel.SetSize(w, h);
  panel.EnsureList();
  COrvoFont* font = panel.GetFont();
  const int badges[] = {EBadge_Free, EBadge_None, EBadge_New, EBadge_None, EBadge_Hot, EBadge_None, EBadge_Fire};
  for (int i = 0; i < 40; ++i) {
    const std::u16string first = u"第" + Number(41 + i) + u"章";
    CBadgeBookItem* row = new CBadgeBookItem(frame.get(), font, first.c_str(), &owner, 0, UiFontHeight(font) * 2, 0,
                                             badges[i % 7], 1, nullptr);
    // One title in three is long, and odd rows get a further line, so rows of different content
    // sit side by side.
    row->AddLine(i % 3 == 0 ? u"山海之间的漫长旅途与归来" : u"初入江湖", 1);
    if (i % 2) row->AddLine(u"免费", 0);
    row->m_nTag = i + 1;
    panel.AddRow(row);
  }
  CPagedList* list = panel.GetList();
  list->SetPageCount(7);
  list->BuildPageBar(1, 0);
  list->SetFocus(1);
  panel.RefreshList();
  list->Relayout(0);
  Background();
  panel.Paint();
  Save("chapter_list_top");
  // Page down to the end: the bar is the last row.
  for (int i = 0; i < 40 && list->GetViewBottom() < list->GetContentHeight(); ++i)
    list->OnKeyEvent(EUiKey_Right, EKeyAction_Release, 0);
  // The paging loop stops once the view reaches the end of the content; its limit of 40 presses
  // keeps it from running forever if the list stops moving.
  Background();
  panel.Paint();
  Save("chapter_list_bar");
}

TEST_P(ListsGallery, OrderAndTextRows) {
  COrvoFont* font = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  CListCtrl list;
  CreateFocusableWidget(&list, frame.get());
  list.SetPosition(0, 0);
  list.SetSize(w, h);
  COrvoImage* normal = frame->LoadImage(u"\\Control\\button_22.png");
  COrvoImage* hi = frame->LoadImage(u"\\Control\\button_21.png");
  auto choice = [&](const char16_t* text, int first, int second) {
    CChoiceItem* item = new CChoiceItem();
    item->SetTitleFont(font, 0, 0);
    item->SetDetailFont(font, 0, 0);
    item->SetImages(normal, hi);
    item->SetWrappedText(text, w - 12);
    item->SetButtons(first, second);
    return item;
  };
  CBadgeTextItem* head = new CBadgeTextItem(frame.get(), font, &owner, 0);
  head->SetContent(u"《山海之间》全本", EBadge_New, 1, 1, 1, 1, 0);
  head->SetMetrics(UiMetrics().m_nLen8a, 0, UiMetrics().m_nLen5a, UiMetrics().m_nLen5a);
  head->Layout(w, 0);
  list.AddItem(head, 1);
  CBadgeTextItem* plain = new CBadgeTextItem(frame.get(), font, &owner, 0);
  plain->SetContent(u"按本订购，价格实惠", EBadge_Free, 0, 1, 1, 0, 0);
  plain->SetMetrics(UiMetrics().m_nLen8a, 0, UiMetrics().m_nLen5a, UiMetrics().m_nLen5a);
  plain->Layout(w, 0);
  list.AddItem(plain, 1);
  list.AddItem(choice(u"本书按章计费，每章0.10元，订购后可在书架中离线阅读。", 1, 0), 1);
  list.AddItem(choice(u"", 1, 0), 1);
  CChoiceItem* two = choice(u"包月用户可免费阅读本专区所有图书，每月3元。", 1, 1);
  tagOrderOption* record = new tagOrderOption{};
  record->fascicleID = UiCopyText(u"f1");
  two->SetRecord(record);
  list.AddItem(two, 1);
  list.Relayout(0);
  list.SetFocus(1);
  // Index 4 is the row kept in two: head, plain and the two earlier choice rows take 0 to 3.
  list.SelectIndex(4);
  list.Paint();  // lays out the button rows
  // The button position is known only after the paint above. Half a screen plus 4 past it (124 at
  // 240 wide) aims at the second button.
  static_cast<CChoiceItem*>(list.GetItem(4))->OnPen(EPenAction_Up, two->GetButtonsX() + w / 2 + 4,
                                                   two->GetButtonsY() + 4);
  Background();
  list.Paint();
  Save("order_rows");
  ReleaseCachedFont(font);
}

TEST_P(ListsGallery, EmptyPanelAndCounterBar) {
  ChapterPanel panel;
  InitPanelWithDefaultFont(&panel, frame.get());
  panel.SetPosition(0, 0);
  panel.SetSize(w, h / 2);
  panel.EnsureList();
  std::unique_ptr<CPageNaviBar> bar(CreatePageNaviBar(frame.get(), nullptr));
  const int barH = UiMetrics().m_nLen30;
  bar->SetPosition(0, h - barH);
  bar->SetSize(w, barH);
  bar->DisableButtons();
  bar->CreateNavigator(1);
  bar->SetPageCount(12);
  bar->SetCurrentPage(2);
  for (int code : {EPageCmd_Prev, EPageCmd_Next, EPageCmd_PrevChapter, EPageCmd_NextChapter}) bar->EnableButton(code);
  bar->SetExtraButton(u"目录");
  bar->UpdateCounter();
  Background();
  panel.Paint();
  bar->Paint();
  Save("empty_panel_and_counter");
  bar->SetExpanded(1);
  Background();
  panel.SetEmptyText(u"暂无书签");
  panel.Paint();
  bar->Paint();
  Save("counter_expanded");
}

TEST_P(ListsGallery, QuickTipsWindow) {
  CUserSettings settings(DataFolder(), 0);
  settings.m_bShowTips = 1;
  // Set before the window is created, and taken back at the end because settings is a local that
  // dies with the test.
  SetQuickTipsSettings(&settings);
  std::unique_ptr<CPopupWindow> window(CreatePopupWindow(frame.get(), 1));
  Background();
  window->Paint();
  Save("quick_tips_window");
  SetQuickTipsSettings(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListsGallery, ::testing::Values(std::make_pair(240, 320), std::make_pair(480, 800)),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names, so
                           // the sizes are joined with an x: 240x320.
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
