// The tab bar base (items, skin values, selection and notifications) and the top tab bar with its
// equal tabs, the overflow "more" tab and its command menu of hidden items.
#include "ui/controls/tab_bar.h"

#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Keeps a strip of labelled items, lays them out, draws them and reports selection changes to a
// command listener by item key. Layout writes each item's rectangle, and drawing and hit testing
// read it, so Layout has to run after the items change and before either of them. The top bar
// shares its width equally among the first m_nTabCount items. Once it overflows, its array holds
// the ordinary tabs, the "more" tab, a copy of the swappable tab's item and then the hidden items.
// A menu choice copies a hidden item into the swappable tab and selects that tab.
int RowHeight() { return UiMetrics().m_nLen5a + UiMetrics().m_nLen20a; }

// A null text stays null instead of becoming an empty string; the caller owns the result.
CWideString* NewText(const char16_t* text, int maxLen) {
  if (!text) return nullptr;
  return CWideString::CreateFrom(text, maxLen);
}

// Gives measuring and drawing a non-null pointer for items without text. The pointer is good only
// as long as the item keeps that text.
const char16_t* TextOf(const CWideString* s) { return s && s->m_pText ? s->m_pText : u""; }

// A tab picture wider than its slot is narrowed to the slot, so that both its ends show instead of
// its right end being cut off; a narrower one is drawn as it is.
COrvoImage* FitSlot(CAppFrame* frame, COrvoImage* image, int slotWidth) {
  if (!frame || !image || slotWidth <= 0 || image->m_nWidth <= slotWidth) return image;
  COrvoImage* fitted = frame->GetImageVariant(image, EImage_Scale, slotWidth, image->m_nHeight);
  return fitted ? fitted : image;
}

}  // namespace

// ---- CTabBar ----------------------------------------------------------------------------------------

CTabBar::CTabBar()
    : m_pNormalImage(nullptr), m_pSelectedImage(nullptr), m_pFont(nullptr), m_pBoldFont(nullptr), m_nScrollOffset(0),
      m_nCurSel(0), m_nFitCount(0), m_nFitRight(0), m_nPrevSel(0), m_nItemWidth(0), m_nItemHeight(0),
      m_bFrameSelection(0), m_nTextLen(2), m_nTextColor(0), m_nTextHiColor(0), m_pCmdListener(nullptr) {
  UiInitPtrArray(m_items, 5);
}

CTabBar::~CTabBar() {
  RemoveAllItems();
  // Both fonts are cache references of this bar.
  if (m_pFont) ReleaseCachedFont(m_pFont);
  if (m_pBoldFont) ReleaseCachedFont(m_pBoldFont);
}

// An item owns its two texts but not its pictures, which are left alone here.
void CTabBar::FreeItem(tagTabItem* item) {
  if (!item) return;
  delete item->pText;
  delete item->pSubText;
  delete item;
}

void CTabBar::RemoveAllItems() {
  // The array holds bare pointers, so the items have to be freed before it is emptied.
  for (int i = 0; i < m_items.m_nCount; ++i) FreeItem(static_cast<tagTabItem*>(m_items.m_ppData[i]));
  m_items.RemoveAll();
}

tagTabItem* CTabBar::NewItem(const char16_t* text, const char16_t* subText, int key) {
  tagTabItem* item = new (std::nothrow) tagTabItem{};
  if (!item) return nullptr;
  // The label is limited to m_nTextLen as it stands now, so a skin's TextLen affects only items
  // made or set after ApplySkin. The second text is passed without that limit.
  item->pText = NewText(text, m_nTextLen);
  item->pSubText = NewText(subText, -1);
  item->key = key;
  return item;
}

