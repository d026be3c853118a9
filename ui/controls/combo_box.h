// The combo box: a one-line selector that opens a drop-down of up to four rows below itself (above
// when the bottom of the screen is reserved), driven by the select, up, down and right soft keys and
// the pen, with an optional font-size preview of the highlighted row.
#pragma once
#include "ui/controls/scroll_bar.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class COrvoFont;
class COrvoImage;
class CComboBox;

struct tagComboSelection {
  int nIndex;
  const char16_t* pText;
};

class IComboListener {
 public:
  virtual void OnSelect(CComboBox* combo, const tagComboSelection& selection) = 0;

 protected:
  ~IComboListener() = default;
};

class CComboBox : public CWidget, public IScrollListener {
 public:
  enum { VISIBLE_ROWS = 4 };

  CComboBox();
  ~CComboBox() override;

  int SetFocus(int flag) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override { return CWidget::ApplySkin(name, value); }
  virtual void AddItem(const char16_t* text);
  virtual void SetComboListener(IComboListener* listener) { m_pComboListener = listener; }
  virtual int ScrollToPercent(int percent);
  int OnScrollPercent(int percent) override { return ScrollToPercent(percent); }

  void Create(CAppFrame* frame, int bottomReserve, const char16_t* element);
  void SetItems(const char16_t* const* texts, int count);
  // Element 0 is a count, element i + 1 the font size of item i; the caller keeps the array.
  void SetItemSource(const int* source);
  void ClearItems();
  void SetSelection(int index);
  int GetSelection() const { return m_nSel; }
  int GetOpenSelection() const { return m_nSavedSel; }
  int GetHighlight() const { return m_nHighlight; }
  int GetItemCount() const { return m_items.m_nCount; }
  void SetTipPosition(int x, int y) {
    m_nBubbleX = x;
    m_nBubbleY = y;
  }
  // 1 on the box, 3 on the scroll bar, 2 inside the open list, 0 elsewhere.
  int HitZone(int x, int y);

  int IsOpen() const { return m_bOpen; }
  // Closes the open list without telling the listener.
  void CloseList() { m_bOpen = 0; }
  int GetFirstRow() const { return m_nFirst; }
  int GetLastRow() const { return m_nLast; }
  int GetRowOffset() const { return m_nOffset; }
  int GetRowHeight() const { return m_nRowHeight; }
  tagUiRect GetListRect() const { return m_listRect; }
  CScrollBar* GetScrollBar() const { return m_pScrollBar; }
  COrvoFont* GetPreviewFont() const { return m_pPreviewFont; }
  const char16_t* GetItemText(int index) const;

 private:
  int m_nFirst, m_nOffset, m_nLast;
  CPtrArray m_items;
  CPtrArray m_descriptions;
  const int* m_pSource;
  CScrollBar* m_pScrollBar;
  IComboListener* m_pComboListener;
  CWideString m_previewText;
  int m_nSel, m_nSavedSel, m_nHighlight;
  int m_nRows;
  COrvoImage* m_pArrow;
  COrvoImage* m_pBubble;
  COrvoImage* m_pPreview;
  int m_bOpen;
  COrvoFont* m_pFont;
  COrvoFont* m_pPreviewFont;
  int m_nBubbleX, m_nBubbleY;
  tagUiRect m_listRect;
  int m_nBottomReserve;
  int m_nRowHeight;

  void Relayout();
  void UpdatePreviewFont();
  void Open();
  void Close(int notify);
  void NotifyIfChanged();
  int HasBar() const { return m_pScrollBar && m_items.m_nCount > m_nRows; }
  int RowAt(int y) const;
};

CComboBox* CreateComboBox(CAppFrame* frame, int bottomReserve, const char16_t* element);
