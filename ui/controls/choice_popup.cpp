// The automatic page-turn chooser and the recommendation box: layout, drawing, keys, pen and reports.
#include "ui/controls/choice_popup.h"

#include <algorithm>
#include <vector>

#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Two popup boxes that hold their entries as heap records in a pointer array, with rectangles
// measured from the box's top left corner, so drawing and pen hit tests add the box position. The
// first builds a fixed grid in its constructor and reports the chosen value to its owner. The
// second starts empty: its owner adds entries one by one, each placed from the one before, and
// then has the box fitted to them. Keys and pen both work by moving a selected index, and a
// release on the chosen item hides the box or reports to the owner through OnNotify.
int ImageW(const COrvoImage* image) { return image ? image->m_nWidth : 0; }
int ImageH(const COrvoImage* image) { return image ? image->m_nHeight : 0; }

// Without a frame the size comes from the global metrics, so the layout code can run with a null
// frame.
int ScreenW(CAppFrame* frame) { return frame ? frame->GetScreenWidth() : UiMetrics().m_nScreenWidth; }
int ScreenH(CAppFrame* frame) { return frame ? frame->GetScreenHeight() : UiMetrics().m_nScreenHeight; }

}  // namespace

// ---- CChoicePopup -----------------------------------------------------------------------------------

CChoicePopup::CChoicePopup(CAppFrame* frame, int x, int y, IWidgetListener* owner)
    : m_pOwner(owner), m_pBackground(nullptr), m_nSelected(0), m_pButton(nullptr), m_pSelButton(nullptr),
      m_pFont(GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr)), m_nGridX(0), m_nGridY(0),
      m_nGap(UiMetrics().m_nLen20a) {
  UiInitPtrArray(m_choices, 5);
  Create(frame, 1);
  SetCanFocus(1);
  const tagScreenMetrics& m = UiMetrics();
  const int cw = m.m_nLen80a, ch = m.m_nLen40, gap = m.m_nLen20a;
  // Wide enough for two columns with one gap between them. The height counts two gaps for two
  // rows, so one gap is left under the lower row.
  SetSize(gap + 2 * cw, 2 * (gap + ch));
  // One negative coordinate is enough to centre the box in both directions. The size must be set
  // first, because the centring reads it.
  if (x < 0 || y < 0) {
    x = (ScreenW(frame) - m_nWidth) / 2;
    y = (ScreenH(frame) - m_nHeight) / 2;
  }
  SetPosition(x, y);
  if (frame) {
    m_pButton = frame->LoadImageEx(u"\\control\\button_22.png", EImage_Scale, cw, ch);
    m_pSelButton = frame->LoadImageEx(u"\\control\\button_21.png", EImage_Scale, cw, ch);
  }
  // The order matters: Report turns the index into seconds by doubling it, so entry i must stand
  // for 2 * i seconds, with entry 0 as stop.
  static const char16_t* const kTexts[4] = {u"停止", u"2秒", u"4秒", u"6秒"};
  for (int i = 0; i < 4; ++i) {
    tagChoiceRecord* c = new (std::nothrow) tagChoiceRecord{};
    if (!c) continue;
    // The record points at a string literal, so the destructor deletes the record and leaves the
    // text alone.
    c->pText = kTexts[i];
    c->nTextWidth = UiTextWidth(m_pFont, kTexts[i]);
    // Index modulo 2 gives the column and index divided by 2 the row: entry 3 lands in column 1,
    // row 1, at left cw + gap and top ch + gap.
    c->left = m_nGridX + (i % 2) * (cw + gap);
    c->top = m_nGridY + (i / 2) * (ch + gap);
    c->right = c->left + cw;
    c->bottom = c->top + ch;
    // A record the array did not take has no other owner, so it is deleted here.
    if (!m_choices.Add(c)) delete c;
  }
}

