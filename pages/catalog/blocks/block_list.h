// The block list: the scrolling list of block rows of one catalogue screen. It routes pen events to
// the row under the pen, turns a tap on a row's control into a block action for its owner, scrolls
// by moving the rows' widgets, keeps an edited keyword field above the input panel, and shows the
// page-jump bar of a paged block screen.
#pragma once
#include "core/ptr_array.h"
#include "pages/catalog/blocks/block_types.h"
#include "platform/native_edit.h"
#include "ui/framework/widget.h"

class CBookListBlock;
class COrvoFont;

// The (block type, control kind) -> action table of a tap; 0 when the tap leads to no action.
int BlockActionFor(int blockType, int controlKind, const tagBlockActionData* data);

class CBlockListCtrl : public CWidget, public IBlockEventSink, public IEditFocusListener {
 public:
  enum { ETag_PageBar = 1000, ETag_PageBar2 = 2000 };

  CBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode);
  ~CBlockListCtrl() override;

  // Rows (owned), in block order.
  int AddRow(CBookListBlock* row);
  int GetRowCount() const { return m_rows.GetCount(); }
  CBookListBlock* GetRow(int i) const { return static_cast<CBookListBlock*>(m_rows.GetAt(i)); }
  void ClearBlocks();
  CBookListBlock* GetCurrentBlock() const { return m_pCurrent; }
  void ForgetCurrentBlock() { m_pCurrent = nullptr; }
  CBookListBlock* GetSelectedRow() const { return m_pSelected; }
  // View top 0 and the visible height.
  void ResetView();
  // Gives every search row the keyword.
  void SetSearchText(const std::u16string& text);
  // Scrolls by a pixel delta clamped to the content; the rows' controls move with it.
  void ScrollBy(int delta);
  int GetViewTop() const { return m_nViewTop; }
  int GetContentHeight() const;
  // The page-jump bar: page count and the page shown (from 0); shown when there is more than one page.
  void SetPageCount(int count) { m_nPageCount = count; }
  int GetPageCount() const { return m_nPageCount; }
  void BuildPageBar(int page) { m_nPage = page; }
  int GetPageBarPage() const { return m_nPage; }
  int HasPageBar() const { return m_nPageCount > 1; }
  // The page-bar buttons' rectangles (first, previous, next, last) in screen coordinates; 0 when hidden.
  int PageBarButton(int index, tagUiRect* rect) const;
  int GetMode() const { return m_nMode; }
  void SetOwner(IBlockActionListener* owner) { m_pOwner = owner; }

  void OnDraw() override;
  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int OnPenEvent(int action, int x, int y) override;

  // IBlockEventSink
  int OnBlockEvent(CBookListBlock* row, tagBlockActionData* data, int event, tagBlockControl* control,
                   int* out) override;
  // IEditFocusListener: the input panel opened (2) or closed (3) for a keyword field.
  void OnEditFocus(CNativeEdit* edit, int code) override;

 private:
  void ShiftRows(int dy);
  int PageBarTop() const;
  int PageBarHeight() const;
  void DoSearch(CBookListBlock* row, tagBlockActionData* data, tagBlockControl* control);

  IBlockActionListener* m_pOwner;
  int m_nMode;
  CPtrArray m_rows;
  CBookListBlock* m_pCurrent;
  CBookListBlock* m_pSelected;
  int m_nViewTop;
  int m_nShift;
  int m_nPageCount;
  int m_nPage;
  int m_nPagePressed;
  COrvoFont* m_pFont;
};

CBlockListCtrl* CreateBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode);
