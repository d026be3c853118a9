// Combo box: rows window, keys and pen, drawing of the box, the open list and the size preview.
#include "ui/controls/combo_box.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {
// A missing image counts as zero wide and zero high, so the layout sums below work without null
// tests of their own.
int ImageW(const COrvoImage* image) { return image ? image->Width() : 0; }
int ImageH(const COrvoImage* image) { return image ? image->Height() : 0; }
}  // namespace

CComboBox::CComboBox()
    : m_nFirst(0), m_nOffset(0), m_nLast(0), m_items(5), m_descriptions(5), m_pSource(nullptr),
      m_pScrollBar(nullptr), m_pComboListener(nullptr), m_nSel(0), m_nSavedSel(0), m_nHighlight(0),
      m_nRows(VISIBLE_ROWS), m_pArrow(nullptr), m_pBubble(nullptr), m_pPreview(nullptr), m_bOpen(0),
      m_pFont(nullptr), m_pPreviewFont(nullptr), m_nBubbleX(0), m_nBubbleY(0), m_listRect{0, 0, 0, 0},
      m_nBottomReserve(0), m_nRowHeight(0) {}

// The scroll bar and the item texts are owned and deleted here, while the fonts go back to the
// font cache. The images obtained from the frame, the size array and the listener are left alone.
CComboBox::~CComboBox() {
  delete m_pScrollBar;
  ReleaseCachedFont(m_pFont);
  ReleaseCachedFont(m_pPreviewFont);
  m_items.DeleteAll<CWideStringItem>();
  m_descriptions.DeleteAll<CWideStringItem>();
}

// Returns null when the allocation fails; otherwise the caller gets a combo that has already been
// through Create.
CComboBox* CreateComboBox(CAppFrame* frame, int bottomReserve, const char16_t* element) {
  CComboBox* combo = new (std::nothrow) CComboBox();
  if (combo) combo->Create(frame, bottomReserve, element);
  return combo;
}

// Takes the skin element, images and fonts, and puts the selection and the row window at the
// start. Without a frame the images stay null and the row height comes from the font alone.
void CComboBox::Create(CAppFrame* frame, int bottomReserve, const char16_t* element) {
  const auto& m = UiMetrics();
  CreateFromSkin(frame, element, 1);
  // While the list scrolls, m_nLast is the index of the last visible row itself, so four rows span
  // 0 to 3.
  m_nLast = m_nRows - 1;
  m_nSel = m_nHighlight = 0;
  m_nFirst = m_nOffset = 0;
  if (frame) {
    m_pArrow = frame->LoadImage(u"\\combobox.png");
    COrvoImage* tip = frame->LoadImage(u"\\combobox_tip.png");
    // The bubble is the tip image stretched to the screen width less a margin on both sides; the
    // size preview uses the same image unscaled.
    m_pBubble = tip ? frame->GetImageVariant(tip, EImage_Scale, frame->GetScreenWidth() - 2 * m.m_nLen20a, ImageH(tip))
                    : nullptr;
    m_pPreview = tip;
  }
  m_nRowHeight = ImageH(m_pArrow);
  SetCanFocus(1);
  m_nBottomReserve = bottomReserve;
  m_pFont = GetCachedFont(m.m_nFontNormal, 0, 0, nullptr);
  UpdatePreviewFont();
  // A row must hold a line of text even when the arrow image is low or missing: with a font size
  // of 16 and an 18 pixel arrow the row becomes 20 high.
  if (m_nRowHeight < m.m_nFontNormal + 4) m_nRowHeight = m.m_nFontNormal + 4;
}

const char16_t* CComboBox::GetItemText(int index) const {
  const CWideStringItem* s = static_cast<const CWideStringItem*>(m_items.GetAt(index));
  return s ? s->m_pText : nullptr;
}

// Drops the texts only. The selection and the row window keep their values until SetItems or
// SetSelection sets them.
void CComboBox::ClearItems() { m_items.DeleteAll<CWideStringItem>(); }

