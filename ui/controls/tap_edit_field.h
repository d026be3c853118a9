// The tap-to-edit field: a framed value display that opens an input dialog when tapped; the dialog
// holds a native edit box, a prompt and the soft keys 确定 and 取消. In page-number mode the dialog
// refuses anything but a page number from 1 to its largest page with the message 请输入正确页码.
#pragma once
#include "platform/native_edit.h"
#include "ui/controls/message_box.h"
#include "ui/framework/titled_box.h"

class COrvoFont;
class COrvoImage;
class CTextLayout;
class CContainerWidget;
class CInputDialog;

enum TInputDialogMode { EInputMode_Text = 1, EInputMode_PageNumber = 3 };

// How the dialog reports: result 0 for 确定 with an accepted text, 2 for 取消.
class IInputDialogListener {
 public:
  virtual void OnInputResult(CInputDialog* dialog, int result) = 0;

 protected:
  ~IInputDialogListener() = default;
};

class CInputDialog : public CTitledBox, public IDialogListener {
 public:
  CInputDialog();
  ~CInputDialog() override;

  int SetVisible(int flag) override;
  void OnDraw() override;
  void DrawBody(int left, int top, int right, int bottom) override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  int IsModal() override { return 0; }
  // The message it may show: 0 or 3 shows the dialog again, 2 hides it.
  void OnDialogResult(CWidget* dialog, int result) override;

  void Init(CAppFrame* frame);
  void Setup(int maxLength, int width, int mode, const char16_t* initialText, intptr_t keptValue, int messageOnly,
             int multiLine);
  const char16_t* GetText();
  void SetPrompt(const char16_t* text);
  void SetMaxValue(int value) { m_nMaxValue = value; }
  void SetInputListener(IInputDialogListener* listener) { m_pInputListener = listener; }
  CEditBox* GetEdit() const { return m_pEdit; }
  int GetMode() const { return m_nMode; }
  // 1 when the text is a page number the dialog accepts in page-number mode.
  int IsValidPageNumber(const char16_t* text) const;

 private:
  void HideEditAndBar();
  void ShowEditAndBar();
  void Close(int result);

  COrvoImage* m_pBackground;
  CEditBox* m_pEdit;
  COrvoFont* m_pFont;
  int m_nWidth2;
  int m_bMessageOnly;
  int m_bMultiLine;
  int m_nMode;
  intptr_t m_nKeptValue;
  CWideString* m_pPrompt;
  CWideString* m_pText;
  int m_nMaxValue;
  IInputDialogListener* m_pInputListener;
  CContainerWidget* m_pHostPage;
};

class CTapEditField : public CWidget, public IInputDialogListener {
 public:
  CTapEditField();
  ~CTapEditField() override;

  int SetFocus(int flag) override;
  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  void OnInputResult(CInputDialog* dialog, int result) override;

  void Init(CAppFrame* frame);
  void SetValue(const char16_t* text);
  const char16_t* GetValue() const;
  void SetPrompt(const char16_t* text);
  void SetMaxLength(int n) { m_nMaxLength = n; }
  void SetMaxValue(int n);
  void SetEditMode(int mode) { m_nEditMode = mode; }
  void SetMultiLine(int flag) { m_bMultiLine = flag; }
  void HideDialog();
  void OpenDialog();
  CInputDialog* GetDialog() const { return m_pDialog; }
  int GetTextColorIndex() const { return m_nTextColor; }

 private:
  CWideString* m_pValue;
  CWideString* m_pPrompt;
  int m_nMaxLength;
  CInputDialog* m_pDialog;
  int m_nEditMode;
  int m_bMultiLine;
  COrvoFont* m_pFont;
  CTextLayout* m_pLayout;
  int m_nTextWidth;
  int m_nTextColor;
};

CTapEditField* CreateTapEditField(CAppFrame* frame);
