// The block content page: title bar (back, caption, refresh) over a block content view in its
// block-content mode, filled from the block reply the opening page hands over.
#include "pages/catalog/frames/block_content_page.h"

#include <new>

#include "pages/catalog/catalog_records.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/titled_page.h"
#include "ui/framework/ui_metrics.h"

// Frames a block content view with a title bar and serves three kinds of page, told apart by the
// mode fixed at construction. LoadSkin builds the bar and the view and has to run before
// OnPageShow, which takes captions, ids and a reply from the opening page's request and passes
// them on to the view. Pen events are split at the title rectangle: the page handles those inside
// it and gives the others to the view. The right key refreshes the view, or orders a package while
// OnSubscriptionState has reported that one can be ordered.
CBlockContentPage::CBlockContentPage(CPageManager* manager, int mode)
    : CPageBase(manager), m_pBar(nullptr), m_pView(nullptr), m_title{0, 0, 0, 0}, m_pFont(nullptr), m_nPressed(0), m_nMode(mode),
      m_bOrderable(0) {
  SetPlaceholderOff(1);
}

CBlockContentPage::~CBlockContentPage() {
  // The view was added as a child, so it is taken out before it is deleted; the base class,
  // destroyed later, then holds no pointer to it. The bar was not added as a child and needs no
  // such step.
  if (m_pView) {
    RemoveChild(m_pView);
    delete m_pView;
  }
  delete m_pBar;
  ReleaseCachedFont(m_pFont);
}

CContainerWidget* CreateBlockContentPage(CAppFrame* frame, CRootView* rootView, int) {
  CBlockContentPage* page = new (std::nothrow) CBlockContentPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  // LoadSkin returns nothing, so a missing view is the sign that it failed. A missing bar is no
  // failure, because OnDraw can paint the title itself.
  if (!page->GetView()) {
    delete page;
    return nullptr;
  }
  return page;
}

CContainerWidget* CreateCatalogInfoPage(CAppFrame* frame, CRootView* rootView, int) {
  CBlockContentPage* page = new (std::nothrow) CBlockContentPage(rootView, EViewMode_CatalogInfo);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  if (!page->GetView()) {
    delete page;
    return nullptr;
  }
  return page;
}

CContainerWidget* CreateBookRecommendPage(CAppFrame* frame, CRootView* rootView, int) {
  CBlockContentPage* page = new (std::nothrow) CBlockContentPage(rootView, EViewMode_Recommend);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  if (!page->GetView()) {
    delete page;
    return nullptr;
  }
  return page;
}

void CBlockContentPage::LoadSkin(CAppFrame* frame) {
  const int w = frame ? frame->GetScreenWidth() : 0, h = frame ? frame->GetScreenHeight() : 0;
  m_title = PlaceFullScreenFromSkin(frame, u"BlockContent");
  m_pFont = GetCachedFont(BlockMetrics().fontB, 0, 0, nullptr);
  // The same bar as the other content pages: the skin's picture and text colours.
  CSkinBase* skin = frame ? frame->GetSkin() : nullptr;
  // The bar is created only if the skin has this section. Otherwise m_pBar stays null, which
  // UpdateTitleBar, OnDraw and OnPenEvent all allow for.
  if (skin && skin->SelectSection(u"BlockContent")) m_pBar = CreateTitleBar(frame, u"TitleTab");
  if (m_pBar) {
    m_pBar->SetPosition(m_title.left, m_title.top);
    m_pBar->SetSize(m_title.right - m_title.left, m_title.bottom - m_title.top);
    UpdateTitleBar();
  }
  m_pView = CreateBlockContentView(frame, m_pPageManager, 1, m_nMode);
  if (!m_pView) return;
  // The view fills what the title leaves: on a screen 320 high with the title ending at 30, it is
  // 290 high and starts at 30.
  m_pView->SetSize(w, h - m_title.bottom);
  m_pView->SetPosition(0, m_title.bottom);
  m_pView->CreateList();
  // Makes this page the view's owner, the link by which OnCatalogChosen and OnSubscriptionState
  // are reached.
  if (m_nMode == EViewMode_CatalogInfo) m_pView->SetOwner(this);
  AddChild(m_pView, 0, 10, 60, 1, 0);
}

