// The soft-key bar at the bottom of a page: a skinned background, a left and a right soft-key title
// (taps and the soft keys), an optional numbered command menu popping up above the bar, and a middle
// area that shows queued short messages one after the other and, after each pass, the time of day.
// Soft keys and the menu's showing and hiding reach the owner as command events.
#pragma once
#include <cstdint>

#include "ui/framework/command_event.h"
#include "ui/controls/popup_menu.h"
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class COrvoFont;
class COrvoImage;

// Codes of the command events the bar sends (kind 0, first and second both the code, value 0).
enum TCommandBarCode {
  ESoftKey_Left = -2,
  ESoftKey_Right = -1,
  ECmdBar_MenuShown = 1,
  ECmdBar_MenuHidden = 2,
};

class CCommandBar : public CWidget, public IMenuOwner {
 public:
  enum { TITLE_CAPACITY = 8, MESSAGE_CAPACITY = 32, MESSAGE_TICKS = 20 };

  CCommandBar();
  ~CCommandBar() override;

  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int ApplySkin(const char16_t* name, intptr_t value) override;
  int OnPageUpKey(int key, int action) override;
  int OnPageDownKey(int key, int action) override;
  int OnTap(int x, int y) override;
  int OnPenPressed(int x, int y) override;

  int OnMenuChoice(CListCtrl* menu, int index, intptr_t value, CListItem* entry) override;
  void OnMenuShown(CListCtrl* menu, int a, int lastRow) override;
  void OnMenuHidden(CListCtrl* menu, int a, int lastRow) override;

  virtual void Reserved() {}
  // Queues a copy of a non-empty text; the message being shown is dropped either way.
  virtual void AddMessage(const char16_t* text);
  // Makes the command menu "CmdMenu" anew at the bar's top-left corner, growing upward, hidden. The
  // owner then fills it.
  virtual void CreateCommandMenu();

  void SetLeftTitle(const char16_t* text);
  void SetRightTitle(const char16_t* text);
  void SetTitles(const char16_t* left, const char16_t* right);
  void SetTextColorIndex(int index) { m_nTextColor = index; }

  const char16_t* GetLeftTitle() const { return m_szLeftTitle; }
  const char16_t* GetRightTitle() const { return m_szRightTitle; }
  int IsLeftAbsent() const { return m_szLeftTitle[0] == 0; }
  int IsRightAbsent() const { return m_szRightTitle[0] == 0; }
  const char16_t* GetMessage() const { return m_szMessage; }
  int GetMessageIndex() const { return m_nMessage; }
  int GetTicks() const { return m_nTicks; }
  int GetMessageCount() const { return m_messages.m_nCount; }
  int IsLeftPressed() const { return m_bLeftPressed; }
  int IsRightPressed() const { return m_bRightPressed; }
  int GetTextColorIndex() const { return m_nTextColor; }
  CPopupMenu* GetMenu() const { return m_pMenu; }
  // What the middle area drew last: 0 nothing, 1 a message, 2 the clock; and the clock's text.
  int GetLastMiddle() const { return m_nLastMiddle; }
  const char16_t* GetClockText() const { return m_szClock; }
  const char16_t* GetDrawnMessage() const { return m_szDrawn; }

  // Written by the owner after creation: the clock after each pass through the messages, and the
  // receiver of the command events.
  int m_bClock;
  ICommandListener* m_pCommandListener;

 private:
  friend CCommandBar* CreateCommandBar(CAppFrame* frame, const char16_t* element);
  CPopupMenu* m_pMenu;
  int m_bMenuMade;
  COrvoFont* m_pFont;
  char16_t m_szLeftTitle[TITLE_CAPACITY];
  char16_t m_szRightTitle[TITLE_CAPACITY];
  char16_t m_szMessage[MESSAGE_CAPACITY];
  int16_t m_nMessageWidth;
  int m_nTicks;
  int m_bNoLeft, m_bNoRight;
  int m_bRightPressed, m_bLeftPressed;
  int m_nKeyWidth;
  CPtrArray m_messages;
  int m_nMessage;
  COrvoImage* m_pBkImage;
  int m_nTextColor;
  int m_nLastMiddle;
  char16_t m_szClock[8];
  char16_t m_szDrawn[MESSAGE_CAPACITY];

  int Send(int code);
  int MenuVisible() const;
  int MenuHasEntries() const;
  int InLeftArea(int x) const;
  int InRightArea(int x) const;
  int LeftKey(int tap);
  int RightKey(int tap);
  void NextMessage();
  void DrawClock(int y);
  void DrawTitle(const char16_t* text, int x, int y, int length);
  static void CopyTitle(char16_t* out, const char16_t* text);
};

CCommandBar* CreateCommandBar(CAppFrame* frame, const char16_t* element);