int CTabBar::ApplySkin(const char16_t* name, intptr_t value) {
  if (!CWidget::ApplySkin(name, value)) return 0;
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (!skin) return 1;
  char16_t path[SKIN_PATH_MAX];
  // A missing or empty path keeps the picture already set.
  if (skin->GetString(u"SelImg", path, SKIN_PATH_MAX) && path[0]) m_pSelectedImage = m_pFrame->LoadImage(path);
  if (skin->GetString(u"NSelImg", path, SKIN_PATH_MAX) && path[0]) m_pNormalImage = m_pFrame->LoadImage(path);
  int v = 0;
  // Both fonts are replaced together so that they share one height. The old references are given
  // back first, so applying a skin again does not pile them up.
  if (skin->GetInt(u"TextH", &v) && v > 0) {
    if (m_pFont) ReleaseCachedFont(m_pFont);
    if (m_pBoldFont) ReleaseCachedFont(m_pBoldFont);
    m_pFont = GetCachedFont(v, 0, 0, nullptr);
    m_pBoldFont = GetCachedFont(v, 1, 0, nullptr);
  }
  if (skin->GetInt(u"TextLen", &v)) m_nTextLen = v;
  if (skin->GetInt(u"ItemW", &v)) m_nItemWidth = v;
  if (skin->GetInt(u"ItemH", &v)) m_nItemHeight = v;
  uint32_t c = 0;
  if (skin->GetColor(u"TextClr", &c)) m_nTextColor = static_cast<int>(c);
  if (skin->GetColor(u"TextHiClr", &c)) m_nTextHiColor = static_cast<int>(c);
  return 1;
}

tagTabItem* CTabBar::AddItem(const char16_t* text, const char16_t* subText, int key, COrvoImage* normal,
                             COrvoImage* selected) {
  tagTabItem* item = NewItem(text, subText, key);
  if (!item) return nullptr;
  item->pNormalImage = normal;
  item->pSelectedImage = selected;
  // The pictures are set before the item joins the array, so the listener told below sees a
  // complete item. If the array cannot take it, it is freed and the caller gets null.
  if (!m_items.Add(item)) {
    FreeItem(item);
    return nullptr;
  }
  if (m_pCmdListener) {
    // The leading 1 tells an added item from the selection events of Send, which carry 0 there.
    tagCommandEvent e{1, 0, 0, 0, 0};
    m_pCmdListener->OnCommandEvent(this, e);
  }
  return item;
}

void CTabBar::InsertItem(int index, const char16_t* text, const char16_t* subText, int key, int flag, intptr_t value) {
  tagTabItem* item = NewItem(text, subText, key);
  if (!item) return;
  item->flag = flag;
  item->value = value;
  if (index < 0) index = 0;
  // Every item from the insertion point on gets a key one higher, which keeps keys that equal
  // positions in step. With keys 0, 1, 2, inserting key 1 at index 1 gives 0, 1, 2, 3.
  for (int i = index; i < m_items.m_nCount; ++i) ++GetItem(i)->key;
  bool ok = index >= m_items.m_nCount ? m_items.Add(item) != 0 : m_items.InsertAt(item, index) != 0;
  if (!ok) FreeItem(item);
}

void CTabBar::SetItem(int index, const char16_t* text, const char16_t* subText, int key, COrvoImage* normal,
                      COrvoImage* selected) {
  // The range test comes before GetItem, so -1 is refused here and does not mean the current item.
  if (index < 0 || index >= m_items.m_nCount) return;
  tagTabItem* item = GetItem(index);
  // The old texts go before the new ones are copied, so the arguments must not point into this
  // item's own texts. The rectangle, flag and value stay as they were.
  delete item->pText;
  delete item->pSubText;
  item->pText = NewText(text, m_nTextLen);
  item->pSubText = NewText(subText, -1);
  item->key = key;
  item->pNormalImage = normal;
  item->pSelectedImage = selected;
}

tagTabItem* CTabBar::GetItem(int index) const {
  // -1 stands for the current item; any other index outside the array gives null.
  if (index == -1) index = m_nCurSel;
  if (index < 0 || index >= m_items.m_nCount) return nullptr;
  return static_cast<tagTabItem*>(m_items.m_ppData[index]);
}

tagTabItem* CTabBar::FindItemByKey(int key) const {
  // The first match wins. This matters in an overflowing top bar, where the swappable tab and a
  // hidden item can carry the same key.
  for (int i = 0; i < m_items.m_nCount; ++i)
    if (GetItem(i)->key == key) return GetItem(i);
  return nullptr;
}

int CTabBar::KeyOf(int index) const {
  // Here -1 yields 0 and not the current item's key. A key of 0 is therefore indistinguishable
  // from a missing item.
  tagTabItem* item = (index >= 0 && index < m_items.m_nCount) ? GetItem(index) : nullptr;
  return item ? item->key : 0;
}

