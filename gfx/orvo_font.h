// Fonts of the graphics engine: a rasteriser font made from an attribute record (face, height, bold,
// italic), with the width of one full-width character measured once; text widths and the font height
// that layout code measures with.
#pragma once
#include "gfx/glintor_api.h"

// The key of a font: face name (null means the default face), GDI-style height (positive: cell height in
// pixels; negative: character height), bold and italic flags.
struct tagFontAttribute {
  const char16_t* pFaceName;   // not copied: the caller keeps it alive as long as the font
  int nHeight;
  int bBold;
  int bItalic;
};

class GLINTOR_API COrvoFont {
 public:
  static COrvoFont* CreateAFont(tagFontAttribute& attribute);
  static COrvoFont* CreateAFont(int height, int bold, int italic, const char16_t* faceName);
  static void DeleteAFont(COrvoFont* font);

  void* GetFontHandle();
  tagFontAttribute GetFontAttribute();
  // The attribute's height as given at creation (may be negative).
  int GetFontHeight();
  // Height of any font handle: 0 for null; the logical height when positive; otherwise
  // -height x vertical dpi / 72, truncated.
  static int GetFontHeight(const void* hFont);
  // Width of the first length characters (the whole text for -1). fixed != 0 counts every character
  // as one full-width character (length x m_nCharWidth) without measuring.
  int GetTextWidth(const char16_t* text, int length, int fixed);
  static int GetTextWidth(const void* hFont, const char16_t* text, int length);

  int m_nCharWidth;               // width of U+738B in this font
  void* m_hFont;                  // rasteriser font handle; null until Init ran
  tagFontAttribute m_sAttribute;

 private:
  COrvoFont();
  ~COrvoFont();
  COrvoFont(const COrvoFont&) = delete;
  COrvoFont& operator=(const COrvoFont&) = delete;
  void Init(tagFontAttribute& attribute);
};
