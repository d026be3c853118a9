// The bookshelf page and its download tab.
#include "pages/personal/bookshelf_page.h"

#include <new>

#include "app/reader_services.h"
#include "app/local_bookmarks.h"
#include "portal/portal_app.h"
#include "pages/catalog/catalog_records.h"
#include "pages/personal/download_list_panel.h"
#include "pages/personal/lists/shelf_lists.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/navi_bars.h"
#include "ui/controls/tab_bar.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Gap S, left edge B and button margin R by screen size.
void DownloadTabLengths(int* s, int* b, int* r) {
  // The order of the tests matters: 320 x 240 must come before the general width 320, and 320 x
  // 480 takes the width 320 lengths although its height is 480. A 240 x 320 screen falls through
  // to 5, 5 and 10.
  int w = UiMetrics().m_nScreenWidth, h = UiMetrics().m_nScreenHeight;
  if (w == 320 && h == 240) { *s = 5; *b = 6; *r = 13; }
  else if (w == 320) { *s = 6; *b = 6; *r = 13; }
  else if (w == 360) { *s = 8; *b = 8; *r = 15; }
  else if (w >= 480 || h == 480) { *s = 10; *b = 10; *r = 20; }
  else { *s = 5; *b = 5; *r = 10; }
}

// A control that could not be made counts as height 0 in the layout.
int Height(CWidget* w) { return w ? w->GetHeight() : 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The download tab

CBookShelfDownloadTab::CBookShelfDownloadTab(CPageManager* manager)
    : CTabContainerPage(manager), m_pSearch(nullptr), m_pStartAll(nullptr), m_pPauseAll(nullptr), m_nGap(5),
      m_nLeft(5), m_nMargin(10), m_nBoxHeight(0) {
  DownloadTabLengths(&m_nGap, &m_nLeft, &m_nMargin);
}

CBookShelfDownloadTab::~CBookShelfDownloadTab() {
  // Each control leaves the container before it is deleted, so no child entry points at freed
  // memory. They are null when no panel was ever placed.
  for (CWidget* w : {static_cast<CWidget*>(m_pSearch), static_cast<CWidget*>(m_pStartAll),
                     static_cast<CWidget*>(m_pPauseAll)}) {
    if (!w) continue;
    RemoveChild(w);
    delete w;
  }
}

void CBookShelfDownloadTab::AddTabs() {
  // The keys 0 and 1 are the ones MakePanel, PlacePanel and ShowControlsFor test.
  AddTab(u"已下载", 0);
  AddTab(u"正在下载", 1);
}

// The cast holds because MakePanel attaches nothing but download list panels. Null until the panel
// is made.
CDownloadListPanel* CBookShelfDownloadTab::Panel(int key) const {
  return static_cast<CDownloadListPanel*>(FindPanel(key));
}

// Runs at every PlacePanel but makes each control once; one that failed is tried again next time.
// The positions given here are provisional, as PlacePanel sets the real ones.
void CBookShelfDownloadTab::MakeControls() {
  if (!m_pSearch) {
    m_pSearch = CreateSearchBox(m_pFrame, 0);
    if (m_pSearch) {
      m_pSearch->SetSearchListener(this);
      AddChild(m_pSearch, 0, 20, 70, 0, 0);
    }
  }
  auto makeButton = [this](const char16_t* caption, const char16_t* icon) -> CIconButton* {
    CIconButton* b = CIconButton::Create(m_pFrame, this, nullptr);
    if (!b) return nullptr;
    b->SetCaption(caption);
    b->SetImages(icon, icon, u"\\Control\\button_22.png", u"\\Control\\button_21.png");
    b->SetGreyImage(u"\\Control\\button_23.png");
    b->FitToCaption(UiMetrics().m_nLen5a);
    // Hidden until ShowControlsFor shows the queue's buttons, and closed to the pen until the
    // queue reports through SetButtons what can be started or paused.
    b->SetVisible(0);
    b->SetPenEnabled(0);
    AddChild(b, 0, 20, 70, 0, 0);
    return b;
  };
  if (!m_pStartAll) m_pStartAll = makeButton(u"全部启动", u"\\bookshelf\\play3.png");
  if (!m_pPauseAll) m_pPauseAll = makeButton(u"全部暂停", u"\\bookshelf\\pause3.png");
}

CListPanel* CBookShelfDownloadTab::MakePanel(int key, tagTabRecord*) {
  if (key != 0 && key != 1) return nullptr;
  // A second request for a key returns the panel already attached.
  if (CListPanel* panel = FindPanel(key)) return panel;
  CDownloadListPanel* panel =
      CDownloadListPanel::Create(m_pFrame, key == 0 ? CDownloadListPanel::EKind_Downloaded : CDownloadListPanel::EKind_Queue);
  if (!panel) return nullptr;
  panel->m_onButtons.Bind(this, [this](int s, int p) { SetButtons(s, p); });
  panel->m_onShowDownloaded.Bind(this, [this](int index) {
    // The record is passed on as a plain number, so it is static to outlive this call. The next
    // call overwrites it.
    static int record[2];
    record[0] = 4;
    record[1] = index;
    OnTabCommand(0, reinterpret_cast<intptr_t>(record));
  });
  AttachPanel(panel, key);
  // A panel the container did not take has no owner and is deleted here.
  if (FindPanel(key) != panel) {
    delete panel;
    return nullptr;
  }
  return panel;
}

// Puts the controls above the list and gives the list the rest of the content area. The offsets
// must agree with those in OnDraw, which draws the dividing line between them.
void CBookShelfDownloadTab::PlacePanel(CListPanel* panel) {
  if (!panel) return;
  MakeControls();
  int rect[4];
  GetContentRect(rect);
  int top = rect[1];
  COrvoImage* line = m_pFrame ? m_pFrame->LoadImage(u"\\userspace\\line.png") : nullptr;
  int lineH = line ? line->Height() : 0;
  int y;
  if (panel == FindPanel(1)) {
    int bh = Height(m_pStartAll);
    if (m_pStartAll) m_pStartAll->SetPosition(m_nMargin, top + 2 * m_nGap);
    // The second button stands one margin right of the first: margin 10 and width 80 give x = 100.
    // Without the first it takes its place.
    if (m_pPauseAll) m_pPauseAll->SetPosition(m_pStartAll ? m_pStartAll->GetWidth() + 2 * m_nMargin : m_nMargin,
                                              top + 2 * m_nGap);
    y = top + lineH + bh + 3 * m_nGap;
  } else {
    int bw = 0, bh = 0;
    if (m_pSearch) {
      m_pSearch->GetPreferredSize(&bw, &bh);
      m_pSearch->SetPosition(m_nLeft, top + m_nGap);
      // Kept for OnDraw, which needs the height to place the line under the search box.
      m_nBoxHeight = bh;
    }
    y = top + lineH + bh + 2 * m_nGap;
  }
  panel->SetPosition(rect[0], y);
  panel->SetSize(rect[2] - rect[0], rect[3] - y);
  panel->ClearAndReset(0);
}

void CBookShelfDownloadTab::ShowControlsFor(int key) {
  if (m_pSearch) m_pSearch->SetVisible(key == 0);
  if (m_pStartAll) m_pStartAll->SetVisible(key == 1);
  if (m_pPauseAll) m_pPauseAll->SetVisible(key == 1);
}

// The controls are switched along with the list, since OnDraw and OnPenEvent go by their
// visibility.
int CBookShelfDownloadTab::SwitchToPanel(CListPanel* panel, intptr_t data, int key) {
  int k = panel == FindPanel(1) ? 1 : 0;
  ShowControlsFor(k);
  return CTabContainerPage::SwitchToPanel(panel, data, key);
}

void CBookShelfDownloadTab::OnPageShow(intptr_t argument, CContainerWidget*) {
  // Both lists are made at the first show, the downloaded books first: they are the list the queue
  // hands finished downloads to.
  MakePanel(0, nullptr);
  MakePanel(1, nullptr);
  // The downloaded list is opened at every show, whichever of the two lists is shown.
  if (Panel(0)) Panel(0)->Model()->Open(nullptr);
  const tagDownloadRequest* request = reinterpret_cast<const tagDownloadRequest*>(argument);
  // Without a request, or with a subTab other than 1, the downloaded books are shown.
  int key = (request && request->subTab == 1) ? 1 : 0;
  // The old panel is detached first, unless it is the one about to be shown.
  if (m_pCurrentPanel && m_pCurrentPanel != FindPanel(key)) DetachPanel(m_pCurrentPanel);
  SwitchToPanel(FindPanel(key), argument, key);
}

void CBookShelfDownloadTab::OnDraw() {
  CTabContainerPage::OnDraw();
  COrvoImage* line = m_pFrame ? m_pFrame->LoadImage(u"\\userspace\\line.png") : nullptr;
  if (!line || !m_pEngine) return;
  int rect[4];
  GetContentRect(rect);
  int n = 0, boxH = 0, buttonH = 0;
  // n counts rows of controls, so the pause button, which shares a row with the start button, is
  // not counted. One row of height 20 with gap 5 puts the line at the content top + 10 + 20.
  if (m_pSearch && m_pSearch->IsVisible()) {
    ++n;
    boxH = m_nBoxHeight;
  }
  if (m_pStartAll && m_pStartAll->IsVisible()) {
    ++n;
    buttonH = Height(m_pStartAll);
  }
  int y = rect[1] + (n + 1) * m_nGap + boxH + buttonH;
  m_pEngine->DrawClipImage(0, y, line, 0, 0, std::min(m_nWidth, line->Width()), line->Height(), 0);
}

// The search box is asked first, then the buttons, and the rest goes to the base class. Whichever
// control takes the pen, the list loses its focus, so that only one of them shows it.
int CBookShelfDownloadTab::OnPenEvent(int action, int x, int y) {
  tagUiPoint p{x, y};
  if (m_pSearch && m_pSearch->IsVisible() && m_pSearch->HitTest(p)) {
    if (m_pCurrentPanel && m_pCurrentPanel->GetList()) m_pCurrentPanel->GetList()->SetFocus(0);
    return m_pSearch->OnPenEvent(action, x, y);
  }
  for (CIconButton* b : {m_pStartAll, m_pPauseAll}) {
    if (b && b->IsVisible() && x >= b->GetLeft() && x < b->GetRight() && y >= b->GetTop() && y < b->GetBottom()) {
      if (m_pCurrentPanel && m_pCurrentPanel->GetList()) m_pCurrentPanel->GetList()->SetFocus(0);
      b->OnPen(action, x, y);
      // Handled even when the button is disabled, so the tap does not fall through to the list.
      return EResult_Handled;
    }
  }
  if (m_pSearch) m_pSearch->SetFocus(0);
  return CTabContainerPage::OnPenEvent(action, x, y);
}

// The buttons were created with this tab as their listener, so their presses arrive here and are
// told apart by sender. Argument 0 starts all downloads and 1 pauses them.
int CBookShelfDownloadTab::OnEditDone(CWidget* sender) {
  CDownloadListPanel* queue = Panel(1);
  if (!queue || !queue->Queue()) return 0;
  if (sender == m_pStartAll) queue->Queue()->PauseOrResumeAll(0);
  if (sender == m_pPauseAll) queue->Queue()->PauseOrResumeAll(1);
  return EResult_Handled;
}

void CBookShelfDownloadTab::SetButtons(int startAll, int pauseAll) {
  if (!m_pStartAll || !m_pPauseAll) return;
  m_pStartAll->SetPenEnabled(startAll);
  m_pPauseAll->SetPenEnabled(pauseAll);
  // A button that can no longer be pressed must not keep the focus.
  if (!startAll) m_pStartAll->SetFocus(0);
  if (!pauseAll) m_pPauseAll->SetFocus(0);
}

// A set flag or an empty keyword starts no search and only takes the focus from the list.
int CBookShelfDownloadTab::OnSearch(const char16_t* keyword, int flag) {
  if (flag || !keyword || !*keyword) {
    if (m_pCurrentPanel && m_pCurrentPanel->GetList()) m_pCurrentPanel->GetList()->SetFocus(0);
    return 0;
  }
  // The arguments lie on this stack frame, so their address is good only until ShowPage returns.
  // The list is lent, not handed over, and is null when the panel was never made.
  tagSearchPageArgs args{};
  args.mode = 0;  // searches the downloaded books, not the portal
  args.localList = Panel(0) ? Panel(0)->Model() : nullptr;
  args.keyword = keyword;
  if (m_pPageManager) m_pPageManager->ShowPage(EPage_Search, -1, reinterpret_cast<intptr_t>(&args), 0);
  return EResult_Handled;
}

// ---------------------------------------------------------------------------------------------
// The list tabs

CListPanel* CBookShelfFavoriteTab::CreateInner(intptr_t) { return CreateFavoriteListPanel(m_pFrame); }

// Does nothing until the inner list exists.
void CBookShelfFavoriteTab::Refresh() {
  if (m_pInner) m_pInner->ShowListWith(0, 0);
}

// Returns the existing list, so repeated calls do not make a second one.
CListPanel* CBookShelfBookingTab::CreateInner(intptr_t) {
  return m_pInner ? m_pInner : CreateBookUpdateListPanel(m_pFrame);
}

void CBookShelfBookingTab::Refresh() {
  if (m_pInner) m_pInner->ShowListWith(0, 0);
}

// ---------------------------------------------------------------------------------------------
// The bookshelf page

CBookShelfPage::CBookShelfPage(CPageManager* manager) : CTabbedPage(manager) {}

CContainerWidget* CreateBookShelfPage(CAppFrame* frame, CRootView* rootView, int) {
  // The root view serves as the page manager, which the tabs later receive in turn.
  CBookShelfPage* page = new (std::nothrow) CBookShelfPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}

void CBookShelfPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"BookShelf", 0);
  // Adds the tabs only when the skin left the page without a title bar, so they are not added
  // twice.
  if (!m_pTitleBar) OnCreate();
  FitScreen(frame);
  if (m_pTitleBar) m_pTitleBar->SelectByKey(GetFirstKey());
  GetTitle().Assign(u"书架", -1);
}

