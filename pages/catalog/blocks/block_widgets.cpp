// Block row widgets: labels, pictures, buttons, wrapped labels and the keyword field.
#include "pages/catalog/blocks/block_widgets.h"

#include <algorithm>
#include <new>

#include "ui/framework/app_frame.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Implements one control class whose style, fixed at construction, selects the branch that paints
// it. The setters mostly just store values, and OnDraw reads them at the next paint. The keyword
// field keeps its text in m_text and, once BeginEdit has made one, in a native edit box;
// GetFieldText copies the box back into m_text. Pen input only updates the pressed mark and
// reports whether the point hit, which leaves the meaning of a tap to the caller.
int ImageWidth(COrvoImage* image) { return image ? image->Width() : 0; }
int ImageHeight(COrvoImage* image) { return image ? image->Height() : 0; }

}  // namespace

// The picture is never scaled here. One that fits is drawn at its own size from the top left
// corner, and a larger one is cut: a 100x40 picture in an 80x50 rectangle gives cw 80 and ch 40,
// so the clipped call is used. Missing or empty pictures and rectangles draw nothing.
void DrawImageFitted(COrvoGfxEngine* engine, COrvoImage* image, int x, int y, int w, int h) {
  if (!engine || !image || image->Width() <= 0 || image->Height() <= 0 || w <= 0 || h <= 0) return;
  int cw = std::min(w, image->Width()), ch = std::min(h, image->Height());
  if (cw == image->Width() && ch == image->Height()) {
    engine->DrawTransImage(x, y, image, 0);
  } else {
    engine->DrawClipImage(x, y, image, 0, 0, cw, ch, 0);
  }
}

CBlockWidget::CBlockWidget(CAppFrame* frame, int style)
    : m_nStyle(style), m_pFont(nullptr), m_nAlign(EAlign_Left), m_pFocusImage(nullptr), m_pIcon(nullptr),
      m_pImage(nullptr), m_bOwnsImage(0), m_pPlaceholder(nullptr), m_bWaiting(0), m_nWaitFrame(0),
      m_pFrameImage(nullptr), m_pNormal(nullptr), m_pPressedImage(nullptr), m_nColor(GetPaletteColor(0)),
      m_nFocusColor(GetPaletteColor(1)), m_nMaxLines(0), m_pEdit(nullptr), m_pEditListener(nullptr) {
  Create(frame, 1);
  SetCanFocus(style == EStyle_Button || style == EStyle_More || style == EStyle_Input ? 1 : 0);
}

CBlockWidget::~CBlockWidget() {
  // Only m_pImage can be owned. The icon, placeholder, frame, focus and button pictures are
  // borrowed and are not freed here.
  if (m_bOwnsImage && m_pImage) COrvoImage::DeleteAImage(m_pImage);
  // The box owns its native edit and frees it in its destructor.
  delete m_pEdit;
  m_pEdit = nullptr;
}

void CBlockWidget::SetText(const char16_t* text) { m_text = text ? text : u""; }

void CBlockWidget::SetImage(COrvoImage* image, int owned) {
  // Setting the same picture again must not free it, or m_pImage would be left pointing at a
  // deleted image. A null picture also clears the ownership mark.
  if (m_bOwnsImage && m_pImage && m_pImage != image) COrvoImage::DeleteAImage(m_pImage);
  m_pImage = image;
  m_bOwnsImage = image ? owned : 0;
}

int CBlockWidget::SetPosition(int x, int y) {
  // The base class moves first, because the edit box rectangle is then taken from the widget's own
  // members. Without this the native box would stay behind when the list scrolls.
  int r = CWidget::SetPosition(x, y);
  if (m_pEdit) m_pEdit->SetRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight);
  return r;
}

// Cuts the text to the width with an ellipsis, then centres it vertically. With EAlign_Centre, x
// 10, w 100 and a 60 wide text give tx 30; other alignments start at x.
void CBlockWidget::DrawText(int x, int y, int w, int h, const std::u16string& text, uint32_t colour) {
  if (!m_pFont || text.empty() || w <= 0) return;
  const char16_t* shown = COrvoGfxEngine::EllipsisString(text.c_str(), static_cast<int>(text.size()), m_pFont, w);
  int tw = UiTextWidth(m_pFont, shown), th = UiFontHeight(m_pFont);
  int tx = m_nAlign == EAlign_Centre ? x + (w - tw) / 2 : x;
  UiDrawString(m_pEngine, tx, y + (h - th) / 2, colour, m_pFont, shown);
}

