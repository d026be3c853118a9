// The native edit box: a text-entry box laid over the program's own drawing while the user types,
// with focus reports to an owner and the input panel raised while it is focused; and the edit-box
// proxy the widgets hold. The box itself is the host's edit view (host/edit_view.h).
#pragma once
#include <cstdint>

#include "platform/pal.h"

namespace host {
class EditView;
}

class CNativeEdit;

class IEditFocusListener {
 public:
  // code 2: the edit gained the input focus; 3: it lost it (reported only while the program's
  // window is in the foreground).
  virtual void OnEditFocus(CNativeEdit* edit, int code) = 0;

 protected:
  ~IEditFocusListener() = default;
};

enum TEditFocusCode { EEditFocus_Gained = 2, EEditFocus_Lost = 3 };
enum TEditType { EEdit_Text = 0, EEdit_Digits = 1, EEdit_SecretDigits = 2 };

class CNativeEdit {
 public:
  CNativeEdit();
  virtual ~CNativeEdit();

  // Operations in slot order; every one does nothing (0) without a box.
  virtual void Reserved1();
  virtual void SetRect(int left, int top, int right, int bottom);
  virtual int Reserved3(intptr_t a, intptr_t b);
  virtual void Show(int visible);
  virtual int HasFocus();
  virtual void SetFocus(int on);
  virtual void SetText(const char16_t* text);
  virtual void SetLimitText(int characters);
  virtual void SetReadOnly(int on);
  virtual int GetText(char16_t* buffer, int capacity);
  virtual int GetTextLength();
  virtual int GetSelectionLength();
  virtual void SelectAll();
  virtual void DeleteSelection();
  virtual int Reserved15();
  virtual int Reserved16();
  virtual void Reserved17();
  virtual int LineIndex(int line);
  virtual int Reserved19();
  virtual void Reserved20();
  virtual void ShowInputPanel(int on);
  virtual void SetOwner(IEditFocusListener* listener);

  // Makes the box (type, read-only, limit in characters, multi-line); 0 when it cannot be made.
  int CreateBox(int type, int readOnly, int limit, int multiLine);
  host::EditView* GetView() const { return m_pView; }
  int IsReadOnly() const;
  IEditFocusListener* GetOwner() const { return m_pOwner; }
  int GetFocusFlag() const { return m_bFocus; }

 private:
  void OnViewFocus(bool gained);

  IEditFocusListener* m_pOwner;
  host::EditView* m_pView;
  int m_bFocus;
  int m_nFontHeight;
  int m_nLeft, m_nTop, m_nRight, m_nBottom;
};

// The proxy the widgets hold: keeps the requested rectangle and forwards every operation to its
// native edit (null results without one: 0, the proxy itself, or -1 for the sixteenth slot).
class CEditBox {
 public:
  static CEditBox* Create(PalWindow* parent, int type, int readOnly, int limit, int multiLine);
  virtual void Release();
  virtual void SetRect(int left, int top, int right, int bottom);
  virtual CEditBox* Reserved3(intptr_t a, intptr_t b);
  virtual CEditBox* Show(int visible);
  virtual int HasFocus();
  virtual CEditBox* SetFocus(int on);
  virtual CEditBox* SetText(const char16_t* text);
  virtual CEditBox* SetLimitText(int characters);
  virtual CEditBox* SetReadOnly(int on);
  virtual int GetText(char16_t* buffer, int capacity);
  virtual int GetTextLength();
  virtual int GetSelectionLength();
  virtual CEditBox* SelectAll();
  virtual CEditBox* DeleteSelection();
  virtual int Reserved15();
  virtual int Reserved16();
  virtual CEditBox* Reserved17();
  virtual int LineIndex(int line);
  virtual int Reserved19();
  virtual CEditBox* Reserved20();
  virtual CEditBox* ShowInputPanel(int on);
  virtual CEditBox* SetOwner(IEditFocusListener* listener);
  virtual ~CEditBox();

  CNativeEdit* GetNativeEdit() const { return m_pEdit; }
  int GetType() const { return m_nType; }
  // 1 while the box is shown over the screen.
  int IsShownForTest() const;
  void GetRect(int* left, int* top, int* right, int* bottom) const;

 private:
  CEditBox();
  int Init(PalWindow* parent, int type, int readOnly, int limit, int multiLine);

  CNativeEdit* m_pEdit;
  int m_nType;
  int m_nLeft, m_nTop, m_nRight, m_nBottom;
};

// The focused-edit record: the native edit holding the input focus and its state (2 while focused,
// 0 otherwise).
CNativeEdit* PalGetFocusedEdit(int* state);