// Replaces the items and selects the first one, without telling the listener. Null texts are
// skipped and later items move up, so {A, null, B} stores B at index 1.
void CComboBox::SetItems(const char16_t* const* texts, int count) {
  ClearItems();
  m_nSel = m_nHighlight = 0;
  for (int i = 0; texts && i < count; ++i) {
    if (!texts[i]) continue;
    CWideStringItem* s = new (std::nothrow) CWideStringItem(texts[i], -1);
    // The list owns an item only once Add has succeeded, so a refused one is deleted here.
    if (s && !m_items.Add(s)) delete s;
  }
  Relayout();
}

void CComboBox::AddItem(const char16_t* text) {
  if (!text) return;
  CWideStringItem* s = new (std::nothrow) CWideStringItem(text, -1);
  if (s && !m_items.Add(s)) delete s;
  Relayout();
}

void CComboBox::SetItemSource(const int* source) {
  m_pSource = source;
  Relayout();
}

// Must run after the highlight changes, because OnDraw uses the font kept here. Sizes start at
// element 1: with {3, 12, 16, 20} and highlight 1 the font size is 16. An index outside the count
// leaves no preview font, which also suppresses the preview.
void CComboBox::UpdatePreviewFont() {
  ReleaseCachedFont(m_pPreviewFont);
  m_pPreviewFont = nullptr;
  // Only a highlight the source has a size for gets a preview font.
  if (m_pSource && m_pSource[0] != 0 && m_nHighlight >= 0 && m_nHighlight < m_pSource[0])
    m_pPreviewFont = GetCachedFont(m_pSource[m_nHighlight + 1], 0, 0, nullptr);
}

// Sets up the row window and the scroll bar for the current item count. An empty list returns
// early and changes nothing.
void CComboBox::Relayout() {
  const auto& m = UiMetrics();
  const int count = m_items.m_nCount;
  if (count == 0) return;
  if (count > m_nRows) {
    if (!m_pScrollBar) {
      // The bar is created the first time the items outnumber the rows and is then kept, merely
      // hidden when the list gets short again. If creation fails, HasBar stays false and the keys
      // treat the list as one that does not scroll.
      m_pScrollBar = CScrollBar::Create(m_pFrame);
      if (!m_pScrollBar) return;
    }
    m_pScrollBar->CWidget::SetSize(2 * m.m_nLen9, m.m_nLen10b);
    m_pScrollBar->SetVisible(1);
    m_pScrollBar->SetHeight(m_nRowHeight * m_nRows);
    m_pScrollBar->SetPosition(m_nX + m_nWidth - m_pScrollBar->GetWidth(), m_nY + m_nHeight);
    // The bar counts in items, one position for each index, so SetPos can take m_nSel directly.
    m_pScrollBar->SetRange(0, count - 1, m_nSel);
    m_pScrollBar->SetPageSize(m_nRows);
    m_pScrollBar->SetDrawTrack(1);
    m_pScrollBar->SetScrollListener(this);
    m_nFirst = 0;
    m_nLast = m_nRows - 1;
    m_nOffset = m_nSel < m_nRows ? m_nSel : m_nRows - 1;
  } else {
    m_nFirst = 0;
    // Here m_nLast is one past the last index, unlike in the scrolling case: three items give 3.
    // Code that walks or tests rows must therefore also compare with the item count, as OnDraw and
    // OnPen do.
    m_nLast = count;
    m_nOffset = m_nSel;
    if (m_pScrollBar) m_pScrollBar->SetVisible(0);
  }
}

// Selects an item from code and brings it into the window; the listener is not told. The upper
// limit is applied first, so an empty list gives -1 and then 0.
void CComboBox::SetSelection(int index) {
  const int count = m_items.m_nCount;
  if (index > count - 1) index = count - 1;
  if (index < 0) index = 0;
  m_nSel = m_nHighlight = index;
  if (HasBar()) {
    m_pScrollBar->SetRange(0, count - 1, m_nSel);
    // The window moves just far enough to show the selection, keeping m_nSel equal to m_nFirst +
    // m_nOffset. With 10 items and 4 rows, index 6 gives rows 3 to 6 and offset 3, while index 2
    // gives rows 0 to 3 and offset 2.
    if (m_nSel > m_nRows - 1) {
      m_nFirst = m_nSel - m_nRows + 1;
      m_nLast = m_nSel;
      m_nOffset = m_nRows - 1;
    } else {
      m_nFirst = 0;
      m_nLast = m_nRows - 1;
      m_nOffset = m_nSel;
    }
  } else {
    m_nOffset = m_nSel;
  }
  UpdatePreviewFont();
}

