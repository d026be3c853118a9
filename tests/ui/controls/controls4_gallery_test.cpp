// A gallery for people to look at: the command bar (a ticker message; its numbered menu open), the
// search box over a wrapped text box and a hint box, the bottom navigation bar with the title strip
// and with the main menu open, the page-turn chooser, the recommendation box, the icon buttons and the
// interaction tips list, drawn with the generated skins and the real font at 240x320 and 480x800. The
// PNGs land in the build folder's gallery/ directory; the checks only make sure each scene drew
// something.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ui/controls_fixture.h"
#include "host/text_render.h"
#include "ui/framework/app_services.h"
#include "ui/controls/choice_popup.h"
#include "ui/controls/command_bar.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/input_field.h"
#include "ui/controls/input_method_bar.h"
#include "ui/controls/main_menu.h"
#include "ui/controls/navi_bars.h"
#include "ui/controls/labels.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/popup_option_list.h"
#include "ui/controls/push_button.h"
#include "ui/controls/search_box.h"
#include "ui/controls/text_box.h"
#include "ui/framework/text_entry.h"

namespace {

// Paints navigation controls, text boxes, buttons and popups on a skinned frame and saves each
// scene as a picture. The fixture sets up state shared by the whole program (clock, message queue,
// font, login answer, clip rectangle), and TearDown resets the font, the login answer and the
// pending input field. In a scene, Background clears the frame, controls are created, in some
// cases driven by pen or key events, and painted, and Shot writes the PNG and counts the changed
// pixels. One further test runs without the fixture, walks nine screen sizes and checks the layout
// of a box in numbers.
int SignedIn() { return 1; }

class NavGallery : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    w = GetParam().first;
    h = GetParam().second;
    frame = std::make_unique<SkinnedFrame>(w, h);
    ASSERT_TRUE(frame->ok);
    host::UseBoxFont(0);  // the real font from here on
    folder = std::string(LECTORIA_BINARY_DIR) + "/gallery";
    std::filesystem::create_directories(folder);
    UiAppServices().pfnIsLoggedIn = SignedIn;
    // The clip rectangle is one for the whole library: a list drawn at another screen size may have
    // left its canvas as the clip.
    COrvoGfxEngine::CancelClipRect(nullptr);
  }
  void TearDown() override {
    // Forgets a field still waiting for input before the frame it was made on goes.
    UiSetPendingInputField(nullptr);
    frame.reset();
    UiAppServices() = tagAppServices();
    host::UseBoxFont(8);
  }
  // Scales by width alone, also for heights, with the fraction cut off: S(26) is 26 at 240 wide
  // and 52 at 480.
  int S(int n) const { return n * w / 240; }
  void Background() { frame->Clear(0xE71C); }
  void Shot(const std::string& name) {
    const std::string file = folder + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(frame->WritePng(file)) << file;
    int changed = 0;
    for (uint16_t p : frame->pixels) changed += p != 0xE71C;
    // More than one percent of the screen: over 768 pixels at 240x320, over 3840 at 480x800.
    EXPECT_GT(changed, w * h / 100) << name;
  }
  int w = 0, h = 0;
  std::unique_ptr<SkinnedFrame> frame;
  std::string folder;
};

