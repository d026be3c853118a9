// The tab container and its settings body: one panel per tab, made on demand and owned by its tab
// record, one of them a child of the container at a time. Also the content page with one list panel.
#include "ui/framework/tab_container.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/ui_base.h"

// ------------------------------------------------------------------------------------------------
// Tab container

CTabContainerPage::CTabContainerPage(CPageManager* manager)
    : CPageBase(manager), m_pCurrentPanel(nullptr), m_pTabBar(nullptr), m_pTabListener(nullptr) {
  UiInitPtrArray(m_tabs, 5);
}

// Takes the tab bar and each panel out of the child list before deleting them, so the base class
// is not left holding pointers to freed widgets.
CTabContainerPage::~CTabContainerPage() {
  if (m_pTabBar) {
    RemoveChild(m_pTabBar);
    delete m_pTabBar;
    m_pTabBar = nullptr;
  }
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->page) {
      // The panel may still be a child: take it out before its record deletes it.
      RemoveChild(r->page);
      FreeWidget(r->page);
      // The record's destructor deletes its page as well, so the pointer must be cleared here or
      // the panel would be freed twice.
      r->page = nullptr;
    }
    delete r;
  }
  m_tabs.RemoveAll();
  m_pCurrentPanel = nullptr;
}

tagTabRecord* CTabContainerPage::GetTabRecord(int i) const {
  return (i >= 0 && i < m_tabs.m_nCount) ? static_cast<tagTabRecord*>(m_tabs.m_ppData[i]) : nullptr;
}

// The flag goes to the current panel's list, not to the panel itself, and then to the page.
int CTabContainerPage::SetFocus(int flag) {
  if (m_pCurrentPanel && m_pCurrentPanel->GetList()) m_pCurrentPanel->GetList()->SetFocus(flag);
  return CPageBase::SetFocus(flag);
}

// Only key releases reach the panel; other key actions, or any key while the view is hidden,
// return 0.
int CTabContainerPage::OnKeyEvent(int key, int action, int extra) {
  if (!m_bVisible || action != EKeyAction_Release || !m_pCurrentPanel) return 0;
  return m_pCurrentPanel->OnKeyEvent(key, action, extra);
}

// The page and its children see the pen event first, and the panel gets only what they did not
// handle.
int CTabContainerPage::OnPenEvent(int action, int x, int y) {
  int r = CPageBase::OnPenEvent(action, x, y);
  if (r == EResult_Handled) return r;
  return m_pCurrentPanel ? m_pCurrentPanel->OnPenEvent(action, x, y) : 0;
}

void CTabContainerPage::OnDraw() { CPageBase::OnDraw(); }

// The bar must exist before AddTabs, because AddTab adds a bar item only when there is a bar. The
// listener is set after the tabs are in, so commands raised while they are added do not reach
// OnCommandEvent.
void CTabContainerPage::OnCreate() {
  m_pTabBar = CreateTabBar();
  if (!m_pTabBar) return;
  AddChild(m_pTabBar, 5, 5, 70, 1, 0);
  m_pTabBar->SetOwnFocus(0);
  m_pTabBar->SetVisible(1);
  AddTabs();
  m_pTabBar->SetCommandListener(this);
  m_pTabBar->Layout(0, 1);
}

void* CTabContainerPage::HookA() {
  if (!m_pCurrentPanel) return this;
  m_pCurrentPanel->ShowList(0);
  return m_pCurrentPanel;
}

void CTabContainerPage::OnPageShow(intptr_t argument, CContainerWidget*) { ShowFirstPanel(argument); }
// The panel leaves the child list but stays current, which is how OnPageReturn knows what to put
// back.
void CTabContainerPage::OnPageHide() { DetachPanel(m_pCurrentPanel); }
void CTabContainerPage::OnPageReturn(CContainerWidget*, intptr_t argument) { ReattachPanel(m_pCurrentPanel, argument); }

// A key of 0 or more also selects the tab and makes the panel current, even if the panel is null.
// OnCommandEvent passes -1 because it has already set the current panel itself.
int CTabContainerPage::SwitchToPanel(CListPanel* panel, intptr_t data, int key) {
  if (key >= 0) {
    if (m_pTabBar) m_pTabBar->SelectByKey(key);
    m_pCurrentPanel = panel;
  }
  if (!panel) return 0;
  AddChild(panel, 25, 10, 5, 0, 0);
  panel->SetVisible(1);
  panel->SetFocus(1);
  return panel->ShowListWith(data, 0);
}

// Only takes the panel off the screen. Its tab record still owns it, so it can be shown again
// later without being rebuilt.
void CTabContainerPage::DetachPanel(CListPanel* panel, intptr_t) {
  if (!panel) return;
  panel->SetVisible(0);
  panel->SetFocus(0);
  RemoveChild(panel);
}

// Unlike SwitchToPanel, this does not give the panel the focus, and it refreshes through ShowList
// instead of ShowListWith.
void CTabContainerPage::ReattachPanel(CListPanel* panel, intptr_t argument) {
  if (!panel) return;
  AddChild(panel, 10, 10, 5, 1, 0);
  panel->SetVisible(1);
  panel->ShowList(argument);
}

