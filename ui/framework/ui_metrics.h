// The layout metrics and the graphics-engine calls the UI framework makes, in one place.
#pragma once
#include <cstdint>

#include "gfx/glintor.h"
#include "platform/screen_metrics.h"

// These inline wrappers pass calls on to the graphics engine, the fonts and the shared screen
// metrics, so widget code needs no casts or null tests of its own. The drawing and text-measuring
// calls do nothing, or return 0, when the engine or font is null. UiMetrics returns a reference to
// the one global, so a later change of the metrics shows through a reference already held.
inline const tagScreenMetrics& UiMetrics() { return g_screenMetrics; }

inline void UiResetAlign(COrvoGfxEngine* engine) {
  if (engine) engine->ResetAlignStyle();
}
inline void UiSetChanged(COrvoGfxEngine* engine, int flag) {
  if (engine) engine->m_bChanged = flag;
}
inline int UiGetChanged(COrvoGfxEngine* engine) { return engine ? engine->m_bChanged : 0; }

inline COrvoGfxEngine* UiCreateEngine(void* pixels, int width, int height, void* bitmap, void* dc, int depth) {
  return COrvoGfxEngine::CreateORVOGfxEngine(static_cast<unsigned char*>(pixels), width, height,
                                             static_cast<host::HostBitmap*>(bitmap), dc, depth);
}
inline void UiDeleteEngine(COrvoGfxEngine* engine) { COrvoGfxEngine::DeleteGfxEngine(engine); }
// The engine must exist here: the call goes through the pointer with no null test.
inline void UiEngineScreenSizeChanged(COrvoGfxEngine* engine, void* bitmap, void* dc, void* pixels, int w, int h) {
  engine->ScreenSizeChanged(static_cast<host::HostBitmap*>(bitmap), dc, static_cast<unsigned char*>(pixels), w, h);
}
inline void UiDrawTransBox(COrvoGfxEngine* engine, int l, int t, int r, int b, uint32_t colour, int alpha) {
  if (engine) engine->DrawTransBox(l, t, r, b, colour, alpha);
}
inline void UiDrawFillRect(COrvoGfxEngine* engine, int l, int t, int r, int b, uint32_t colour) {
  if (engine) engine->DrawFillRect(l, t, r, b, colour);
}
inline void UiDrawString(COrvoGfxEngine* engine, int x, int y, uint32_t colour, COrvoFont* font, const char16_t* text) {
  if (engine && font) engine->DrawString(x, y, colour, font->GetFontHandle(), text, -1);
}
inline void UiDrawScrollString(COrvoGfxEngine* engine, int step, int x, int y, uint32_t colour, COrvoFont* font,
                               const char16_t* text, int right) {
  if (engine && font) engine->DrawScrollString(1, step, x, y, colour, font->GetFontHandle(), text, right);
}
inline int UiFontHeight(COrvoFont* font) { return font ? font->GetFontHeight() : 0; }
// A null text measures 0, the same as a missing font, so centring code can use the result without
// a test.
inline int UiTextWidth(COrvoFont* font, const char16_t* text) {
  return (font && text) ? font->GetTextWidth(text, -1, 0) : 0;
}

// The face name is kept as a pointer, so the characters must outlive the attribute and any copy of
// it.
inline tagFontAttribute UiMakeFontAttribute(int height, int bold, int italic, const char16_t* face) {
  tagFontAttribute a;
  a.pFaceName = face;
  a.nHeight = height;
  a.bBold = bold;
  a.bItalic = italic;
  return a;
}
inline const char16_t* UiFaceName(const tagFontAttribute& a) { return a.pFaceName; }
// The font must not be null; there is no attribute to return in its place.
inline tagFontAttribute UiFontAttribute(COrvoFont* font) { return font->GetFontAttribute(); }
// CreateAFont gets a local copy because the argument is const here, so the caller's attribute
// stays as it was.
inline COrvoFont* UiCreateFont(const tagFontAttribute& attribute) {
  tagFontAttribute copy = attribute;
  return COrvoFont::CreateAFont(copy);
}
inline void UiDeleteFont(COrvoFont* font) { COrvoFont::DeleteAFont(font); }
