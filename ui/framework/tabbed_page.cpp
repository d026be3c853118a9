// Navigation pages and tabbed pages: the title strip and navigation bar from the skin, tab records,
// tab pages made on demand, shown, hidden and returned to with their host page, and the commands of
// the navigation bar.
#include "ui/framework/tabbed_page.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"

namespace {

// Builds host pages with a title strip and a navigation bar, and shows one tab page at a time as a
// child of the host. OnCreate makes the bars, AddTab files a record per key, and AttachTabPage
// puts a page into its record. After that, OnMenuCommand swaps tab pages within the host, while
// OnNaviCommand asks for other pages. The records own the tab pages and m_pCurrentTab merely
// points at one. The strip must exist before tabs are added, or they get no strip item.
tagTabbedPageHooks g_tabbedHooks;

}  // namespace

tagTabbedPageHooks& TabbedPageHooks() { return g_tabbedHooks; }

// ------------------------------------------------------------------------------------------------
// Navigation page

void CNaviPage::OnCreate() {
  CContainerWidget::OnCreate();
  CLeftTabBar* strip = CreateLeftTabBar(m_pFrame, u"TitleTab");
  m_pTitleBar = strip;
  if (strip) {
    strip->SetCommandListener(this);
    strip->SetCanFocus(1);
    AddChild(strip, 5, 5, 70, 0, 0);
  }
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  // A navigation bar that is already set is reused, but it still gets this page as its listener
  // and parent below.
  if (!m_pNaviTabBar) {
    if (skin) skin->SelectSection(u"CommonCtrls");
    m_pNaviTabBar = CreateBottomTabBar(m_pFrame, u"NaviTab");
    if (m_pNaviTabBar) m_pNaviTabBar->SetCanFocus(1);
  }
  if (m_pNaviTabBar) {
    m_pNaviTabBar->SetCommandListener(this);
    AddChild(m_pNaviTabBar, 15, 15, 65, 0, 0);
    if (!m_pNaviBar) m_pNaviBar = m_pNaviTabBar;
  }
  ReadBackColor();
}

// ------------------------------------------------------------------------------------------------
// Tab records

tagTabRecord::tagTabRecord(CWidget* p, const char16_t* t, int k) : page(p), key(k) { title.Assign(t, -1); }

// Deletes whatever page the record still holds. Containers that free the page themselves must set
// it to null first.
tagTabRecord::~tagTabRecord() {
  DeleteWidgetObject(page);
  page = nullptr;
  title.Free();
}

// ------------------------------------------------------------------------------------------------
// Tabbed page

CTabbedPage::CTabbedPage(CPageManager* manager) : CNaviPage(manager), m_pCurrentTab(nullptr), m_nFirstKey(-1) {
  UiInitPtrArray(m_tabs, 5);
}

CTabbedPage::~CTabbedPage() {
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->page) {
      // The tab page may still be one of this page's children: take it out before it goes.
      RemoveChild(r->page);
      // The page is also removed from the child array directly, so no entry there can outlive it.
      if (m_pChildren) m_pChildren->Remove(r->page);
      FreeWidget(r->page);
      r->page = nullptr;
    }
    delete r;
  }
  m_tabs.RemoveAll();
  m_pCurrentTab = nullptr;
}

tagTabRecord* CTabbedPage::GetTabRecord(int i) const {
  return (i >= 0 && i < m_tabs.m_nCount) ? static_cast<tagTabRecord*>(m_tabs.m_ppData[i]) : nullptr;
}

CPageBase* CTabbedPage::FindTabPage(int key) const {
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->key == key) return static_cast<CPageBase*>(r->page);
  }
  return nullptr;
}

void CTabbedPage::AddTab(const char16_t* title, int key, const char16_t* subtext) {
  if (!title) return;
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->key == key) {
      r->title.Free();
      r->title.Assign(title, -1);
      return;
    }
  }
  // The title strip of a navigation page is a top tab bar.
  if (m_pTitleBar) static_cast<CTopTabBar*>(m_pTitleBar)->AddItem(title, subtext, key, 0, nullptr, nullptr);
  tagTabRecord* r = new (std::nothrow) tagTabRecord(nullptr, title, key);
  if (!r) return;
  m_tabs.Add(r);
  // -1 stands for "no tab yet", so the key of the first tab added stays here.
  if (m_nFirstKey == -1) m_nFirstKey = key;
}

