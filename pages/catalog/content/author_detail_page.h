// The author page (an author's name, properties and works, or a magazine series with its issues,
// 20 works a page) and the introduction page (an item's whole introduction in one text row).
#pragma once
#include <cstdint>
#include <string>

#include "portal/series_replies.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/tab_container.h"

class CRootView;
class CTitleBar;

class CAuthorDetailPanel : public CListPanel {
 public:
  enum { PAGE_SIZE = 20 };
  CAuthorDetailPanel();
  ~CAuthorDetailPanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageChanged(CListCtrl* list, int page) override;

  // Shows an author (or, for kind 3, a series) reply: rows, works and the page bar.
  void ShowReply(const void* data, int length, int kind);
  // Asks for a page of works (0-based).
  void RequestPage(int page);
  void SetTitleBar(CTitleBar* bar) { m_pTitleBar = bar; }

  int Page() const { return m_nPage; }
  int PageCount() const { return m_nPageCount; }
  int Total() const { return m_nTotal; }
  int WorkCount() const;
  // The texts of the rows in order (for the page's owner and its tests).
  std::u16string RowText(int index) const;
  int RowCount() const;
  // Taps the work with that index (0-based) among the rows shown.
  void TapWork(int index);

 private:
  tagAuthorInfo m_author;
  tagSerialInfo m_serial;
  int m_nKind;
  int m_nPage, m_nPageCount, m_nTotal;
  std::u16string m_id;
  CTitleBar* m_pTitleBar;
  int m_nFirstWorkRow;
  void Clear();
};

class CAuthorDetailPage : public CPanelContentPage {
 public:
  explicit CAuthorDetailPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  int OnKey(int, int) override { return 0; }
  CAuthorDetailPanel* Panel() const { return static_cast<CAuthorDetailPanel*>(m_pPanel); }
};

class CIntroductionPanel : public CListPanel {
 public:
  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel*, const void*, int, int, const char16_t*) override {}
  void ShowText(const char16_t* text);
  std::u16string Text() const;
};

class CIntroductionPage : public CPanelContentPage {
 public:
  explicit CIntroductionPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  int OnKey(int, int) override { return 0; }
  CIntroductionPanel* Panel() const { return static_cast<CIntroductionPanel*>(m_pPanel); }
};

CContainerWidget* CreateAuthorDetailPage(CAppFrame* frame, CRootView* rootView, int kind);
CContainerWidget* CreateIntroductionPage(CAppFrame* frame, CRootView* rootView, int kind);