// Moves only the window, as the scroll bar asks; selection and highlight stay. With 10 items and 4
// rows, 50 percent shows rows 5 to 8, and 90 percent would start at 9 and is pulled back to rows 6
// to 9.
int CComboBox::ScrollToPercent(int percent) {
  const int count = m_items.m_nCount;
  m_nFirst = percent * count / 100;
  m_nLast = m_nFirst + m_nRows - 1;
  if (m_nLast > count - 1) {
    m_nFirst = count - m_nRows;
    m_nLast = count - 1;
  }
  if (m_nFirst < 0) m_nFirst = 0;
  return 0;
}

int CComboBox::SetFocus(int flag) { return CWidget::SetFocus(flag); }

// The selection saved here is what PageDown restores and what NotifyIfChanged compares with, so it
// must be taken before any key or pen moves m_nSel.
void CComboBox::Open() {
  m_nSavedSel = m_nSel;
  m_nHighlight = m_nSel;
  m_bOpen = 1;
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nSel);
}

// Compares with the selection at opening, so moving away and back again reports nothing. The
// structure lives on the stack and is gone once OnSelect returns.
void CComboBox::NotifyIfChanged() {
  if (m_nSel != m_nSavedSel && m_pComboListener) {
    tagComboSelection s{m_nSel, GetItemText(m_nSel)};
    m_pComboListener->OnSelect(this, s);
  }
}

void CComboBox::Close(int notify) {
  // The list is marked closed before the listener runs, so OnSelect already sees IsOpen as 0.
  m_bOpen = 0;
  if (notify) NotifyIfChanged();
}

// Keys act on release. While the list is open other key actions are swallowed; while it is closed
// they are left to the caller.
int CComboBox::OnKey(int key, int action) {
  if (action != EKeyAction_Release) return m_bOpen ? EResult_Handled : 0;
  const int count = m_items.m_nCount;
  if (!m_bOpen) {
    if (key == EUiKey_Select && count > 0) {
      Open();
      UpdatePreviewFont();
      return EResult_Handled;
    }
    return 0;
  }
  const bool bar = HasBar();
  switch (key) {
    case EUiKey_Up:
      // Up on the first item wraps to the last: with 10 items and 4 rows the selection becomes 9,
      // the window 6 to 9 and the offset 3.
      if (m_nSel <= 0) {
        m_nSel = count - 1;
        if (bar) {
          m_nLast = count - 1;
          m_nFirst = m_nLast - m_nRows + 1;
          if (m_nFirst < 0) {
            m_nFirst = 0;
            m_nLast = m_nRows - 1;
          }
          m_nOffset = m_nSel - m_nFirst;
        }
      } else {
        --m_nSel;
        if (bar) {
          // The marker first moves within the window; the window itself scrolls only once the
          // marker is on its top row.
          if (m_nOffset > 0) --m_nOffset;
          else if (m_nFirst > 0) --m_nFirst, --m_nLast;
        }
      }
      if (!bar) m_nOffset = m_nSel;
      if (m_pScrollBar && bar) m_pScrollBar->SetPos(m_nSel);
      m_nHighlight = m_nSel;
      break;
    case EUiKey_Down:
      if (m_nSel >= count - 1) {
        m_nSel = 0;
        if (bar) {
          m_nFirst = 0;
          m_nLast = m_nRows - 1;
          m_nOffset = 0;
        }
      } else {
        ++m_nSel;
        if (bar) {
          // The mirror of the upward step: from item 3 on the bottom row of window 0 to 3, Down
          // selects item 4 and shifts the window to 1 to 4.
          if (m_nOffset < m_nRows - 1) ++m_nOffset;
          else if (m_nLast < count - 1) ++m_nFirst, ++m_nLast;
        }
      }
      if (!bar) m_nOffset = m_nSel;
      if (m_pScrollBar && bar) m_pScrollBar->SetPos(m_nSel);
      m_nHighlight = m_nSel;
      break;
    // Cancels: the selection from before opening comes back and the listener hears nothing.
    case EUiKey_PageDown:
      m_nSel = m_nHighlight = m_nSavedSel;
      Close(0);
      break;
    case EUiKey_Select:
      Close(1);
      break;
    default:
      return EResult_Handled;
  }
  UpdatePreviewFont();
  return EResult_Handled;
}

