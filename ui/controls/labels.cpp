// Static label, text label (ellipsis, marquee, alignment, underline, icon) and image control.
#include "ui/controls/labels.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Both a buffer and a positive length are required, so an empty string counts as no text.
inline int HasText(const CWideString& s) { return s.m_pText && s.m_nLength > 0; }
// A null image measures 0, so size comparisons below need no separate null check.
inline int ImageW(const COrvoImage* image) { return image ? image->Width() : 0; }
inline int ImageH(const COrvoImage* image) { return image ? image->Height() : 0; }

}  // namespace

// ---- CStaticLabel -----------------------------------------------------------------------------------

CStaticLabel::CStaticLabel()
    : m_pFont(nullptr), m_nTextX(0), m_nTextY(0), m_nAlign(0), m_nStaticColor(2), m_nFocusedColor(1),
      m_nUnfocusedColor(0), m_nLeftMargin(0), m_nRightMargin(0), m_pNormalImage(nullptr), m_pSelImage(nullptr) {}

CStaticLabel::~CStaticLabel() { ReleaseCachedFont(m_pFont); }

void CStaticLabel::Construct(CAppFrame* frame, const char16_t* element, int x, int y, int cx, int cy,
                             const char16_t* text, const char16_t* normalImage, const char16_t* selectedImage,
                             int fontSize, int bold, int align) {
  // The arguments give the defaults; a skin element found for the label then has the last word.
  if (text) m_text.Assign(text, -1);
  // The font is requested before the skin step; ApplySkin swaps it for another when the element
  // gives a positive TextH.
  m_pFont = GetCachedFont(fontSize, bold, 0, nullptr);
  m_nAlign = align;
  m_pFrame = frame;
  m_pEngine = frame ? frame->GetEngine() : nullptr;
  if (frame) {
    // These images are scaled to cx x cy, which may differ from the size a skin element gives.
    // CTextLabel::Refresh compares them with the final size and asks for a new variant when they
    // differ.
    if (normalImage) m_pNormalImage = frame->LoadImageEx(normalImage, EImage_Scale, cx, cy);
    if (selectedImage) m_pSelImage = frame->LoadImageEx(selectedImage, EImage_Scale, cx, cy);
  }
  // The tests run left to right, so SelectElement is reached only with a non-empty name and an
  // existing skin. Any failure selects the x, y, cx, cy arguments instead.
  const bool fromSkin = element && element[0] && frame && frame->GetSkin() && frame->GetSkin()->SelectElement(element);
  CreateFromSkin(frame, fromSkin ? element : nullptr, 0);
  if (!fromSkin) {
    CWidget::SetPosition(x, y);
    CWidget::SetSize(cx, cy);
  }
  // At this stage the fields hold the label's own position. CTextLabel draws at m_nX + m_nTextX,
  // so its Refresh must turn them into offsets before the first draw, as CreateTextLabel makes
  // sure.
  m_nTextX = m_nX;
  m_nTextY = m_nY;
}

// Null leaves the present text alone; an empty string is the way to clear it.
void CStaticLabel::SetText(const char16_t* text) {
  if (!text) return;
  m_text.Assign(text, -1);
  Refresh(1);
}

void CStaticLabel::SetFont(int size, int bold) {
  // The new font is taken before the old one is released, so a failed lookup leaves the label with
  // the font it had.
  COrvoFont* font = GetCachedFont(size, bold, 0, nullptr);
  if (!font) return;
  ReleaseCachedFont(m_pFont);
  m_pFont = font;
  Refresh(1);
}

void CStaticLabel::SetAlignment(int flags) {
  m_nAlign = flags;
  Refresh(1);
}

void CStaticLabel::SetSelImage(const char16_t* path) {
  if (!m_pFrame || !path) return;
  // If the load yields null, the old selected image is gone as well and the size stays as it was.
  m_pSelImage = m_pFrame->LoadImageEx(path, EImage_Scale, m_nWidth, m_nHeight);
  if (m_pSelImage) {
    // The label grows to hold the image but never shrinks: a 100 x 30 label given a 120 x 20 image
    // becomes 120 x 30.
    int w = m_nWidth < ImageW(m_pSelImage) ? ImageW(m_pSelImage) : m_nWidth;
    int h = m_nHeight < ImageH(m_pSelImage) ? ImageH(m_pSelImage) : m_nHeight;
    SetSize(w, h);
  }
}