void CTabbedPage::PlaceView(CWidget* view) {
  if (!view) return;
  int top = m_nY, bottom = m_nY + m_nHeight;
  if (m_pTitleBar) top = m_pTitleBar->GetBottom();
  // Ends the view one unit above the navigation bar. With the title bar's bottom at 40 and the
  // navigation bar's top at 280, the bottom is 279 and the height 239.
  if (m_pNaviBar) bottom = m_pNaviBar->GetTop() - 1;
  view->SetPosition(m_nX, top);
  view->SetSize(m_pNaviBar ? m_pNaviBar->GetWidth() : m_nWidth, bottom - top);
}

void CTabbedPage::PlaceTabPage(tagTabRecord* record) {
  if (!record || !record->page) return;
  record->page->SetCanFocus(1);
  PlaceView(record->page);
}

int CTabbedPage::LayoutInnerView() {
  PlaceView(m_pCurrentTab);
  return EResult_Handled;
}

void CTabbedPage::AttachTabPage(CPageBase* page, int key) {
  if (!page) return;
  // The first page attached becomes current, whatever its key.
  if (!m_pCurrentTab) m_pCurrentTab = page;
  for (int i = 0; i < m_tabs.m_nCount; ++i) {
    tagTabRecord* r = GetTabRecord(i);
    if (r && r->key == key) {
      // Attaching the same page again must not free it, hence the comparison.
      if (r->page && r->page != page) FreeWidget(r->page);
      r->page = page;
      PlaceTabPage(r);
      page->SetTabHost(&m_tabHost);
      return;
    }
  }
  tagTabRecord* r = new (std::nothrow) tagTabRecord(page, nullptr, key);
  if (!r) return;
  m_tabs.Add(r);
  PlaceTabPage(r);
}

// A key of 0 or more also selects the strip item and makes the page current; -1 leaves both alone
// for callers that have done so.
void CTabbedPage::ShowTabPage(CPageBase* tabPage, intptr_t argument, int key) {
  if (key >= 0) {
    if (m_pTitleBar) m_pTitleBar->SelectByKey(key);
    m_pCurrentTab = tabPage;
  }
  if (!tabPage) return;
  AddChild(tabPage, 25, 25, 25, 1, 0);
  tabPage->SetVisible(1);
  tabPage->SetHostNavBar(m_pNaviBar);
  // Sent last, so the page is already a visible child with its navigation bar when it handles the
  // event.
  tabPage->GetPageEvents()->OnPageShow(argument, tabPage);
}

// The page is detached but not freed, and m_pCurrentTab is unchanged, so OnReturn can bring the
// same page back.
void CTabbedPage::HideTabPage(CPageBase* tabPage, intptr_t) {
  if (!tabPage) return;
  RemoveChild(tabPage);
  tabPage->SetFocus(0);
  tabPage->SetVisible(0);
  tabPage->GetPageEvents()->OnPageHide();
}

// Differs from ShowTabPage in the event sent: OnPageReturn also tells the page which page was
// closed.
void CTabbedPage::ReturnToTabPage(CPageBase* tabPage, CContainerWidget* closedPage, intptr_t argument) {
  if (!tabPage) return;
  tabPage->SetVisible(1);
  AddChild(tabPage, 25, 25, 25, 1, 0);
  tabPage->SetHostNavBar(m_pNaviBar);
  tabPage->GetPageEvents()->OnPageReturn(closedPage, argument);
}

void CTabbedPage::OnTabReselected(CPageBase* tabPage, int) {
  // For a tab container, HookA shows the current panel's list again with argument 0.
  if (tabPage) tabPage->HookA();
}

intptr_t CTabbedPage::GetShowArgument(CPageBase* tabPage, int) { return tabPage ? tabPage->HookB() : 0; }

