// The application's text-entry state: its one input-method bar (offered to the frame as an overlay)
// and the input field whose editing starts on the next frame tick. The application object owns the
// bar; it calls UiResumePendingInput from its tick and UiCollectImeBar from its overlay collection.
#pragma once
#include "ui/framework/ui_base.h"

class CInputField;
class CInputMethodBar;

CInputMethodBar* UiGetImeBar();
// Installs the application's bar (null removes it; the caller keeps ownership).
void UiSetImeBar(CInputMethodBar* bar);
CInputField* UiGetPendingInputField();
void UiSetPendingInputField(CInputField* field);
// Tick work: a field that took the focus starts editing now (its edit box and the bar appear).
void UiResumePendingInput();
// Appends the bar to the overlay list when it exists and is visible; 1 when appended.
int UiCollectImeBar(CPtrArray* list);
// Paints the bar again so it stays above a control that drew over it.
void UiPaintImeBar();
