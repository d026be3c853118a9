// The rows of the settings tabs: a title with a drop-down, a title with a line of option buttons of
// which one is marked, a line of push buttons with or without a title, and a block of wrapped text.
// Every row reports a change to its owner with the row and the new value; the owner decides from the
// row's kind what the change means.
#pragma once
#include "core/ptr_array.h"
#include "core/wide_string.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/list_row.h"
#include "ui/controls/push_button.h"

class CAppFrame;
class COrvoFont;
class CSettingRow;

enum TSettingRowKind {
  ESetRow_Backlight = 1,
  ESetRow_BacklightLevel = 2,
  ESetRow_FontSize = 3,
  ESetRow_Sound = 5,
  ESetRow_Vibration = 6,
  ESetRow_Theme = 7,
  ESetRow_Storage = 8,
  ESetRow_LoginPrompt = 9,
  ESetRow_UpdateReminder = 10,
  ESetRow_Buttons = 12,
  ESetRow_ReminderText = 13,
  ESetRow_InteractionPrompt = 16,
  ESetRow_MagazineTurn = 17,
};

class ISettingRowListener {
 public:
  // value: the new selection of a drop-down, or the index of the button that was activated.
  virtual void OnSettingChanged(CSettingRow* row, int value) = 0;

 protected:
  ~ISettingRowListener() = default;
};

// A push button with a marked state: marked and enabled shows the selected image.
class COptionButton : public CPushButton {
 public:
  COptionButton() : m_bMarked(0), m_pOwner(nullptr) {}
  void OnDraw() override;
  void SetMarked(int flag) { m_bMarked = flag; }
  int IsMarked() const { return m_bMarked; }

  int m_bMarked;
  void* m_pOwner;
};
COptionButton* CreateOptionButton(CAppFrame* frame, void* owner, const char16_t* element);

class CSettingRow : public CListRow {
 public:
  CSettingRow(CAppFrame* frame, COrvoFont* font, int kind);
  ~CSettingRow() override;

  int GetKind() const { return m_nKind; }
  void SetListener(ISettingRowListener* listener) { m_pListener = listener; }
  void SetTitle(const char16_t* text);
  const char16_t* GetTitle() const { return m_title.m_pText; }
  // The row owns the button from here on.
  void AddButton(CImageButton* button);
  int GetButtonCount() const { return m_buttons.m_nCount; }
  CImageButton* GetButton(int i) const;

 protected:
  CAppFrame* m_pFrame;
  int m_nKind;
  int m_nGap;
  int m_nTopSpacing;
  ISettingRowListener* m_pListener;
  CWideString m_title;
  CPtrArray m_buttons;
  int m_nPressed;  // button under a pen press, -1 none

  void Notify(int value);
  int ButtonAt(int x, int y) const;
  int TitleWidth() const;
  int ButtonHeight() const;
  void UnfocusButtons();
};

// Title and drop-down (font size, theme).
class CSettingComboRow : public CSettingRow, public IComboListener {
 public:
  CSettingComboRow(CAppFrame* frame, COrvoFont* font, int kind);
  ~CSettingComboRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;
  void OnSelect(CComboBox* combo, const tagComboSelection& selection) override;

  void SetItems(const char16_t* const* texts, int count);
  void ClearItems();
  void SetPreviewSource(const int* table);
  void Select(int index);
  int GetSelection() const;
  int GetHighlight() const;
  int GetItemCount() const;
  int IsOpen() const;
  void SetOpen(int flag);
  CComboBox* GetCombo() const { return m_pCombo; }

 private:
  CComboBox* m_pCombo;
};

// A line of push buttons, centred (the reading tab's "恢复默认"), or with a title in front (the system
// tab's "恢复默认" and "检查更新").
class CSettingButtonRow : public CSettingRow {
 public:
  CSettingButtonRow(CAppFrame* frame, COrvoFont* font, int kind, int titled = 0);
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnKey(int key, int action) override;
  void OnDeselect(int flag, int redraw) override;

 protected:
  int m_bTitled;
};

// Title and option buttons of which one is marked.
class CSettingSwitchRow : public CSettingRow {
 public:
  CSettingSwitchRow(CAppFrame* frame, COrvoFont* font, int kind);
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDeselect(int flag, int redraw) override;

  // 0, 1 or 2 marks that button and unmarks the others; any other value unmarks all. No notice.
  void Select(int value);
  int GetSelection() const { return m_nSelection; }
  void SetButtonGap(int gap) { m_nGap = gap; }
  void EnableButton(int index, int flag);
  COptionButton* GetOption(int i) const { return static_cast<COptionButton*>(GetButton(i)); }

 private:
  int m_nSelection;
};

// A block of wrapped text: four lines high whatever the text's length.
class CSettingTextRow : public CSettingRow {
 public:
  CSettingTextRow(CAppFrame* frame, COrvoFont* font, int kind);
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int MeasureHeight(int width) override;
  int IsSelectable() override { return 0; }

  void AddText(const char16_t* text);
  void ClearTexts() { m_texts.RemoveAll(); }
  const char16_t* GetText() const;

 private:
  CPtrArray m_texts;  // constant texts, not owned
};

// Layout lengths of the rows by screen size.
struct tagSettingRowMetrics {
  int leftMargin, gap, spacing, comboWidth, optionGap, textMargin, lineGap, textWidth, headerHeight;
};
tagSettingRowMetrics SettingRowMetrics();
