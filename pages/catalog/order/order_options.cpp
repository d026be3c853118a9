// The fee page's order rows.
#include "pages/catalog/order/order_options.h"

#include <new>

#include "portal/order_replies.h"
#include "ui/controls/control_support.h"
#include "ui/controls/list_ctrl.h"
#include "ui/controls/list_items.h"
#include "ui/framework/ui_metrics.h"

namespace {

// Treats null and empty text alike, so a reply field that is absent and one that came empty lead
// to the same choice of rows.
bool Has(const char16_t* s) { return s && s[0]; }

// Gives every row its fonts and images but no text, buttons or record. It returns null when memory
// runs out, so each caller has to check before touching the row.
CChoiceItem* NewRow(const tagOrderRowStyle& style) {
  CChoiceItem* row = new (std::nothrow) CChoiceItem();
  if (!row) return nullptr;
  row->SetTitleFont(style.titleFont, 0, 0);
  row->SetDetailFont(style.detailFont, 0, 0);
  row->SetImages(style.buttonImage, style.focusImage);
  return row;
}

// A list 240 wide gives 228; a list of 12 or less gives 1, so the wrap width never reaches zero or
// below.
int TextWidth(const tagOrderRowStyle& style) { return style.listWidth - 12 > 0 ? style.listWidth - 12 : 1; }

// Appends the row and hands it its record; a record that cannot be made leaves the row without one.
void Append(CListCtrl* list, CChoiceItem* row, tagOrderOption* record) {
  if (record) row->SetRecord(record);
  list->AddItem(row, 1);
}

// The record starts zeroed, so serialCount, fascicleID and isOrdered stay unset unless the caller
// fills them in afterwards. A null catalog leaves the catalogue fields unset as well.
tagOrderOption* NewOption(const char16_t* productID, const tagProductCatalog* catalog) {
  tagOrderOption* o = new (std::nothrow) tagOrderOption{};
  if (!o) return nullptr;
  o->productID = UiCopyText(productID);
  if (catalog) {
    o->catalogID = UiCopyText(catalog->catalogID);
    o->catalogName = UiCopyText(catalog->catalogName);
    o->catalogType = catalog->catalogType;
  }
  return o;
}

// An offer row: the fee text, one button labelled from the charge text.
int AddOffer(CListCtrl* list, const tagOrderRowStyle& style, const char16_t* text, const char16_t* chargeDesc,
             tagOrderOption* record, int twoButtons) {
  CChoiceItem* row = NewRow(style);
  if (!row) {
    // The caller built the record before the row existed and passed it over for good, so with no
    // row to carry it, it has to be freed here.
    FreeOrderOption(record);
    return 0;
  }
  row->SetWrappedText(text ? text : u"", TextWidth(style));
  row->SetButtons(1, twoButtons);
  char16_t* label = MakeOrderLabel(chargeDesc);
  row->SetCaption(label, 1);
  delete[] label;
  Append(list, row, record);
  return 1;
}

}  // namespace

char16_t* MakeOrderLabel(const char16_t* chargeDesc) {
  if (!Has(chargeDesc)) return UiCopyText(u"确认订购");
  char16_t* label = UiCopyText(chargeDesc);
  if (!label) return nullptr;
  int n = 0;
  while (label[n]) ++n;
  // Cuts in place: with n above 4 the copy is long enough for index 4, so six characters become
  // the first four and a label of four or fewer stays whole.
  if (n > 4) label[4] = 0;
  return label;
}

void AddTextRow(CListCtrl* list, const char16_t* text, const tagOrderRowStyle& style) {
  if (!list) return;
  CChoiceItem* row = NewRow(style);
  if (!row) return;
  row->SetWrappedText(text ? text : u"", TextWidth(style));
  row->SetShowButtons(0);
  row->SetButtons(0, 0);
  row->SetSelectable(0);
  list->AddItem(row, 1);
}