int CStaticLabel::GetFontHeight() { return UiFontHeight(m_pFont); }

// The normal image decides, then the selected one; without either it is the font height plus 4, so
// a font 20 high gives 24.
int CStaticLabel::GetContentHeight() {
  if (m_pNormalImage) return ImageH(m_pNormalImage);
  if (m_pSelImage) return ImageH(m_pSelImage);
  return UiFontHeight(m_pFont) + 4;
}

int CStaticLabel::ApplySkin(const char16_t* name, intptr_t value) {
  // The frame and its skin are used unchecked below, so a successful base call is the precondition
  // for the rest. An attribute that is absent or empty keeps the value already set.
  if (!CWidget::ApplySkin(name, value)) return 0;
  CSkinBase* skin = m_pFrame->GetSkin();
  char16_t buf[SKIN_TEXT_MAX];
  if (skin->GetString(u"Text", buf, SKIN_TEXT_MAX) && buf[0]) m_text.Assign(buf, -1);
  // Skin images are loaded here without a target size; a text label scales them in its next
  // Refresh.
  if (skin->GetString(u"SelImg", buf, SKIN_TEXT_MAX) && buf[0]) m_pSelImage = m_pFrame->LoadImage(buf);
  if (skin->GetString(u"NSelImg", buf, SKIN_TEXT_MAX) && buf[0]) m_pNormalImage = m_pFrame->LoadImage(buf);
  int h = 0;
  if (skin->GetInt(u"TextH", &h) && h > 0) {
    COrvoFont* font = GetCachedFont(h, 0, 0, nullptr);
    if (font) {
      ReleaseCachedFont(m_pFont);
      m_pFont = font;
    }
  }
  uint32_t colour = 0;
  if (skin->GetColor(u"HiTextClr", &colour)) m_nStaticColor = static_cast<int>(colour);
  return 1;
}

// Draws the background alone. A focused label without a selected image gets no background, as the
// normal image is not used as a fallback.
void CStaticLabel::OnDraw() {
  if (!m_pEngine) return;
  if (m_bFocus && m_pSelImage) m_pEngine->DrawTransImage(m_nX, m_nY, m_pSelImage, 0);
  else if (!m_bFocus && m_pNormalImage) m_pEngine->DrawTransImage(m_nX, m_nY, m_pNormalImage, 0);
}

// Each pen action inside the label is reported as handled, but only the release sends the
// notification.
int CStaticLabel::OnPen(int action, int x, int y) {
  if (!HitTest(tagUiPoint{x, y})) return 0;
  if (action == EPenAction_Up) NotifyEditDone();
  return EResult_Handled;
}

// ---- CTextLabel -------------------------------------------------------------------------------------

CTextLabel::CTextLabel()
    : m_bMarquee(0), m_pIcon(nullptr), m_bIconOwned(0), m_nIconX(0), m_nIconY(0),
      m_nIconGap(UiMetrics().m_nLen2c + UiMetrics().m_nLen10a), m_bUnderline(0) {}

CTextLabel::~CTextLabel() {
  // An icon set without ownership is left to its owner; the font is released by the base
  // destructor.
  if (m_bIconOwned) COrvoImage::DeleteAImage(m_pIcon);
}

CTextLabel* CreateTextLabel(CAppFrame* frame, const char16_t* element, int x, int y, int cx, int cy,
                            const char16_t* text, const char16_t* normalImage, const char16_t* selectedImage,
                            int fontSize, int bold, int align, int marquee) {
  CTextLabel* label = new (std::nothrow) CTextLabel();
  if (!label) return nullptr;
  // Construct does not measure the text. The Refresh after it fills m_display and the offsets that
  // OnDraw reads, so it has to come last.
  label->Construct(frame, element, x, y, cx, cy, text, normalImage, selectedImage, fontSize, bold, align);
  label->m_bMarquee = marquee;
  label->Refresh(1);
  return label;
}

