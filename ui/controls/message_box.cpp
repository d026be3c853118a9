// The dialog base and the shared message box: sizing by text width (compact or tall), layout of the
// text, icon and buttons, drawing, soft keys and pen, the 200 ms animation tick and the time-out.
#include "ui/controls/message_box.h"

#include <new>

#include "host/text.h"
#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/push_button.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"
#include "ui/framework/ui_metrics.h"

namespace {

// A missing picture measures 0 by 0, so the sizing and layout arithmetic below needs no null
// checks of its own.
int ImageW(const COrvoImage* image) { return image ? image->Width() : 0; }
int ImageH(const COrvoImage* image) { return image ? image->Height() : 0; }

// Layout uses this to send text with a carriage return or line feed to the text view. Null and
// empty text both give false.
bool HasLineBreak(const char16_t* text) {
  for (; text && *text; ++text)
    if (*text == u'\r' || *text == u'\n') return true;
  return false;
}

}  // namespace

// ---- CDialogBase ------------------------------------------------------------------------------------

CDialogBase::CDialogBase()
    : m_pText(nullptr), m_nTextCapacity(0), m_frames(5), m_nFrameIndex(0), m_nTextTag(0), m_bRelayout(0),
      m_pTimeoutTimer(nullptr), m_bTimed(0), m_pAnimTimer(nullptr), m_nStyle(EMsgStyle_TextOnly),
      m_pFont(nullptr), m_pTextView(nullptr), m_textPoint{0, 0}, m_iconPoint{0, 0} {}

// The box leaves the frame's modal list before anything is freed, so the frame is not left holding
// a pointer to a half-destroyed box. The font goes back to the cache instead of being deleted.
CDialogBase::~CDialogBase() {
  if (m_pFrame) m_pFrame->RemoveModal(this);
  delete[] m_pText;
  m_frames.RemoveAll();
  delete m_pTextView;
  ReleaseCachedFont(m_pFont);
  KillTimer(m_pTimeoutTimer);
  KillTimer(m_pAnimTimer);
}

// The pointer comes in by reference and ends up null, so a second call does nothing. The id has to
// be unregistered first, because it is read from the timer that is about to be deleted.
void CDialogBase::KillTimer(CTimer*& timer) {
  if (!timer) return;
  UnregisterTimerTarget(timer->GetId());
  timer->Stop();
  delete timer;
  timer = nullptr;
}

void CDialogBase::StartAnimation() {
  KillTimer(m_pAnimTimer);
  m_pAnimTimer = new (std::nothrow) CTimer();
  if (!m_pAnimTimer) return;
  m_pAnimTimer->Start(200, &CDialogBase::OnAnimationTick);
  // The timer callback is static and receives just an id, so this registration is how
  // OnAnimationTick finds its box again.
  RegisterTimerTarget(m_pAnimTimer->GetId(), this);
}

// A running time-out is restarted on the same timer object: the old id is unregistered, then the
// timer starts with the new period and its id is registered again. If no timer can be allocated,
// the box stays up without a time-out.
void CDialogBase::StartTimeout(int milliseconds) {
  if (m_pTimeoutTimer) {
    UnregisterTimerTarget(m_pTimeoutTimer->GetId());
    m_pTimeoutTimer->Stop();
  } else {
    m_pTimeoutTimer = new (std::nothrow) CTimer();
    if (!m_pTimeoutTimer) return;
  }
  m_pTimeoutTimer->Start(milliseconds, &CDialogBase::OnTimeout);
  RegisterTimerTarget(m_pTimeoutTimer->GetId(), this);
}

// Steps the index and wraps it: with eight frames, -1 becomes 0 and 7 goes back to 0, so one round
// takes 8 x 200 ms = 1.6 s. An empty frame list keeps the index at -1.
void CDialogBase::OnAnimationTick(UiWindow*, uint32_t, UiTimerId id, uint32_t) {
  CDialogBase* box = static_cast<CDialogBase*>(FindTimerTarget(id));
  if (!box) return;
  const int n = box->m_frames.m_nCount;
  if (n == 0) {
    box->m_nFrameIndex = -1;
    return;
  }
  if (++box->m_nFrameIndex >= n) box->m_nFrameIndex = 0;
}