void CTabBar::Send(int first, int second, int userFlag) {
  if (!m_pCmdListener) return;
  // Keys travel as 16-bit values, so they must lie within -32768 to 32767 to arrive unchanged.
  tagCommandEvent e{0, static_cast<int16_t>(first), static_cast<int16_t>(second), 0, userFlag};
  m_pCmdListener->OnCommandEvent(this, e);
}

// Moves the selection without telling the listener and without touching m_nPrevSel; callers that
// need either do it themselves. An index below 1 selects the first item and scrolls back to the
// start, and one past the end selects the last.
void CTabBar::Select(int index) {
  const int count = m_items.m_nCount;
  if (count == 0) return;
  if (index < 1) {
    m_nCurSel = 0;
    m_nScrollOffset = 0;
    return;
  }
  if (index > count - 1) index = count - 1;
  m_nCurSel = index;
  // Keep the item in view for the base side-by-side layout.
  tagTabItem* item = GetItem(index);
  const int room = m_nWidth - 2 * GetEndMargin();
  // Scrolls just far enough to show the item. With m_nX 0, a width of 300 and no margin, an item
  // from 280 to 360 sets the offset to 60 and appears from 220 to 300.
  if (item->left - m_nScrollOffset < m_nX) m_nScrollOffset = item->left - m_nX;
  else if (item->right - m_nScrollOffset > m_nX + room) m_nScrollOffset = item->right - (m_nX + room);
}

int CTabBar::SelectByKey(int key) {
  for (int i = 0; i < m_items.m_nCount; ++i) {
    if (GetItem(i)->key == key) {
      Select(i);
      return 1;
    }
  }
  return 0;
}

void CTabBar::SelectNext() {
  const int count = m_items.m_nCount;
  if (count == 0) return;
  m_nPrevSel = m_nCurSel;
  // Wraps from the last item to the first. With a single item the listener is still told, with the
  // same key twice.
  m_nCurSel = m_nCurSel + 1 >= count ? 0 : m_nCurSel + 1;
  NotifySelection(0);
}

void CTabBar::SelectPrevious() {
  const int count = m_items.m_nCount;
  if (count == 0) return;
  m_nPrevSel = m_nCurSel;
  m_nCurSel = m_nCurSel - 1 < 0 ? count - 1 : m_nCurSel - 1;
  NotifySelection(0);
}

// Turns the two indexes into keys at the time of the call, so m_nPrevSel and m_nCurSel must both
// be set before it.
void CTabBar::NotifySelection(int userFlag) { Send(KeyOf(m_nPrevSel), KeyOf(m_nCurSel), userFlag); }

void CTabBar::SetMoreSlotItem(int, const char16_t*, const char16_t*) {}

void CTabBar::Layout(int, int) {
  // Side by side from the left, each as wide as its label (at least its background or ItemW).
  const int fh = UiFontHeight(m_pFont);
  const int minW = m_pNormalImage ? m_pNormalImage->m_nWidth : m_nItemWidth;
  int h = m_pNormalImage ? m_pNormalImage->m_nHeight : m_nItemHeight;
  if (fh > h) h = fh;
  int x = m_nX;
  m_nFitCount = 0;
  for (int i = 0; i < m_items.m_nCount; ++i) {
    tagTabItem* it = GetItem(i);
    int w = UiTextWidth(m_pFont, TextOf(it->pText));
    if (w < minW) w = minW;
    it->left = x;
    it->top = m_nY;
    it->right = x + w;
    it->bottom = m_nY + h;
    x += w;
    // Counts the leading items that fit whole and keeps the right edge of the last one. With a
    // width of 100, a minimum of 40 and labels of 30, 50 and 20, the items end at 40, 90 and 130,
    // so m_nFitCount is 2 and m_nFitRight 90.
    if (it->right <= m_nX + m_nWidth) {
      ++m_nFitCount;
      m_nFitRight = it->right;
    }
  }
}

void CTabBar::OnDraw() {
  if (!m_pEngine) return;
  for (int i = 0; i < m_items.m_nCount; ++i) {
    tagTabItem* it = GetItem(i);
    const int l = it->left - m_nScrollOffset;
    COrvoImage* bg = i == m_nCurSel ? m_pSelectedImage : m_pNormalImage;
    if (bg) m_pEngine->DrawTransImage(l, it->top, bg, 0);
    COrvoFont* f = i == m_nCurSel && m_pBoldFont ? m_pBoldFont : m_pFont;
    if (!f) continue;
    // Until the user has signed in, all labels use palette entry 2, the selected one included.
    const int colour = UiIsLoggedIn() ? (i == m_nCurSel ? m_nTextHiColor : m_nTextColor) : 2;
    m_pEngine->DrawString(l, it->top, GetPaletteColor(colour), f->GetFontHandle(), TextOf(it->pText), -1);
  }
}

