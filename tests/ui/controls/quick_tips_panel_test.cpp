// The quick tips in their popup window: the rows the panel builds, the window's place, and the flow of
// the check box and the done button through the window's pen handling, down to the saved setting and
// the application closing the window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/user_settings.h"
#include "ui/controls_fixture.h"
#include "ui/framework/app_services.h"
#include "ui/controls/image_button.h"
#include "ui/controls/popups.h"
#include "ui/controls/quick_tips.h"

namespace {

std::vector<CWidget*> g_closed;
void RecordClose(CAppFrame*, CWidget* popup) { g_closed.push_back(popup); }

class QuickTipsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    settings = std::make_unique<CUserSettings>(DataFolder(), 0);
    settings->m_bShowTips = 0;
    SetQuickTipsSettings(settings.get());
    g_closed.clear();
    UiAppServices().pfnClosePopup = RecordClose;
    window.reset(CreatePopupWindow(frame.get(), 1));
    ASSERT_TRUE(window && window->GetTipsPanel());
    window->Paint();  // places the option row's check box and button
  }
  void TearDown() override {
    window.reset();
    SetQuickTipsSettings(nullptr);
    UiAppServices() = tagAppServices();
    ControlsTest::TearDown();
  }
  void Tap(int x, int y) { TapUpAt(x, y, x, y); }
  void TapUpAt(int x, int y, int ux, int uy) {
    window->OnPenEvent(EPenAction_Down, x, y);
    window->OnPenEvent(EPenAction_Up, ux, uy);
  }
  COptionRow* Option() const { return window->GetTipsPanel()->GetOptionRow(); }
  std::unique_ptr<CUserSettings> settings;
  std::unique_ptr<CPopupWindow> window;
};

TEST_F(QuickTipsTest, WindowIsCentredAndHoldsTheTipsThenTheOptionRow) {
  COrvoImage* pop = frame->LoadImage(u"\\popmessage.png");
  EXPECT_EQ(window->GetWidth(), pop->Width());
  EXPECT_EQ(window->GetLeft(), (240 - pop->Width()) / 2);
  EXPECT_EQ(window->GetTop(), (320 - pop->Height()) / 2);
  CQuickTipsPanel* panel = window->GetTipsPanel();
  CPagedList* list = panel->GetList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetLeft(), window->GetLeft());
  EXPECT_EQ(list->GetHeight(), window->GetHeight());
  EXPECT_EQ(panel->GetTipCount(), 5);
  ASSERT_EQ(list->GetItemCount(), 6);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(list->GetItemTag(0))), u"快捷操作提示");
  EXPECT_EQ(list->GetItem(0)->m_bAbsolutePen, 0);  // the title's style
  EXPECT_EQ(list->GetItem(1)->m_bAbsolutePen, 1);
  EXPECT_EQ(list->GetItemTag(5), reinterpret_cast<intptr_t>(static_cast<CWidget*>(window.get())));
  // The box is as tall as its rows need, with a little room below them.
  int rows = 0;
  for (int i = 0; i < list->GetItemCount(); ++i) rows += list->GetItem(i)->GetHeight();
  EXPECT_LE(rows, window->GetHeight());
  EXPECT_GE(rows, window->GetHeight() * 3 / 4);
  panel->Build();  // a second build changes nothing
  EXPECT_EQ(list->GetItemCount(), 6);
  EXPECT_EQ(panel->GetPanelListener(), static_cast<IWidgetListener*>(window.get()));
  EXPECT_EQ(window->OnKeyEvent(EUiKey_Select, EKeyAction_Release, 0), 0);
}

TEST_F(QuickTipsTest, DoneKeepsTheUncheckedSettingSavesAndClosesTheWindow) {
  CCheckBox* box = Option()->GetCheckBox();
  EXPECT_FALSE(box->IsChecked());
  CImageButton* done = Option()->GetButton();
  Tap(done->GetLeft() + 2, done->GetTop() + 2);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_EQ(g_closed, std::vector<CWidget*>{window.get()});
  CUserSettings reread(DataFolder(), 0);
  EXPECT_EQ(reread.m_bShowTips, 0);
}

TEST_F(QuickTipsTest, CheckBoxFlipsOncePerTapAndDoneReleasedElsewhereClosesNothing) {
  CCheckBox* box = Option()->GetCheckBox();
  CImageButton* done = Option()->GetButton();
  Tap(box->GetLeft() + 2, box->GetTop() + 2);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(Option()->GetCheckState(), 1);
  // Pressed on 完成, released away from it: the window stays and nothing is saved.
  TapUpAt(done->GetLeft() + 2, done->GetTop() + 2, window->GetLeft() + 4, done->GetTop() + 2);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(g_closed.empty());
  EXPECT_TRUE(box->IsChecked());
  Tap(done->GetLeft() + 2, done->GetTop() + 2);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_EQ(g_closed.size(), 1u);
  CUserSettings reread(DataFolder(), 0);
  EXPECT_EQ(reread.m_bShowTips, 1);
}

TEST_F(QuickTipsTest, WindowWithoutCloseOnHideStaysForItsOwner) {
  std::unique_ptr<CPopupWindow> kept(CreatePopupWindow(frame.get(), 0));
  kept->Paint();
  CImageButton* done = kept->GetTipsPanel()->GetOptionRow()->GetButton();
  kept->OnPenEvent(EPenAction_Down, done->GetLeft() + 2, done->GetTop() + 2);
  kept->OnPenEvent(EPenAction_Up, done->GetLeft() + 2, done->GetTop() + 2);
  EXPECT_FALSE(kept->IsVisible());
  EXPECT_TRUE(g_closed.empty());
  // Every pen event is taken, inside the window or not.
  EXPECT_EQ(window->OnPen(EPenAction_Down, 1, 1), EResult_Handled);
}

}  // namespace
