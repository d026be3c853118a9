// The icon button grid: layout in three columns, popup membership while shown, pen routing.
#include "ui/controls/icon_button_grid.h"

#include <new>

#include "ui/controls/icon_button.h"
#include "ui/controls/labels.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"
#include "ui/controls/popups.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/ui_metrics.h"
#include "gfx/orvo_gfx_engine.h"

namespace {
// Lays out icon buttons in a popup grid, and text cells in a selector that a list item can embed.
// In the grid, buttons are added first and Layout then places them; a pen press picks m_nCurrent,
// later pen actions follow that button, and its tap comes back through OnEditDone, which hides the
// grid and reports the id. The selector splits its work the same way: AddCell, then Layout for
// relative offsets, then Paint, which gives the labels the positions that OnPen tests. Its keys
// and pen both go through Select for the focus and Choose for the listener.
const char16_t* const kSelectedBg = u"\\Control\\menu_selected.png";
}  // namespace

// The first match wins, and a width of 320 counts only together with a height of 480: 320x480
// gives 13, while 320x240 falls through to 10.
int CIconButtonGrid::Gap() {
  const int w = UiMetrics().m_nScreenWidth, h = UiMetrics().m_nScreenHeight;
  if (w == 320 && h == 480) return 13;
  if (w == 360) return 15;
  if (w >= 480 || (w == 800 && h == 480)) return 20;
  return 10;
}

// A starting height only: Layout replaces it as soon as there are buttons and no header image.
int CIconButtonGrid::InitialHeight() {
  const int w = UiMetrics().m_nScreenWidth, h = UiMetrics().m_nScreenHeight;
  if (w == 320 && h == 480) return 72;
  if (w == 360) return 83;
  if (w >= 480) return 110;
  return 55;
}

CIconButtonGrid::CIconButtonGrid() : m_pHeader(nullptr), m_nCurrent(-1), m_bHeader(0), m_bPopup(0) {}

CIconButtonGrid::~CIconButtonGrid() {
  // The owner takes a shown grid out of its page's popup list: the pages may be gone already.
  RemoveAllItems();
  delete m_pHeader;
}

CIconButtonGrid* CIconButtonGrid::Create(CAppFrame* frame) {
  CIconButtonGrid* grid = new (std::nothrow) CIconButtonGrid();
  if (!grid) return nullptr;
  grid->CWidget::Create(frame, 1);
  grid->SetPosition(0, 0);
  grid->SetSize(frame ? frame->GetScreenWidth() : 0, InitialHeight());
  // The header control exists from the start, but m_bHeader stays 0 and keeps it out of layout and
  // drawing until SetHeaderImage gets a path.
  grid->m_pHeader = CreateImageCtrl(frame, u"Pic", 0);
  grid->m_bPopup = 1;
  return grid;
}

void CIconButtonGrid::AddItem(const char16_t* caption, const char16_t* icon, int id) {
  CIconButton* b = CIconButton::Create(m_pFrame, this, nullptr);
  if (!b) return;
  // Both icon states use one picture, and there is no normal background, so focus shows through
  // the selected background alone. That image also gives the button its size.
  b->SetImages(icon, icon, nullptr, kSelectedBg);
  b->SetCaption(caption);
  // The two vectors run in parallel: the id at an index belongs to the button at that index, so
  // they must grow and shrink together.
  m_buttons.push_back(b);
  m_ids.push_back(id);
}

// Replaces the picture and the caption of the buttons with this id; focus and m_nCurrent don't
// change. An unknown id does nothing.
void CIconButtonGrid::SelectItem(const char16_t* caption, const char16_t* icon, int id) {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_ids[i] != id) continue;
    m_buttons[i]->SetImages(icon, icon, nullptr, kSelectedBg);
    m_buttons[i]->SetCaption(caption);
  }
}

void CIconButtonGrid::RemoveAllItems() {
  for (CIconButton* b : m_buttons) delete b;
  m_buttons.clear();
  m_ids.clear();
  // Without this reset, pen actions after a refill could go to a new button that was never
  // pressed.
  m_nCurrent = -1;
}

CIconButton* CIconButtonGrid::Button(int index) const {
  return index >= 0 && index < GetItemCount() ? m_buttons[index] : nullptr;
}

int CIconButtonGrid::CommandId(int index) const { return index >= 0 && index < GetItemCount() ? m_ids[index] : -1; }

void CIconButtonGrid::SetHeaderImage(const char16_t* path) {
  // A null path only switches the header off. The control is kept for the next path, and the grid
  // keeps its size until Layout runs.
  if (!path) {
    m_bHeader = 0;
    return;
  }
  if (!m_pHeader) m_pHeader = new (std::nothrow) CImageCtrl();
  if (!m_pHeader) return;
  if (!m_pHeader->GetFrame()) m_pHeader->Create(m_pFrame, 1);
  m_bHeader = 1;
  m_pHeader->LoadImage(path, 0);
  m_pHeader->FitToImage(1);
  SetSize(m_pHeader->GetWidth(), m_pHeader->GetHeight());
}

