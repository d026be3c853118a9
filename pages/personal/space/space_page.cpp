// The user space page, its tab table and the four tab holders.
#include "pages/personal/space/space_page.h"

#include <new>

#include "pages/personal/lists/gift_lists.h"
#include "pages/personal/space/consume_history.h"
#include "pages/personal/space/message_centre.h"
#include "pages/personal/space/user_info_panel.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"

// ---- holders ------------------------------------------------------------------------------------------

CListPanel* CSpaceMessageTab::CreateInner(intptr_t) { return CreateMessageListPanel(m_pFrame); }

// Does nothing until the holder has made its panel. The code is a local whose address is passed,
// so Reload has to read it before it returns.
void CSpaceMessageTab::Refresh() {
  const int code = 3;
  if (m_pInner) static_cast<CMessageCentrePanel*>(m_pInner)->Reload(&code);
}

// The panel gets the focus change before the holder does, but the result handed back is the
// holder's.
int CSpaceMessageTab::SetFocus(int flag) {
  if (m_pInner) m_pInner->SetFocus(flag);
  return CTabHolderPage::SetFocus(flag);
}

CListPanel* CSpaceConsumeTab::CreateInner(intptr_t) { return CreateConsumeHistoryPanel(m_pFrame); }

// The cast holds because CreateInner of this same class makes the panel; change the two together.
// The other holders here follow the same rule.
void CSpaceConsumeTab::Refresh() {
  if (m_pInner) static_cast<CConsumeHistoryPanel*>(m_pInner)->LoadFirstPage();
}

CListPanel* CSpaceUserInfoTab::CreateInner(intptr_t) { return CreateUserInfoPanel(m_pFrame); }

void CSpaceUserInfoTab::Refresh() {
  if (m_pInner) static_cast<CUserInfoPanel*>(m_pInner)->Request();
}

// The fields are left while the panel is still shown, and the base class hides it afterwards.
void CSpaceUserInfoTab::HideInner() {
  if (m_pInner) static_cast<CUserInfoPanel*>(m_pInner)->LeaveFields();
  CTabHolderPage::HideInner();
}

CSpaceGiftTab::CSpaceGiftTab(CPageManager* manager)
    : CTwoListTabPage(
          manager, u"我获赠的书", [](CAppFrame* f) -> CListPanel* { return CreateReceivedGiftsPanel(f); },
          u"我赠出的书", [](CAppFrame* f) -> CListPanel* { return CreateGivenGiftsPanel(f); }) {}

// ---- page ---------------------------------------------------------------------------------------------

CContainerWidget* CreateSpacePage(CAppFrame* frame, CRootView* rootView, int) {
  CSpacePage* page = new (std::nothrow) CSpacePage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CSpacePage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"Space", 1);
  FitScreen(frame);
}

void CSpacePage::OnCreate() {
  // Tabs are added in the order of keys 2, 0, 1, 3, so a tab's position on the bar is not its key.
  CNaviPage::OnCreate();
  AddTab(u"消费", ESpaceTab_Consumption, nullptr);
  AddTab(u"消息", ESpaceTab_Messages, nullptr);
  AddTab(u"赠送", ESpaceTab_Gifts, nullptr);
  AddTab(u"个人", ESpaceTab_UserInfo, nullptr);
}

void CSpacePage::OnShow(intptr_t argument) {
  SelectOwnId();
  ShowRequestedTab(argument);
}

// The argument is either 0 or the address of an int key, which has to stay valid during the call
// since it is also passed on to the tab. An address holding 3 opens the user information; one
// holding 7 gets no tab and leaves the page as it was.
void CSpacePage::ShowRequestedTab(intptr_t argument) {
  const int key = argument ? *reinterpret_cast<const int*>(argument) : m_nFirstKey;
  CPageBase* tab = CreateTabPage(key);
  if (!tab) return;
  ShowTabPage(tab, argument, key);
}

// An attached holder is returned as it is, so repeated calls with one key give the same object.
CPageBase* CSpacePage::CreateTabPage(int key) {
  if (CPageBase* page = FindTabPage(key)) return page;
  if (key < 0 || key > 3) return nullptr;
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (skin) skin->SelectSection(u"Space");
  CPageBase* holder = nullptr;
  switch (key) {
    case ESpaceTab_Messages: holder = new (std::nothrow) CSpaceMessageTab(m_pPageManager); break;
    case ESpaceTab_Consumption: holder = new (std::nothrow) CSpaceConsumeTab(m_pPageManager); break;
    case ESpaceTab_UserInfo: holder = new (std::nothrow) CSpaceUserInfoTab(m_pPageManager); break;
    case ESpaceTab_Gifts: holder = new (std::nothrow) CSpaceGiftTab(m_pPageManager); break;
    default: break;
  }
  if (!holder) return nullptr;
  // The gift tab has its own base class and is created directly; the cast in the other branch is
  // meant for the three classes derived from CTabHolderPage.
  if (key == ESpaceTab_Gifts) {
    // The sub-tab bar sits right under the title strip.
    holder->Create(m_pFrame, 1);
    holder->SetCanFocus(1);
  } else {
    static_cast<CTabHolderPage*>(holder)->CreateHolder(m_pFrame);
  }
  // Attaching comes last, after creation, and is what lets FindTabPage return the holder next
  // time. A failed allocation attaches nothing, so a later call tries again.
  AttachTabPage(holder, key);
  return holder;
}

void CSpacePage::OnNaviMenuOpened(CPageBase* tabPage, int) {
  // The navigation bar's menu takes the key focus from the tab.
  if (tabPage) tabPage->SetFocus(0);
}
