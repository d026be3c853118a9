// What the recommend, comment and present-a-book pages share: their layout lengths by screen size,
// the masking of a writer's number, a contact's number made fit for the number field, the labels of
// their rows and the channel they send on.
#pragma once
#include <string>

class CAppFrame;
class CPortalChannel;
class CTextLabel;
class CMultiLineLabel;
class IPortalListener;

// What the shared message box tells a portal dialog listener when a timed message ran out.
constexpr int kPortalDialogTimedOut = 4;

struct tagSocialMetrics {
  // The recommend page.
  int rowPad;     // left inset of its rows
  int margin;     // top inset of its rows
  int hintExtra;  // number field height beyond its line gap
  int lineGap;
  int textGap;    // label to field
  // The comment pages and the present-a-book page.
  int m;          // margin M
  int gap;        // gap G (write page)
  int bottom;     // bottom margin B
  int boxLineGap; // line gap L (present-a-book page)
  int boxReserve; // R
  int sipReserve; // I
};

// The lengths of the screen size the program runs at (240x320 values for other sizes).
const tagSocialMetrics& SocialMetrics();

// A writer's number as comments show it: the 4th to 7th characters become "****" ("13812345678" ->
// "138****5678"); a shorter text keeps what it has of its first three characters, then "****";
// no number gives "".
std::u16string MaskWriterNumber(const std::u16string& number);

// A chosen contact's number for the 11-digit number field: separators and the like dropped, then the
// last 11 digits (a country prefix goes).
std::u16string ContactNumberForField(const std::u16string& number);

// 1 when the text is exactly 11 decimal digits.
int IsMobileNumber(const std::u16string& number);

// A one-line label in a palette colour; focusable ones draw \selected.png behind them when focused.
CTextLabel* MakeSocialLabel(CAppFrame* frame, const char16_t* text, int width, int height, int colour, int focusable);
// A wrapped label as wide as `width`, fitted to its text.
CMultiLineLabel* MakeSocialWrappedLabel(CAppFrame* frame, const char16_t* text, int width);
// Lays a wrapped label out for its width and fits its height to the text; returns the height.
int FitWrappedLabel(CMultiLineLabel* label, int width);
// Moves the widget to (x, y) and draws it when visible.
void DrawSocialWidget(void* widget, int x, int y);

// The main channel, and its listener let go when it is still the given one.
CPortalChannel* SocialChannel();
void ReleaseSocialChannel(IPortalListener* listener);
