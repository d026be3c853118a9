// The command bar: skin reading, soft keys by tap and by key, the command menu above the bar, and the
// middle area's message ticker with the clock between passes.
#include "ui/controls/command_bar.h"

#include <new>

#include "gfx/glintor.h"
#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/controls/control_support.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/ui_metrics.h"

// Draws two soft keys around a message ticker and turns taps and page keys into command events for
// one listener. An open menu gets each key and pen action first; what it leaves goes to the bar's
// own routing, and taps and page keys end in LeftKey or RightKey, which show or hide the menu or
// call Send. The ticker has no timer of its own: OnDraw counts m_nTicks down once per draw and
// steps m_nMessage through the queue, where an index at or past the count stands for the clock.
// The owner sets m_pCommandListener after creation and calls CreateCommandMenu before filling the
// menu.
CCommandBar::CCommandBar()
    : m_bClock(1), m_pCommandListener(nullptr), m_pMenu(nullptr), m_bMenuMade(0), m_pFont(nullptr),
      m_szLeftTitle{}, m_szRightTitle{}, m_szMessage{}, m_nMessageWidth(0), m_nTicks(MESSAGE_TICKS), m_bNoLeft(0),
      m_bNoRight(0), m_bRightPressed(0), m_bLeftPressed(0), m_nKeyWidth(UiMetrics().m_nLen50b), m_nMessage(0),
      m_pBkImage(nullptr), m_nTextColor(0), m_nLastMiddle(0), m_szClock{}, m_szDrawn{} {
  UiInitPtrArray(m_messages, 5);
}

CCommandBar::~CCommandBar() {
  // The menu is cut off from the bar before it goes, so that hiding or closing it can't call back
  // into an owner that is being destroyed.
  if (m_bMenuMade && m_pMenu) {
    m_pMenu->SetOwner(nullptr);
    DeleteWidgetObject(m_pMenu);
  }
  m_pMenu = nullptr;
  // The array holds untyped pointers, so each text is cast back to the type UiCopyText allocated
  // before delete[]; FreeData comes after, once the pointers are no longer needed.
  for (int i = 0; i < m_messages.m_nCount; ++i) delete[] static_cast<char16_t*>(m_messages.m_ppData[i]);
  m_messages.FreeData();
  if (m_pFont) ReleaseCachedFont(m_pFont);
}

CCommandBar* CreateCommandBar(CAppFrame* frame, const char16_t* element) {
  CCommandBar* bar = new (std::nothrow) CCommandBar();
  if (!bar) return nullptr;
  bar->CreateFromSkin(frame, element, 1);
  // The font reference is taken after the skin has been applied, so m_pFont is still null while
  // ApplySkin runs. The destructor gives the reference back.
  bar->m_pFont = GetCachedFont(UiMetrics().m_nFontMedium, 0, 0, nullptr);
  bar->SetCanFocus(1);
  bar->m_bLeftPressed = 0;
  bar->m_bRightPressed = 0;
  return bar;
}

// ---- Titles and skin --------------------------------------------------------------------------------

void CCommandBar::CopyTitle(char16_t* out, const char16_t* text) {
  // Titles keep at most 7 characters, whoever sets them (skins included).
  for (int i = 0; i < TITLE_CAPACITY; ++i) out[i] = 0;
  // The loop stops at index 6, so slot 7 keeps the zero written above and the title is terminated
  // at any length. A null text leaves the title empty.
  for (int i = 0; text && i < TITLE_CAPACITY - 1 && text[i]; ++i) out[i] = text[i];
}

void CCommandBar::SetLeftTitle(const char16_t* text) {
  CopyTitle(m_szLeftTitle, text);
  m_bNoLeft = m_szLeftTitle[0] ? 0 : 1;
}

void CCommandBar::SetRightTitle(const char16_t* text) {
  CopyTitle(m_szRightTitle, text);
  m_bNoRight = m_szRightTitle[0] ? 0 : 1;
}