int AddFascicleOrderOptions(const tagFascicleList* issues, CListCtrl* list, const tagOrderRowStyle& style) {
  if (!issues || !issues->fascicles || !list) return 0;
  // The result is the growth of the list, so rows already present don't count, while blank rows
  // do.
  const int before = list->GetItemCount();
  const CPtrArray& all = *issues->fascicles;
  int width = style.listWidth - UiMetrics().m_nLen5a - UiMetrics().m_nLen10b;
  if (width < 1) width = 1;
  bool first = true;
  for (int i = 0; i < all.m_nCount; ++i) {
    auto* issue = static_cast<const tagFascicleInfo*>(all.m_ppData[i]);
    if (!issue) continue;
    // The flag, not the index, decides on the separator: for the entries null, A, B the list gets
    // A, blank, B, with no blank row on top.
    if (!first) AddTextRow(list, u"", style);
    first = false;
    CChoiceItem* row = NewRow(style);
    if (!row) continue;
    row->SetWrappedText(Has(issue->feeDescription) ? issue->feeDescription : u"", width);
    row->SetButtons(1, 0);
    row->SetCaption(issue->isOrdered == 1 ? u"开始阅读" : u"确认订购", 0);
    tagOrderOption* o = new (std::nothrow) tagOrderOption{};
    if (o) {
      // Uses the same test as the caption above, so the button's text and the record agree; any
      // value other than 1 means still to be ordered.
      o->isOrdered = issue->isOrdered == 1 ? 1 : 0;
      o->productID = UiCopyText(issue->productID);
      o->fascicleID = UiCopyText(issue->fascicleID);
    }
    Append(list, row, o);
  }
  return list->GetItemCount() - before;
}

int AddProductOrderOptions(const tagContentProductInfo* info, const tagProductInfo* product, CListCtrl* list,
                           const tagOrderRowStyle& style) {
  if (!info || !product || !list) return 0;
  const int before = list->GetItemCount();
  const tagProductCatalog* catalog = info->catalogInfo;
  // The coupon text comes first and puts its blank row after itself; each later block puts one
  // before itself, so the list doesn't end in a blank row.
  if (Has(info->couponInfo)) {
    AddTextRow(list, info->couponInfo, style);
    AddTextRow(list, u"", style);
  }
  AddOffer(list, style, product->feeDescription, product->chargeDesc, NewOption(product->productID, catalog), 0);
  const tagFascicleInfo* issue = info->fascicleInfo;
  // Without a product id there is nothing to order, so the issue's blank row is left out along
  // with its offer.
  if (issue && Has(issue->productID)) {
    AddTextRow(list, u"", style);
    tagOrderOption* o = NewOption(issue->productID, catalog);
    if (o) o->fascicleID = UiCopyText(issue->fascicleID);
    AddOffer(list, style, issue->feeDescription, issue->chargeDesc, o, 1);
  }
  int batches = 0;
  if (info->batchProducts) {
    for (int i = 0; i < info->batchProducts->m_nCount; ++i) {
      auto* batch = static_cast<const tagBatchProductInfo*>(info->batchProducts->m_ppData[i]);
      if (!batch) continue;
      AddTextRow(list, u"", style);
      tagOrderOption* o = NewOption(product->productID, catalog);
      // A batch record carries the same product id as the plain product offer; serialCount is what
      // tells the two apart.
      if (o) o->serialCount = batch->serialCount;
      AddOffer(list, style, batch->feeDescription, batch->chargeDesc, o, 0);
      ++batches;
    }
  }
  // The book package follows the last offer: a record with the catalogue only. An issue offer that
  // could not be made (no product) leaves it out too, unless batch offers came after it.
  if (catalog && (batches > 0 || !issue || Has(issue->productID))) {
    AddTextRow(list, u"", style);
    AddOffer(list, style, catalog->feeDescription, catalog->chargeDesc, NewOption(nullptr, catalog), 0);
  }
  if (Has(info->chargeText)) {
    AddTextRow(list, u"", style);
    AddTextRow(list, info->chargeText, style);
  }
  // With a product, an issue offer, two batches and a catalogue, but no coupon or charge text,
  // this is 1 + 2 + 4 + 2 = 9 when every row could be made.
  return list->GetItemCount() - before;
}