// The bar is tested before the list because OnDraw places it inside the list rectangle, where it
// would otherwise count as zone 2. The rectangle is the one from the last drawing of the open
// list.
int CComboBox::HitZone(int x, int y) {
  const tagUiPoint p{x, y};
  if (HitTest(p)) return 1;
  if (m_pScrollBar && m_pScrollBar->IsVisible() && m_bOpen && m_pScrollBar->HitTest(p)) return 3;
  if (m_bOpen && x >= m_listRect.left && x <= m_listRect.right && y >= m_listRect.top && y <= m_listRect.bottom)
    return 2;
  return 0;
}

// Turns a pen height into an item index: with first row 3, list top 100 and row height 20, y 145
// gives 3 + 2 = 5. The result may lie past the last item, so callers check it.
int CComboBox::RowAt(int y) const {
  if (m_nRowHeight <= 0) return -1;
  return m_nFirst + (y - m_listRect.top) / m_nRowHeight;
}

// Pressing shows what would be chosen, and releasing chooses it or opens and closes the list.
// While the list is open every press, move and release is reported as handled, wherever it falls.
int CComboBox::OnPen(int action, int x, int y) {
  const int zone = HitZone(x, y);
  const bool inList = m_bOpen && x >= m_listRect.left && x <= m_listRect.right && y >= m_listRect.top &&
                      y <= m_listRect.bottom;
  const bool barShown = m_pScrollBar && m_pScrollBar->IsVisible() && HasBar();
  if (action == EPenAction_Down) {
    if (zone == 1) {
      SetFocus(1);
      return EResult_Handled;
    }
    if (!m_bOpen) return 0;
    // The bar lies within the list rectangle, so it gets the pen first; otherwise a press on it
    // would highlight the row beneath.
    if (barShown && m_pScrollBar->OnPen(action, x, y)) return EResult_Handled;
    if (inList) {
      const int row = RowAt(y);
      // The rectangle test includes the bottom edge, which belongs to the row after the last one
      // shown. With four rows of 20 from top 100, y 180 gives m_nFirst + 4, which is rejected
      // here.
      if (row >= 0 && row < m_items.m_nCount && row <= m_nLast) {
        m_nHighlight = row;
        UpdatePreviewFont();
      }
    }
    return EResult_Handled;
  }
  if (action == EPenAction_Up) {
    if (zone == 1) {
      SetFocus(1);
      if (m_bOpen) m_bOpen = 0;
      else Open();
      // After Open both selections are equal, so a report can come only from closing, when the
      // keys had moved the selection meanwhile.
      NotifyIfChanged();
      UpdatePreviewFont();
      return EResult_Handled;
    }
    if (!m_bOpen) return 0;
    if (barShown && m_pScrollBar->OnPen(action, x, y)) return EResult_Handled;
    if (inList) {
      const int row = RowAt(y);
      if (row >= 0 && row < m_items.m_nCount && row <= m_nLast) {
        m_bOpen = 0;
        m_nSel = m_nHighlight = row;
        UpdatePreviewFont();
      }
      // Below the last row the list stays open; a selection the keys changed is reported all the same.
      NotifyIfChanged();
      return EResult_Handled;
    }
    // Releasing outside the box and the list closes it and keeps a selection made with the keys,
    // whereas PageDown takes it back.
    Close(1);
    return EResult_Handled;
  }
  if (action == EPenAction_Move && m_bOpen) {
    if (zone != 0 && barShown) m_pScrollBar->OnPen(action, x, y);
    return EResult_Handled;
  }
  return 0;
}