int CTabBar::HitSelect(int, int x, int y) {
  for (int i = 0; i < m_items.m_nCount; ++i) {
    tagTabItem* it = GetItem(i);
    // Rectangles are stored unscrolled, so the offset is taken off here just as in OnDraw. The
    // right and bottom edges are excluded, which keeps neighbouring items from sharing a point.
    if (x >= it->left - m_nScrollOffset && x < it->right - m_nScrollOffset && y >= it->top && y < it->bottom) {
      if (i == m_nCurSel) return 0;
      m_nPrevSel = m_nCurSel;
      m_nCurSel = i;
      return EResult_Handled;
    }
  }
  return 0;
}

int CTabBar::OnPen(int action, int x, int y) {
  if (!HitTest(tagUiPoint{x, y})) return 0;
  if (action == EPenAction_Down) SetFocus(1);
  if (HitSelect(action, x, y) == EResult_Handled && action == EPenAction_Up) NotifySelection(1);
  return EResult_Handled;
}

// ---- CTopTabBar -------------------------------------------------------------------------------------

CTopTabBar::CTopTabBar() : m_bOverflow(0), m_nTabCount(4), m_pArrowImage(nullptr), m_pMenu(nullptr), m_nMoreSlot(2) {}

CTopTabBar::~CTopTabBar() { delete m_pMenu; }

int CTopTabBar::ApplySkin(const char16_t* name, intptr_t value) {
  if (!CTabBar::ApplySkin(name, value)) return 0;
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (!skin) return 1;
  char16_t path[SKIN_PATH_MAX];
  if (skin->GetString(u"ArrImg", path, SKIN_PATH_MAX) && path[0]) m_pArrowImage = m_pFrame->LoadImage(path);
  int v = 0;
  // A count of zero or less is ignored, because Layout divides the width by the number of tabs.
  if (skin->GetInt(u"TabCount", &v) && v > 0) m_nTabCount = v;
  return 1;
}

int CTopTabBar::Create(CAppFrame* frame, const char16_t* element) {
  CreateFromSkin(frame, element, 1);
  if (frame) {
    // The built-in pictures and font fill only what is still null after CreateFromSkin, so this
    // has to come after it.
    if (!m_pNormalImage) m_pNormalImage = frame->LoadImage(u"\\realNew\\TopTabUnsel.png");
    if (!m_pSelectedImage) m_pSelectedImage = frame->LoadImage(u"\\realNew\\TopTabSel.png");
  }
  if (!m_pFont) m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  SetCanFocus(1);
  return 1;
}

CTopTabBar* CreateTopTabBar(CAppFrame* frame, const char16_t* element) {
  CTopTabBar* bar = new (std::nothrow) CTopTabBar();
  if (!bar) return nullptr;
  bar->Create(frame, element);
  return bar;
}

tagTabItem* CTopTabBar::AddItem(const char16_t* text, const char16_t* subText, int key, int flag,
                                COrvoImage* normal, COrvoImage* selected) {
  tagTabItem* added = CTabBar::AddItem(text, subText, key, normal, selected);
  if (!added) return nullptr;
  // The exact comparison makes this run once, as the two insertions carry the count past it. With
  // four tabs and m_nMoreSlot 2, adding E to A B C D gives A B C, "more", C, D, E.
  if (m_items.m_nCount == m_nTabCount + 1) {
    // The first item that does not fit: the last visible tab becomes "more", followed by a copy of the
    // swappable tab's item so that it can be chosen back from the menu.
    tagTabItem* p = GetItem(m_nMoreSlot);
    CWideString* pText = p && p->pText ? CWideString::CreateFrom(p->pText->m_pText, -1) : nullptr;
    CWideString* pSub = p && p->pSubText ? CWideString::CreateFrom(p->pSubText->m_pText, -1) : nullptr;
    const int pKey = p ? p->key : 0;
    // Each insertion raises the keys behind it by one, so the items moved into the hidden part,
    // the new one included, end up with keys two higher than they were given.
    InsertItem(m_nTabCount - 1, u" ", nullptr, 0, 0, 0);
    InsertItem(m_nTabCount, pText ? pText->m_pText : nullptr, pSub ? pSub->m_pText : nullptr, pKey, 0, 0);
    delete pText;
    delete pSub;
    m_bOverflow = 1;
  } else if ((text && WcsCmp(text, u"更多") == 0) || flag) {
    // A caller that supplies its own "more" item, by its label or by the flag, only switches
    // overflow on; nothing is inserted.
    m_bOverflow = 1;
  }
  if (tagTabItem* last = GetItem(m_items.m_nCount - 1)) last->flag = 0;
  return added;
}

