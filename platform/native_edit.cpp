// The native edit box over the host's edit view: focus reports, the input panel, the focused-edit
// record, and the routing of the main window's input to the box that holds the focus.
#include "platform/native_edit.h"

#include <new>

#include "app/main_window_state.h"
#include "host/edit_view.h"
#include "host/messages.h"
#include "platform/screen_metrics.h"

namespace {

// PalCreateEdit builds a CNativeEdit and its host view, and the view reports back through two
// callbacks. A focus change reaches OnViewFocus, which moves the input panel, updates the record
// below and then tells the owner. The record is shared by all edits and outlasts a focus loss in
// the background, which lets PalRestoreEditFocus return the focus later. Input does not pass
// through the record: PalRouteEditInput hands it to the host's routing functions.
CNativeEdit* g_focusedEdit = nullptr;
int g_focusedEditState = 0;

}  // namespace

CNativeEdit* PalGetFocusedEdit(int* state) {
  if (state) *state = g_focusedEditState;
  return g_focusedEdit;
}

CNativeEdit::CNativeEdit()
    : m_pOwner(nullptr), m_pView(nullptr), m_bFocus(0), m_nFontHeight(0), m_nLeft(0), m_nTop(0), m_nRight(0),
      m_nBottom(0) {}

// The callbacks are cleared first, because hiding the view or taking its focus could otherwise
// call OnViewFocus on a half-destroyed object and reach the owner.
CNativeEdit::~CNativeEdit() {
  if (m_pView) {
    m_pView->SetFocusCallback(nullptr);
    m_pView->SetTapCallback(nullptr);
    m_pView->SetVisible(false);
    if (m_pView->focused()) {
      // The focus goes back to the main window without a report: the owner is going away.
      m_pView->SetFocus(false);
      // OnViewFocus is disconnected by now, so the panel has to be lowered here.
      host::ShowInputPanel(false);
    }
  }
  // Without this, PalRestoreEditFocus would call a deleted edit. A record that names another edit
  // is left alone.
  if (g_focusedEdit == this) {
    g_focusedEdit = nullptr;
    g_focusedEditState = 0;
  }
  delete m_pView;
}

int CNativeEdit::CreateBox(int type, int readOnly, int limit, int multiLine) {
  m_pView = new (std::nothrow) host::EditView();
  if (!m_pView) return 0;
  m_pView->model().Configure(type, readOnly != 0, limit, multiLine != 0);
  // A font size of 0 or less, as before the metrics are filled in, falls back to 16; a size of 24
  // is used as it is.
  int height = g_screenMetrics.m_nFontNormal > 0 ? g_screenMetrics.m_nFontNormal : 16;
  m_nFontHeight = height;
  m_pView->SetFontHeight(height);
  // Both callbacks hold a bare this pointer, so they must not outlive the edit; the destructor
  // removes them.
  m_pView->SetFocusCallback([this](bool gained) { OnViewFocus(gained); });
  // A tap on the box raises the input panel unless the box is read-only.
  m_pView->SetTapCallback([this]() {
    if (!IsReadOnly()) host::ShowInputPanel(true);
  });
  return 1;
}

int CNativeEdit::IsReadOnly() const { return m_pView && m_pView->model().readOnly() ? 1 : 0; }

void CNativeEdit::OnViewFocus(bool gained) {
  if (gained) {
    if (!IsReadOnly()) host::ShowInputPanel(true);
    // The record is written before the owner is called, so a listener that asks PalGetFocusedEdit
    // already sees this edit with state 2.
    g_focusedEdit = this;
    g_focusedEditState = 2;
    if (m_pOwner) m_pOwner->OnEditFocus(this, EEditFocus_Gained);
    return;
  }
  host::ShowInputPanel(false);
  // When the main window exists but is in the background, the record stays and the owner hears
  // nothing, so the focus can be restored on activation. Without a main window the loss is handled
  // as a real one.
  if (g_mainWnd.bForeground || !g_mainWnd.hWnd) {
    // Another edit may already have recorded its gain; its entry must not be wiped by this loss.
    if (g_focusedEdit == this) {
      g_focusedEdit = nullptr;
      g_focusedEditState = 0;
    }
    if (m_pOwner) m_pOwner->OnEditFocus(this, EEditFocus_Lost);
  }
}

void CNativeEdit::Reserved1() {}

void CNativeEdit::SetRect(int left, int top, int right, int bottom) {
  if (!m_pView) return;
  m_pView->SetRect(left, top, right, bottom);
  m_nLeft = left;
  m_nTop = top;
  m_nRight = right;
  m_nBottom = bottom;
}

int CNativeEdit::Reserved3(intptr_t, intptr_t) { return 0; }

