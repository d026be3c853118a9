// Image button drawing, caption placement and the press machine; the caption button over stretched
// images.
#include "ui/controls/image_button.h"

#include <new>

#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// ---- CImageButton -----------------------------------------------------------------------------------

CImageButton::CImageButton()
    : m_pGreyImage(nullptr), m_pImage(nullptr), m_pSelImage(nullptr),
      m_pFont(GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr)), m_pszCaption(nullptr), m_nTextColor(37),
      m_nSelTextColor(38), m_bButtonPressed(0), m_nCaptionAlign(36), m_nCaptionX(0), m_bFaded(0) {}

// The caption copy and the font reference belong to the button and go with it; the three images
// come from the frame's LoadImage and are not deleted here.
CImageButton::~CImageButton() {
  delete[] m_pszCaption;
  ReleaseCachedFont(m_pFont);
}

void CImageButton::Init(CAppFrame* frame, const char16_t* element) {
  CreateFromSkin(frame, element, 1);
  SetCanFocus(1);
}

CImageButton* CreateImageButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element) {
  CImageButton* button = new (std::nothrow) CImageButton();
  if (!button) return nullptr;
  button->Init(frame, element);
  button->SetListener(listener);
  return button;
}

// The caption's x is stored as an absolute position rather than an offset, so a change of size or
// position has to recompute it; otherwise OnDraw would put the text where the button used to be.
int CImageButton::SetSize(int cx, int cy) {
  CWidget::SetSize(cx, cy);
  UpdateCaptionX();
  return 0;
}

int CImageButton::SetPosition(int x, int y) {
  CWidget::SetPosition(x, y);
  UpdateCaptionX();
  return 0;
}

// Measures the caption and turns the alignment into an x. With the button at 100, 80 wide, a
// caption of 30 and a gap of 4, left gives 104, right gives 146, and any other alignment centres
// it at 125. A centred caption wider than the button starts left of its edge. SetCaptionAlign only
// stores its value, so a new alignment takes effect when this next runs.
void CImageButton::UpdateCaptionX() {
  if (!m_pszCaption) return;
  const int cw = UiTextWidth(m_pFont, m_pszCaption);
  const int gap = UiMetrics().m_nLen1a;
  if (m_nCaptionAlign == (EAnchor_Left | EAnchor_VCenter)) m_nCaptionX = m_nX + gap;
  else if (m_nCaptionAlign == (EAnchor_Right | EAnchor_VCenter)) m_nCaptionX = m_nX + m_nWidth - cw - gap;
  else m_nCaptionX = m_nX + (m_nWidth - cw) / 2;
}

// A null normal path keeps the present normal image, while a null selected path makes the selected
// image the same as the normal one. The button then takes the normal image's size through SetSize,
// which also moves the caption; an image that failed to load or has no area leaves the size alone.
void CImageButton::SetImages(const char16_t* normalPath, const char16_t* selectedPath) {
  if (!m_pFrame) return;
  if (normalPath) m_pImage = m_pFrame->LoadImage(normalPath);
  m_pSelImage = selectedPath ? m_pFrame->LoadImage(selectedPath) : m_pImage;
  if (m_pImage && m_pImage->Width() > 0 && m_pImage->Height() > 0) SetSize(m_pImage->Width(), m_pImage->Height());
}

void CImageButton::SetGreyImage(const char16_t* path) {
  if (path && m_pFrame) m_pGreyImage = m_pFrame->LoadImage(path);
}

// The copy is made before the old caption is freed, so a failed allocation keeps the old text, and
// the caller may pass the pointer it got from GetCaption.
void CImageButton::SetCaption(const char16_t* text) {
  if (text) {
    char16_t* copy = UiCopyText(text);
    if (copy) {
      delete[] m_pszCaption;
      m_pszCaption = copy;
    }
  }
  UpdateCaptionX();
}

// The enabled state is tested first, so a disabled button looks grey even if it has the focus.
// Without a grey image the normal one is drawn greyed. Fading applies only to an enabled button
// without the focus. The colours are palette indices, resolved when the caption is drawn.
void CImageButton::OnDraw() {
  if (!m_pEngine) return;
  int colour;
  if (m_bPenEnabled) {
    if (m_bFocus) {
      if (m_pSelImage) m_pEngine->DrawTransImage(m_nX, m_nY, m_pSelImage, 0);
      colour = m_nSelTextColor;
    } else {
      if (m_pImage) m_pEngine->DrawTransImage(m_nX, m_nY, m_pImage, m_bFaded ? 80 : 0);
      colour = m_nTextColor;
    }
  } else {
    if (m_pGreyImage) m_pEngine->DrawTransImage(m_nX, m_nY, m_pGreyImage, 0);
    else if (m_pImage) m_pEngine->DrawTransGrayImage(m_nX, m_nY, m_pImage, 0);
    colour = 39;
  }
  // Only y is worked out here: a button 40 high with a 16 high font starts its text 12 below the
  // top. The x was prepared by UpdateCaptionX.
  if (m_pszCaption && m_pFont)
    UiDrawString(m_pEngine, m_nCaptionX, m_nY + (m_nHeight - UiFontHeight(m_pFont)) / 2, GetPaletteColor(colour),
                 m_pFont, m_pszCaption);
}

