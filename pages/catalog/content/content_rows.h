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

  // A button picture centred under the text with its label on it; the row grows by the button's
  // height. The pictures are the content pages' button unless others are named.
  void SetButton(const char16_t* label, const char16_t* normal = u"\\Control\\button_22.png",
                 const char16_t* focused = u"\\Control\\button_21.png");
  int HasButton() const { return m_pButton != nullptr; }

  const std::u16string& Text() const { return m_text; }
  int Tag() const { return m_nTag; }
  void SetTag(int tag) { m_nTag = tag; }
  int LineCount();

 private:
  int ButtonHeight() const;
  CAppFrame* m_pFrame;
  CMultiLineLabel* m_pLabel;
  std::u16string m_text;
  int m_bSelectable;
  int m_nTag;
  COrvoImage* m_pButton;     // shared with the skin
  COrvoImage* m_pSelButton;  // shared with the skin
  std::u16string m_buttonLabel;
};

// A picture centred in the row; the row owns it unless it is a shared skin picture.
class CPictureRow : public CListRow {
 public:
  CPictureRow(COrvoFont* font, COrvoImage* image, int owned = 1);
  ~CPictureRow() override;
  int IsSelectable() override { return 0; }
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  COrvoImage* Image() const { return m_pImage; }

 private:
  COrvoImage* m_pImage;
  int m_bOwned;
};

class CListPanel;
// The width rows of a panel's list are laid out for: the list's, less its scroll bar when it shows one.
int PanelRowWidth(const CListPanel* panel);
