// The head icon chooser's geometry, drawing and pen handling.
#include "pages/personal/space/head_icon_chooser.h"

#include "gfx/glintor.h"
#include "pages/personal/personal_metrics.h"
#include "pages/personal/personal_widgets.h"
#include "ui/controls/message_box.h"
#include "ui/framework/container_widget.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Shows a popup grid of head icons and turns a pen touch into a dialog answer. ChooserGeometry
// works out the box, the icon area and the cell size, CreateChooser stores them, and both drawing
// and hit testing read that stored copy, so an icon is touched exactly where its cell is drawn.
// SetVisible enters the chooser in the current page's popup list and takes it out again. OnPen
// sets the selection on pen down, and Answer hides the popup before telling the dialog listener,
// which can then read GetSelectedIndex.
tagUiRect tagChooserGeometry::Cell(int i) const {
  const int col = i % 3, row = i / 3;
  const int left = area.left + col * cellWidth, top = area.top + row * cellHeight;
  return tagUiRect{left, top, left + cellWidth, top + cellHeight};
}

// At scale 1 on a 240x320 screen the box is 170x190 at (35, 75), where 75 is (320 - 190) / 2 plus
// 10. The area runs from (43, 101) to (197, 242), so a cell is 154 / 3 = 51 wide and 141 / 3 = 47
// high, and one pixel column at the right belongs to no cell.
tagChooserGeometry ChooserGeometry(int sw, int sh, float s) {
  tagChooserGeometry g{};
  const int w = static_cast<int>(170 * s), h = static_cast<int>(190 * s);
  g.box.left = (sw - w) / 2;
  g.box.top = (sh - h) / 2 + static_cast<int>(10 * s);
  g.box.right = g.box.left + w;
  g.box.bottom = g.box.top + h;
  g.area.left = g.box.left + static_cast<int>(8 * s);
  g.area.right = g.box.right - static_cast<int>(8 * s);
  g.area.top = g.box.top + static_cast<int>(26 * s);
  g.area.bottom = g.box.bottom - static_cast<int>(23 * s);
  // Thirds in fixed point with ten fractional bits, truncated.
  g.cellWidth = (((g.area.right - g.area.left) << 10) / 3) >> 10;
  g.cellHeight = (((g.area.bottom - g.area.top) << 10) / 3) >> 10;
  return g;
}

CHeadIconChooser::CHeadIconChooser()
    : m_pIcons(nullptr), m_nSelected(0), m_bPressedIcon(0), m_pBackground(nullptr), m_pFont(nullptr),
      m_pDialogListener(nullptr), m_geometry{}, m_pJoinedPage(nullptr) {}

CHeadIconChooser::~CHeadIconChooser() {
  // Only the page it joined holds it; that page is the chooser's own, still alive while it goes.
  if (m_pJoinedPage) m_pJoinedPage->GetPopupList()->Remove(this);
  ReleaseCachedFont(m_pFont);
}

void CHeadIconChooser::CreateChooser(CAppFrame* frame) {
  Create(frame, 0);
  SetTitle(u"请选择头像");
  const int sw = frame ? frame->GetScreenWidth() : 240, sh = frame ? frame->GetScreenHeight() : 320;
  m_geometry = ChooserGeometry(sw, sh, PersonalMetrics().scale);
  const tagUiRect& b = m_geometry.box;
  CWidget::SetPosition(b.left, b.top);
  CWidget::SetSize(b.right - b.left, b.bottom - b.top);
  if (frame) {
    COrvoImage* bg = frame->LoadImage(u"\\messagecentre.png");
    m_pBackground = bg ? frame->GetImageVariant(bg, EImage_Scale, b.right - b.left, b.bottom - b.top) : nullptr;
  }
  m_pFont = GetCachedFont(PersonalMetrics().listFont, 0, 0, nullptr);
}

// A null list counts as empty. Icons from the tenth on are neither drawn nor touchable, because
// drawing and pen handling both stop at this count.
int CHeadIconChooser::IconCount() const {
  if (!m_pIcons) return 0;
  const int n = static_cast<int>(m_pIcons->size());
  return n > 9 ? 9 : n;
}

