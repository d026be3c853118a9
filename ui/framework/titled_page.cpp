// Titled pages and the title bar: creation from the skin, command routing from the bars, the digit
// keys, background drawing, the back caption of content pages and the hooks of sub-view pages.
#include "ui/framework/titled_page.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Runs pages that carry a title strip. A pen release in the strip's left or right zone becomes a
// command event, which the page's OnCommandEvent sorts into the soft-key hooks; keys go through
// the digit shortcuts, then the focused child, then the back request. OnPageShow and OnPageReturn
// make the page the listener of its bars before calling OnShow or OnReturn. Content pages use
// those hooks to set the back caption and attach an inner view, and sub-view pages forward them to
// the page they host. The title bar is built in OnCreate, and captions set before it exists are
// dropped.
char16_t* DupText(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = std::char_traits<char16_t>::length(text);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// All four edges count as inside, so neighbouring zones share a column and the order of the tests
// decides which one gets it.
int InRect(int x, int y, const tagUiRect& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

int TitleSideWidth() { return UiMetrics().m_nLen5a + UiMetrics().m_nLen4a + UiMetrics().m_nLen60; }

}  // namespace

// ------------------------------------------------------------------------------------------------
// Title bar

CTitleBar::CTitleBar() : m_labels{}, m_nPressedZone(0), m_zones{}, m_pSelectedBack(nullptr) {}

CTitleBar::~CTitleBar() {
  for (Label& l : m_labels) delete[] l.text;
}

// Needs the bar's size and text colours in place, because it copies the colours and ends by
// placing the zones; CreateTitleBar therefore calls it last.
void CTitleBar::InitLabels() {
  if (!m_pFont) m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  m_labels[0].canFocus = 1;
  m_labels[0].colour = 33;
  m_labels[0].align = 0;
  m_labels[1].canFocus = 0;
  m_labels[1].colour = m_nTextColor;
  m_labels[1].align = 36;
  m_labels[2].canFocus = 1;
  m_labels[2].colour = m_nTextHiColor;
  m_labels[2].align = 34;
  if (m_pFrame) m_pSelectedBack = m_pFrame->LoadImage(u"\\selected.png");
  PlaceZones();
}

CTitleBar* CreateTitleBar(CAppFrame* frame, const char16_t* element) {
  CTitleBar* bar = new (std::nothrow) CTitleBar();
  if (!bar) return nullptr;
  bar->CreateFromSkin(frame, element, 0);
  bar->SetCommandListener(nullptr);
  if (bar->GetWidth() <= 0 || bar->GetHeight() <= 0)
    bar->SetSize(frame ? frame->GetScreenWidth() : 0, UiMetrics().m_nLen30);
  bar->SetCanFocus(1);
  bar->InitLabels();
  return bar;
}

void CTitleBar::PlaceZones() {
  int s = TitleSideWidth();
  int x = m_nX, y = m_nY, w = m_nWidth, h = m_nHeight;
  m_zones[0] = tagUiRect{x, y, x + s, y + h};
  m_zones[2] = tagUiRect{x + w - s, y, x + w, y + h};
  m_zones[1] = tagUiRect{x + s, y, x + w - s, y + h};
  int screen = m_pFrame ? m_pFrame->GetScreenWidth() : w;
  m_labels[0].rect = tagUiRect{x, y, x + s, y + h};
  m_labels[2].rect = tagUiRect{x + w - s, y, x + w, y + h};
  // The drawn middle label follows the screen width, the middle pen zone the bar width. With x 0,
  // a side width of 70 and both widths 320, each runs from 70 to 250; Layout makes the two widths
  // equal.
  m_labels[1].rect = tagUiRect{x + s, y, x + s + (screen - 2 * s), y + h};
}

void CTitleBar::Layout(int, int) {
  int screen = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  SetSize(screen, m_nHeight);
  PlaceZones();
}

void CTitleBar::SetZoneText(const char16_t* text, int zone) {
  int index;
  switch (zone) {
    case -2: index = 0; break;
    case -1: index = 2; break;
    case 0: index = 1; break;
    default: return;
  }
  if (!text) return;
  // Copied before the old text is freed, so a failed allocation keeps the old caption and a
  // pointer from GetZoneText may be passed in.
  char16_t* copy = DupText(text);
  if (!copy) return;
  delete[] m_labels[index].text;
  m_labels[index].text = copy;
  PlaceZones();
  m_labels[0].focus = 0;
}

const char16_t* CTitleBar::GetZoneText(int zone) const {
  switch (zone) {
    case -2: return m_labels[0].text;
    case -1: return m_labels[2].text;
    case 0: return m_labels[1].text;
    default: return nullptr;
  }
}

int CTitleBar::IsLabelHighlighted(int zone) const {
  switch (zone) {
    case -2: return m_labels[0].focus;
    case -1: return m_labels[2].focus;
    default: return m_labels[1].focus;
  }
}

void CTitleBar::SetZoneFocus(int flag, int code) {
  if (code != -1) return;
  for (Label& l : m_labels)
    if (l.canFocus) l.focus = flag;
}

int CTitleBar::OnPen(int action, int x, int y) {
  if (InRect(x, y, m_zones[0]) && x > 0) {
    m_labels[2].focus = 0;
    m_nPressedZone = 0;
    if (action == EPenAction_Up) {
      // The highlight goes before the listener runs, and no member is touched after that call,
      // since the command can make the page manager switch pages.
      m_labels[0].focus = 0;
      if (m_pCmdListener) {
        tagCommandEvent e = {0, ESoftKey_Left, 0, 0, 0};
        m_pCmdListener->OnCommandEvent(this, e);
      }
    } else {
      m_labels[0].focus = 1;
    }
    return EResult_Handled;
  }
  if (InRect(x, y, m_zones[1])) {
    m_nPressedZone = 1;
    m_labels[0].focus = m_labels[2].focus = 0;
    return EResult_Handled;
  }
  if (InRect(x, y, m_zones[2])) {
    m_labels[0].focus = 0;
    m_nPressedZone = 2;
    if (action == EPenAction_Up) {
      m_labels[2].focus = 0;
      if (m_pCmdListener) {
        tagCommandEvent e = {0, ESoftKey_Right, 0, 0, 0};
        m_pCmdListener->OnCommandEvent(this, e);
      }
    } else {
      m_labels[2].focus = 1;
    }
    return EResult_Handled;
  }
  // A pen outside the zones clears both side highlights, and 0 tells the caller that it was not
  // taken.
  m_labels[0].focus = m_labels[2].focus = 0;
  return 0;
}

void CTitleBar::DrawLabel(const Label& label) {
  COrvoGfxEngine* e = m_pEngine;
  if (!label.text || !m_pFont) return;
  int w = label.rect.right - label.rect.left, h = label.rect.bottom - label.rect.top;
  if (label.focus && m_pSelectedBack && m_pSelectedBack->Width() > 0)
    e->DrawTransImage(label.rect.left + (w - m_pSelectedBack->Width()) / 2,
                      label.rect.top + (h - m_pSelectedBack->Height()) / 2, m_pSelectedBack, 0);
  const char16_t* text = label.text;
  int tw = UiTextWidth(m_pFont, text), th = UiFontHeight(m_pFont);
  int margin = UiMetrics().m_nLen5a;
  // A side caption wider than its zone (a long back title) is cut with an ellipsis, so that it never
  // runs under the middle caption.
  std::u16string cut;
  // The middle label is told apart by its address and is not cut. In a side zone 70 wide with a
  // margin of 5, a caption wider than 65 is shortened.
  if (&label != &m_labels[1] && tw > w - margin && w - margin > 0) {
    // The cut is made on a copy, so GetZoneText still returns the full caption.
    cut = label.text;
    cut.push_back(0);
    PalEllipsizeText(&cut[0], m_pFont, w - margin);
    text = cut.c_str();
    tw = UiTextWidth(m_pFont, text);
  }
  int x = label.rect.left + margin;
  if (label.align == 36) x = label.rect.left + (w - tw) / 2;
  else if (label.align == 34) x = label.rect.right - margin - tw;
  uint32_t colour = GetPaletteColor(label.focus ? m_nTextHiColor : label.colour);
  UiDrawString(e, x, label.rect.top + (h - th) / 2, colour, m_pFont, text);
}

void CTitleBar::OnDraw() {
  if (!m_pEngine) return;
  if (m_pNormalImage) m_pEngine->DrawTransImage(m_nX, m_nY, m_pNormalImage, 0);
  DrawLabel(m_labels[0]);
  DrawLabel(m_labels[1]);
  DrawLabel(m_labels[2]);
}

// ------------------------------------------------------------------------------------------------
// Titled page

CTitledPage::CTitledPage(CPageManager* manager)
    : CPageBase(manager), m_pTitleBar(nullptr), m_pNaviBar(nullptr), m_pBackImage(nullptr), m_nBackColor(0xffffff),
      m_pTopChild(nullptr), m_pNaviTabBar(nullptr) {}

CTitledPage::~CTitledPage() {
  delete m_pTitleBar;
  m_pTitleBar = nullptr;
  delete m_pNaviTabBar;
  m_pNaviTabBar = nullptr;
}

void CTitledPage::ReadBackColor() {
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (!skin || !m_szSection[0] || !skin->SelectSection(m_szSection)) return;
  // A missing frame, skin, section or key leaves the current colour in place; the section has to
  // be selected before the key is read.
  uint32_t c = 0;
  if (skin->GetColor(u"BackColor", &c)) m_nBackColor = static_cast<int>(c);
}

void CTitledPage::OnCreate() {
  CContainerWidget::OnCreate();
  CTitleBar* bar = CreateTitleBar(m_pFrame, u"TitleTab");
  m_pTitleBar = bar;
  if (bar) {
    bar->SetCommandListener(this);
    bar->SetCanFocus(1);
    AddChild(bar, 5, 5, 70, 0, 0);
  }
  ReadBackColor();
}

int CTitledPage::IsCommandChild(CWidget* child) {
  // The null test matters because an absent bar is a null pointer too and would match a null
  // child.
  return child && (child == m_pTitleBar || child == m_pNaviBar) ? 1 : 0;
}

int CTitledPage::OnKeyEvent(int key, int action, int extra) {
  if (action != EKeyAction_Release) return 0;
  if (key == EUiKey_Digit0) {
    // When the page refuses the shortcut, the digit is not lost: it falls through to the focused
    // child below.
    if (AllowHomeKey() && m_pPageManager) {
      m_pPageManager->ShowPage(EPage_BookChannel, -1, 0, 1);
      return EResult_Handled;
    }
  } else if (key == '5') {
    if (AllowShelfKey() && m_pPageManager) {
      m_pPageManager->ShowPage(EPage_BookShelf, -1, 0, 0);
      return EResult_Handled;
    }
  }
  // Every other key belongs to the child holding the focus (a panel, a hosted view, the current tab
  // page); a back key it leaves is the page's back request.
  const int r = OfferKeyToFocusChild(key, action, extra);
  if (r) return r;
  if (key == EUiKey_Back) return OnBackRequest();
  return 0;
}

int CTitledPage::OnPenEvent(int action, int x, int y) {
  // The top child is painted last in OnDraw, so it lies above the rest and is offered the pen
  // first.
  if (m_pTopChild && m_pTopChild->OnPenEvent(action, x, y) == EResult_Handled) return EResult_Handled;
  return CPageBase::OnPenEvent(action, x, y);
}

void CTitledPage::DrawBackground() {
  if (!m_pEngine) return;
  if (m_pBackImage) {
    m_pEngine->DrawTransImage(0, 0, m_pBackImage, 0);
    return;
  }
  // Without an image the fill covers the whole screen from 0,0, not the page's own rectangle; the
  // page size serves only when there is no frame.
  int w = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth, h = m_pFrame ? m_pFrame->GetScreenHeight() : m_nHeight;
  m_pEngine->DrawFillRect(0, 0, w, h, GetPaletteColor(m_nBackColor));
}

void CTitledPage::OnDraw() {
  DrawBackground();
  CPageBase::OnDraw();
  if (m_pTopChild) m_pTopChild->Paint();
}

void CTitledPage::OnShow(intptr_t) {}
void CTitledPage::OnHide(intptr_t) {}
void CTitledPage::OnReturn(CContainerWidget*, intptr_t) {}
int CTitledPage::OnMenuCommand(CWidget*, int, int, int) { return EResult_Handled; }
int CTitledPage::OnNaviCommand(CWidget*, const tagCommandEvent&) { return EResult_Handled; }
int CTitledPage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) { return EResult_Handled; }
int CTitledPage::OnRightSoftKey(CWidget*, const tagCommandEvent&) { return EResult_Handled; }

