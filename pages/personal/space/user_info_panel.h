// The user information form of the user space: nickname, head icon, number, sex, age, city, signature
// and the reader binding. "编辑" turns the form into edit fields, "保存" sends the whole profile when
// something changed, "取消" asks before dropping changes; the bound reader can be released.
#pragma once
#include <string>
#include <vector>

#include "platform/native_edit.h"
#include "portal/parameter_list.h"
#include "pages/personal/space/head_icon_chooser.h"
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/controls/message_box.h"

class CComboBox;
class CInputField;
class CMultiLineLabel;
class CPushButton;
class CTextBox;
class CTextLabel;
class CUserInfoPanel;

enum TProfileField {
  EProfile_Buttons = 1,
  EProfile_NickName = 2,
  EProfile_HeadIcon = 3,
  EProfile_Mobile = 4,
  EProfile_Sex = 5,
  EProfile_Age = 6,
  EProfile_City = 7,
  EProfile_Description = 8,
  EProfile_Device = 10,
};

// "138****1234" from an 11-digit number: the characters before the last eight, "****", the last four.
// Empty when the number has fewer than 11 characters.
std::u16string DefaultNickName(const char16_t* mobile);
// The head icon list of a headicons.xml (UTF-16 text): one entry per child element of the root with
// its image and id attributes. Image names that would leave the skin folder are dropped.
std::vector<tagHeadIcon> ParseHeadIcons(const void* bytes, int length);

// The form rows: each knows its kind and the edit mode; editable rows give their value as text.
class CProfileRow : public CListRow, public IWidgetListener {
 public:
  CProfileRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel, int kind);
  int GetKind() const { return m_nKind; }
  virtual void SetEditMode(int mode) { m_bEdit = mode; }
  virtual std::u16string GetValue() const { return std::u16string(); }
  virtual void SetValue(const char16_t* value) { (void)value; }
  // The row's edit field loses the focus and its native edit leaves the screen.
  virtual void LeaveField() {}
  int OnKey(int, int) override { return 0; }

 protected:
  CAppFrame* m_pFrame;
  CUserInfoPanel* m_pPanel;
  int m_nKind;
  int m_bEdit;
  CTextLabel* MakeLabel(const char16_t* text);
};

class CProfileButtonRow : public CProfileRow {
 public:
  CProfileButtonRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel);
  ~CProfileButtonRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;
  CPushButton* GetButton(int i) const { return (i >= 0 && i < 3) ? m_pButtons[i] : nullptr; }

 private:
  CPushButton* m_pButtons[3];  // 编辑, 保存, 取消
};

class CProfileEditRow : public CProfileRow {
 public:
  // kind EProfile_NickName or EProfile_Age.
  CProfileEditRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel, int kind);
  ~CProfileEditRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  std::u16string GetValue() const override;
  void SetValue(const char16_t* value) override;
  void LeaveField() override;
  CInputField* GetField() const { return m_pField; }

 private:
  CTextLabel* m_pLabel;
  CInputField* m_pField;
  std::u16string m_value;
};

class CProfileHeadRow : public CProfileRow {
 public:
  CProfileHeadRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel);
  ~CProfileHeadRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;
  std::u16string GetValue() const override;
  void SetIcon(const tagHeadIcon* icon);
  CPushButton* GetButton() const { return m_pButton; }

 private:
  const tagHeadIcon* m_pIcon;  // the panel's list
  CPushButton* m_pButton;
};

class CProfileTextRow : public CProfileRow {
 public:
  CProfileTextRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel, int kind, const char16_t* label);
  ~CProfileTextRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int IsSelectable() override { return 0; }
  void SetValue(const char16_t* value) override;
  std::u16string GetValue() const override { return m_value; }

 private:
  CTextLabel* m_pLabel;
  CTextLabel* m_pValue;
  std::u16string m_value;
};

class CProfileSexRow : public CProfileRow {
 public:
  CProfileSexRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel);
  ~CProfileSexRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;
  std::u16string GetValue() const override;
  void SetSelection(int index);
  int GetSelection() const;
  CComboBox* GetCombo() const { return m_pCombo; }

 private:
  CTextLabel* m_pLabel;
  CComboBox* m_pCombo;
};

class CProfileDescriptionRow : public CProfileRow {
 public:
  CProfileDescriptionRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel);
  ~CProfileDescriptionRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  std::u16string GetValue() const override;
  void SetValue(const char16_t* value) override;
  void LeaveField() override;
  CTextBox* GetBox() const { return m_pBox; }

 private:
  CTextLabel* m_pLabel;
  CTextLabel* m_pHint;
  CTextBox* m_pBox;
  CMultiLineLabel* m_pText;
  std::u16string m_value;
};

class CProfileDeviceRow : public CProfileRow {
 public:
  CProfileDeviceRow(CAppFrame* frame, COrvoFont* font, CUserInfoPanel* panel);
  ~CProfileDeviceRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnEditDone(CWidget* sender) override;
  void SetBound(int bound) { m_bBound = bound; }
  int IsBound() const { return m_bBound; }
  // What the row shows: the state text, or "" while it shows the unbind button.
  std::u16string ShownText() const;
  CPushButton* GetButton() const { return m_pButton; }

 private:
  int m_bBound;
  CTextLabel* m_pText;
  CPushButton* m_pButton;
};

class CUserInfoPanel : public CListPanel, public IDialogListener, public IEditFocusListener {
 public:
  CUserInfoPanel();
  ~CUserInfoPanel() override;

  void OnListShownWith(intptr_t, intptr_t) override { Request(); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  void OnDialogResult(CWidget* dialog, int result) override;
  void OnEditFocus(CNativeEdit* edit, int code) override;
  int HideList() override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;

  void Request();
  // Builds the form from the working profile (after a profile reply).
  void BuildForm();
  void LoadHeadIcons();
  void LeaveFields();
  void SetEditMode(int mode);
  // Row commands: 0 编辑, 1 保存, 2 取消; 10 the head icon button; 11 the unbind button.
  void OnRowCommand(int command);
  void Save();
  void CancelEdit();
  void ToggleChooser();
  void Unbind();
  // Takes the rows' values into the working profile and compares with the kept one; with copy the
  // differences go into the kept profile. 1 when anything differs.
  int CollectChanges(int copy);
  void RestoreRows();
  void ApplyHeadIcon();

  CParameterList& Working() { return m_working; }
  CParameterList& Kept() { return m_kept; }
  int GetEditMode() const { return m_bEdit; }
  int GetPending() const { return m_nPending; }
  int GetCurrentIcon() const { return m_nCurrentIcon; }
  const std::vector<tagHeadIcon>& GetHeadIcons() const { return m_icons; }
  CHeadIconChooser* GetChooser() const { return m_pChooser; }
  CProfileRow* FindRow(int kind) const;

 private:
  CParameterList m_working;
  CParameterList m_kept;
  std::vector<tagHeadIcon> m_icons;
  int m_nCurrentIcon;
  int m_nPreviousIcon;
  CHeadIconChooser* m_pChooser;
  int m_nPending;  // -1 none, 1 chooser open, 2 cancel question
  int m_bEdit;
  int m_nScrolled;

  void MakeDefaultNickName();
  const tagHeadIcon* CurrentIcon() const;
};

CUserInfoPanel* CreateUserInfoPanel(CAppFrame* frame);
