// The host's text layout and drawing: line breaking (hard breaks, word and CJK breaks), placement in
// the box, tab expansion, clipping and the pixel blend, shared by both font back ends; plus the advance
// cache of every font and the box font used by exact tests.
#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "host/text_render.h"
#include "host/fast_path_ceiling.h"
#include "host/text_font.h"

namespace host {

namespace {

// Breaks UTF-16 text into lines, places them in a rectangle and blends their glyphs into 16-bit or
// 24-bit pixels. DrawText gets Line records from BreakLines, then walks the visible ones and calls
// the font's virtual DrawGlyph with a clip that lies inside the surface; the row functions check
// no bounds themselves and rely on that clip. Layout and drawing share CharAdvance, so line widths
// and pen positions agree. Two globals carry state between calls: gBoxAdvance picks the font class
// CreateTextFont builds, and g_journal, while set, records what DrawText shows.
int gBoxAdvance = 0;  // > 0 while the box font is on

// One code point of UTF-16 text at index i; an unpaired surrogate stands for itself.
inline char32_t DecodeAt(const char16_t* text, int n, int i, int* units) {
  char16_t u = text[i];
  // The limit n is tested before the second unit is read, so a pair cut in half by the end of a
  // span counts as an unpaired surrogate.
  if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
    char16_t v = text[i + 1];
    if (v >= 0xDC00 && v < 0xE000) {
      *units = 2;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00);
    }
  }
  *units = 1;
  return u;
}

// Tab and the no-break space U+00A0 are left out, so neither offers a place to break.
inline bool IsBreakSpace(char32_t c) { return c == 0x20 || c == 0x3000; }

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that may not begin a line (closing punctuation) and that may not end one (opening).
bool IsNoLineStart(char32_t c) {
  // Every entry is a single UTF-16 unit, so comparing unit by unit is enough; a character beyond
  // U+FFFF matches none.
  static const char16_t kSet[] = u"，。、；：？！）］｝」』》〉】〕〗…—·・ー〜％”’,.;:?!)]}%";
  for (const char16_t* p = kSet; *p; ++p)
    if (*p == c) return true;
  return false;
}

bool IsNoLineEnd(char32_t c) {
  static const char16_t kSet[] = u"（［｛「『《〈【〔〖“‘([{";
  for (const char16_t* p = kSet; *p; ++p)
    if (*p == c) return true;
  return false;
}

// A line may break between a and b (neither a space) when one of them is CJK, unless punctuation
// forbids it.
bool CanBreakBetween(char32_t a, char32_t b) {
  // Punctuation is tested first because the CJK ranges also contain full-width punctuation. With
  // room for two characters, 中文。 therefore breaks as 中 and 文。, the full stop taking its neighbour
  // along to the next line.
  if (IsNoLineStart(b) || IsNoLineEnd(a)) return false;
  return IsCjk(a) || IsCjk(b);
}

// A line break or the spaces dropped at a wrap lie between one line's end and the next line's
// start, so the spans need not join up.
struct Line {
  int start, end;  // code units drawn: [start, end)
  int width;
};

// What one DrawText call passes to the layout helpers. The pointers are borrowed and must outlive
// the call; count is already resolved and not negative.
struct LayoutContext {
  const TextFont* font;
  const char16_t* text;
  int count;
  bool expandTabs;
  int tabWidth;
};

// Advance of one code point at pen offset x from the line's start.
inline int CharAdvance(const LayoutContext& c, char32_t cp, int x) {
  if (cp == '\t') {
    if (!c.expandTabs || c.tabWidth <= 0) return 0;
    // Moves to the next tab stop strictly beyond x: with stops every 64 pixels, x = 70 gives 58,
    // and x = 64, already on a stop, gives a full 64.
    return (x / c.tabWidth + 1) * c.tabWidth - x;
  }
  return c.font->Advance(cp);
}

// Measures from offset 0 because tab stops count from the line's start; a sum of separately
// measured pieces would differ once a tab is involved.
int MeasureSpan(const LayoutContext& c, int start, int end) {
  int x = 0;
  for (int i = start; i < end;) {
    int units;
    char32_t cp = DecodeAt(c.text, end, i, &units);
    x += CharAdvance(c, cp, x);
    i += units;
  }
  return x;
}

