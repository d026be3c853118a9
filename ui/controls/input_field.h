// The one-line text field of the program's widget set: it draws its frame and text (or hint) itself
// and, while the user types, lays a native edit box exactly over itself with the input-method bar
// shown; losing the focus takes the typed text back. A secret-digits field never shows its digits.
#pragma once
#include "platform/native_edit.h"
#include "ui/framework/widget.h"

class COrvoFont;

struct tagInputFieldParams {
  int nType;      // edit type: 1 digits, 2 secret digits, other values plain text
  int bReadOnly;
  int nMaxLength; // characters
};

class CInputField : public CWidget {
 public:
  CInputField();
  ~CInputField() override;

  int SetSize(int cx, int cy) override;
  int SetPosition(int x, int y) override;
  int SetVisible(int flag) override;
  int SetFocus(int flag) override;
  int HasFocus() override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  virtual void SetHint(const char16_t* text);
  virtual void SetText(const char16_t* text);
  virtual const char16_t* GetText();
  virtual int Reserved0() { return 0; }
  virtual int IsEditing();
  virtual void RefreshDisplay();
  virtual int CountFittingChars(const char16_t* text, int width, COrvoFont* font);

  void SetEditListener(IEditFocusListener* listener);
  CNativeEdit* GetNativeEdit();
  // Shows the input-method bar and the edit box and gives the box the focus (the tick after the
  // field took the focus).
  void ResumeEditing();

  int Init(CAppFrame* app, const tagInputFieldParams& params, const char16_t* skinElement, int multiLine);
  int GetCapacity() const { return m_nCapacity; }
  const char16_t* GetDisplayText() const { return m_pDisplay; }
  const char16_t* GetHint() const { return m_pHint; }
  int IsEditShown() const { return m_bEditShown; }
  CEditBox* GetEditBox() const { return m_pEdit; }
  int GetLineCount() const { return m_nLines; }
  const char16_t* ShownForTest() { return ShownText(m_pDisplay); }

 protected:
  // The text as the field shows it: a secret-digits field shows one mask per character.
  const char16_t* ShownText(const char16_t* text);
  void ShowEdit(int show);
  void CommitEdit();

  COrvoFont* m_pFont;
  CEditBox* m_pEdit;
  char16_t* m_pText;
  int m_nCapacity;
  char16_t* m_pDisplay;
  int m_nFieldWidth;
  int m_nFieldHeight;
  int m_nLines;
  int m_nTextTop;
  char16_t* m_pWork;
  char16_t* m_pHint;
  int m_nType;
  int m_bEditShown;
};

CInputField* CreateInputField(CAppFrame* app, const tagInputFieldParams& params, const char16_t* skinElement);