void CDialogBase::OnTimeout(UiWindow*, uint32_t, UiTimerId id, uint32_t) {
  CDialogBase* box = static_cast<CDialogBase*>(FindTimerTarget(id));
  if (!box) return;
  KillTimer(box->m_pTimeoutTimer);
  box->m_bTimed = 0;
  // Listener and frame are copied to locals before HideMessage, because hiding may clear the box's
  // listener, as Dismiss does. The result would then reach nobody.
  IDialogListener* listener = box->Listener();
  CAppFrame* frame = box->m_pFrame;
  if (frame) frame->HideMessage();
  if (listener) listener->OnDialogResult(box, EDlg_TimedOut);
  if (frame) UiSendMessage(frame->GetWindow(), EUiMsg_Refresh, 0, 0);
}

// A listener that is also a widget is identified by its widget address. With multiple inheritance
// that address can differ from the address of its IDialogListener part, so a comparison against a
// widget pointer needs the converted one.
const void* ListenerOwnerOf(IDialogListener* listener) {
  if (!listener) return nullptr;
  if (CWidget* widget = dynamic_cast<CWidget*>(listener)) return widget;
  return listener;
}

// The box closes without reporting a result, since its listener no longer exists. Dismiss leaves
// the text view alone, so it is hidden here.
void CDialogBase::OnListenerGone() {
  Dismiss();
  if (m_pTextView) m_pTextView->SetVisible(0);
}

// The listener is dropped first and OnDialogResult is not called, unlike in CloseWith and
// OnTimeout.
void CDialogBase::Dismiss() {
  SetResultListener(nullptr);
  SetListenerOwner(nullptr);
  SetVisible(0);
  KillTimer(m_pTimeoutTimer);
  KillTimer(m_pAnimTimer);
  m_bTimed = 0;
}

// Visibility and the frame's modal list change together here, so code that shows or hides a dialog
// must go through this method and not set the flag directly.
int CDialogBase::SetVisible(int flag) {
  if (m_pFrame) {
    if (flag) m_pFrame->PushModal(this);
    else m_pFrame->RemoveModal(this);
  }
  return CWidget::SetVisible(flag);
}

// The capacity leaves out the terminator: 50 means 51 characters allocated, and a text of 60 gets
// a new buffer of 61. A null text leaves the buffer as it is.
void CDialogBase::StoreText(const char16_t* text) {
  if (!text) return;
  const int n = UiTextLength(text);
  if (n > m_nTextCapacity || !m_pText) {
    char16_t* buffer = new (std::nothrow) char16_t[n + 1]();
    if (!buffer) return;  // the box shows without its own text
    // The old buffer is freed after the new one exists, so a failed allocation keeps the previous
    // text valid.
    delete[] m_pText;
    m_pText = buffer;
    m_nTextCapacity = n;
  }
  for (int i = 0; i <= n; ++i) m_pText[i] = text[i];
}

// An empty own text is the signal that makes DrawBody paint the text view instead, so Layout calls
// this after handing a long text over.
void CDialogBase::ClearOwnText() {
  if (!m_pText) return;
  for (int i = 0; i <= m_nTextCapacity; ++i) m_pText[i] = 0;
}

// Hiding comes before the callback, so a listener may show the box again from OnDialogResult
// without having that undone. The pen handlers still read m_pFrame afterwards, so the listener
// must not delete the box inside the callback.
void CDialogBase::CloseWith(int result) {
  SetVisible(0);
  if (m_pTextView) m_pTextView->SetVisible(0);
  if (IDialogListener* listener = Listener()) listener->OnDialogResult(this, result);
}

// The converted strings belong to this method and are freed once Show returns. Show is virtual, so
// a message box still gets its own measuring and layout. Null arguments are passed on as null.
void CDialogBase::ShowNarrow(const char* title, const char* text) {
  char16_t* wideTitle = nullptr;
  char16_t* wideText = nullptr;
  int n = 0;
  if (title) PalAnsiToWide(title, -1, &wideTitle, &n);
  if (text) PalAnsiToWide(text, -1, &wideText, &n);
  Show(wideTitle, wideText);
  delete[] wideTitle;
  delete[] wideText;
}

void CDialogBase::Show(const char16_t* title, const char16_t* text) {
  KillTimer(m_pTimeoutTimer);
  SetVisible(0);
  // From -1 the first tick moves to frame 0; until then DrawBody shows frame 0 as well.
  m_nFrameIndex = -1;
  m_bTimed = 0;
  StoreText(text);
  SetTitle(title);
  if (m_nStyle != EMsgStyle_TextOnly) StartAnimation();
  SetVisible(1);
}

