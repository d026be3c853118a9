// The personal pages' shared row helpers.
#include "pages/personal/personal_widgets.h"

#include <climits>
#include <new>

#include "gfx/glintor.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/app_services.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/ui_metrics.h"

// Builds and measures the small parts that rows are made of, and turns numbers into text and back.
// Make returns null when memory runs out, and its button keeps its size until FitCaption is called
// with the caption already set. The message helpers pass their calls on to the frame or the shared
// box, and PersonalPageAvailable uses the timed one to report a missing page.
CStretchButton* CStretchButton::Make(CAppFrame* frame, IWidgetListener* listener, const char16_t* normal,
                                     const char16_t* selected, const char16_t* caption) {
  CStretchButton* button = new (std::nothrow) CStretchButton();
  if (!button) return nullptr;
  button->Init(frame, nullptr);
  button->SetListener(listener);
  button->SetImages(normal, selected);
  button->SetCaption(caption);
  return button;
}

void CStretchButton::FitCaption(int margin) {
  // The button only ever grows: a caption 60 wide with margin 10 needs 80, so a button of 70 is
  // widened and one of 90 is left alone.
  const int w = UiTextWidth(m_pFont, m_pszCaption) + 2 * margin;
  if (w <= m_nWidth || !m_pFrame) return;
  // A button without a height yet takes that of its normal picture, so the images are not scaled
  // to height 0.
  const int h = m_nHeight > 0 ? m_nHeight : ImageHeight(m_pImage);
  if (m_pImage) m_pImage = m_pFrame->GetImageVariant(m_pImage, EImage_Scale, w, h);
  if (m_pSelImage) m_pSelImage = m_pFrame->GetImageVariant(m_pSelImage, EImage_Scale, w, h);
  SetSize(w, h);
}

CTextLabel* MakeRowLabel(CAppFrame* frame, const char16_t* text, int width, int fontSize, int colour, int focusable) {
  // A width or height of 0 is replaced here, while fontSize itself is passed on unchanged.
  CTextLabel* label = CreateTextLabel(frame, nullptr, 0, 0, width > 0 ? width : 1, fontSize > 0 ? fontSize : 16,
                                      text ? text : u"", nullptr, nullptr, fontSize, 0, 0, 0);
  if (!label) return nullptr;
  label->SetCanFocus(focusable);
  label->SetHiTextColorIndex(colour);
  label->SetNormalColorIndex(colour);
  return label;
}

CMultiLineLabel* MakeWrappedLabel(CAppFrame* frame, const char16_t* text, int width, int fontSize) {
  return CreateMultiLineLabel(frame, nullptr, 0, 0, width > 0 ? width : 1, fontSize > 0 ? fontSize : 16,
                              text ? text : u"", fontSize, 0, 0);
}

void DrawWidgetAt(void* widget, int x, int y) {
  // The cast from void* is right only if the caller passed a CWidget pointer; a pointer to another
  // base of the same object would be misread.
  CWidget* w = static_cast<CWidget*>(widget);
  if (!w) return;
  w->SetPosition(x, y);
  if (w->IsVisible()) w->OnDraw();
}

int ImageWidth(const COrvoImage* image) { return image ? image->Width() : 0; }
int ImageHeight(const COrvoImage* image) { return image ? image->Height() : 0; }

void PersonalAsk(CAppFrame* frame, IDialogListener* listener, const char16_t* title, const char16_t* text,
                 const char16_t* left, const char16_t* right) {
  if (frame) frame->ShowMessageExW(listener, title, text, left, right);
}

void PersonalTimed(CAppFrame* frame, IDialogListener* listener, const char16_t* text, int milliseconds,
                   const char16_t* right) {
  UiShowTimedMessage(frame, listener, nullptr, text, nullptr, right, milliseconds);
}

int PersonalPageAvailable(CAppFrame* frame, int pageId) {
  CPageManager* manager = frame ? frame->GetPageManager() : nullptr;
  if (manager && manager->CanCreatePage(pageId)) return 1;
  PersonalTimed(frame, nullptr, u"不支持的操作", 3000);
  return 0;
}

std::u16string DecimalText(long long value) {
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

std::u16string YuanText(int fen) {
  // Widened first, because the lowest int has no positive counterpart in int.
  long long v = fen;
  bool negative = v < 0;
  if (negative) v = -v;
  std::u16string out = negative ? u"-" : u"";
  out += DecimalText(v / 100);
  out += u'.';
  // The two digits are written one by one to keep leading zeros: -5 gives "-", "0", ".", "0", "5".
  out += static_cast<char16_t>(u'0' + (v % 100) / 10);
  out += static_cast<char16_t>(u'0' + v % 10);
  return out;
}

int TextToInt(const char16_t* text) {
  if (!text) return 0;
  const char16_t* p = text;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  long long v = 0;
  while (*p >= u'0' && *p <= u'9') {
    v = v * 10 + (*p++ - u'0');
    // Clamping at each digit keeps v far from overflow however long the text is. A negative text
    // therefore ends at -INT_MAX at the lowest.
    if (v > INT_MAX) {
      v = INT_MAX;
      break;
    }
  }
  return static_cast<int>(negative ? -v : v);
}
