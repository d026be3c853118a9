// The bottom navigation bar with its main menu and docking, and the sliding title strip.
#include "ui/controls/navi_bars.h"

#include <cstdlib>
#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

int ImageW(const COrvoImage* image) { return image ? image->m_nWidth : 0; }
int ImageH(const COrvoImage* image) { return image ? image->m_nHeight : 0; }
int BarHeight() { return UiMetrics().m_nLen5a + UiMetrics().m_nLen20a; }
// Missing text becomes an empty string, so callers can measure it and read label[0] without a null
// check.
const char16_t* TextOf(const CWideString* s) { return s && s->m_pText ? s->m_pText : u""; }

}  // namespace

// ---- CBottomTabBar ----------------------------------------------------------------------------------

CBottomTabBar::CBottomTabBar() : m_nDockedSection(0), m_nLastTab(0), m_nLastPage(0) {
  // The same slot SwapSlot gives for five tabs, 5 - 2 = 3; OnTap compares the selection with it.
  m_nMoreSlot = 3;
  m_nCurSel = 0;
}

CBottomTabBar::~CBottomTabBar() {}

CBottomTabBar* CreateBottomTabBar(CAppFrame* frame, const char16_t* element) {
  CBottomTabBar* bar = new (std::nothrow) CBottomTabBar();
  if (!bar) return nullptr;
  bar->Create(frame, element);
  // A top of 0 is read as "not placed". The tab rectangles hold absolute coordinates from Create,
  // so the move has to be followed by a new Layout and by placing the menu again.
  if (frame && bar->GetTop() == 0) {
    // Without its skin element the bar lies along the bottom of the screen, its menu above it.
    bar->SetPosition(0, frame->GetScreenHeight() - bar->GetHeight());
    bar->Layout(0, 1);
    if (CMainMenuPopup* menu = bar->GetMainMenu()) menu->PlaceMainMenu(0, bar->GetTop());
  }
  return bar;
}

// The base creation runs first because it sets up the tab count corrected below. The menu is
// created hidden and reports to this bar, so its choices arrive in OnMainMenuChoice.
int CBottomTabBar::Create(CAppFrame* frame, const char16_t* element) {
  CTopTabBar::Create(frame, element);
  // Five tabs fit side by side: a smaller tab count (a skin without "TabCount") would turn the fifth
  // tab into an overflow insertion and scramble the keys.
  if (m_nTabCount < TAB_COUNT) m_nTabCount = TAB_COUNT;
  CMainMenuPopup* menu = CreateMainMenuPopup(frame);
  m_pMenu = menu;
  if (menu) {
    menu->CWidget::SetVisible(0);
    // The docked section is kept out of the menu while it has a tab on the bar; Dock keeps this
    // rule when the section changes.
    if (CMainMenuSection* s = menu->GetSection(m_nDockedSection)) s->SetHidden(1);
    menu->SetChoiceListener(this);
  }
  static const char16_t* const kIcons[TAB_COUNT] = {
      u"\\Control\\BottomTapSel1.png", u"\\Control\\BottomTapSel2.png", u"\\Control\\BottomTapSel3.png",
      u"\\Control\\BottomTapSel4.png", u"\\Control\\BottomTapSelMore.png"};
  static const int kKeys[TAB_COUNT] = {EBottomTab_Book, EBottomTab_Comic, EBottomTab_Magazine, EBottomTab_Shelf, 0};
  for (int i = 0; i < TAB_COUNT; ++i) {
    COrvoImage* icon = frame ? frame->LoadImage(kIcons[i]) : nullptr;
    AddItem(nullptr, nullptr, kKeys[i], i == TAB_COUNT - 1 ? 1 : 0, icon, icon);
  }
  // A larger count from the skin is brought down to five here, so the "more" tab is the last one
  // drawn and SwapSlot is the tab before it.
  m_nTabCount = TAB_COUNT;
  Layout(0, 1);
  // The menu opens above the bar, its bottom edge on the bar's top.
  const int sh = frame ? frame->GetScreenHeight() : UiMetrics().m_nScreenHeight;
  if (menu) menu->PlaceMainMenu(0, sh - m_nHeight);
  return 1;
}