void CBookShelfPage::OnCreate() {
  CNaviPage::OnCreate();
  // The calls set the order on the strip; the keys are not consecutive and must match those
  // CreateTabPage knows.
  AddTab(u"书签", 0, nullptr);
  AddTab(u"下载", 2, nullptr);
  AddTab(u"收藏", 6, nullptr);
  AddTab(u"订购", 5, nullptr);
  AddTab(u"预订", 4, nullptr);
}

CPageBase* CBookShelfPage::GetTabPage(int key) { return CreateTabPage(key); }

// Tabs are built on first use and found again afterwards. The result is null for an unknown key, a
// missing frame or a failed allocation, and the callers below depend on that.
CPageBase* CBookShelfPage::CreateTabPage(int key) {
  if (CPageBase* page = FindTabPage(key)) return page;
  if (!m_pFrame) return nullptr;
  // These two tabs hold a single list; the others further down have a strip with two lists.
  if (key == 6 || key == 4) {
    CTabHolderPage* holder = key == 6 ? static_cast<CTabHolderPage*>(new (std::nothrow) CBookShelfFavoriteTab(m_pPageManager))
                                      : new (std::nothrow) CBookShelfBookingTab(m_pPageManager);
    if (!holder) return nullptr;
    // CreateHolder is given no section name, so the skin section is chosen beforehand.
    if (CSkinBase* skin = m_pFrame->GetSkin()) skin->SelectSection(u"BookShelf");
    holder->CreateHolder(m_pFrame);
    AttachTabPage(holder, key);
    return holder;
  }
  CTabContainerPage* tab = nullptr;
  if (key == 2) {
    tab = new (std::nothrow) CBookShelfDownloadTab(m_pPageManager);
  } else if (key == 0) {
    tab = new (std::nothrow)
        CTwoListTabPage(m_pPageManager, u"最近阅读", CreateSystemBookmarkList, u"我的书签", CreateUserBookmarkList);
  } else if (key == 5) {
    tab = new (std::nothrow) CTwoListTabPage(m_pPageManager, u"我的订购", CreateSubscriptionListPanel, u"我的包月",
                                             CreateCatalogSubscriptionPanel);
  }
  if (!tab) return nullptr;
  tab->CreateFromSkin(m_pFrame, u"BookShelf", 0);
  AttachTabPage(tab, key);
  if (tab->GetTabBar()) {
    tab->GetTabBar()->SetPosition(tab->GetLeft(), tab->GetTop());
    tab->GetTabBar()->Layout(0, 1);
  }
  return tab;
}

