// The popup menu and the command menu: layout on the skin pieces, dimming, digit and arrow keys,
// arrow bands, and the report of a choice to the owner.
#include "ui/controls/popup_menu.h"

#include <algorithm>
#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// ---- CCommandMenuItem -------------------------------------------------------------------------------

CCommandMenuItem::CCommandMenuItem(const char16_t* text, intptr_t value, int hidden, int height)
    : m_szText{}, m_nValue(value), m_nHeight(height), m_bHidden(hidden) {
  // "-" stands for an entry without text; longer texts keep their first 7 characters.
  if (text && text[0] != u'-') {
    // The buffer starts zeroed and the loop stops one short of its capacity, so the text is
    // terminated at any length. A null text gives an empty entry too, as does any text that merely
    // begins with '-'.
    for (int i = 0; i < TEXT_CAPACITY - 1 && text[i]; ++i) m_szText[i] = text[i];
  }
}

// The copy is made with a null text and then receives the whole buffer, so the constructor's rule
// about '-' is not applied a second time. Gives null when memory runs out.
CListItem* CCommandMenuItem::Clone() {
  CCommandMenuItem* copy = new (std::nothrow) CCommandMenuItem(nullptr, m_nValue, m_bHidden, m_nHeight);
  if (copy) {
    for (int i = 0; i < TEXT_CAPACITY; ++i) copy->m_szText[i] = m_szText[i];
    copy->m_pData = m_pData;
    copy->m_nTag = m_nTag;
  }
  return copy;
}

// ---- CPopupMenu -------------------------------------------------------------------------------------

CPopupMenu::CPopupMenu()
    : m_pBgUp(nullptr), m_pBgMiddle(nullptr), m_pBgDown(nullptr), m_pSelImage(nullptr), m_pArrowUp(nullptr),
      m_pArrowDown(nullptr), m_pFont(nullptr), m_pSelFont(nullptr), m_nDimWidth(0), m_nDimHeight(0), m_bNoOrigin(0),
      m_pOwner(nullptr), m_nRows(8) {}

// Init asks for a font twice, even though with equal arguments, so two releases match it.
CPopupMenu::~CPopupMenu() {
  if (m_pFont) ReleaseCachedFont(m_pFont);
  if (m_pSelFont) ReleaseCachedFont(m_pSelFont);
}

// A picture that is missing counts as 0 by 0, which lets the layout arithmetic run without null
// checks.
int CPopupMenu::ImageWidth(COrvoImage* image) const { return image ? image->m_nWidth : 0; }
int CPopupMenu::ImageHeight(COrvoImage* image) const { return image ? image->m_nHeight : 0; }

int CPopupMenu::Init(CAppFrame* frame, IMenuOwner* owner) {
  CreateFocusableWidget(this, frame);
  if (frame) {
    m_pBgUp = frame->LoadImage(u"\\menu_BgUp.png");
    m_pBgMiddle = frame->LoadImage(u"\\menu_BgMiddle.png");
    m_pBgDown = frame->LoadImage(u"\\menu_BgDown.png");
    m_pSelImage = frame->LoadImage(u"\\selected.png");
    m_pArrowUp = frame->LoadImage(u"\\menu_naval.png");
    m_pArrowDown = frame->LoadImageEx(u"\\menu_naval.png", EImage_Flip, 0, 0);
  }
  // The rows begin below the top piece, so its picture has to be loaded before this line.
  SetInsets(0, ImageHeight(m_pBgUp));
  m_pOwner = owner;
  const int fh = UiMetrics().m_nFontNormal;
  m_pFont = GetCachedFont(fh, 0, 0, nullptr);
  m_pSelFont = GetCachedFont(fh, 0, 0, nullptr);
  const int sw = frame ? frame->GetScreenWidth() : 0, sh = frame ? frame->GetScreenHeight() : 0;
  // A landscape screen shows at most 5 rows at once, others 8; further entries are reached by
  // scrolling.
  m_nRows = sw > sh ? 5 : 8;
  SetCanFocus(1);
  // The menu listens to its own list: an activated entry comes back through OnItemActivated and
  // goes on to Choose.
  SetItemListener(this);
  // This is the menu's own SetVisible, so an owner already receives OnMenuHidden during Init. With
  // no entries yet, the last row it is given is -1.
  SetVisible(0);
  return 1;
}

