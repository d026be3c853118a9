// The block list: rows, pen routing, the tap-to-action table, scrolling by moving controls, the
// keyword field above the input panel and the page-jump bar.
#include "pages/catalog/blocks/block_list.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "pages/catalog/blocks/block_row.h"
#include "pages/catalog/blocks/block_widgets.h"
#include "pages/catalog/catalog_env.h"
#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

int BlockActionFor(int t, int k, const tagBlockActionData* data) {
  switch (k) {
    case ECtl_CoverCentre: return EAct_ContentDetail;
    case ECtl_ContentLink: return (t == EBlock_NewsList || t == EBlock_NewsTagged) ? EAct_News : EAct_ContentDetail;
    case ECtl_CatalogTag: return EAct_CatalogInChannel;
    case ECtl_More:
      if (t < 1 || t > 21 || t == EBlock_Search || t == EBlock_CatalogText || t == EBlock_NameList) return 0;
      switch (t) {
        case EBlock_RankList: return EAct_Rank;
        case EBlock_CatalogGrid: return EAct_CategoryTab;
        case EBlock_Recommend2: {
          std::u16string e = data ? data->extra : u"";
          return (e == u"3" || e == u"4" || e == u"5" || e == u"6") ? EAct_CatalogBlocks : EAct_CatalogContent;
        }
        case EBlock_AuthorShelf: return EAct_Author;
        case EBlock_NewsTagged: case EBlock_CatalogList: case EBlock_CatalogTagged: return EAct_ZoneChannel;
        case EBlock_UpdateText: return EAct_CatalogContent;
        default: return EAct_BlockMore;
      }
    case ECtl_Order: return EAct_SubscribePackage;
    case ECtl_ViewAll: return EAct_CatalogContent;
    case ECtl_CatalogLink:
      if (t == EBlock_CatalogList || t == EBlock_CatalogTagged || t == EBlock_TextList) return EAct_CatalogBlocks;
      if (t == EBlock_NewsTagged) return EAct_BlockMore;
      return EAct_CatalogInChannel;
    case ECtl_IdLink: return EAct_Author;
    case ECtl_BookUpdate: return EAct_BookUpdate;
    case ECtl_TextAdvert: return EAct_AdvertDetail;
    case ECtl_LastReading: return EAct_LastReading;
    case ECtl_MessageCount: return EAct_UserSpace;
    case ECtl_WelcomeCatalog: return EAct_CatalogBlocks;
    default: return 0;
  }
}

CBlockListCtrl::CBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode)
    : m_pOwner(owner), m_nMode(mode), m_rows(5), m_pCurrent(nullptr), m_pSelected(nullptr), m_nViewTop(0),
      m_nShift(0), m_nPageCount(0), m_nPage(0), m_nPagePressed(-1), m_pFont(nullptr) {
  Create(frame, 1);
  SetCanFocus(1);
  m_pFont = GetCachedFont(BlockMetrics().fontB, 0, 0, nullptr);
}

CBlockListCtrl::~CBlockListCtrl() {
  ClearBlocks();
  ReleaseCachedFont(m_pFont);
}

CBlockListCtrl* CreateBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode) {
  return new (std::nothrow) CBlockListCtrl(frame, owner, mode);
}

int CBlockListCtrl::AddRow(CBookListBlock* row) {
  if (!row) return 0;
  if (!m_rows.Add(row)) {
    delete row;
    return 0;
  }
  row->SetSink(this);
  return 1;
}

void CBlockListCtrl::ClearBlocks() {
  for (int i = 0; i < m_rows.GetCount(); ++i) delete GetRow(i);
  m_rows.RemoveAll();
  m_pCurrent = nullptr;
  m_pSelected = nullptr;
  m_nViewTop = 0;
  m_nShift = 0;
  m_nPageCount = 0;
  m_nPage = 0;
  m_nPagePressed = -1;
}

void CBlockListCtrl::ResetView() {
  if (m_nViewTop) ShiftRows(m_nViewTop);
  m_nViewTop = 0;
}

void CBlockListCtrl::SetSearchText(const std::u16string& text) {
  for (int i = 0; i < GetRowCount(); ++i)
    if (CBookListBlock* r = GetRow(i); r && r->GetType() == EBlock_Search) r->SetSearchText(text);
}

void CBlockListCtrl::ShiftRows(int dy) {
  for (int i = 0; i < GetRowCount(); ++i)
    if (CBookListBlock* r = GetRow(i); r && r->GetTag() != ETag_PageBar && r->GetTag() != ETag_PageBar2) r->MoveBy(dy);
}

int CBlockListCtrl::PageBarHeight() const { return HasPageBar() ? UiFontHeight(m_pFont) + 2 * BlockMetrics().gap + 4 : 0; }

