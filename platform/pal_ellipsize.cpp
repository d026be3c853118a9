// Text shortening with a graphics-engine font: the generic rule (PalEllipsizeTextWith) measured by
// the font's own text widths.
#include "platform/pal.h"

#if __has_include("gfx/orvo_font.h")
#include "gfx/orvo_font.h"

namespace {

int MeasureWithFont(void* font, const char16_t* text, int length) {
  return static_cast<COrvoFont*>(font)->GetTextWidth(text, length, 0);
}

}  // namespace

void PalEllipsizeText(char16_t* text, COrvoFont* font, int width) {
  if (!font) return;
  PalEllipsizeTextWith(text, width, &MeasureWithFont, font);
}
#else
// Built without the graphics engine's fonts: there is no font to measure with, and no caller.
void PalEllipsizeText(char16_t*, COrvoFont*, int) {}
#endif
