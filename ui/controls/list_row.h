// The row base of list items: turns the list's calls into three hooks a row class fills in (draw the
// content normally or selected, measure the height for a width, handle the pen), keeps the measured
// heights and paints the selection background.
#pragma once
#include "ui/controls/list_ctrl.h"

class COrvoFont;

class CListRow : public CListItem {
 public:
  CListRow(COrvoFont* font, int highlight);
  ~CListRow() override;

  int Draw(int x, int y, COrvoGfxEngine* engine, int width) override;
  int DrawSelected(int x, int y, COrvoGfxEngine* engine, int width) override;
  CListItem* Clone() override { return nullptr; }
  int GetHeight() override { return m_nHeight; }
  int GetSelectedHeight() override { return m_nSelHeight; }
  int IsSelectable() override { return 1; }
  int OnKey(int, int) override { return 0; }
  void SetSelected(int flag, int redraw) override;
  int SetWidth(int width) override;
  int OnPen(int action, int x, int y) override { return OnPenEvent(action, x, y); }

  virtual void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width);
  virtual void OnDeselect(int flag, int redraw);
  virtual void DrawNormal(int x, int y, COrvoGfxEngine* engine, int width) { DrawContent(0, x, y, engine, width); }
  virtual void DrawSelectedContent(int x, int y, COrvoGfxEngine* engine, int width) {
    DrawContent(1, x, y, engine, width);
  }
  virtual int OnPenEvent(int action, int x, int y);
  virtual int MeasureHeight(int width);
  virtual int MeasureSelectedHeight(int width);

  void SetHighlight(int flag) { m_bHighlight = flag; }
  void SetMargins(int left, int right) {
    m_nLeftMargin = left;
    m_nRightMargin = right;
  }
  int GetDefaultHeight() const { return m_nDefaultHeight; }
  COrvoFont* GetFont() const { return m_pFont; }

 protected:
  COrvoFont* m_pFont;
  int m_nReservedRow;
  int m_nHeight;
  int m_nSelHeight;
  int m_bHighlight;
  int m_nDefaultHeight;
  int m_nLeftMargin, m_nRightMargin;
};