// Tabs share the width by whole pixels: 322 over five tabs gives a step of 64 and leaves 2 pixels
// free at the right. The size defaults to the screen width and BarHeight only when either side is
// still 0. The early return on n also keeps the division from a zero divisor.
void CBottomTabBar::Layout(int, int) {
  const int count = m_items.m_nCount;
  const int n = count < m_nTabCount ? count : m_nTabCount;
  if (n <= 0) return;
  if (m_nWidth == 0 || m_nHeight == 0) {
    m_nWidth = m_pFrame ? m_pFrame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
    m_nHeight = BarHeight();
  }
  const int step = m_nWidth / n;
  for (int i = 0; i < n; ++i) {
    tagTabItem* it = GetItem(i);
    it->left = m_nX + i * step;
    it->top = m_nY;
    it->right = m_nX + (i + 1) * step;
    it->bottom = m_nY + m_nHeight;
  }
}

// Just one tab looks selected at a time: the current one while the menu is closed, the "more" tab
// while it is open. The menu is painted from inside the loop at the "more" tab, which comes last,
// so it lands on top of the other tabs.
void CBottomTabBar::OnDraw() {
  if (!m_pEngine) return;
  m_pArrowImage = nullptr;
  const int count = m_items.m_nCount;
  const int n = count < m_nTabCount ? count : m_nTabCount;
  const int fh = UiFontHeight(m_pFont);
  const bool menuShown = m_pMenu && m_pMenu->IsVisible();
  for (int i = 0; i < n; ++i) {
    tagTabItem* it = GetItem(i);
    const int w = it->right - it->left, h = it->bottom - it->top;
    if (m_pNormalImage) m_pEngine->DrawClipImage(it->left, it->top, m_pNormalImage, 0, 0, w, h, 0);
    const char16_t* label = TextOf(it->pText);
    const int tw = UiTextWidth(m_pFont, label);
    const int labelX = m_pNormalImage ? it->left + (w - tw) / 2 : (UiMetrics().m_nLen40 - tw) / 2;
    const int labelY = m_pNormalImage ? it->top + (ImageH(m_pNormalImage) - fh) / 2 : (BarHeight() - fh) / 2;
    auto icon = [&](COrvoImage* image) {
      // Icons are centred in their tab: a 40-pixel image in a 64-pixel tab starts 12 pixels in.
      if (image) m_pEngine->DrawTransImage(it->left + (w - ImageW(image)) / 2, it->top + (h - ImageH(image)) / 2, image, 0);
    };
    auto text = [&](int colour) {
      if (label[0] && m_pFont)
        m_pEngine->DrawString(labelX, labelY, GetPaletteColor(colour), m_pFont->GetFontHandle(), label, -1);
    };
    if (m_bOverflow && i == m_nTabCount - 1) {
      if (!menuShown) {
        icon(it->pNormalImage);
      } else {
        if (m_pSelectedImage) m_pEngine->DrawClipImage(it->left, it->top, m_pSelectedImage, 0, 0, w, h, 0);
        icon(it->pSelectedImage);
        m_pMenu->Paint();
      }
      text(m_nTextColor);
    } else if (i == m_nCurSel && !menuShown) {
      DrawSelectedItem(it, labelX, labelY);
      icon(it->pSelectedImage);
    } else {
      icon(it->pNormalImage);
      text(m_nTextColor);
    }
  }
}

// The page and tab are narrowed to 16 bits for the event, so both must fit in that range. Without
// a listener nothing is sent.
void CBottomTabBar::Notify(int first, int second, intptr_t value) {
  if (!m_pCmdListener) return;
  tagCommandEvent e{0, static_cast<int16_t>(first), static_cast<int16_t>(second), value, 1};
  m_pCmdListener->OnCommandEvent(this, e);
}

int CBottomTabBar::OnTap(int x, int y) {
  const bool menuShown = m_pMenu && m_pMenu->IsVisible();
  // A tap off the bar goes on to HitSelect only while the menu is open; otherwise it is left to
  // others.
  if (!HitTest(tagUiPoint{x, y}) && !menuShown) return 0;
  const int r = HitSelect(EPenAction_Up, x, y);
  if (r == 1) {
    Notify(-100, -100, 0);
    return EResult_Handled;
  }
  if (r != EResult_Handled || !m_pCmdListener) return 0;
  const int n = m_items.m_nCount < m_nTabCount ? m_items.m_nCount : m_nTabCount;
  // An ordinary tab reports its own key, unless the last page is -1, which is kept. The swappable
  // tab then overrides this with the page of its docked section, since what it stands for changes
  // with each Dock.
  if (m_nCurSel >= 0 && m_nCurSel < n && m_nLastPage != -1) m_nLastPage = GetItem(m_nCurSel)->key;
  if (m_nCurSel == m_nMoreSlot) {
    CMainMenuPopup* menu = GetMainMenu();
    if (CMainMenuSection* s = menu ? menu->GetSection(m_nDockedSection) : nullptr) m_nLastPage = s->GetPageId();
  }
  Notify(m_nLastPage, m_nLastTab, 0);
  return EResult_Handled;
}

