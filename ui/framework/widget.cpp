// The widget root: start state, anchors, key routing, the tap-and-drag pen machine and skin placement.
#include "ui/framework/widget.h"

#include <cstdlib>
#include <cstring>

#include "ui/framework/app_frame.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/titled_box.h"
#include "ui/framework/ui_metrics.h"

// Gives widgets their base behaviour: placement, focus, painting and the first handling of key and
// pen events. OnKeyEvent and OnPenEvent record the new state, try the specialised hooks through
// RouteKey and HandlePen, and fall back to OnKey and OnPen. A pen down inside the widget sets
// m_bPressed, which the later move and up need before they act. Create or CreateFromSkin has to
// run before use, because they supply the frame and engine and end with OnCreate. Results travel
// to the owner through the Notify methods, which return 0 without a listener.
int PointInRect(int, const tagUiPoint& p, const tagUiRect& r) {
  return (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) ? 1 : 0;
}

// m_nAutoHide starts at 0, which Paint takes as run out; Create and CreateFromSkin set it to -1,
// meaning no countdown.
CWidget::CWidget()
    : m_nPenDownX(0), m_nPenDownY(0), m_nMoveX(0), m_nMoveY(0), m_bPressed(0), m_aKeyState{},
      m_nPenState(0), m_nWidth(0), m_nHeight(0), m_nX(0), m_nY(0), m_bVisible(0), m_nAutoHide(0),
      m_nAnchor(0), m_bCanFocus(0), m_bPenEnabled(0), m_bFocus(0), m_pFrame(nullptr),
      m_pEngine(nullptr), m_pListener(nullptr) {}

// Runs after the derived destructors. FreeWidget has made this call earlier; a widget deleted
// directly gets it only here.
CWidget::~CWidget() { ForgetListener(this); }

void FreeWidget(CWidget* widget) {
  if (!widget) return;
  // Before any destructor runs: what the widget's teardown sets off (a panel that stops its
  // transfer, whose cancel comes back at once) finds no box and no link that still reaches it.
  ForgetListener(widget);
  delete widget;
}

// Stores both sizes or neither. The result is 0 for success and 1 for refusal: SetSize(0, 20)
// keeps the old size and returns 1.
int CWidget::SetSize(int cx, int cy) {
  if (cx > 0 && cy > 0) {
    m_nWidth = cx;
    m_nHeight = cy;
    return 0;
  }
  return 1;
}

// The point given is where the anchor lies; the stored one is the top left corner. With
// EAnchor_Right and a width of 40, x = 200 is stored as 160. Left wins over Right and Right over
// HCenter, likewise downwards. The size at the time of the call counts, and a later SetSize does
// not move the widget.
int CWidget::SetPosition(int x, int y) {
  if (!(m_nAnchor & EAnchor_Left)) {
    if (m_nAnchor & EAnchor_Right) x -= m_nWidth;
    else if (m_nAnchor & EAnchor_HCenter) x -= m_nWidth >> 1;
  }
  if (!(m_nAnchor & EAnchor_Top)) {
    if (m_nAnchor & EAnchor_Bottom) y -= m_nHeight;
    else if (m_nAnchor & EAnchor_VCenter) y -= m_nHeight >> 1;
  }
  m_nX = x;
  m_nY = y;
  return 0;
}

// Showing or hiding cancels a running countdown, so to show a widget for a while call this first
// and SetAutoHide after it.
int CWidget::SetVisible(int flag) {
  m_bVisible = flag;
  m_nAutoHide = -1;
  return 0;
}

int CWidget::CanFocus() { return m_bCanFocus; }

// A refused request returns 5 and also clears focus the widget already had; flag 0 is accepted
// even when the widget cannot take focus.
int CWidget::SetFocus(int flag) {
  if (flag && !m_bCanFocus) {
    m_bFocus = 0;
    return 5;
  }
  m_bFocus = flag;
  return 0;
}

// The qualified call bypasses an override of SetFocus and changes only this widget's own flag.
int CWidget::SetOwnFocus(int flag) { return CWidget::SetFocus(flag); }
int CWidget::HasFocus() { return m_bFocus; }
int CWidget::QueryFalse() { return 0; }

// The countdown runs per paint, even while hidden. After SetAutoHide(3) three paints draw and
// count 2, 1, 0; the fourth calls OnAutoHide, which hides the widget before the draw test.
void CWidget::Paint() {
  if (m_nAutoHide == 0) OnAutoHide();
  else if (m_nAutoHide > 0) --m_nAutoHide;
  if (m_bVisible) {
    // Alignment is engine state shared by those who draw with it, so it is reset before and after:
    // OnDraw starts from a known style and leaves none behind.
    UiResetAlign(m_pEngine);
    OnDraw();
    UiResetAlign(m_pEngine);
  }
}

void CWidget::Redraw() {}

int CWidget::OnKeyEvent(int key, int action, int) {
  if (!m_bVisible) return 0;
  UpdateKeyState(key, action);
  // Keys act on release; other actions only update the key state and are reported as handled.
  if (action != EKeyAction_Release) return EResult_Handled;
  int r = RouteKey(key, action);
  if (r == 0) r = OnKey(key, action);
  return r;
}

