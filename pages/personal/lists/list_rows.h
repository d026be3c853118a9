// The row the bookshelf's lists share: one to three lines of text (the first a title), an optional
// "new" mark after one of the lines, and an optional button at the right end — the close icon of a
// deletion or a push button with a caption. A tap left of the button opens the row's entry, a tap on
// the button acts on it; headers and gaps are rows that take no selection.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/list_row.h"

class CAppFrame;
class COrvoImage;
class CRowButton;
class CStretchButton;
class CTextLabel;

enum TListRowButton { ERowButton_None = 0, ERowButton_Close = 1, ERowButton_Caption = 2 };

struct tagListRowLook {
  std::vector<std::u16string> lines;  // line 0 is the title; empty lines are left out
  int newMarkLine = -1;               // the line the "new" mark follows, -1 none
  int button = ERowButton_None;
  std::u16string caption;             // the push button's caption
  int selectable = 1;
  int indent = 0;                     // extra left indent of the lines after the first
  int lineImage = 1;                  // the separator closes the row
  int centred = 0;                    // a single centred text (the empty item of a list)
  // The push button's pictures: normal, selected and disabled (none: the button's own grey).
  const char16_t* buttonImage = u"\\Control\\button_31.png";
  const char16_t* buttonSelImage = u"\\Control\\button_32.png";
  const char16_t* buttonGreyImage = nullptr;
  const char16_t* bandImage = u"\\selected.png";  // under the selected row
};

class CUserListRow : public CListRow, public IWidgetListener {
 public:
  CUserListRow(CAppFrame* frame, COrvoFont* font, const tagListRowLook& look);
  ~CUserListRow() override;

  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnKey(int key, int action) override;
  void OnDeselect(int flag, int redraw) override;
  int IsSelectable() override { return m_look.selectable; }

  // What a release on the row (open) and on its button (act) does.
  std::function<void()> m_onOpen;
  std::function<void()> m_onButton;

  int LineCount() const { return static_cast<int>(m_labels.size()); }
  const char16_t* LineText(int i) const;
  CWidget* Button() const;
  // Screen rectangle of the button at the last paint (all zero without one).
  tagUiRect ButtonRect() const;

 private:
  CAppFrame* m_pFrame;
  tagListRowLook m_look;
  std::vector<CTextLabel*> m_labels;
  CRowButton* m_pClose;
  CStretchButton* m_pPush;
  COrvoImage* m_pLine;
  COrvoImage* m_pNew;
  COrvoImage* m_pBand;
  int m_nWidth;
  int m_bButtonPressed;
};
