// The reading title bar: while closed only its menu button shows at the top-left of the reading
// screen; a tap on the strip at the top opens the menu (an icon button grid, three to a row, each
// button with its picture) below the bar together with the bar itself (its background, two captions
// and a clock). A tap on a caption of the open bar sends 5000 or 5001, a tap on a button of the grid
// sends the button's command, any other tap closes the menu.
#pragma once
#include <string>

#include "ui/controls/tab_bar.h"

class CIconButtonGrid;
class COrvoImage;

class CReadingTitleBar : public CTabBar {
 public:
  enum { CMD_FIRST_CAPTION = 5000, CMD_SECOND_CAPTION = 5001, CAPTION_CHARS = 47 };

  CReadingTitleBar();
  ~CReadingTitleBar() override;

  void OnDraw() override;
  int OnPenEvent(int action, int x, int y) override;
  int OnPen(int, int, int) override { return 0; }
  // The grid's choice: the command of the button tapped.
  int OnMenuSelect(CWidget* sender, int command) override;

  // After the bar was made from its skin element: its size, font, button pictures and menu.
  void Init();
  // "<<" and at most 47 characters of each non-null text; a null text keeps that caption.
  void SetCaptions(const char16_t* first, const char16_t* second);
  // A reading page's captions: back to the page below (its title, or "返回"), and to the channel of
  // the page's kind (store: its word; null when not signed on, which leaves that caption out). Both
  // stand even when the page below is that channel: the first goes back to it, the second opens the
  // channel's page.
  void SetReadingCaptions(const char16_t* below, const char16_t* store);
  // A button of the menu: its caption, its picture (a skin path) and the command it sends.
  void AddMenuItem(const char16_t* caption, const char16_t* image, int command);
  // Gives the button of that command a new caption and picture.
  void SetMenuItem(int command, const char16_t* caption, const char16_t* image);
  int GetMenuItemCount() const;
  // The caption and the command of the menu's button at that index (null and -1 past the end).
  const char16_t* GetMenuItemCaption(int index) const;
  int GetMenuItemCommand(int index) const;
  void ClearMenu();
  int IsMenuVisible() const;
  // Lays the menu's buttons out three to a row and places the grid under the bar.
  void LayoutMenu();
  void OpenMenu();
  void CloseMenu();

  int IsMenuOpen() const { return m_bMenuOpen; }
  const char16_t* GetCaption(int index) const { return m_captions[index & 1].c_str(); }
  tagUiRect GetCaptionRect(int index) const { return m_captionRects[index & 1]; }
  // The strip that opens and closes the menu.
  tagUiRect GetHandleRect() const;
  CIconButtonGrid* GetMenu() const { return m_pMenu; }

 private:
  COrvoImage* m_pButtonUp;
  COrvoImage* m_pButtonDown;
  int m_bButtonPressed;
  CIconButtonGrid* m_pMenu;  // owned; shown and hidden by the bar itself
  int m_bMenuOpen;
  std::u16string m_captions[2];
  tagUiRect m_captionRects[2];
  int m_nCaptionFocus;

  void Send(int command);
  void PlaceCaptions();
};

CReadingTitleBar* CreateReadingTitleBar(CAppFrame* frame, const char16_t* element);