void CTitledPage::OnPageShow(intptr_t argument, CContainerWidget*) {
  if (m_pTitleBar) m_pTitleBar->SetCommandListener(this);
  if (m_pNaviBar) m_pNaviBar->SetCommandListener(this);
  OnShow(argument);
}

void CTitledPage::OnPageHide() { OnHide(0); }

void CTitledPage::OnPageReturn(CContainerWidget* closedPage, intptr_t argument) {
  if (m_pNaviTabBar) m_pNaviTabBar->SetCommandListener(this);
  if (m_pTitleBar) m_pTitleBar->SetCommandListener(this);
  if (m_pNaviBar) m_pNaviBar->SetCommandListener(this);
  OnReturn(closedPage, argument);
}

int CTitledPage::OnCommandEvent(CWidget* sender, const tagCommandEvent& event) {
  if (sender && sender == m_pNaviTabBar) return OnNaviCommand(sender, event);
  // Commands from a sender other than the two owned bars, or title bar events of a kind other than
  // 0, are reported as not taken.
  if (!sender || sender != m_pTitleBar || event.kind != 0) return 0;
  if (event.first == ESoftKey_Right) return OnRightSoftKey(sender, event);
  if (event.first == ESoftKey_Left) return OnLeftSoftKey(sender, event);
  return OnMenuCommand(sender, event.first, event.second, event.userFlag);
}