// Does not build the tab: null until key 2 has been shown or asked for.
CBookShelfDownloadTab* CBookShelfPage::DownloadTab() {
  return static_cast<CBookShelfDownloadTab*>(FindTabPage(2));
}

void CBookShelfPage::OnShow(intptr_t argument) {
  CTabbedPage::OnShow(argument);
  const tagDownloadRequest* request = reinterpret_cast<const tagDownloadRequest*>(argument);
  IReaderServices* app = GetReaderServices();
  // Without a login the download tab is shown whatever was requested. When logged in, the
  // request's tab is taken, or the first one without a request.
  int key = (app && app->PortalApp()->IsLoggedIn()) ? (request ? request->tabKey : GetFirstKey()) : 2;
  // A key without a tab of its own shows nothing.
  CPageBase* holder = CreateTabPage(key);
  if (!holder) return;
  if (m_pCurrentTab && m_pCurrentTab != holder) HideTabPage(m_pCurrentTab);
  // The request goes along to the tab, as the download tab reads subTab from the same kind of
  // record.
  ShowTabPage(holder, reinterpret_cast<intptr_t>(request), key);
}

// first is the key of the tab being left and second the key of the one wanted.
int CBookShelfPage::OnMenuCommand(CWidget*, int first, int second, int) {
  // Built before the old tab is hidden, so a failure leaves the current page in place.
  CPageBase* next = CreateTabPage(second);
  if (!next) {
    // A tab whose pages are not built yet: the strip stays on the current tab.
    ShowUnsupportedOperation(m_pFrame);
    if (m_pTitleBar) m_pTitleBar->SelectByKey(first);
    return EResult_Handled;
  }
  HideTabPage(GetTabPage(first));
  m_pCurrentTab = next;
  // No request goes with a change made on the strip, so the tab starts with its default list.
  ShowTabPage(next, 0, -1);
  return EResult_Handled;
}