int CHeadIconChooser::SetVisible(int flag) {
  m_bPressedIcon = 0;
  // Leaving the former page's list first keeps a second SetVisible(1) from entering the chooser
  // twice, and moves it over when the current page has changed.
  if (m_pJoinedPage) m_pJoinedPage->GetPopupList()->Remove(this);
  m_pJoinedPage = nullptr;
  if (flag) {
    CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
    m_pJoinedPage = manager ? manager->GetCurrentPage() : nullptr;
    if (m_pJoinedPage) m_pJoinedPage->GetPopupList()->Add(this);
  }
  return CWidget::SetVisible(flag);
}

void CHeadIconChooser::OnDraw() {
  if (!m_pEngine || !m_bVisible) return;
  if (m_pBackground) m_pEngine->DrawTransImage(m_nX + (m_nWidth - ImageWidth(m_pBackground)) / 2, m_nY, m_pBackground, 0);
  else UiDrawFillRect(m_pEngine, m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, m_aColors[1]);
  // The title, centred at the box top.
  if (m_pTitle && m_pFont) {
    const int tw = UiTextWidth(m_pFont, m_pTitle);
    const int ty = m_nY + (m_geometry.area.top - m_nY - UiFontHeight(m_pFont)) / 2;
    UiDrawString(m_pEngine, m_nX + (m_nWidth - tw) / 2, ty, GetPaletteColor(9), m_pFont, m_pTitle);
  }
  DrawBody(m_geometry.area.left, m_geometry.area.top, m_geometry.area.right, m_geometry.area.bottom);
}

// The rectangle passed in is ignored, the cells come from m_geometry. A null list gives a count of
// 0, so the loop body can use m_pIcons without a check.
void CHeadIconChooser::DrawBody(int, int, int, int) {
  const int n = IconCount();
  for (int i = 0; i < n; ++i) {
    const tagUiRect c = m_geometry.Cell(i);
    COrvoImage* image = (*m_pIcons)[i].picture;
    if (image)
      m_pEngine->DrawTransImage(c.left + (c.right - c.left - ImageWidth(image)) / 2,
                                c.top + (c.bottom - c.top - ImageHeight(image)) / 2, image, 0);
    if (i == m_nSelected) m_pEngine->DrawRect(c.left, c.top, c.right, c.bottom, 0, 1);
  }
}

int CHeadIconChooser::OnKey(int, int action) { return action == EKeyAction_Release ? EResult_Handled : 0; }

void CHeadIconChooser::Answer(int result) {
  // Hiding comes first, so the listener finds the popup already out of the page's list. No member
  // is touched after the listener has been called.
  SetVisible(0);
  if (m_pDialogListener) m_pDialogListener->OnDialogResult(this, result);
}

int CHeadIconChooser::OnPen(int action, int x, int y) {
  if (!m_bVisible) return 0;
  const tagUiPoint p{x, y};
  const tagUiRect& b = m_geometry.box;
  if (!PointInRect(0, p, b)) return 0;
  if (action == EPenAction_Down) {
    tagUiRect body;
    GetBodyRect(&body);
    if (PointInRect(0, p, body)) {
      for (int i = 0; i < IconCount(); ++i) {
        if (PointInRect(0, p, m_geometry.Cell(i))) {
          // The selection moves on pen down already. A touch in the body that meets no icon leaves
          // it alone but still counts as handled.
          m_nSelected = i;
          m_bPressedIcon = 1;
          break;
        }
      }
      return EResult_Handled;
    }
    tagUiRect key;
    if (GetSoftKeyRect(&key, 0) && PointInRect(0, p, key)) Answer(EDlg_Left);
    else if (GetSoftKeyRect(&key, 2) && PointInRect(0, p, key)) Answer(EDlg_Right);
    return EResult_Handled;
  }
  // The release may fall on another cell of the box: the answer stands for the icon chosen on pen
  // down, as m_nSelected is not changed here.
  if (action == EPenAction_Up && m_bPressedIcon) {
    m_bPressedIcon = 0;
    Answer(EDlg_Left);
  }
  return EResult_Handled;
}