void CCommandBar::SetTitles(const char16_t* left, const char16_t* right) {
  SetLeftTitle(left);
  SetRightTitle(right);
}

// Nothing is read when the base class refuses the skin. A key missing from the skin leaves the
// image and the text colour as they were, while the titles fall back to defaults.
int CCommandBar::ApplySkin(const char16_t* name, intptr_t value) {
  if (!CWidget::ApplySkin(name, value)) return 0;
  CSkinBase* skin = m_pFrame->GetSkin();
  char16_t text[SKIN_TEXT_MAX];
  if (skin->GetString(u"BkImg", text, SKIN_TEXT_MAX) && text[0]) m_pBkImage = m_pFrame->LoadImage(text);
  // Three cases: no key gives the default title, the literal text NULL gives no title, and other
  // text is used as it stands. An empty title makes the key absent, which LeftKey, OnPageDownKey
  // and OnTap test.
  if (!skin->GetString(u"LTitle", text, SKIN_TEXT_MAX)) SetLeftTitle(u"菜单");
  else if (WcsCmp(text, u"NULL") == 0) SetLeftTitle(nullptr);
  else SetLeftTitle(text);
  if (!skin->GetString(u"RTitle", text, SKIN_TEXT_MAX)) SetRightTitle(u"返回");
  else if (WcsCmp(text, u"NULL") == 0) SetRightTitle(nullptr);
  else SetRightTitle(text);
  uint32_t colour = 0;
  if (skin->GetColor(u"TextClr", &colour)) m_nTextColor = static_cast<int>(colour);
  return 1;
}

// ---- Command menu -----------------------------------------------------------------------------------

void CCommandBar::CreateCommandMenu() {
  if (m_pMenu) {
    // An owner may remake the menu from inside the menu's own choice: the old one is deleted once
    // the event that runs it has ended.
    m_pMenu->SetOwner(nullptr);
    DeleteWidgetObject(m_pMenu);
    m_pMenu = nullptr;
    m_bMenuMade = 0;
  }
  // The menu takes the bar's position at this moment, so the bar should be placed first. If
  // creation fails, m_pMenu stays null and the bar works as one without a menu.
  m_pMenu = CreatePopupMenu(m_pFrame, this, u"CmdMenu");
  if (!m_pMenu) return;
  m_pMenu->SetPosition(m_nX, m_nY);
  m_pMenu->Hide();
  m_bMenuMade = 1;
}

int CCommandBar::MenuVisible() const { return m_pMenu && m_pMenu->IsVisible(); }
int CCommandBar::MenuHasEntries() const { return m_pMenu && m_pMenu->GetItemCount() > 0; }

// A choice goes to OnCommandValue, unlike showing and hiding, which go through Send. The listener
// may remake the menu during the call, so m_pMenu isn't touched afterwards.
int CCommandBar::OnMenuChoice(CListCtrl*, int index, intptr_t value, CListItem*) {
  if (m_pCommandListener) m_pCommandListener->OnCommandValue(index, value);
  return 0;
}

void CCommandBar::OnMenuShown(CListCtrl*, int, int) { Send(ECmdBar_MenuShown); }
void CCommandBar::OnMenuHidden(CListCtrl*, int, int) { Send(ECmdBar_MenuHidden); }

// Returns the listener's answer, or 0 without a listener, which callers pass on as not handled.
// The event is a local and lives only as long as the call.
int CCommandBar::Send(int code) {
  if (!m_pCommandListener) return 0;
  tagCommandEvent e{0, static_cast<int16_t>(code), static_cast<int16_t>(code), 0, 0};
  return m_pCommandListener->OnCommandEvent(this, e);
}

// ---- Soft keys --------------------------------------------------------------------------------------

int CCommandBar::InLeftArea(int x) const { return x >= m_nX && x < m_nX + UiMetrics().m_nLen40; }
int CCommandBar::InRightArea(int x) const {
  const int right = m_nX + m_nWidth;
  return x >= right - UiMetrics().m_nLen40 && x < right;
}

