// The interaction menu of the reading pages: a picture frame holding the suggestions list ("互动提示":
// give the book, recommend it, send flowers, write a comment, and the bottom buttons). A choice sends a
// command number to the menu's listener: option 1 -> 5, 2 -> 6, 3 -> 7, 4 -> 8, the buttons -> 10.
// It also serves as the prompt offered when the user leaves the reading.
#pragma once
#include <cstdint>

#include "ui/controls/popups.h"

class CPopupOptionList;

class IReadingMenuListener {
 public:
  virtual void OnReadingMenuCommand(int command) = 0;

 protected:
  ~IReadingMenuListener() = default;
};

class CReadingPopupMenu : public CPictureHolder {
 public:
  static CReadingPopupMenu* CreateReadingPopupMenu(CAppFrame* frame, intptr_t value);
  CReadingPopupMenu();
  ~CReadingPopupMenu() override;

  int SetFocus(int flag) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;

  // The command a choice of the list sends (0: none).
  static int CommandOfChoice(int choice);
  // Rebuilds the rows for the chapter's charge mode (giving the book only in mode 1); not shown.
  void SetMode(int chargeMode);
  // Whether the menu may be shown: the user's setting on, not shown now, signed on.
  int CanShow() const;
  void Show(int flag);
  void SetPromptSetting(int flag) { m_bSettingOn = flag; }
  void SetMenuListener(IReadingMenuListener* listener) { m_pMenuListener = listener; }
  int IsShown() const { return m_bShown; }
  CPopupOptionList* GetOptionList() const { return m_pOptionList; }

 private:
  void FitToRows();

  CPopupOptionList* m_pOptionList;
  intptr_t m_nCreateValue;
  int m_bShown;
  int m_nPressedChoice;
  int m_bSettingOn;
  IReadingMenuListener* m_pMenuListener;
};