// A section index the menu doesn't know changes nothing. The menu is laid out again only after
// both hidden flags are set, so it closes the gap of the new section and makes room for the old
// one.
void CBottomTabBar::Dock(int section) {
  CMainMenuPopup* menu = GetMainMenu();
  CMainMenuSection* s = menu ? menu->GetSection(section) : nullptr;
  if (!s) return;
  SetItem(SwapSlot(), nullptr, nullptr, 0, s->GetDockIcon(), s->GetDockIconSelected());
  // The old section is shown before the new one is hidden. If both are the same section it ends up
  // hidden, as it should; the other order would put it back in the menu while it is also on the
  // bar.
  if (CMainMenuSection* old = menu->GetSection(m_nDockedSection)) old->SetHidden(0);
  s->SetHidden(1);
  menu->RelayoutMainMenu();
  m_nDockedSection = section;
}

// The pair -1, -1 closes the menu and is passed on, but leaves the selection and the remembered
// page and tab alone. Page 4 and choices from the button row are remembered without docking a
// section. A set userFlag selects the swappable tab even when nothing was docked.
void CBottomTabBar::OnMainMenuChoice(int userFlag, int pageId, int tabIndex, tagMenuEntryParam* record,
                                     COrvoImage*, COrvoImage*) {
  CMainMenuPopup* menu = GetMainMenu();
  if (!(pageId == -1 && tabIndex == -1)) {
    if (pageId != 4 && pageId != -1 && menu && menu->GetSelectedIndex() != CMainMenuPopup::BUTTON_ROW)
      Dock(menu->GetSelectedIndex());
    if (userFlag) Select(SwapSlot());
    m_nPrevSel = tabIndex;
    m_nLastPage = pageId;
    m_nLastTab = tabIndex;
  }
  // The menu is closed before the listener hears of the choice, so a page change it starts doesn't
  // find the menu open.
  ShowMenu(0);
  Notify(pageId, tabIndex, reinterpret_cast<intptr_t>(record));
}

// Tabs on the bar are tried first. A key found only in the menu docks its section, then selects
// the swappable tab, which by then carries the new icons. A key found in neither place returns 0
// and changes nothing.
int CBottomTabBar::SelectByKey(int key) {
  // The "more" tab is not a page.
  const int n = m_items.m_nCount < m_nTabCount ? m_items.m_nCount : m_nTabCount;
  for (int i = 0; i < n; ++i) {
    if (m_bOverflow && i == m_nTabCount - 1) continue;
    if (GetItem(i)->key == key) {
      Select(i);
      return 1;
    }
  }
  CMainMenuPopup* menu = GetMainMenu();
  const int section = menu ? menu->FindSection(key) : -1;
  if (section < 0) return 0;
  Dock(section);
  Select(SwapSlot());
  return 1;
}

// ---- CLeftTabBar ------------------------------------------------------------------------------------

CLeftTabBar::CLeftTabBar()
    : m_nPenX(0), m_nPenY(0), m_pLeftArrow(nullptr), m_pRightArrow(nullptr), m_nHalfStep(0), m_nStep(0),
      m_nLeftArrowX(0), m_nLeftArrowY(0), m_nRightArrowX(0), m_nRightArrowY(0), m_bTitleAdded(0),
      m_bLeftArrowShown(0), m_bRightArrowShown(0) {}

CLeftTabBar::~CLeftTabBar() {}

CLeftTabBar* CreateLeftTabBar(CAppFrame* frame, const char16_t* element) {
  CLeftTabBar* bar = new (std::nothrow) CLeftTabBar();
  if (!bar) return nullptr;
  bar->Create(frame, element);
  return bar;
}

int CLeftTabBar::Create(CAppFrame* frame, const char16_t* element) {
  CTopTabBar::Create(frame, element);
  if (frame) {
    m_pLeftArrow = frame->LoadImage(u"\\realNew\\leftbutton.png");
    // The right arrow is the left one mirrored, which is why Layout measures only the left image
    // for both.
    m_pRightArrow = frame->LoadImageEx(u"\\realNew\\leftbutton.png", EImage_Mirror, 0, 0);
  }
  return 1;
}

tagTabItem* CLeftTabBar::AddItem(const char16_t* text, const char16_t* subText, int key, int flag,
                                 COrvoImage* normal, COrvoImage* selected) {
  // This calls CTabBar directly and skips the version in CTopTabBar, so the flag has to be stored
  // here. OnDraw paints a piece of the background behind items that have it set.
  tagTabItem* item = CTabBar::AddItem(text, subText, key, normal, selected);
  if (item) item->flag = flag;
  return item;
}