// Greedy: each pass of the outer loop takes characters until a hard break, the end of the text or
// an overflow, remembering the last allowed break. Empty text gives no lines, and a final line
// break adds no empty line after it. For example, with 8-pixel characters and maxWidth 40, "ab
// cdef" overflows at 'e' and falls back to the space: "ab", then "cdef".
void BreakLines(const LayoutContext& c, uint32_t format, int maxWidth, std::vector<Line>* lines) {
  const bool single = (format & DT_SINGLELINE) != 0;
  const bool wrap = !single && (format & DT_WORDBREAK) != 0;
  const int n = c.count;
  int pos = 0;
  while (pos < n) {
    int x = 0;
    int end = n, next = n;
    int breakEnd = -1, breakNext = -1;  // last place where the line may end, and where the next starts
    bool inSpaces = false;
    int i = pos;
    while (true) {
      if (i >= n) {
        end = next = n;
        break;
      }
      int units;
      char32_t cp = DecodeAt(c.text, n, i, &units);
      // CR, LF and the pair CR LF each end one line. With DT_SINGLELINE they stay in the line as
      // control characters of no width.
      if (!single && (cp == '\r' || cp == '\n')) {
        end = i;
        next = i + 1;
        if (cp == '\r' && next < n && c.text[next] == '\n') ++next;
        break;
      }
      int w = CharAdvance(c, cp, x);
      // The test i > pos keeps at least one character on every line, so even a width of 0 makes
      // progress.
      if (wrap && i > pos && x + w > maxWidth) {
        if (IsBreakSpace(cp)) {
          // Spaces at a wrap belong to neither line. If the run began before the overflow,
          // breakEnd already marks its first space; otherwise the run starts here.
          end = inSpaces ? breakEnd : i;
          next = i;
          while (next < n && IsBreakSpace(c.text[next])) ++next;
        } else if (breakEnd > pos || (breakEnd == pos && breakNext > pos)) {
          // breakEnd may equal pos when the line begins with spaces and the word after them does
          // not fit; the result is an empty line, and the word starts the next one.
          end = breakEnd;
          next = breakNext;
        } else {
          end = next = i;  // a word longer than the line breaks at the overflowing character
        }
        break;
      }
      x += w;
      i += units;
      if (wrap) {
        if (IsBreakSpace(cp)) {
          // Only the first space of a run sets the end of the line, while breakNext follows the
          // run, so that the next line starts at the word after it.
          if (!inSpaces) breakEnd = i - units;
          inSpaces = true;
          breakNext = i;
        } else {
          inSpaces = false;
          if (i < n) {
            int nextUnits;
            char32_t following = DecodeAt(c.text, n, i, &nextUnits);
            // No space is dropped at a CJK break, so the line's end and the next start are the
            // same index. A following space is left for the next turn, which records the break
            // itself.
            if (!IsBreakSpace(following) && CanBreakBetween(cp, following)) {
              breakEnd = breakNext = i;
            }
          }
        }
      }
    }
    if (next <= pos) next = pos + 1;  // always move on
    // Measured again because x covers the text up to the overflow, which can reach beyond the
    // chosen end.
    lines->push_back(Line{pos, end, MeasureSpan(c, pos, end)});
    pos = next;
  }
}

}  // namespace

TextFont::~TextFont() = default;

// Runs when Advance finds no table entry. It fills mutable fields of a const font without a lock,
// so a font must not be measured from two threads at once.
int TextFont::CacheAdvance(char32_t cp) const {
  int advance = IsControlChar(cp) ? 0 : LoadAdvance(cp);
  if (advance < 0) advance = 0;
  // Pages hold int16_t and use -1 for "not loaded yet", so a stored advance has to stay within
  // 0..0x7FFF.
  if (advance > 0x7FFF) advance = 0x7FFF;
  if (cp < 0x10000) {
    std::unique_ptr<int16_t[]>& page = pages_[cp >> 8];
    if (!page) {
      page.reset(new int16_t[256]);
      // A page covers 256 characters and is created at the first use of one of them; all its
      // entries must read as not loaded, since zero is a valid advance.
      std::fill(page.get(), page.get() + 256, int16_t(-1));
    }
    page[cp & 0xFF] = int16_t(advance);
  } else {
    farAdvances_[cp] = advance;
  }
  return advance;
}