// The array holds bare pointers, so the records are deleted before its storage is freed. The
// cached font taken in the constructor is given back here.
CChoicePopup::~CChoicePopup() {
  for (int i = 0; i < m_choices.m_nCount; ++i) delete static_cast<tagChoiceRecord*>(m_choices.m_ppData[i]);
  m_choices.FreeData();
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

void CChoicePopup::OnDraw() {
  if (!m_pEngine) return;
  if (m_pBackground) m_pEngine->DrawTransImage(m_nX, m_nY, m_pBackground, 0);
  const int fh = UiFontHeight(m_pFont);
  for (int i = 0; i < m_choices.m_nCount; ++i) {
    const tagChoiceRecord* c = GetChoice(i);
    COrvoImage* image = i == m_nSelected ? m_pSelButton : m_pButton;
    if (image) m_pEngine->DrawTransImage(m_nX + c->left, m_nY + c->top, image, 0);
    // The text is centred in its cell with the width measured once in the constructor: a 30 wide
    // text in an 80 wide cell starts 25 in.
    UiDrawString(m_pEngine, m_nX + c->left + (c->right - c->left - c->nTextWidth) / 2,
                 m_nY + c->top + (c->bottom - c->top - fh) / 2, GetPaletteColor(2), m_pFont, c->pText);
  }
}

// Hides the popup before telling the owner, and touches no member after the call. The value sent
// is in seconds: index 3 gives 6, index 0 gives 0 for stop.
void CChoicePopup::Report() {
  SetVisible(0);
  if (m_pOwner) m_pOwner->OnNotify(this, 0, m_nSelected * 2, 0);
}

// Consumed keys answer 0xF000 so that a page under the popup does not see them as well.
int CChoicePopup::OnKey(int key, int action) {
  if (action != EKeyAction_Release) return 0;
  switch (key) {
    case EUiKey_Left:
      // Left and right step through the four choices in reading order and stop at the ends, so
      // right from index 1 goes to the start of the second row.
      if (m_nSelected > 0) --m_nSelected;
      return EResult_Handled;
    case EUiKey_Right:
      if (m_nSelected < m_choices.m_nCount - 1) ++m_nSelected;
      return EResult_Handled;
    case EUiKey_Select:
      Report();
      return 0;
    default:
      return 0;
  }
}

int CChoicePopup::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  return OnPen(action, x, y);
}

// Any pen action over a choice selects it, so the highlight follows the pen. The release reports
// the choice under the pen at that moment, even if the press began on another. Right and bottom
// edges are outside the cell, and the gaps between cells answer 0.
int CChoicePopup::OnPen(int action, int x, int y) {
  for (int i = 0; i < m_choices.m_nCount; ++i) {
    const tagChoiceRecord* c = GetChoice(i);
    if (x < m_nX + c->left || x >= m_nX + c->right || y < m_nY + c->top || y >= m_nY + c->bottom) continue;
    m_nSelected = i;
    if (action == EPenAction_Up) Report();
    return EResult_Handled;
  }
  return 0;
}

// ---- CRecommendBox ----------------------------------------------------------------------------------

CRecommendBox::CRecommendBox(CAppFrame* frame, int x, int y, int areaWidth, int areaHeight, IWidgetListener* owner)
    : m_pOwner(owner), m_pFrameImage(nullptr), m_nSelected(-1), m_pButton(nullptr), m_pSelButton(nullptr),
      m_pBadge(nullptr), m_pFont(GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr)),
      m_nMarginLeft(UiMetrics().m_nLen5a), m_nMarginRight(UiMetrics().m_nLen5a), m_nMarginTop(UiMetrics().m_nLen5a),
      m_nMarginBottom(UiMetrics().m_nLen5a), m_nButtonHeight(0), m_nButtonWidth(0), m_nColumnGap(0),
      m_nLineGap(UiMetrics().m_nLen5a) {
  UiInitPtrArray(m_entries, 5);
  Create(frame, 1);
  SetCanFocus(1);
  // Both values must be -1 to mean the whole screen; one alone is used as it stands.
  if (areaWidth == -1 && areaHeight == -1) {
    areaWidth = ScreenW(frame);
    areaHeight = ScreenH(frame);
  }
  COrvoImage* image = frame ? frame->LoadImage(u"\\recommendctl.png") : nullptr;
  // An image with no width or height counts as missing, since the box takes its size from the
  // image. The box then gets a size derived from the area, and OnDraw fills a plain rectangle.
  if (ImageW(image) > 0 && ImageH(image) > 0) {
    m_pFrameImage = image;
    SetSize(ImageW(image), ImageH(image));
  } else {
    SetSize(areaWidth - 40, 185);
  }
  if (x < 0 || y < 0) {
    x = (areaWidth - m_nWidth) / 2;
    y = (areaHeight - m_nHeight) / 2;
  }
  SetPosition(x, y);
  m_nButtonHeight = UiFontHeight(m_pFont) + UiMetrics().m_nLen5a;
  m_nButtonWidth = UiTextWidth(m_pFont, u"结束阅读") + UiMetrics().m_nLen20b;
  // Half of the width left over by two buttons and the margins goes between the buttons;
  // PlaceEntry splits the rest between the two sides. With width 200, buttons of 60 and margins of
  // 5, 70 is left and the gap is 35.
  m_nColumnGap = (m_nWidth - 2 * m_nButtonWidth - m_nMarginLeft - m_nMarginRight) / 2;
  if (frame) {
    m_pButton = frame->LoadImageEx(u"\\control\\button_22.png", EImage_Scale, m_nButtonWidth, m_nButtonHeight);
    m_pSelButton = frame->LoadImageEx(u"\\control\\button_21.png", EImage_Scale, m_nButtonWidth, m_nButtonHeight);
    m_pBadge = frame->LoadImage(u"\\readbookinfo\\free.png");
  }
}