void CTopTabBar::Layout(int, int) {
  const int count = m_items.m_nCount;
  const int n = count < m_nTabCount ? count : m_nTabCount;
  if (n <= 0) return;
  // A bar that was given no size takes the full screen width and one row.
  if (m_nWidth == 0 || m_nHeight == 0) {
    m_nWidth = m_pFrame ? m_pFrame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
    m_nHeight = RowHeight();
  }
  // Whole-number division leaves any remainder unused at the right end: 322 over four tabs gives
  // 80 each and 2 left over.
  const int step = m_nWidth / n;
  for (int i = 0; i < n; ++i) {
    tagTabItem* it = GetItem(i);
    it->left = m_nX + i * step;
    it->top = m_nY;
    it->right = m_nX + (i + 1) * step;
    it->bottom = m_nY + m_nHeight;
  }
  if (m_bOverflow && m_nTabCount >= 1 && count >= m_nTabCount) {
    if (m_pFrame) m_pArrowImage = m_pFrame->LoadImage(u"\\realNew\\toparrow.png");
    if (!m_pMenu) m_pMenu = CreateCommandMenu(m_pFrame, this, 0, 0);
    if (m_pMenu) {
      tagTabItem* more = GetItem(m_nTabCount - 1);
      m_pMenu->CWidget::SetVisible(0);
      m_pMenu->SetPosition(more->left, more->bottom);
      // One row for each hidden item except the one already shown on the swappable tab: 7 items
      // and 4 tabs give 2 rows. FillMenu sets the size again from the real entries.
      m_pMenu->SetSize(more->right - more->left, (count - m_nTabCount - 1) * RowHeight());
      if (!m_pMenu->GetScrollBar()) m_pMenu->CreateScrollBar();
    }
  }
  if (m_nTabCount >= 2) {
    tagTabItem* ref = GetItem(m_nTabCount - 2);
    // Hidden items borrow the rectangle of the tab before "more", so they have a usable one tab
    // width; FillMenu takes the menu's width from it.
    for (int i = n; ref && i < count; ++i) {
      tagTabItem* it = GetItem(i);
      it->left = ref->left;
      it->top = ref->top;
      it->right = ref->right;
      it->bottom = ref->bottom;
    }
  }
}

// Does nothing if the menu is already in the wanted state or has not been created by Layout yet.
void CTopTabBar::ShowMenu(int show) {
  if (!m_pMenu) return;
  if (!show) {
    if (m_pMenu->IsVisible()) {
      m_pMenu->SetFocus(0);
      m_pMenu->SetVisible(0);
    }
  } else if (!m_pMenu->IsVisible()) {
    m_pMenu->SetVisible(1);
    m_pMenu->SetFocus(1);
    // The menu object is kept between openings, so an earlier selection is cleared each time it
    // opens.
    m_pMenu->ClearSelection();
  }
}

void CTopTabBar::FillMenu() {
  if (!m_pMenu) return;
  m_pMenu->RemoveAllItems();
  const int swapKey = KeyOf(m_nMoreSlot);
  tagTabItem* last = nullptr;
  for (int i = m_nTabCount; i < m_items.m_nCount; ++i) {
    tagTabItem* it = GetItem(i);
    // The item now shown on the swappable tab is left out. In A B C, "more", C, D, E the menu
    // lists D and E; after D is chosen it lists C and E.
    if (it->key == swapKey) continue;
    // The entry is given the item's index in m_items, the form in which OnMenuChoice looks an item
    // up.
    m_pMenu->AddMenuItem(TextOf(it->pText), i, 0);
    last = it;
  }
  if (last) m_pMenu->SetSize(last->right - last->left, m_pMenu->GetItemCount() * RowHeight());
  m_pMenu->UpdateLayout();
}

