// The catalogue content page: a catalogue's description (with "我要办理" while a book package is not
// ordered) over its contents, 20 a page; "刷新" asks the page again without the cache.
#pragma once
#include <cstdint>
#include <string>

#include "portal/catalog_replies.h"
#include "portal/portal_app.h"
#include "ui/controls/list_items.h"
#include "ui/controls/list_panel.h"
#include "ui/framework/tab_container.h"

class CRootView;

class CCatalogContentPanel : public CListPanel, public IListItemOwner, public IPortalDialogListener {
 public:
  enum { PAGE_SIZE = 20 };
  CCatalogContentPanel();
  ~CCatalogContentPanel() override;

  void OnListShownWith(intptr_t, intptr_t) override {}
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                        const char16_t* file) override;
  int OnItemActivated(CListCtrl* list, int index, CListItem* item) override;
  int OnPageChanged(CListCtrl* list, int page) override;
  void OnItemPart(void* data, intptr_t tag, int part) override;
  void OnDialogResult(int result) override;

  void SetIds(const char16_t* catalogId, const char16_t* referBlock, const char16_t* catalogName);
  // 0 when the reply is not shown (unparsable, or neither items nor a description).
  int ShowReply(const void* data, int length);
  // Asks the current page again without the cache.
  void Refresh();
  void RequestPage(int page);
  // The order row (row 0 when the catalogue can be ordered) was chosen.
  void ChooseOrder();
  // An item row was chosen (0-based among the items shown).
  void ChooseItem(int index);

  int HasOrderRow() const { return m_bOrderRow; }
  int OrdersWithoutAsking() const { return m_bOrderWithoutAsking; }
  int PageCount() const { return m_nPageCount; }
  int CurrentPage() const { return m_nCurrentPage; }
  int ItemRows() const { return m_nItemRows; }
  std::u16string ItemText(int index) const;

 private:
  tagCatalogContent m_reply;
  int m_bOrderWithoutAsking, m_bOrderRow;
  int m_nCurrentPage, m_nRequestedPage, m_nPageCount, m_nItemRows, m_nFirstItemRow;
  std::u16string m_catalogId, m_referBlock, m_catalogName;
  void Subscribe();
};

class CCatalogContentPage : public CPanelContentPage {
 public:
  explicit CCatalogContentPage(CPageManager* manager) : CPanelContentPage(manager) {}
  void OnCreate() override;
  void OnShow(intptr_t argument) override;
  int OnRightSoftKey(CWidget* sender, const tagCommandEvent& event) override;
  int OnKey(int, int) override { return 0; }
  CCatalogContentPanel* Panel() const { return static_cast<CCatalogContentPanel*>(m_pPanel); }
};

CContainerWidget* CreateCatalogContentPage(CAppFrame* frame, CRootView* rootView, int kind);