void CTitledPage::SetBackTitle(const char16_t* text) {
  if (!text || !m_pTitleBar) return;
  // Room for two arrows, up to 47 characters and the terminator: a title of 60 characters keeps 47
  // and ends at index 49, one of 3 ends at index 5.
  char16_t caption[2 + 47 + 1];
  caption[0] = u'<';
  caption[1] = u'<';
  int n = 0;
  while (n < 47 && text[n]) {
    caption[2 + n] = text[n];
    ++n;
  }
  caption[2 + n] = 0;
  // The cast is unchecked, so the page's title bar must be a CTitleBar when this is called.
  static_cast<CTitleBar*>(m_pTitleBar)->SetZoneText(caption, -2);
}

// ------------------------------------------------------------------------------------------------
// Content page

void CContentPage::SetBackCaptionFrom(CContainerWidget* page) {
  if (!page) return;
  const char16_t* title = page->GetTitle().m_pText;
  SetBackTitle(title && title[0] ? title : u"返回");
}

void CContentPage::OnShow(intptr_t argument) {
  CContainerWidget* back = GetPrevPage();
  // SetBackCaptionFrom ignores null, so a page with nothing behind it sets the plain word here;
  // otherwise an earlier caption would stay.
  if (back) SetBackCaptionFrom(back);
  else SetBackTitle(u"返回");
  AttachInnerView(argument);
}