void CTopTabBar::SetMoreItem(const tagTabItem* item) {
  tagTabItem* slot = GetItem(m_nMoreSlot);
  // Copying an item onto itself would gain nothing, so it stops here.
  if (!slot || !item || slot == item) return;
  // The source stays in the hidden part and only its contents are copied, so it can be chosen
  // again later. The slot keeps its own rectangle, since the tab does not move.
  CWideString* text = NewText(item->pText ? item->pText->m_pText : nullptr, m_nTextLen);
  CWideString* sub = NewText(item->pSubText ? item->pSubText->m_pText : nullptr, -1);
  delete slot->pText;
  delete slot->pSubText;
  slot->pText = text;
  slot->pSubText = sub;
  slot->key = item->key;
  slot->flag = item->flag;
  slot->value = item->value;
  slot->pNormalImage = item->pNormalImage;
  slot->pSelectedImage = item->pSelectedImage;
}

void CTopTabBar::SetMoreSlotItem(int key, const char16_t* text, const char16_t* subText) {
  // The old index is kept for a later notification; this method sends none itself.
  m_nPrevSel = m_nCurSel;
  SetItem(m_nMoreSlot, text, subText, key, nullptr, nullptr);
  Select(m_nMoreSlot);
}

int CTopTabBar::SelectByKey(int key) {
  for (int i = 0; i < m_items.m_nCount; ++i) {
    tagTabItem* it = GetItem(i);
    if (it->key != key) continue;
    // Items from the "more" tab on have no tab of their own, so they are shown through the
    // swappable one. Neither path notifies the listener.
    if (m_bOverflow && i >= m_nTabCount - 1) {
      Select(m_nMoreSlot);
      SetMoreItem(it);
    } else {
      Select(i);
    }
    return 1;
  }
  return 0;
}

int CTopTabBar::OnMenuChoice(CListCtrl* menu, int, intptr_t value, CListItem*) {
  if (menu != m_pMenu) return 0;
  tagTabItem* item = (value >= 0 && value < m_items.m_nCount) ? GetItem(static_cast<int>(value)) : nullptr;
  if (!item) return 0;
  // Sent before the slot is overwritten, because the previous tab may be that very slot. If it
  // shows key 2 and key 5 is chosen, the listener gets 2 and 5; after the copy it would get 5
  // twice. The item is still used afterwards, so the listener must not remove it during this call.
  Send(KeyOf(m_nPrevSel), item->key, 1);
  SetMoreItem(item);
  Select(m_nMoreSlot);
  return 0;
}

void CTopTabBar::DrawSelectedItem(tagTabItem* item, int labelX, int labelY) {
  if (m_pSelectedImage)
    m_pEngine->DrawClipImage(item->left, item->top, FitSlot(m_pFrame, m_pSelectedImage, item->right - item->left), 0,
                             0, item->right - item->left, item->bottom - item->top, 0);
  if (m_pFont)
    m_pEngine->DrawString(labelX, labelY, GetPaletteColor(m_nTextHiColor), m_pFont->GetFontHandle(),
                          TextOf(item->pText), -1);
}