CRecommendBox::~CRecommendBox() {
  Clear();
  m_entries.FreeData();
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

// Frees the strings the entry owns, as its two flags tell, and then the record. It also serves
// entries that AddEntry built only in part, as delete[] accepts a null pointer.
void CRecommendBox::FreeEntry(tagRecommendEntry* e) {
  if (!e) return;
  if (e->bTextOwned) delete[] e->pText;
  if (e->bLinkOwned) delete[] e->pLink;
  delete e;
}

// Entry pointers handed to the owner by Activate are dead after this. The selection goes back to
// -1, meaning none.
void CRecommendBox::Clear() {
  for (int i = 0; i < m_entries.m_nCount; ++i) FreeEntry(EntryAt(i));
  m_entries.RemoveAll();
  m_nSelected = -1;
}

// Sets the entry's rectangle from the last one in the list, so it must run before the entry is
// added. Lines stack downwards, the first button after a line opens a new row, and a button after
// a button goes to its right in the same row.
void CRecommendBox::PlaceEntry(tagRecommendEntry* e) {
  const int fh = UiFontHeight(m_pFont);
  // The left edge of the first button in a row. With width 200, buttons of 60, margins of 5 and a
  // column gap of 35 this is 5 + 35 / 2 = 22, so a second button starts at 22 + 60 + 35 = 117.
  const int buttonLeft =
      m_nMarginLeft + (m_nWidth - 2 * m_nButtonWidth - m_nMarginLeft - m_nColumnGap - m_nMarginRight) / 2;
  // For an empty list the index is -1, and the code counts on EntryAt answering null for it.
  const tagRecommendEntry* prev = EntryAt(m_entries.m_nCount - 1);
  if (!prev) {
    e->top = m_nMarginTop;
    if (e->bButton) {
      e->left = buttonLeft;
      e->right = e->left + m_nButtonWidth;
      e->bottom = e->top + m_nButtonHeight;
    } else {
      e->left = m_nMarginLeft;
      e->right = m_nWidth - m_nMarginRight;
      e->bottom = e->top + fh;
    }
    return;
  }
  if (!e->bButton) {
    e->top = prev->bottom + m_nLineGap;
    // A line takes over the left and right edges of the entry above it, whatever kind that is.
    e->left = prev->left;
    e->right = prev->right;
    e->bottom = e->top + fh;
  } else if (!prev->bButton) {
    // Five line gaps set the buttons apart from the text, and this distance shrinks too when
    // FitToEntries reduces the gap.
    e->top = prev->bottom + 5 * m_nLineGap;
    e->left = buttonLeft;
    e->right = e->left + m_nButtonWidth;
    e->bottom = e->top + m_nButtonHeight;
  } else {
    e->top = prev->top;
    e->left = prev->right + m_nColumnGap;
    e->right = e->left + m_nButtonWidth;
    e->bottom = e->top + m_nButtonHeight;
  }
}

// Returns 1 when the entry is in the list and 0 when nothing was added. Text or link passed
// without its copy flag is kept by pointer, so the caller must keep it alive as long as the entry.
// The order of calls is the order on screen, and Activate treats the last two entries specially.
int CRecommendBox::AddEntry(const char16_t* link, int copyLink, const char16_t* text, int copyText, int selectable,
                            int button, intptr_t word, intptr_t word2, intptr_t noBadge) {
  if (!text) return 0;
  tagRecommendEntry* e = new (std::nothrow) tagRecommendEntry{};
  if (!e) return 0;
  if (copyText) {
    e->pText = UiCopyText(text);
    e->bTextOwned = 1;
  } else {
    e->pText = const_cast<char16_t*>(text);
  }
  if (link && copyLink) {
    e->pLink = UiCopyText(link);
    e->bLinkOwned = 1;
  } else {
    e->pLink = const_cast<char16_t*>(link);
  }
  // A null link is allowed, but a link that was given and could not be copied fails the whole
  // entry.
  if (!e->pText || (link && !e->pLink)) {
    FreeEntry(e);
    return 0;
  }
  e->bSelectable = selectable;
  e->bButton = button;
  e->nWord = word;
  e->nWord2 = word2;
  e->nNoBadge = noBadge;
  PlaceEntry(e);
  if (!m_entries.Add(e)) {
    FreeEntry(e);
    return 0;
  }
  return 1;
}

// To be called once the entries are in, as it takes the height from the first and last of them. It
// may lower the line gap for good, which also narrows the text inset in OnDraw and the spacing of
// entries added later.
void CRecommendBox::FitToEntries() {
  // An empty box keeps its size: there is nothing to fit.
  const tagRecommendEntry* first = EntryAt(0);
  const tagRecommendEntry* last = EntryAt(m_entries.m_nCount - 1);
  if (!first || !last) return;
  int height = m_nMarginTop + (last->bottom - first->top) + m_nMarginBottom;
  const int screenH = ScreenH(m_pFrame);
  if (screenH > 0 && height > screenH && m_nLineGap > 1) {
    // A short screen: the lines close up until the box fits on it.
    std::vector<tagRecommendEntry*> all;
    // The pointers are set aside because PlaceEntry looks at the end of the list: emptying it and
    // adding the entries again one by one repeats the original layout with the smaller gap.
    for (int i = 0; i < m_entries.m_nCount; ++i) all.push_back(EntryAt(i));
    while (height > screenH && m_nLineGap > 1) {
      // Integer halving with a floor of 1, for example 5, 2, 1, so the loop ends even when the
      // entries still do not fit.
      m_nLineGap = std::max(1, m_nLineGap / 2);
      m_entries.RemoveAll();
      for (tagRecommendEntry* e : all) {
        PlaceEntry(e);
        m_entries.Add(e);
      }
      height = m_nMarginTop + (all.back()->bottom - all.front()->top) + m_nMarginBottom;
    }
  }
  if (height == m_nHeight) return;
  SetSize(m_nWidth, height);
  // The frame picture is loaded again at the new size; a box that began without one keeps its
  // plain fill.
  if (m_pFrame && m_pFrameImage)
    m_pFrameImage = m_pFrame->LoadImageEx(u"\\recommendctl.png", EImage_Scale, m_nWidth, m_nHeight);
  // The new height needs a new top: the box is centred on the screen's height and keeps its x.
  SetPosition(m_nX, (ScreenH(m_pFrame) - m_nHeight) / 2);
}

void CRecommendBox::SetCurrent(int index) {
  if (index < 0 || index >= m_entries.m_nCount) return;
  m_nSelected = index;
}

void CRecommendBox::OnDraw() {
  if (!m_pEngine) return;
  const int l = m_nX, t = m_nY, r = m_nX + m_nWidth, b = m_nY + m_nHeight;
  if (m_pFrameImage) {
    m_pEngine->DrawTransImage(l, t, m_pFrameImage, 0);
    m_pEngine->DrawRect(l, t, r, b, 0, 1);
  } else {
    m_pEngine->FillRect(l, t, r, b, 0);
  }
  if (!m_pFont) return;
  const int fh = UiFontHeight(m_pFont);
  for (int i = 0; i < m_entries.m_nCount; ++i) {
    tagRecommendEntry* e = EntryAt(i);
    const int ex = m_nX + e->left, ey = m_nY + e->top, ew = e->right - e->left, eh = e->bottom - e->top;
    const bool selected = i == m_nSelected && e->bSelectable;
    const uint32_t colour = GetPaletteColor(selected ? 38 : 37);
    if (e->bButton) {
      COrvoImage* image = i == m_nSelected ? m_pSelButton : m_pButton;
      if (image) m_pEngine->DrawTransImage(ex, ey, image, 0);
      m_pEngine->DrawString(ex + (ew - UiTextWidth(m_pFont, e->pText)) / 2, ey + (eh - fh) / 2, colour,
                            m_pFont->GetFontHandle(), e->pText, -1);
      continue;
    }
    // Lines start a line gap in, past the rounded end of the highlight a selected line sits on.
    const int pad = m_nLineGap;
    const int badgeW = e->nNoBadge == 0 ? ImageW(m_pBadge) : 0;
    // The width for text once the inset, a gap before the badge and the badge are taken off: 200
    // wide with a gap of 5 and a badge of 20 leaves 170.
    const int room = ew - m_nLineGap - pad - badgeW;
    const bool cut = UiTextWidth(m_pFont, e->pText) > room;
    if (selected && m_pFrame) {
      COrvoImage* bar = m_pFrame->LoadImageEx(u"\\selected.png", EImage_Scale, ew, eh);
      if (bar) m_pEngine->DrawTransImage(ex, ey, bar, 0);
    }
    const char16_t* shown = e->pText;
    // A text too long for its line scrolls while selected and is shortened with an ellipsis
    // otherwise.
    if (selected && cut) {
      m_pEngine->DrawScrollString(3, 2, ex + pad, ey, colour, m_pFont->GetFontHandle(), e->pText,
                                  ex + ew - 2 * m_nLineGap - badgeW);
    } else {
      m_pEngine->ResetScrollString(e->pText);
      if (cut) shown = COrvoGfxEngine::EllipsisString(e->pText, -1, m_pFont, room);
      if (shown) m_pEngine->DrawString(ex + pad, ey, colour, m_pFont->GetFontHandle(), shown, -1);
    }
    if (e->nNoBadge == 0 && m_pBadge) {
      const int tw = UiTextWidth(m_pFont, cut ? (shown ? shown : e->pText) : e->pText);
      // The badge follows the visible text, but no further than the text room. With the numbers
      // above, a text 100 wide puts it at 5 + 100 + 5 = 110, and a scrolling one at 180, so that
      // it ends on the line's right edge.
      const int bx = ex + pad + (cut && selected ? room : (tw < room ? tw : room)) + m_nLineGap;
      m_pEngine->DrawTransImage(bx, ey + 1, m_pBadge, 0);
    }
  }
}

// Skips entries that cannot be selected and does not wrap; if none is found the selection stays.
// From -1, a step down begins at entry 0 and a step up finds nothing. The key counts as handled
// either way.
int CRecommendBox::Move(int step) {
  for (int i = m_nSelected + step; i >= 0 && i < m_entries.m_nCount; i += step) {
    if (EntryAt(i)->bSelectable) {
      m_nSelected = i;
      break;
    }
  }
  return EResult_Handled;
}

void CRecommendBox::Activate() {
  const int count = m_entries.m_nCount;
  tagRecommendEntry* e = EntryAt(m_nSelected);
  if (!e || !m_pOwner) return;
  // The last two entries are told apart by position, not by their button flag: of five entries,
  // index 4 and index 3 close the box, while 0 to 2 leave it open and report themselves.
  if (m_nSelected == count - 1) {
    SetVisible(0);
    m_nSelected = -1;
    m_pOwner->OnNotify(this, ERecommend_Last, 0, 0);
  } else if (m_nSelected == count - 2) {
    SetVisible(0);
    m_pOwner->OnNotify(this, ERecommend_SecondLast, 0, 0);
  } else {
    // The record travels in the pointer-sized value; the code carries its index.
    m_pOwner->OnNotify(this, ERecommend_Entry, m_nSelected, reinterpret_cast<intptr_t>(e));
  }
}

int CRecommendBox::OnKey(int key, int action) {
  if (action != EKeyAction_Release) return 0;
  switch (key) {
    case EUiKey_Up: return Move(-1);
    case EUiKey_Down: return Move(1);
    case EUiKey_Select:
      Activate();
      return EResult_Handled;
    default: return 0;
  }
}

int CRecommendBox::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  return OnPen(action, x, y);
}

// A press selects and a release on the selected entry activates it, while a release on a different
// entry clears the selection. Other pen actions over a selectable entry are consumed without
// effect. Entries that cannot be selected are passed over, and a pen outside the rest answers 0
// and leaves the selection alone.
int CRecommendBox::OnPen(int action, int x, int y) {
  for (int i = 0; i < m_entries.m_nCount; ++i) {
    const tagRecommendEntry* e = EntryAt(i);
    if (!e->bSelectable) continue;
    if (x < m_nX + e->left || x >= m_nX + e->right || y < m_nY + e->top || y >= m_nY + e->bottom) continue;
    if (action == EPenAction_Down) {
      m_nSelected = i;
    } else if (action == EPenAction_Up) {
      if (i == m_nSelected) Activate();
      else m_nSelected = -1;
    }
    return EResult_Handled;
  }
  return 0;
}