void CDialogBase::ShowTimed(const char16_t* title, const char16_t* text, int milliseconds) {
  SetVisible(0);
  m_bTimed = 1;
  m_nFrameIndex = -1;
  StoreText(text);
  SetTitle(title);
  SetVisible(1);
  // Zero marks the box as timed but starts no timer, so something else has to close it.
  if (milliseconds != 0) StartTimeout(milliseconds);
}

void CDialogBase::OnDraw() {
  if (!m_pEngine) return;
  COrvoImage* image = static_cast<COrvoImage*>(m_pImage);
  // The picture stands on the bottom edge of the screen, 2 pixels from the left.
  // CMessageBox::OnDraw bypasses this and calls CTitledBox::OnDraw directly.
  if (image && m_pFrame) m_pEngine->DrawTransImage(2, m_pFrame->GetScreenHeight() - ImageH(image), image, 60);
  CTitledBox::OnDraw();
}

void CDialogBase::DrawBody(int, int, int, int) {
  if (!m_pEngine) return;
  // Exactly one source is drawn: the own text as a single string at m_textPoint if it is not
  // empty, otherwise the text view.
  if (m_pText && m_pText[0]) UiDrawString(m_pEngine, m_textPoint.x, m_textPoint.y, GetPaletteColor(9), m_pFont, m_pText);
  else if (m_pTextView) m_pTextView->Paint();
  if (m_nStyle != EMsgStyle_TextOnly) {
    // The spinner keeps the frame timer running while the box is up.
    UiSetChanged(m_pEngine, 1);
    COrvoImage* frame = static_cast<COrvoImage*>(m_frames.GetAt(m_nFrameIndex < 0 ? 0 : m_nFrameIndex));
    if (frame) m_pEngine->DrawTransImage(m_iconPoint.x, m_iconPoint.y, frame, 0);
  }
}

// A soft key closes the box only if its label is set. The star key is swallowed, and whatever
// remains goes to the text view while that is visible.
int CDialogBase::OnKey(int key, int action) {
  if (!m_bVisible) return 0;
  if (action == m_nTriggerAction) {
    if (key == EUiKey_PageDown && m_pRightLabel) {
      CloseWith(EDlg_Right);
      return EResult_Handled;
    }
    if (key == EUiKey_PageUp && m_pLeftLabel) {
      CloseWith(EDlg_Left);
      return EResult_Handled;
    }
  }
  if (key == EUiKey_Star) return EResult_Handled;
  if (m_pTextView && m_pTextView->IsVisible()) return m_pTextView->OnKey(key, action);
  return 0;
}

int CDialogBase::OnPen(int action, int x, int y) {
  // The dialog base uses its two soft-key label rectangles as its buttons.
  tagUiRect left{}, right{};
  const int hasLeft = GetSoftKeyRect(&left, 0), hasRight = GetSoftKeyRect(&right, 2);
  const tagUiPoint p{x, y};
  if (action == EPenAction_Down) {
    if (hasLeft && PointInRect(0, p, left)) SetLeftPressed(1);
    if (hasRight && PointInRect(0, p, right)) SetRightPressed(1);
    return 0;
  }
  if (action == EPenAction_Up) {
    SetLeftPressed(0);
    SetRightPressed(0);
    // The release position decides, and -1 stands for neither label. The left rectangle is tested
    // first, so it would win an overlap.
    const int result = (hasLeft && PointInRect(0, p, left)) ? EDlg_Left : (hasRight && PointInRect(0, p, right)) ? EDlg_Right : -1;
    if (result < 0) return 0;
    CloseWith(result);
    if (m_pFrame) UiSendMessage(m_pFrame->GetWindow(), EUiMsg_Repaint, 0, 0);
    return EResult_Handled;
  }
  return 0;
}

// ---- CMessageBox ------------------------------------------------------------------------------------

CMessageBox::CMessageBox()
    : m_pCentre(nullptr), m_pTopCap(nullptr), m_pBottomCap(nullptr), m_pLeftButton(nullptr),
      m_pRightButton(nullptr), m_bCompact(1) {}

