// The base of every content panel that shows a scrolling list inside a page: CPlainPanel owns a paged
// list over its own rectangle and forwards keys and pen to it, turns vertical drags into scrolling and
// a quick rightward swipe into a step back; CListPanel adds the panel font, the placeholder drawn while
// the list is empty and the hand-over of ready portal replies to the derived panel.
#pragma once
#include <cstdint>

#include "portal/portal_channel.h"
#include "ui/controls/list_ctrl.h"
#include "ui/controls/paged_list.h"

class COrvoFont;

// Told when the input panel is shown (2) or hidden (3), so rows being edited can move above it.
class IInputPanelListener {
 public:
  virtual void OnInputPanel(CWidget* sender, int event) = 0;

 protected:
  ~IInputPanelListener() = default;
};

enum { EInputPanel_Shown = 2, EInputPanel_Hidden = 3 };

class CPlainPanel : public CWidget, public IListListener, public IPortalListener, public IInputPanelListener {
 public:
  CPlainPanel();
  ~CPlainPanel() override;

  // IListListener: the derived panels give these a meaning.
  int OnItemActivated(CListCtrl*, int, CListItem*) override { return 0; }
  int OnListNotify(CListCtrl*, int) override { return 0; }
  int OnPageChanged(CListCtrl*, int) override { return 0; }
  int OnPageBarCommand(CListCtrl*, int) override { return 0; }
  void OnPortalResponse(CPortalChannel*, int, const void*, int, int, const char16_t*) override {}

  // The panel's key focus is its list's: the keys it forwards move the list only while the list
  // holds the focus.
  int SetFocus(int flag) override;
  int OnPageUpKey(int key, int action) override;
  int OnPageDownKey(int key, int action) override;
  int OnArrowKey(int key, int action) override;
  int OnSelectKey(int key, int action) override;
  int OnNumberKey(int key, int action) override;
  int OnPenDown(int x, int y) override;
  int OnPenMove(int x, int y) override;
  int OnDrag(int, int) override { return 0; }
  int OnPenUp(int x, int y) override;
  int OnTap(int x, int y) override;
  int OnPenPressed(int x, int y) override;

  virtual void RefreshList();
  virtual void OnShowListWith(intptr_t a, intptr_t b) { (void)a; (void)b; }
  virtual void OnShowList(intptr_t a) { (void)a; }
  virtual int ShowListWith(intptr_t a, intptr_t b);
  virtual int HideList();
  virtual int ShowList(intptr_t a);
  // Makes the list when there is none, places it over the panel and gives it its scroll bar.
  virtual void EnsureList();

  CPagedList* GetList() const { return m_pList; }
  int GetDragDelta() const { return m_nDragDelta; }

 protected:
  CPagedList* m_pList;
  int m_nLastPenY;
  int m_nDragDelta;
  IWidgetListener* m_pPanelListener;

  int ForwardKey(int key);
};

class CListPanel : public CPlainPanel {
 public:
  CListPanel();
  ~CListPanel() override;

  void OnDraw() override;
  int OnKey(int, int) override { return 0; }
  int OnPen(int action, int x, int y) override;
  void OnInputPanel(CWidget*, int) override {}
  // Event 13 (reply ready) goes to OnPortalReply; 15 and 16 are left alone (the channel has already
  // shown any message).
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  void OnShowListWith(intptr_t a, intptr_t b) override { OnListShownWith(a, b); }
  void OnShowList(intptr_t a) override { OnListShown(a); }

  virtual void OnListShown(intptr_t a) { (void)a; }
  virtual void OnListShownWith(intptr_t a, intptr_t b) = 0;
  virtual void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                             const char16_t* file) = 0;

  // A null text keeps the previous one; the text is not copied.
  void SetEmptyText(const char16_t* text);
  // A null listener keeps the previous one.
  void SetListener(IWidgetListener* listener);
  IWidgetListener* GetPanelListener() const { return m_pPanelListener; }
  // Hands a row to the list, which owns it from then on.
  void AddRow(CListItem* item);
  void ClearAndReset(intptr_t a);
  COrvoFont* GetFont() const { return m_pFont; }
  const char16_t* GetEmptyText() const { return m_pszEmptyText; }

 protected:
  COrvoFont* m_pFont;
  const char16_t* m_pszEmptyText;
};

// Plain creation of a panel: visible, focusable, with the default font.
void InitPanelWithDefaultFont(CListPanel* panel, CAppFrame* frame);
// For callers that hold only a base pointer.
int PanelShowListWith(CPlainPanel* panel, intptr_t a, intptr_t b);
int PanelHideList(CPlainPanel* panel);
int PanelShowList(CPlainPanel* panel, intptr_t a);
// The application's two-line placeholder of an empty list, centred in the rectangle.
void DrawEmptyListText(CAppFrame* frame, COrvoFont* font, int x, int y, int width, int height);
