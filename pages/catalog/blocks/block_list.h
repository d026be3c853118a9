// The block list: a paged list whose items are the block rows of one catalogue screen. Its scroll bar
// takes the pen first; it routes other pen events to the row under the pen, turns a tap on a row's
// control into a block action for its owner, scrolls by moving the rows' widgets, keeps an edited
// keyword field above the input panel, and ends a paged block screen with the page-jump bar.
#pragma once
#include "core/ptr_array.h"
#include "pages/catalog/blocks/block_types.h"
#include "platform/native_edit.h"
#include "ui/controls/paged_list.h"
#include "ui/framework/widget.h"

class CBookListBlock;
class COrvoFont;

// The (block type, control kind) -> action table of a tap; 0 when the tap leads to no action.
int BlockActionFor(int blockType, int controlKind, const tagBlockActionData* data);

class CBlockListCtrl : public CPagedList, public IBlockEventSink, public IEditFocusListener, public IListListener {
 public:
  enum { ETag_PageBar = 1000, ETag_PageBar2 = 2000 };

  CBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode);
  ~CBlockListCtrl() override;

  // Rows (owned), in block order; the page-jump bar, when there is one, follows them.
  int AddRow(CBookListBlock* row);
  int GetRowCount() const;
  CBookListBlock* GetRow(int i) const;
  void ClearBlocks();
  CBookListBlock* GetCurrentBlock() const { return m_pCurrent; }
  void ForgetCurrentBlock() { m_pCurrent = nullptr; }
  CBookListBlock* GetSelectedRow() const;
  // Lays the rows out in the list and puts the view top at 0.
  void ResetView();
  // Gives every search row the keyword.
  void SetSearchText(const std::u16string& text);
  // The page-jump bar for the page shown (from 0), after the page count was set; shown when there is
  // more than one page. Called again it only moves the bar to that page.
  void BuildPageBar(int page);
  int GetPageBarPage() const { return GetCurrentPage(); }
  // The page-bar buttons' rectangles (first, previous, next, last) where the bar was last drawn; 0
  // when the button is hidden or disabled.
  int PageBarButton(int index, tagUiRect* rect) const;
  int GetMode() const { return m_nMode; }
  void SetOwner(IBlockActionListener* owner) { m_pOwner = owner; }

  int OnKey(int key, int action) override;
  int OnPen(int action, int x, int y) override;
  int SetPosition(int x, int y) override;
  int SetSize(int cx, int cy) override;
  // Every change of the view top moves the rows' controls by the change.
  void UpdateVisibleRange(int first, int last) override;

  // IBlockEventSink
  int OnBlockEvent(CBookListBlock* row, tagBlockActionData* data, int event, tagBlockControl* control,
                   int* out) override;
  // IEditFocusListener: the input panel opened (2) or closed (3) for a keyword field.
  void OnEditFocus(CNativeEdit* edit, int code) override;
  // IListListener: the page-jump bar's pages go to the owner.
  int OnItemActivated(CListCtrl*, int, CListItem*) override { return 0; }
  int OnPageChanged(CListCtrl* list, int page) override;

 private:
  void ShiftRows(int dy);
  void DoSearch(CBookListBlock* row, tagBlockActionData* data, tagBlockControl* control);
  void UpdateBarButtons();

  IBlockActionListener* m_pOwner;
  int m_nMode;
  CBookListBlock* m_pCurrent;
  int m_nAppliedTop;  // the view top the rows' controls stand at
  int m_nShift;
};

CBlockListCtrl* CreateBlockListCtrl(CAppFrame* frame, IBlockActionListener* owner, int mode);