void CTopTabBar::OnDraw() {
  // The normal picture is required even if only the selected tab shows, as its height places all
  // the labels.
  if (!m_pEngine || !m_pNormalImage) return;
  const int count = m_items.m_nCount;
  const int n = count < m_nTabCount ? count : m_nTabCount;
  const int fh = UiFontHeight(m_pFont);
  const tagScreenMetrics& m = UiMetrics();
  const bool menuShown = m_pMenu && m_pMenu->IsVisible();
  for (int i = 0; i < n; ++i) {
    tagTabItem* it = GetItem(i);
    const int w = it->right - it->left, h = it->bottom - it->top;
    // The label is centred on the picture's height, not the tab's: a picture of 40 and a font of
    // 20 put it 10 below the top.
    const int labelY = it->top + (m_pNormalImage->m_nHeight - fh) / 2;
    const int labelX = it->left + (w - UiTextWidth(m_pFont, TextOf(it->pText))) / 2;
    if (m_bOverflow && i == m_nTabCount - 1) {
      if (!menuShown) {
        m_pEngine->DrawClipImage(it->left, it->top, m_pNormalImage, 0, 0, w, h, 0);
      } else {
        if (m_pSelectedImage) m_pEngine->DrawClipImage(it->left, it->top, m_pSelectedImage, 0, 0, w, h, 0);
        // The "more" tab is the last one in this loop, so the menu is painted over the tabs before
        // it.
        m_pMenu->Paint();
      }
      if (m_pArrowImage)
        m_pEngine->DrawTransImage(it->left + (w - m_pArrowImage->m_nWidth) / 2,
                                  it->top + (h - m_pArrowImage->m_nHeight) / 2, m_pArrowImage, 0);
      if (m_pFont)
        m_pEngine->DrawString(labelX, labelY, GetPaletteColor(m_nTextColor), m_pFont->GetFontHandle(),
                              TextOf(it->pText), -1);
    } else if (i == m_nCurSel && (!m_bOverflow || (m_pMenu && !menuShown))) {
      // In an overflowing bar this is reached only while the menu exists and is closed; with the
      // menu open, the "more" tab alone has the selected picture.
      DrawSelectedItem(it, labelX, labelY);
    } else {
      m_pEngine->DrawClipImage(it->left, it->top, FitSlot(m_pFrame, m_pNormalImage, w), 0, 0, w, h, 0);
      if (m_pFont)
        m_pEngine->DrawString(labelX, labelY, GetPaletteColor(m_nTextColor), m_pFont->GetFontHandle(),
                              TextOf(it->pText), -1);
    }
  }
  (void)m;
}

int CTopTabBar::HitSelect(int type, int x, int y) {
  if (m_pMenu && m_pMenu->IsVisible()) {
    // An open menu takes the point before any tab. When it answers -1, it is closed and the
    // selection from before it opened comes back.
    if (m_pMenu->OnPen(type, x, y) == -1) {
      ShowMenu(0);
      m_nCurSel = m_nPrevSel;
    }
    return 0;
  }
  if (!HitTest(tagUiPoint{x, y})) return 0;
  const int count = m_items.m_nCount;
  const int n = count < m_nTabCount ? count : m_nTabCount;
  for (int i = 0; i < n; ++i) {
    tagTabItem* it = GetItem(i);
    if (x < it->left || x >= it->right || y < it->top || y > it->bottom) continue;
    if (m_bOverflow && i == m_nTabCount - 1) {
      // Opening the menu leaves the current tab selected and only records it, for OnMenuChoice to
      // report as the previous one. The menu is filled before it is shown, since the swappable tab
      // may have changed.
      m_nPrevSel = m_nCurSel;
      FillMenu();
      ShowMenu(1);
      return 1;
    }
    if (i == m_nCurSel) return 0;
    m_nPrevSel = m_nCurSel;
    m_nCurSel = i;
    return EResult_Handled;
  }
  return 0;
}

int CTopTabBar::OnTap(int x, int y) {
  const bool menuShown = m_pMenu && m_pMenu->IsVisible();
  // A tap outside the bar still counts while the menu is open, because the menu lies below the
  // tabs.
  if (!HitTest(tagUiPoint{x, y}) && !menuShown) return 0;
  if (HitSelect(EPenAction_Up, x, y) == EResult_Handled && m_pCmdListener) {
    Send(KeyOf(m_nPrevSel), KeyOf(m_nCurSel), 1);
    // Must follow the event, which needs the old index for its first key.
    m_nPrevSel = m_nCurSel;
  }
  return EResult_Handled;
}

// Raw pen events select nothing here, unlike in the base bar; tabs change through OnTap.
int CTopTabBar::OnPen(int, int, int) { return 0; }

int CTopTabBar::OnPenEvent(int action, int x, int y) {
  // Nothing reacts to the pen before the user has signed in.
  if (!UiIsLoggedIn() || !m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  if (m_pMenu && m_pMenu->IsVisible()) {
    if (m_pMenu->OnPenEvent(action, x, y) != EResult_Handled) {
      // What the menu does not take goes to the bar's own pen handling, and a release that neither
      // takes closes the menu. With the menu open, the event counts as handled in every case.
      if (HandlePen(action, x, y) != EResult_Handled && action == EPenAction_Up) ShowMenu(0);
    }
    return EResult_Handled;
  }
  const int r = HandlePen(action, x, y);
  // Any event inside the bar is used up, even if no tab reacted to it.
  if (HitTest(tagUiPoint{x, y})) return EResult_Handled;
  return r == EResult_Handled ? EResult_Handled : 0;
}