void CBlockContentPage::UpdateTitleBar() {
  if (!m_pBar) return;
  // A zone without text counts as equal to an empty string, so an empty caption does not cause all
  // texts to be set again at each draw.
  auto same = [this](int zone, const std::u16string& text) {
    const char16_t* shown = m_pBar->GetZoneText(zone);
    return shown ? text == shown : text.empty();
  };
  // Setting a text clears the pressed look of the back button: only changed texts are set.
  if (same(-2, m_back) && same(0, m_caption) && same(-1, RightText())) return;
  m_pBar->SetZoneText(m_back.c_str(), -2);
  m_pBar->SetZoneText(m_caption.c_str(), 0);
  m_pBar->SetZoneText(RightText(), -1);
}

// The left third of the title: with a title from 0 to 240, the back area ends at 80.
tagUiRect CBlockContentPage::BackRect() const {
  return tagUiRect{m_title.left, m_title.top, m_title.left + (m_title.right - m_title.left) / 3, m_title.bottom};
}

// The right fifth of the title: with a title from 0 to 240, the area starts at 240 - 48 = 192.
tagUiRect CBlockContentPage::RightRect() const {
  return tagUiRect{m_title.right - (m_title.right - m_title.left) / 5, m_title.top, m_title.right, m_title.bottom};
}

void CBlockContentPage::OnPageShow(intptr_t argument, CContainerWidget*) {
  // The back button names the page below (page 31: the page under it, the reader's opener).
  CContainerWidget* below = GetPrevPage();
  if (m_nMode == EViewMode_Recommend && below) below = below->GetPrevPage();
  std::u16string belowTitle =
      below && below->GetTitle().m_pText && below->GetTitle().m_pText[0] ? below->GetTitle().m_pText : u"返回";
  // At most 47 characters of the title are taken, so the text with its two signs has no more than
  // 49.
  m_back = u"<<" + belowTitle.substr(0, 47);
  // The order offer is dropped before the view gets a reply, so a state reported during parsing is
  // not wiped out afterwards.
  m_bOrderable = 0;
  auto* r = reinterpret_cast<const tagBlockPageRequest*>(argument);
  if (m_nMode == EViewMode_Recommend) {
    // A record without a reply is left alone.
    if (!r || !r->data || r->length <= 0 || !m_pView) return;
    m_caption = r->caption ? r->caption : u"";
    if (r->caption) GetTitle().Assign(r->caption, -1);
    m_pView->SetContentId(r->key);
    m_pView->SetCatalogId(r->catalogId);
    m_pView->SetChannelKind(r->value ? r->value : 1);
    m_pView->ParseAndShow(nullptr, r->data, r->length, r->file, 1);
    return;
  }
  if (!r || !m_pView) return;
  if (r->caption) GetTitle().Assign(r->caption, -1);
  m_caption = r->caption ? r->caption : u"";
  // A value of 0 in the request stands for kind 1. The kind, ids and title are set before
  // ParseAndShow so that they are in place while the reply is read.
  m_pView->SetChannelKind(r->value ? r->value : 1);
  m_pView->SetCatalogId(r->catalogId);
  m_pView->SetTitle(r->caption);
  if (m_nMode == EViewMode_CatalogInfo) {
    // The catalogue's own reply: its pictures are kept beside it.
    if (r->data && r->length > 0) m_pView->ParseAndShow(nullptr, r->data, r->length, r->file, 0);
    return;
  }
  m_pView->SetBlockId(r->blockId);
  if (r->data && r->length > 0) m_pView->ParseAndShow(nullptr, r->data, r->length, r->file, 0);
}

void CBlockContentPage::OnPageHide() {
  if (m_pView) m_pView->OnPageHide();
}

void CBlockContentPage::OnPageReturn(CContainerWidget* closedPage, intptr_t argument) {
  if (m_pView) m_pView->OnPageReturn(closedPage, argument);
}