void CIconButtonGrid::Layout() {
  const int g = Gap();
  const int n = GetItemCount();
  if (m_bHeader && m_pHeader) {
    m_pHeader->SetPosition(m_nX, m_nY);
  } else if (n > 0) {
    // Rounds up to full rows: 3 buttons need 1 row and 4 need 2. Each row adds one button height
    // and one gap.
    const int rows = (n + 2) / COLUMNS;
    SetSize(m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth, rows * (m_buttons[0]->GetHeight() + g));
  }
  if (n == 0) return;
  const int w = m_buttons[0]->GetWidth(), h = m_buttons[0]->GetHeight();
  // Spreads the free width between the columns. For a width of 320, a gap of 13 and buttons of 80,
  // c is (320 - 26 - 240) / 2 = 27, and the columns start at 13, 120 and 227. Too little room
  // gives 0, and the buttons touch.
  int c = (m_nWidth - 2 * g - COLUMNS * w) / 2;
  if (c < 0) c = 0;
  const int r = (COLUMNS + n - 1) / COLUMNS;
  // Shares the free height above, between and below the rows. With 2 rows of 60 in a height of
  // 146, d is 26 / 3 = 8, so the rows start at 8 and 76.
  int d = (m_nHeight - r * h) / (r + 1);
  if (d < 0) d = 0;
  for (int i = 0; i < n; ++i) {
    const int column = i % COLUMNS, row = i / COLUMNS;
    m_buttons[i]->SetPosition(m_nX + g + column * (w + c), m_nY + (row + 1) * d + row * h);
    m_buttons[i]->SetCaptionColorIndex(46);
    m_buttons[i]->SetPressedCaptionColorIndex(47);
  }
}

int CIconButtonGrid::SetVisible(int flag) {
  if (flag) {
    CWidget::SetVisible(1);
    if (m_bPopup) JoinPagePopupList(this);
    return 0;
  }
  // Focus is dropped before hiding, so the grid doesn't open next time with an old button still
  // highlighted.
  for (CIconButton* b : m_buttons)
    if (b->HasFocus()) b->SetFocus(0);
  if (m_bPopup) LeavePagePopupLists(this);
  CWidget::SetVisible(0);
  return 0;
}

int CIconButtonGrid::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  return OnPen(action, x, y);
}

int CIconButtonGrid::OnPen(int action, int x, int y) {
  const bool inside = x >= m_nX && x < m_nX + m_nWidth && y >= m_nY && y < m_nY + m_nHeight;
  if (!inside) {
    // OnPenEvent has tested this already, but OnPen can also be called directly.
    if (!m_bVisible) return 0;
    // A tap outside an open popup grid closes it and goes nowhere else.
    if (m_bPopup && action == EPenAction_Up) SetVisible(0);
    return EResult_Handled;
  }
  if (action == EPenAction_Down) {
    for (int i = 0; i < GetItemCount(); ++i) {
      // The index is stored before the button is asked, so moves and the release inside the grid
      // reach the pressed button even after the pen slides over another.
      m_nCurrent = i;
      if (m_buttons[i]->OnPenEvent(action, x, y) == EResult_Handled) break;
    }
  } else if (CIconButton* b = Button(m_nCurrent)) {
    // The button's tap hides the grid itself (OnEditDone).
    b->OnPenEvent(action, x, y);
  }
  return EResult_Handled;
}

int CIconButtonGrid::OnEditDone(CWidget* sender) {
  // The grid is hidden before the id is reported, so whatever the receiver opens doesn't meet a
  // grid that is still showing. A sender that isn't one of the buttons only hides the grid.
  SetVisible(0);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    if (m_buttons[i] != sender) continue;
    NotifyMenuSelect(m_ids[i]);
    break;
  }
  return 0xF000;
}

void CIconButtonGrid::OnDraw() {
  if (!m_pEngine) return;
  if (m_bHeader && m_pHeader) {
    m_pHeader->Paint();
  } else {
    // The fill with a one-pixel outline.
    const int l = m_nX, t = m_nY, r = m_nX + m_nWidth, b = m_nY + m_nHeight;
    const uint32_t pen = GetPaletteColor(15);
    // The outline is what remains of a full fill after a second one, inset by a pixel on each
    // side, covers the middle.
    m_pEngine->DrawFillRect(l, t, r, b, pen);
    m_pEngine->DrawFillRect(l + 1, t + 1, r - 1, b - 1, GetPaletteColor(25));
  }
  for (CIconButton* b : m_buttons) b->Paint();
}

// ------------------------------------------------------------------------------------------------
// Grid selector

CGridSelector::CGridSelector(CAppFrame* frame, COrvoFont* font, IGridSelectorListener* listener, int columns, int rows)
    : m_pFrame(frame), m_pFont(font), m_pListener(listener), m_nSelected(-1), m_nHeight(0), m_nRows(rows),
      m_nColumns(columns), m_bAutoRows(rows == 0) {
  // Pen coordinates are compared with label positions set by Paint, so they must be in the same
  // system as the x and y given to Paint.
  m_bAbsolutePen = 1;
}

CGridSelector::~CGridSelector() {
  for (Cell& c : m_cells) delete c.label;
}

