// The reading view: opening picture, tap zones, dragging with its threshold and the snap on release,
// and the swipe to the right.
#include "reading_layout/reading_view.h"

#include <cstdlib>
#include <new>

#include "gfx/glintor.h"
#include "platform/screen_metrics.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Falls back to 3 pixels while the screen metrics hold no positive value.
int TextInset() {
  const int inset = g_screenMetrics.m_nLen3a;
  return inset > 0 ? inset : 3;
}

const char16_t* OpeningPictureName(int width, int height) {
  if ((width == 240 && height == 400) || (width == 480 && height == 720)) return u"\\openwait1.png";
  if (width == 480 && height == 800) return u"\\openwait2.png";
  return u"\\openwait.png";
}

}  // namespace

int CReadingView::DragThreshold() {
  const int threshold = g_screenMetrics.m_nLen5a;
  return threshold > 0 ? threshold : 5;
}

CReadingView* CReadingView::CreateReadingView(CAppFrame* frame) {
  CReadingView* view = new (std::nothrow) CReadingView();
  if (!view) return nullptr;
  view->Create(frame, 1);
  return view;
}

CReadingView::CReadingView()
    : m_pLayout(nullptr), m_pReaderPage(nullptr), m_nDragMax(0), m_nLastPenY(0), m_pOpeningImage(nullptr),
      m_nOpeningFrames(0), m_bOpening(0) {}

CReadingView::~CReadingView() {
  if (m_pLayout) DeleteWidgetObject(m_pLayout);
}

// Runs once, after the view has its frame, position and size; a second call returns at once and
// keeps the existing layout.
void CReadingView::CreateChildren(int fontSizeChoice) {
  if (m_pLayout || !m_pFrame) return;
  m_pLayout = CRichTextLayout::CreateRichTextLayout(m_pFrame, fontSizeChoice);
  if (!m_pLayout) return;
  int inset = TextInset();
  m_pLayout->SetPosition(m_nX + inset, m_nY);
  m_pLayout->SetSize(m_nWidth - inset, m_nHeight);
  // The first InitMetrics creates the scroll bar, and GetRightReserve needs its width. So the
  // layout is measured once with the small inset, then moved and measured again if the reserve is
  // larger.
  m_pLayout->InitMetrics();
  // The text keeps as much room on the left as the scroll bar and its spacing take on the right.
  if (m_pLayout->GetRightReserve() > inset && m_pLayout->GetRightReserve() < m_nWidth / 4) {
    // In a view 240 wide with a reserve of 11, 11 is below 60, so the layout starts 11 in and is
    // 229 wide. The text then gets 218 pixels, with 11 free on both sides.
    inset = m_pLayout->GetRightReserve();
    m_pLayout->SetPosition(m_nX + inset, m_nY);
    m_pLayout->SetSize(m_nWidth - inset, m_nHeight);
    m_pLayout->InitMetrics();
  }
  m_pLayout->SetVisible(1);
  m_pLayout->SetCanFocus(1);
  m_pOpeningImage = m_pFrame->LoadImage(OpeningPictureName(m_pFrame->GetScreenWidth(), m_pFrame->GetScreenHeight()));
  // The page may have been set before the layout existed; SetReaderPage covers the opposite order.
  if (m_pReaderPage) m_pLayout->SetViewListener(m_pReaderPage->GetImageSource());
}

void CReadingView::SetReaderPage(IReadingNavigator* page) {
  m_pReaderPage = page;
  if (m_pLayout) m_pLayout->SetViewListener(page ? page->GetImageSource() : nullptr);
}

void CReadingView::SetOpeningAnimation(int flag) {
  m_bOpening = flag ? 1 : 0;
  m_nOpeningFrames = 0;
}

int CReadingView::GoToPage(int index) { return m_pLayout ? m_pLayout->ShowPage(index) : 0; }

int CReadingView::GoToPosition(int position) {
  if (!m_pLayout) return 0;
  return position ? m_pLayout->GoToPosition(position) : m_pLayout->ShowPage(0);
}

int CReadingView::GetPageCount() const { return m_pLayout ? m_pLayout->GetPageCount() : 0; }

int CReadingView::SetFocus(int flag) {
  if (m_pLayout) m_pLayout->SetFocus(flag);
  return CWidget::SetFocus(flag);
}