void BlendTextPixel(const TextSurface& s, int x, int y, uint32_t colorRef, int coverage) {
  if (coverage <= 0) return;
  const int c0 = colorRef & 0xFF, c1 = (colorRef >> 8) & 0xFF, c2 = (colorRef >> 16) & 0xFF;
  uint8_t* row = s.bits + size_t(y) * size_t(s.strideBytes);
  if (s.depth == 16) {
    uint8_t* p = row + size_t(x) * 2;
    uint16_t v;
    if (coverage >= 255) {
      v = uint16_t(((c0 & 0xF8) << 8) | ((c1 & 0xFC) << 3) | (c2 >> 3));
    } else {
      uint16_t old;
      std::memcpy(&old, p, 2);
      int oh = (old >> 8) & 0xF8, om = (old >> 3) & 0xFC, ol = (old << 3) & 0xFF;
      // The signed division truncates towards zero: 248 moving to 0 at coverage 128 gives 248 -
      // 124 = 124. The row functions round the same way, which keeps their pixels equal to these.
      int h = oh + (c0 - oh) * coverage / 255;
      int m = om + (c1 - om) * coverage / 255;
      int l = ol + (c2 - ol) * coverage / 255;
      v = uint16_t(((h & 0xF8) << 8) | ((m & 0xFC) << 3) | (l >> 3));
    }
    std::memcpy(p, &v, 2);
  } else {
    uint8_t* p = row + size_t(x) * 3;
    // 24-bit pixels lie in memory as blue, green, red, the reverse of the byte order in colorRef.
    const int target[3] = {c2, c1, c0};
    for (int k = 0; k < 3; ++k) {
      p[k] = coverage >= 255 ? uint8_t(target[k]) : uint8_t(p[k] + (target[k] - p[k]) * coverage / 255);
    }
  }
}

namespace {

#ifdef __SSE2__
// Eight RGB565 pixels at once. Each channel is widened as the plain row does it and moved by
// (colour - old) x coverage / 255, truncated: the distance up and the distance down (one of them 0)
// are multiplied apart so that the products stay unsigned 16-bit, and x / 255 is the high half of
// x x 0x8081 shifted right by 7, exact for every product up to 255 x 255. Coverage 0 gives the old
// pixel back and 255 the colour, so no pixel needs a test.
inline __m128i Blend8(__m128i old, __m128i a, __m128i c0, __m128i c1, __m128i c2) {
  const __m128i div = _mm_set1_epi16(short(0x8081));
  auto move = [&](__m128i o, __m128i c) {
    // The saturating subtraction gives 0 when the colour lies below the old value, and the next
    // line covers that case. From 100 to 200 at coverage 128 the product is 12800; its high half
    // after x 0x8081 is 6425, and shifted by 7 that is 50, the same as 12800 / 255.
    const __m128i up = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_subs_epu16(c, o), a), div), 7);
    const __m128i down = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_subs_epu16(o, c), a), div), 7);
    return _mm_sub_epi16(_mm_add_epi16(o, up), down);
  };
  const __m128i oh = _mm_and_si128(_mm_srli_epi16(old, 8), _mm_set1_epi16(0xF8));
  const __m128i om = _mm_and_si128(_mm_srli_epi16(old, 3), _mm_set1_epi16(0xFC));
  const __m128i ol = _mm_and_si128(_mm_slli_epi16(old, 3), _mm_set1_epi16(0xFF));
  const __m128i h = _mm_slli_epi16(_mm_and_si128(move(oh, c0), _mm_set1_epi16(0xF8)), 8);
  const __m128i m = _mm_slli_epi16(_mm_and_si128(move(om, c1), _mm_set1_epi16(0xFC)), 3);
  const __m128i l = _mm_srli_epi16(move(ol, c2), 3);
  return _mm_or_si128(_mm_or_si128(h, m), l);
}

// The 16-bit row eight pixels at a time; the last few go through a small buffer.
void BlendRow565Sse2(uint8_t* p, const uint8_t* coverage, int n, const TextInk& ink) {
  const __m128i c0 = _mm_set1_epi16(short(ink.red)), c1 = _mm_set1_epi16(short(ink.green));
  const __m128i c2 = _mm_set1_epi16(short(ink.blue)), zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)), zero);
    // Eight uncovered pixels would come back unchanged, so the load, blend and store are saved.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, zero)) == 0xFFFF) continue;
    __m128i* at = reinterpret_cast<__m128i*>(p + size_t(i) * 2);
    _mm_storeu_si128(at, Blend8(_mm_loadu_si128(at), a, c0, c1, c2));
  }
  if (i < n) {
    // A full eight-pixel load or store here would run past the n pixels the caller vouched for.
    // The unused lanes have coverage 0, and only rest pixels are copied back.
    alignas(16) uint16_t pixels[8] = {};
    alignas(16) uint8_t cover[8] = {};
    const int rest = n - i;
    std::memcpy(pixels, p + size_t(i) * 2, size_t(rest) * 2);
    std::memcpy(cover, coverage + i, size_t(rest));
    const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cover)), zero);
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels),
                    Blend8(_mm_load_si128(reinterpret_cast<const __m128i*>(pixels)), a, c0, c1, c2));
    std::memcpy(p + size_t(i) * 2, pixels, size_t(rest) * 2);
  }
}