int CImageButton::OnKey(int key, int action) { return RouteKey(key, action); }

// A disabled button returns 0, leaving the event unhandled.
int CImageButton::OnPen(int action, int x, int y) { return m_bPenEnabled ? HandlePen(action, x, y) : 0; }

// Runs the base class first and stops if that fails. A missing or empty image path keeps the image
// already loaded.
int CImageButton::ApplySkin(const char16_t* name, intptr_t value) {
  if (!CWidget::ApplySkin(name, value)) return 0;
  CSkinBase* skin = m_pFrame->GetSkin();
  char16_t path[SKIN_PATH_MAX];
  if (skin->GetString(u"SelImg", path, SKIN_PATH_MAX) && path[0]) m_pSelImage = m_pFrame->LoadImage(path);
  if (skin->GetString(u"NSelImg", path, SKIN_PATH_MAX) && path[0]) m_pImage = m_pFrame->LoadImage(path);
  // "Text" may be present in a skin but the caption always comes from the owner.
  int h = 0;
  // The new font is obtained before the old one is released, so a failed lookup leaves the button
  // with a usable font.
  if (skin->GetInt(u"TextH", &h) && h > 0) {
    COrvoFont* font = GetCachedFont(h, 0, 0, nullptr);
    if (font) {
      ReleaseCachedFont(m_pFont);
      m_pFont = font;
    }
  }
  // Applying a skin puts the default colours back, so SetTextColors has to be called after it to
  // have a lasting effect.
  m_nTextColor = 37;
  m_nSelTextColor = 38;
  return 1;
}

int CImageButton::OnSelectKey(int, int) {
  NotifyEditDone();
  return EResult_Handled;
}

// The pressed state and the focus are dropped wherever the pen is lifted; the listener is told
// only if the release point passes IsTap. Sliding off the button before lifting therefore cancels
// the press.
int CImageButton::OnPenUp(int x, int y) {
  m_bButtonPressed = 0;
  SetFocus(0);
  if (IsTap(x, y)) OnTap(x, y);
  return EResult_Handled;
}

// Resets the state again because it can be called without OnPenUp. The notification comes last, so
// the listener finds the button already released and without focus.
int CImageButton::OnTap(int, int) {
  m_bButtonPressed = 0;
  SetFocus(0);
  NotifyEditDone();
  return EResult_Handled;
}

// A press outside returns 0 so that another widget can take it, but it still clears the pressed
// state and focus left from before.
int CImageButton::OnPenPressed(int x, int y) {
  if (HitTest(tagUiPoint{x, y})) {
    m_bButtonPressed = 1;
    SetFocus(1);
    return EResult_Handled;
  }
  m_bButtonPressed = 0;
  SetFocus(0);
  return 0;
}

int CImageButton::IsTap(int x, int y) { return HitTest(tagUiPoint{x, y}); }

// ---- CCaptionButton ---------------------------------------------------------------------------------

CCaptionButton::CCaptionButton()
    : m_nOffsetX(0), m_nOffsetY(0), m_pImage(nullptr), m_pSelImage(nullptr), m_pDefImage(nullptr),
      m_pDefSelImage(nullptr), m_pFont(nullptr), m_pszCaption(nullptr), m_pszImagePath(nullptr),
      m_pszSelImagePath(nullptr), m_pszDefImagePath(nullptr), m_pszDefSelImagePath(nullptr), m_bButtonPressed(0) {}

CCaptionButton::~CCaptionButton() {
  delete[] m_pszCaption;
  delete[] m_pszImagePath;
  delete[] m_pszSelImagePath;
  delete[] m_pszDefImagePath;
  delete[] m_pszDefSelImagePath;
  ReleaseCachedFont(m_pFont);
}

// The font is set here because SetCaption measures the text with it. The default image paths are
// kept as copies, since Fit needs a path to reload an image at another size.
CCaptionButton* CreateCaptionButton(CAppFrame* frame, IWidgetListener* listener, const char16_t* element) {
  CCaptionButton* b = new (std::nothrow) CCaptionButton();
  if (!b) return nullptr;
  b->CreateFromSkin(frame, element, 1);
  b->SetCanFocus(1);
  b->m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  b->m_pszDefImagePath = UiCopyText(u"\\Control\\button_22.png");
  b->m_pszDefSelImagePath = UiCopyText(u"\\Control\\button_21.png");
  if (frame) {
    b->m_pDefImage = frame->LoadImage(b->m_pszDefImagePath);
    b->m_pDefSelImage = frame->LoadImage(b->m_pszDefSelImagePath);
  }
  // The first size is that of the default selected image; if it did not load, the size set up by
  // the skin stays.
  if (b->m_pDefSelImage && b->m_pDefSelImage->Width() > 0)
    b->SetSize(b->m_pDefSelImage->Width(), b->m_pDefSelImage->Height());
  b->SetListener(listener);
  return b;
}