int CWidget::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  // The state is recorded first so the hooks below already see it. Any HandlePen result other than
  // EResult_Handled lets OnPen have the event too.
  SetPenState(action);
  if (HandlePen(action, x, y) == EResult_Handled) return EResult_Handled;
  return OnPen(action, x, y);
}

int CWidget::OnExtraEvent(int) { return 0; }

void CWidget::OnAutoHide() {
  SetVisible(0);
  m_nAutoHide = -1;
}

int CWidget::ProcessPending(int, int) { return 0; }
int CWidget::QueryTrue() { return 1; }

// The range tests rely on the arrow codes, and the digit codes, each forming one unbroken run. A
// result of 0 sends the key on to OnKey.
int CWidget::RouteKey(int key, int action) {
  if (key >= EUiKey_Up && key <= EUiKey_Right) return OnArrowKey(key, action);
  if (key == EUiKey_PageUp) return OnPageUpKey(key, action);
  if (key == EUiKey_PageDown) return OnPageDownKey(key, action);
  if (key == EUiKey_Select) return OnSelectKey(key, action);
  if (key >= EUiKey_Digit0 && key <= EUiKey_Digit9) return OnNumberKey(key, action);
  return 0;
}

// Works on the element selected last. x and y are preset to 0 and the size to the screen's, as
// defaults for absent keys; with requireBoth set, a pair is applied only when both of its keys
// were found.
void CWidget::ApplySkinGeometry(int requireBoth) {
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  if (!skin) return;
  int x = 0, y = 0;
  int hx = skin->GetInt(u"x", &x), hy = skin->GetInt(u"y", &y);
  if (!requireBoth || (hx && hy)) SetPosition(x, y);
  int cx = m_pFrame->GetScreenWidth(), cy = m_pFrame->GetScreenHeight();
  int hcx = skin->GetInt(u"cx", &cx), hcy = skin->GetInt(u"cy", &cy);
  if (!requireBoth || (hcx && hcy)) SetSize(cx, cy);
}

int CWidget::ApplySkin(const char16_t* name, intptr_t) {
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  // Selecting must come first, since the reads below go to the current element. Overrides can go
  // on reading the same element after this returns 1.
  if (!skin || !name || !skin->SelectElement(name)) return 0;
  ApplySkinGeometry(0);
  int v;
  if (skin->GetInt(u"CanFocus", &v)) m_bCanFocus = v;
  if (skin->GetInt(u"Visible", &v)) m_bVisible = v;
  return 1;
}

int CWidget::SelectSkinElement(const char* name) {
  CSkinBase* skin = m_pFrame ? m_pFrame->GetSkin() : nullptr;
  return skin ? skin->SelectElementA(name) : 0;
}

void CWidget::OnCreate() {}
int CWidget::OnPageUpKey(int, int) { return 0; }
int CWidget::OnPageDownKey(int, int) { return 0; }
int CWidget::OnArrowKey(int, int) { return 0; }
int CWidget::OnSelectKey(int, int) { return 0; }
int CWidget::OnNumberKey(int, int) { return 0; }

int CWidget::HandlePen(int action, int x, int y) {
  switch (action) {
    case EPenAction_Down: {
      tagUiPoint p{x, y};
      if (!HitTest(p)) return 0;
      // A result of -1 from OnPenDown refuses the drag, so later moves and the up are ignored, but
      // OnPenPressed still runs.
      if (OnPenDown(x, y) != -1) {
        m_nPenDownX = x;
        m_nPenDownY = y;
        m_bPressed = 1;
      }
      return OnPenPressed(x, y);
    }
    case EPenAction_Move:
      // There is no hit test here, so a drag continues outside the widget. Offsets count from the
      // down point, not the last move: down at (100, 50) and now (110, 45) gives OnDrag(10, -5).
      if (!m_bPressed) return 0;
      m_nMoveX = x;
      m_nMoveY = y;
      OnPenMove(x, y);
      OnDrag(x - m_nPenDownX, y - m_nPenDownY);
      return EResult_Handled;
    case EPenAction_Up:
      if (!m_bPressed) return 0;
      // Cleared before the hooks run, so they find the press already over. OnPenUp can claim the
      // event, and then no tap is tested.
      m_bPressed = 0;
      if (OnPenUp(x, y) == EResult_Handled) return EResult_Handled;
      if (IsTap(x, y)) return OnTap(x, y);
      return 0;
    default:
      return 0;
  }
}

int CWidget::NotifyListener(int a, int code, intptr_t value) {
  return m_pListener ? m_pListener->OnNotify(this, a, code, value) : 0;
}
int CWidget::NotifyClick() { return m_pListener ? m_pListener->OnClick(this) : 0; }
// OnEditDone is told first and its result dropped; the answer of OnEditConfirm is returned.
int CWidget::NotifyEditDone() {
  if (!m_pListener) return 0;
  m_pListener->OnEditDone(this);
  return m_pListener->OnEditConfirm(this);
}
int CWidget::NotifyMenuSelect(int index) { return m_pListener ? m_pListener->OnMenuSelect(this, index) : 0; }
int CWidget::NotifyValue(intptr_t value) { return m_pListener ? m_pListener->OnValue(this, value) : 0; }
int CWidget::NotifyCommand(int code) { return m_pListener ? m_pListener->OnCommand(this, code) : 0; }
int CWidget::NotifySelChange(int index) { return m_pListener ? m_pListener->OnSelChange(this, index) : 0; }