CPopupMenu* CreatePopupMenu(CAppFrame* frame, IMenuOwner* owner, const char16_t*) {
  CPopupMenu* menu = new (std::nothrow) CPopupMenu();
  if (!menu) return nullptr;
  menu->Init(frame, owner);
  return menu;
}

// Entries are as high as the middle piece, so Init has to run before entries are added. An entry
// of height 0 is not painted.
int CPopupMenu::EntryHeight() const { return ImageHeight(m_pBgMiddle); }

// Returns the index of the new entry, or -1 when it could not be made or the list refused it. A
// refused entry still belongs to this method and is deleted here.
int CPopupMenu::AddMenuItem(const char16_t* text, intptr_t value, int hidden) {
  CCommandMenuItem* item = new (std::nothrow) CCommandMenuItem(text, value, hidden, EntryHeight());
  if (!item) return -1;
  if (!AddItem(item, 1)) {
    delete item;
    return -1;
  }
  return GetItemCount() - 1;
}

// The layout runs first, so size and place are settled when SetVisible calls the owner. SetVisible
// also resets the selection and the view, which is why the first entry is selected last.
void CPopupMenu::Show() {
  UpdateLayout();
  SetVisible(1);
  SetFocus(1);
  SelectIndex(0);
}

void CPopupMenu::Hide() {
  SetVisible(0);
  SetFocus(0);
}

// Works out size, digits, view and selection together. An empty menu returns before m_bLaidOut is
// set, so OnDraw can try again once there are entries.
void CPopupMenu::UpdateLayout() {
  const int count = GetItemCount();
  if (count == 0) return;
  const int rows = count < m_nRows ? count : m_nRows;
  const int total = rows * ImageHeight(m_pBgMiddle) + ImageHeight(m_pBgUp) + ImageHeight(m_pBgDown);
  // With rows of 40 and end pieces of 10, three entries make 140: a bottom edge at 400 puts m_nY
  // at 260. Five entries make 220 and move it to 180. An unchanged height moves nothing.
  if (total != m_nHeight) {
    // Grows or shrinks upward: the bottom edge stays where it was.
    const int bottom = m_nY + m_nHeight;
    m_nWidth = ImageWidth(m_pBgMiddle);
    m_nHeight = total;
    m_nY = bottom - total;
  }
  // These digits match the keys that ChooseByDigit understands. The tenth entry answers to '0' but
  // gets no digit written.
  for (int i = 0; i < 9 && i < count; ++i) GetEntry(i)->SetFirstChar(static_cast<char16_t>(u'1' + i));
  int rowsHeight = 0;
  for (int i = 0; i < rows; ++i) rowsHeight += GetItem(i)->GetHeight();
  m_nViewTop = 0;
  m_nViewBottom = rowsHeight;
  if (m_nSel < 0) m_nSel = 0;
  // The view restarts at the top, so the selection must lie in the first rows: with 5 rows, a
  // selection of 7 becomes 4.
  if (m_nSel > rows - 1) m_nSel = rows - 1;
  // The search for a selectable entry covers the whole menu, not only the visible rows.
  if (!GetItem(m_nSel)->IsSelectable()) m_nSel = FindSelectableIn(0, count - 1, 0);
  UpdateVisibleRange(0, count - 1);
  m_nItemDrawWidth = m_nWidth;
  m_bLaidOut = 1;
}