// A tap (1) and the page-up key (0) differ in what counts as handled. A tap on an absent key is
// swallowed, while the key press returns 0 so that others can use it.
int CCommandBar::LeftKey(int tap) {
  if (tap) m_bLeftPressed = 0;
  if (IsLeftAbsent()) return tap ? EResult_Handled : 0;
  if (MenuVisible()) {
    // With the menu open the left key means "choose", so the menu gets a Select release. The
    // choice may hide or remake the menu, which is why visibility is asked again before hiding.
    const int r = m_pMenu->OnKey(EUiKey_Select, EKeyAction_Release);
    if (tap && MenuVisible()) m_pMenu->Hide();
    return r;
  }
  if (tap) {
    if (!m_pMenu) {
      if (m_pCommandListener) return Send(ESoftKey_Left);
      // Without a listener or menu the tap is replayed as a page-up release. If routing brings it
      // back to OnPageUpKey, LeftKey(0) finds no listener and returns 0, so the two can't call
      // each other forever.
      return OnKey(EUiKey_PageUp, EKeyAction_Release);
    }
    // The event goes out before the entries are counted, so the listener can fill the menu in
    // answer to it. A tap then opens a menu with entries whatever the listener returned.
    if (m_pCommandListener) Send(ESoftKey_Left);
    if (MenuHasEntries()) m_pMenu->Show();
    return EResult_Handled;
  }
  if (!m_pCommandListener) return 0;
  const int r = Send(ESoftKey_Left);
  // By key the menu opens only if the listener handled the event, and not again if the listener
  // has already shown it.
  if (r == EResult_Handled && MenuHasEntries() && !MenuVisible()) m_pMenu->Show();
  return r;
}

int CCommandBar::RightKey(int tap) {
  if (tap) m_bRightPressed = 0;
  // An open menu makes the right key "cancel": it hides the menu and the listener gets no
  // ESoftKey_Right for that press.
  if (MenuVisible()) {
    m_pMenu->Hide();
    return EResult_Handled;
  }
  if (m_pCommandListener) return Send(ESoftKey_Right);
  return tap ? OnKey(EUiKey_PageDown, EKeyAction_Release) : 0;
}

int CCommandBar::OnPageUpKey(int, int) { return LeftKey(0); }

int CCommandBar::OnPageDownKey(int, int) {
  if (IsRightAbsent()) return 0;
  return RightKey(0);
}

int CCommandBar::OnTap(int x, int) {
  if (InLeftArea(x)) return LeftKey(1);
  if (InRightArea(x)) {
    if (IsRightAbsent()) {
      m_bRightPressed = 0;
      return EResult_Handled;
    }
    return RightKey(1);
  }
  // A tap in the middle area clears both pressed marks and closes an open menu, yet returns 0
  // because the bar has no use for it.
  m_bLeftPressed = 0;
  m_bRightPressed = 0;
  if (MenuVisible()) m_pMenu->Hide();
  return 0;
}

// Pressing only sets the marks that OnDraw uses for its highlight; the action itself waits for
// OnTap. At most one mark is set at a time.
int CCommandBar::OnPenPressed(int x, int y) {
  const int inside = y >= m_nY && y <= m_nY + m_nHeight;
  if (inside && InLeftArea(x)) {
    m_bLeftPressed = 1;
    m_bRightPressed = 0;
    return EResult_Handled;
  }
  if (inside && InRightArea(x)) {
    m_bRightPressed = 1;
    m_bLeftPressed = 0;
    return EResult_Handled;
  }
  m_bLeftPressed = 0;
  m_bRightPressed = 0;
  return 0;
}

// A release is routed once: through OnKey, which offers it to an open menu first.
int CCommandBar::OnKeyEvent(int key, int action, int) {
  if (!m_bVisible) return 0;
  UpdateKeyState(key, action);
  if (action != EKeyAction_Release) return EResult_Handled;
  return OnKey(key, action);
}