void CTextLabel::SetIconImage(COrvoImage* image, int owned) {
  // Passing the icon already held keeps the image alive and changes just the ownership flag.
  if (m_bIconOwned && m_pIcon != image) COrvoImage::DeleteAImage(m_pIcon);
  m_pIcon = image;
  m_bIconOwned = owned;
  Refresh(1);
}

// Measures what is displayed, so a shortened text gives its shortened width. Margins are left out:
// text 80 wide with an icon of 16 and a gap of 4 gives 100.
int CTextLabel::GetTextExtent() {
  int w = HasText(m_display) ? UiTextWidth(m_pFont, m_display.m_pText) : 0;
  if (m_pIcon) w += ImageW(m_pIcon) + m_nIconGap;
  return w;
}

// Recomputes everything that depends on text, font, size, margins or icon: background variants,
// the displayed string and the offsets. The setters for margins do not call it, so a changed
// margin shows only after the next Refresh.
void CTextLabel::Refresh(int) {
  const int w = m_nWidth, h = m_nHeight;
  if (m_pFrame) {
    if (m_pNormalImage && (ImageW(m_pNormalImage) != w || ImageH(m_pNormalImage) != h))
      m_pNormalImage = m_pFrame->GetImageVariant(m_pNormalImage, EImage_Scale, w, h);
    if (m_pSelImage && (ImageW(m_pSelImage) != w || ImageH(m_pSelImage) != h))
      m_pSelImage = m_pFrame->GetImageVariant(m_pSelImage, EImage_Scale, w, h);
  }
  // m_full stays empty when the text fits; OnDraw relies on that to tell a shortened text from a
  // whole one.
  m_full.Free();
  m_display.Free();
  // Without text the old offsets stay in place, which does no harm because OnDraw leaves before
  // using them.
  if (!HasText(m_text)) return;
  m_display.Assign(m_text.m_pText, -1);
  const int iconPart = m_pIcon ? ImageW(m_pIcon) + m_nIconGap : 0;
  // The icon and its gap take their room from the text: width 200, margins 10 and 10, icon 16 and
  // gap 4 leave 160.
  const int avail = w - m_nLeftMargin - m_nRightMargin - iconPart;
  if (UiTextWidth(m_pFont, m_text.m_pText) > avail) {
    m_full.Assign(m_text.m_pText, -1);
    // If no shortened string comes back, m_display keeps the whole text assigned above.
    const char16_t* shortened = COrvoGfxEngine::EllipsisString(m_text.m_pText, m_text.m_nLength, m_pFont, avail);
    if (shortened) m_display.Assign(shortened, -1);
  }
  // Whether the text fits is decided on the whole text; a shortened text starts at the left.
  const int tw = UiTextWidth(m_pFont, m_display.m_pText);
  const int full = UiTextWidth(m_pFont, m_text.m_pText);
  int e = 0;
  // Centring wins when both flags are set, and it measures against the full label width: a text
  // 100 wide in a label of 200 gives 50. Right alignment, with no left margin, a right margin of
  // 10, an icon part of 20 and text 60 wide, gives 200 - 10 - 60 - 20 = 110.
  if (m_nAlign & EAnchor_HCenter) e = full < w ? (w - tw) / 2 : 0;
  else if (m_nAlign & EAnchor_Right) e = full < avail ? w - m_nRightMargin - tw - iconPart : 0;
  const int fh = UiFontHeight(m_pFont);
  // A font as tall as the label or taller starts at the top edge, so the offset never becomes
  // negative.
  const int v = ((m_nAlign & EAnchor_VCenter) && fh < h) ? (h - fh) / 2 : 0;
  if (m_pIcon) {
    m_nIconX = UiMetrics().m_nLen3a + e + m_nLeftMargin + avail;  // from the label's left: labels move
    // An icon taller than the label sticks out above and below: height 20 with an icon of 24 gives
    // -2.
    m_nIconY = (h - ImageH(m_pIcon)) >> 1;
  }
  m_nTextX = e + m_nLeftMargin;
  m_nTextY = v;
}

