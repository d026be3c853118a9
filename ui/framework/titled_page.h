// Titled pages: a page with a title bar along its top, a background image or colour, soft-key
// commands, a back button showing where it leads, and the digit keys '0' (book channel) and '5'
// (bookshelf). Content pages add the back behaviour and a hosted inner view; sub-view pages host one
// page-like view. The title bar is a strip with a left button, a title and a right button.
#pragma once
#include "ui/framework/command_event.h"
#include "ui/controls/navi_bars.h"
#include "ui/framework/page_base.h"
#include "ui/controls/tab_bar.h"

// The soft-key codes title bars send as the first key of their commands.
enum TSoftKeyCode { ESoftKey_Left = -2, ESoftKey_Right = -1 };

class COrvoImage;
class CTabContainerPage;

// The title bar: three zones (left button, title, right button) of a tab strip.
class CTitleBar : public CTabBar {
 public:
  enum { ZONE_LEFT = 0, ZONE_MIDDLE = 1, ZONE_RIGHT = 2 };
  CTitleBar();
  ~CTitleBar() override;

  void OnDraw() override;
  int OnPen(int action, int x, int y) override;
  void Layout(int reserved, int resize) override;
  // zone -2: left button, -1: right button, 0: the title.
  virtual void SetZoneText(const char16_t* text, int zone);
  void SetZoneFocus(int flag, int code);

  const char16_t* GetZoneText(int zone) const;
  int GetPressedZone() const { return m_nPressedZone; }
  int IsLabelHighlighted(int zone) const;
  void InitLabels();

 private:
  struct Label {
    char16_t* text;
    tagUiRect rect;
    int focus;
    int canFocus;
    int align;  // 0 left, 34 right, 36 centred
    int colour; // palette index
  };
  Label m_labels[3];  // left, middle, right
  int m_nPressedZone;
  tagUiRect m_zones[3];
  COrvoImage* m_pSelectedBack;
  void DrawLabel(const Label& label);
  void PlaceZones();
};

CTitleBar* CreateTitleBar(CAppFrame* frame, const char16_t* element);

class CTitledPage : public CPageBase, public ICommandListener {
 public:
  explicit CTitledPage(CPageManager* manager);
  ~CTitledPage() override;

  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  void OnCreate() override;
  int HookC() override { return 0xF000; }
  int OnBackRequest() override { return 0xF000; }
  int IsCommandChild(CWidget* child) override;
  CWidget* GetTopChild() override { return m_pTopChild; }
  void SetTopChild(CWidget* child) override { m_pTopChild = child; }
  void DrawBackground() override;

  virtual void OnShow(intptr_t argument);
  virtual void OnHide(intptr_t value);
  virtual void OnReturn(CContainerWidget* closedPage, intptr_t argument);
  virtual int OnMenuCommand(CWidget* sender, int code, int second, int userFlag);
  virtual int OnNaviCommand(CWidget* sender, const tagCommandEvent& event);
  virtual int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event);
  virtual int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event);
  virtual void* ReleaseInnerFocus() { return this; }
  virtual void* RestoreInnerFocus() { return this; }
  virtual int InnerHook() { return 0xF000; }
  virtual int LayoutInnerView() { return 0xF000; }

  // IPageEvents
  void OnPageShow(intptr_t argument, CContainerWidget* page) override;
  void OnPageHide() override;
  void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) override;

  // ICommandListener
  int OnCommandEvent(CWidget* sender, const tagCommandEvent& event) override;
  intptr_t OnCommandValue(intptr_t, intptr_t) override { return reinterpret_cast<intptr_t>(static_cast<CWidget*>(this)); }

  // "<<" and the first 47 characters of the text on the left button.
  void SetBackTitle(const char16_t* text);

  CTabBar* GetTitleBar() const { return m_pTitleBar; }
  CTabBar* GetNaviBar() const { return m_pNaviBar; }
  CTabBar* GetNaviTabBar() const { return m_pNaviTabBar; }
  int GetBackColor() const { return m_nBackColor; }
  void SetBackColor(int index) { m_nBackColor = index; }
  void SetBackgroundImage(COrvoImage* image) { m_pBackImage = image; }
  ICommandListener* CommandInterface() { return this; }

 protected:
  CTabBar* m_pTitleBar;      // owned: a CTitleBar, or the sliding strip of navigation pages
  CTabBar* m_pNaviBar;       // not owned
  COrvoImage* m_pBackImage;  // not owned
  int m_nBackColor;          // palette index; 0xffffff until the skin names one
  CWidget* m_pTopChild;
  CTabBar* m_pNaviTabBar;    // owned

  void ReadBackColor();
};

// A titled page with back behaviour and one hosted inner view.
class CContentPage : public CTitledPage {
 public:
  explicit CContentPage(CPageManager* manager) : CTitledPage(manager) {}

  void OnBackLinkChanged(CContainerWidget* removedPage) override;
  void OnShow(intptr_t argument) override;
  void OnHide(intptr_t value) override;
  void OnReturn(CContainerWidget* closedPage, intptr_t argument) override;
  int OnBackRequest() override;
  int OnLeftSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  void LoadSkin(CAppFrame*) override {}

  virtual void DetachInnerView(intptr_t) {}
  virtual void AttachInnerView(intptr_t) {}
  virtual void OnReturnHook(intptr_t) {}

 protected:
  void SetBackCaptionFrom(CContainerWidget* page);
};

// Told when the user switched tabs on a tab container's bar.
class CListPanel;

class ITabListener {
 public:
  virtual int OnTabChanged(CWidget* container, int key) = 0;

 protected:
  ~ITabListener() = default;
};

// A content page hosting one sub-view (a page-like view it makes), passing its hooks on.
class CSubViewPage : public CContentPage, public ITabListener {
 public:
  explicit CSubViewPage(CPageManager* manager) : CContentPage(manager), m_pSubView(nullptr) {}
  ~CSubViewPage() override;

  int SetFocus(int flag) override;
  void* HookA() override;
  int HookC() override;
  void* HookD() override;
  void DetachInnerView(intptr_t value) override;
  void AttachInnerView(intptr_t argument) override;
  void OnReturnHook(intptr_t value) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  int OnTabChanged(CWidget*, int) override { return 0xF000; }

  virtual void CreateSubView();
  virtual void DrawSubViewBackground();

  void SetSubView(CPageBase* view) { m_pSubView = view; }
  CPageBase* GetSubView() const { return m_pSubView; }
  ITabListener* TabListener() { return this; }
  // The hosted sub-view is a tab container: the top of its tab bar (0 without a sub-view) and its
  // panel for a key (null without a sub-view).
  int GetViewValue() const;
  CListPanel* FindViewPanel(int key) const;

 protected:
  CPageBase* m_pSubView;  // owned
};