// Read once during static initialisation, so a later change of the environment has no effect. When
// false, the plain loop in BlendTextRow does the work with the same results.
const bool kTextRowsSse2 = FastPathCeilingFromEnvironment() >= kPathsSse2;
#endif

}  // namespace

void BlendTextRow(const TextSurface& s, int x, int y, const uint8_t* coverage, int n, const TextInk& ink) {
  uint8_t* p = s.bits + size_t(y) * size_t(s.strideBytes);
  const int c0 = ink.red, c1 = ink.green, c2 = ink.blue;
  if (s.depth == 16) {
    p += size_t(x) * 2;
#ifdef __SSE2__
    if (kTextRowsSse2) return BlendRow565Sse2(p, coverage, n, ink);
#endif
    for (int i = 0; i < n; ++i, p += 2) {
      const int a = coverage[i];
      if (a == 0) continue;
      uint16_t v = ink.solid565;
      // Full coverage replaces the pixel without reading it, using the RGB565 value worked out
      // once in TextInk.
      if (a < 255) {
        uint16_t old;
        std::memcpy(&old, p, 2);
        const int oh = (old >> 8) & 0xF8, om = (old >> 3) & 0xFC, ol = (old << 3) & 0xFF;
        const int h = oh + (c0 - oh) * a / 255;
        const int m = om + (c1 - om) * a / 255;
        const int l = ol + (c2 - ol) * a / 255;
        v = uint16_t(((h & 0xF8) << 8) | ((m & 0xFC) << 3) | (l >> 3));
      }
      std::memcpy(p, &v, 2);
    }
  } else {
    p += size_t(x) * 3;
    for (int i = 0; i < n; ++i, p += 3) {
      const int a = coverage[i];
      if (a == 0) continue;
      if (a == 255) {
        p[0] = uint8_t(c2), p[1] = uint8_t(c1), p[2] = uint8_t(c0);
      } else {
        p[0] = uint8_t(p[0] + (c2 - p[0]) * a / 255);
        p[1] = uint8_t(p[1] + (c1 - p[1]) * a / 255);
        p[2] = uint8_t(p[2] + (c0 - p[2]) * a / 255);
      }
    }
  }
}

void FillTextRow(const TextSurface& s, int x, int y, int n, const TextInk& ink) {
  uint8_t* p = s.bits + size_t(y) * size_t(s.strideBytes);
  if (s.depth == 16) {
    p += size_t(x) * 2;
    for (int i = 0; i < n; ++i, p += 2) std::memcpy(p, &ink.solid565, 2);
  } else {
    p += size_t(x) * 3;
    for (int i = 0; i < n; ++i, p += 3) p[0] = uint8_t(ink.blue), p[1] = uint8_t(ink.green), p[2] = uint8_t(ink.red);
  }
}

// ---- box font ----

namespace {

class BoxFont : public TextFont {
 public:
  // Height follows the real fonts' convention: positive or negative both give a cell of that many
  // pixels here, and 0 gives 12. A height of 16 gives descent 3 and ascent 13. The clamp also
  // keeps the negation from overflowing; logicalHeight() still returns the height as given.
  BoxFont(int height, int advance, bool bold, bool italic) : TextFont(height, bold, italic), advance_(advance) {
    const int clamped = std::max(-8000, std::min(8000, height));
    int cell = clamped > 0 ? clamped : clamped < 0 ? -clamped : 12;
    metrics_.descent = cell / 5;
    metrics_.ascent = cell - metrics_.descent;
    metrics_.height = cell;
    metrics_.aveCharWidth = advance;
  }
  bool isBox() const override { return true; }

