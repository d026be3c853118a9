// List rows of the content pages: a wrapped text block and a picture, both on CListRow.
#pragma once
#include <string>

#include "ui/controls/list_row.h"

class CAppFrame;
class CMultiLineLabel;
class COrvoImage;

// A block of text wrapped to the row's width (less the left margin), in a palette colour; selectable
// rows are the tappable ones.
class CTextBlockRow : public CListRow {
 public:
  CTextBlockRow(CAppFrame* frame, COrvoFont* font, const std::u16string& text, int colourIndex, int selectable,
                int align = 0);
  ~CTextBlockRow() override;

  int IsSelectable() override { return m_bSelectable; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;

  const std::u16string& Text() const { return m_text; }
  int Tag() const { return m_nTag; }
  void SetTag(int tag) { m_nTag = tag; }
  int LineCount();

 private:
  CAppFrame* m_pFrame;
  CMultiLineLabel* m_pLabel;
  std::u16string m_text;
  int m_bSelectable;
  int m_nTag;
};

// A picture centred in the row; the row owns it.
class CPictureRow : public CListRow {
 public:
  CPictureRow(COrvoFont* font, COrvoImage* image);
  ~CPictureRow() override;
  int IsSelectable() override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  COrvoImage* Image() const { return m_pImage; }

 private:
  COrvoImage* m_pImage;
};

class CListPanel;
// The width rows of a panel's list are laid out for: the list's, less its scroll bar when it shows one.
int PanelRowWidth(const CListPanel* panel);