int CBlockListCtrl::GetContentHeight() const {
  int h = 0;
  for (int i = 0; i < GetRowCount(); ++i)
    if (CBookListBlock* r = GetRow(i)) h += r->GetHeight();
  if (GetRowCount() > 0) {
    CBookListBlock* first = GetRow(0);
    CBookListBlock* last = GetRow(GetRowCount() - 1);
    if (first && last) h = last->GetTop() + last->GetHeight() - first->GetTop();
  }
  return h + PageBarHeight();
}

int CBlockListCtrl::PageBarTop() const {
  CBookListBlock* last = GetRowCount() ? GetRow(GetRowCount() - 1) : nullptr;
  return last ? last->GetTop() + last->GetHeight() : m_nY - m_nViewTop;
}

int CBlockListCtrl::PageBarButton(int index, tagUiRect* rect) const {
  if (!HasPageBar() || index < 0 || index > 3 || !rect) return 0;
  if ((index < 2 && m_nPage <= 0) || (index >= 2 && m_nPage >= m_nPageCount - 1)) return 0;
  int slot = m_nWidth / 5;
  int col = index < 2 ? index : index + 1;
  int top = PageBarTop() + 2;
  *rect = tagUiRect{m_nX + col * slot + 2, top, m_nX + (col + 1) * slot - 2, top + PageBarHeight() - 4};
  return 1;
}

void CBlockListCtrl::ScrollBy(int delta) {
  int maxTop = std::max(0, GetContentHeight() - m_nHeight);
  int top = std::max(0, std::min(maxTop, m_nViewTop + delta));
  int d = top - m_nViewTop;
  if (d == 0) return;
  m_nViewTop = top;
  ShiftRows(-d);
}

void CBlockListCtrl::OnDraw() {
  COrvoGfxEngine* e = m_pEngine;
  if (!e) return;
  e->PushAndSetClip(SRECT(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight));
  for (int i = 0; i < GetRowCount(); ++i) {
    CBookListBlock* r = GetRow(i);
    if (!r) continue;
    if (r->GetTop() >= m_nY + m_nHeight || r->GetTop() + r->GetHeight() <= m_nY) continue;
    r->Draw(r == m_pSelected, r->GetLeft(), r->GetTop(), e, r->GetWidth());
  }
  if (HasPageBar()) {
    int top = PageBarTop();
    static const char16_t* const kCaptions[4] = {u"首页", u"上页", u"下页", u"尾页"};
    for (int i = 0; i < 4; ++i) {
      tagUiRect rc;
      if (!PageBarButton(i, &rc)) continue;
      e->FillRect(rc.left, rc.top, rc.right, rc.bottom, GetPaletteColor(14), GetPaletteColor(m_nPagePressed == i ? 15 : 12), 1);
      int tw = UiTextWidth(m_pFont, kCaptions[i]);
      UiDrawString(e, (rc.left + rc.right - tw) / 2, (rc.top + rc.bottom - UiFontHeight(m_pFont)) / 2, GetPaletteColor(13),
                   m_pFont, kCaptions[i]);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d", m_nPage + 1, m_nPageCount);
    std::u16string text(buf, buf + std::char_traits<char>::length(buf));
    int tw = UiTextWidth(m_pFont, text.c_str());
    UiDrawString(e, m_nX + (m_nWidth - tw) / 2, top + (PageBarHeight() - UiFontHeight(m_pFont)) / 2, GetPaletteColor(0),
                 m_pFont, text.c_str());
  }
  // A thin scroll indicator when the content is taller than the list.
  int content = GetContentHeight();
  if (content > m_nHeight && m_nHeight > 0) {
    int w = std::max(2, BlockMetrics().rightMargin + 1);
    int thumb = std::max(8, m_nHeight * m_nHeight / content);
    int pos = (m_nHeight - thumb) * m_nViewTop / std::max(1, content - m_nHeight);
    e->DrawFillRect(m_nX + m_nWidth - w, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(11));
    e->DrawFillRect(m_nX + m_nWidth - w, m_nY + pos, m_nX + m_nWidth, m_nY + pos + thumb, GetPaletteColor(22));
  }
  e->PopClip();
}

int CBlockListCtrl::OnKey(int, int) { return 0; }

int CBlockListCtrl::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible) return 0;
  return OnPen(action, x, y);
}

int CBlockListCtrl::OnPen(int action, int x, int y) {
  tagUiPoint p{x, y};
  if (!HitTest(p)) return 0;
  // The page-jump bar.
  for (int i = 0; i < 4; ++i) {
    tagUiRect rc;
    if (!PageBarButton(i, &rc) || !PointInRect(0, p, rc)) continue;
    if (action == EPenAction_Down) m_nPagePressed = i;
    if (action == EPenAction_Up) {
      bool tapped = m_nPagePressed == i;
      m_nPagePressed = -1;
      if (tapped && m_pOwner) {
        int target = i == 0 ? 0 : i == 1 ? m_nPage - 1 : i == 2 ? m_nPage + 1 : m_nPageCount - 1;
        m_nPage = target;
        m_pOwner->OnGotoPage(target);
      }
    }
    return EResult_Handled;
  }
  if (action == EPenAction_Up) m_nPagePressed = -1;
  for (int i = 0; i < GetRowCount(); ++i) {
    CBookListBlock* r = GetRow(i);
    if (!r || !r->IsSelectable()) continue;
    if (y < r->GetTop() || y >= r->GetTop() + r->GetHeight()) continue;
    if (action == EPenAction_Down) {
      if (m_pSelected && m_pSelected != r) m_pSelected->Select(0, 1);
      m_pSelected = r;
      r->OnPen(action, x, y);
      SetFocus(1);
    } else if (action == EPenAction_Up) {
      if (m_pSelected && m_pSelected != r) m_pSelected->Select(0, 1);
      m_pSelected = r;
      r->Select(1, 1);
      // The row may replace the whole screen from here: nothing of the list is touched after it.
      r->OnPen(action, x, y);
    } else {
      r->OnPen(action, x, y);
    }
    return EResult_Handled;
  }
  return 0;
}

