// The interaction menu: the picture, the suggestions list and the commands of its choices.
#include "pages/reading/reading_popup_menu.h"

#include <new>

#include "ui/controls/paged_list.h"
#include "ui/controls/popup_option_list.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/ui_metrics.h"

// Returns null only when the menu object can't be allocated. If the list can't be made the menu is
// still returned without one, and the other methods test m_pOptionList for that.
CReadingPopupMenu* CReadingPopupMenu::CreateReadingPopupMenu(CAppFrame* frame, intptr_t value) {
  CReadingPopupMenu* menu = new (std::nothrow) CReadingPopupMenu();
  if (!menu) return nullptr;
  menu->Create(frame, 1);
  menu->SetPicture(u"\\popmessage.png");
  menu->m_nCreateValue = value;
  // The list is handed the menu's rectangle as it stands after SetPicture; FitToRows hands it a
  // new one once the rows have changed.
  if (!menu->m_pOptionList) {
    menu->m_pOptionList = CreatePopupOptionList(frame, 0);
    if (menu->m_pOptionList) {
      menu->m_pOptionList->SetListRect(menu->GetLeft(), menu->GetTop(), menu->GetWidth(), menu->GetHeight());
      menu->m_pOptionList->SetPosition(menu->GetLeft(), menu->GetTop());
      menu->m_pOptionList->SetSize(menu->GetWidth(), menu->GetHeight());
      menu->m_pOptionList->EnsureList();
      menu->m_pOptionList->SetFocus(1);
    }
  }
  menu->SetCanFocus(1);
  menu->CPictureHolder::SetVisible(0);
  return menu;
}

CReadingPopupMenu::CReadingPopupMenu()
    : m_pOptionList(nullptr), m_nCreateValue(0), m_bShown(0), m_nPressedChoice(0), m_bSettingOn(1),
      m_pMenuListener(nullptr) {}

CReadingPopupMenu::~CReadingPopupMenu() {
  if (m_bVisible) CPictureHolder::SetVisible(0);
  if (m_pOptionList) DeleteWidgetObject(m_pOptionList);
}

// Choices 1 to 4 map to the choice plus 4, while 5 jumps to 10. Anything else, including 0 for no
// choice, gives 0, which OnKey and OnPen take as nothing to send.
int CReadingPopupMenu::CommandOfChoice(int choice) {
  switch (choice) {
    case 1: return 5;
    case 2: return 6;
    case 3: return 7;
    case 4: return 8;
    case 5: return 10;
    default: return 0;
  }
}

// A charge mode other than 1 rebuilds the rows with 0. The fit must follow the rebuild because it
// measures the new rows.
void CReadingPopupMenu::SetMode(int chargeMode) {
  if (m_pOptionList) {
    m_pOptionList->Rebuild(chargeMode == 1 ? 1 : 0);
    FitToRows();
  }
  m_bShown = 0;
}

// The box ends a margin below its last row, however tall the skin's picture is.
void CReadingPopupMenu::FitToRows() {
  CPagedList* list = m_pOptionList ? m_pOptionList->GetList() : nullptr;
  if (!list || list->GetItemCount() == 0) return;
  // Setting the picture again makes the comparison below start from the picture's height, not from
  // one cut by an earlier call; otherwise the box could not grow back for a longer list.
  SetPicture(u"\\popmessage.png");
  // One margin above the rows and one below: content of 200 with a margin of 10 wants 220. A
  // picture of 300 is cut to 220, while one of 210 keeps its height.
  const int wanted = list->GetContentHeight() + 2 * UiMetrics().m_nLen10b;
  if (wanted < GetHeight()) FitPictureHeight(wanted);
  m_pOptionList->SetListRect(GetLeft(), GetTop(), GetWidth(), GetHeight());
  m_pOptionList->SetPosition(GetLeft(), GetTop());
  m_pOptionList->SetSize(GetWidth(), GetHeight());
  list->SetPosition(GetLeft(), GetTop());
  list->SetSize(GetWidth(), GetHeight());
  list->UpdateLayout();
}

int CReadingPopupMenu::CanShow() const { return m_bSettingOn && !m_bShown && UiIsLoggedIn() ? 1 : 0; }

// A refusal by CanShow takes the hiding branch too, so the picture and m_bShown change together on
// either road.
void CReadingPopupMenu::Show(int flag) {
  if (flag && CanShow()) {
    if (m_pOptionList) {
      m_pOptionList->SetFocus(1);
      // The keys start from the row the list shows selected.
      m_pOptionList->SetChosenKind(m_pOptionList->GetSelectedKind());
    }
    CPictureHolder::SetVisible(1);
    m_bShown = 1;
  } else {
    CPictureHolder::SetVisible(0);
    m_bShown = 0;
  }
}

int CReadingPopupMenu::SetFocus(int flag) {
  // With no row chosen, a select key release sends nothing until the arrows or Show choose one.
  if (flag && m_pOptionList) m_pOptionList->SetChosenKind(0);
  return CPictureHolder::SetFocus(flag);
}

void CReadingPopupMenu::OnDraw() {
  CPictureHolder::OnDraw();
  if (m_pOptionList) m_pOptionList->Paint();
}

int CReadingPopupMenu::OnKey(int key, int action) {
  if (!m_pOptionList) return 0;
  // The list sees the key first, so the chosen row read below already includes what this key did.
  const int handled = m_pOptionList->OnKeyEvent(key, action, 0);
  // The select key chooses the row the arrows moved to, as a tap on its word does.
  if (key == EUiKey_Select && action == EKeyAction_Release) {
    const int command = CommandOfChoice(m_pOptionList->GetChosenKind());
    if (command && m_pMenuListener) m_pMenuListener->OnReadingMenuCommand(command);
    return EResult_Handled;
  }
  return handled;
}

int CReadingPopupMenu::OnPen(int action, int x, int y) {
  if (!m_pOptionList) return EResult_Handled;
  // Forgets the earlier choice, so a press that hits no row leaves 0 and its release sends
  // nothing.
  if (action == EPenAction_Down) m_pOptionList->SetChosenKind(0);
  m_pOptionList->OnPenEvent(action, x, y);
  const int choice = m_pOptionList->GetChosenKind();
  if (action == EPenAction_Down) {
    // The release must end on the row that was pressed: 2 then 2 sends command 6, 2 then 3 sends
    // nothing.
    m_nPressedChoice = choice;
  } else if (action == EPenAction_Up && choice && choice == m_nPressedChoice) {
    const int command = CommandOfChoice(choice);
    if (command && m_pMenuListener) m_pMenuListener->OnReadingMenuCommand(command);
  }
  return EResult_Handled;
}
