// The widget root: rectangle, visibility, focus, automatic hiding, key and pen state, the key router,
// the tap-and-drag pen machine and placement from a skin element. Every control, panel, dialog and
// page derives from CWidget; IWidgetListener is how a widget reports to its owner.
#pragma once
#include <cstdint>
#include "ui/framework/frame_events.h"

class CAppFrame;
class COrvoGfxEngine;
class CWidget;

class IWidgetListener {
 public:
  virtual int OnNotify(CWidget* sender, int a, int code, intptr_t value) { (void)sender; (void)a; (void)code; (void)value; return 0; }
  virtual int OnValue(CWidget* sender, intptr_t value) { (void)sender; (void)value; return 0; }
  virtual int OnCommand(CWidget* sender, int code) { (void)sender; (void)code; return 0; }
  virtual int OnEditDone(CWidget* sender) { (void)sender; return 0; }
  virtual int OnEditConfirm(CWidget* sender) { (void)sender; return 0; }
  virtual int OnClick(CWidget* sender) { (void)sender; return 0; }
  virtual int OnMenuSelect(CWidget* sender, int index) { (void)sender; (void)index; return 0; }
  virtual int OnSelChange(CWidget* sender, int index) { (void)sender; (void)index; return 0; }

 protected:
  ~IWidgetListener() = default;
};

enum TAnchorFlags {
  EAnchor_Left = 1, EAnchor_Right = 2, EAnchor_HCenter = 4,
  EAnchor_Top = 8, EAnchor_Bottom = 16, EAnchor_VCenter = 32,
};

struct tagUiPoint { int x; int y; };
struct tagUiRect { int left; int top; int right; int bottom; };

// 1 when left <= px <= right and top <= py <= bottom (edges included).
int PointInRect(int ignored, const tagUiPoint& point, const tagUiRect& rect);

class CWidget : public IWidgetListener {
 public:
  enum { KEY_FLAG_COUNT = 22 };

  CWidget();
  virtual ~CWidget();

  virtual int SetSize(int cx, int cy);
  virtual int SetPosition(int x, int y);
  virtual int SetVisible(int flag);
  virtual int CanFocus();
  virtual int SetFocus(int flag);
  virtual int SetOwnFocus(int flag);
  virtual int HasFocus();
  virtual int QueryFalse();
  virtual void Paint();
  virtual void Redraw();
  virtual int OnKeyEvent(int key, int action, int extra);
  virtual int OnPenEvent(int action, int x, int y);
  virtual int OnExtraEvent(int value);
  virtual void OnDraw() = 0;
  virtual int OnKey(int key, int action) = 0;
  virtual int OnPen(int action, int x, int y) = 0;
  virtual void OnAutoHide();
  virtual int ProcessPending(int value, int unused);
  virtual int QueryTrue();
  virtual int RouteKey(int key, int action);
  // Places the widget from the skin element of that name in the current section; containers take a
  // section name instead. 1 when found and applied.
  virtual int ApplySkin(const char16_t* name, intptr_t value);
  virtual int SelectSkinElement(const char* name);
  virtual void OnCreate();
  virtual int OnPageUpKey(int key, int action);
  virtual int OnPageDownKey(int key, int action);
  virtual int OnArrowKey(int key, int action);
  virtual int OnSelectKey(int key, int action);
  virtual int OnNumberKey(int key, int action);
  virtual int HandlePen(int action, int x, int y);
  virtual int NotifyListener(int a, int code, intptr_t value);
  virtual int NotifyClick();
  virtual int NotifyEditDone();
  virtual int NotifyMenuSelect(int index);
  virtual int NotifyValue(intptr_t value);
  virtual int NotifyCommand(int code);
  virtual int NotifySelChange(int index);
  virtual int OnPenDown(int x, int y);
  virtual int OnPenMove(int x, int y);
  virtual int OnDrag(int dx, int dy);
  virtual int OnPenUp(int x, int y);
  virtual int OnTap(int x, int y);
  virtual int OnPenPressed(int x, int y);
  virtual int IsTap(int x, int y);

  void Create(CAppFrame* frame, int visible);
  void CreateFromSkin(CAppFrame* frame, const char16_t* name, intptr_t value);

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetLeft() const { return m_nX; }
  int GetTop() const { return m_nY; }
  int GetRight() const { return m_nX + m_nWidth; }
  int GetBottom() const { return m_nY + m_nHeight; }
  int IsVisible() const { return m_bVisible; }
  int IsPenEnabled() const { return m_bPenEnabled; }
  int IsPressed() const { return m_bPressed; }
  int GetAutoHide() const { return m_nAutoHide; }
  int GetAnchor() const { return m_nAnchor; }
  int GetPenState() const { return m_nPenState; }
  int GetKeyFlag(int slot) const { return (slot >= 0 && slot < KEY_FLAG_COUNT) ? m_aKeyState[slot] : 0; }
  CAppFrame* GetFrame() const { return m_pFrame; }
  COrvoGfxEngine* GetEngine() const { return m_pEngine; }
  IWidgetListener* GetListener() const { return m_pListener; }

  int SetCanFocus(int flag) { m_bCanFocus = flag; return 0; }
  int SetPenEnabled(int flag) { m_bPenEnabled = flag; return 0; }
  void SetAnchor(int flags) { m_nAnchor = flags; }
  void SetListener(IWidgetListener* listener) { m_pListener = listener; }
  int SetAutoHide(int ticks);
  int HitTest(const tagUiPoint& point) const;
  void UpdateKeyState(int key, int action);
  void SetPenState(int action);

  // The slot of a framework key in the key state, -1 for keys that are not kept.
  static int KeySlot(int key);

 protected:
  int m_nPenDownX, m_nPenDownY;
  int m_nMoveX, m_nMoveY;
  int m_bPressed;
  int m_aKeyState[KEY_FLAG_COUNT];
  int m_nPenState;
  int m_nWidth, m_nHeight, m_nX, m_nY;
  int m_bVisible;
  int m_nAutoHide;
  int m_nAnchor;
  int m_bCanFocus;
  int m_bPenEnabled;
  int m_bFocus;
  CAppFrame* m_pFrame;
  COrvoGfxEngine* m_pEngine;
  IWidgetListener* m_pListener;

  // Shared by CWidget::ApplySkin and the containers: reads x, y, cx, cy of the current skin element.
  void ApplySkinGeometry(int requireBoth);
};

// Frees a page or control the frame owns: every box and listener link that reaches it is dropped
// first (ForgetListener), then the widget is deleted. The frame's own frees of pages, tab pages and
// panels all go through here.
void FreeWidget(CWidget* widget);

// The widget delete operation: deletes now, or at the end of the outermost event dispatch when the
// widget's frame is dispatching (owning pointer arrays of widgets go through it).
void DeleteWidgetObject(CWidget* widget);
