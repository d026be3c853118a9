// The real fonts of the host: font files found once (LECTORIA_FONT, the WenQuanYi Zen Hei collection,
// else a Chinese font from fontconfig), faces shared by all fonts, cell heights mapped the phone's way,
// whole-pixel hinted advances, simulated bold and italic, and a small per-font glyph cache.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/text_font.h"

namespace host {

namespace {

constexpr char kDefaultFontFile[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr char16_t kSongFace[] = u"宋体";

// A font file and the faces to use in it: one with embedded bitmaps for the sizes it carries, one
// with outlines for every other size (the same face when the file has only one).
struct FontSource {
  std::string path;
  int bitmapFace = 0;
  int outlineFace = 0;
};

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ToUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// fontconfig lookup of a family name, or (family null) of a font for the language lang. With a family
// the match counts only when its family is the one asked for, not a substitute.
bool FindWithFontconfig(const char* requireFamily, const char* lang, FontSource* out) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  if (requireFamily != nullptr) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(requireFamily));
  }
  if (lang != nullptr) {
    FcLangSet* langs = FcLangSetCreate();
    if (langs != nullptr) {
      FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
      FcPatternAddLangSet(pattern, FC_LANG, langs);
      FcLangSetDestroy(langs);
    }
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match != nullptr) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      bool familyOk = requireFamily == nullptr;
      for (int k = 0; !familyOk && FcPatternGetString(match, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
        familyOk = strcasecmp(reinterpret_cast<const char*>(family), requireFamily) == 0;
      }
      if (familyOk) {
        out->path = reinterpret_cast<const char*>(file);
        out->bitmapFace = out->outlineFace = index;
        found = true;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

const FontSource& DefaultSource() {
  static const FontSource source = [] {
    FontSource s;
    const char* env = std::getenv("LECTORIA_FONT");
    if (env != nullptr && FileExists(env)) {
      s.path = env;
    } else if (FileExists(kDefaultFontFile)) {
      s.path = kDefaultFontFile;
      s.bitmapFace = 2;  // "WenQuanYi Zen Hei Sharp": embedded bitmaps at 12 to 16 pixels
      s.outlineFace = 0;
    } else {
      FindWithFontconfig(nullptr, "zh-cn", &s);
    }
    return s;
  }();
  return source;
}

// One FreeType library and one face per (file, index) for the whole process; they stay until exit.
class FaceStore {
 public:
  FT_Library library() {
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    return library_;
  }
  FT_Face Get(const std::string& path, int index) {
    auto key = std::make_pair(path, index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (library() == nullptr || FT_New_Face(library_, path.c_str(), index, &face) != 0) face = nullptr;
    if (face != nullptr && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->charmap == nullptr) {
      FT_Done_Face(face);
      face = nullptr;
    }
    faces_[key] = face;
    return face;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
};

FaceStore& Faces() {
  static FaceStore* store = new FaceStore();  // never freed: fonts may outlive static destructors
  return *store;
}

bool HasStrike(FT_Face face, int ppem) {
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    if (((face->available_sizes[i].y_ppem + 32) >> 6) == ppem) return true;
  }
  return false;
}

// Vertical design metrics: the Windows ascent and descent of the OS/2 table, else the horizontal header.
void DesignAscentDescent(FT_Face face, int* ascent, int* descent) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
  if (*ascent + *descent <= 0) {
    *ascent = face->units_per_EM;
    *descent = 0;
  }
}

inline int RoundDiv(long long num, long long den) { return int((num * 2 + den) / (den * 2)); }

struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> coverage;  // rows x width, 0..255
};

class FreeTypeFont : public TextFont {
 public:
  FreeTypeFont(int height, bool bold, bool italic) : TextFont(height, bold, italic) {}
  ~FreeTypeFont() override {
    if (size_ != nullptr) FT_Done_Size(size_);
  }

  bool Init(const FontSource& source) {
    FT_Face outline = Faces().Get(source.path, source.outlineFace);
    if (outline == nullptr) return false;
    int designAscent, designDescent;
    DesignAscentDescent(outline, &designAscent, &designDescent);
    const int upem = outline->units_per_EM > 0 ? outline->units_per_EM : 1000;
    // Positive height: the cell (ascent + descent) is that many pixels, so the em is scaled down by the
    // design cell; negative: the em itself.
    // Sizes beyond 2000 pixels are drawn at 2000 (the logical height stays as given).
    const long long asked = std::max(-2000LL * 4, std::min(2000LL * 4, (long long)logicalHeight_));
    if (asked > 0) {
      ppem_ = RoundDiv(asked * upem, designAscent + designDescent);
    } else {
      ppem_ = asked < 0 ? int(-asked) : 12;
    }
    if (ppem_ < 1) ppem_ = 1;
    if (ppem_ > 2000) ppem_ = 2000;

    face_ = outline;
    loadFlags_ = FT_LOAD_DEFAULT;
    if (source.bitmapFace != source.outlineFace && !italic_) {
      FT_Face bitmap = Faces().Get(source.path, source.bitmapFace);
      if (bitmap != nullptr && HasStrike(bitmap, ppem_)) face_ = bitmap;
    }
    if (italic_) loadFlags_ |= FT_LOAD_NO_BITMAP;  // slanting needs outlines
    if (FT_New_Size(face_, &size_) != 0) {
      size_ = nullptr;
      return false;
    }
    FT_Activate_Size(size_);
    if (FT_Set_Pixel_Sizes(face_, 0, ppem_) != 0) return false;

    metrics_.ascent = RoundDiv((long long)designAscent * ppem_, upem);
    if (asked > 0) {
      if (metrics_.ascent > asked) metrics_.ascent = int(asked);
      metrics_.descent = int(asked) - metrics_.ascent;
    } else {
      metrics_.descent = RoundDiv((long long)designDescent * ppem_, upem);
    }
    metrics_.height = metrics_.ascent + metrics_.descent;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
      metrics_.aveCharWidth = RoundDiv((long long)os2->xAvgCharWidth * ppem_, upem);
    } else {
      metrics_.aveCharWidth = Advance('x');
    }
    if (metrics_.aveCharWidth < 1) metrics_.aveCharWidth = 1;
    return true;
  }

  void DrawGlyph(const TextSurface& surface, const GlyphClip& clip, int penX, int baselineY, char32_t cp,
                 const TextInk& ink) const override {
    const Glyph* g = GetGlyph(cp);
    if (g == nullptr || g->width == 0) return;
    const int x0 = penX + g->left, y0 = baselineY - g->top;
    const int fromX = std::max(x0, clip.left), toX = std::min(x0 + g->width, clip.right);
    const int fromY = std::max(y0, clip.top), toY = std::min(y0 + g->rows, clip.bottom);
    if (fromX >= toX) return;
    for (int y = fromY; y < toY; ++y) {
      const uint8_t* row = g->coverage.data() + size_t(y - y0) * g->width;
      BlendTextRow(surface, fromX, y, row + (fromX - x0), toX - fromX, ink);
    }
  }

 protected:
  int LoadAdvance(char32_t cp) const override {
    FT_Activate_Size(size_);
    FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (FT_Load_Glyph(face_, index, loadFlags_) != 0) return 0;
    int advance = int((face_->glyph->advance.x + 32) >> 6);
    if (bold_ && advance > 0) advance += 1;  // simulated bold widens each glyph by one pixel
    return advance;
  }

 private:
  const Glyph* GetGlyph(char32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    if (glyphs_.size() >= 4096) glyphs_.clear();
    Glyph& g = glyphs_[cp];
    FT_Activate_Size(size_);
    FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (FT_Load_Glyph(face_, index, loadFlags_) != 0) return &g;
    FT_GlyphSlot slot = face_->glyph;
    if (bold_) FT_GlyphSlot_Embolden(slot);
    if (italic_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return &g;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return &g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.coverage.assign(size_t(g.width) * size_t(g.rows), 0);
    const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 1;
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* src = bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (g.rows - 1 - y) * -bm.pitch);
      uint8_t* dst = g.coverage.data() + size_t(y) * g.width;
      for (int x = 0; x < g.width; ++x) {
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
          dst[x] = uint8_t(src[x] * 255 / grays);
        }
      }
    }
    return &g;
  }

  FT_Face face_ = nullptr;
  FT_Size size_ = nullptr;
  int ppem_ = 0;
  FT_Int32 loadFlags_ = FT_LOAD_DEFAULT;
  mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

bool IsDefaultFace(const char16_t* faceName) {
  if (faceName == nullptr || faceName[0] == 0) return true;
  const char16_t* a = faceName;
  const char16_t* b = kSongFace;
  while (*a && *a == *b) ++a, ++b;
  return *a == 0 && *b == 0;
}

}  // namespace

TextFont* CreateFreeTypeFont(const char16_t* faceName, int height, bool bold, bool italic) {
  FontSource source = DefaultSource();
  if (!IsDefaultFace(faceName)) {
    FontSource named;
    std::string family = ToUtf8(faceName);
    if (FindWithFontconfig(family.c_str(), nullptr, &named)) source = named;
  }
  if (source.path.empty()) return nullptr;
  FreeTypeFont* font = new FreeTypeFont(height, bold, italic);
  if (!font->Init(source)) {
    delete font;
    return nullptr;
  }
  return font;
}

const char* DefaultFontPath() { return DefaultSource().path.c_str(); }

}  // namespace host
