// The reading title bar: while closed only its menu button shows at the top-left of the reading
// screen; a tap on the strip at the top opens the menu below the bar together with the bar itself (its
// background, two captions and a clock). A tap on a caption of the open bar sends 5000 or 5001, a menu
// choice sends the item's command, any other tap closes the menu.
#pragma once
#include <string>

#include "ui/controls/tab_bar.h"

class CCommandMenu;
class COrvoImage;

class CReadingTitleBar : public CTabBar, public IMenuOwner {
 public:
  enum { CMD_FIRST_CAPTION = 5000, CMD_SECOND_CAPTION = 5001, CAPTION_CHARS = 47 };

  CReadingTitleBar();
  ~CReadingTitleBar() override;

  void OnDraw() override;
  int OnPenEvent(int action, int x, int y) override;
  int OnPen(int, int, int) override { return 0; }
  int OnMenuChoice(CListCtrl* menu, int index, intptr_t value, CListItem* entry) override;

  // After the bar was made from its skin element: its size, font, button pictures and menu.
  void Init();
  // "<<" and at most 47 characters of each non-null text; a null text keeps that caption.
  void SetCaptions(const char16_t* first, const char16_t* second);
  // A reading page's captions: back to the page below (its title, or "返回"), and to the channel of
  // the page's kind (store: its word; null when not signed on). When the page below is that channel
  // both would read and lead the same: the channel's caption is then left out.
  void SetReadingCaptions(const char16_t* below, const char16_t* store);
  int AddMenuItem(const char16_t* caption, const char16_t* image, int command);
  int GetMenuItemCount() const;
  void ClearMenu();
  int IsMenuVisible() const;
  // Sizes the menu to its items and places it under the bar.
  void LayoutMenu();
  void OpenMenu();
  void CloseMenu();

  int IsMenuOpen() const { return m_bMenuOpen; }
  const char16_t* GetCaption(int index) const { return m_captions[index & 1].c_str(); }
  tagUiRect GetCaptionRect(int index) const { return m_captionRects[index & 1]; }
  // The strip that opens and closes the menu.
  tagUiRect GetHandleRect() const;
  CCommandMenu* GetMenu() const { return m_pMenu; }

 private:
  COrvoImage* m_pButtonUp;
  COrvoImage* m_pButtonDown;
  int m_bButtonPressed;
  CCommandMenu* m_pMenu;
  int m_bMenuOpen;
  std::u16string m_captions[2];
  tagUiRect m_captionRects[2];
  int m_nCaptionFocus;

  void Send(int command);
  void PlaceCaptions();
};

CReadingTitleBar* CreateReadingTitleBar(CAppFrame* frame, const char16_t* element);