// With both paths null only the text changes, and size and images stay. Otherwise the button grows
// to leave 8 units beyond the text each way but never shrinks: at 50 by 30, with text 60 by 16, it
// becomes 68 by 30. A single null path clears that image, and its default is shown instead.
void CCaptionButton::SetCaption(const char16_t* text, const char16_t* normalPath, const char16_t* selectedPath) {
  delete[] m_pszCaption;
  m_pszCaption = UiCopyText(text);
  if (!normalPath && !selectedPath) return;
  delete[] m_pszImagePath;
  delete[] m_pszSelImagePath;
  m_pszImagePath = UiCopyText(normalPath);
  m_pszSelImagePath = UiCopyText(selectedPath);
  const int minW = UiTextWidth(m_pFont, m_pszCaption) + 8, minH = UiFontHeight(m_pFont) + 8;
  SetSize(m_nWidth < minW ? minW : m_nWidth, m_nHeight < minH ? minH : m_nHeight);
  // Loaded after SetSize so that the images are scaled to the final size.
  if (m_pFrame) {
    m_pImage = m_pszImagePath ? m_pFrame->LoadImageEx(m_pszImagePath, EImage_Scale, m_nWidth, m_nHeight) : nullptr;
    m_pSelImage =
        m_pszSelImagePath ? m_pFrame->LoadImageEx(m_pszSelImagePath, EImage_Scale, m_nWidth, m_nHeight) : nullptr;
  }
}

// Returns the image unchanged if it already fits or has no path to reload from. A failed reload
// also returns the old image, so the button keeps a picture of the wrong size rather than none.
COrvoImage* CCaptionButton::Fit(COrvoImage* image, const char16_t* path) {
  if (!image || !path || !m_pFrame) return image;
  if (image->Width() == m_nWidth && image->Height() == m_nHeight) return image;
  COrvoImage* fitted = m_pFrame->LoadImageEx(path, EImage_Scale, m_nWidth, m_nHeight);
  return fitted ? fitted : image;
}

// Each state falls back on its own default: with only a normal image set, the focused button shows
// the default selected image. The result is null if neither is loaded.
COrvoImage* CCaptionButton::GetShownImage(int focused) const {
  if (focused) return m_pSelImage ? m_pSelImage : m_pDefSelImage;
  return m_pImage ? m_pImage : m_pDefImage;
}

// Images are fitted at drawing time, so a SetSize between two draws needs no reload of its own.
void CCaptionButton::OnDraw() {
  if (!m_pEngine) return;
  m_pImage = Fit(m_pImage, m_pszImagePath);
  m_pSelImage = Fit(m_pSelImage, m_pszSelImagePath);
  m_pDefImage = Fit(m_pDefImage, m_pszDefImagePath);
  m_pDefSelImage = Fit(m_pDefSelImage, m_pszDefSelImagePath);
  const int cx = m_nX + m_nWidth / 2 + m_nOffsetX, cy = m_nY + m_nHeight / 2 + m_nOffsetY;
  // With centre anchoring one point places both image and caption. The engine keeps this setting,
  // so it is put back to left and top at the end for whatever is drawn next.
  m_pEngine->SetAlignStyle(EAnchor_HCenter | EAnchor_VCenter);
  COrvoImage* image = GetShownImage(m_bFocus);
  if (image) m_pEngine->DrawTransImage(cx, cy, image, 0);
  if (m_pszCaption) UiDrawString(m_pEngine, cx, cy, GetPaletteColor(m_bFocus ? 38 : 37), m_pFont, m_pszCaption);
  m_pEngine->SetAlignStyle(EAnchor_Left | EAnchor_Top);
}

// Any action inside the button counts as handled, but an up without an earlier down changes
// nothing.
int CCaptionButton::OnPen(int action, int x, int y) {
  if (!HitTest(tagUiPoint{x, y})) return 0;
  if (action == EPenAction_Down) {
    m_bButtonPressed = 1;
    SetFocus(1);
  } else if (action == EPenAction_Up && m_bButtonPressed) {
    m_bButtonPressed = 0;
    OnKey(EUiKey_Select, EKeyAction_Release);
    SetFocus(0);
  }
  return EResult_Handled;
}

int CCaptionButton::OnTap(int, int) {
  NotifyEditDone();
  return EResult_Handled;
}