TEST_P(NavGallery, CommandBar) {
  Background();
  CCommandBar* bar = CreateCommandBar(frame.get(), nullptr);
  const int bh = S(26);
  bar->SetSize(w, bh);
  bar->SetPosition(0, h - bh);
  bar->SetTitles(u"离线", u"退出");
  bar->SetTextColorIndex(163);
  // With the clock off the single message holds the middle of the bar.
  bar->m_bClock = 0;
  bar->AddMessage(u"欢迎使用掌上书苑");
  // Draws the strip behind the bar, since Background has just covered it with the plain colour.
  frame->GetEngine()->DrawFillRect(0, h - bh, w, h, GetPaletteColor(162));
  bar->OnPenEvent(EPenAction_Down, 2, h - 2);  // the pressed offline key
  bar->Paint();
  Shot("command_bar");

  Background();
  // Ends the held press in the middle of the bar, off the left key, before there is a menu; the
  // next press then starts anew.
  bar->OnPenEvent(EPenAction_Up, w / 2, h - 2);
  bar->CreateCommandMenu();
  const char16_t* names[] = {u" 书架", u" 搜索", u" 排行", u" 设置", u" 帮助"};
  for (int i = 0; i < 5; ++i) bar->GetMenu()->AddMenuItem(names[i], i, 0);
  bar->OnPenEvent(EPenAction_Down, 2, h - 2);
  bar->OnPenEvent(EPenAction_Up, 2, h - 2);
  EXPECT_TRUE(bar->GetMenu()->IsVisible());
  frame->GetEngine()->DrawFillRect(0, h - bh, w, h, GetPaletteColor(162));
  bar->Paint();
  Shot("command_bar_menu");
  delete bar;
}

TEST_P(NavGallery, SearchAndTextBoxes) {
  Background();
  CSearchBox* search = CreateSearchBox(frame.get(), 1);
  search->SetPosition(S(5), S(10));
  search->GetField()->SetText(u"三国演义");
  search->Paint();
  CTextBox* hint = CTextBox::Create(frame.get(), tagInputFieldParams{0, 0, 200}, nullptr);
  hint->SetSize(w - S(20), 3 * UiMetrics().m_nFontNormal);
  hint->SetPosition(S(10), S(60));
  hint->SetHint(u"请输入您的意见");
  hint->Paint();
  CTextBox* text = CTextBox::Create(frame.get(), tagInputFieldParams{0, 0, 500}, nullptr);
  text->SetSize(w - S(20), 3 * UiMetrics().m_nFontNormal);
  text->SetPosition(S(10), S(130));
  // The two literals join into one string, long enough to need wrapping at this width.
  text->SetText(u"这本书的故事很精彩,人物刻画细腻,情节跌宕起伏,希望作者早日更新后面的章节,"
                u"也希望能出一个合集方便下载阅读。另外建议增加夜间模式和更多的字体选择。");
  text->Paint();
  Shot("search_and_text_box");
  delete text;
  delete hint;
  delete search;
}

TEST_P(NavGallery, NavigationBarsAndMainMenu) {
  Background();
  CSkinBase* skin = frame->GetSkin();
  // The strip's TitleTab is looked up in the section selected at that moment; the bottom bar's
  // NaviTab lives in another one, so the section changes between the two.
  ASSERT_TRUE(skin->SelectSection(u"StartPage"));
  CLeftTabBar* strip = CreateLeftTabBar(frame.get(), u"TitleTab");
  const char16_t* names[] = {u"推荐", u"最新", u"热门", u"免费", u"完结", u"专题"};
  for (int i = 0; i < 6; ++i) strip->AddItem(names[i], nullptr, i, 0, nullptr, nullptr);
  strip->Layout(0, 1);
  strip->Select(1);
  ASSERT_TRUE(skin->SelectSection(u"CommonCtrls"));
  CBottomTabBar* bar = CreateBottomTabBar(frame.get(), u"NaviTab");
  strip->Paint();
  bar->Paint();
  Shot("navigation_bars");

  Background();
  // The fifth tab opens the main menu; the point 3 pixels in from its corner is inside it.
  const tagTabItem* more = bar->GetItem(4);
  bar->OnPenEvent(EPenAction_Down, more->left + 3, more->top + 3);
  bar->OnPenEvent(EPenAction_Up, more->left + 3, more->top + 3);
  // Fatal on failure, since the lines below reach into the menu's sections.
  ASSERT_TRUE(bar->GetMainMenu()->IsVisible());
  CMainMenuEntryButton* e = bar->GetMainMenu()->GetSection(2)->GetEntry(1);
  // No release follows, so the entry is still pressed when the picture is taken.
  bar->OnPenEvent(EPenAction_Down, e->GetLeft() + 2, e->GetTop() + 2);  // an entry held down
  strip->Paint();
  bar->Paint();
  Shot("main_menu");
  delete bar;
  delete strip;
}