int CTextLabel::SetFocus(int flag) {
  // The scroll state is kept by the engine, not by the label, so it is reset when this label stops
  // being the focused one.
  if (!flag && m_pEngine) m_pEngine->ResetScrollString();
  return CWidget::SetFocus(flag);
}

void CTextLabel::OnDraw() {
  CStaticLabel::OnDraw();
  // Without displayed text the icon is not drawn either.
  if (!m_pEngine || !HasText(m_display)) return;
  const int px = m_nX + m_nTextX, py = m_nY + m_nTextY;
  const int tw = UiTextWidth(m_pFont, m_display.m_pText);
  // A label that cannot take focus uses the static colour; the focused and unfocused colours apply
  // to the others.
  if (!m_bCanFocus) {
    UiDrawString(m_pEngine, px, py, GetPaletteColor(m_nStaticColor), m_pFont, m_display.m_pText);
  } else if (m_bMarquee && m_bFocus) {
    const int iconPart = m_pIcon ? ImageW(m_pIcon) + m_nIconGap : 0;
    // The right margin is not subtracted here, so the scrolling text may use more room than
    // Refresh allowed for the still text.
    const int scrollW = m_nWidth - m_nLeftMargin - iconPart;
    // The marquee needs the whole string, since m_display may already end in an ellipsis. When
    // m_full is empty, m_display holds the same whole text.
    const char16_t* text =
        (HasText(m_full) && UiTextWidth(m_pFont, m_full.m_pText) > scrollW) ? m_full.m_pText : m_display.m_pText;
    if (m_pFont)
      m_pEngine->DrawScrollString(3, 2, px, py, GetPaletteColor(m_nFocusedColor), m_pFont->GetFontHandle(), text,
                                  m_nX - m_nTextX + scrollW);
  } else {
    UiDrawString(m_pEngine, px, py, GetPaletteColor(m_bFocus ? m_nFocusedColor : m_nUnfocusedColor), m_pFont,
                 m_display.m_pText);
  }
  // The underline is drawn opaque.
  if (m_bUnderline && !m_bMarquee)
    m_pEngine->DrawHLine(px, py + UiFontHeight(m_pFont) + 2, px + tw, 1, GetPaletteColor(4), 0, 0, 0);
  if (m_pIcon) m_pEngine->DrawTransImage(m_nX + m_nIconX, m_nY + m_nIconY, m_pIcon, 0);
}

int CTextLabel::ApplySkin(const char16_t* name, intptr_t value) {
  if (!CStaticLabel::ApplySkin(name, value)) return 0;
  char16_t path[SKIN_PATH_MAX];
  if (m_pFrame->GetSkin()->GetString(u"IconImg", path, SKIN_PATH_MAX) && path[0]) {
    // The image from the skin is borrowed, so an owned icon is deleted first and the flag cleared;
    // otherwise the destructor would delete the borrowed image.
    if (m_bIconOwned) COrvoImage::DeleteAImage(m_pIcon);
    m_pIcon = m_pFrame->LoadImage(path);
    m_bIconOwned = 0;
  }
  return 1;
}

// ---- CImageCtrl -------------------------------------------------------------------------------------

CImageCtrl::CImageCtrl()
    : m_pImage(nullptr), m_bImageOwned(0), m_pFrameImage(nullptr), m_pSelFrameImage(nullptr), m_nBorder(1),
      m_pPlaceholder(nullptr), m_pAnimation(nullptr), m_bAnimationOwned(0), m_bCtrlPressed(0), m_nImageX(0),
      m_nImageY(0), m_nAnimX(0), m_nAnimY(0), m_bGrey(0) {}

// Only the picture and the animation can be owned. Frame images and the placeholder are borrowed
// and must outlive their use here.
CImageCtrl::~CImageCtrl() {
  if (m_bImageOwned) COrvoImage::DeleteAImage(m_pImage);
  if (m_bAnimationOwned) delete m_pAnimation;
}

