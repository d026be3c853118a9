// Font references, text copies and the callback-timer target table of the common controls.
#include "ui/controls/control_support.h"

#include <new>

#include "ui/framework/font_cache.h"
#include "ui/framework/ui_metrics.h"

COrvoFont* AddCachedFontRef(COrvoFont* font) {
  if (!font) return nullptr;
  COrvoFont* found = FindCachedFont(UiFontAttribute(font), 1);
  if (found && found != font) {
    ReleaseCachedFont(found);
    return nullptr;
  }
  return found;
}

int UiTextLength(const char16_t* text) {
  int n = 0;
  while (text && text[n]) ++n;
  return n;
}

char16_t* UiCopyText(const char16_t* text) {
  if (!text) return nullptr;
  const int n = UiTextLength(text);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  for (int i = 0; i <= n; ++i) copy[i] = text[i];
  return copy;
}

namespace {

struct tagTimerTarget {
  UiTimerId id;
  void* target;
};

// A handful of timers run at once (message box, toast); a small fixed table is enough.
tagTimerTarget g_targets[32];

}  // namespace

void RegisterTimerTarget(UiTimerId id, void* target) {
  if (!id) return;
  for (auto& t : g_targets)
    if (t.id == id) {
      t.target = target;
      return;
    }
  for (auto& t : g_targets)
    if (!t.id) {
      t.id = id;
      t.target = target;
      return;
    }
}

void UnregisterTimerTarget(UiTimerId id) {
  if (!id) return;
  for (auto& t : g_targets)
    if (t.id == id) t = tagTimerTarget{0, nullptr};
}

void* FindTimerTarget(UiTimerId id) {
  if (!id) return nullptr;
  for (auto& t : g_targets)
    if (t.id == id) return t.target;
  return nullptr;
}
