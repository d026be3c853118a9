// Inside of the host's text: the font object both back ends derive from, with the per-font advance
// cache that makes measuring (the hottest call of the program) a table lookup per character.
// Not part of the host's interface; only host/text*.cpp include it.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "host/text_render.h"

namespace host {

// Pixel area a glyph may touch: the intersection of box, clip and surface (exclusive right/bottom).
struct GlyphClip {
  int left, top, right, bottom;
};

// Writes colour with coverage (0..255) at one pixel that is known to lie inside the surface.
void BlendTextPixel(const TextSurface& surface, int x, int y, uint32_t colorRef, int coverage);

// A text colour (0x00BBGGRR) split into its channels once for all the glyphs of a text.
struct TextInk {
  explicit TextInk(uint32_t colorRef)
      : red(int(colorRef & 0xFF)), green(int((colorRef >> 8) & 0xFF)), blue(int((colorRef >> 16) & 0xFF)),
        solid565(uint16_t(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3))) {}
  int red, green, blue;
  uint16_t solid565;  // the colour as a whole RGB565 pixel
};

// The row functions work on n pixels from (x, y), all known to lie inside the surface, and give each
// pixel what BlendTextPixel gives it. Kept inside the library (no call through the symbol table per
// row of a glyph).
#define LECTORIA_TEXT_INTERNAL __attribute__((visibility("hidden")))
// Blends the ink with the coverage of each pixel (0..255; 0 leaves the pixel as it is).
LECTORIA_TEXT_INTERNAL void BlendTextRow(const TextSurface& surface, int x, int y, const uint8_t* coverage, int n,
                                         const TextInk& ink);
// Writes the ink at full coverage.
LECTORIA_TEXT_INTERNAL void FillTextRow(const TextSurface& surface, int x, int y, int n, const TextInk& ink);

class TextFont {
 public:
  TextFont(int logicalHeight, bool bold, bool italic)
      : logicalHeight_(logicalHeight), bold_(bold), italic_(italic) {}
  virtual ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  int logicalHeight() const { return logicalHeight_; }
  const TextMetrics& metrics() const { return metrics_; }
  virtual bool isBox() const { return false; }

  // Whole-pixel advance of a code point, cached.
  int Advance(char32_t cp) const {
    if (cp < 0x10000) {
      const int16_t* page = pages_[cp >> 8].get();
      if (page != nullptr && page[cp & 0xFF] >= 0) return page[cp & 0xFF];
    }
    return CacheAdvance(cp);
  }

  // Draws one glyph with its origin at (penX, baselineY).
  virtual void DrawGlyph(const TextSurface& surface, const GlyphClip& clip, int penX, int baselineY,
                         char32_t cp, const TextInk& ink) const = 0;

 protected:
  virtual int LoadAdvance(char32_t cp) const = 0;

  int logicalHeight_;
  bool bold_, italic_;
  TextMetrics metrics_;

 private:
  int CacheAdvance(char32_t cp) const;

  mutable std::unique_ptr<int16_t[]> pages_[256];
  mutable std::unordered_map<char32_t, int> farAdvances_;
};

// The two back ends' factories.
TextFont* CreateFreeTypeFont(const char16_t* faceName, int height, bool bold, bool italic);
TextFont* CreateBoxFont(int height, int advance, bool bold, bool italic);

// True for characters that take no room and draw nothing in running text (C0 controls, DEL).
inline bool IsControlChar(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

}  // namespace host
