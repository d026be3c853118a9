// Small helpers the common controls share: owned lines of text in pointer arrays, font-cache
// references to fonts handed in by callers, copies of texts, and the link from a callback timer's
// id back to the control that started it.
#pragma once
#include <cstdint>

#include "ui/framework/ui_base.h"
#include "ui/framework/ui_platform.h"

class COrvoFont;

// A wide string that an owning pointer array deletes through its virtual destructor.
struct CWideStringItem : CWideString {
  CWideStringItem() = default;
  CWideStringItem(const char16_t* text, int maxLen) : CWideString(text, maxLen) {}
  virtual ~CWideStringItem() = default;
};

// A further font-cache reference to a font; null when the font is not one of the cache's.
COrvoFont* AddCachedFontRef(COrvoFont* font);

// Length of a zero-terminated text, 0 for null.
int UiTextLength(const char16_t* text);
// A new[] copy of a text (null for null or when memory runs out).
char16_t* UiCopyText(const char16_t* text);

// Callback timers carry only their id: the control that started one registers itself under that id so
// the timer procedure can find it. Ids are unregistered when the timer stops.
void RegisterTimerTarget(UiTimerId id, void* target);
void UnregisterTimerTarget(UiTimerId id);
void* FindTimerTarget(UiTimerId id);