// Files the panel under its key and thereby takes ownership. AddTab leaves records with a null
// page, so the first panel for a tab normally fills an existing record.
void CTabContainerPage::AttachPanel(CListPanel* panel, int key) {
  if (!panel) return;
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->key == key) {
      // A panel filed again under its own key stays; another one replaces (and frees) the old one.
      if (r->page != panel) {
        // Cleared before the old panel is freed so that the current pointer never refers to a
        // deleted widget.
        if (r->page == m_pCurrentPanel) m_pCurrentPanel = nullptr;
        RemoveChild(r->page);
        FreeWidget(r->page);
        r->page = panel;
      }
      panel->SetListener(this);
      PlacePanel(panel);
      return;
    }
  }
  // No tab was added for this key, so the record has no title and the tab bar gets no item.
  tagTabRecord* record = new (std::nothrow) tagTabRecord(panel, nullptr, key);
  if (!record) return;  // the caller keeps the panel; nothing is filed
  m_tabs.Add(record);
  panel->SetListener(this);
  PlacePanel(panel);
  if (!m_pCurrentPanel) m_pCurrentPanel = panel;
}

// A known key only gets a new title in its record and keeps its panel and position. A null title
// is ignored.
void CTabContainerPage::AddTab(const char16_t* title, int key) {
  if (!title) return;
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->key == key) {
      r->title.Free();
      r->title.Assign(title, -1);
      return;
    }
  }
  // The record is allocated before the bar item is added, so a failed allocation does not leave a
  // tab without a record.
  tagTabRecord* record = new (std::nothrow) tagTabRecord(nullptr, title, key);
  if (!record) return;
  if (m_pTabBar) m_pTabBar->AddItem(title, nullptr, key, 0, nullptr, nullptr);
  m_tabs.Add(record);
}

const char16_t* CTabContainerPage::GetPanelTitle(CListPanel* panel) const {
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->page == panel) return r->title.m_pText;
  }
  return nullptr;
}

const char16_t* CTabContainerPage::GetTabTitle(int key) const {
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->key == key) return r->title.m_pText;
  }
  return nullptr;
}

// Null means either an unknown key or a tab whose panel has not been made yet. The downcast holds
// because AttachPanel files nothing but list panels in these records.
CListPanel* CTabContainerPage::FindPanel(int key) const {
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->key == key) return static_cast<CListPanel*>(r->page);
  }
  return nullptr;
}

// Gives edges, not sizes. With the view at (0, 20), 240 wide and 380 high, and the bar's bottom at
// 50, the result is {0, 50, 240, 400}, from which PlacePanel derives a height of 350.
void CTabContainerPage::GetContentRect(int* rect) const {
  if (!rect) return;
  rect[0] = m_nX;
  rect[1] = m_pTabBar ? m_pTabBar->GetBottom() : m_nY;
  rect[2] = m_nX + m_nWidth;
  rect[3] = m_nY + m_nHeight;
}

CListPanel* CTabContainerPage::CreatePanel(int key, tagTabRecord* record) {
  CListPanel* panel = MakePanel(key, record);
  if (panel) panel->SetCanFocus(1);
  return panel;
}

// Opens the tab added first, whichever one was current before. If no panel can be made, the tab is
// still selected but nothing is shown.
void CTabContainerPage::ShowFirstPanel(intptr_t argument) {
  tagTabRecord* first = GetTabRecord(0);
  if (!first) return;
  m_pCurrentPanel = CreatePanel(first->key, first);
  SwitchToPanel(m_pCurrentPanel, argument, first->key);
}

CTopTabBar* CTabContainerPage::CreateTabBar() { return CreateTopTabBar(m_pFrame, u"Tab2"); }

void CTabContainerPage::PlacePanel(CListPanel* panel) {
  if (!panel) return;
  int rect[4];
  GetContentRect(rect);
  panel->SetPosition(rect[0], rect[1]);
  panel->SetSize(rect[2] - rect[0], rect[3] - rect[1]);
  panel->ClearAndReset(0);
}

// May create the first tab's panel, but does not add it as a child or show it.
CListPanel* CTabContainerPage::GetCurrentPanel() {
  if (!m_pCurrentPanel) {
    if (tagTabRecord* first = GetTabRecord(0)) m_pCurrentPanel = CreatePanel(first->key, first);
  }
  return m_pCurrentPanel;
}

// Switches only to a panel that already exists; it never makes one. With no current panel it
// returns the found panel's address as a number and leaves the screen unchanged.
intptr_t CTabContainerPage::OnTabCommand(int key, intptr_t data) {
  CListPanel* panel = FindPanel(key);
  if (!panel) return 0;
  if (!m_pCurrentPanel) return reinterpret_cast<intptr_t>(panel);
  // Must be tested before DetachPanel, which takes the focus away.
  if (!m_pCurrentPanel->HasFocus()) return 0;
  DetachPanel(m_pCurrentPanel);
  return SwitchToPanel(panel, data, key);
}

