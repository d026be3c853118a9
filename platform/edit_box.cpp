// The edit-box proxy: keeps the rectangle and forwards each operation to its native edit.
#include <new>

#include "host/edit_view.h"
#include "platform/native_edit.h"

// Each operation passes to one CNativeEdit, which Init gets from the platform layer and Release
// gives back. That pointer is the state the methods share: while it is null, a forwarding method
// skips the call and returns a fixed value or the box itself, so widgets can keep using a box
// whose native edit could not be made. Methods that return the box allow chained calls. The
// rectangle is also kept here, so GetRect answers without a native edit.
CEditBox::CEditBox() : m_pEdit(nullptr), m_nType(0), m_nLeft(0), m_nTop(0), m_nRight(0), m_nBottom(0) {}

CEditBox::~CEditBox() { Release(); }

// Null means only that the proxy itself could not be allocated. The result of Init is not passed
// on, so a caller that needs a working edit must check GetNativeEdit.
CEditBox* CEditBox::Create(PalWindow* parent, int type, int readOnly, int limit, int multiLine) {
  CEditBox* box = new (std::nothrow) CEditBox();
  if (!box) return nullptr;
  box->Init(parent, type, readOnly, limit, multiLine);
  return box;
}

int CEditBox::Init(PalWindow* parent, int type, int readOnly, int limit, int multiLine) {
  m_nType = type;
  m_pEdit = PalCreateEdit(parent, type, readOnly, limit, multiLine);
  return m_pEdit ? 1 : 0;
}

// Deletes the native edit but not the proxy. Clearing the pointer lets the destructor call this
// again after an explicit Release without a double delete.
void CEditBox::Release() {
  if (m_pEdit) PalDeleteEdit(m_pEdit);
  m_pEdit = nullptr;
}

void CEditBox::GetRect(int* left, int* top, int* right, int* bottom) const {
  if (left) *left = m_nLeft;
  if (top) *top = m_nTop;
  if (right) *right = m_nRight;
  if (bottom) *bottom = m_nBottom;
}

int CEditBox::IsShownForTest() const {
  return m_pEdit && m_pEdit->GetView() && m_pEdit->GetView()->visible() ? 1 : 0;
}

void CEditBox::SetRect(int left, int top, int right, int bottom) {
  m_nLeft = left;
  m_nTop = top;
  m_nRight = right;
  m_nBottom = bottom;
  if (m_pEdit) m_pEdit->SetRect(left, top, right, bottom);
}

CEditBox* CEditBox::Reserved3(intptr_t a, intptr_t b) {
  if (m_pEdit) m_pEdit->Reserved3(a, b);
  return this;
}
CEditBox* CEditBox::Show(int visible) {
  if (m_pEdit) m_pEdit->Show(visible);
  return this;
}
int CEditBox::HasFocus() { return m_pEdit ? m_pEdit->HasFocus() : 0; }
CEditBox* CEditBox::SetFocus(int on) {
  if (m_pEdit) m_pEdit->SetFocus(on);
  return this;
}
// Null text leaves the content as it is; CNativeEdit::SetText would empty the box instead.
CEditBox* CEditBox::SetText(const char16_t* text) {
  if (m_pEdit && text) m_pEdit->SetText(text);
  return this;
}
CEditBox* CEditBox::SetLimitText(int characters) {
  if (m_pEdit) m_pEdit->SetLimitText(characters);
  return this;
}
CEditBox* CEditBox::SetReadOnly(int on) {
  if (m_pEdit) m_pEdit->SetReadOnly(on);
  return this;
}
int CEditBox::GetText(char16_t* buffer, int capacity) { return m_pEdit ? m_pEdit->GetText(buffer, capacity) : 0; }
int CEditBox::GetTextLength() { return m_pEdit ? m_pEdit->GetTextLength() : 0; }
int CEditBox::GetSelectionLength() { return m_pEdit ? m_pEdit->GetSelectionLength() : 0; }
CEditBox* CEditBox::SelectAll() {
  if (m_pEdit) m_pEdit->SelectAll();
  return this;
}
CEditBox* CEditBox::DeleteSelection() {
  if (m_pEdit) m_pEdit->DeleteSelection();
  return this;
}
int CEditBox::Reserved15() { return m_pEdit ? m_pEdit->Reserved15() : 0; }
int CEditBox::Reserved16() { return m_pEdit ? m_pEdit->Reserved16() : -1; }
CEditBox* CEditBox::Reserved17() {
  if (m_pEdit) m_pEdit->Reserved17();
  return this;
}
int CEditBox::LineIndex(int line) { return m_pEdit ? m_pEdit->LineIndex(line) : 0; }
int CEditBox::Reserved19() { return m_pEdit ? m_pEdit->Reserved19() : 0; }
CEditBox* CEditBox::Reserved20() {
  if (m_pEdit) m_pEdit->Reserved20();
  return this;
}
CEditBox* CEditBox::ShowInputPanel(int on) {
  if (m_pEdit) m_pEdit->ShowInputPanel(on);
  return this;
}
CEditBox* CEditBox::SetOwner(IEditFocusListener* listener) {
  if (m_pEdit) m_pEdit->SetOwner(listener);
  return this;
}