// Showing and hiding both put the selection and the view back to the start. The owner is called
// before the base class changes the flag, so during the callback the menu still has its old
// visibility.
int CPopupMenu::SetVisible(int flag) {
  const int count = GetItemCount();
  const int rows = count < m_nRows ? count : m_nRows;
  m_nLastVisible = rows - 1;
  m_nSel = 0;
  m_nFirstVisible = 0;
  m_nViewTop = 0;
  m_nViewBottom = 0;
  for (int i = 0; i < rows; ++i) m_nViewBottom += GetItem(i)->GetHeight();
  if (m_pOwner) {
    if (flag) m_pOwner->OnMenuShown(this, 0, rows - 1);
    else m_pOwner->OnMenuHidden(this, 0, rows - 1);
  }
  return CWidget::SetVisible(flag);
}

// The owner hears the choice first and the menu hides afterwards. The menu must therefore still
// exist when OnMenuChoice returns, and an owner that shows it again from there will see it hidden.
int CPopupMenu::Choose(int index) {
  CCommandMenuItem* entry = GetEntry(index);
  if (!entry) return 0;
  if (m_pOwner) m_pOwner->OnMenuChoice(this, index, entry->GetValue(), entry);
  SetVisible(0);
  return EResult_Handled;
}

// The list's own activation and the digit keys meet here, so both ways of choosing behave alike.
int CPopupMenu::OnItemActivated(CListCtrl*, int index, CListItem*) { return Choose(index); }

void CPopupMenu::ChooseByDigit(int key) {
  // '1'..'9' are entries 1-9 and '0' is entry 10; the owner hears that entry's own index.
  const int n = key == EUiKey_Digit0 ? 10 : key - EUiKey_Digit0;
  // A digit beyond the last entry does nothing: with 4 entries, '7' is ignored. No lower bound is
  // tested, so callers must pass digit keys only.
  if (n <= GetItemCount()) OnItemActivated(this, n - 1, GetItem(n - 1));
}

// Paints from top to bottom: the dimming, the top piece, the rows and the bottom piece. Each row's
// returned height decides where the next piece goes.
void CPopupMenu::OnDraw() {
  if (!m_pEngine) return;
  if (!m_bLaidOut) UpdateLayout();
  const int count = GetItemCount();
  // Without the focus no row is painted as selected, although m_nSel keeps its value.
  const int sel = m_bFocus ? m_nSel : -1;
  // A given dim area is used only when both sides are positive; otherwise the whole canvas is
  // dimmed. It has to come first, or it would cover the menu.
  if (m_nDimWidth > 0 && m_nDimHeight > 0) {
    m_pEngine->DrawTransBox(0, 0, m_nDimWidth, m_nDimHeight, 0x000000, 150);
  } else {
    SSIZE canvas = m_pEngine->GetScreenCanvasSize();
    m_pEngine->DrawTransBox(0, 0, canvas.cx, canvas.cy, 0x000000, 150);
  }
  const int x0 = m_bNoOrigin ? UiMetrics().m_nLen10b : m_nX;
  const int y0 = m_bNoOrigin ? 0 : m_nY;
  // The arrows appear only when some entries do not fit. They sit on the two end pieces, which
  // OnTap treats as scroll bands under the same condition.
  const bool more = count > m_nRows;
  const int upH = ImageHeight(m_pBgUp);
  if (y0 >= 0 && m_pBgUp) {
    m_pEngine->DrawTransImage(x0, y0, m_pBgUp, 0);
    if (more && m_pArrowUp)
      m_pEngine->DrawTransImage(x0 + (ImageWidth(m_pBgUp) - ImageWidth(m_pArrowUp)) / 2,
                                y0 + (upH - ImageHeight(m_pArrowUp)) / 2, m_pArrowUp, 0);
  }
  int y = y0 + upH;
  if (m_nFirstVisible >= 0 && count > 0) {
    CListItem* first = GetItem(m_nFirstVisible);
    // A first row that begins above the view is raised by its hidden part: a top of 80 with the
    // view at 90 lifts y by 10.
    if (first->m_nTop < m_nViewTop) y -= m_nViewTop - first->m_nTop;
    const int rows = count < m_nRows ? count : m_nRows;
    for (int i = m_nFirstVisible, n = 0; i < count && n < rows; ++i, ++n)
      y += (i == sel) ? DrawSelectedItem(GetItem(i), x0, y) : DrawItem(GetItem(i), x0, y);
  }
  if (m_pBgDown) {
    m_pEngine->DrawTransImage(x0, y, m_pBgDown, 0);
    if (more && m_pArrowDown)
      m_pEngine->DrawTransImage(x0 + (ImageWidth(m_pBgDown) - ImageWidth(m_pArrowDown)) / 2,
                                y + (ImageHeight(m_pBgDown) - ImageHeight(m_pArrowDown)) / 2, m_pArrowDown, 0);
  }
}