int CTabbedPage::HookC() {
  if (m_pCurrentTab) m_pCurrentTab->HookC();
  return EResult_Handled;
}

// Reports the request as handled even when there is no current tab, and ignores the tab's own
// answer.
int CTabbedPage::OnBackRequest() {
  if (m_pCurrentTab) m_pCurrentTab->OnBackRequest();
  return EResult_Handled;
}

void* CTabbedPage::HookD() { return m_pCurrentTab ? m_pCurrentTab->HookD() : nullptr; }

// Without a frame the size stays as it is, but the bars are still laid out.
void CTabbedPage::FitScreen(CAppFrame* frame) {
  if (frame) {
    SetPosition(0, 0);
    SetSize(frame->GetScreenWidth(), frame->GetScreenHeight());
  }
  if (m_pTitleBar) m_pTitleBar->Layout(0, 1);
  if (m_pNaviTabBar) m_pNaviTabBar->Layout(0, 1);
}

void CTabbedPage::SelectOwnId() {
  // A page id of -1 means that this page has no item to select in the bar.
  if (m_pNaviBar && m_nPageId != -1) m_pNaviBar->SelectByKey(m_nPageId);
}

void CTabbedPage::OnShow(intptr_t) { SelectOwnId(); }

void CTabbedPage::OnHide(intptr_t) { HideTabPage(m_pCurrentTab); }

void CTabbedPage::OnReturn(CContainerWidget* closedPage, intptr_t argument) {
  ReturnToTabPage(m_pCurrentTab, closedPage, argument);
  SelectOwnId();
}

int CTabbedPage::OnMenuCommand(CWidget*, int first, int second, int) {
  // Here first is the key being left and second the one being opened. Hiding and showing both
  // accept null, so a key without a page just leaves the area empty.
  HideTabPage(GetTabPage(first));
  m_pCurrentTab = GetTabPage(second);
  ShowTabPage(m_pCurrentTab, 0, -1);
  return EResult_Handled;
}

int CTabbedPage::OnNaviCommand(CWidget*, const tagCommandEvent& event) {
  // Keeps the low 16 bits as a signed number, so a code that arrives as 65436 (0xFF9C) is read as
  // -100.
  int first = static_cast<int16_t>(event.first), second = static_cast<int16_t>(event.second);
  // Equal codes mean that the current item was pressed again. Otherwise first is the page to open,
  // unlike in OnMenuCommand.
  if (first == second) {
    if (first == -100) OnNaviMenuOpened(m_pCurrentTab, -100);
    else OnTabReselected(m_pCurrentTab, first);
    return EResult_Handled;
  }
  if ((first == EPage_Search || first == EPage_Settings) && g_tabbedHooks.pfnOpenThroughFetcher) {
    g_tabbedHooks.pfnOpenThroughFetcher(first == EPage_Search ? 29 : 7);
    return EResult_Handled;
  }
  // Without the content fetcher the page itself is asked for: a page not built yet says so.
  intptr_t argument = event.value ? event.value : GetShowArgument(m_pCurrentTab, first);
  if (m_pPageManager) m_pPageManager->ShowPage(first, -1, argument, 0);
  return EResult_Handled;
}

// Returns the tab page that lost the focus, or this page when there is none.
void* CTabbedPage::ReleaseInnerFocus() {
  if (!m_pCurrentTab) return this;
  m_pCurrentTab->SetFocus(0);
  return m_pCurrentTab;
}

void* CTabbedPage::RestoreInnerFocus() {
  // Directs the bar's commands back to this page, in case another listener was set in the
  // meantime.
  if (m_pNaviTabBar) m_pNaviTabBar->SetCommandListener(this);
  bool barFocused = (m_pTitleBar && m_pTitleBar->HasFocus()) || (m_pNaviTabBar && m_pNaviTabBar->HasFocus());
  // The tab page gets the focus only if neither bar holds it, so a user who is on a bar stays
  // there.
  if (!barFocused && m_pCurrentTab) m_pCurrentTab->SetFocus(1);
  return this;
}
