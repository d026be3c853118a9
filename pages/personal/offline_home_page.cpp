// The downloaded books page (page 48).
#include "pages/personal/offline_home_page.h"

#include <new>

#include "pages/catalog/catalog_records.h"
#include "pages/catalog/splash_page.h"
#include "pages/personal/download_list_panel.h"
#include "ui/controls/input_field.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Shows the downloaded books with a title bar and a search box, and passes input on to them.
// LoadSkin stacks title, box and list from top to bottom, and OnPageShow then hands the page
// argument to the list. OnPenEvent splits pen input between the three areas, and the two title
// zones lead to the soft key handlers. A search arrives through OnSearch, and the answer to the
// exit question through OnDialogResult.
const char16_t kPlaceholder[] = u"请输入关键字";

// Gap S and left edge B by screen size.
void Gaps(int* s, int* b) {
  int w = UiMetrics().m_nScreenWidth, h = UiMetrics().m_nScreenHeight;
  // The order of the tests matters: 320x240 must come before the general 320 case, and 320x480
  // stops at 6 although its height would also match the 480 test.
  if (w == 320 && h == 240) { *s = 5; *b = 6; }
  else if (w == 320) { *s = 6; *b = 6; }
  else if (w == 360) { *s = 8; *b = 8; }
  else if (w >= 480 || h == 480) { *s = 10; *b = 10; }
  else { *s = 5; *b = 5; }
}

}  // namespace

CDownloadedBooksPage::CDownloadedBooksPage(CPageManager* manager)
    : CPageBase(manager), m_pList(nullptr), m_pSearch(nullptr), m_title{0, 0, 0, 0}, m_pFont(nullptr), m_nPressed(0) {
  SetPlaceholderOff(1);
}

CDownloadedBooksPage::~CDownloadedBooksPage() {
  // The children are taken out of the container before they are deleted, so the base destructor no
  // longer finds pointers to them.
  if (m_pSearch) {
    RemoveChild(m_pSearch);
    delete m_pSearch;
  }
  if (m_pList) {
    RemoveChild(m_pList);
    delete m_pList;
  }
  ReleaseCachedFont(m_pFont);
}

CContainerWidget* CreateDownloadedBooksPage(CAppFrame* frame, CRootView* rootView, int) {
  CDownloadedBooksPage* page = new (std::nothrow) CDownloadedBooksPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  // LoadSkin has no return value, so a missing list is how its failure shows; the half-built page
  // is deleted here.
  if (!page->GetList()) {
    delete page;
    return nullptr;
  }
  return page;
}

void CDownloadedBooksPage::LoadSkin(CAppFrame* frame) {
  const int w = frame ? frame->GetScreenWidth() : 0, h = frame ? frame->GetScreenHeight() : 0;
  m_title = PlaceFullScreenFromSkin(frame, u"MessageContent");
  GetTitle().Assign(u"已下载", -1);
  // This cached font is paired with the ReleaseCachedFont call in the destructor.
  m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  int s = 5, b = 5;
  Gaps(&s, &b);
  int top = m_title.bottom;
  m_pSearch = CreateSearchBox(frame, 1);
  // The height stays 0 without a search box, and the list then moves up into its place.
  int boxH = 0;
  if (m_pSearch) {
    int bw = 0;
    m_pSearch->GetPreferredSize(&bw, &boxH);
    m_pSearch->SetPosition(b, top + s);
    m_pSearch->SetSearchListener(this);
    AddChild(m_pSearch, 0, 20, 70, 0, 0);
  }
  m_pList = CDownloadListPanel::Create(frame, CDownloadListPanel::EKind_Downloaded);
  if (!m_pList) return;
  // One gap lies above the box and one below it: a title ending at 30, a box 24 high and a gap of
  // 5 put the list at 64. It takes the rest of the screen height.
  int listTop = top + boxH + 2 * s;
  m_pList->SetPosition(0, listTop);
  m_pList->SetSize(w, h - listTop);
  m_pList->ClearAndReset(0);
  AddChild(m_pList, 0, 10, 60, 1, 0);
}

// The left third of the title bar. With a bar from 0 to 240 this is 0 to 80, RightRect is 180 to
// 240, and the middle belongs to neither.
tagUiRect CDownloadedBooksPage::BackRect() const {
  return tagUiRect{m_title.left, m_title.top, m_title.left + (m_title.right - m_title.left) / 3, m_title.bottom};
}

tagUiRect CDownloadedBooksPage::RightRect() const {
  return tagUiRect{m_title.right - (m_title.right - m_title.left) / 4, m_title.top, m_title.right, m_title.bottom};
}