// The cast is unchecked, so the entries must be CCommandMenuItem objects. The height is returned
// even when nothing can be painted, because OnDraw adds it to y.
int CPopupMenu::DrawSelectedItem(CListItem* item, int x, int y) {
  CCommandMenuItem* e = static_cast<CCommandMenuItem*>(item);
  const int h = e ? e->GetHeight() : 0;
  if (!h || !m_pEngine) return h;
  if (m_pSelImage)
    m_pEngine->DrawClipImage(x, y, m_pSelImage, 0, 0, ImageWidth(m_pBgUp), ImageHeight(m_pSelImage), 0);
  if (m_pSelFont && e->GetText()[0]) {
    // The width is measured with m_pFont but drawn with m_pSelFont; this works because both were
    // requested with the same arguments. In a menu 200 wide, a text of 80 starts 60 from the left.
    const int tw = UiTextWidth(m_pFont, e->GetText());
    m_pEngine->DrawString(x + (m_nWidth - tw) / 2, y + (h - UiFontHeight(m_pSelFont)) / 2, GetPaletteColor(24),
                          m_pSelFont->GetFontHandle(), e->GetText(), -1);
  }
  return h;
}

int CPopupMenu::DrawItem(CListItem* item, int x, int y) {
  CCommandMenuItem* e = static_cast<CCommandMenuItem*>(item);
  const int h = e ? e->GetHeight() : 0;
  if (!h || !m_pEngine) return h;
  // The clip takes its width from the top piece, so the rows line up with the frame above them.
  if (m_pBgMiddle)
    m_pEngine->DrawClipImage(x, y, m_pBgMiddle, 0, 0, ImageWidth(m_pBgUp), ImageHeight(m_pSelImage), 0);
  if (m_pFont && e->GetText()[0]) {
    const int tw = UiTextWidth(m_pFont, e->GetText());
    m_pEngine->DrawString(x + (m_nWidth - tw) / 2, y + (h - UiFontHeight(m_pFont)) / 2, GetPaletteColor(23),
                          m_pFont->GetFontHandle(), e->GetText(), -1);
  }
  return h;
}

// Acts on key release only. Up on the first entry wraps to the last and down on the last wraps to
// the first. The page keys are reported as not handled, and on an empty menu the up and down keys
// are used up without effect.
int CPopupMenu::OnKey(int key, int action) {
  if (action != EKeyAction_Release) return 0;
  const int count = GetItemCount();
  switch (key) {
    case EUiKey_Up:
      if (count == 0) return EResult_Handled;
      if (m_nSel > 0) {
        SelectPrevious();
      } else {
        SelectIndex(count - 1);
        // The visible rows are worked out again after the jump, because OnDraw starts painting at
        // m_nFirstVisible.
        UpdateVisibleRange(0, count - 1);
      }
      return EResult_Handled;
    case EUiKey_Down:
      if (count == 0) return EResult_Handled;
      if (m_nSel < count - 1) {
        SelectNext();
      } else {
        SelectIndex(0);
        UpdateVisibleRange(0, count - 1);
      }
      return EResult_Handled;
    case EUiKey_Left:
    case EUiKey_Right:
      // The base list may or may not use the key; it counts as handled either way.
      CListCtrl::OnKey(key, action);
      return EResult_Handled;
    case EUiKey_PageUp:
    case EUiKey_PageDown:
      return 0;
    case EUiKey_Select:
      Activate();
      return EResult_Handled;
    default:
      if (key >= EUiKey_Digit0 && key <= EUiKey_Digit9) ChooseByDigit(key);
      // Keys without a meaning here count as handled too, so the caller sees them as used up.
      return EResult_Handled;
  }
}