TEST_P(NavGallery, ChoicePopupAndRecommendBox) {
  Background();
  CChoicePopup popup(frame.get(), -1, -1, nullptr);
  popup.OnKeyEvent(EUiKey_Right, EKeyAction_Release, 0);
  popup.Paint();
  Shot("choice_popup");

  Background();
  CRecommendBox box(frame.get(), -1, -1, -1, -1, nullptr);
  box.AddEntry(nullptr, 0, u"推荐阅读", 1, 0, 0, 0, 0, 1);
  box.AddEntry(nullptr, 0, u"三国演义之群雄逐鹿中原的英雄传奇故事全集", 1, 1, 0, 0, 0, 0);
  box.AddEntry(nullptr, 0, u"西游记", 1, 1, 0, 0, 0, 1);
  box.AddEntry(nullptr, 0, u"红楼梦", 1, 1, 0, 0, 0, 0);
  box.AddEntry(nullptr, 0, u"继续阅读", 0, 1, 1, 0, 0, 1);
  box.AddEntry(nullptr, 0, u"结束阅读", 0, 1, 1, 0, 0, 1);
  box.FitToEntries();
  // Counts from 0, headings included: 3 is the fourth entry added.
  box.SetCurrent(3);
  box.Paint();
  Shot("recommend_box");
}

// The end-of-chapter box of the comic page at every screen size: on the screen, every line and
// button inside the box, the selected line's text inside its highlight. Each size is written as a PNG.
TEST(RecommendBoxLayout, TheEndOfChapterBoxFitsEveryScreen) {
  // Upright and wide screens both matter: 320x240 leaves the seven entries the least height.
  const std::pair<int, int> sizes[] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                                       {480, 640}, {480, 720}, {480, 800}, {800, 480}};
  const std::string folder = std::string(LECTORIA_BINARY_DIR) + "/gallery";
  std::filesystem::create_directories(folder);
  for (auto size : sizes) {
    const std::string name = std::to_string(size.first) + "x" + std::to_string(size.second);
    // This test has no fixture, so every round does the host setup itself.
    host::UseVirtualClock();
    host::ResetMessageQueue();
    // Made anew for each size; the box is declared later and so is destroyed before it.
    auto frame = std::make_unique<SkinnedFrame>(size.first, size.second);
    ASSERT_TRUE(frame->ok) << name;
    COrvoGfxEngine::CancelClipRect(nullptr);
    frame->Clear(0x4208);
    CRecommendBox box(frame.get(), -1, -1, -1, -1, nullptr);
    box.AddEntry(nullptr, 0, u"[推荐您接着看]", 1, 0, 0, 0, 0, 1);
    box.AddEntry(nullptr, 0, u"下一集", 1, 0, 0, 0, 0, 1);
    box.AddEntry(u"M2001002", 1, u"第二集 雨夜的脚印", 1, 1, 0, 0, 0, 1);
    box.AddEntry(nullptr, 0, u"上一集", 1, 0, 0, 0, 0, 1);
    box.AddEntry(u"M2001000", 1, u"序章", 1, 1, 0, 0, 0, 1);
    box.AddEntry(nullptr, 0, u"结束阅读", 1, 1, 1, 0, 0, 1);
    box.AddEntry(nullptr, 0, u"重新阅读", 1, 1, 1, 0, 0, 1);
    box.FitToEntries();
    box.SetCurrent(2);
    // These go on after a failure and carry the size in the message, so one run reports every size
    // that does not fit.
    EXPECT_GE(box.GetLeft(), 0) << name;
    EXPECT_GE(box.GetTop(), 0) << name;
    EXPECT_LE(box.GetLeft() + box.GetWidth(), size.first) << name;
    EXPECT_LE(box.GetTop() + box.GetHeight(), size.second) << name;
    for (int i = 0; i < box.GetEntryCount(); ++i) {
      const tagRecommendEntry* e = box.GetEntry(i);
      // Entry edges are measured from the box's own corner, so they are held against 0 and the
      // box's size rather than the screen's.
      EXPECT_GE(e->left, 0) << name << " " << i;
      EXPECT_GE(e->top, 0) << name << " " << i;
      EXPECT_LE(e->right, box.GetWidth()) << name << " " << i;
      EXPECT_LE(e->bottom, box.GetHeight()) << name << " " << i;
    }
    box.Paint();
    EXPECT_TRUE(frame->WritePng(folder + "/end_of_chapter_box_" + name + ".png")) << name;
  }
}

