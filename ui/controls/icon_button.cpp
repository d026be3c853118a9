// Icon button drawing and images, the row button, and the shared multi-line label.
#include "ui/controls/icon_button.h"

#include <initializer_list>
#include <new>

#include "gfx/glintor.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Builds image-based buttons that measure their icon and caption at drawing time, plus one
// process-wide label that is made on demand. A CIconButton gets its pictures from SetImages, which
// also sets its size, then its text from SetCaption; FitToCaption comes last because it measures
// both and rescales the backgrounds. OnDraw works out the layout anew each time and picks images
// by pen, focus and pressed state. GetSharedLabel and ReleaseSharedLabel share g_sharedLabel,
// whose holder owns the label.
int ImageW(const COrvoImage* image) { return image ? image->m_nWidth : 0; }
int ImageH(const COrvoImage* image) { return image ? image->m_nHeight : 0; }

CSharedLabel* g_sharedLabel = nullptr;

}  // namespace

// ---- CIconButton ------------------------------------------------------------------------------------

CIconButton::CIconButton()
    : m_pNormalBg(nullptr), m_pFocusedBg(nullptr), m_pFocusedIcon(nullptr), m_pNormalIcon(nullptr),
      m_pCaptionFont(GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr)), m_pCaption(nullptr),
      m_nCaptionColor(37), m_nPressedCaptionColor(38), m_nIconX(0), m_nIconY(0), m_nLabelX(0), m_nLabelY(0) {}

// The button owns its caption copy and one font reference. The images come from the frame's
// LoadImage and are not deleted here.
CIconButton::~CIconButton() {
  delete[] m_pCaption;
  if (m_pCaptionFont) ReleaseCachedFont(m_pCaptionFont);
}

CIconButton* CIconButton::Create(CAppFrame* frame, IWidgetListener* listener, const char16_t* element) {
  CIconButton* button = new (std::nothrow) CIconButton();
  if (!button) return nullptr;
  button->Init(frame, element);
  button->SetListener(listener);
  return button;
}

void CIconButton::SetCaption(const char16_t* text) {
  delete[] m_pCaption;
  m_pCaption = text ? UiCopyText(text) : nullptr;
}

void CIconButton::SetImages(const char16_t* normalIcon, const char16_t* focusedIcon, const char16_t* normalBg,
                            const char16_t* focusedBg) {
  if (!m_pFrame) return;
  m_pNormalIcon = normalIcon ? m_pFrame->LoadImage(normalIcon) : nullptr;
  m_pFocusedIcon = focusedIcon ? m_pFrame->LoadImage(focusedIcon) : nullptr;
  m_pNormalBg = normalBg ? m_pFrame->LoadImage(normalBg) : nullptr;
  m_pFocusedBg = focusedBg ? m_pFrame->LoadImage(focusedBg) : nullptr;
  // An absent or zero-sized focused background leaves the button's size alone, so it must then be
  // set by other means.
  if (ImageW(m_pFocusedBg) > 0 && ImageH(m_pFocusedBg) > 0) SetSize(ImageW(m_pFocusedBg), ImageH(m_pFocusedBg));
}

void CIconButton::FitToCaption(int margin) {
  if (!m_pFrame) return;
  const int t = UiFontHeight(m_pCaptionFont) / 3;
  // The gap between icon and caption is a third of the font height. With an icon of 24, a font
  // height of 18, a caption of 60 and a margin of 5, the width is 24 + 6 + 60 + 10 = 100.
  const int w = ImageW(m_pNormalIcon) + t + (m_pCaption ? UiTextWidth(m_pCaptionFont, m_pCaption) : 0) + 2 * margin;
  const int h = m_nHeight;
  // The button only grows, and its height stays. A height of zero is refused because the
  // backgrounds are scaled to it.
  if (w <= m_nWidth || h <= 0) return;
  for (COrvoImage** image : {&m_pNormalBg, &m_pFocusedBg, &m_pGreyImage})
    if (*image) *image = m_pFrame->GetImageVariant(*image, EImage_Scale, w, h);
  SetSize(w, h);
}

