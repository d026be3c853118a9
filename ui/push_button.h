// The push button of dialogs and rows: an image button with the current skin's button images
// (normal, selected and grey), made by CreatePushButton; image buttons come from CreateImageButton.
#pragma once
#include "ui/image_button.h"

class CPushButton : public CImageButton {
 public:
  CPushButton();
  ~CPushButton() override;
  void Init(CAppFrame* frame, const char16_t* element);
};

CPushButton* CreatePushButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element);
