// The application's input-method bar and pending input field.
#include "ui/framework/text_entry.h"

#include "ui/controls/input_field.h"
#include "ui/controls/input_method_bar.h"

namespace {
// Both pointers are borrowed: nothing here deletes them, so whoever destroys the bar or the field
// must clear the pointer first.
CInputMethodBar* g_imeBar = nullptr;
CInputField* g_pendingField = nullptr;
}  // namespace

CInputMethodBar* UiGetImeBar() { return g_imeBar; }
void UiSetImeBar(CInputMethodBar* bar) { g_imeBar = bar; }
CInputField* UiGetPendingInputField() { return g_pendingField; }
void UiSetPendingInputField(CInputField* field) { g_pendingField = field; }

void UiResumePendingInput() {
  CInputField* field = g_pendingField;
  if (!field) return;
  // Cleared before the call, so a field that makes itself pending again while resuming is kept for
  // the next tick.
  g_pendingField = nullptr;
  field->ResumeEditing();
}

int UiCollectImeBar(CPtrArray* list) {
  if (!list || !g_imeBar || !g_imeBar->IsVisible()) return 0;
  list->Add(g_imeBar);
  return 1;
}

void UiPaintImeBar() {
  if (g_imeBar) g_imeBar->Paint();
}
