// Text of the engine: the renderer that puts a text into a box on the canvas bitmap (plain, shortened to
// a width or a box with an ellipsis, centred), the shadowed draw, the three kinds of moving text
// (looping marquee, bouncing text, splash text running once across) and EllipsisString.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gfx/orvo_gfx_engine.h"
#include "host/text_render.h"

namespace {

constexpr char16_t kEllipsis = 0x2026;               // "…", written by the shortening draws
constexpr char16_t kTenSpaces[] = u"          ";     // the gap between two copies of a marquee text
constexpr uint32_t kBounceShadow = 0x646464;
// Counted in draws, not in time: a new marquee slot stands still for this many draws before it
// starts to move.
constexpr int kMarqueeDelay = 10;
// When m_nScrollPos holds this value, the next moving DrawSplashString places the text at its
// start beyond the right edge.
constexpr int kSplashIdle = -99999;

// Format sets of the renderer.
constexpr uint32_t kFormatCentre = host::DT_SINGLELINE | host::DT_CENTER | host::DT_VCENTER |
                                   host::DT_EXPANDTABS | host::DT_NOPREFIX;  // 0x865
constexpr uint32_t kFormatWrap =
    host::DT_WORDBREAK | host::DT_EDITCONTROL | host::DT_EXPANDTABS | host::DT_NOPREFIX;  // 0x2850
constexpr uint32_t kFormatPlain = host::DT_EXPANDTABS | host::DT_NOPREFIX;                 // 0x840

inline const host::TextFont* AsTextFont(const void* handle) { return static_cast<const host::TextFont*>(handle); }

// The loop ends at the first difference or at the end of a, so the final comparison is true only
// when both texts end together: "ab" against "abc" stops at 0 and 'c' and gives false.
inline bool SameText(const char16_t* a, const char16_t* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// DrawGdiText takes a clip rectangle of four zeros as "no clipping". Any other rectangle, even one
// with no area, is passed on as a clip.
inline bool IsAllZero(const SRECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

// The draws below end here. With shorten set, characters are dropped until the text fits: by
// height when wrap is set, otherwise by width. The box itself does not clip here; only m_sClipRect
// is handed over as a clip.
void COrvoGfxEngine::DrawGdiText(host::HostBitmap* bitmap, const void* hFont, const char16_t* text, int length,
                                 SRECT box, uint32_t colour, int shorten, int wrap, int centre) {
  if (bitmap == nullptr || bitmap->bits == nullptr || hFont == nullptr || text == nullptr) return;
  const host::TextFont* font = AsTextFont(hFont);
  host::TextRect clip;
  const host::TextRect* clipPtr = nullptr;
  if (!IsAllZero(m_sClipRect)) {
    clip = host::TextRect{m_sClipRect.left, m_sClipRect.top, m_sClipRect.right, m_sClipRect.bottom};
    clipPtr = &clip;
  }
  // A length of -1 means up to the terminator; other negative lengths count as empty.
  int count = length == -1 ? host::TextLength(text) : length;
  if (count < 0) count = 0;
  // centre wins over wrap, and the centred set is single-line because DT_VCENTER has an effect
  // only together with DT_SINGLELINE.
  const uint32_t format = centre ? kFormatCentre : wrap ? kFormatWrap : kFormatPlain;
  host::TextRect rect{box.left, box.top, box.right, box.bottom};

  // Shortening works on a private copy: the caller's text stays as it was (callers pass string
  // literals and keep drawing the same text in wider boxes).
  std::vector<char16_t> copy;
  if (shorten && count > 0) {
    copy.assign(text, text + count);
    copy.push_back(0);
    char16_t* s = copy.data();
    if (wrap) {
      host::TextRect measured = rect;
      host::DrawText(nullptr, font, s, count, &measured, format | host::DT_CALCRECT, 0, nullptr);
      // Each new measurement runs in the rectangle the previous one left behind.
      while (measured.bottom - measured.top > rect.bottom - rect.top && count > 1) {
        // The ellipsis replaces the last kept character instead of being appended, so the text
        // gets one character shorter per round and stays within the copy.
        s[count - 1] = 0;
        --count;
        s[count - 1] = kEllipsis;
        host::DrawText(nullptr, font, s, count, &measured, format | host::DT_CALCRECT, 0, nullptr);
      }
    } else {
      const int width = rect.right - rect.left;
      int measured = host::MeasureText(font, s, count);
      if (measured > width) {
        // A first guess by proportion saves measuring once per dropped character. With width 100
        // and 20 characters measuring 160, 100 * 20 / 160 + 1 gives 13: 12 characters and the
        // ellipsis. The loop below then corrects for uneven character widths. The product is
        // formed in long long so that it cannot overflow int.
        long long estimate = (long long)width * count / measured + 1;
        if (estimate < count) count = int(estimate);
        // A zero or negative width still leaves one character, the ellipsis alone.
        if (count < 1) count = 1;
        s[count - 1] = kEllipsis;
        s[count] = 0;
        measured = host::MeasureText(font, s, count);
        while (measured > width && count >= 2) {
          s[count - 1] = 0;
          --count;
          s[count - 1] = kEllipsis;
          measured = host::MeasureText(font, s, count);
        }
      }
    }
    text = s;
  }
  host::DrawText(bitmap, font, text, count, &rect, format, colour & 0x00FFFFFFu, clipPtr);
}

void COrvoGfxEngine::DrawString(int x, int y, uint32_t colour, const void* hFont, const char16_t* text,
                                int length) {
  if (hFont == nullptr || text == nullptr) return;
  const int w = COrvoFont::GetTextWidth(hFont, text, length);
  const int h = COrvoFont::GetFontHeight(hFont);
  // The size has to be measured first, since the alignment works on the whole text block; the box
  // is built from x and y afterwards.
  DoAlign(x, y, w, h);
  DrawGdiText(m_hCanvasBitmap, hFont, text, length, SRECT(x, y, x + w, y + h), colour, 0, 0, 0);
}

void COrvoGfxEngine::DrawStringWidth(int x, int y, int width, uint32_t colour, const void* hFont,
                                     const char16_t* text, int length) {
  if (hFont == nullptr || text == nullptr) return;
  const int h = COrvoFont::GetFontHeight(hFont);
  DoAlign(x, y, width, h);
  DrawGdiText(m_hCanvasBitmap, hFont, text, length, SRECT(x, y, x + width, y + h), colour, 1, 0, 0);
}

void COrvoGfxEngine::DrawStringWidthAndHeight(int x, int y, int width, int height, uint32_t colour,
                                              const void* hFont, const char16_t* text, int length, int centre) {
  if (hFont == nullptr || text == nullptr) return;
  DoAlign(x, y, width, height);
  DrawGdiText(m_hCanvasBitmap, hFont, text, length, SRECT(x, y, x + width, y + height), colour, 1, 1, centre);
}

void COrvoGfxEngine::DrawShadowString(int x, int y, uint32_t colour, const void* hFont, const char16_t* text,
                                      uint32_t shadowColour) {
  if (hFont == nullptr || text == nullptr) return;
  const int w = COrvoFont::GetTextWidth(hFont, text, -1);
  const int h = COrvoFont::GetFontHeight(hFont);
  // The block to align is one pixel larger each way, so that it covers the text and its offset
  // shadow together.
  DoAlign(x, y, w + 1, h + 1);
  // The shadow goes first, one pixel right and down, so that the text then covers it where they
  // overlap.
  DrawGdiText(m_hCanvasBitmap, hFont, text, -1, SRECT(x + 1, y + 1, x + 1 + w, y + 1 + h), shadowColour, 0, 0, 0);
  DrawGdiText(m_hCanvasBitmap, hFont, text, -1, SRECT(x, y, x + w, y + h), colour, 0, 0, 0);
}

void COrvoGfxEngine::DrawMoveString(int, int x, int y, uint32_t colour, const void* hFont, const char16_t* text) {
  DrawString(x, y, colour, hFont, text, -1);
}

// Each marquee text has a slot with its own offset, so several can run at once. A call draws one
// frame and moves the text by 3 * step pixels, but only when it is wider than the space from x to
// right.
void COrvoGfxEngine::DrawScrollString(int, int step, int x, int y, uint32_t colour, const void* hFont,
                                      const char16_t* text, int right) {
  m_bChanged = 1;
  if (hFont == nullptr || text == nullptr) return;

  tagScrollSlot* slot = nullptr;
  for (int i = 0; i < m_nScrollSlotCount; ++i) {
    tagScrollSlot& s = m_aScrollSlots[i];
    // Both the pointer and the content must match. A caller that refills the same buffer with
    // another text therefore gets a new slot, starting at offset 0 with its own widths.
    if (s.pText != nullptr && s.pSource == text && SameText(s.pText, text)) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr) {
    const int length = host::TextLength(text);
    // The copy is made before any slot is touched, so a failed allocation leaves the running texts
    // as they were.
    char16_t* copy = new (std::nothrow) char16_t[size_t(length) + 1];
    if (copy == nullptr) return;
    std::memcpy(copy, text, (size_t(length) + 1) * sizeof(char16_t));
    // With ten slots in use the last one, which holds the oldest text, gives way. Its copy must be
    // freed here, because the shift below overwrites the pointer.
    if (m_nScrollSlotCount >= 10) {
      delete[] m_aScrollSlots[9].pText;
      m_aScrollSlots[9].pText = nullptr;
      m_nScrollSlotCount = 9;
    }
    // New texts enter at the front. After the shift slots 0 and 1 hold the same pText, so slot 0
    // must get its new pointer without freeing the old one.
    for (int i = m_nScrollSlotCount; i > 0; --i) m_aScrollSlots[i] = m_aScrollSlots[i - 1];
    slot = &m_aScrollSlots[0];
    slot->pText = copy;
    slot->nDelay = kMarqueeDelay;
    slot->nGapWidth = COrvoFont::GetTextWidth(hFont, kTenSpaces, -1);
    slot->nOffset = 0;
    slot->nLoopWidth = COrvoFont::GetTextWidth(hFont, text, -1) + slot->nGapWidth;
    slot->pSource = text;
    ++m_nScrollSlotCount;
  }

  const bool wider = slot->nLoopWidth - slot->nGapWidth > right - x;
  if (wider) {
    if (slot->nDelay > 0) {
      --slot->nDelay;
    } else {
      slot->nOffset += 3 * step;
      // At a full loop the second copy stands exactly where the first one began, so going back to
      // 0 is not seen as a jump. With a text of 150 and a gap of 30, the second copy is drawn at x
      // + 180 - offset, which is x at offset 180.
      if (slot->nOffset >= slot->nLoopWidth) slot->nOffset = 0;
    }
  }
  const int offset = slot->nOffset, loopWidth = slot->nLoopWidth;

  const SRECT kept = m_sClipRect;
  // Only the horizontal limits are replaced. A bottom of 0 would leave no height to draw in when
  // no clip was set, so the canvas height stands in for it.
  m_sClipRect = SRECT(x, kept.top, right, kept.bottom != 0 ? kept.bottom : m_nCanvasHeight);
  DrawString(x - offset, y, colour, hFont, text, -1);
  if (wider) DrawString(x + loopWidth - offset, y, colour, hFont, text, -1);
  m_sClipRect = kept;
}

void COrvoGfxEngine::ResetScrollString(const char16_t* text) {
  if (text == nullptr) return;
  for (int i = 0; i < m_nScrollSlotCount; ++i) {
    tagScrollSlot& s = m_aScrollSlots[i];
    if (s.pText != nullptr && s.pSource == text && SameText(s.pText, text)) {
      delete[] s.pText;
      for (int k = i; k + 1 < m_nScrollSlotCount; ++k) m_aScrollSlots[k] = m_aScrollSlots[k + 1];
      --m_nScrollSlotCount;
      // After the shift the last slot still holds the pointer now owned by the one before it;
      // clearing it keeps one owner for each copy.
      m_aScrollSlots[m_nScrollSlotCount] = tagScrollSlot{};
      return;
    }
  }
}

// This overload resets the position shared by the bouncing and the splash text. The marquee slots
// keep their offsets.
void COrvoGfxEngine::ResetScrollString() {
  m_nScrollPos = 0;
  m_nBounceDir = -1;
  m_nSpare = 0;
}

// One position serves all ids, so only the id of the previous call can move. A new id, a negative
// one or a text that fits puts the position back to 0 and draws at x.
void COrvoGfxEngine::DrawScrollShadowString(int id, int step, int x, int y, uint32_t colour, const void* hFont,
                                            const char16_t* text, int right) {
  if (hFont == nullptr || text == nullptr) return;
  int drawX = x;
  bool bounce = false;
  if (id >= 0) {
    const int w = COrvoFont::GetTextWidth(hFont, text, -1);
    if (w > right - x && id == m_nBounceId) {
      bounce = true;
      // The text turns 10 pixels past either end. With a width of 150 in a space of 100 the
      // position runs between about -60 and 10, overshooting by less than a step.
      if (m_nScrollPos <= right - w - x - 10) {
        m_nBounceDir = 1;
      } else if (m_nScrollPos >= 10) {
        m_nBounceDir = -1;
      }
      m_nScrollPos += m_nBounceDir * step;
      drawX = x + m_nScrollPos;
    }
  }
  if (!bounce) {
    m_nBounceDir = -1;
    m_nScrollPos = 0;
    m_nBounceId = id;
  }
  const SRECT kept = m_sClipRect;
  m_sClipRect = SRECT(x, 0, right, m_nCanvasHeight);
  DrawShadowString(drawX, y, colour, hFont, text, kBounceShadow);
  m_sClipRect = kept;
}

// The position grows from x - right - 10 to w + 10 while the text is drawn at x minus it. For x 0,
// right 240 and width 100 it starts at -250, so the text is drawn at 250, and restarts once past
// 110. The result is 1 only on the draw that restarts; a non-zero hold freezes the text and gives
// 0.
int COrvoGfxEngine::DrawSplashString(int step, int x, int y, uint32_t colour, const void* hFont,
                                     const char16_t* text, int right, int hold) {
  if (hFont == nullptr || text == nullptr) return 0;
  const int w = COrvoFont::GetTextWidth(hFont, text, -1);
  const int keptAlign = m_nAlignStyle;
  m_nAlignStyle = 33;  // left, vertically centred on y
  int restarted = 0;
  if (hold == 0) {
    if (m_nScrollPos == kSplashIdle || m_nScrollPos > w + 10) {
      m_nScrollPos = x - right - 10;
      restarted = 1;
    } else {
      m_nScrollPos += step;
    }
  }
  const SRECT kept = m_sClipRect;
  m_sClipRect = SRECT(x, 0, right, m_nCanvasHeight);
  DrawString(x - m_nScrollPos, y, colour, hFont, text, -1);
  m_sClipRect = kept;
  m_nAlignStyle = keptAlign;
  return restarted;
}

// The result is either the caller's own text, when it fits, or the static buffer, which the next
// shortening call overwrites.
const char16_t* COrvoGfxEngine::EllipsisString(const char16_t* text, int length, COrvoFont* font, int maxWidth) {
  // One result buffer for all calls: 255 characters, the three dots and the terminator.
  static char16_t buffer[255 + 3 + 1];
  if (text == nullptr || font == nullptr) return text;
  if (length < 0) length = host::TextLength(text);  // a length of -1 would halve forever below
  if (maxWidth < 1 || font->GetTextWidth(text, length, 0) <= maxWidth) return text;
  const int avail = maxWidth - font->GetTextWidth(u"...", 3, 0);
  int n = 0;
  if (avail > 0) {
    // Halving finds a length that fits, then single steps lengthen it. With 50 pixels available, 7
    // per character and 20 characters, it goes 20, 10, 5, then up to 7, since 8 would take 56. If
    // the dots alone fill maxWidth, n stays 0 and only the dots are returned.
    n = length;
    while (font->GetTextWidth(text, n, 0) > avail) n >>= 1;
    while (n < length && font->GetTextWidth(text, n + 1, 0) < avail) ++n;
    n = std::min(n, 255);
  }
  std::memcpy(buffer, text, size_t(n) * sizeof(char16_t));
  buffer[n] = u'.';
  buffer[n + 1] = u'.';
  buffer[n + 2] = u'.';
  buffer[n + 3] = 0;
  return buffer;
}