CTextLabel* CGridSelector::CellLabel(int index) const {
  return index >= 0 && index < CellCount() ? m_cells[index].label : nullptr;
}

void CGridSelector::AddCell(const char16_t* text, const char16_t* fullText, const char16_t* value, int focusable) {
  const int fh = UiFontHeight(m_pFont);
  CTextLabel* label = CreateTextLabel(m_pFrame, nullptr, 0, 0, fh + 4, fh + 4, text, nullptr, u"\\selected.png", fh, 0,
                                      EAnchor_HCenter | EAnchor_VCenter, 0);
  // A label that can't be made leaves no cell, so the cells added after it move up one index.
  if (!label) return;
  label->SetCanFocus(focusable);
  // Null texts are stored as empty ones. The cell owns the label, and the destructor deletes it.
  m_cells.push_back({label, fullText ? fullText : u"", value ? value : u"", 0, 0});
}

int CGridSelector::Layout(int width) {
  m_nHeight = 0;
  if (m_nColumns <= 0 || m_cells.empty()) return 0;
  // Runs only when the constructor got 0 rows, and rounds up: 7 cells in 3 columns give 3 rows.
  if (m_bAutoRows) m_nRows = (CellCount() + m_nColumns - 1) / m_nColumns;
  // Whole-pixel division: 320 over 3 columns gives 106 each and leaves 2 pixels at the right. The
  // first label's height holds for every row.
  const int cw = width / m_nColumns, ch = m_cells[0].label->GetHeight();
  for (int i = 0; i < m_nRows; ++i) {
    for (int j = 0; j < m_nColumns; ++j) {
      const int index = i * m_nColumns + j;
      if (index >= CellCount()) break;
      Cell& c = m_cells[index];
      // Offsets are relative to the selector, so it can be painted elsewhere without another
      // Layout.
      c.dx = j * cw;
      c.dy = i * ch;
      c.label->SetSize(cw, ch);
      c.label->Refresh(1);
    }
  }
  m_nHeight = m_nRows * ch;
  return m_nHeight;
}

int CGridSelector::Paint(int x, int y) {
  for (Cell& c : m_cells) {
    c.label->SetPosition(x + c.dx, y + c.dy);
    c.label->OnDraw();
  }
  return m_nHeight;
}

// The old cell loses focus before the new one gets it. An index of -1 clears the selection.
void CGridSelector::Select(int index) {
  if (m_nSelected >= 0 && m_nSelected < CellCount()) m_cells[m_nSelected].label->SetFocus(0);
  m_nSelected = index;
  if (index >= 0 && index < CellCount()) m_cells[index].label->SetFocus(1);
}

void CGridSelector::Choose(int index) {
  if (index < 0 || index >= CellCount() || !m_pListener) return;
  // The listener may rebuild the list that owns this item: nothing of it is used afterwards.
  const std::u16string text = m_cells[index].fullText, value = m_cells[index].value;
  m_pListener->OnCellChosen(text.c_str(), value.c_str(), index, m_nRows, m_nColumns);
}

int CGridSelector::OnKey(int key, int action) {
  if (action != EKeyAction_Release) return 0;
  switch (key) {
    case EUiKey_Up:
      // Up and Down step by one cell in reading order, not by a row: from cell 3, Up goes to 2.
      if (m_nSelected > 0) {
        Select(m_nSelected - 1);
        return EResult_Handled;
      }
      // Leaving past the first cell clears the selection and returns 0, so the caller can move on
      // itself. Down on the last cell also returns 0 but keeps the selection.
      if (m_nSelected == 0) Select(-1);
      return 0;
    case EUiKey_Down:
      if (m_nSelected >= 0 && m_nSelected + 1 < CellCount()) {
        Select(m_nSelected + 1);
        return EResult_Handled;
      }
      return 0;
    case EUiKey_Select: {
      // The labels are asked for the focus instead of trusting m_nSelected, so a selected cell
      // whose label doesn't report focus is not chosen.
      int focused = -1;
      for (int i = 0; i < CellCount() && focused < 0; ++i)
        if (m_cells[i].label->HasFocus()) focused = i;
      if (focused >= 0) {
        Select(focused);
        Choose(focused);
      }
      return EResult_Handled;
    }
    default:
      return 0;
  }
}

// Entering starts at the first cell whichever was selected before; leaving clears the selection.
void CGridSelector::SetSelected(int flag, int) {
  if (flag) {
    if (!m_cells.empty()) Select(0);
    return;
  }
  Select(-1);
}

int CGridSelector::OnPen(int action, int x, int y) {
  for (int i = 0; i < CellCount(); ++i) {
    CTextLabel* l = m_cells[i].label;
    // All four edges count as inside, so where two labels share an edge the lower index wins.
    if (x < l->GetLeft() || x > l->GetRight() || y < l->GetTop() || y > l->GetBottom()) continue;
    // Any pen action over a cell moves the selection there, while only the release chooses. Choose
    // may end this object's life, so just a constant is returned after it.
    Select(i);
    if (action == EPenAction_Up) Choose(i);
    return EResult_Handled;
  }
  return 0;
}