  void DrawGlyph(const TextSurface& surface, const GlyphClip& clip, int penX, int baselineY, char32_t cp,
                 const TextInk& ink) const override {
    // Blank characters leave the surface untouched but still move the pen by their advance,
    // control characters excepted.
    if (IsBreakSpace(cp) || cp == 0xA0 || IsControlChar(cp)) return;
    int x0 = std::max(penX, clip.left), x1 = std::min(penX + advance_, clip.right);
    int y0 = std::max(baselineY - metrics_.ascent, clip.top);
    int y1 = std::min(baselineY + metrics_.descent, clip.bottom);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) FillTextRow(surface, x0, y, x1 - x0, ink);
  }

 protected:
  // Two advances for a surrogate pair make a text's width the advance times its code units,
  // control characters apart, which is easy to predict in a test.
  int LoadAdvance(char32_t cp) const override { return cp >= 0x10000 ? 2 * advance_ : advance_; }

 private:
  int advance_;
};

}  // namespace

TextFont* CreateBoxFont(int height, int advance, bool bold, bool italic) {
  return new BoxFont(height, advance, bold, italic);
}

// ---- interface ----

void UseBoxFont(int advance) { gBoxAdvance = advance > 0 ? advance : 0; }

bool IsBoxFont(const TextFont* font) { return font != nullptr && font->isBox(); }

// The box setting is read at creation only, so existing fonts keep their kind. With it on, the
// face name is ignored. The real font may be null when no usable font is found; the caller
// releases the result with DeleteTextFont.
TextFont* CreateTextFont(const char16_t* faceName, int height, bool bold, bool italic) {
  if (gBoxAdvance > 0) return CreateBoxFont(height, gBoxAdvance, bold, italic);
  return CreateFreeTypeFont(faceName, height, bold, italic);
}

void DeleteTextFont(TextFont* font) { delete font; }

int TextFontLogicalHeight(const TextFont* font) { return font ? font->logicalHeight() : 0; }

TextMetrics GetTextFontMetrics(const TextFont* font) { return font ? font->metrics() : TextMetrics(); }

int TextLength(const char16_t* text) {
  if (text == nullptr) return 0;
  const char16_t* p = text;
  while (*p) ++p;
  return int(p - text);
}

// Measures the text as one unbroken run. Unlike CharAdvance it expands no tabs: a tab counts 0
// here, like the other control characters and line breaks.
int MeasureText(const TextFont* font, const char16_t* text, int count) {
  if (font == nullptr || text == nullptr) return 0;
  if (count < 0) count = TextLength(text);
  int width = 0;
  for (int i = 0; i < count;) {
    char16_t u = text[i];
    // Most text holds no surrogates, so a single unit goes straight to the advance table without
    // decoding.
    if (u < 0xD800 || u >= 0xE000) {
      width += font->Advance(u);
      ++i;
    } else {
      int units;
      width += font->Advance(DecodeAt(text, count, i, &units));
      i += units;
    }
  }
  return width;
}

namespace {
std::vector<DrawnText>* g_journal = nullptr;  // drawing happens on the window's thread only
}  // namespace

// Starting again discards whatever an unfinished journal had collected.
void StartTextJournal() {
  delete g_journal;
  g_journal = new std::vector<DrawnText>();
}

// Hands over the entries and turns recording off; the result is empty when no journal was running.
std::vector<DrawnText> StopTextJournal() {
  std::vector<DrawnText> out;
  if (g_journal) out.swap(*g_journal);
  delete g_journal;
  g_journal = nullptr;
  return out;
}

// Keeps the last of several identical drawings and the order of those kept: A, B, A becomes B, A.
// Surface, text and all four edges must match. Each entry is compared with those after it, so the
// cost grows with the square of the count.
void DropRepeatedTexts(std::vector<DrawnText>* drawn) {
  if (!drawn) return;
  std::vector<DrawnText> kept;
  for (size_t i = 0; i < drawn->size(); ++i) {
    const DrawnText& d = (*drawn)[i];
    bool later = false;
    for (size_t j = i + 1; j < drawn->size() && !later; ++j) {
      const DrawnText& e = (*drawn)[j];
      later = e.surface == d.surface && e.text == d.text && e.visible.left == d.visible.left &&
              e.visible.top == d.visible.top && e.visible.right == d.visible.right &&
              e.visible.bottom == d.visible.bottom;
    }
    if (!later) kept.push_back(d);
  }
  drawn->swap(kept);
}

