// The container widget, base of every page: children, page id, page manager and back links, transient
// flag, pending word, popup list and skin section. IPageEvents is how the page manager and the frame
// tell a page that it is shown, hidden, returned to, notified or that the application was activated.
#pragma once
#include "ui/framework/ui_base.h"
#include "ui/framework/widget.h"

class CContainerWidget;
class CPageManager;
class CSkinBase;

class IPageEvents {
 public:
  virtual void OnPageShow(intptr_t argument, CContainerWidget* page) = 0;
  virtual void OnPageHide() = 0;
  virtual void OnPageReturn(CContainerWidget* closedPage, intptr_t argument) = 0;
  virtual void* PageNoOpHook() { return this; }
  virtual void OnPageNotify(int code, int a, int b) { (void)code; (void)a; (void)b; }
  virtual void OnPageMessage(intptr_t a, intptr_t b, intptr_t c) { (void)a; (void)b; (void)c; }
  virtual void OnAppActivate(int a, int active) { (void)a; (void)active; }

 protected:
  ~IPageEvents() = default;
};

class CContainerWidget : public CWidget, public IPageEvents {
 public:
  enum { SECTION_NAME_MAX = 24 };

  explicit CContainerWidget(CPageManager* manager);
  ~CContainerWidget() override;

  void Paint() override;
  void Redraw() override;
  int OnKeyEvent(int key, int action, int extra) override;
  int OnPenEvent(int action, int x, int y) override;
  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  // Containers are placed by a skin section (looked up from the skin's root), not an element.
  int ApplySkin(const char16_t* section, intptr_t value) override;
  int SelectSkinElement(const char* section) override;
  void OnCreate() override;

  virtual void DrawBackground();
  virtual void* ContainerNoOpHook();
  virtual void AddChild(CWidget* child);
  virtual void OnBackLinkChanged(CContainerWidget* removedPage);

  // IPageEvents: nothing happens here; pages replace what they need.
  void OnPageShow(intptr_t, CContainerWidget*) override {}
  void OnPageHide() override {}
  void OnPageReturn(CContainerWidget*, intptr_t) override {}

  IPageEvents* GetPageEvents() { return this; }
  int IsTransient() const { return m_bTransient; }
  void SetTransient(int flag) { m_bTransient = flag; }
  intptr_t GetPendingWord() const { return m_nPendingWord; }
  void SetPendingWord(intptr_t value) { m_nPendingWord = value; }
  int GetPageId() const { return m_nPageId; }
  void SetPageId(int id) { m_nPageId = id; }
  CContainerWidget* GetPrevPage() const { return m_pPrevPage; }
  void SetPrevPage(CContainerWidget* page) { m_pPrevPage = page; }
  CPageManager* GetPageManager() const { return m_pPageManager; }
  void SetPageManager(CPageManager* manager) { m_pPageManager = manager; }
  int GetRedrawEnabled() const { return m_bRedrawEnabled; }
  void SetRedrawEnabled(int flag) { m_bRedrawEnabled = flag; }
  CPtrArray* GetChildren() { return m_pChildren; }
  CPtrArray* GetPopupList() { return &m_popups; }
  const char16_t* GetSkinSectionName() const { return m_szSection; }
  void SetSkinSectionName(const char16_t* name);
  CWideString& GetTitle() { return m_title; }

 protected:
  CPtrArray* m_pChildren;
  CPageManager* m_pPageManager;
  CContainerWidget* m_pPrevPage;
  int m_bRedrawEnabled;
  intptr_t m_nPendingWord;
  int m_bTransient;
  CPtrArray m_popups;
  char16_t m_szSection[SECTION_NAME_MAX + 1];
  CSkinBase* m_pSkin;
  int m_nPageId;
  CWideString m_title;

  // Paints the active popup (when visible) and the frame's modal entries.
  void PaintPopupAndModals();
};
