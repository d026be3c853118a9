// The frame of the reading screens: a reading title bar at the top, the page navigation bar at the
// bottom, and (in the view page) one inner view between them that does the reading.
#pragma once
#include <cstdint>

#include "ui/framework/titled_page.h"

class CPageNaviBar;
class CReadingTitleBar;

// What a title-tab view page hosts between its bars.
class ITitleTabInnerView {
 public:
  virtual ~ITitleTabInnerView() = default;
  // The widget the page adds as its child.
  virtual CWidget* GetViewWidget() = 0;
  // Made once on the frame over the rectangle.
  virtual void CreateView(CAppFrame* frame, int x, int y, int width, int height) = 0;
  virtual void OnViewShow(intptr_t argument) = 0;
  virtual void OnViewHide() = 0;
  virtual void OnViewReturn(CContainerWidget* closedPage, intptr_t argument) = 0;
};

class CTitleTabPage : public CTitledPage {
 public:
  explicit CTitleTabPage(CPageManager* manager);
  ~CTitleTabPage() override;

  // The reading title bar (element TitleTab of the page's section) and the page bar (NaviTab).
  void OnCreate() override;
  void OnDraw() override;
  int IsCommandChild(CWidget* child) override;
  int OnCommandEvent(CWidget* sender, const tagCommandEvent& event) override;

  // A command of the title bar (a menu item or a caption, 5000 and 5001).
  virtual int OnTitleCommand(int command);
  // An event of the page bar: its kind is the bar's command, second the page it names.
  virtual int OnPageBarCommand(const tagCommandEvent& event);

  void SetOverlay(CWidget* overlay) { m_pOverlay = overlay; }
  CReadingTitleBar* GetReadingTitleBar() const;
  CPageNaviBar* GetPageBar() const { return m_pPageBar; }

 protected:
  CWidget* m_pCommandBar;  // the bottom bar the inner view stops above (the page bar unless set)
  CWidget* m_pOverlay;
  CPageNaviBar* m_pPageBar;  // owned
};

class CTitleTabViewPage : public CTitleTabPage {
 public:
  explicit CTitleTabViewPage(CPageManager* manager) : CTitleTabPage(manager), m_pInnerView(nullptr) {}
  ~CTitleTabViewPage() override;

  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnPageHide() override;
  void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) override;
  int OnPenEvent(int action, int x, int y) override;

  // The derived page's factory of its inner view (null: none).
  virtual ITitleTabInnerView* MakeInnerView() { return nullptr; }
  ITitleTabInnerView* GetInnerView() const { return m_pInnerView; }

 protected:
  ITitleTabInnerView* m_pInnerView;  // owned; null until the first show

  // Makes the inner view once, placed between the bars.
  void CreateInnerView();
  void AttachInnerView(intptr_t argument);
};