// The base destructor also leaves the modal list, but it runs after this body, when the buttons
// are already gone. Leaving here first keeps the frame from reaching deleted buttons.
CMessageBox::~CMessageBox() {
  if (m_pFrame) m_pFrame->RemoveModal(this);
  delete m_pLeftButton;
  delete m_pRightButton;
}

CMessageBox* CreateMessageBox(CAppFrame* frame) {
  CMessageBox* box = new (std::nothrow) CMessageBox();
  if (box) box->Init(frame);
  return box;
}

void CMessageBox::Init(CAppFrame* frame) {
  const auto& m = UiMetrics();
  CWidget::Create(frame, 0);
  m_nFrameIndex = 0;
  if (frame) {
    // The files count from 1 while the list counts from 0, so waiting1.png becomes frame 0, the
    // one whose size Layout uses for the icon.
    for (int i = 1; i <= FRAME_COUNT; ++i) {
      char16_t path[64];
      host::FormatUtf16(path, 64, u"\\waiting\\waiting%d.png", i);
      m_frames.Add(frame->LoadImage(path));
    }
    m_pImage = frame->LoadImage(u"\\loading.png");
    m_pTopCap = frame->LoadImage(u"\\messagetop.png");
    // The lower cap is the upper picture flipped at the same size, so the upper one must be loaded
    // first to supply the measurements.
    m_pBottomCap = frame->LoadImageEx(u"\\messagetop.png", EImage_Flip, ImageW(m_pTopCap), ImageH(m_pTopCap));
  }
  m_pLeftButton = CreatePushButton(frame, this, nullptr);
  if (m_pLeftButton) {
    m_pLeftButton->SetCaption(u"确定");
    m_pLeftButton->SetFocus(0);
  }
  m_pRightButton = CreatePushButton(frame, this, nullptr);
  if (m_pRightButton) {
    m_pRightButton->SetCaption(u"取消");
    m_pRightButton->SetFocus(0);
  }
  COrvoImage* background = GetBackground();
  if (frame) {
    SetPosition((frame->GetScreenWidth() - ImageW(background)) / 2, (frame->GetScreenHeight() - ImageH(background)) / 2);
    SetSize(ImageW(background), ImageH(background));
  }
  m_nStyle = EMsgStyle_TextOnly;
  m_pFont = GetCachedFont(m.m_nFontNormal, 0, 0, nullptr);
  m_pTextView = CTextView::Create(frame, 1);
  if (m_pTextView) {
    m_pTextView->SetViewListener(nullptr);
    m_pTextView->SetMargins(0, 0, 0, 0);
    m_pTextView->SetVisible(0);
    m_pTextView->SetAlignment(3);
    m_pTextView->SetLineGap(m.m_nLen3a);
  }
  delete[] m_pText;
  m_pText = new (std::nothrow) char16_t[INITIAL_TEXT_CAPACITY + 1]();
  // If the allocation fails, a capacity of 0 with a null pointer makes StoreText allocate on the
  // first text.
  m_nTextCapacity = m_pText ? INITIAL_TEXT_CAPACITY : 0;
  m_nTitleTextColor = 0x373737;
  m_nLabelColor = 41;
  m_nPressedLabelColor = 40;
}

// Style and labels must be set before showing, because sizing and layout read them to reserve room
// for the buttons and the icon. A timedMs of 0 takes the timed path but starts no timer.
void CMessageBox::ShowFor(IDialogListener* listener, int style, const char16_t* title, const char16_t* text,
                          const char16_t* left, const char16_t* right, int timedMs) {
  ResetState();
  SetResultListener(listener);
  SetListenerOwner(ListenerOwnerOf(listener));
  SetStyle(style);
  SetSoftKeyLabels(left, right);
  if (timedMs >= 0) ShowTimed(title, text, timedMs);
  else Show(title, text);
}

void CMessageBox::ShowForA(IDialogListener* listener, int style, const char* title, const char* text,
                           const char16_t* left, const char16_t* right) {
  ResetState();
  SetResultListener(listener);
  SetListenerOwner(ListenerOwnerOf(listener));
  SetStyle(style);
  SetSoftKeyLabels(left, right);
  ShowNarrow(title, text);
}

// Measuring waits for OnDraw, so several calls between two draws cost one layout and the last text
// wins.
void CMessageBox::SetText(const char16_t* text, int tag) {
  if (!m_bVisible || !text || !text[0]) return;
  StoreText(text);
  m_nTextTag = tag;
  m_bRelayout = 1;
}