TEST_P(NavGallery, IconAndRowButtons) {
  Background();
  const char16_t* captions[] = {u"赠书", u"推荐", u"评论"};
  const char16_t* icons[] = {u"\\readbookinfo\\present.png", u"\\readbookinfo\\recommend.png",
                             u"\\readbookinfo\\comment.png"};
  CIconButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = CIconButton::Create(frame.get(), nullptr, nullptr);
    // The same icon is passed twice; the two backgrounds make the difference.
    buttons[i]->SetImages(icons[i], icons[i], u"\\Control\\menu_unsel.png", u"\\Control\\menu_selected.png");
    buttons[i]->SetCaption(captions[i]);
    buttons[i]->SetPosition(S(10), S(10) + i * S(50));
  }
  // One button is left plain, one focused and one closed to the pen, to show the three looks side
  // by side.
  buttons[1]->SetFocus(1);
  buttons[2]->SetPenEnabled(0);
  for (CIconButton* b : buttons) b->Paint();
  CRowButton* close = CRowButton::Create(frame.get(), nullptr, nullptr);
  close->SetPosition(S(150), S(20));
  close->Paint();
  CRowButton* more = CreateMoreButton(frame.get(), nullptr, nullptr);
  more->SetPosition(S(180), S(20));
  more->Paint();
  CPushButton* alt = CreatePushButtonAlt(frame.get(), nullptr, nullptr);
  alt->SetCaption(u"不再提示");
  alt->SetPosition(S(150), S(60));
  alt->Paint();
  Shot("icon_buttons");
  for (CIconButton* b : buttons) delete b;
  delete close;
  delete more;
  delete alt;
}

TEST_P(NavGallery, PopupOptionList) {
  Background();
  const int x = S(10), y = S(60), lw = w - S(20), lh = S(200);
  // The reading view's pop message frame lies under the list: a dark box stands for it.
  frame->GetEngine()->DrawFillRect(x, y, x + lw, y + lh, 0x353B3D);
  CPopupOptionList* list = CreatePopupOptionList(frame.get(), 0);
  // The list area is inset by S(8) above and below: at 240 wide the frame is 200 high and the list
  // 184.
  list->SetListRect(x, y + S(8), lw, lh - S(16));
  list->SetPosition(x, y);
  list->SetSize(lw, lh);
  list->Rebuild(1);
  list->Paint();
  // Read after Rebuild, which fills the list. The cast is unchecked, so the list must hold a
  // CPopupOptionRow at this index.
  CPopupOptionRow* row = static_cast<CPopupOptionRow*>(list->GetList()->GetItem(2));
  list->OnPenEvent(EPenAction_Down, row->GetLabel()->GetLeft() + 3, row->GetLabel()->GetTop() + 3);
  // Paints over the first picture without a Background call, which would wipe the dark box.
  list->Paint();
  Shot("popup_option_list");
  delete list;
}

INSTANTIATE_TEST_SUITE_P(Sizes, NavGallery, ::testing::Values(std::make_pair(240, 320), std::make_pair(480, 800)),
                         [](const auto& info) {
                           // Gives names such as 480x800, made of characters GoogleTest accepts.
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