CImageCtrl* CreateImageCtrl(CAppFrame* frame, const char16_t* element, intptr_t value) {
  CImageCtrl* ctrl = new (std::nothrow) CImageCtrl();
  if (!ctrl) return nullptr;
  ctrl->CreateFromSkin(frame, element, 1);
  // Set after the skin step, so the argument replaces any border value applied during it.
  ctrl->SetBorderValue(value);
  return ctrl;
}

void CImageCtrl::LoadImage(const char16_t* path, int owned) {
  // The old picture goes before the new one is tried. After a null path or a failed load the
  // control has no picture, and OnDraw shows the placeholder and animation instead.
  if (m_bImageOwned) COrvoImage::DeleteAImage(m_pImage);
  m_pImage = nullptr;
  m_bImageOwned = 0;
  if (!path) return;
  if (owned) {
    // The 1 x 1 image is just a target for the decoder; the real size is read from it after
    // loading. On failure it is discarded and never becomes the control's picture.
    COrvoImage* image = COrvoImage::CreateImage(1, 1, 24);
    if (image && COrvoImage::LoadAImage(path, image)) {
      m_pImage = image;
      m_bImageOwned = 1;
    } else {
      COrvoImage::DeleteAImage(image);
    }
  } else if (m_pFrame) {
    m_pImage = m_pFrame->LoadImage(path);
  }
  if (m_pImage && ImageW(m_pImage) > 0) SetSize(ImageW(m_pImage), ImageH(m_pImage));
}

// Returns the previous picture only if it was borrowed; an owned one is deleted and null is
// returned. For that reason the image passed in must not be the one the control already owns.
COrvoImage* CImageCtrl::SetImage(COrvoImage* image, int owned) {
  COrvoImage* previous = nullptr;
  if (m_bImageOwned) COrvoImage::DeleteAImage(m_pImage);
  else previous = m_pImage;
  m_pImage = image;
  m_bImageOwned = owned;
  if (image && ImageW(image) > 0) SetSize(ImageW(image), ImageH(image));
  return previous;
}

void CImageCtrl::SetFrameImages(COrvoImage* normal, COrvoImage* selected, int centre) {
  m_pFrameImage = normal;
  m_pSelFrameImage = selected;
  if (normal && ImageW(normal) > 0) SetSize(ImageW(normal), ImageH(normal));
  // The picture is centred in the selected frame, so it must be set before this call: a frame 100
  // wide and a picture 60 wide give an offset of 20. Without centring the old offsets remain.
  if (centre && m_pImage && selected) {
    m_nImageX = (ImageW(selected) - ImageW(m_pImage)) >> 1;
    m_nImageY = (ImageH(selected) - ImageH(m_pImage)) >> 1;
  }
}

void CImageCtrl::SetWaitingAnimation(COrvoImage* placeholder, CWaitingAnimation* animation, int make) {
  if (m_bAnimationOwned) delete m_pAnimation;
  m_pAnimation = nullptr;
  m_bAnimationOwned = 0;
  // With make set, the control creates and owns its animation and ignores the one passed in.
  // Otherwise the passed animation is borrowed and has to stay alive while it is shown.
  if (make) {
    m_pAnimation = CreateWaitingAnimation(m_pFrame, u"\\waiting\\waiting%d.png", 8, 1);
    m_bAnimationOwned = m_pAnimation ? 1 : 0;
  } else {
    m_pAnimation = animation;
  }
  m_pPlaceholder = placeholder;
}

void CImageCtrl::SetLoadingImage(const char16_t* path, CWaitingAnimation* animation, int make) {
  COrvoImage* placeholder = (path && m_pFrame) ? m_pFrame->LoadImage(path) : nullptr;
  // Sets the parts and, below, the size, but not the centring offsets; FitToImage computes those.
  SetWaitingAnimation(placeholder, animation, make);
  if (placeholder && ImageW(placeholder) > 0) SetSize(ImageW(placeholder), ImageH(placeholder));
}