void CReadingView::OnDraw() {
  if (m_pLayout) m_pLayout->Paint();
  if (!m_bOpening) return;
  if (m_pOpeningImage && m_pEngine && m_pFrame) {
    int x = (m_pFrame->GetScreenWidth() - m_pOpeningImage->Width()) / 2;
    int y = (m_pFrame->GetScreenHeight() - m_pOpeningImage->Height()) / 2;
    m_pEngine->DrawTransImage(x < 0 ? 0 : x, y < 0 ? 0 : y, m_pOpeningImage, 0);
  }
  // The test sees the count before the increment: at the 12th paint it is 11, above 10, and the
  // opening ends.
  if (m_nOpeningFrames++ > OPENING_PAINTS - 2) m_bOpening = 0;
  UiSetChanged(m_pEngine, 1);
}

int CReadingView::OnPenDown(int, int y) {
  m_nDragMax = 0;
  m_nLastPenY = y;
  return EResult_Handled;
}

int CReadingView::OnPenPressed(int x, int y) {
  if (!m_pLayout) return 0;
  // The bar has to be visible first, because the layout's OnPen passes the pen to a visible bar
  // only.
  m_pLayout->ShowScrollBar(1);
  return m_pLayout->OnPen(EPenAction_Down, x, y);
}

int CReadingView::OnPenMove(int, int y) {
  if (!m_pLayout) return 0;
  const int delta = m_nLastPenY - y;
  // Small moves leave m_nLastPenY alone, so they add up. With a threshold of 5, a pen going from
  // 100 to 97 does nothing, and on reaching 93 it drags by 7.
  if (std::abs(delta) <= DragThreshold()) return EResult_Handled;
  // A change of direction restarts the maximum. OnPenUp tests it against zero to learn whether a
  // drag took place.
  if ((m_nDragMax > 0 && delta < 0) || (m_nDragMax < 0 && delta > 0)) m_nDragMax = 0;
  if (std::abs(delta) > std::abs(m_nDragMax)) m_nDragMax = delta;
  m_pLayout->Drag(delta);
  m_nLastPenY = y;
  return EResult_Handled;
}

void CReadingView::LeaveReading() {
  CPageManager* manager = m_pFrame ? m_pFrame->GetPageManager() : nullptr;
  if (manager) manager->GoBack(0);
}

int CReadingView::OnPenUp(int x, int y) {
  if (!m_pLayout) return 0;
  if (m_nDragMax) {
    m_nDragMax = 0;
    // A delta of 0 asks the layout to snap the window to a whole line.
    m_pLayout->Drag(0);
  }
  m_pLayout->ShowScrollBar(0);
  const int dx = x - m_nPenDownX;
  const int dy = y - m_nPenDownY;
  // The swipe must be more than ten times as wide as it is high: 60 across and 5 down counts, 60
  // across and 6 down does not.
  if (dx > DragThreshold() && dx > 10 * std::abs(dy)) {
    if (!m_pReaderPage || m_pReaderPage->OfferLeavePrompt() == 1) LeaveReading();
  } else if (IsTap(x, y) && OnTap(x, y) != EResult_Handled) {
    OnPen(EPenAction_Up, x, y);
  }
  return EResult_Handled;
}

int CReadingView::OnTap(int x, int y) {
  if (!m_pLayout) return 0;
  m_pLayout->ShowScrollBar(0);
  return m_pLayout->OnPen(EPenAction_Up, x, y);
}

int CReadingView::OnPen(int action, int x, int y) {
  // While the opening picture shows, pen input is swallowed, and lifting the pen ends the opening
  // without turning a screen.
  if (m_bOpening) {
    if (action == EPenAction_Up) m_bOpening = 0;
    return EResult_Handled;
  }
  if (x < m_nX || y < m_nY || x >= GetRight() || y >= GetBottom()) return 0;
  if (action != EPenAction_Up || !m_pLayout) return 0;
  if (y < UpperZoneBottom()) {
    if (m_pLayout->PreviousScreen()) return 0;
    // PreviousScreen gave 0, so the window was already at the top. The part before is tried first,
    // and the chapter before if no part move started.
    if (m_pReaderPage && !m_pReaderPage->PreviousPart()) m_pReaderPage->PreviousChapter();
    return EResult_Handled;
  }
  if (m_pLayout->NextScreen()) return 0;
  if (m_pReaderPage && !m_pReaderPage->NextPart()) m_pReaderPage->NextChapter();
  return EResult_Handled;
}