void CBlockListCtrl::DoSearch(CBookListBlock* row, tagBlockActionData* data, tagBlockControl* control) {
  std::u16string keyword;
  bool have = false;
  if (data && data->hasExtra) {
    keyword = data->extra;
    have = true;
  } else if (row && row->GetType() == EBlock_Search) {
    if (CBlockWidget* field = static_cast<CSearchBlock*>(row)->GetField()) {
      keyword = field->GetFieldText();
      have = true;
    }
  }
  if (!have) return;
  // An empty keyword is refused before anything is stored, so the last keyword survives.
  if (keyword.empty()) {
    CatalogShowTimed(nullptr, u"请输入有效关键字", 3000);
    return;
  }
  SaveHotKeywords(keyword);
  if (data) {
    data->extra = keyword;
    data->hasExtra = true;
  }
  if (m_pOwner) m_pOwner->OnBlockAction(this, EAct_Search, row, control);
}

int CBlockListCtrl::OnBlockEvent(CBookListBlock* row, tagBlockActionData* data, int event, tagBlockControl* control,
                                 int* out) {
  switch (event) {
    case 0:
      if (m_pCurrent && m_pCurrent != row) m_pCurrent->Select(0, 1);
      m_pCurrent = row;
      return 0;
    case 1: {
      if (!row || !control) return 0;
      int t = row->GetType(), k = control->kind;
      if (k == ECtl_CoverLeft || k == ECtl_CoverRight) {
        row->OnControlEvent(control, k == ECtl_CoverLeft ? 0 : 1);
        return 0;
      }
      if (k == ECtl_SearchField) {
        auto* field = static_cast<CBlockWidget*>(control->widget);
        field->SetEditListener(this);
        field->BeginEdit();
        return 0;
      }
      if (k == ECtl_SearchButton) {
        DoSearch(row, data, control);
        return 0;
      }
      int action = BlockActionFor(t, k, data);
      if (!action) return 0;
      if (k == ECtl_More && t == EBlock_NewsTagged && data) data->rankRange = u"书讯";
      if (m_pOwner) m_pOwner->OnBlockAction(this, action, row, control);
      return 0;
    }
    case 2: {
      tagOrderQuestion q{row, 1};
      if (m_pOwner) m_pOwner->OnBlockAction(this, EAct_OrderQuestion, &q, control);
      if (out) *out = q.answer;
      return 0;
    }
    case 3: {
      int y = out ? *out : 0;
      if (m_nY + m_nHeight < y) ScrollBy(y - (m_nY + m_nHeight));
      return 0;
    }
    case 4: {
      int y = out ? *out : 0;
      if (y < m_nY) ScrollBy(y - m_nY);
      return 0;
    }
    default:
      return 0;
  }
}

void CBlockListCtrl::OnEditFocus(CNativeEdit* edit, int code) {
  const tagBlockMetrics& m = BlockMetrics();
  if (code == EEditFocus_Gained) {
    for (int i = 0; i < GetRowCount(); ++i) {
      CBookListBlock* r = GetRow(i);
      if (!r || r->GetType() != EBlock_Search) continue;
      CBlockWidget* field = static_cast<CSearchBlock*>(r)->GetField();
      if (!field || !field->GetEditBox() || (edit && field->GetEditBox()->GetNativeEdit() != edit)) continue;
      if (field->GetTop() < m_nY) ScrollBy(field->GetTop() - m_nY - m.searchMargin);
      PalRect sip{0, 0, 0, 0};
      PalGetSipRect(&sip);
      int visibleBottom = sip.top > 0 ? sip.top : (m_pFrame ? m_pFrame->GetScreenHeight() : m_nY + m_nHeight);
      if (field->GetBottom() > visibleBottom) {
        int shift = visibleBottom - m.searchMargin - field->GetBottom();
        ShiftRows(shift);
        m_nShift += shift;
      }
      break;
    }
  } else if (code == EEditFocus_Lost && m_nShift) {
    ShiftRows(-m_nShift);
    m_nShift = 0;
  }
  if (m_pFrame) m_pFrame->SendRefreshMessage(1);
}