// The size comes from the picture if resize is set, else from the placeholder, else from the
// animation. The offsets are computed afterwards because they depend on the new size.
void CImageCtrl::FitToImage(int resize) {
  if (resize && m_pImage && ImageW(m_pImage) > 0) SetSize(ImageW(m_pImage), ImageH(m_pImage));
  else if (m_pPlaceholder && ImageW(m_pPlaceholder) > 0) SetSize(ImageW(m_pPlaceholder), ImageH(m_pPlaceholder));
  else if (m_pAnimation) SetSize(m_pAnimation->GetWidth(), m_pAnimation->GetHeight());
  if (m_pPlaceholder && ImageW(m_pPlaceholder) && ImageH(m_pPlaceholder)) {
    // The picture and the placeholder share this offset, so a value set by SetFrameImages is
    // replaced. A control 80 wide with a placeholder of 50 gives 15.
    m_nImageX = (m_nWidth - ImageW(m_pPlaceholder)) >> 1;
    m_nImageY = (m_nHeight - ImageH(m_pPlaceholder)) >> 1;
  }
  if (m_pAnimation && m_pAnimation->GetWidth() && m_pAnimation->GetHeight()) {
    m_nAnimX = (m_nWidth - m_pAnimation->GetWidth()) >> 1;
    m_nAnimY = (m_nHeight - m_pAnimation->GetHeight()) >> 1;
  }
}

void CImageCtrl::DrawPicture(int x, int y, COrvoImage* image) {
  // Null is accepted so that OnDraw can pass optional images directly; the engine has been checked
  // there.
  if (!image) return;
  if (m_bGrey) m_pEngine->DrawTransGrayImage(x, y, image, 0);
  else m_pEngine->DrawTransImage(x, y, image, 0);
}

void CImageCtrl::OnDraw() {
  if (!m_pEngine || !m_bVisible) return;
  // The frame goes first so that the picture is painted over it.
  DrawPicture(m_nX, m_nY, m_bFocus ? m_pSelFrameImage : m_pFrameImage);
  if (m_pImage) {
    DrawPicture(m_nX + m_nImageX, m_nY + m_nImageY, m_pImage);
    return;
  }
  DrawPicture(m_nX + m_nImageX, m_nY + m_nImageY, m_pPlaceholder);
  if (m_pAnimation) {
    // The position is passed on at each draw, so the animation follows a control that has moved.
    m_pAnimation->SetDrawPosition(m_nX + m_nAnimX, m_nY + m_nAnimY);
    m_pAnimation->OnDraw();
  }
}

int CImageCtrl::OnPen(int action, int x, int y) {
  if (!HitTest(tagUiPoint{x, y})) return 0;
  if (action == EPenAction_Down) {
    m_bCtrlPressed = 1;
    SetFocus(1);
    return EResult_Handled;
  }
  // A release counts only after a press was taken here; a pen that went down elsewhere and slid in
  // does not trigger the command.
  if (action == EPenAction_Up && m_bCtrlPressed) {
    m_bCtrlPressed = 0;
    return OnSelectKey(EUiKey_Select, EKeyAction_Release);
  }
  return 0;
}

// Key and pen end in the same command, and both arguments are ignored.
int CImageCtrl::OnSelectKey(int, int) {
  NotifyCommand(7);
  return EResult_Handled;
}

int CImageCtrl::ApplySkin(const char16_t* name, intptr_t value) {
  if (!CWidget::ApplySkin(name, value)) return 0;
  CSkinBase* skin = m_pFrame->GetSkin();
  char16_t path[SKIN_PATH_MAX];
  if (skin->GetString(u"SelImg", path, SKIN_PATH_MAX) && path[0]) m_pSelFrameImage = m_pFrame->LoadImage(path);
  if (skin->GetString(u"NSelImg", path, SKIN_PATH_MAX) && path[0]) m_pFrameImage = m_pFrame->LoadImage(path);
  if (skin->GetString(u"Img", path, SKIN_PATH_MAX) && path[0]) {
    // The replacement is borrowed from the frame, so the owned picture is deleted first and the
    // flag cleared.
    if (m_bImageOwned) COrvoImage::DeleteAImage(m_pImage);
    m_pImage = m_pFrame->LoadImage(path);
    m_bImageOwned = 0;
  }
  int border = 0;
  if (skin->GetInt(u"ShowBorder", &border)) m_nBorder = border;
  return 1;
}
