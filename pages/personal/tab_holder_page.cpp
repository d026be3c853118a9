// The tab holder's show, hide, return and placement of its one inner panel.
#include "pages/personal/tab_holder_page.h"

#include "ui/controls/list_panel.h"
#include "ui/framework/ui_base.h"

CTabHolderPage::CTabHolderPage(CPageManager* manager) : CPageBase(manager), m_pInner(nullptr) {}

CTabHolderPage::~CTabHolderPage() {
  if (m_pInner) {
    RemoveChild(m_pInner);
    DeleteWidgetObject(m_pInner);
    m_pInner = nullptr;
  }
}

void CTabHolderPage::CreateHolder(CAppFrame* frame) {
  Create(frame, 1);
  SetCanFocus(1);
}

void CTabHolderPage::OnPageShow(intptr_t argument, CContainerWidget*) {
  if (!m_pInner) {
    m_pInner = CreateInner(argument);
    if (m_pInner) PlaceInner(m_pInner);
  }
  ShowInner(argument);
}

void CTabHolderPage::ShowInner(intptr_t argument) {
  if (!m_pInner) return;
  // The holder may have been placed again since the panel was made (the tab page is placed when
  // it is attached): the panel follows it.
  if (m_pInner->GetLeft() != m_nX || m_pInner->GetTop() != m_nY || m_pInner->GetWidth() != m_nWidth ||
      m_pInner->GetHeight() != m_nHeight)
    PlaceInner(m_pInner);
  RemoveChild(m_pInner);
  AddChild(m_pInner, 0, 10, 10, 1, 0);
  m_pInner->SetVisible(1);
  m_pInner->ShowListWith(argument, 0);
}

void CTabHolderPage::HideInner() {
  if (!m_pInner) return;
  m_pInner->HideList();
  m_pInner->SetVisible(0);
}

void CTabHolderPage::ReturnInner(intptr_t value) {
  if (!m_pInner) return;
  m_pInner->SetVisible(1);
  // Hiding the holder took the focus from the panel: it comes back with the holder.
  if (HasFocus()) SetFocusChild(m_pInner);
  m_pInner->ShowList(value);
}

void CTabHolderPage::PlaceInner(CListPanel* panel) {
  if (!panel) return;
  panel->SetPosition(m_nX, m_nY);
  panel->SetSize(m_nWidth, m_nHeight);
  panel->ClearAndReset(0);
}

void CTabHolderPage::OnDraw() {
  if (m_pInner && m_pInner->IsVisible()) m_pInner->Paint();
}

int CTabHolderPage::OnKeyEvent(int key, int action, int extra) {
  if (!m_bVisible || action != EKeyAction_Release || !m_pInner) return 0;
  return m_pInner->OnKeyEvent(key, action, extra);
}

int CTabHolderPage::OnPenEvent(int action, int x, int y) {
  // The inner panel is a child: the page base offers it the event.
  return CPageBase::OnPenEvent(action, x, y);
}

CTwoListTabPage::CTwoListTabPage(CPageManager* manager, const char16_t* first, TPanelMaker firstMaker,
                                 const char16_t* second, TPanelMaker secondMaker)
    : CTabContainerPage(manager), m_titles{first, second}, m_makers{firstMaker, secondMaker} {}

void CTwoListTabPage::AddTabs() {
  AddTab(m_titles[0], 0);
  AddTab(m_titles[1], 1);
}

CListPanel* CTwoListTabPage::MakePanel(int key, tagTabRecord*) {
  if (key != 0 && key != 1) return nullptr;
  if (CListPanel* panel = FindPanel(key)) return panel;
  CListPanel* panel = m_makers[key] ? m_makers[key](m_pFrame) : nullptr;
  if (!panel) return nullptr;
  AttachPanel(panel, key);
  if (FindPanel(key) != panel) {
    delete panel;
    return nullptr;
  }
  return panel;
}

int CTwoListTabPage::CurrentKey() const {
  for (int i = 0; i < GetTabCount(); ++i)
    if (tagTabRecord* r = GetTabRecord(i); r && r->page == m_pCurrentPanel) return r->key;
  return 0;
}

void CTwoListTabPage::OnPageShow(intptr_t argument, CContainerWidget*) {
  if (!m_pCurrentPanel) {
    ShowFirstPanel(argument);
    return;
  }
  const int key = CurrentKey();
  CListPanel* panel = m_pCurrentPanel;
  DetachPanel(panel);
  SwitchToPanel(panel, argument, key);
}

void* CTwoListTabPage::HookA() {
  if (m_pCurrentPanel) m_pCurrentPanel->ShowListWith(0, 0);
  return this;
}
