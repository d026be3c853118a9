// The interaction tips list: the rows with and without the gift option, the chosen kind while an
// action or a button is pressed, and "不再提示" writing the setting off at once.
#include <gtest/gtest.h>

#include <memory>

#include "app/user_settings.h"
#include "ui/controls_fixture.h"
#include "ui/controls/image_button.h"
#include "ui/controls/labels.h"
#include "ui/controls/paged_list.h"
#include "ui/controls/popup_option_list.h"
#include "ui/controls/push_button.h"
#include "ui/controls/quick_tips.h"

namespace {

// Drives one popup option list through a settings object that lies on the fixture's data folder.
// SetUp hands the settings to the tips code before the list is created, and the tests then rebuild
// the list, paint it and send pen events to its labels and buttons. Results are read back from the
// list's chosen kind and from the reading-prompt setting. TearDown destroys the list and withdraws
// the settings pointer before the base fixture is torn down, because the list was created on that
// fixture's frame.
class OptionListTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    settings = std::make_unique<CUserSettings>(DataFolder(), 0);
    SetQuickTipsSettings(settings.get());
    list.reset(CreatePopupOptionList(frame.get(), 0));
    list->SetListRect(10, 60, 220, 200);
    list->SetSize(220, 200);
    list->SetPosition(10, 60);
  }
  void TearDown() override {
    list.reset();
    SetQuickTipsSettings(nullptr);
    ControlsTest::TearDown();
  }
  // Aims three pixels inside the widget's top left corner, so the list must have been painted
  // first; until then the widget has no usable position.
  int Press(CWidget* w, int action) { return list->OnPenEvent(action, w->GetLeft() + 3, w->GetTop() + 3); }
  // The cast is unchecked. Keep the index below GetOptionCount(), because the item after the
  // options is the button row.
  CPopupOptionRow* Row(int i) const { return static_cast<CPopupOptionRow*>(list->GetList()->GetItem(i)); }
  std::unique_ptr<CUserSettings> settings;
  std::unique_ptr<CPopupOptionList> list;
};

TEST_F(OptionListTest, TheGiftOptionComesOnlyWithTheGiftFlag) {
  struct Case {
    int gift;
    std::vector<int> kinds;
  } cases[] = {{0, {0, 2, 3, 4}}, {1, {0, 1, 2, 3, 4}}, {0, {0, 2, 3, 4}}};
  // The same list is rebuilt with the flag at 0, 1 and 0 again, so the last round shows that a
  // rebuild drops the gift row and does not append to the old rows.
  for (const Case& c : cases) {
    list->Rebuild(c.gift);
    ASSERT_EQ(list->GetOptionCount(), static_cast<int>(c.kinds.size()));
    ASSERT_EQ(list->GetList()->GetItemCount(), static_cast<int>(c.kinds.size()) + 1);
    for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(Row(static_cast<int>(i))->GetKind(), c.kinds[i]);
    EXPECT_EQ(list->GetList()->GetItem(static_cast<int>(c.kinds.size())), list->GetButtonRow());
  }
  // A short list gives its title line the larger gap below.
  list->Rebuild(0);
  const int fh = UiFontHeight(list->GetFont());
  EXPECT_EQ(Row(0)->GetHeight(), fh + UiMetrics().m_nLen3a + UiMetrics().m_nLen10b);
  list->Rebuild(1);
  EXPECT_EQ(Row(0)->GetHeight(), fh + UiMetrics().m_nLen3a + UiMetrics().m_nLen1b);
  EXPECT_EQ(std::u16string(Row(1)->GetLabel()->GetText()), u"赠书");
}

TEST_F(OptionListTest, PressingAnActionOrAButtonSetsTheChosenKind) {
  list->Rebuild(0);
  list->Paint();  // places the labels and buttons
  CTextLabel* flowers = Row(2)->GetLabel();
  // Without the gift row the kinds are 0, 2, 3, 4, so index 2 holds kind 3; with it the same index
  // would hold kind 2.
  ASSERT_EQ(Row(2)->GetKind(), EOption_Flowers);
  Press(flowers, EPenAction_Down);
  EXPECT_TRUE(flowers->HasFocus());
  EXPECT_EQ(list->GetChosenKind(), EOption_Flowers);
  Press(flowers, EPenAction_Up);
  EXPECT_FALSE(flowers->HasFocus());
  // Pen up takes only the focus away; the choice stays readable after the release.
  EXPECT_EQ(list->GetChosenKind(), EOption_Flowers);
  // A press on the row beside the label chooses nothing.
  list->OnPenEvent(EPenAction_Down, Row(2)->GetLabel()->GetLeft() - 40, flowers->GetTop() + 3);
  // The previous press had left the flowers kind here, so 0 shows that a miss overwrites the old
  // choice.
  EXPECT_EQ(list->GetChosenKind(), 0);
  CImageButton* close = list->GetButtonRow()->GetCloseButton();
  Press(close, EPenAction_Down);
  EXPECT_EQ(list->GetChosenKind(), EOption_Button);
  Press(close, EPenAction_Up);
  EXPECT_EQ(settings->m_bReadingPrompt, 1);  // closing leaves the setting alone
}

TEST_F(OptionListTest, TurningTheTipsOffIsSavedAtOnce) {
  list->Rebuild(1);
  list->Paint();
  ASSERT_EQ(settings->m_bReadingPrompt, 1);
  CPushButton* off = list->GetButtonRow()->GetOffButton();
  EXPECT_EQ(std::u16string(off->GetCaption()), u"不再提示");
  Press(off, EPenAction_Down);
  Press(off, EPenAction_Up);
  EXPECT_EQ(settings->m_bReadingPrompt, 0);
  // A second object on the same folder, made while the first is still alive, shows that the press
  // itself wrote the value and not the first object's destruction.
  CUserSettings reread(DataFolder(), 0);
  EXPECT_EQ(reread.m_bReadingPrompt, 0);
}

}  // namespace
