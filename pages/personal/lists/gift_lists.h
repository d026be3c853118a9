// The gift lists of the user space: the books given to the user and the books the user gave, ten to
// a page, one row per gift with the title, the other person's number and the time; a title opens the
// book's detail page.
#pragma once
#include <string>
#include <vector>

#include "ui/controls/list_panel.h"
#include "ui/controls/list_row.h"

class CTextLabel;
class COrvoImage;
class CGiftPanel;

struct tagGiftBookItem {
  std::u16string contentId;
  std::u16string title;       // "《name》"
  std::u16string contentName;
  std::u16string time;
  std::u16string person;      // "赠送者:phone" or "获赠者:phone"
};

class CGiftBookRow : public CListRow {
 public:
  // A null item makes the empty row of its kind (0 received, 1 given).
  CGiftBookRow(CAppFrame* frame, COrvoFont* font, CGiftPanel* panel, const tagGiftBookItem* item, int emptyKind);
  ~CGiftBookRow() override;
  int MeasureHeight(int width) override;
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override;
  int OnPenEvent(int action, int x, int y) override;
  int OnKey(int key, int action) override;
  void OnDeselect(int flag, int redraw) override;
  int IsSelectable() override { return m_pItem ? 1 : 0; }

  const tagGiftBookItem* GetItem() const { return m_pItem; }
  CTextLabel* GetLabel(int i) const { return (i >= 0 && i < 3) ? m_pLabels[i] : nullptr; }
  const char16_t* EmptyText() const;

 private:
  CAppFrame* m_pFrame;
  CGiftPanel* m_pPanel;
  const tagGiftBookItem* m_pItem;  // the panel's
  int m_nEmptyKind;
  CTextLabel* m_pLabels[3];  // name, person, time
  COrvoImage* m_pLine;
};

class CGiftPanel : public CListPanel {
 public:
  explicit CGiftPanel(int kind);
  ~CGiftPanel() override;

  void OnListShownWith(intptr_t, intptr_t) override { Open(); }
  void OnPortalReply(CPortalChannel* channel, const void* data, int length, int requestType,
                     const char16_t* file) override;
  int OnPageChanged(CListCtrl* list, int page) override;

  // Asks page 1 again.
  void Open();
  void RequestPage(int index);
  void OpenDetail(const tagGiftBookItem* item);
  void FillList(const void* data, int length);

  int GetKind() const { return m_nKind; }
  int GetPage() const { return m_nPage; }
  int GetTotal() const { return m_nTotal; }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }

 private:
  int m_nKind;  // 0 received, 1 given
  std::vector<tagGiftBookItem> m_items;
  int m_nTotal;
  int m_nPage;  // from 1
  int m_bDetailPending;
  std::u16string m_detailId;
};

class CReceivedGiftsPanel : public CGiftPanel {
 public:
  CReceivedGiftsPanel() : CGiftPanel(0) {}
};

class CGivenGiftsPanel : public CGiftPanel {
 public:
  CGivenGiftsPanel() : CGiftPanel(1) {}
};

CGiftPanel* CreateReceivedGiftsPanel(CAppFrame* frame);
CGiftPanel* CreateGivenGiftsPanel(CAppFrame* frame);
