// The space page: the tab shown with and without a requested key, holders made once, and the
// message page's return code reaching the message list.
#include <gtest/gtest.h>

#include "pages/catalog/catalog_records.h"
#include "pages/personal/space/message_page.h"
#include "pages/personal/space/space_page.h"
#include "personal_test_support.h"
#include "ui/controls/tab_bar.h"

namespace {

// Each case opens the page on its own bench, so a holder made for one key cannot satisfy the
// checks of the next.
TEST(SpacePageTest, TabShownByRequest) {
  struct Case {
    int key;  // -1: no argument
    // -1 here means that no tab page may exist afterwards, as for key 7, which no tab has.
    int shown;
  } cases[] = {{-1, ESpaceTab_Consumption}, {ESpaceTab_UserInfo, ESpaceTab_UserInfo},
               {ESpaceTab_Messages, ESpaceTab_Messages}, {ESpaceTab_Gifts, ESpaceTab_Gifts}, {7, -1}};
  for (const Case& c : cases) {
    PersonalBench b;
    tagSpacePageArgs args{c.key};
    // Without a key the page gets 0 instead of a pointer. Otherwise it gets the address of args,
    // which lives on this iteration's stack and so outlasts both Show and Run.
    b.Show(EPage_Space, c.key < 0 ? 0 : reinterpret_cast<intptr_t>(&args));
    b.Run();
    ASSERT_EQ(b.CurrentId(), EPage_Space);
    auto* page = static_cast<CSpacePage*>(b.Current());
    SCOPED_TRACE(c.key);
    EXPECT_EQ(page->GetTabCount(), 4);
    // The bar still has its four tabs for an unknown key, but no holder is made, neither for 7 nor
    // for 0 to 3. The checks below need a shown page, so this case ends here.
    if (c.shown < 0) {
      EXPECT_EQ(page->FindTabPage(c.key), nullptr);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(page->FindTabPage(k), nullptr);
      continue;
    }
    ASSERT_NE(page->FindTabPage(c.shown), nullptr);
    EXPECT_EQ(page->GetCurrentTabPage(), page->FindTabPage(c.shown));
    EXPECT_EQ(page->GetTitleBar()->GetItem(-1)->key, c.shown);
  }
}

TEST(SpacePageTest, SwitchingTabsKeepsHoldersAndReturnCodesReachTheList) {
  PersonalBench b;
  b.Show(EPage_Space);
  b.Run();
  auto* page = static_cast<CSpacePage*>(b.Current());
  CPageBase* consume = page->FindTabPage(ESpaceTab_Consumption);
  // The bar's command is called directly, with the key being left first and the key being entered
  // second.
  page->OnMenuCommand(nullptr, ESpaceTab_Consumption, ESpaceTab_Messages, 0);
  b.Run();
  CPageBase* messages = page->FindTabPage(ESpaceTab_Messages);
  ASSERT_NE(messages, nullptr);
  CListPanel* inner = static_cast<CTabHolderPage*>(messages)->GetInner();
  page->OnMenuCommand(nullptr, ESpaceTab_Messages, ESpaceTab_Consumption, 0);
  page->OnMenuCommand(nullptr, ESpaceTab_Consumption, ESpaceTab_Messages, 0);
  b.Run();
  // Comparing pointers shows that the same holder and inner panel came back, which equal contents
  // would not prove.
  EXPECT_EQ(page->FindTabPage(ESpaceTab_Consumption), consume);
  EXPECT_EQ(page->FindTabPage(ESpaceTab_Messages), messages);
  EXPECT_EQ(static_cast<CTabHolderPage*>(messages)->GetInner(), inner);

  // The message page goes back with "deleted": the list asks its page again.
  auto* list = static_cast<CMessageCentrePanel*>(inner);
  // Row 1 is the second row, so the tap needs at least two messages.
  ASSERT_GT(list->GetList()->GetItemCount(), 1);
  b.portal.ClearJournal();
  b.TapRow(list, 1);
  ASSERT_EQ(b.CurrentId(), EPage_MessageContent);
  b.Run();
  // Cleared after the message page has done its own loading, so the one getMessage counted below
  // comes from going back.
  b.portal.ClearJournal();
  b.root()->GoBack(reinterpret_cast<intptr_t>(&kMessageBackDeleted));
  b.Run();
  EXPECT_EQ(b.CurrentId(), EPage_Space);
  EXPECT_EQ(b.Requests("getMessage").size(), 1u);
}

}  // namespace