void CNativeEdit::Show(int visible) {
  if (m_pView) m_pView->SetVisible(visible != 0);
}

int CNativeEdit::HasFocus() { return m_pView && m_pView->focused() ? 1 : 0; }

void CNativeEdit::SetFocus(int on) {
  if (!m_pView) return;
  // Holds the last value requested through this method; HasFocus asks the view for the actual
  // state.
  m_bFocus = on ? 1 : 0;
  m_pView->SetFocus(on != 0);
}

void CNativeEdit::SetText(const char16_t* text) {
  if (!m_pView) return;
  m_pView->model().SetText(text ? std::u16string(text) : std::u16string());
  m_pView->KeepCaretVisible();
}

void CNativeEdit::SetLimitText(int characters) {
  if (m_pView) m_pView->model().SetLimit(characters);
}

void CNativeEdit::SetReadOnly(int on) {
  if (m_pView) m_pView->model().SetReadOnly(on != 0);
}

// The capacity includes the terminator: with 8 characters and a capacity of 5, 4 are copied,
// buffer[4] becomes 0 and 4 is returned. On the early return the buffer is not touched, not even
// terminated.
int CNativeEdit::GetText(char16_t* buffer, int capacity) {
  if (!m_pView || !buffer || capacity <= 0) return 0;
  const std::u16string& text = m_pView->model().text();
  int n = static_cast<int>(text.size());
  if (n > capacity - 1) n = capacity - 1;
  for (int i = 0; i < n; ++i) buffer[i] = text[static_cast<size_t>(i)];
  buffer[n] = 0;
  return n;
}

int CNativeEdit::GetTextLength() { return m_pView ? m_pView->model().length() : 0; }

int CNativeEdit::GetSelectionLength() { return m_pView ? m_pView->model().selectionLength() : 0; }

void CNativeEdit::SelectAll() {
  if (!m_pView) return;
  m_pView->model().SelectAll();
  m_pView->KeepCaretVisible();
}

void CNativeEdit::DeleteSelection() {
  if (!m_pView) return;
  m_pView->model().DeleteSelection();
  m_pView->KeepCaretVisible();
}

int CNativeEdit::Reserved15() { return 0; }
int CNativeEdit::Reserved16() { return m_pView ? -1 : 0; }
void CNativeEdit::Reserved17() {}
int CNativeEdit::LineIndex(int line) { return m_pView ? m_pView->LineIndex(line) : 0; }
int CNativeEdit::Reserved19() { return 0; }
void CNativeEdit::Reserved20() {}

void CNativeEdit::ShowInputPanel(int on) {
  if (!m_pView) return;
  // Lowering the panel works for a read-only box too; only raising it is refused.
  if (!on) host::ShowInputPanel(false);
  else if (!IsReadOnly()) host::ShowInputPanel(true);
}

// The listener is not owned, so it must outlive the edit or be replaced with null first.
void CNativeEdit::SetOwner(IEditFocusListener* listener) {
  if (m_pView) m_pOwner = listener;
}

// ---- platform layer --------------------------------------------------------------------------

CNativeEdit* PalCreateEdit(PalWindow*, int type, int readOnly, int limit, int multiLine) {
  CNativeEdit* edit = new (std::nothrow) CNativeEdit();
  if (!edit) return nullptr;
  if (!edit->CreateBox(type, readOnly, limit, multiLine)) {
    // CreateBox fails only when the view could not be allocated, and the destructor skips its view
    // steps for a null view.
    delete edit;
    return nullptr;
  }
  return edit;
}

void PalDeleteEdit(CNativeEdit* edit) { delete edit; }

int PalRouteEditInput(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case host::WM_KEYDOWN:
    case host::WM_KEYUP:
      return host::RouteEditKey(msg, static_cast<uint32_t>(wParam), lParam) ? 1 : 0;
    case host::WM_HOST_TEXTINPUT:
      return host::RouteEditText() ? 1 : 0;
    case host::WM_LBUTTONDOWN:
    case host::WM_LBUTTONUP:
    case host::WM_LBUTTONDBLCLK:
    case host::WM_MOUSEMOVE:
      return host::RouteEditPen(msg, host::PointParamX(lParam), host::PointParamY(lParam)) ? 1 : 0;
    default:
      return 0;
  }
}

void PalRestoreEditFocus() {
  // The record still holds state 2 after a loss in the background, which is the case this serves.
  // After a loss in the foreground it is null and nothing happens.
  if (g_focusedEdit && g_focusedEditState == 2) g_focusedEdit->SetFocus(1);
}

int PalIsInputPanelShown() { return host::IsInputPanelShown() ? 1 : 0; }