// Breaks m_text by characters, not words, and at each line feed, which is itself dropped. With a
// null lines array it only counts, which is how LineCount uses it. A line feed at the very end
// adds no empty line.
void CBlockWidget::Wrap(int width, std::u16string* lines, int maxLines, int* count) {
  *count = 0;
  if (!m_pFont || width <= 0) return;
  size_t start = 0;
  const std::u16string& t = m_text;
  while (start < t.size() && (maxLines <= 0 || *count < maxLines)) {
    size_t end = start;
    while (end < t.size() && t[end] != u'\n') {
      // The end > start test keeps at least one character on a line even if it is wider than the
      // width; otherwise start would not advance and the loop would not end.
      if (m_pFont->GetTextWidth(t.c_str() + start, static_cast<int>(end - start + 1), 0) > width && end > start) break;
      ++end;
    }
    std::u16string line = t.substr(start, end - start);
    start = (end < t.size() && t[end] == u'\n') ? end + 1 : end;
    // For "ab", a line feed and "cd" with maxLines 1, start is 3 of 5 after the first line, so
    // text remains and the line becomes "ab...". Characters are dropped from the end until the
    // dots fit as well.
    if (maxLines > 0 && *count == maxLines - 1 && start < t.size()) {
      // The last kept line ends in "..." when text remains.
      while (!line.empty() && m_pFont->GetTextWidth((line + u"...").c_str(), -1, 0) > width) line.pop_back();
      line += u"...";
    }
    if (lines) lines[*count] = line;
    ++*count;
  }
}

int CBlockWidget::LineCount() {
  int n = 0;
  Wrap(m_nWidth, nullptr, m_nMaxLines > 0 ? m_nMaxLines : 1000, &n);
  return n;
}

// Refreshes m_text from the edit box when there is one. A length of 4096 or more, or a negative
// one, leaves m_text as it was.
std::u16string CBlockWidget::GetFieldText() {
  if (m_pEdit) {
    int n = m_pEdit->GetTextLength();
    if (n > 0 && n < 4096) {
      // One extra character leaves room for a terminator; the result is then cut to the count
      // returned, held between 0 and n.
      std::u16string buffer(static_cast<size_t>(n) + 1, u'\0');
      int got = m_pEdit->GetText(&buffer[0], n + 1);
      buffer.resize(static_cast<size_t>(std::max(0, std::min(got, n))));
      m_text = buffer;
    } else if (n == 0) {
      m_text.clear();
    }
  }
  return m_text;
}

// The box is created on first use and kept. It receives m_text only at that moment; later calls
// show the same box with the content it already has.
void CBlockWidget::BeginEdit() {
  if (m_nStyle != EStyle_Input) return;
  if (!m_pEdit && m_pFrame) {
    m_pEdit = CEditBox::Create(m_pFrame->GetWindow(), EEdit_Text, 0, 255, 0);
    if (m_pEdit) {
      m_pEdit->SetOwner(this);
      m_pEdit->SetText(m_text.c_str());
    }
  }
  if (!m_pEdit) return;
  m_pEdit->SetRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight);
  m_pEdit->Show(1);
  m_pEdit->SetFocus(1);
}

void CBlockWidget::EndEdit() {
  if (!m_pEdit) return;
  // The typed text is taken over before the box is hidden, so OnDraw can paint it from m_text
  // afterwards.
  GetFieldText();
  m_pEdit->SetFocus(0);
  m_pEdit->Show(0);
}

void CBlockWidget::OnEditFocus(CNativeEdit*, int code) {
  // m_text is updated before the listener runs, so a listener reading GetTextValue sees what was
  // typed.
  if (code == EEditFocus_Lost) GetFieldText();
  if (m_pEditListener) m_pEditListener->OnEditFocus(m_pEdit ? m_pEdit->GetNativeEdit() : nullptr, code);
}