int CPopupMenu::OnPen(int action, int x, int y) {
  return CListCtrl::OnPen(action, x, y) == EResult_Handled ? EResult_Handled : 0;
}

// A tap on the top or bottom piece scrolls by one entry. It returns 0 when all entries fit, when
// the tap is elsewhere and when there is nothing further in that direction.
int CPopupMenu::OnTap(int x, int y) {
  const int count = GetItemCount();
  if (count <= m_nRows || !(x > m_nX && x < m_nX + m_nWidth)) return 0;
  const int upH = ImageHeight(m_pBgUp), downH = ImageHeight(m_pBgDown);
  if (y > m_nY && y < m_nY + upH) {
    // One entry up: the entry above the view comes in at the view's top.
    if (m_nFirstVisible > 0) {
      CListItem* above = GetItem(m_nFirstVisible - 1);
      if (above->m_nTop < m_nViewTop) {
        // Moves only by what is missing: with rows of 40 and the view at 80, the entry above
        // starts at 40 and the view moves by -40.
        MoveView(above->m_nTop - m_nViewTop);
        UpdateVisibleRange(0, count - 1);
        return EResult_Handled;
      }
    }
    return 0;
  }
  const int bottom = m_nY + m_nHeight;
  if (y > bottom - downH && y < bottom) {
    if (m_nLastVisible >= 0 && m_nLastVisible < count - 1) {
      CListItem* below = GetItem(m_nLastVisible + 1);
      // Below, the entry's bottom counts instead of its top: a view ending at 280 and an entry
      // ending at 320 move the view down by 40.
      if (below->m_nBottom > m_nViewBottom) {
        MoveView(below->m_nBottom - m_nViewBottom);
        UpdateVisibleRange(0, count - 1);
        return EResult_Handled;
      }
    }
  }
  return 0;
}

// ---- CCommandMenu -----------------------------------------------------------------------------------

CCommandMenu::CCommandMenu()
    : m_pUnsel1(nullptr), m_pUnsel2(nullptr), m_pUnsel3(nullptr), m_pMenuSelected(nullptr), m_nValueA(0),
      m_nValueB(0) {
  // A provisional top margin, replaced by the picture's height in InitCommandMenu and given up at
  // layout or painting.
  SetInsets(0, UiMetrics().m_nLen10b);
}

CCommandMenu::~CCommandMenu() {}