void CMessageBox::SetTextColors(uint32_t colour) {
  if (m_pTextView) m_pTextView->SetFrameColors(0xFFFFFF, colour, colour, 0);
}

// SizeForText measures the argument, but Layout reads the stored copy and the new box size. Layout
// therefore has to follow both SizeForText and StoreText, and it runs before the box becomes
// visible.
void CMessageBox::Show(const char16_t* title, const char16_t* text) {
  SizeForText(text);
  KillTimer(m_pTimeoutTimer);
  m_nLabelColor = 41;
  m_nPressedLabelColor = 40;
  SetVisible(0);
  m_nFrameIndex = -1;
  m_bTimed = 0;
  StoreText(text);
  SetTitle(title);
  if (m_nStyle != EMsgStyle_TextOnly) StartAnimation();
  Layout();
  SetVisible(1);
}

void CMessageBox::ShowTimed(const char16_t* title, const char16_t* text, int milliseconds) {
  SizeForText(text);
  SetVisible(0);
  m_bTimed = 1;
  m_nFrameIndex = -1;
  StoreText(text);
  SetTitle(title);
  Layout();
  SetVisible(1);
  // The time-out starts last, so its period counts from when the box is already laid out and
  // visible.
  if (milliseconds != 0) StartTimeout(milliseconds);
}