void CContentPage::OnBackLinkChanged(CContainerWidget*) { SetBackCaptionFrom(GetPrevPage()); }

void CContentPage::OnHide(intptr_t value) { DetachInnerView(value); }

// The closed page and its argument are not passed on; the hook gets the frame pointer as its
// value.
void CContentPage::OnReturn(CContainerWidget*, intptr_t) { OnReturnHook(reinterpret_cast<intptr_t>(m_pFrame)); }

int CContentPage::OnBackRequest() {
  if (m_pPageManager) m_pPageManager->GoBack(0);
  return EResult_Handled;
}

int CContentPage::OnLeftSoftKey(CWidget*, const tagCommandEvent&) {
  if (m_pPageManager) m_pPageManager->GoBack(0);
  return EResult_Handled;
}

// ------------------------------------------------------------------------------------------------
// Sub-view page

CSubViewPage::~CSubViewPage() {
  // The hosted view is freed here, ahead of the title bar, which the CTitledPage destructor
  // deletes afterwards.
  delete m_pSubView;
  m_pSubView = nullptr;
}

int CSubViewPage::SetFocus(int flag) {
  if (m_pSubView) m_pSubView->SetFocus(flag);
  return CContentPage::SetFocus(flag);
}

void* CSubViewPage::HookA() { return m_pSubView ? m_pSubView->HookA() : this; }

int CSubViewPage::HookC() {
  if (m_pSubView) m_pSubView->HookC();
  return EResult_Handled;
}

void* CSubViewPage::HookD() { return m_pSubView ? m_pSubView->HookD() : this; }

void CSubViewPage::DetachInnerView(intptr_t) {
  if (m_pSubView) m_pSubView->GetPageEvents()->OnPageHide();
}

void CSubViewPage::AttachInnerView(intptr_t argument) {
  if (m_pSubView) m_pSubView->GetPageEvents()->OnPageShow(argument, m_pSubView);
}

void CSubViewPage::OnReturnHook(intptr_t value) {
  if (m_pSubView) m_pSubView->GetPageEvents()->OnPageReturn(nullptr, value);
}

int CSubViewPage::OnPenEvent(int action, int x, int y) {
  // The base result is ignored: the page reports every pen event as handled, whether or not a
  // child took it.
  CPageBase::OnPenEvent(action, x, y);
  return EResult_Handled;
}

void CSubViewPage::OnDraw() {
  CTitledPage::OnDraw();
  if (m_pSubView) m_pSubView->OnDraw();
}

void CSubViewPage::CreateSubView() {
  if (!m_pSubView) return;
  // The skin is loaded first so that the position and size set below win over any the skin gives.
  m_pSubView->LoadSkin(m_pFrame);
  int top = m_nY, bottom = m_nY + m_nHeight;
  if (m_pTitleBar) {
    // Layout settles the bar before its bottom edge is read. With a title bar ending at 30 and a
    // navigation bar starting at 440, the view gets a height of 439 - 30 = 409.
    m_pTitleBar->Layout(0, 0);
    top = m_pTitleBar->GetBottom();
  }
  if (m_pNaviBar) bottom = m_pNaviBar->GetTop() - 1;
  m_pSubView->SetPosition(m_nX, top);
  m_pSubView->SetSize(m_nWidth, bottom - top);
  AddChild(m_pSubView, 30, 30, 30, 1, 1);
}

void CSubViewPage::DrawSubViewBackground() {
  if (m_pSubView) m_pSubView->DrawBackground();
}