// Besides painting, this settles state the pen code relies on: the list rectangle, the bar
// position and the closing on lost focus. An empty combo draws nothing at all.
void CComboBox::OnDraw() {
  const auto& m = UiMetrics();
  const int count = m_items.m_nCount;
  if (!m_pEngine || count == 0 || !m_pFrame) return;
  const int inset = m.m_nLen4a, fh = UiFontHeight(m_pFont);
  const int aw = ImageW(m_pArrow), ah = ImageH(m_pArrow);
  const int left = m_nX, top = m_nY, right = m_nX + m_nWidth, bottom = m_nY + m_nHeight;
  const char16_t* selText = GetItemText(m_nSel);
  auto shortened = [&](const char16_t* text, int width) -> const char16_t* {
    if (!text) return nullptr;
    if (UiTextWidth(m_pFont, text) <= width) return text;
    return COrvoGfxEngine::EllipsisString(text, -1, m_pFont, width);
  };
  if (!m_bFocus) {
    // Losing the focus closes the list at the next drawing, without a report to the listener.
    m_bOpen = 0;
    m_pEngine->FillRect(left, top, right, bottom, GetPaletteColor(12));
    // The frame of the unfocused box shares its colour with the selection fill of rows.
    const uint32_t frame = GetPaletteColor(15);
    m_pEngine->DrawFillRect(left, top, right, top + 1, frame);
    m_pEngine->DrawFillRect(left, bottom - 1, right, bottom, frame);
    m_pEngine->DrawFillRect(left, top, left + 1, bottom, frame);
    m_pEngine->DrawFillRect(right - 1, top, right, bottom, frame);
    UiDrawString(m_pEngine, left + inset, top + ((m_nHeight - fh) >> 1), GetPaletteColor(19), m_pFont,
                 shortened(selText, m_nWidth - aw));
  } else {
    m_pEngine->FillRect(left, top, right, bottom, GetPaletteColor(17), GetPaletteColor(13), 1);
    UiDrawString(m_pEngine, left + inset, top + ((m_nHeight - fh) >> 1), GetPaletteColor(17), m_pFont,
                 shortened(selText, m_nWidth - aw));
  }
  if (m_bOpen && m_bFocus) {
    const int rows = m_nRows < count ? m_nRows : count;
    int listTop = bottom, listBottom = bottom + rows * m_nRowHeight;
    // The list flips above the box when it would run into the reserved strip. With screen height
    // 320, reserve 30, a box from 240 to 264 and four rows of 20, the bottom would be 344, past
    // 290, so the list takes 160 to 240.
    if (listBottom > m_pFrame->GetScreenHeight() - m_nBottomReserve) {
      listBottom = top;
      listTop = top - rows * m_nRowHeight;
    }
    m_listRect = tagUiRect{left, listTop, right, listBottom};
    m_pEngine->FillRect(left, listTop, right, listBottom - m.m_nLen1b, GetPaletteColor(16), GetPaletteColor(12),
                        m.m_nLen1b);
    int textRight = right;
    if (m_pScrollBar && m_pScrollBar->IsVisible() && HasBar()) {
      // Placed anew at each drawing, since the list may open below or above the box; the rows then
      // end left of the bar.
      m_pScrollBar->SetPosition(right - m_pScrollBar->GetWidth() - m.m_nLen1b, listTop);
      m_pScrollBar->Paint();
      textRight -= m_pScrollBar->GetWidth() + m.m_nLen1b;
    }
    for (int i = m_nFirst; i <= m_nLast && i < count; ++i) {
      const int rowTop = listTop + (i - m_nFirst) * m_nRowHeight;
      const int ty = rowTop + ((m_nRowHeight - fh) >> 1);
      const char16_t* text = GetItemText(i);
      const int room = textRight - left - inset;
      if (i == m_nHighlight) {
        m_pEngine->FillRect(left + m.m_nLen1b, rowTop, textRight - m.m_nLen1b, rowTop + m_nRowHeight - m.m_nLen2e,
                            GetPaletteColor(14), GetPaletteColor(14), m.m_nLen1b);
        // A highlighted text too wide for its row is drawn by DrawScrollString instead of being
        // shortened, which needs a real font handle.
        if (UiTextWidth(m_pFont, text) > room && m_pFont)
          m_pEngine->DrawScrollString(3, 2, left + inset, ty, GetPaletteColor(18), m_pFont->GetFontHandle(), text,
                                      textRight);
        else UiDrawString(m_pEngine, left + inset, ty, GetPaletteColor(18), m_pFont, text);
      } else {
        UiDrawString(m_pEngine, left + inset, ty, GetPaletteColor(17), m_pFont, shortened(text, room));
      }
    }
    // The description bubble: two lines of the highlighted item, when descriptions were given.
    const CWideStringItem* d1 = static_cast<const CWideStringItem*>(m_descriptions.GetAt(2 * m_nHighlight));
    // Descriptions are stored in pairs, so item 3 uses entries 6 and 7; the bubble appears only
    // when both exist.
    const CWideStringItem* d2 = static_cast<const CWideStringItem*>(m_descriptions.GetAt(2 * m_nHighlight + 1));
    if (m_pBubble && ImageW(m_pBubble) > 0 && d1 && d2) {
      // Measured from whichever is higher, the box or a list that flipped above it, so the bubble
      // clears both.
      const int by = (listTop < top ? listTop : top) - ImageH(m_pBubble) - m.m_nLen3a + m.m_nLen10b;
      m_pEngine->DrawTransImage(m_nBubbleX, by, m_pBubble, 0);
      // The space left by two lines is split into three equal gaps: a height of 60 with 18 pixel
      // lines gives 8, placing the lines at 8 and 34.
      const int gap = (ImageH(m_pBubble) - 2 * fh) / 3;
      const uint32_t c = GetPaletteColor(18);
      UiDrawString(m_pEngine, m_nBubbleX + (ImageW(m_pBubble) - UiTextWidth(m_pFont, d1->m_pText)) / 2, by + gap, c,
                   m_pFont, d1->m_pText);
      UiDrawString(m_pEngine, m_nBubbleX + (ImageW(m_pBubble) - UiTextWidth(m_pFont, d2->m_pText)) / 2,
                   by + 2 * gap + fh, c, m_pFont, d2->m_pText);
    }
    if (m_pPreview && ImageW(m_pPreview) > 0 && m_pSource && m_pSource[0] > m_nHighlight && m_pPreviewFont) {
      const int sw = m_pFrame->GetScreenWidth(), sh = m_pFrame->GetScreenHeight();
      const int pw = ImageW(m_pPreview), ph = ImageH(m_pPreview);
      int px, py;
      const char16_t* text;
      // On a screen wider than high the preview keeps a fixed distance from the bottom and shows
      // m_previewText; otherwise it sits on the reserved strip with a fixed sample text.
      if (sh < sw) {
        px = (sw - pw) >> 1;
        py = sh - ph - m.m_nLen24;
        text = m_previewText.m_pText;
      } else {
        px = (sw - pw) / 2;
        py = sh - m_nBottomReserve - ph;
        text = u"Pagoro 掌上书苑";
      }
      m_pEngine->DrawTransImage(px, py, m_pPreview, 0);
      if (text && text[0])
        UiDrawString(m_pEngine, px + (pw - UiTextWidth(m_pPreviewFont, text)) / 2,
                     py + (ph - UiFontHeight(m_pPreviewFont)) / 2, GetPaletteColor(9), m_pPreviewFont, text);
    }
  }
  // The arrow comes last and is centred on the box height; without an image a plain filled block
  // takes its place.
  if (m_pArrow && aw > 0) m_pEngine->DrawBitBlt(right - aw - 1, top + ((m_nHeight - ah) >> 1), m_pArrow);
  else m_pEngine->FillRect(right - m.m_nLen5a - m.m_nLen10b, top + m.m_nLen2e, right - m.m_nLen1b, bottom - m.m_nLen1b, 0xFFFFFF);
}