// Used in place of CPopupMenu::Init, which is not called, so the popup's frame pieces stay null.
// The bands in the inherited OnTap then have no height and never match; this class scrolls in its
// OnPen instead.
int CCommandMenu::InitCommandMenu(CAppFrame* frame, IMenuOwner* owner, intptr_t valueA, intptr_t valueB) {
  CreateFocusableWidget(this, frame);
  if (frame) {
    // The same picture is loaded three times, for three uses: the first gives the height of the
    // top scroll band, the second the rows and the third the bottom band.
    m_pUnsel1 = frame->LoadImage(u"\\Control\\menu_unsel.png");
    m_pUnsel2 = frame->LoadImage(u"\\Control\\menu_unsel.png");
    m_pUnsel3 = frame->LoadImage(u"\\Control\\menu_unsel.png");
    m_pMenuSelected = frame->LoadImage(u"\\Control\\menu_selected.png");
    m_pArrowUp = frame->LoadImage(u"\\menu_naval.png");
    m_pArrowDown = frame->LoadImageEx(u"\\menu_naval.png", EImage_Flip, 0, 0);
  }
  const int fh = UiMetrics().m_nFontNormal;
  m_pFont = GetCachedFont(fh, 0, 0, nullptr);
  m_pSelFont = GetCachedFont(fh, 0, 0, nullptr);
  m_nValueA = valueA;
  m_nValueB = valueB;
  const int sw = frame ? frame->GetScreenWidth() : 0, sh = frame ? frame->GetScreenHeight() : 0;
  // In landscape only 2 rows are shown, fewer than the popup menu's 5.
  m_nRows = sw > sh ? 2 : 8;
  SetCanFocus(1);
  SetInsets(0, ImageHeight(m_pUnsel1));
  SetItemListener(this);
  m_pOwner = owner;
  // Calls the base version directly, so the owner gets no OnMenuHidden during the setup, unlike in
  // CPopupMenu::Init.
  CWidget::SetVisible(0);
  return 1;
}

CCommandMenu* CreateCommandMenu(CAppFrame* frame, IMenuOwner* owner, intptr_t valueA, intptr_t valueB) {
  CCommandMenu* menu = new (std::nothrow) CCommandMenu();
  if (!menu) return nullptr;
  menu->InitCommandMenu(frame, owner, valueA, valueB);
  return menu;
}

// Taken from the picture that DrawItem paints, so consecutive rows meet without gaps.
int CCommandMenu::EntryHeight() const { return ImageHeight(m_pUnsel2); }

// -1 stands for no selection, since no entry is left to point at. The scroll bar may not exist and
// is hidden only when it does.
void CCommandMenu::RemoveAllItems() {
  DeleteAllItems();
  m_nSel = -1;
  if (m_pScrollBar) m_pScrollBar->SetVisible(0);
}

// Gives up the top margin only when there are entries; an empty menu keeps it.
void CCommandMenu::ResetTopMargin() {
  if (GetItemCount() > 0) SetInsets(m_nHInset, 0);
}

// The command menu keeps its size and its entries' texts: the digit prefixes and the upward resize
// belong to the popup menu only (the main menu derives from this class with entries of other kinds).
// The entries fill the menu from its top: the top margin the menu starts with is given up here, as its
// painting does, so the view is the same whether or not the menu was painted yet.
void CCommandMenu::UpdateLayout() {
  SetInsets(m_nHInset, 0);
  CListCtrl::UpdateLayout();
}

// Paints rows only, with no dimming and no frame pieces. The margin is dropped before the layout,
// because the layout has to be computed with the final insets.
void CCommandMenu::OnDraw() {
  if (!m_pEngine) return;
  SetInsets(m_nHInset, 0);
  if (!m_bLaidOut) CListCtrl::UpdateLayout();
  const int count = GetItemCount();
  if (count == 0 || m_nFirstVisible < 0) return;
  const int sel = m_bFocus ? m_nSel : -1;
  const int x = m_bNoOrigin ? UiMetrics().m_nLen10b : m_nX;
  int y = m_bNoOrigin ? 0 : m_nY;
  CListItem* first = GetItem(m_nFirstVisible);
  // The difference is negative for a first row that is partly scrolled out: 80 - 90 starts it 10
  // higher. It is 0 when the row begins exactly at the view's top.
  y += first->m_nTop - m_nViewTop;
  const int rows = count < m_nRows ? count : m_nRows;
  for (int i = m_nFirstVisible, n = 0; i < count && n < rows; ++i, ++n)
    y += (i == sel) ? DrawSelectedItem(GetItem(i), x, y) : DrawItem(GetItem(i), x, y);
}