void CBlockContentPage::OnDraw() {
  COrvoGfxEngine* e = m_pEngine;
  if (!e) return;
  // The background goes first, then the children, then the bar, so each later layer lies over the
  // earlier ones.
  e->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, 0xF7F9FC);
  CPageBase::OnDraw();
  if (m_pBar) {
    // Texts are compared at each draw, which is how a change of m_bOrderable reaches the right
    // key's label without a call of its own.
    UpdateTitleBar();
    m_pBar->OnDraw();
    return;
  }
  e->DrawFillRect(m_title.left, m_title.top, m_title.right, m_title.bottom, GetPaletteColor(162));
  int fh = UiFontHeight(m_pFont);
  int ty = m_title.top + (m_title.bottom - m_title.top - fh) / 2;
  int pad = BlockMetrics().gap;
  // The back text is shortened to the back area less the gap, so that a long title does not run
  // into the caption.
  const char16_t* back = COrvoGfxEngine::EllipsisString(m_back.c_str(), static_cast<int>(m_back.size()), m_pFont,
                                                        BackRect().right - BackRect().left - pad);
  UiDrawString(e, m_title.left + pad, ty, GetPaletteColor(m_nPressed == 1 ? 164 : 163), m_pFont, back);
  int tw = UiTextWidth(m_pFont, m_caption.c_str());
  UiDrawString(e, (m_title.left + m_title.right - tw) / 2, ty, GetPaletteColor(34), m_pFont, m_caption.c_str());
  int rw = UiTextWidth(m_pFont, RightText());
  UiDrawString(e, m_title.right - rw - pad, ty, GetPaletteColor(m_nPressed == 2 ? 164 : 163), m_pFont, RightText());
}

void CBlockContentPage::OnRightKey() {
  if (!m_pView) return;
  if (m_nMode == EViewMode_CatalogInfo && m_bOrderable) {
    m_pView->SubscribeBookPackage(nullptr, nullptr);
    return;
  }
  m_pView->Refresh(m_nMode == EViewMode_CatalogInfo ? RT_GET_CATALOG_INFO
                   : m_nMode == EViewMode_Recommend ? RT_GET_BOOK_RECOMMEND_INFO
                                                    : RT_GET_BLOCK_CONTENT);
}

void CBlockContentPage::OnCatalogChosen(const char16_t*, const char16_t*, int, int refresh) {
  if (refresh && m_pView) m_pView->Refresh(RT_GET_CATALOG_INFO);
}

void CBlockContentPage::OnSubscriptionState(int state) { m_bOrderable = state ? 1 : 0; }

int CBlockContentPage::OnKey(int, int) { return 0; }

int CBlockContentPage::OnKeyEvent(int key, int action, int extra) {
  if (key == EUiKey_Back && action == EKeyAction_Release && m_pPageManager) {
    m_pPageManager->GoBack(0);
    return EResult_Handled;
  }
  return CPageBase::OnKeyEvent(key, action, extra);
}

int CBlockContentPage::OnPenEvent(int action, int x, int y) {
  tagUiPoint p{x, y};
  // Events inside the title end here even when they hit neither button, so the view does not see
  // them.
  if (PointInRect(0, p, m_title)) {
    if (m_pBar) m_pBar->OnPen(action, x, y);
    int zone = PointInRect(0, p, BackRect()) ? 1 : PointInRect(0, p, RightRect()) ? 2 : 0;
    if (action == EPenAction_Down) m_nPressed = zone;
    if (action == EPenAction_Up) {
      int pressed = m_nPressed;
      // Cleared before the action runs, because GoBack may end the page and no member is touched
      // after it.
      m_nPressed = 0;
      // A press counts only if the pen went down and came up in the same area: down on back and up
      // on refresh does nothing.
      if (zone && zone == pressed) {
        if (zone == 1 && m_pPageManager) m_pPageManager->GoBack(0);
        else if (zone == 2) OnRightKey();
      }
    }
    return EResult_Handled;
  }
  return m_pView ? m_pView->OnPenEvent(action, x, y) : 0;
}
