// Small helpers the personal pages' rows share: labels in a palette colour, the separator line and
// the shared message box calls.
#pragma once
#include <cstdint>
#include <string>

class CAppFrame;
class COrvoGfxEngine;
class COrvoImage;
class CTextLabel;
class CMultiLineLabel;
class IDialogListener;

#include "ui/controls/push_button.h"

// A push button whose images are stretched to hold its whole caption.
class CStretchButton : public CPushButton {
 public:
  // Made like CreatePushButton, with the given normal and selected images.
  static CStretchButton* Make(CAppFrame* frame, IWidgetListener* listener, const char16_t* normal,
                              const char16_t* selected, const char16_t* caption);
  // Widens the button (and its images) to the caption plus a margin on each side.
  void FitCaption(int margin);
};

// A one-line label of the list font (or the given height) in palette colour `colour`; focusable
// labels use the colour unfocused and palette 1 focused.
CTextLabel* MakeRowLabel(CAppFrame* frame, const char16_t* text, int width, int fontSize, int colour, int focusable);
// A wrapped label as wide as `width`, fitted to its text.
CMultiLineLabel* MakeWrappedLabel(CAppFrame* frame, const char16_t* text, int width, int fontSize);
// Draws the widget at (x, y) (it is moved there first).
void DrawWidgetAt(void* widget, int x, int y);
int ImageWidth(const COrvoImage* image);
int ImageHeight(const COrvoImage* image);

// The shared message box: a question with two soft keys, or a timed message without soft keys.
void PersonalAsk(CAppFrame* frame, IDialogListener* listener, const char16_t* title, const char16_t* text,
                 const char16_t* left, const char16_t* right);
void PersonalTimed(CAppFrame* frame, IDialogListener* listener, const char16_t* text, int milliseconds,
                   const char16_t* right = nullptr);

// 1 when the page factory has a page of that id; else the user is told "不支持的操作" and 0.
int PersonalPageAvailable(CAppFrame* frame, int pageId);

// "%d" of a number.
std::u16string DecimalText(long long value);
// "%.2f" of an amount in fen shown in yuan (500 -> "5.00", -150 -> "-1.50").
std::u16string YuanText(int fen);
// The decimal value at the start of a text (optional sign, leading spaces), 0 when there is none.
int TextToInt(const char16_t* text);