// Half a step is kept free at each end for the arrows. A width of 320 with four visible items
// gives a step of 320 / 5 = 64 and margins of 32, so the items fill 32 to 288. Items beyond the
// visible count are placed too and run past the right margin. Each call puts the row back to its
// unscrolled position.
void CLeftTabBar::Layout(int, int) {
  const int count = m_items.m_nCount;
  const int n = count < m_nTabCount ? count : m_nTabCount;
  if (n <= 0) return;
  if (m_nWidth == 0 || m_nHeight == 0) {
    m_nWidth = m_pFrame ? m_pFrame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
    m_nHeight = BarHeight();
  }
  m_nStep = m_nWidth / (n + 1);
  m_nHalfStep = m_nStep / 2;
  const int aw = ImageW(m_pLeftArrow), ah = ImageH(m_pLeftArrow);
  m_nLeftArrowY = m_nRightArrowY = m_nY + (m_nHeight - ah) / 2;
  m_nLeftArrowX = m_nX + (m_nHalfStep - aw) / 2;
  // With margins of 32 and an arrow 12 wide, the left arrow starts at 10 and the right one at 320
  // - 10 - 12 = 298.
  m_nRightArrowX = m_nX + m_nWidth - (m_nHalfStep - aw) / 2 - aw;
  for (int i = 0; i < count; ++i) {
    tagTabItem* it = GetItem(i);
    it->left = m_nX + m_nHalfStep + i * m_nStep;
    it->top = m_nY;
    it->right = m_nX + m_nHalfStep + (i + 1) * m_nStep;
    it->bottom = m_nY + m_nHeight;
  }
}

void CLeftTabBar::OnDraw() {
  if (!m_pEngine) return;
  m_bLeftArrowShown = m_bRightArrowShown = 0;
  const int l = m_nX, t = m_nY, r = m_nX + m_nWidth, b = m_nY + m_nHeight;
  if (m_pNormalImage) {
    COrvoImage* bg = m_pFrame ? m_pFrame->GetImageVariant(m_pNormalImage, EImage_Scale, m_nWidth, m_nHeight) : nullptr;
    m_pEngine->DrawTransImage(l, t, bg ? bg : m_pNormalImage, 0);
  }
  const int count = m_items.m_nCount;
  // An empty strip must leave here, since the arrow checks at the end read the first and the last
  // item.
  if (count == 0) return;
  const int fh = UiFontHeight(m_pFont);
  const int imageH = m_pNormalImage ? ImageH(m_pNormalImage) : m_nHeight;
  // The clip rectangle is shared by every drawing: the one in force before comes back afterwards.
  const SRECT savedClip = COrvoGfxEngine::Clip();
  // Labels are cut at the margins, so an item that has slid halfway out doesn't run under an
  // arrow.
  m_pEngine->PushAndSetClip(SRECT(l + m_nHalfStep, t, r - m_nHalfStep, b));
  for (int i = 0; i < count; ++i) {
    tagTabItem* it = GetItem(i);
    if (it->right <= l || it->left >= r) continue;
    const int w = it->right - it->left;
    const char16_t* label = TextOf(it->pText);
    const int labelX = it->left + (w - UiTextWidth(m_pFont, label)) / 2;
    const int labelY = it->top + (imageH - fh) / 2;
    if (i == m_nCurSel) {
      DrawSelectedItem(it, labelX, labelY);
      continue;
    }
    if (it->flag && m_pNormalImage)
      m_pEngine->DrawClipImage(it->left, it->top, m_pNormalImage, 0, 0, w, it->bottom - it->top, 0);
    if (m_pFont && label[0])
      m_pEngine->DrawString(labelX, labelY, GetPaletteColor(m_nTextColor), m_pFont->GetFontHandle(), label, -1);
  }
  COrvoGfxEngine::SetClipRect(savedClip, nullptr);
  // The arrows lie in the margins, outside the clip used for the labels, so they are drawn after
  // it is restored. Each shows only while an item reaches past its margin.
  if (GetItem(count - 1)->right > r - m_nHalfStep && m_pRightArrow) {
    m_pEngine->DrawTransImage(m_nRightArrowX, m_nRightArrowY, m_pRightArrow, 0);
    m_bRightArrowShown = 1;
  }
  if (GetItem(0)->left < l + m_nHalfStep && m_pLeftArrow) {
    m_pEngine->DrawTransImage(m_nLeftArrowX, m_nLeftArrowY, m_pLeftArrow, 0);
    m_bLeftArrowShown = 1;
  }
}