int CWidget::OnPenDown(int, int) { return 0; }
int CWidget::OnPenMove(int, int) { return 0; }
int CWidget::OnDrag(int, int) { return 0; }
int CWidget::OnPenUp(int, int) { return 0; }
int CWidget::OnTap(int, int) {
  NotifyClick();
  return 1;
}
int CWidget::OnPenPressed(int, int) {
  SetFocus(1);
  return 0;
}
// The limit holds for each axis separately and includes its end. With a tolerance of 5 and a down
// at (100, 100), an up at (105, 95) is a tap and one at (106, 100) is not.
int CWidget::IsTap(int x, int y) {
  int tol = UiMetrics().m_nLen5a;
  return (std::abs(m_nPenDownX - x) <= tol && std::abs(m_nPenDownY - y) <= tol) ? 1 : 0;
}

// The listener is left alone, so it may be set beforehand. OnCreate comes last and finds all the
// fields above in place.
void CWidget::Create(CAppFrame* frame, int visible) {
  m_nAutoHide = -1;
  m_bPenEnabled = 1;
  m_nAnchor = EAnchor_Left | EAnchor_Top;
  m_nWidth = m_nHeight = m_nX = m_nY = 0;
  m_bCanFocus = 0;
  m_bFocus = 0;
  m_pFrame = frame;
  m_pEngine = frame ? frame->GetEngine() : nullptr;
  m_bVisible = visible;
  std::memset(m_aKeyState, 0, sizeof(m_aKeyState));
  m_nPenState = 0;
  OnCreate();
}

void CWidget::CreateFromSkin(CAppFrame* frame, const char16_t* name, intptr_t value) {
  // The frame must be set before ApplySkin, which gets the skin through it. Without a name or a
  // matching element the widget is made visible with zero size at (0, 0).
  m_pFrame = frame;
  m_pEngine = frame ? frame->GetEngine() : nullptr;
  if (!name || !name[0] || !ApplySkin(name, value)) {
    Create(frame, 1);
    return;
  }
  m_nAutoHide = -1;
  m_nAnchor = EAnchor_Left | EAnchor_Top;
  m_bCanFocus = 0;
  m_bPenEnabled = 1;
  m_bFocus = 0;
  m_bVisible = 1;
  std::memset(m_aKeyState, 0, sizeof(m_aKeyState));
  m_nPenState = 0;
  OnCreate();
}

// Counts in paints: -1 stops the countdown, 0 hides at once, and a value below -1 stops it and
// returns 4.
int CWidget::SetAutoHide(int ticks) {
  if (ticks == -1) {
    m_nAutoHide = -1;
  } else if (ticks == 0) {
    SetVisible(0);
  } else if (ticks > 0) {
    m_nAutoHide = ticks;
  } else {
    m_nAutoHide = -1;
    return 4;
  }
  return 0;
}

// All four edges count as inside: a widget at x 10 with width 20 is hit from 10 to 30.
int CWidget::HitTest(const tagUiPoint& p) const {
  return (p.x >= m_nX && p.x <= m_nX + m_nWidth && p.y >= m_nY && p.y <= m_nY + m_nHeight) ? 1 : 0;
}

// Codes 1 to 10 take slots 0 to 9, '1' to '9' slots 10 to 18, then '0', '*' and '#' take 19 to 21,
// filling the KEY_FLAG_COUNT entries. So '5' gives 14. A new key needs a larger count.
int CWidget::KeySlot(int key) {
  if (key >= 1 && key <= 10) return key - 1;
  if (key >= '1' && key <= '9') return 10 + (key - '1');
  if (key == '0') return 19;
  if (key == '*') return 20;
  if (key == '#') return 21;
  return -1;
}

void CWidget::UpdateKeyState(int key, int action) {
  int slot = KeySlot(key);
  if (slot < 0) return;
  if (action == EKeyAction_Press) m_aKeyState[slot] = 1;
  else if (action == EKeyAction_Release) m_aKeyState[slot] = 0;
}

// Unknown actions keep the old state. HandlePen does not read this value; it goes by m_bPressed.
void CWidget::SetPenState(int action) {
  switch (action) {
    case EPenAction_Down: m_nPenState = 1; break;
    case EPenAction_Up: m_nPenState = 0; break;
    case EPenAction_DoubleTap: m_nPenState = 3; break;
    case EPenAction_Move: m_nPenState = 2; break;
    default: break;
  }
}

void DeleteWidgetObject(CWidget* widget) {
  if (!widget) return;
  if (CAppFrame* frame = widget->GetFrame()) frame->DestroyWidget(widget);
  else FreeWidget(widget);
}
