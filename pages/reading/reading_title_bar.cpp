// The reading title bar: captions, clock and the menu.
#include "pages/reading/reading_title_bar.h"

#include <algorithm>

#include "gfx/orvo_gfx_engine.h"

#include <cstdio>
#include <new>

#include "gfx/glintor.h"
#include "platform/pal.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/icon_button_grid.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

namespace {

// The right and bottom edges are excluded, so the two captions, which share an edge, can't both
// claim a point: with an edge at 100, x 99 is in the first and x 100 in the second.
int InRect(int x, int y, const tagUiRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

CReadingTitleBar* CreateReadingTitleBar(CAppFrame* frame, const char16_t* element) {
  CReadingTitleBar* bar = new (std::nothrow) CReadingTitleBar();
  if (!bar) return nullptr;
  // The skin comes before Init, which reads the height and y and keeps a font that is already set.
  bar->CreateFromSkin(frame, element, 0);
  bar->Init();
  return bar;
}

CReadingTitleBar::CReadingTitleBar()
    : m_pButtonUp(nullptr), m_pButtonDown(nullptr), m_bButtonPressed(0), m_pMenu(nullptr), m_bMenuOpen(0),
      m_captionRects{}, m_nCaptionFocus(-1) {}

// The grid is the one thing deleted here; the two button pictures came from the frame's LoadImage
// and are left alone.
CReadingTitleBar::~CReadingTitleBar() {
  if (m_pMenu) DeleteWidgetObject(m_pMenu);
}

void CReadingTitleBar::Init() {
  const int screen = m_pFrame ? m_pFrame->GetScreenWidth() : UiMetrics().m_nScreenWidth;
  int height = m_nHeight;
  // The height falls back from the skin's to the metrics' and at last to 30, so the strip that
  // opens the menu can't be empty.
  if (height < 1) height = UiMetrics().m_nLen20a + UiMetrics().m_nLen10a;
  if (height < 1) height = 30;
  SetPosition(0, m_nY);
  SetSize(screen, height);
  if (!m_pFont) m_pFont = GetCachedFont(UiMetrics().m_nFontNormal, 0, 0, nullptr);
  if (m_pFrame) {
    m_pButtonUp = m_pFrame->LoadImage(u"\\readbookinfo\\readtop1.png");
    m_pButtonDown = m_pFrame->LoadImage(u"\\readbookinfo\\readtop2.png");
  }
  if (!m_pMenu && m_pFrame) {
    // The bar shows, hides and feeds the grid itself: it is no popup of the page.
    m_pMenu = CIconButtonGrid::Create(m_pFrame);
    if (m_pMenu) {
      m_pMenu->SetPopup(0);
      m_pMenu->SetHeaderImage(nullptr);
      m_pMenu->SetListener(this);
      m_pMenu->SetPosition(m_nX, m_nY + m_nHeight);
      // The qualified call runs the base class's version, past any override in the grid; OpenMenu
      // and CloseMenu use the ordinary virtual call.
      m_pMenu->CWidget::SetVisible(0);
    }
  }
  SetCanFocus(1);
  PlaceCaptions();
}

// Recomputes both caption rectangles from the bar's place, width, font and texts, so it must run
// again after any of these change.
void CReadingTitleBar::PlaceCaptions() {
  const int third = m_nWidth / 3;
  // The captions share the left two thirds (the clock keeps the right one): the first takes more than
  // its third when its text needs it and the second still fits whole.
  int firstWidth = third;
  // With a width of 240, a third is 80. A first text of 90 and a pad of 5 want 100; a second text
  // of 50 needs 55 of the 160 shared, leaving 105, so the first gets 100. If the second needs 75
  // the first gets 85, and if it needs more than 80 the first stays at 80.
  if (m_pFont && !m_captions[0].empty()) {
    const int pad = UiMetrics().m_nLen5a;
    const int want = UiTextWidth(m_pFont, m_captions[0].c_str()) + 2 * pad;
    const int second = m_captions[1].empty() ? 0 : UiTextWidth(m_pFont, m_captions[1].c_str()) + pad;
    if (want > third) firstWidth = std::max(third, std::min(want, 2 * third - second));
  }
  m_captionRects[0] = tagUiRect{m_nX, m_nY, m_nX + firstWidth, m_nY + m_nHeight};
  m_captionRects[1] = tagUiRect{m_nX + firstWidth, m_nY, m_nX + 2 * third, m_nY + m_nHeight};
}

void CReadingTitleBar::SetCaptions(const char16_t* first, const char16_t* second) {
  const int screen = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  // The width is taken from the screen again before PlaceCaptions divides it, so captions set
  // after a change of screen size are placed for the new one.
  SetSize(screen, m_nHeight);
  const char16_t* texts[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    // Null and empty differ: null keeps the old caption, while an empty text leaves just "<<",
    // which still counts as a caption that can be tapped.
    if (!texts[i]) continue;
    std::u16string caption = u"<<";
    // The limit counts the text's own UTF-16 units, so with the "<<" a caption holds at most 49.
    for (int n = 0; n < CAPTION_CHARS && texts[i][n]; ++n) caption += texts[i][n];
    m_captions[i] = caption;
  }
  PlaceCaptions();
}

void CReadingTitleBar::SetReadingCaptions(const char16_t* below, const char16_t* store) {
  SetCaptions(below && below[0] ? below : u"返回", store);
  // Signed off there is no way to the store: its caption goes.
  if (!store) {
    // SetCaptions keeps a caption on null, so it has to be cleared here. The captions are then
    // placed a second time, since the first placing still left room for the old text.
    m_captions[1].clear();
    if (m_nCaptionFocus == 1) m_nCaptionFocus = -1;
    PlaceCaptions();
  }
}

void CReadingTitleBar::AddMenuItem(const char16_t* caption, const char16_t* image, int command) {
  if (m_pMenu) m_pMenu->AddItem(caption, image, command);
}

void CReadingTitleBar::SetMenuItem(int command, const char16_t* caption, const char16_t* image) {
  if (m_pMenu) m_pMenu->SelectItem(caption, image, command);
}

int CReadingTitleBar::GetMenuItemCount() const { return m_pMenu ? m_pMenu->GetItemCount() : 0; }

const char16_t* CReadingTitleBar::GetMenuItemCaption(int index) const {
  CIconButton* button = m_pMenu ? m_pMenu->Button(index) : nullptr;
  return button ? button->GetIconCaption() : nullptr;
}

int CReadingTitleBar::GetMenuItemCommand(int index) const { return m_pMenu ? m_pMenu->CommandId(index) : -1; }

void CReadingTitleBar::ClearMenu() {
  if (m_pMenu) m_pMenu->RemoveAllItems();
}

int CReadingTitleBar::IsMenuVisible() const { return m_pMenu && m_pMenu->IsVisible() ? 1 : 0; }

// OpenMenu runs this on every opening, so buttons added while the menu was closed get their places
// and the handle, measured from the grid's bottom, lands in the right spot.
void CReadingTitleBar::LayoutMenu() {
  if (!m_pMenu) return;
  // The grid takes the screen's width and as many rows of three as its buttons need; an empty one
  // takes no room, so the handle of an open empty menu stays under the bar.
  m_pMenu->SetPosition(m_nX, m_nY + m_nHeight);
  if (m_pMenu->GetItemCount() == 0) m_pMenu->SetSize(m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth, 0);
  m_pMenu->Layout();
}

// Closed, the handle is the bar's own strip across the screen. Open, it hangs at the grid's lower
// edge, overlapping it a little: with a bar height of 30, a grid ending at 150 and m_nLen5a of 5,
// it runs from 145 to 175. It is worked out on each call, so drawing and hit tests agree.
tagUiRect CReadingTitleBar::GetHandleRect() const {
  const int screen = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
  int top = m_nY;
  if (m_bMenuOpen && m_pMenu) top = m_pMenu->GetBottom() - UiMetrics().m_nLen5a;
  if (top < m_nY) top = m_nY;
  return tagUiRect{0, top, screen, top + m_nHeight};
}

void CReadingTitleBar::OpenMenu() {
  if (m_bMenuOpen) return;
  LayoutMenu();
  m_bMenuOpen = 1;
  m_bButtonPressed = 0;
  m_nCaptionFocus = -1;
  if (m_pMenu) m_pMenu->SetVisible(1);
  Redraw();
}

// Unlike OpenMenu this has no early return: called on a closed bar it still resets the pressed and
// focus states and redraws.
void CReadingTitleBar::CloseMenu() {
  m_bMenuOpen = 0;
  m_bButtonPressed = 0;
  m_nCaptionFocus = -1;
  if (m_pMenu) {
    m_pMenu->SetFocus(0);
    m_pMenu->SetVisible(0);
  }
  Redraw();
}

// The bar passes itself as sender, by which CTitleTabPage::OnCommandEvent tells a title command
// from a page bar event. With no listener the command is dropped.
void CReadingTitleBar::Send(int command) {
  if (!m_pCmdListener) return;
  tagCommandEvent event{};
  event.value = command;
  m_pCmdListener->OnCommandEvent(this, event);
}

int CReadingTitleBar::OnMenuSelect(CWidget*, int command) {
  // The menu closes before the command goes out, so a listener that changes pages or rebuilds the
  // menu finds the bar already closed.
  CloseMenu();
  Send(command);
  return 0;
}

// While the menu is open, each pen event that passes the first test is answered as handled,
// wherever it falls. While it is closed, the strip takes events and the rest go back as 0 for
// others to use.
int CReadingTitleBar::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  if (m_bMenuOpen) {
    // Captions are tested before the grid and the closing rule. An empty one is skipped, so a tap
    // on its place is treated as a tap elsewhere and closes the menu.
    for (int i = 0; i < 2; ++i) {
      if (m_captions[i].empty() || !InRect(x, y, m_captionRects[i])) continue;
      if (action == EPenAction_Up && m_pCmdListener) {
        CloseMenu();
        Send(i == 0 ? CMD_FIRST_CAPTION : CMD_SECOND_CAPTION);
      } else {
        m_nCaptionFocus = i;
      }
      return EResult_Handled;
    }
    // The grid has the event first: a tap on one of its buttons closes the menu and sends the
    // button's command. Any other pen-up closes the menu.
    const bool onMenu = m_pMenu && m_pMenu->IsVisible() && m_pMenu->HitTest(tagUiPoint{x, y});
    // This may come back through OnMenuSelect, which closes the menu; that is why m_bMenuOpen is
    // tested again on the pen-up below.
    if (onMenu) m_pMenu->OnPenEvent(action, x, y);
    if (action == EPenAction_Down) {
      if (InRect(x, y, GetHandleRect())) m_bButtonPressed = 1;
    } else if (action == EPenAction_Up && m_bMenuOpen) {
      CloseMenu();
    }
    return EResult_Handled;
  }
  const tagUiRect handle = GetHandleRect();
  if (InRect(x, y, handle)) {
    if (action == EPenAction_Down) m_bButtonPressed = 1;
    if (action == EPenAction_Up) OpenMenu();
    return EResult_Handled;
  }
  // The first event off the strip after a press on it cancels the press and is swallowed; the next
  // one returns 0.
  if (m_bButtonPressed) {
    m_bButtonPressed = 0;
    return EResult_Handled;
  }
  return 0;
}

void CReadingTitleBar::OnDraw() {
  if (!m_pEngine) return;
  if (m_bMenuOpen) {
    // The picture is repeated across the bar in steps of its width; a width of 0 would never end
    // the loop, hence the test.
    if (m_pNormalImage && m_pNormalImage->Width() > 0) {
      for (int x = m_nX; x < m_nX + m_nWidth; x += m_pNormalImage->Width())
        m_pEngine->DrawTransImage(x, m_nY, m_pNormalImage, 0);
    } else {
      m_pEngine->DrawFillRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(15));
      m_pEngine->DrawFillRect(m_nX, m_nY + m_nHeight - 1, m_nX + m_nWidth, m_nY + m_nHeight, GetPaletteColor(0));
    }
    const int fh = UiFontHeight(m_pFont);
    for (int i = 0; i < 2; ++i) {
      if (m_captions[i].empty()) continue;
      const tagUiRect& r = m_captionRects[i];
      const int colour = m_nCaptionFocus == i ? m_nTextHiColor : (i == 0 ? m_nTextColor : 36);
      // These insets match the widths PlaceCaptions allows: a pad on both sides of the first
      // caption, and one on the right of the second. A first text of 90 in a rectangle of 100 with
      // a pad of 5 has a room of exactly 90 and is drawn whole.
      const int x = r.left + (i == 0 ? UiMetrics().m_nLen5a : 0);
      // A caption wider than its third is shortened with "..." rather than run into the next one.
      const int room = r.right - x - UiMetrics().m_nLen5a;
      const char16_t* shown = m_captions[i].c_str();
      if (room > 0 && UiTextWidth(m_pFont, shown) > room) {
        // On a null answer the full text is drawn instead.
        const char16_t* cut = COrvoGfxEngine::EllipsisString(shown, -1, m_pFont, room);
        if (cut) shown = cut;
      }
      UiDrawString(m_pEngine, x, r.top + (r.bottom - r.top - fh) / 2, GetPaletteColor(colour), m_pFont, shown);
    }
    PalSystemTime now{};
    PalGetCurrentTime(&now);
    char16_t clock[8];
    char text[8];
    // The remainders keep each number to two digits, so the text is five characters and its end
    // mark, such as "09:05". The loop copies six units to bring the end mark along.
    std::snprintf(text, sizeof text, "%02d:%02d", now.wHour % 100, now.wMinute % 100);
    for (int i = 0; i < 6; ++i) clock[i] = static_cast<char16_t>(text[i]);
    const int screen = m_pFrame ? m_pFrame->GetScreenWidth() : m_nWidth;
    UiDrawString(m_pEngine, screen - UiMetrics().m_nLen5a - UiTextWidth(m_pFont, clock),
                 m_nY + (m_nHeight - fh) / 2, GetPaletteColor(48), m_pFont, clock);
    // The bar paints the grid itself, after its own background and captions.
    if (m_pMenu && m_pMenu->GetItemCount() > 0) m_pMenu->Paint();
  }
  // The pressed picture serves while the strip is held or the menu is open; if it failed to load,
  // the normal one stands in. An open menu without buttons shows no handle picture.
  COrvoImage* button = (m_bButtonPressed || m_bMenuOpen) && m_pButtonDown ? m_pButtonDown : m_pButtonUp;
  if (button && (!m_bMenuOpen || GetMenuItemCount() > 0)) {
    const tagUiRect handle = GetHandleRect();
    m_pEngine->DrawTransImage(m_nX, m_bMenuOpen ? handle.top : m_nY, button, 0);
  }
}
