// The plain tab strips: items, selection by index and by key, equal-width layout, drawing over the
// skin's item images, and the pen: a tap on another item selects it and tells the listener.
#include "ui/tab_bar.h"

#include <cstring>
#include <new>

#include "ui/app_frame.h"
#include "ui/font_cache.h"
#include "ui/skin_base.h"
#include "ui/skin_manager.h"
#include "ui/ui_metrics.h"

namespace {

// Keeps a strip of tab items, places them in equal widths, draws them and turns a pen up into a
// selection. AddItem copies the texts and calls Layout, which writes the rectangles that DrawItem
// and OnPen read; moving or resizing the bar therefore calls for another Layout. Select and
// SelectByKey change the choice silently, while OnPen also reports the old and new keys to the
// command listener. A positive m_nTabCount limits how many items are drawn and can be hit.
char16_t* CopyText(const char16_t* text, int limit) {
  if (!text) return nullptr;
  int n = 0;
  while (text[n] && (limit < 0 || n < limit)) ++n;
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, text, static_cast<size_t>(n) * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

// The item owns its two texts but not its images, which are left alone.
void FreeItem(tagTabItem* item) {
  if (!item) return;
  delete[] item->text;
  delete[] item->subtext;
  delete item;
}

}  // namespace

// m_nTextLen of 2 cuts labels to two characters unless the skin sets another length; m_nTabCount
// of 0 means no limit.
CTabBar::CTabBar()
    : m_pNormalImage(nullptr), m_pSelectedImage(nullptr), m_pFont(nullptr), m_nCurSel(0), m_nPrevSel(0),
      m_nItemWidth(0), m_nItemHeight(0), m_nTextLen(2), m_nTextColor(0), m_nTextHiColor(0), m_nTabCount(0),
      m_pCmdListener(nullptr) {
  UiInitPtrArray(m_items, 5);
}

CTabBar::~CTabBar() {
  RemoveAllItems();
  ReleaseCachedFont(m_pFont);
}

void CTabBar::RemoveAllItems() {
  // The array holds untyped pointers, so the items have to be freed before it is emptied.
  for (int i = 0; i < m_items.m_nCount; ++i) FreeItem(static_cast<tagTabItem*>(m_items.m_ppData[i]));
  m_items.RemoveAll();
}

// -1 stands for the current tab. Any other index outside the list gives null, as does a selection
// left over from an emptied list.
tagTabItem* CTabBar::GetItem(int i) const {
  if (i == -1) i = m_nCurSel;
  return (i >= 0 && i < m_items.m_nCount) ? static_cast<tagTabItem*>(m_items.m_ppData[i]) : nullptr;
}

tagTabItem* CTabBar::FindItemByKey(int key) const {
  for (int i = 0; i < m_items.m_nCount; ++i) {
    tagTabItem* item = GetItem(i);
    if (item && item->key == key) return item;
  }
  return nullptr;
}

void CTabBar::SetFontHeight(int height) {
  if (height <= 0) return;
  // The new font is fetched before the old one is released, so a failed request leaves the bar
  // with the font it had.
  COrvoFont* font = GetCachedFont(height, 0, 0, nullptr);
  if (!font) return;
  ReleaseCachedFont(m_pFont);
  m_pFont = font;
}

int CTabBar::ApplySkin(const char16_t* name, intptr_t value) {
  // Success means that the frame and skin exist and the element is selected, so the code below
  // uses both without tests. Keys the element lacks leave the present values unchanged.
  if (!CWidget::ApplySkin(name, value)) return 0;
  CSkinBase* skin = m_pFrame->GetSkin();
  char16_t path[SKIN_PATH_MAX];
  if (skin->GetString(u"SelImg", path, SKIN_PATH_MAX) && path[0]) m_pSelectedImage = m_pFrame->LoadImage(path);
  if (skin->GetString(u"NSelImg", path, SKIN_PATH_MAX) && path[0]) m_pNormalImage = m_pFrame->LoadImage(path);
  int v = 0;
  if (skin->GetInt(u"TextH", &v) && v > 0) SetFontHeight(v);
  // Zero or less is accepted here and means that labels are not cut.
  if (skin->GetInt(u"TextLen", &v)) m_nTextLen = v;
  if (skin->GetInt(u"ItemW", &v)) m_nItemWidth = v;
  if (skin->GetInt(u"ItemH", &v)) m_nItemHeight = v;
  if (skin->GetInt(u"TabCount", &v) && v > 0) m_nTabCount = v;
  uint32_t c = 0;
  if (skin->GetColor(u"TextClr", &c)) m_nTextColor = static_cast<int>(c);
  if (skin->GetColor(u"TextHiClr", &c)) m_nTextHiColor = static_cast<int>(c);
  return 1;
}

int CTabBar::Create(CAppFrame* frame, const char16_t* element) {
  CreateFromSkin(frame, element, 0);
  // Defaults fill in only what the skin left out. If either dimension is missing, both are
  // replaced: the full screen width and a height from the metrics.
  if (!m_pFont) SetFontHeight(UiMetrics().m_nFontNormal);
  if (m_nWidth <= 0 || m_nHeight <= 0)
    SetSize(frame ? frame->GetScreenWidth() : 0, UiMetrics().m_nLen5a + UiMetrics().m_nLen20a);
  // Has to follow CreateFromSkin, which resets the focus permission to 0.
  SetCanFocus(1);
  return 1;
}

int CTabBar::AddItem(const char16_t* text, const char16_t* subtext, int key, int flag, COrvoImage* normal,
                     COrvoImage* selected) {
  tagTabItem* item = new (std::nothrow) tagTabItem();
  if (!item) return 0;
  // The cut is made once, when the item is added: with a length of 2, "ABCD" is stored as "AB". A
  // later change of m_nTextLen affects new items only; the subtext is kept whole.
  item->text = CopyText(text, m_nTextLen > 0 ? m_nTextLen : -1);
  item->subtext = CopyText(subtext, -1);
  item->key = key;
  item->flag = flag;
  item->normalImage = normal;
  item->selectedImage = selected;
  m_items.Add(item);
  Layout(0, 0);
  // Told after Layout, so the listener finds the new rectangles. The leading 1 distinguishes this
  // event from a selection, which sends 0.
  if (m_pCmdListener) {
    tagCommandEvent e = {1, 0, 0, 0, 0};
    m_pCmdListener->OnCommandEvent(this, &e);
  }
  return 1;
}

void CTabBar::Layout(int, int) {
  int n = m_items.m_nCount;
  if (m_nTabCount > 0 && n > m_nTabCount) n = m_nTabCount;
  if (n <= 0) return;
  // Integer division leaves spare pixels at the right: a width of 320 with 3 tabs gives steps of
  // 106 and 2 pixels no tab covers.
  int step = m_nWidth / n;
  for (int i = 0; i < m_items.m_nCount; ++i) {
    tagTabItem* item = GetItem(i);
    // Items beyond the limit get the last slot's rectangle, so every item has valid bounds
    // although drawing and the pen skip them.
    int slot = i < n ? i : n - 1;
    item->left = m_nX + slot * step;
    item->right = item->left + step;
    item->top = m_nY;
    item->bottom = m_nY + m_nHeight;
  }
}

// Out-of-range values are clamped: with 4 items, -3 selects 0 and 9 selects 3. An empty bar
// returns 0. m_nPrevSel is not touched.
int CTabBar::Select(int index) {
  if (m_items.m_nCount == 0) return 0;
  if (index < 1) index = 0;
  if (index >= m_items.m_nCount) index = m_items.m_nCount - 1;
  m_nCurSel = index;
  return 1;
}

// With duplicate keys the first item wins; an unknown key returns 0 and keeps the selection.
int CTabBar::SelectByKey(int key) {
  for (int i = 0; i < m_items.m_nCount; ++i)
    if (GetItem(i)->key == key) return Select(i);
  return 0;
}

void CTabBar::NotifySelection(int userFlag) {
  if (!m_pCmdListener) return;
  tagTabItem* prev = GetItem(m_nPrevSel);
  tagTabItem* cur = GetItem(m_nCurSel);
  // Keys are narrowed to 16 bits, so they must fit that range to arrive intact. A missing item is
  // reported as key 0.
  tagCommandEvent e = {0, static_cast<int16_t>(prev ? prev->key : 0), static_cast<int16_t>(cur ? cur->key : 0), 0,
                       userFlag};
  m_pCmdListener->OnCommandEvent(this, &e);
}

void CTabBar::DrawItem(const tagTabItem* item, int selected) {
  COrvoGfxEngine* e = m_pEngine;
  // The item's own image comes before the bar's shared one. With no usable image, a selected tab
  // gets a translucent white box and an unselected one no background.
  COrvoImage* back = selected ? (item->selectedImage ? item->selectedImage : m_pSelectedImage)
                              : (item->normalImage ? item->normalImage : m_pNormalImage);
  int w = item->right - item->left;
  if (back && back->Width() > 0) {
    // Centres the image in the tab: one 80 wide in a tab of 106 starts 13 pixels in. A wider image
    // overhangs both sides.
    e->DrawTransImage(item->left + (w - back->Width()) / 2, item->top + (m_nHeight - back->Height()) / 2, back, 0);
  } else if (selected) {
    e->DrawTransBox(item->left, item->top, item->right, item->bottom, 0xFFFFFF, 160);
  }
  if (item->text && m_pFont) {
    int tw = UiTextWidth(m_pFont, item->text), th = UiFontHeight(m_pFont);
    UiDrawString(e, item->left + (w - tw) / 2, item->top + (m_nHeight - th) / 2,
                 GetPaletteColor(selected ? m_nTextHiColor : m_nTextColor), m_pFont, item->text);
  }
}

void CTabBar::OnDraw() {
  if (!m_pEngine) return;
  int n = m_items.m_nCount;
  if (m_nTabCount > 0 && n > m_nTabCount) n = m_nTabCount;
  for (int i = 0; i < n; ++i) DrawItem(GetItem(i), i == m_nCurSel);
}

int CTabBar::OnKey(int, int) { return 0; }

int CTabBar::OnPen(int action, int x, int y) {
  tagUiPoint p{x, y};
  if (!HitTest(p)) return 0;
  // Other actions inside the bar are claimed without effect; the choice waits for the pen to lift.
  if (action != EPenAction_Up) return EResult_Handled;
  int n = m_items.m_nCount;
  if (m_nTabCount > 0 && n > m_nTabCount) n = m_nTabCount;
  for (int i = 0; i < n; ++i) {
    tagTabItem* item = GetItem(i);
    // The right edge is excluded so that neighbours do not both match: with steps of 106 from x 0,
    // x = 106 belongs to the second tab. The bottom edge is included, as in HitTest.
    if (x >= item->left && x < item->right && y >= item->top && y <= item->bottom) {
      // Saved before the change, because the event carries both keys.
      m_nPrevSel = m_nCurSel;
      m_nCurSel = i;
      // The tab already chosen is told too (first equals second): pages refresh on it.
      NotifySelection(1);
      break;
    }
  }
  // A lift on the spare pixels at the right is claimed too, but selects nothing.
  return EResult_Handled;
}

namespace {

// Returns null when memory runs out; otherwise the caller receives the new bar.
template <class T>
T* MakeBar(CAppFrame* frame, const char16_t* element) {
  T* bar = new (std::nothrow) T();
  if (!bar) return nullptr;
  bar->Create(frame, element);
  return bar;
}

}  // namespace

CTopTabBar* CreateTopTabBar(CAppFrame* frame, const char16_t* element) { return MakeBar<CTopTabBar>(frame, element); }
CLeftTabBar* CreateLeftTabBar(CAppFrame* frame, const char16_t* element) {
  return MakeBar<CLeftTabBar>(frame, element);
}
CBottomTabBar* CreateBottomTabBar(CAppFrame* frame, const char16_t* element) {
  CBottomTabBar* bar = MakeBar<CBottomTabBar>(frame, element);
  // Without its skin element the bar lies along the bottom of the screen.
  if (bar && frame && bar->GetTop() == 0) {
    int h = UiMetrics().m_nLen40;
    // On a screen 480 high with h = 40 the top becomes 440. No items exist yet, so AddItem's
    // Layout will work with these final bounds.
    bar->SetSize(frame->GetScreenWidth(), h);
    bar->SetPosition(0, frame->GetScreenHeight() - h);
  }
  return bar;
}
