// The block content page (page 25): a titled frame that shows one block's items, 20 a page, in a
// block content view, with "刷新" on its right soft key and the caller's caption on its back button.
// The catalogue information page (page 27) is the same frame over the view's catalogue mode: the
// blocks of one catalogue, asked again by "刷新".
#pragma once
#include <string>

#include "pages/catalog/blocks/block_content_view.h"
#include "ui/framework/page_base.h"

class COrvoFont;
class CRootView;

class CBlockContentPage : public CPageBase {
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

  CBlockContentView* GetView() const { return m_pView; }
  const std::u16string& GetCaption() const { return m_caption; }
  const std::u16string& GetBackTitle() const { return m_back; }
  // The title bar's back and right soft-key areas.
  tagUiRect BackRect() const;
  tagUiRect RightRect() const;

 private:
  CBlockContentView* m_pView;
  std::u16string m_caption;
  std::u16string m_back;
  tagUiRect m_title;
  COrvoFont* m_pFont;
  int m_nPressed;  // 1 back, 2 right
  int m_nMode;     // the view's mode: block content (page 25) or catalogue information (page 27)
};

CContainerWidget* CreateBlockContentPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateCatalogInfoPage(CAppFrame* frame, CRootView* rootView, int kind);