int CLeftTabBar::OnPenDown(int x, int y) {
  m_nPenX = x;
  m_nPenY = y;
  return EResult_Handled;
}

// Each move scrolls by the distance since the previous event, not since the press: positions 100,
// 110 and 105 give +10 and then -5.
int CLeftTabBar::OnPenMove(int x, int y) {
  const int dx = x - m_nPenX;
  m_nPenX = x;
  m_nPenY = y;
  return ScrollBy(dx, 0);
}

// The shift is cut so that the first item never passes the left margin and the last never leaves a
// gap at the right one. With a left margin at 32 and the first item at 0, a shift of 50 becomes
// 32. The right limit is applied last, so it wins if both can't hold.
int CLeftTabBar::ScrollBy(int dx, int) {
  const int count = m_items.m_nCount;
  if (count == 0) return 0;
  const tagTabItem* first = GetItem(0);
  const tagTabItem* last = GetItem(count - 1);
  if (first->left + dx > m_nX + m_nHalfStep) dx = m_nX + m_nHalfStep - first->left;
  if (last->right + dx < m_nX + m_nWidth - m_nHalfStep) dx = m_nX + m_nWidth - m_nHalfStep - last->right;
  for (int i = 0; i < count; ++i) {
    tagTabItem* it = GetItem(i);
    it->left += dx;
    it->right += dx;
  }
  return EResult_Handled;
}

int CLeftTabBar::OnPenUp(int, int) {
  // Snaps to whole items: an item boundary comes to rest at the left margin.
  if (m_items.m_nCount == 0 || m_nStep == 0) return 0;
  // The remainder has the sign of the offset. With a step of 64 and a margin of 32, a first item
  // at -58 gives -90 % 64 = -26, and the row moves 26 right to -32. At -78 the remainder is -46,
  // more than half a step, so it becomes 18 and the row moves left to -96.
  int r = (GetItem(0)->left - m_nHalfStep - m_nX) % m_nStep;
  if (std::abs(r) > m_nStep / 2) r = r > 0 ? m_nStep - r : r + m_nStep;
  ScrollBy(-r, 0);
  return 0;
}

// Only items that lie wholly between the margins can be picked. The right edge belongs to the next
// item, so a point on a boundary matches one item. Tapping the current item returns 0 and leaves
// the previous selection as it was.
int CLeftTabBar::HitSelect(int, int x, int y) {
  const int lo = m_nX + m_nHalfStep, hi = m_nX + m_nWidth - m_nHalfStep;
  for (int i = 0; i < m_items.m_nCount; ++i) {
    tagTabItem* it = GetItem(i);
    if (it->left < lo || it->right > hi) continue;
    if (x < it->left || x >= it->right || y < it->top || y > it->bottom) continue;
    if (i == m_nCurSel) return 0;
    m_nPrevSel = m_nCurSel;
    m_nCurSel = i;
    return EResult_Handled;
  }
  return 0;
}

// The chosen item is brought to the right margin as far as ScrollBy allows: with that margin at
// 288, an item ending at 416 moves the row by -128. For an early item the left limit stops the row
// at its start.
void CLeftTabBar::Select(int index) {
  CTabBar::Select(index);
  if (tagTabItem* it = GetItem(m_nCurSel)) ScrollBy(m_nX + m_nWidth - m_nHalfStep - it->right, 0);
}

// The first call inserts an item at the "more" slot, or at the end if the row is shorter; later
// calls rewrite that same item, so the row grows once. The flag is set only after the insertion
// worked, so a failed call can be repeated.
void CLeftTabBar::SetMoreSlotItem(int key, const char16_t* text, const char16_t* subText) {
  m_nPrevSel = m_nCurSel;
  if (!m_bTitleAdded) {
    tagTabItem* item = NewItem(text, subText, key);
    if (!item) return;
    item->flag = 1;
    const bool ok = m_nMoreSlot >= m_items.m_nCount ? m_items.Add(item) != 0 : m_items.InsertAt(item, m_nMoreSlot) != 0;
    if (!ok) {
      // The array did not take the item, so it is still owned here.
      FreeItem(item);
      return;
    }
    // The new item needs its rectangle before Select, which scrolls by it.
    Layout(0, 1);
    m_bTitleAdded = 1;
  } else {
    SetItem(m_nMoreSlot, text, subText, key, nullptr, nullptr);
  }
  Select(m_nMoreSlot);
}
