// Fonts of the graphics engine: a host text font made from an attribute record, the width of one
// full-width character ("王") measured once, and the measurements layout code asks for.
#include "gfx/orvo_font.h"

#include <new>

#include "host/text_render.h"

namespace {

inline const host::TextFont* AsTextFont(const void* handle) { return static_cast<const host::TextFont*>(handle); }

}  // namespace

COrvoFont::COrvoFont() : m_nCharWidth(0), m_hFont(nullptr), m_sAttribute{nullptr, 0, 0, 0} {}

COrvoFont::~COrvoFont() = default;

COrvoFont* COrvoFont::CreateAFont(tagFontAttribute& attribute) {
  COrvoFont* font = new (std::nothrow) COrvoFont();
  if (font == nullptr) return nullptr;
  font->m_hFont = nullptr;
  font->Init(attribute);
  return font;
}

COrvoFont* COrvoFont::CreateAFont(int height, int bold, int italic, const char16_t* faceName) {
  tagFontAttribute attribute{faceName, height, bold, italic};
  return CreateAFont(attribute);
}

void COrvoFont::DeleteAFont(COrvoFont* font) {
  if (font == nullptr) return;
  if (font->m_hFont != nullptr) host::DeleteTextFont(static_cast<host::TextFont*>(font->m_hFont));
  delete font;
}

void COrvoFont::Init(tagFontAttribute& attribute) {
  m_sAttribute = attribute;  // the face name pointer is kept as given
  if (m_hFont != nullptr) {
    host::DeleteTextFont(static_cast<host::TextFont*>(m_hFont));
    m_hFont = nullptr;
  }
  // A null face name means the default face; the host maps it (and "宋体") to the configured font.
  m_hFont = host::CreateTextFont(attribute.pFaceName, attribute.nHeight, attribute.bBold != 0,
                                 attribute.bItalic != 0);
  static const char16_t kFullWidth[] = u"王";
  m_nCharWidth = host::MeasureText(AsTextFont(m_hFont), kFullWidth, 1);
}

void* COrvoFont::GetFontHandle() { return m_hFont; }

tagFontAttribute COrvoFont::GetFontAttribute() { return m_sAttribute; }

int COrvoFont::GetFontHeight() { return m_sAttribute.nHeight; }

int COrvoFont::GetFontHeight(const void* hFont) {
  if (hFont == nullptr) return 0;
  int height = host::TextFontLogicalHeight(AsTextFont(hFont));
  if (height > 0) return height;
  return int(-(long long)height * host::kScreenDpi / 72);
}

int COrvoFont::GetTextWidth(const char16_t* text, int length, int fixed) {
  if (text == nullptr) return 0;
  if (length == -1) length = host::TextLength(text);
  if (fixed != 0) return length * m_nCharWidth;
  return host::MeasureText(AsTextFont(m_hFont), text, length);
}

int COrvoFont::GetTextWidth(const void* hFont, const char16_t* text, int length) {
  if (hFont == nullptr || text == nullptr) return 0;
  return host::MeasureText(AsTextFont(hFont), text, length);
}