// As in the popup menu, the height is returned even when nothing is painted, so that OnDraw can
// place the next row.
int CCommandMenu::DrawSelectedItem(CListItem* item, int x, int y) {
  CCommandMenuItem* e = static_cast<CCommandMenuItem*>(item);
  const int h = e ? e->GetHeight() : 0;
  if (!h || !m_pEngine) return h;
  if (m_pMenuSelected) m_pEngine->DrawTransImage(x, y, m_pMenuSelected, 0);
  if (m_pSelFont && e->GetText()[0]) {
    const int tw = UiTextWidth(m_pFont, e->GetText());
    m_pEngine->DrawString(x + (m_nWidth - tw) / 2, y + (h - UiFontHeight(m_pSelFont)) / 2, GetPaletteColor(24),
                          m_pSelFont->GetFontHandle(), e->GetText(), -1);
  }
  return h;
}

int CCommandMenu::DrawItem(CListItem* item, int x, int y) {
  CCommandMenuItem* e = static_cast<CCommandMenuItem*>(item);
  const int h = e ? e->GetHeight() : 0;
  if (!h || !m_pEngine) return h;
  if (m_pUnsel2) m_pEngine->DrawTransImage(x, y, m_pUnsel2, 0);
  if (m_pFont && e->GetText()[0]) {
    const int tw = UiTextWidth(m_pFont, e->GetText());
    m_pEngine->DrawString(x + (m_nWidth - tw) / 2, y + (h - UiFontHeight(m_pFont)) / 2, GetPaletteColor(23),
                          m_pFont->GetFontHandle(), e->GetText(), -1);
  }
  return h;
}

// The base list sees the key first, and a digit is taken as a choice only when the list left it
// unhandled. The arrows thus follow the base list and not the wrapping in CPopupMenu::OnKey.
int CCommandMenu::OnKey(int key, int action) {
  if (action != EKeyAction_Release || key == EUiKey_PageUp || key == EUiKey_PageDown) return 0;
  if (CListCtrl::OnKey(key, action) != EResult_Handled && key >= EUiKey_Digit0 && key <= EUiKey_Digit9)
    ChooseByDigit(key);
  return EResult_Handled;
}

// The bands lie over the first and last rows and are tested on pen up, before anything else. When
// there is nothing more to scroll to, the event falls through to the list, so the row under the
// band still receives it.
int CCommandMenu::OnPen(int action, int x, int y) {
  const int count = GetItemCount();
  if (action == EPenAction_Up && count > m_nRows && x >= m_nX && x <= m_nX + m_nWidth) {
    if (y >= m_nY && y < m_nY + ImageHeight(m_pUnsel1)) {
      // The top band: one entry up.
      if (m_nFirstVisible > 0) {
        // The view is aligned to a whole entry: with rows of 40 and entry 3 on top, its top goes
        // from 120 to 80.
        SetViewTop(GetItem(m_nFirstVisible - 1)->m_nTop);
        UpdateVisibleRange(0, count - 1);
        return EResult_Handled;
      }
    } else if (y > m_nY + m_nHeight - ImageHeight(m_pUnsel3) && y <= m_nY + m_nHeight) {
      // The bottom band: one entry down.
      if (m_nLastVisible >= 0 && m_nLastVisible < count - 1 && m_nFirstVisible >= 0) {
        // Entry m_nFirstVisible + 1 exists here because the last visible entry is not the last of
        // the menu.
        SetViewTop(GetItem(m_nFirstVisible + 1)->m_nTop);
        UpdateVisibleRange(0, count - 1);
        return EResult_Handled;
      }
    }
  }
  // An event outside the menu is refused here and does not reach the list.
  if (!HitTest(tagUiPoint{x, y})) return 0;
  return CListCtrl::OnPen(action, x, y);
}

// Reads the width of the row picture and gives 0 when there is none.
int CCommandMenu::StripWidth() const { return m_pUnsel2 ? m_pUnsel2->Width() : 0; }
