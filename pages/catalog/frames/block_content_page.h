// The block content page (page 25): a titled frame that shows one block's items, 20 a page, in a
// block content view, with "刷新" on its right soft key and the caller's caption on its back button.
// The catalogue information page (page 27) is the same frame over the view's catalogue mode: the
// blocks of one catalogue, asked again by "刷新"; while the catalogue's book package can be ordered
// the right soft key reads "订购" and orders it. The book recommendation page (page 31) shows the
// books recommended after an item in the view's recommendation mode.
#pragma once
#include <string>

#include "pages/catalog/blocks/block_content_view.h"
#include "ui/framework/page_base.h"

class COrvoFont;
class CRootView;
class CTitleBar;

class CBlockContentPage : public CPageBase, public IBlockViewOwner {
 public:
  explicit CBlockContentPage(CPageManager* manager, int mode = EViewMode_BlockContent);
  ~CBlockContentPage() override;

  void LoadSkin(CAppFrame* frame) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnPageHide() override;
  void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) override;

  // IBlockViewOwner (page 27): a subscription asks the catalogue again; the order offer comes and goes.
  void OnCatalogChosen(const char16_t* name, const char16_t* id, int selectTab, int refresh) override;
  void OnSubscriptionState(int state) override;
  const char16_t* GetSelectedTab(int) override { return nullptr; }
  // The right soft key: refresh, or on page 27 the order while the package can be ordered.
  void OnRightKey();
  int IsOrderable() const { return m_bOrderable; }
  const char16_t* RightText() const { return m_bOrderable ? u"订购" : u"刷新"; }

  CBlockContentView* GetView() const { return m_pView; }
  const std::u16string& GetCaption() const { return m_caption; }
  const std::u16string& GetBackTitle() const { return m_back; }
  // The title bar's back and right soft-key areas.
  tagUiRect BackRect() const;
  tagUiRect RightRect() const;

 private:
  // Hands the back title, caption and right soft-key text to the skin's title bar.
  void UpdateTitleBar();

  CTitleBar* m_pBar;  // the skin's title bar, drawn by this page (its presses are the page's own)
  CBlockContentView* m_pView;
  std::u16string m_caption;
  std::u16string m_back;
  tagUiRect m_title;
  COrvoFont* m_pFont;
  int m_nPressed;  // 1 back, 2 right
  int m_nMode;     // the view's mode: block content (25), catalogue information (27), recommendation (31)
  int m_bOrderable;
};

CContainerWidget* CreateBlockContentPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateCatalogInfoPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateBookRecommendPage(CAppFrame* frame, CRootView* rootView, int kind);
