// The icon button grid: icon buttons with captions, three to a row, each with a command id. Used as a
// popup menu (a tap on a button closes the grid and reports the button's id to the grid's listener
// through OnMenuSelect; a tap outside closes it and is swallowed) or as a plain child of a bar.
// The grid selector: a list item laying short text cells out in columns; choosing a cell (pen release
// or the select key) reports the cell's full text and value.
#pragma once
#include <string>
#include <vector>

#include "ui/controls/list_ctrl.h"
#include "ui/framework/widget.h"

class CIconButton;
class CImageCtrl;
class COrvoFont;
class CTextLabel;

class CIconButtonGrid : public CWidget {
 public:
  enum { COLUMNS = 3 };
  CIconButtonGrid();
  ~CIconButtonGrid() override;

  // Made visible-ready at the screen's width and the initial grid height, in popup mode.
  static CIconButtonGrid* Create(CAppFrame* frame);

  int OnEditDone(CWidget* sender) override;
  int SetVisible(int flag) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnPen(int action, int x, int y) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }

  void AddItem(const char16_t* caption, const char16_t* icon, int id);
  // Gives every button with that id the new icon and caption.
  void SelectItem(const char16_t* caption, const char16_t* icon, int id);
  int GetItemCount() const { return static_cast<int>(m_buttons.size()); }
  void RemoveAllItems();
  // With a path the grid takes the picture's size and draws it instead of its fill; null drops it.
  void SetHeaderImage(const char16_t* path);
  void Layout();

  void SetPopup(int flag) { m_bPopup = flag; }
  int IsPopup() const { return m_bPopup; }
  CIconButton* Button(int index) const;
  int CommandId(int index) const;
  // The gap G and the initial height by screen size.
  static int Gap();
  static int InitialHeight();

 private:
  CImageCtrl* m_pHeader;
  int m_nCurrent;
  std::vector<CIconButton*> m_buttons;
  std::vector<int> m_ids;
  int m_bHeader;
  int m_bPopup;
};

class IGridSelectorListener {
 public:
  virtual void OnCellChosen(const char16_t* text, const char16_t* value, int index, int rows, int columns) = 0;

 protected:
  ~IGridSelectorListener() = default;
};

class CGridSelector : public CListItem {
 public:
  // rows 0: as many rows as the cells need.
  CGridSelector(CAppFrame* frame, COrvoFont* font, IGridSelectorListener* listener, int columns, int rows);
  ~CGridSelector() override;

  int Draw(int x, int y, COrvoGfxEngine*, int) override { return Paint(x, y); }
  int DrawSelected(int x, int y, COrvoGfxEngine*, int) override { return Paint(x, y); }
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_nHeight; }
  int IsSelectable() override { return 1; }
  int OnKey(int key, int action) override;
  void SetSelected(int flag, int redraw) override;
  int SetWidth(int width) override { return Layout(width); }
  int OnPen(int action, int x, int y) override;

  void AddCell(const char16_t* text, const char16_t* fullText, const char16_t* value, int focusable);
  int Layout(int width);
  int Paint(int x, int y);

  int CellCount() const { return static_cast<int>(m_cells.size()); }
  CTextLabel* CellLabel(int index) const;
  int Rows() const { return m_nRows; }
  int Selected() const { return m_nSelected; }

 private:
  struct Cell {
    CTextLabel* label;
    std::u16string fullText, value;
    int dx, dy;
  };
  CAppFrame* m_pFrame;
  COrvoFont* m_pFont;
  IGridSelectorListener* m_pListener;
  std::vector<Cell> m_cells;
  int m_nSelected;  // -1: none
  int m_nHeight;
  int m_nRows, m_nColumns, m_bAutoRows;
  void Choose(int index);
  void Select(int index);
};