void CBlockWidget::OnDraw() {
  COrvoGfxEngine* e = m_pEngine;
  if (!e || m_nWidth <= 0 || m_nHeight <= 0) return;
  switch (m_nStyle) {
    case EStyle_Label: {
      int x = m_nX;
      if (m_bFocus && m_pFocusImage) DrawImageFitted(e, m_pFocusImage, m_nX, m_nY, m_nWidth, m_nHeight);
      if (m_pIcon && m_pIcon->Width() > 0) {
        int gap = UiMetrics().m_nLen2a > 0 ? UiMetrics().m_nLen2a : 2;
        int iy = m_nY + (m_nHeight - ImageHeight(m_pIcon)) / 2;
        if (m_nAlign == EAlign_Left) {
          e->DrawTransImage(x, iy, m_pIcon, 0);
          x += ImageWidth(m_pIcon) + gap;
        } else {
          // For text that is not left aligned the icon follows the centred text. With m_nX 0,
          // width 200, text 80 and gap 4 it lands at 144, and the minimum keeps it inside the
          // right edge.
          int tw = m_text.empty() ? 0 : UiTextWidth(m_pFont, m_text.c_str());
          e->DrawTransImage(std::min(m_nX + m_nWidth - ImageWidth(m_pIcon), m_nX + (m_nWidth + tw) / 2 + gap), iy,
                            m_pIcon, 0);
        }
      }
      DrawText(x, m_nY, m_nX + m_nWidth - x, m_nHeight, m_text, m_bFocus ? m_nFocusColor : m_nColor);
      break;
    }
    case EStyle_MultiLabel: {
      std::u16string lines[64];
      int n = 0;
      // The limit must not exceed the 64 entries of the array above, since Wrap writes without
      // knowing its size.
      Wrap(m_nWidth, lines, m_nMaxLines > 0 ? std::min(m_nMaxLines, 64) : 64, &n);
      int lh = UiFontHeight(m_pFont) + 2;
      for (int i = 0; i < n; ++i)
        if (m_pFont) UiDrawString(e, m_nX, m_nY + i * lh, m_nColor, m_pFont, lines[i].c_str());
      break;
    }
    case EStyle_Image: {
      COrvoImage* shown = m_pImage ? m_pImage : m_pPlaceholder;
      if (shown) {
        // A 60 wide picture in a width of 100 is offset by 20. The offset stops at 0 for larger
        // pictures, which then start at the corner and are cut.
        DrawImageFitted(e, shown, m_nX + std::max(0, (m_nWidth - shown->Width()) / 2),
                        m_nY + std::max(0, (m_nHeight - shown->Height()) / 2), m_nWidth, m_nHeight);
      }
      if (!m_pImage && m_bWaiting && m_pFrame) {
        // The animation advances one frame per paint, so its speed follows the repaints. The step
        // comes before the drawing, so the first frame shown is index 1.
        m_nWaitFrame = (m_nWaitFrame + 1) % 8;
        static const char16_t* const kFrames[8] = {
            u"\\waiting\\waiting1.png", u"\\waiting\\waiting2.png", u"\\waiting\\waiting3.png",
            u"\\waiting\\waiting4.png", u"\\waiting\\waiting5.png", u"\\waiting\\waiting6.png",
            u"\\waiting\\waiting7.png", u"\\waiting\\waiting8.png"};
        if (COrvoImage* w = m_pFrame->LoadImage(kFrames[m_nWaitFrame]))
          e->DrawTransImage(m_nX + (m_nWidth - w->Width()) / 2, m_nY + (m_nHeight - w->Height()) / 2, w, 0);
      }
      if (m_pFrameImage) DrawImageFitted(e, m_pFrameImage, m_nX, m_nY, m_nWidth, m_nHeight);
      break;
    }
    case EStyle_Button:
    case EStyle_More: {
      COrvoImage* img = (m_bPressed || m_bFocus) && m_pPressedImage ? m_pPressedImage : m_pNormal;
      if (img) DrawImageFitted(e, img, m_nX, m_nY, m_nWidth, m_nHeight);
      if (m_nStyle == EStyle_Button) {
        // DrawText reads m_nAlign, so it is switched for the caption and put back, leaving the
        // value from SetAlign intact.
        int saved = m_nAlign;
        m_nAlign = EAlign_Centre;
        DrawText(m_nX, m_nY, m_nWidth, m_nHeight, m_text, GetPaletteColor(m_bPressed ? 38 : 37));
        m_nAlign = saved;
      }
      break;
    }
    case EStyle_Input: {
      e->FillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(m_bFocus ? 33 : 30),
                  GetPaletteColor(31), 1);
      if (m_pEdit && m_pEdit->HasFocus()) break;  // the edit box draws itself over the field
      int pad = UiMetrics().m_nLen3a > 0 ? UiMetrics().m_nLen3a : 3;
      if (m_text.empty()) {
        DrawText(m_nX + pad, m_nY, m_nWidth - 2 * pad, m_nHeight, m_hint, GetPaletteColor(32));
      } else {
        DrawText(m_nX + pad, m_nY, m_nWidth - 2 * pad, m_nHeight, m_text, GetPaletteColor(35));
      }
      break;
    }
    default:
      break;
  }
}

int CBlockWidget::OnKey(int, int) { return 0; }

int CBlockWidget::OnPen(int action, int x, int y) {
  if (!m_bVisible) return 0;
  tagUiPoint p{x, y};
  if (!HitTest(p)) {
    // A release outside the control still clears the pressed mark, otherwise a pen dragged off a
    // button would leave it drawn as pressed.
    if (action == EPenAction_Up) m_bPressed = 0;
    return 0;
  }
  if (action == EPenAction_Down) m_bPressed = 1;
  if (action == EPenAction_Up) m_bPressed = 0;
  return EResult_Handled;
}

// Rows offer pen events to their controls themselves; the widget's own pen machine is not used.
int CBlockWidget::OnPenEvent(int action, int x, int y) { return OnPen(action, x, y); }