void CDownloadedBooksPage::OnPageShow(intptr_t argument, CContainerWidget*) {
  if (m_pList) m_pList->ShowListWith(argument, 0);
}

void CDownloadedBooksPage::OnDraw() {
  COrvoGfxEngine* e = m_pEngine;
  if (!e) return;
  // The ground goes first, then the base class draws, and the title bar comes last so that it lies
  // on top.
  e->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(11));
  CPageBase::OnDraw();
  e->DrawFillRect(m_title.left, m_title.top, m_title.right, m_title.bottom, GetPaletteColor(162));
  int fh = UiFontHeight(m_pFont);
  // Centres the text line in the bar: a bar 30 high and a font 16 high leave 7 above the text.
  int ty = m_title.top + (m_title.bottom - m_title.top - fh) / 2;
  int pad = UiMetrics().m_nLen8a;
  UiDrawString(e, m_title.left + pad, ty, GetPaletteColor(m_nPressed == 1 ? 164 : 163), m_pFont, u"<<登录");
  int tw = UiTextWidth(m_pFont, u"已下载");
  UiDrawString(e, (m_title.left + m_title.right - tw) / 2, ty, GetPaletteColor(34), m_pFont, u"已下载");
  int rw = UiTextWidth(m_pFont, u"退出");
  UiDrawString(e, m_title.right - rw - pad, ty, GetPaletteColor(m_nPressed == 2 ? 164 : 163), m_pFont, u"退出");
}

int CDownloadedBooksPage::OnKey(int, int) { return 0; }

int CDownloadedBooksPage::OnKeyEvent(int key, int action, int extra) {
  // The back key acts on release and does the same as a tap on the left title zone.
  if (key == EUiKey_Back && action == EKeyAction_Release) {
    OnLeftSoftKey();
    return EResult_Handled;
  }
  return OfferKeyToFocusChild(key, action, extra);
}

int CDownloadedBooksPage::OnPenEvent(int action, int x, int y) {
  tagUiPoint p{x, y};
  if (PointInRect(0, p, m_title)) {
    // Zone 0 is the middle of the bar, where a tap does nothing but still counts as handled.
    int zone = PointInRect(0, p, BackRect()) ? 1 : PointInRect(0, p, RightRect()) ? 2 : 0;
    if (action == EPenAction_Down) m_nPressed = zone;
    if (action == EPenAction_Up) {
      // The pressed zone is cleared before a handler runs, since the handler may switch to another
      // page. It fires only when press and release fall in the same zone, so sliding off cancels
      // the tap.
      int pressed = m_nPressed;
      m_nPressed = 0;
      if (zone && zone == pressed) {
        if (zone == 1) {
          OnLeftSoftKey();
        } else {
          OnRightSoftKey();
        }
      }
    }
    return EResult_Handled;
  }
  if (m_pSearch && m_pSearch->HitTest(p)) return m_pSearch->OnPenEvent(action, x, y);
  // A press outside the search box takes the focus from it before the list gets the event.
  if (m_pSearch && action == EPenAction_Down) m_pSearch->SetFocus(0);
  return m_pList ? m_pList->OnPenEvent(action, x, y) : 0;
}

void CDownloadedBooksPage::OnLeftSoftKey() {
  // The state is set before the page switch, so the splash page already finds it when it is shown.
  CSplashPage::s_nState = ESplash_Ready;
  if (m_pPageManager) m_pPageManager->ShowPage(EPage_Splash, -1, 0, 0);
}

void CDownloadedBooksPage::OnRightSoftKey() {
  if (m_pFrame) m_pFrame->ShowAppMessage(this);
}

void CDownloadedBooksPage::OnDialogResult(CWidget*, int result) {
  if (result == 0 && m_pFrame) m_pFrame->Exit();
}

int CDownloadedBooksPage::OnSearch(const char16_t* keyword, int flag) {
  std::u16string k = keyword ? keyword : u"";
  // An untouched box can report its placeholder as the text, so that counts as empty and no search
  // starts.
  if (flag || k.empty() || k == kPlaceholder) {
    if (m_pList) m_pList->SetFocus(0);
    return 0;
  }
  tagSearchPageArgs args{};
  args.mode = 0;  // searches the downloaded books, not the portal
  args.localList = m_pList ? m_pList->Model() : nullptr;
  // The record and the keyword it points to are locals of this call, so the search page must not
  // keep either pointer after ShowPage returns.
  args.keyword = k.c_str();
  if (m_pPageManager) m_pPageManager->ShowPage(EPage_Search, -1, reinterpret_cast<intptr_t>(&args), 0);
  return EResult_Handled;
}
