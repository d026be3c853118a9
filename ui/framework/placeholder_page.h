// A plain titled page drawn from the skin: the screen's background picture, a title bar and the page
// title. The page table offers it for the start page where nothing else is registered (the framework
// on its own, in tests and tools); the program registers its splash page in its place.
#pragma once
#include "ui/framework/page_base.h"

class COrvoImage;
class CRootView;

class CPlaceholderPage : public CPageBase {
 public:
  explicit CPlaceholderPage(CPageManager* manager);
  ~CPlaceholderPage() override;
  void LoadSkin(CAppFrame* frame) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  // Back on the start page ends the program.
  int OnKeyEvent(int key, int action, int extra) override;

 private:
  COrvoImage* m_pBackground;
  COrvoImage* m_pSpinner;
  COrvoImage* m_apTabs[5];
  tagUiRect m_navi;
  COrvoFont* m_pTitleFont;
  tagUiRect m_title;
  uint32_t m_nBackColor;
  uint32_t m_nTitleColor;
  uint32_t m_nTitleTextColor;
};

CContainerWidget* CreatePlaceholderPage(CAppFrame* frame, CRootView* rootView, int kind);
// The background picture the application shows for a screen size.
const char16_t* BackgroundImageFor(int width, int height);