// Returns the distance from rect->top to the bottom of the last line, also when nothing is drawn.
// The rectangle is changed only with DT_CALCRECT.
int DrawText(const TextSurface* surface, const TextFont* font, const char16_t* text, int count, TextRect* rect,
             uint32_t format, uint32_t colorRef, const TextRect* clip) {
  if (font == nullptr || text == nullptr || rect == nullptr) return 0;
  if (count < 0) count = TextLength(text);
  const TextMetrics& m = font->metrics();
  LayoutContext c{font, text, count, (format & DT_EXPANDTABS) != 0, 8 * m.aveCharWidth};
  std::vector<Line> lines;
  BreakLines(c, format, rect->right - rect->left, &lines);
  const int lineCount = int(lines.size());

  // The incoming width serves as the wrapping limit and is then replaced by the widest line, so
  // the caller must set left and right first. Three lines of 16 pixels give a height of 48.
  // Nothing is drawn.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + lineCount * m.height;
    return lineCount * m.height;
  }

  const bool single = (format & DT_SINGLELINE) != 0;
  int y = rect->top;
  if (single && (format & DT_VCENTER)) {
    // Centring a 16-pixel line in a box 30 high starts it 7 pixels down, and the returned value is
    // then 7 + 16 = 23.
    y = rect->top + (rect->bottom - rect->top - m.height) / 2;
  } else if (single && (format & DT_BOTTOM)) {
    y = rect->bottom - m.height;
  }
  const int result = (y - rect->top) + lineCount * m.height;
  if (surface == nullptr || surface->bits == nullptr || surface->width <= 0 || surface->height <= 0) return result;

  GlyphClip gc{0, 0, surface->width, surface->height};
  // DT_NOCLIP lifts only the limit of the rectangle; the surface bounds and the caller's clip
  // still apply.
  if (!(format & DT_NOCLIP)) {
    gc.left = std::max(gc.left, rect->left);
    gc.top = std::max(gc.top, rect->top);
    gc.right = std::min(gc.right, rect->right);
    gc.bottom = std::min(gc.bottom, rect->bottom);
  }
  if (clip != nullptr) {
    gc.left = std::max(gc.left, clip->left);
    gc.top = std::max(gc.top, clip->top);
    gc.right = std::min(gc.right, clip->right);
    gc.bottom = std::min(gc.bottom, clip->bottom);
  }
  if (gc.left >= gc.right || gc.top >= gc.bottom) return result;
  if (g_journal) {
    // Where the text lands: its lines' extent inside the drawing clip.
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    int left = rect->left;
    if (format & DT_CENTER) left = rect->left + (rect->right - rect->left - widest) / 2;
    else if (format & DT_RIGHT) left = rect->right - widest;
    TextRect box{std::max(gc.left, left), std::max(gc.top, y), std::min(gc.right, left + widest),
                 std::min(gc.bottom, y + lineCount * m.height)};
    // Recorded only when some part of the lines' extent is visible. The entry holds the whole
    // text, even if part of it is clipped away.
    if (box.left < box.right && box.top < box.bottom) g_journal->push_back(DrawnText{surface, std::u16string(text, count), box});
  }

  const TextInk ink(colorRef);
  const int boxWidth = rect->right - rect->left;
  for (int k = 0; k < lineCount; ++k) {
    const Line& line = lines[k];
    const int top = y + k * m.height;
    // For an edit control a line that would be cut off at the bottom is left out whole, except the
    // first. The returned height still counts it.
    if ((format & DT_EDITCONTROL) && !single && k > 0 && top + m.height > rect->bottom) break;
    if (top >= gc.bottom) break;
    if (top + m.height <= gc.top) continue;
    int x = rect->left;
    if (format & DT_CENTER) {
      x = rect->left + (boxWidth - line.width) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - line.width;
    }
    int pen = 0;
    for (int i = line.start; i < line.end;) {
      int units;
      char32_t cp = DecodeAt(text, line.end, i, &units);
      int advance = CharAdvance(c, cp, pen);
      // Advances are never negative, so every later character of the line would start beyond the
      // right edge too.
      if (x + pen >= gc.right) break;
      // A glyph can reach further right than its advance, so the cell height serves as a generous
      // width: with advance 8 and height 16, one starting 10 pixels left of the clip is still
      // passed on. DrawGlyph does the exact clipping.
      if (!IsControlChar(cp) && x + pen + std::max(advance, m.height) > gc.left) {
        font->DrawGlyph(*surface, gc, x + pen, top + m.ascent, cp, ink);
      }
      // The pen moves for skipped characters as well, or those after them would land in the wrong
      // place.
      pen += advance;
      i += units;
    }
  }
  return result;
}

}  // namespace host