int CCommandBar::OnKey(int key, int action) {
  if (!MenuVisible()) return RouteKey(key, action);
  // While the menu is open the result is handled either way, so no key reaches what lies behind
  // it.
  if (m_pMenu->OnKey(key, action) != EResult_Handled) RouteKey(key, action);
  return EResult_Handled;
}

// The pen goes through OnPen only, so an open menu sees it before the bar's tap machine.
int CCommandBar::OnPenEvent(int action, int x, int y) {
  if (!m_bVisible || !m_bPenEnabled) return 0;
  SetPenState(action);
  return OnPen(action, x, y);
}

int CCommandBar::OnPen(int action, int x, int y) {
  if (!MenuVisible()) return HandlePen(action, x, y);
  if (m_pMenu->OnPen(action, x, y) == EResult_Handled) return EResult_Handled;
  // A pen release that neither the menu nor the bar takes closes the menu. Visibility is tested
  // after HandlePen, which may already have hidden it.
  if (HandlePen(action, x, y) != EResult_Handled && action == EPenAction_Up && MenuVisible()) m_pMenu->Hide();
  return EResult_Handled;
}

// ---- Messages ---------------------------------------------------------------------------------------

void CCommandBar::AddMessage(const char16_t* text) {
  // Clearing the text makes the next message draw load again from the queue at m_nMessage. Queued
  // texts stay, even when null or an empty text is passed.
  for (int i = 0; i < MESSAGE_CAPACITY; ++i) m_szMessage[i] = 0;
  if (!text || !text[0]) {
    m_nMessageWidth = 0;
    return;
  }
  char16_t* copy = UiCopyText(text);
  // The array takes ownership only when Add succeeds; otherwise the copy is freed here.
  if (copy && !m_messages.Add(copy)) delete[] copy;
}

