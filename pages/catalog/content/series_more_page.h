// The series page ("同系列"): the other items of a content item's series, 20 a page; choosing one
// opens its detail page, "刷新" asks the page again without the cache.
#pragma once
#include <cstdint>
#include <string>

#include "portal/series_replies.h"
#include "ui/controls/list_items.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/tab_container.h"

class CRootView;

// Page 28: a getSerialContentInfo reply and the content whose series it lists.
struct tagSeriesPageArgs {
  const void* data;
  int length;
  const char16_t* contentID;
};

class CSeriesMorePanel : public CListPanel, public IListItemOwner {
 public:
  enum { PAGE_SIZE = 20 };
  CSeriesMorePanel();
  ~CSeriesMorePanel() override;

  void OnListShownWith(intptr_t a, intptr_t b) override;
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  void OnItemPart(void* data, intptr_t tag, int part) override;

  void Refresh();
  void RequestPage(int page);
  void ChooseItem(int index);
  int ItemCount() const { return m_reply.items.m_nCount; }
  int PageCount() const { return m_nPageCount; }
  std::u16string ItemText(int index) const;

 private:
  tagSerialContentList m_reply;
  int m_nPageCount, m_nRequestedPage, m_nCurrentPage;
  std::u16string m_contentId;
  void Rebuild();
  void TakeReply(const void* data, int length);
};

class CSeriesMorePage : public CPanelContentPage {
 public:
  explicit CSeriesMorePage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnKey(int, int) override { return 0; }
  CSeriesMorePanel* Panel() const { return static_cast<CSeriesMorePanel*>(m_pPanel); }
};

CContainerWidget* CreateSeriesMorePage(CAppFrame* frame, CRootView* rootView, int kind);
