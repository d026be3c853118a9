// The root page class: two ordered views of the children (pen-event order and paint order), the child
// holding the key focus, a top child painted over the others, a default font and the application's
// empty-list placeholder.
#pragma once
#include "ui/framework/container_widget.h"

class COrvoFont;

struct tagChildOrder {
  CWidget* child;
  int eventOrder;
  int paintOrder;
};

class CPageBase : public CContainerWidget {
 public:
  explicit CPageBase(CPageManager* manager);
  ~CPageBase() override;

  int SetFocus(int flag) override;
  void Redraw() override;
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;

  virtual void* HookA();
  virtual int HookB();
  virtual int HookC();
  virtual int OnBackRequest();
  virtual void* HookD();

  // Made from its skin section and placed over the whole screen; returns the rectangle of the
  // section's "TitleTab" element (a bar of the standard height along the top when the skin has none).
  tagUiRect PlaceFullScreenFromSkin(CAppFrame* frame, const char16_t* section);
  virtual void AddChild(CWidget* child, int unused, int eventOrder, int paintOrder, int focus, intptr_t value);
  using CContainerWidget::AddChild;
  virtual void RemoveChild(CWidget* child);
  virtual int AllowHomeKey();
  virtual int AllowShelfKey();
  virtual int DispatchToChildren(int previous, int action, int x, int y);
  virtual int IsCommandChild(CWidget* child);
  virtual CWidget* GetTopChild();
  virtual void SetTopChild(CWidget* child);
  virtual void LoadSkin(CAppFrame* frame);
  virtual int HookE();

  static CPtrArray* CreateChildList(int growBy);

  CWidget* GetFocusChild() const { return m_pFocusChild; }
  // Offers a key release to the child holding the key focus: its result, 0 for a press, for a hidden
  // page or without a focused child.
  int OfferKeyToFocusChild(int key, int action, int extra);
  void SetFocusChild(CWidget* child);
  void SetPlaceholderOff(int flag) { m_bPlaceholderOff = flag; }
  COrvoFont* GetDefaultFont() const { return m_pDefaultFont; }
  CPtrArray* GetEventOrderList() const { return m_pEventOrder; }
  CPtrArray* GetPaintOrderList() const { return m_pPaintOrder; }
  void SetHostNavBar(CWidget* bar) { m_pHostNavBar = bar; }
  CWidget* GetHostNavBar() const { return m_pHostNavBar; }
  void SetTabHost(void* host) { m_pTabHost = host; }
  void* GetTabHost() const { return m_pTabHost; }

 protected:
  CPtrArray* m_pEventOrder;
  CPtrArray* m_pPaintOrder;
  CWidget* m_pHostNavBar;
  void* m_pTabHost;
  CWidget* m_pFocusChild;
  COrvoFont* m_pDefaultFont;
  int m_bPlaceholderOff;
};

// How the empty-list placeholder is drawn: the application installs its two-line text here.
typedef void (*TEmptyListPainter)(CAppFrame* frame, COrvoFont* font, int x, int y, int width, int height);
void SetEmptyListPainter(TEmptyListPainter painter);
TEmptyListPainter GetEmptyListPainter();