void CCommandBar::NextMessage() {
  const int count = m_messages.m_nCount;
  if (count == 0) {
    if (m_bClock) m_nMessage = 1;
    return;
  }
  // After the last message the index equals the count and the ticks have run out, so the clock
  // gets its turn. With 2 messages the index goes from 2 to 3, and one text queued meanwhile
  // (count 3) doesn't cut the clock short.
  if (m_nMessage == count && m_nTicks < 0 && m_bClock) {
    m_nTicks = MESSAGE_TICKS;
    m_nMessage = count + 1;
    return;
  }
  if (m_nMessage < 0 || m_nMessage >= count) m_nMessage = 0;
  if (m_nTicks < 0) m_nTicks = MESSAGE_TICKS;
  const char16_t* text = static_cast<const char16_t*>(m_messages.m_ppData[m_nMessage]);
  const int len = UiTextLength(text);
  for (int i = 0; i < MESSAGE_CAPACITY; ++i) m_szMessage[i] = 0;
  // A text of 31 characters fits whole beside its terminator. One of 32 or more keeps its first 28
  // and gets three dots, again 31 characters.
  if (len >= MESSAGE_CAPACITY) {
    for (int i = 0; i < 28; ++i) m_szMessage[i] = text[i];
    m_szMessage[28] = u'.';
    m_szMessage[29] = u'.';
    m_szMessage[30] = u'.';
  } else {
    for (int i = 0; i < len; ++i) m_szMessage[i] = text[i];
  }
  m_nMessageWidth = static_cast<int16_t>(UiTextWidth(m_pFont, m_szMessage));
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CCommandBar::DrawTitle(const char16_t* text, int x, int y, int length) {
  if (!m_pFont || !text || !text[0]) return;
  m_pEngine->DrawString(x, y, GetPaletteColor(m_nTextColor), m_pFont->GetFontHandle(), text, length);
}

void CCommandBar::DrawClock(int y) {
  PalSystemTime now{};
  PalGetCurrentTime(&now);
  // The remainders keep both values to two digits for the fixed layout, so 9 hours 5 minutes
  // becomes "09:05".
  const int h = now.wHour % 100, m = now.wMinute % 100;
  m_szClock[0] = static_cast<char16_t>(u'0' + h / 10);
  m_szClock[1] = static_cast<char16_t>(u'0' + h % 10);
  m_szClock[2] = u':';
  m_szClock[3] = static_cast<char16_t>(u'0' + m / 10);
  m_szClock[4] = static_cast<char16_t>(u'0' + m % 10);
  m_szClock[5] = 0;
  m_nLastMiddle = 2;
  if (m_pFont)
    m_pEngine->DrawString((m_nWidth - UiTextWidth(m_pFont, m_szClock)) / 2, y, GetPaletteColor(48),
                          m_pFont->GetFontHandle(), m_szClock, -1);
}

void CCommandBar::OnDraw() {
  if (!m_pEngine) return;
  m_nLastMiddle = 0;
  if (m_pBkImage) m_pEngine->DrawFastImage(m_nX, m_nY, m_pBkImage);
  // Arithmetic halving: the offset may be negative when "取消" is wider than the key.
  const int b = (m_nKeyWidth - UiTextWidth(m_pFont, u"取消")) >> 1;
  const int y = m_nY + (m_nHeight - UiFontHeight(m_pFont)) / 2;
  const int right = m_nX + m_nWidth;
  if (MenuVisible()) {
    m_pMenu->Paint();
    DrawTitle(u"选择", m_nX + b, y, 2);
    DrawTitle(u"取消", right - m_nKeyWidth + b, y, 2);
  } else {
    // The pressed background is drawn for this one title only; other left titles look the same
    // pressed or not.
    if (m_bLeftPressed && WcsCmp(m_szLeftTitle, u"离线") == 0)
      m_pEngine->FillRect(m_nX, m_nY, m_nX + m_nKeyWidth, m_nY + m_nHeight, GetPaletteColor(164));
    DrawTitle(m_szLeftTitle, m_nX + b, y, -1);
    if (m_bRightPressed && WcsCmp(m_szRightTitle, u"退出") == 0)
      m_pEngine->FillRect(right - m_nKeyWidth, m_nY, right, m_nY + m_nHeight, GetPaletteColor(164));
    DrawTitle(m_szRightTitle, right - m_nKeyWidth + b, y, -1);
  }
  // While an application popup is shown the ticker stands still: no tick is counted and the middle
  // area isn't drawn.
  if (IsAppPopupShown()) return;
  const int count = m_messages.m_nCount;
  // A clock turn starting at 20 ticks draws the time in 20 draws, down to 0. The next draw reaches
  // -1 and falls through to the first message, or keeps the clock when the queue is empty.
  if (m_bClock && m_nMessage >= count) {
    if (m_nTicks >= 0) UiSetChanged(m_pEngine, 1);
    if (m_nTicks >= 0) --m_nTicks;  // stops at -1: "run out" needs no further counting
    if (m_nTicks >= 0) {
      DrawClock(y);
      return;
    }
    m_nMessage = 0;
    if (m_szMessage[0] == 0 && count == 0) {
      DrawClock(y);
      return;
    }
  }
  if (m_szMessage[0] == 0) NextMessage();
  if (m_szMessage[0] == 0) return;
  if (m_nTicks >= 0) {
    UiSetChanged(m_pEngine, 1);
    --m_nTicks;
  }
  m_nLastMiddle = 1;
  // The drawn text is kept apart because m_szMessage may be cleared or replaced before this same
  // draw ends.
  for (int i = 0; i < MESSAGE_CAPACITY; ++i) m_szDrawn[i] = m_szMessage[i];
  if (m_pFont)
    m_pEngine->DrawString(m_nX + (m_nWidth - m_nMessageWidth) / 2, y, GetPaletteColor(m_nTextColor),
                          m_pFont->GetFontHandle(), m_szMessage, -1);
  // The tick that reaches -1 still draws its message, so a message loaded with 20 ticks appears in
  // 21 draws. Only then does the index advance and the next text load.
  if (m_nTicks < 0) {
    ++m_nMessage;
    for (int i = 0; i < MESSAGE_CAPACITY; ++i) m_szMessage[i] = 0;
    NextMessage();
  }
}
