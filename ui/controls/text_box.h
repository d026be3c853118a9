// CTextBox: the multi-line text field. While it is not being edited it draws its text itself, wrapped
// to its width, with "..." ending the last line that fits when the text is longer, or its hint when it
// is empty. CTextRow: the list row showing the feedback page's fixed introduction in a multi-line label.
#pragma once
#include "ui/controls/input_field.h"
#include "ui/controls/list_row.h"

class CMultiLineLabel;
class CTextLayout;

class CTextBox : public CInputField {
 public:
  CTextBox();
  ~CTextBox() override;

  void OnDraw() override;
  // Called when editing ends and when the text is set: the display copy and the wrapped lines follow.
  void RefreshDisplay() override;

  // Makes a multi-line box over a native edit with the given parameters; null when memory runs out.
  static CTextBox* Create(CAppFrame* frame, const tagInputFieldParams& params, const char16_t* element);

  CTextLayout* GetLayout() const { return m_pLayout; }
  // The text each drawn line showed in the last drawing (tests and owners that measure).
  int GetDrawnLineCount() const { return m_nDrawnLines; }
  const char16_t* GetLastDrawnLine() const { return m_szLastLine; }

 private:
  enum { LAST_LINE_MAX = 256 };
  CTextLayout* m_pLayout;
  int m_nDrawnLines;
  char16_t m_szLastLine[LAST_LINE_MAX];
};

// The feedback page's introduction text.
extern const char16_t* const kFeedbackIntroText;

class CTextRow : public CListRow {
 public:
  CTextRow(CAppFrame* frame, intptr_t reserved, COrvoFont* font);
  ~CTextRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;

  // The label lays its text out again and, with the flag, fits its height to it.
  void RelayoutLabel(intptr_t value, int flag);
  void SetFocus(int flag);
  void SetPosition(int x, int y);
  CMultiLineLabel* GetLabel() const { return m_pLabel; }

 private:
  CMultiLineLabel* m_pLabel;
};