void CIconButton::OnDraw() {
  if (!m_pEngine) return;
  const int fh = UiFontHeight(m_pCaptionFont);
  const int t = fh / 3;
  // The group is centred in the focused background; a button without one centres in its own size.
  const int dw = m_pFocusedBg ? ImageW(m_pFocusedBg) : m_nWidth;
  const int dh = m_pFocusedBg ? ImageH(m_pFocusedBg) : m_nHeight;
  const int cw = m_pCaption ? UiTextWidth(m_pCaptionFont, m_pCaption) : 0;
  // The normal icon sets the layout even when the focused one is drawn. At x 10 with a width of
  // 100, an icon of 24, a gap of 6 and a caption of 50, the group starts at 20 and the caption at
  // 50.
  const int groupX = m_nX + (dw - (ImageW(m_pNormalIcon) + t + cw)) / 2;
  m_nIconX = groupX;
  m_nIconY = m_nY + (dh - ImageH(m_pNormalIcon)) / 2;
  m_nLabelX = groupX + ImageW(m_pNormalIcon) + t;
  m_nLabelY = m_nY + (dh - fh) / 2;
  int colour = m_bButtonPressed ? m_nPressedCaptionColor : m_nCaptionColor;
  if (!m_bPenEnabled) {
    // A disabled button prefers its own grey image and otherwise draws the normal background in
    // grey. The caption drops its pressed colour, since a disabled button may still carry the
    // pressed flag.
    if (m_pGreyImage) m_pEngine->DrawTransImage(m_nX, m_nY, m_pGreyImage, 0);
    else if (m_pNormalBg) m_pEngine->DrawTransGrayImage(m_nX, m_nY, m_pNormalBg, 0);
    if (m_pNormalIcon) m_pEngine->DrawTransGrayImage(m_nIconX, m_nIconY, m_pNormalIcon, 0);
    colour = m_nCaptionColor;
  } else if (!m_bFocus) {
    if (m_pNormalBg) m_pEngine->DrawTransImage(m_nX, m_nY, m_pNormalBg, 0);
    if (m_pNormalIcon) m_pEngine->DrawTransImage(m_nIconX, m_nIconY, m_pNormalIcon, 0);
  } else {
    // The pressed look moves the background by one pixel right and down.
    const int shift = m_bButtonPressed ? 1 : 0;
    if (m_pFocusedBg) m_pEngine->DrawTransImage(m_nX + shift, m_nY + shift, m_pFocusedBg, 0);
    COrvoImage* icon = m_pFocusedIcon ? m_pFocusedIcon : m_pNormalIcon;
    if (icon) m_pEngine->DrawTransImage(m_nIconX, m_nIconY, icon, 0);
  }
  if (m_pCaption) UiDrawString(m_pEngine, m_nLabelX, m_nLabelY, GetPaletteColor(colour), m_pCaptionFont, m_pCaption);
  // Leaves the engine anchored at left and top for whatever is drawn next.
  m_pEngine->SetAlignStyle(EAnchor_Left | EAnchor_Top);
}

// ---- CRowButton -------------------------------------------------------------------------------------

CRowButton::CRowButton() {}
CRowButton::~CRowButton() {}

CRowButton* CRowButton::Create(CAppFrame* frame, IWidgetListener* listener, const char16_t* element) {
  CRowButton* button = new (std::nothrow) CRowButton();
  if (!button) return nullptr;
  button->CreateFromSkin(frame, element, 1);
  button->SetCanFocus(1);
  button->CImageButton::SetImages(u"\\userspace\\close.png", u"\\userspace\\close2.png");
  button->SetListener(listener);
  return button;
}

// ---- Shared label -----------------------------------------------------------------------------------

CSharedLabel* GetSharedLabel(CAppFrame* frame, intptr_t userWord) {
  // The first caller decides: later calls get the same holder, and their frame and word are
  // ignored.
  if (g_sharedLabel) return g_sharedLabel;
  CSharedLabel* holder = new (std::nothrow) CSharedLabel{userWord, nullptr};
  if (!holder) return nullptr;
  holder->pLabel = CreateMultiLineLabel(frame, nullptr, 0, 0, 0, 0, u"", UiMetrics().m_nFontNormal, 0,
                                        EAnchor_Left | EAnchor_Top);
  // The holder is published only once its label exists, so callers never get one with a null
  // label.
  if (!holder->pLabel) {
    delete holder;
    return nullptr;
  }
  g_sharedLabel = holder;
  return holder;
}

// The pointer is reset so that the next GetSharedLabel makes a new label. Holders handed out
// earlier are invalid after this.
void ReleaseSharedLabel() {
  if (!g_sharedLabel) return;
  delete g_sharedLabel->pLabel;
  delete g_sharedLabel;
  g_sharedLabel = nullptr;
}
