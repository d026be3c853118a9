// The framework's own start page: background, title bar and title from the skin section "StartPage".
#include "ui/framework/placeholder_page.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/root_view.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Builds and draws a complete page from the skin. LoadSkin reads the colours, bar rectangles,
// pictures and title font, and OnDraw uses only what was stored, painting from back to front so
// that child widgets end on top. CreatePlaceholderPage joins the two steps of construction and
// LoadSkin; until LoadSkin has run, the pictures and the font are null and both rectangles empty.
// The background picture is chosen by exact screen size, with a general one for other sizes.
const char16_t* BackgroundImageFor(int width, int height) {
  if ((width == 240 && height == 400) || (width == 480 && height == 720)) return u"\\background1.png";
  if (width == 480 && height == 800) return u"\\background2.png";
  return u"\\background.png";
}

// The colours given here are usable without a skin. The empty m_navi keeps OnDraw from drawing the
// bottom strip until LoadSkin finds its element.
CPlaceholderPage::CPlaceholderPage(CPageManager* manager)
    : CPageBase(manager), m_pBackground(nullptr), m_pSpinner(nullptr), m_apTabs{}, m_navi{0, 0, 0, 0}, m_pTitleFont(nullptr), m_title{0, 0, 0, 0},
      m_nBackColor(0xE8F0F8), m_nTitleColor(0x2F5F9F), m_nTitleTextColor(0xFFFFFF) {}

CPlaceholderPage::~CPlaceholderPage() { ReleaseCachedFont(m_pTitleFont); }

void CPlaceholderPage::LoadSkin(CAppFrame* frame) {
  CreateFromSkin(frame, u"StartPage", 0);
  CSkinBase* skin = frame ? frame->GetSkin() : nullptr;
  int w = frame ? frame->GetScreenWidth() : 0, h = frame ? frame->GetScreenHeight() : 0;
  // This bar across the top stands when the skin has no "TitleTab" element.
  m_title = tagUiRect{0, 0, w, UiMetrics().m_nLen30};
  if (skin && skin->SelectSection(u"StartPage")) {
    // Fill colours are 0x00RRGGBB (filled boxes), the text colour 0x00BBGGRR (text drawing).
    skin->GetColor(u"BgClr", &m_nBackColor);
    skin->GetColor(u"TitleClr", &m_nTitleColor);
    skin->GetColor(u"TitleTextClr", &m_nTitleTextColor);
    if (skin->SelectElement(u"TitleTab")) {
      int x = 0, y = 0, cx = w, cy = m_title.bottom;
      skin->GetInt(u"x", &x);
      skin->GetInt(u"y", &y);
      skin->GetInt(u"cx", &cx);
      skin->GetInt(u"cy", &cy);
      m_title = tagUiRect{x, y, x + cx, y + cy};
    }
  }
  // The bottom navigation strip of the main screens, from "CommonCtrls" -> "NaviTab".
  if (skin && skin->SelectSection(u"CommonCtrls") && skin->SelectElement(u"NaviTab")) {
    // Preset to a full-width strip at the bottom edge: with a screen height of 400 and m_nLen40 at
    // 40, y is 360 and the bottom 400.
    int x = 0, y = h - UiMetrics().m_nLen40, cx = w, cy = UiMetrics().m_nLen40;
    skin->GetInt(u"x", &x);
    skin->GetInt(u"y", &y);
    skin->GetInt(u"cx", &cx);
    skin->GetInt(u"cy", &cy);
    m_navi = tagUiRect{x, y, x + cx, y + cy};
  }
  if (frame) {
    static const char16_t* const kTabs[5] = {u"\\Control\\BottomTapSel1.png", u"\\Control\\BottomTapSel2.png",
                                             u"\\Control\\BottomTapSel3.png", u"\\Control\\BottomTapSel4.png",
                                             u"\\Control\\BottomTapSelMore.png"};
    for (int i = 0; i < 5; ++i) m_apTabs[i] = frame->LoadImage(kTabs[i]);
    m_pBackground = frame->LoadImage(BackgroundImageFor(w, h));
    m_pSpinner = frame->LoadImage(u"\\waiting\\waiting1.png");
  }
  // The destructor gives this font back once, so LoadSkin should run once for each page.
  m_pTitleFont = GetCachedFont(UiMetrics().m_nFontLarge, 1, 0, nullptr);
}

void CPlaceholderPage::OnDraw() {
  COrvoGfxEngine* e = m_pEngine;
  if (!e) return;
  // The plain fill comes first, so the page has a background even when the picture did not load or
  // does not cover it.
  e->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, m_nBackColor);
  if (m_pBackground && m_pBackground->Width() > 0) e->DrawTransImage(m_nX, m_nY, m_pBackground, 0);
  e->DrawFillRect(m_title.left, m_title.top, m_title.right, m_title.bottom, m_nTitleColor);
  const char16_t* title = GetTitle().m_pText ? GetTitle().m_pText : u"掌上书苑";
  int tw = UiTextWidth(m_pTitleFont, title), th = UiFontHeight(m_pTitleFont);
  // Halving the sum of the edges centres the text in a bar that need not start at 0: edges 20 and
  // 220 with a text 100 wide give x 70, which leaves 50 on both sides.
  UiDrawString(e, (m_title.left + m_title.right - tw) / 2, (m_title.top + m_title.bottom - th) / 2, m_nTitleTextColor,
               m_pTitleFont, title);
  if (m_navi.right > m_navi.left) {
    e->DrawFillRect(m_navi.left, m_navi.top, m_navi.right, m_navi.bottom, m_nTitleColor);
    // Whole-number division: a strip 243 wide gives slots of 48, and the 3 pixels left over stay
    // empty at the right end.
    int slot = (m_navi.right - m_navi.left) / 5;
    for (int i = 0; i < 5; ++i) {
      COrvoImage* tab = m_apTabs[i];
      // A picture that is missing leaves its slot empty; the others keep their places, since the
      // position comes from i.
      if (!tab || tab->Width() <= 0) continue;
      // For slot 2 of width 48 in a strip starting at 0, a picture 32 wide goes to 96 + 8 = 104.
      e->DrawTransImage(m_navi.left + i * slot + (slot - tab->Width()) / 2,
                        m_navi.top + (m_navi.bottom - m_navi.top - tab->Height()) / 2, tab, 0);
    }
  }
  // The top edge of the picture, not its middle, is at two thirds of the height: 266 for a page
  // 400 high.
  if (m_pSpinner && m_pSpinner->Width() > 0)
    e->DrawTransImage((m_nWidth - m_pSpinner->Width()) / 2, m_nY + m_nHeight * 2 / 3, m_pSpinner, 0);
  CPageBase::OnDraw();
}

int CPlaceholderPage::OnKey(int, int) { return 0; }

int CPlaceholderPage::OnKeyEvent(int key, int action, int extra) {
  // Acts on the release only; the press falls through to the base class, which answers 0. The
  // second 0 given to Quit is keepRunning, without which Quit closes the frame.
  if (key == EUiKey_Back && action == EKeyAction_Release && m_pPageManager) {
    m_pPageManager->Quit(0, 0);
    return EResult_Handled;
  }
  return CPageBase::OnKeyEvent(key, action, extra);
}

// The root view serves as the page's manager. A null result tells MakePage that no page could be
// made.
CContainerWidget* CreatePlaceholderPage(CAppFrame* frame, CRootView* rootView, int) {
  CPlaceholderPage* page = new (std::nothrow) CPlaceholderPage(rootView);
  if (!page) return nullptr;
  page->LoadSkin(frame);
  return page;
}
