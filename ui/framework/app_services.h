// What the controls ask of the application object beyond the frame's own operations: the timed
// message of the shared message box, the signed-in state, the sign-on catalogue and closing the popup
// window. The application installs its operations here; tests install recorders. Unset operations do
// the least: the message goes through the frame's ShowMessageExW without a time-out, nobody is signed
// in, no channel exists, a closed popup window is deleted.
#pragma once
#include <cstdint>

class CAppFrame;
class IDialogListener;
class CWidget;

struct tagAppChannel {
  const char16_t* pId;
  const char16_t* pName;
};

struct tagAppServices {
  void (*pfnShowTimedMessage)(CAppFrame* frame, IDialogListener* listener, const char16_t* title,
                              const char16_t* text, const char16_t* left, const char16_t* right, int milliseconds) =
      nullptr;
  int (*pfnIsLoggedIn)() = nullptr;
  // The sign-on catalogue: the entry whose id text equals id, or null.
  const tagAppChannel* (*pfnFindChannel)(const char16_t* id) = nullptr;
  // The catalogue entries in order (for sections built from them); count in *count.
  const tagAppChannel* (*pfnChannels)(int* count) = nullptr;
  // The child catalogues of the sign-on catalogue's entry with that id, in order (ids and names), and
  // their count in *count; null when there are none (the zone section of the main menu lists them).
  const tagAppChannel* (*pfnChannelCatalogs)(const char16_t* id, int* count) = nullptr;
  // The listener of the application's exit question (the application object itself).
  IDialogListener* (*pfnExitListener)() = nullptr;
  // Closes the application's popup window (the quick tips) after its done button hid it.
  void (*pfnClosePopup)(CAppFrame* frame, CWidget* popup) = nullptr;
};

tagAppServices& UiAppServices();

void UiShowTimedMessage(CAppFrame* frame, IDialogListener* listener, const char16_t* title, const char16_t* text,
                        const char16_t* left, const char16_t* right, int milliseconds);
int UiIsLoggedIn();
const tagAppChannel* UiFindChannel(const char16_t* id);
// The child catalogues of a sign-on catalogue entry (see pfnChannelCatalogs); null with *count 0 when
// there are none or the entry does not exist.
const tagAppChannel* UiChannelCatalogs(const char16_t* id, int* count);
// Asks the exit question through the frame, answered to the application's exit listener.
void UiShowExitQuestion(CAppFrame* frame);
// Without an application operation the popup is deleted (at the end of the event being dispatched).
void UiClosePopup(CAppFrame* frame, CWidget* popup);
