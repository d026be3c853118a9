// Text of the host: logical fonts with the phone's height rules, measuring and DrawText-style drawing
// of UTF-16 text onto a 16- or 24-bit pixel surface. Two font back ends stand behind one interface:
// FreeType (the real fonts) and a box font whose every code unit is a fixed box, for exact tests.
// UI thread only: fonts, their caches and the back-end switch are not locked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/bitmap.h"

namespace host {

// The screen's dots per inch; negative font heights (em sizes in points-like units) scale with it.
constexpr int kScreenDpi = 96;

// DrawText format flags, bit values as the phone's text API has them.
enum : uint32_t {
  DT_TOP = 0x0000,
  DT_LEFT = 0x0000,
  DT_CENTER = 0x0001,
  DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008,
  DT_WORDBREAK = 0x0010,
  DT_SINGLELINE = 0x0020,
  DT_EXPANDTABS = 0x0040,
  DT_NOCLIP = 0x0100,
  DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800,
  DT_EDITCONTROL = 0x2000,
};

// A rectangle with exclusive right and bottom edges.
struct TextRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Pixels the text lands on: the bitmap record of the host (top-down rows of strideBytes bytes; depth
// 16 for RGB565 words, else three bytes per pixel, blue first).
using TextSurface = HostBitmap;

// Cell metrics of a font in pixels. height = ascent + descent, the line pitch (no external leading).
struct TextMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;
  int aveCharWidth = 0;
};

class TextFont;  // opaque; made by CreateTextFont, ended by DeleteTextFont

// Makes a font. faceName null or "宋体" means the default face (LECTORIA_FONT, else the WenQuanYi Zen Hei
// collection, else any Chinese font fontconfig knows). height > 0: cell height in pixels (ascent plus
// descent); height < 0: em size of -height pixels; 0: em size 12. Fonts made while the box font is on
// are box fonts. Returns null only when no font file can be opened.
TextFont* CreateTextFont(const char16_t* faceName, int height, bool bold, bool italic);
void DeleteTextFont(TextFont* font);

// The height value the font was made with, unchanged.
int TextFontLogicalHeight(const TextFont* font);
TextMetrics GetTextFontMetrics(const TextFont* font);

// Width in pixels of the first count code units (count -1: up to the terminator). Advances are whole
// pixels and add up: the width of a text is the sum of the widths of its characters. Control
// characters measure 0; a surrogate pair counts once.
int MeasureText(const TextFont* font, const char16_t* text, int count);

// Draws (or with DT_CALCRECT only measures) count code units in the rectangle with the format. The
// colour is 0x00BBGGRR. The background stays as it is. Drawing is limited to the rectangle (unless
// DT_NOCLIP), to clip when it is not null, and to the surface. With DT_CALCRECT the rectangle's
// right and bottom become left + widest line and top + lines x cell height, and nothing is drawn
// (surface may be null). Returns the height of the text drawn or measured.
//   without DT_SINGLELINE: CR, LF and CRLF break lines;
//   DT_WORDBREAK: lines break after spaces and between CJK characters; a word longer than the line
//     breaks at the character that overflows;
//   DT_EDITCONTROL: a last line that would be only partly visible is not drawn;
//   DT_CENTER / DT_RIGHT, and with DT_SINGLELINE DT_VCENTER / DT_BOTTOM, place the text in the box;
//   DT_EXPANDTABS: tabs advance to the next multiple of eight average character widths.
int DrawText(const TextSurface* surface, const TextFont* font, const char16_t* text, int count,
             TextRect* rect, uint32_t format, uint32_t colorRef, const TextRect* clip);

// The text journal, for scripted runs that look for a text on the screen: between the two calls every
// text drawn on a surface is recorded with the part of it that is visible (inside the box and clip).
struct DrawnText {
  const TextSurface* surface;
  std::u16string text;
  TextRect visible;
};
void StartTextJournal();
std::vector<DrawnText> StopTextJournal();
// A frame may draw the same text at the same place more than once (a panel and then its page): keeps
// the last of each, in drawing order, so that every place counts once.
void DropRepeatedTexts(std::vector<DrawnText>* drawn);

// Box font switch: with advance > 0 every font made afterwards is a box font whose code units are
// advance pixels wide and one cell high (cell = the height given, or -height, or 12); a box is
// drawn solid, spaces and control characters draw nothing. advance 0 switches back to real fonts.
void UseBoxFont(int advance);
bool IsBoxFont(const TextFont* font);

// Path of the font file used for the default face ("" when none was found).
const char* DefaultFontPath();

// Length of a zero-terminated UTF-16 text.
int TextLength(const char16_t* text);

}  // namespace host