// Picks the compact or tall form from the width of the text on one line, sizes and centres the
// box, then places the buttons inside it. Without a frame it stops after resetting the button
// focus.
void CMessageBox::SizeForText(const char16_t* text) {
  const auto& m = UiMetrics();
  SetLabelsHidden(1);
  if (m_pLeftButton) m_pLeftButton->SetFocus(0);
  if (m_pRightButton) m_pRightButton->SetFocus(0);
  if (!m_pFrame) return;
  const int sw = m_pFrame->GetScreenWidth(), sh = m_pFrame->GetScreenHeight();
  const int w = text ? UiTextWidth(m_pFont, text) : 0;
  COrvoImage* background = GetBackground();
  const bool tall = w > m.m_nLen30 + m.m_nLen100a;
  const int bw = tall ? m.m_nLen200 : ImageW(background), bh = tall ? m.m_nLen60 : ImageH(background);
  // This size is provisional: the tall branch needs it so that GetBodyRect yields the width for
  // wrapping the text.
  SetSize(bw, bh);
  SetPosition((sw - bw) / 2, (sh - bh) / 2);
  m_bCompact = 1;
  if (!tall) {
    m_pCentre = m_pFrame->LoadImageEx(u"\\messagecentre.png", EImage_Scale, ImageW(background), ImageH(background));
  } else {
    m_bCompact = 0;
    tagUiRect body;
    GetBodyRect(&body);
    int n = 0;
    if (CTextLayout* layout = CTextLayout::Create()) {
      layout->SetFont(m_pFont);
      layout->SetText(text);
      layout->SetWidth(body.right - body.left);
      n = layout->GetLineCount();
      delete layout;
    }
    // Line heights plus the gaps between them: three lines of height 20 with a gap of 5 would give
    // 3 x 20 + 2 x 5 = 70. Any label adds room for the buttons below.
    int h = n * UiFontHeight(m_pFont) + (n - 1) * m.m_nLen5a;
    if (HasLabel()) h += m.m_nLen8a + m.m_nLen40;
    if (m_pCentre && h < m.m_nLen60) m_pCentre = m_pFrame->LoadImage(u"\\messagecentre.png");
    else m_pCentre = m_pFrame->LoadImageEx(u"\\messagecentre.png", EImage_Scale, ImageW(m_pTopCap), h);
  }
  // The box takes the size of the picture actually obtained; with none, or an empty one, the
  // provisional size stays. The position is then computed again because the size may have changed.
  if (m_pCentre && ImageW(m_pCentre) > 0 && ImageH(m_pCentre) > 0) SetSize(ImageW(m_pCentre), ImageH(m_pCentre));
  m_nX = (sw - m_nWidth) / 2;
  m_nY = (sh - m_nHeight) >> 1;

  const tagUiRect b{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
  const int bW = b.right - b.left, bH = b.bottom - b.top;
  if (m_pLeftLabel && m_pRightLabel && m_pLeftButton && m_pRightButton) {
    int inset = (bW - m_pLeftButton->GetHeight() - m_pRightButton->GetHeight()) >> 3;
    if (static_cast<unsigned>(inset) < static_cast<unsigned>(m.m_nLen3a)) inset = m.m_nLen3a;
    m_pLeftButton->SetCaption(m_pLeftLabel);
    m_pRightButton->SetCaption(m_pRightLabel);
    m_pLeftButton->SetPosition(b.left + inset, b.top + bH - m_pLeftButton->GetHeight() - m.m_nLen3a);
    m_pRightButton->SetPosition(b.left + bW - m_pRightButton->GetWidth() - inset,
                                b.top + bH - m_pRightButton->GetHeight() - m.m_nLen3a);
  } else if (m_pLeftLabel || m_pRightLabel) {
    // A single button is centred whichever side its label is on: 60 wide in a box of 200, it
    // starts at 100 - 30 = 70. The side still selects the button object, and so the result OnPen
    // reports.
    CPushButton* button = m_pLeftLabel ? m_pLeftButton : m_pRightButton;
    if (button) {
      button->SetCaption(m_pLeftLabel ? m_pLeftLabel : m_pRightLabel);
      button->SetPosition(b.left + (bW >> 1) - (button->GetWidth() >> 1), b.top + bH - button->GetHeight() - m.m_nLen6);
    }
  }
}

// Text that fits on one line gets a drawing point and the view is hidden; longer text moves into
// the text view and the own buffer is emptied.
void CMessageBox::Layout() {
  const auto& m = UiMetrics();
  if (m_nStyle < 0) return;
  tagUiRect body;
  GetBodyRect(&body);
  const int labels = HasLabel();
  body.top -= labels ? m.m_nLen10b : m.m_nLen30;
  const int W = body.right - body.left, H = body.bottom - body.top;
  COrvoImage* first = static_cast<COrvoImage*>(m_frames.GetAt(0));
  const int iw = ImageW(first), ih = ImageH(first);
  const char16_t* text = m_pText ? m_pText : u"";
  // Text with a line break counts as one wider than the body, say 181 for 180, so it fails the
  // one-line test and goes to the view, which can wrap it.
  const int tw = HasLineBreak(text) ? W + 1 : UiTextWidth(m_pFont, text);
  const int fh = UiFontHeight(m_pFont);
  const int lift = labels ? m.m_nLen10b : 0;
  if (m_nStyle == EMsgStyle_TextOnly) {
    if (tw <= W) {
      m_textPoint = tagUiPoint{body.left + (W - tw) / 2, body.top + (H - fh) / 2 - lift};
      if (m_pTextView) m_pTextView->SetVisible(0);
      return;
    }
    if (!m_pTextView) return;
    if (labels) {
      // The view starts higher and grows by the same amount, so its bottom edge stays clear of the
      // buttons.
      m_pTextView->SetPosition(body.left, body.top - m.m_nLen20a);
      m_pTextView->SetSize(W, H + m.m_nLen20a);
    } else {
      m_pTextView->SetPosition(body.left, body.top);
      m_pTextView->SetSize(W, H);
    }
    m_pTextView->SetText(text, m_pFont, GetPaletteColor(9), 0);
    m_pTextView->SetVisible(1);
    // This must come after SetText, because text points into the buffer being cleared.
    ClearOwnText();
    return;
  }
  if (tw + iw <= W) {
    // Icon, gap and text are centred as one group: for W 200, gap 10, text 100 and icon 30 the
    // icon starts at 30 and the text at 70, leaving 30 on the right.
    const int ix = body.left + (W - m.m_nLen10a - tw - iw) / 2;
    m_iconPoint = tagUiPoint{ix, body.top + (H - ih) / 2 - lift};
    m_textPoint = tagUiPoint{ix + m.m_nLen10a + iw, body.top + (H - fh) / 2 - lift};
    if (m_pTextView) m_pTextView->SetVisible(0);
    return;
  }
  if (!m_pTextView) return;
  m_pTextView->SetPosition(body.left + iw, body.top);
  m_pTextView->SetSize(W - iw, H);
  m_pTextView->SetText(text, m_pFont, 0xFFFFFF, 0);
  m_pTextView->SetVisible(1);
  ClearOwnText();
  // The icon is centred against the wrapped block, so the line count is read after SetText: three
  // lines of 20 and an icon of 32 give an offset of (60 - 32) / 2 = 14.
  m_iconPoint = tagUiPoint{body.left, body.top + (m_pTextView->GetLineCount() * fh - ih) / 2};
}

void CMessageBox::OnDraw() {
  if (!m_pEngine || !m_pFrame) return;
  // A text change is applied before any drawing, since SizeForText can switch between compact and
  // tall and replace the centre picture used below.
  if (m_pText && m_pText[0] && m_bRelayout) {
    SizeForText(m_pText);
    Layout();
    m_bRelayout = 0;
  }
  const int sw = m_pFrame->GetScreenWidth(), sh = m_pFrame->GetScreenHeight();
  const int len10b = UiMetrics().m_nLen10b;
  if (m_bCompact) {
    COrvoImage* background = GetBackground();
    if (background)
      m_pEngine->DrawTransImage((sw - ImageW(background)) >> 1, (sh - ImageH(background)) >> 1, background, 0);
  } else if (m_pCentre) {
    // The tall box: the centre picture stretched to the text, the top cap above it and the same cap
    // turned upside down below it.
    const int cx = (sw - ImageW(m_pCentre)) >> 1, cy = (sh - ImageH(m_pCentre)) >> 1;
    m_pEngine->DrawTransImage(cx, cy, m_pCentre, 0);
    // Both caps reach len10b beyond the centre picture. With the centre at 100 and 80 high, len10b
    // 10 and caps 20 high, the top cap starts at 90 and the bottom one at 170, ending at 190.
    if (m_pTopCap) m_pEngine->DrawTransImage(cx, cy - len10b, m_pTopCap, 0);
    if (m_pBottomCap)
      m_pEngine->DrawTransImage(cx, cy + ImageH(m_pCentre) + len10b - ImageH(m_pBottomCap), m_pBottomCap, 0);
  }
  CTitledBox::OnDraw();
  // The buttons are painted last so they lie over the box pictures, and only where a label is set.
  if (m_pLeftLabel && m_pLeftButton) m_pLeftButton->OnDraw();
  if (m_pRightLabel && m_pRightButton) m_pRightButton->OnDraw();
}

int CMessageBox::OnPen(int action, int x, int y) {
  const tagUiPoint p{x, y};
  if (action == EPenAction_Down) {
    // The button handles the pen before its label is checked, but only a labelled button counts as
    // pressed and takes the focus from the other.
    if (m_pLeftButton && m_pLeftButton->OnPen(action, x, y) && m_pLeftLabel) {
      if (m_pRightButton) m_pRightButton->SetFocus(0);
      SetLeftPressed(1);
    }
    if (m_pRightButton && m_pRightButton->OnPen(action, x, y) && m_pRightLabel) {
      if (m_pLeftButton) m_pLeftButton->SetFocus(0);
      SetRightPressed(1);
    }
    if (m_pTextView && m_pTextView->IsVisible()) m_pTextView->OnPen(action, x, y);
    return 0;
  }
  if (action == EPenAction_Up) {
    if (m_pLeftLabel && m_pLeftButton) m_pLeftButton->SetFocus(0);
    if (m_pRightLabel && m_pRightButton) m_pRightButton->SetFocus(0);
    // A release closes the box only on the button the pen went down on.
    CPushButton* buttons[2] = {m_pLeftButton, m_pRightButton};
    const char16_t* labels[2] = {m_pLeftLabel, m_pRightLabel};
    // Index 0 is the left button and 1 the right, matching the labels array. An unlabelled button
    // cannot close the box, even when it accepts the release.
    for (int i = 0; i < 2; ++i) {
      CPushButton* b = buttons[i];
      if (!b || !b->HitTest(p)) continue;
      if (b->OnPen(action, x, y) && labels[i]) {
        if (i == 0) SetLeftPressed(0);
        else SetRightPressed(0);
        CloseWith(i == 0 ? EDlg_Left : EDlg_Right);
        UiSendMessage(m_pFrame ? m_pFrame->GetWindow() : nullptr, EUiMsg_Repaint, 0, 0);
        return EResult_Handled;
      }
    }
    if (m_pTextView && m_pTextView->IsVisible()) m_pTextView->OnPen(action, x, y);
    return 0;
  }
  // Other pen actions, such as moves, matter only to a visible text view.
  if (m_pTextView && m_pTextView->IsVisible()) m_pTextView->OnPen(action, x, y);
  return 0;
}
