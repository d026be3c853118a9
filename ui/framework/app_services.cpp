// The application operations the controls call, with their least-doing defaults.
#include "ui/framework/app_services.h"

#include "ui/framework/app_frame.h"
#include "ui/framework/widget.h"

// Each wrapper reads its operation from one process-wide table and falls back to a fixed result
// when that slot is null. The table is a function-local static, built on first use with null
// slots, so callers work before anything is installed. Operations are installed by writing through
// the returned reference, and later calls pick them up at once.
tagAppServices& UiAppServices() {
  static tagAppServices services;
  return services;
}

void UiShowTimedMessage(CAppFrame* frame, IDialogListener* listener, const char16_t* title, const char16_t* text,
                        const char16_t* left, const char16_t* right, int milliseconds) {
  tagAppServices& s = UiAppServices();
  if (s.pfnShowTimedMessage) {
    s.pfnShowTimedMessage(frame, listener, title, text, left, right, milliseconds);
    return;
  }
  if (frame) frame->ShowMessageExW(listener, title, text, left, right);
}

int UiIsLoggedIn() { return UiAppServices().pfnIsLoggedIn ? UiAppServices().pfnIsLoggedIn() : 0; }

const tagAppChannel* UiFindChannel(const char16_t* id) {
  if (!id || !UiAppServices().pfnFindChannel) return nullptr;
  return UiAppServices().pfnFindChannel(id);
}

const tagAppChannel* UiChannelCatalogs(const char16_t* id, int* count) {
  int n = 0;
  const tagAppChannel* list = nullptr;
  // The id must first be found through pfnFindChannel, so without that operation the result is
  // null even when pfnChannelCatalogs is set.
  if (id && UiFindChannel(id) && UiAppServices().pfnChannelCatalogs) list = UiAppServices().pfnChannelCatalogs(id, &n);
  if (!list || n < 0) n = 0;
  if (count) *count = n;
  return n > 0 ? list : nullptr;
}

void UiShowExitQuestion(CAppFrame* frame) {
  if (!frame) return;
  IDialogListener* listener = UiAppServices().pfnExitListener ? UiAppServices().pfnExitListener() : nullptr;
  frame->ShowAppMessage(listener);
}

void UiClosePopup(CAppFrame* frame, CWidget* popup) {
  if (UiAppServices().pfnClosePopup) {
    UiAppServices().pfnClosePopup(frame, popup);
    return;
  }
  DeleteWidgetObject(popup);
}
