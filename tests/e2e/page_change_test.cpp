// A change of the current page and the main channel, through the whole program on the headless device:
// the request in flight of the page left is cancelled and its listener forgotten, so a panel freed with
// its page is never called again, neither by the cancel nor by a later page change. Under the
// sanitizers a call into the freed panel stops the test.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/reader_services.h"
#include "e2e/in_process_program.h"
#include "host/queue.h"
#include "pages/personal/settings_panels.h"
#include "portal/portal_channel.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"

namespace {

class PageChangeTest : public testsupport::ProgramTest {};

TEST_F(PageChangeTest, APanelFreedWithItsPageHearsNothingOfItsRequestOrOfLaterChanges) {
  // The update check the panel sends stays out long enough for the page to be left meanwhile.
  portal_tool::Reply slow;
  ASSERT_TRUE(portal_tool::LoadFixture(portal_tool::LocalPortal::DefaultFixtureDir(), "checkUpdate", &slow));
  slow.faults.delayMs = 2000;
  program_.portal.SetReply("checkUpdate", slow);
  ASSERT_EQ(program_.Launch(240, 320), 1);
  ASSERT_TRUE(RunUntil([&] { return CurrentId() == EPage_BookChannel; }));
  CPortalChannel* channel = App()->Channel(1);
  ASSERT_NE(channel, nullptr);

  // The help page, which asks the portal for nothing when it is shown again, is the page left for
  // the settings and gone back to.
  Pages()->ShowPage(EPage_Help, -1, 0, 0);
  ASSERT_EQ(CurrentId(), EPage_Help);
  Pages()->ShowPage(EPage_Settings, -1, 0, 0);
  ASSERT_EQ(CurrentId(), EPage_Settings);
  CSettingsTabView* view = static_cast<CSettingsPage*>(Current())->GetTabView();
  ASSERT_NE(view, nullptr);
  tagCommandEvent system{};
  system.second = 1;  // the "系统" tab
  system.userFlag = 1;
  view->OnCommandEvent(view->GetTabBar(), system);
  auto* panel = dynamic_cast<CUpgradeCheckPanel*>(view->FindPanel(1));
  ASSERT_NE(panel, nullptr);
  panel->CheckUpdate();
  ASSERT_EQ(channel->m_pListener, static_cast<IPortalListener*>(panel));
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& e : program_.portal.Journal())
      if (e.Header("Action") == "checkUpdate") return true;
    return false;
  }));
  App()->AppFrame()->HideMessage();  // the wait message; the request stays out

  // Back to the help page: the settings page (and its panel) is freed; the request is dropped
  // without a word to anyone and its listener forgotten.
  Pages()->GoBack(0);
  ASSERT_EQ(CurrentId(), EPage_Help);
  EXPECT_NE(channel->m_pListener, static_cast<IPortalListener*>(panel));

  // Further page changes cancel again; the answer the portal still sends reaches nobody.
  Pages()->GoBack(0);
  ASSERT_EQ(CurrentId(), EPage_BookChannel);
  host::AdvanceClock(2500);
  ASSERT_TRUE(RunUntil([] { return host::OutsideWorkCount() == 0; }));
  host::AdvanceClock(500);
  EXPECT_EQ(CurrentId(), EPage_BookChannel);
}

}  // namespace
