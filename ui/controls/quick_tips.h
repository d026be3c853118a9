// The quick operation tips: CQuickTipsPanel (the list of the title, four gesture hints and the option
// row, shown in the application's popup window), CTipRow (the title or a one-line hint with an arrow),
// COptionRow (the check box "每次登录时都显示" and the done button "完成", which stores the check state in
// the user settings and closes the popup) and the CCheckBox widget.
#pragma once
#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"
#include "ui/framework/widget.h"

class CImageButton;
class COrvoImage;
class CUserSettings;

// The tip texts; the first one is the title.
extern const char16_t* const kQuickTipTexts[5];

// The user settings the option row reads and saves; the application installs its record.
void SetQuickTipsSettings(CUserSettings* settings);
CUserSettings* GetQuickTipsSettings();

class CCheckBox : public CWidget {
 public:
  CCheckBox();
  ~CCheckBox() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;

  void Init(CAppFrame* frame);
  int GetContentWidth();
  void SetChecked(int flag) { m_bChecked = flag; }
  int IsChecked() const { return m_bChecked; }
  void SetLabel(const char16_t* label) { m_pLabel = label; }
  void SetHeader(const char16_t* header) { m_pHeader = header; }

 private:
  COrvoImage* m_pUnchecked;
  COrvoImage* m_pChecked;
  int m_bChecked;
  const char16_t* m_pLabel;
  const char16_t* m_pHeader;
  COrvoFont* m_pFont;
};

CCheckBox* CreateCheckBox(CAppFrame* frame);

class CTipRow : public CListRow {
 public:
  // style 0: the title; 1: a hint. text is not copied.
  CTipRow(CAppFrame* frame, COrvoFont* font, const char16_t* text, int style, void* panel);
  ~CTipRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int, int, int) override { return EResult_Handled; }
  int MeasureHeight(int width) override;
  int MeasureSelectedHeight(int width) override { return MeasureHeight(width); }

 private:
  COrvoImage* m_pArrow;
};

class COptionRow : public CListRow {
 public:
  // popup: the window the done button closes (the row's tag).
  COptionRow(CAppFrame* frame, COrvoFont* font, void* panel, CWidget* popup);
  ~COptionRow() override;

  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int MeasureHeight(int width) override;
  int MeasureSelectedHeight(int width) override { return MeasureHeight(width); }
  void SetSelected(int flag, int redraw) override;

  CCheckBox* GetCheckBox() const { return m_pCheckBox; }
  CImageButton* GetButton() const { return m_pButton; }
  int GetCheckState() const { return m_nCheckState; }

 private:
  CCheckBox* m_pCheckBox;
  CImageButton* m_pButton;
  COrvoImage* m_pArrow;
  int m_nCheckState;
  int m_nLastX, m_nLastY;  // where the row was last drawn: pen points arrive relative to it
};

class CQuickTipsPanel : public CListPanel {
 public:
  CQuickTipsPanel();
  ~CQuickTipsPanel() override;

  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  virtual void Reload();

  // The window the done button closes; it is also the panel's listener.
  void SetPopup(CWidget* popup);
  void SetListRect(int x, int y, int width, int height);
  // Makes the list at the list rectangle and fills it: the tips, then the option row. Nothing when the
  // list exists.
  void Build();
  void LoadTips();
  void FillRows();
  void ClearTips();

  int GetTipCount() const { return m_tips.m_nCount; }
  COptionRow* GetOptionRow() const;

 private:
  CPtrArray m_tips;  // CWideStringItem, owned
  int m_nListX, m_nListY, m_nListWidth, m_nListHeight;
  CWidget* m_pPopup;
};

CQuickTipsPanel* CreateQuickTipsPanel(CAppFrame* frame);
