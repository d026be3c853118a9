// A gallery for people to look at: text entry (a focused edit box with typed text over its field, the
// input-method bar), the page-number input dialog, the popup menu and the top tab bar with its "more"
// menu open, drawn with the generated skins and the real font at 240x320 and 480x800. The PNGs land
// in the build folder's gallery/ directory; the checks only make sure each scene drew something.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/controls_fixture.h"
#include "host/display.h"
#include "host/edit_view.h"
#include "host/text_render.h"
#include "platform/native_edit.h"
#include "ui/framework/app_services.h"
#include "ui/controls/input_field.h"
#include "ui/controls/input_method_bar.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/tab_bar.h"
#include "ui/controls/tap_edit_field.h"
#include "ui/framework/text_entry.h"

namespace {

int SignedIn() { return 1; }

class Gallery : public ::testing::TestWithParam<std::pair<int, int>> {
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
    bar = CreateInputMethodBar(frame.get());
    bar->LoadMethods();
    UiSetImeBar(bar);
    UiAppServices().pfnIsLoggedIn = SignedIn;
  }
  void TearDown() override {
    UiSetImeBar(nullptr);
    UiSetPendingInputField(nullptr);
    delete bar;
    frame.reset();
    UiAppServices() = tagAppServices();
    host::UseBoxFont(0);
  }
  int S(int n) const { return n * w / 240; }
  void Background() { frame->Clear(0xE71C); }
  // Writes the screen with the edit boxes drawn over it, as the display presents it.
  void Shot(const std::string& name) {
    std::vector<uint16_t> copy = frame->pixels;
    host::HostBitmap b{reinterpret_cast<uint8_t*>(copy.data()), w, h, 16, w * 2};
    host::PaintEditViews(b);
    std::string file = folder + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    ASSERT_TRUE(host::WritePng565(file, b.bits, w, h, w * 2)) << file;
    int changed = 0;
    for (uint16_t p : copy) changed += p != 0xE71C;
    EXPECT_GT(changed, w * h / 100) << name;
  }
  int w = 0, h = 0;
  std::unique_ptr<SkinnedFrame> frame;
  CInputMethodBar* bar = nullptr;
  std::string folder;
};

TEST_P(Gallery, FocusedEditBoxWithText) {
  Background();
  CInputField* hint = CreateInputField(frame.get(), tagInputFieldParams{0, 0, 20}, nullptr);
  hint->SetSize(S(200), S(24));
  hint->SetPosition(S(20), S(40));
  hint->SetHint(u"请输入关键字");
  CInputField* secret = CreateInputField(frame.get(), tagInputFieldParams{EEdit_SecretDigits, 0, 8}, nullptr);
  secret->SetSize(S(200), S(24));
  secret->SetPosition(S(20), S(80));
  secret->SetText(u"246810");
  CInputField* field = CreateInputField(frame.get(), tagInputFieldParams{0, 0, 40}, nullptr);
  field->SetSize(S(200), S(24));
  field->SetPosition(S(20), S(120));
  field->SetFocus(1);
  UiResumePendingInput();
  host::EditView* view = field->GetNativeEdit()->GetView();
  view->HandleText(u"掌上书苑 abc123");
  view->HandleComposition(u"zhong", 5);
  hint->Paint();
  secret->Paint();
  field->Paint();
  Shot("edit_focused");
  delete field;
  delete secret;
  delete hint;
}

TEST_P(Gallery, PageNumberDialog) {
  Background();
  CTapEditField* f = CreateTapEditField(frame.get());
  f->SetSize(S(40), S(20));
  f->SetPosition(S(100), S(200));
  f->SetEditMode(EInputMode_PageNumber);
  f->SetMaxValue(12);
  f->SetValue(u"3");
  f->Paint();
  f->OpenDialog();
  f->GetDialog()->GetEdit()->GetNativeEdit()->GetView()->HandleText(u"7");
  f->GetDialog()->Paint();
  Shot("input_dialog");
  delete f;
}

TEST_P(Gallery, PopupMenuOfNine) {
  Background();
  CPopupMenu* m = CreatePopupMenu(frame.get(), nullptr, nullptr);
  m->SetPosition(S(10), h - S(30));
  const char16_t* names[] = {u" 书架", u" 搜索", u" 排行", u" 设置", u" 帮助", u" 刷新", u" 空间", u" 消息", u" 退出"};
  for (int i = 0; i < 9; ++i) m->AddMenuItem(names[i], i, 0);
  m->Show();
  m->Paint();
  Shot("popup_menu");
  delete m;
}

TEST_P(Gallery, TopTabBarWithMoreMenuOpen) {
  Background();
  CTopTabBar* t = CreateTopTabBar(frame.get(), nullptr);
  t->SetPosition(0, S(30));
  t->SetSize(w, S(25));
  const char16_t* names[] = {u"书籍", u"漫画", u"杂志", u"专区", u"排行", u"资讯"};
  for (int k = 0; k < 6; ++k) t->AddItem(names[k], nullptr, k, 0, nullptr, nullptr);
  t->Layout(0, 0);
  const tagTabItem* more = t->GetItem(3);
  t->OnPenEvent(EPenAction_Down, more->left + 5, more->top + 5);
  t->OnPenEvent(EPenAction_Up, more->left + 5, more->top + 5);
  EXPECT_TRUE(t->GetMenu()->IsVisible());
  t->Paint();
  Shot("top_tab_bar");
  delete t;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Gallery, ::testing::Values(std::make_pair(240, 320), std::make_pair(480, 800)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
