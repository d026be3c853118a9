// The push button of dialogs and rows: an image button with the current skin's button images
// (normal, selected and grey), made by CreatePushButton; the second push button style of content pages
// (CreatePushButtonAlt); image buttons come from CreateImageButton; the rows' "more" arrow button from
// CreateMoreButton.
#pragma once
#include "ui/controls/image_button.h"

class CPushButton : public CImageButton {
 public:
  CPushButton();
  ~CPushButton() override;
  void Init(CAppFrame* frame, const char16_t* element);
};

CPushButton* CreatePushButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);

// The push button with the content pages' button images ("\Control\button_22/21/23.png"), placed from
// the skin element when one is given; the owner data goes to the listener slot.
CPushButton* CreatePushButtonAlt(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);

class CRowButton;
// The small "more" arrow of list rows: placed from the skin element, not focusable.
CRowButton* CreateMoreButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);