int CTabContainerPage::GetTabBarTop() const { return m_pTabBar ? m_pTabBar->GetTop() : 0; }

int CTabContainerPage::OnCommandEvent(CWidget* sender, const tagCommandEvent& event) {
  if (event.kind == 0) {
    // For kind 0, first is the key being left and second the key being opened. Going from 0 to 1
    // detaches panel 0, then looks up panel 1 and makes it if this is its first showing.
    DetachPanel(FindPanel(event.first));
    m_pCurrentPanel = FindPanel(event.second);
    if (!m_pCurrentPanel) {
      // A tab without a record yet has no panel to make.
      tagTabRecord* record = nullptr;
      for (int i = 0; i < m_tabs.m_nCount && !record; ++i)
        if (GetTabRecord(i) && GetTabRecord(i)->key == event.second) record = GetTabRecord(i);
      m_pCurrentPanel = CreatePanel(event.second, record);
    }
    SwitchToPanel(m_pCurrentPanel, 0, -1);
  }
  // The listener is told after the panel has changed, and only about events from this container's
  // own bar.
  if (sender && sender == m_pTabBar && m_pTabListener) m_pTabListener->OnTabChanged(this, event.second);
  return EResult_Handled;
}

// ------------------------------------------------------------------------------------------------
// Settings body

tagSettingsPanelMakers& SettingsPanelMakers() {
  // Constructed on the first call, so the makers can be installed during static initialisation in
  // any order.
  static tagSettingsPanelMakers makers;
  return makers;
}

void CSettingsTabView::AddTabs() {
  AddTab(u"阅读", 0);
  AddTab(u"系统", 1);
}

CListPanel* CSettingsTabView::MakePanel(int key, tagTabRecord*) {
  if (key != 0 && key != 1) return nullptr;
  // An existing panel is reused, so showing the page again does not replace it or lose its state.
  if (CListPanel* panel = FindPanel(key)) return panel;
  CListPanel* (*make)(CAppFrame*) =
      key == 0 ? SettingsPanelMakers().pfnCreateSettingsPanel : SettingsPanelMakers().pfnCreateUpdateReminderPanel;
  CListPanel* panel = make ? make(m_pFrame) : nullptr;
  if (!panel) return nullptr;
  AttachPanel(panel, key);
  // AttachPanel returns no result, so looking the key up again is how a failure to file the panel
  // is noticed.
  if (FindPanel(key) != panel) {  // not filed: nobody would own it
    delete panel;
    return nullptr;
  }
  return panel;
}

// ------------------------------------------------------------------------------------------------
// Sub-view pages hosting a tab container

int CSubViewPage::GetViewValue() const {
  // The cast requires that the sub-view of such a page is a tab container.
  return m_pSubView ? static_cast<CTabContainerPage*>(m_pSubView)->GetTabBarTop() : 0;
}

CListPanel* CSubViewPage::FindViewPanel(int key) const {
  return m_pSubView ? static_cast<CTabContainerPage*>(m_pSubView)->FindPanel(key) : nullptr;
}

// ------------------------------------------------------------------------------------------------
// Content page with one panel

CPanelContentPage::~CPanelContentPage() {
  if (m_pPanel) {
    RemoveChild(m_pPanel);
    FreeWidget(m_pPanel);
    m_pPanel = nullptr;
  }
}

void CPanelContentPage::PlaceInnerView() {
  if (!m_pPanel) return;
  // A panel without a frame has not been initialised yet; later calls skip this and only place it.
  if (!m_pPanel->GetFrame()) InitPanelWithDefaultFont(m_pPanel, m_pFrame);
  int top = m_nY;
  if (m_pTitleBar) top = m_pTitleBar->GetBottom();
  m_pPanel->SetPosition(m_nX, top);
  // The height is what remains below the title bar: a page at y 0, 320 high, with the bar's bottom
  // at 40, leaves 280.
  m_pPanel->SetSize(m_nWidth, m_nY + m_nHeight - top);
  m_pPanel->ClearAndReset(0);
}

void CPanelContentPage::AttachInnerView(intptr_t argument) {
  if (!m_pPanel) return;
  AddChild(m_pPanel, 35, 35, 60, 1, 0);
  m_pPanel->SetVisible(1);
  m_pPanel->ShowListWith(argument, 0);
}

// The page still owns the panel afterwards, so OnReturnHook can add the same one again.
void CPanelContentPage::DetachInnerView(intptr_t) {
  if (!m_pPanel) return;
  RemoveChild(m_pPanel);
  m_pPanel->SetVisible(0);
  m_pPanel->SetFocus(0);
}

void CPanelContentPage::OnReturnHook(intptr_t value) {
  if (!m_pPanel) return;
  AddChild(m_pPanel, 35, 35, 60, 1, 0);
  m_pPanel->SetVisible(1);
  m_pPanel->ShowList(value);
}
