// Push button factory: the skin's "\Control\button_2/1/3.png" images, sized by the normal one.
#include "ui/controls/push_button.h"

#include <new>

#include "ui/controls/icon_button.h"

// Makes ready-to-use skinned buttons in three looks. Each factory allocates without throwing,
// returns null when memory runs out, and otherwise sets up the frame and skin element first, then
// the images and the listener. The caller receives the new button and has to keep or delete it.
CPushButton::CPushButton() {}
CPushButton::~CPushButton() {}

void CPushButton::Init(CAppFrame* frame, const char16_t* element) {
  CImageButton::Init(frame, element);
  SetImages(u"\\Control\\button_2.png", u"\\Control\\button_1.png");
  SetGreyImage(u"\\Control\\button_3.png");
}

CPushButton* CreatePushButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element) {
  CPushButton* button = new (std::nothrow) CPushButton();
  if (!button) return nullptr;
  button->Init(frame, element);
  button->SetListener(listener);
  return button;
}

CPushButton* CreatePushButtonAlt(CAppFrame* frame, IWidgetListener* listener, const char16_t* element) {
  CPushButton* button = new (std::nothrow) CPushButton();
  if (!button) return nullptr;
  // Calls the base Init by name to bypass CPushButton::Init, which would set the standard button
  // images before these replace them.
  button->CImageButton::Init(frame, element);
  button->SetImages(u"\\Control\\button_22.png", u"\\Control\\button_21.png");
  button->SetGreyImage(u"\\Control\\button_23.png");
  button->SetListener(listener);
  return button;
}

CRowButton* CreateMoreButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element) {
  CRowButton* button = new (std::nothrow) CRowButton();
  if (!button) return nullptr;
  button->CreateFromSkin(frame, element, 1);
  button->SetImages(u"\\Control\\more.png", u"\\Control\\more2.png");
  button->SetListener(listener);
  return button;
}
