// The rows of the fee page's order list: the offers of a product information reply (the product, the
// issue offer, the batch offers, the book package) and the issues of an issue list, each offer row
// carrying a tagOrderOption that says what its button orders.
#pragma once

class CListCtrl;
class COrvoFont;
class COrvoImage;
struct tagContentProductInfo;
struct tagFascicleList;
struct tagProductInfo;

// What every row of the list is drawn with; the list width is the width the texts wrap to (text rows
// and offers wrap to it less 12 pixels, issues less the small and the touch margin).
struct tagOrderRowStyle {
  COrvoFont* titleFont = nullptr;
  COrvoFont* detailFont = nullptr;
  COrvoImage* buttonImage = nullptr;
  COrvoImage* focusImage = nullptr;
  int listWidth = 0;
};

// A button label: the offer's charge text cut to its first 4 characters, "确认订购" without one.
// The caller frees the result (delete[]).
char16_t* MakeOrderLabel(const char16_t* chargeDesc);

// One row per issue, a blank row between issues; nothing without issues. Returns the rows added.
int AddFascicleOrderOptions(const tagFascicleList* issues, CListCtrl* list, const tagOrderRowStyle& style);
// The coupon text, the product, the issue offer, the batch offers, the book package after the last
// offer and the charge text, with a blank row between them. Returns the rows added.
int AddProductOrderOptions(const tagContentProductInfo* info, const tagProductInfo* product, CListCtrl* list,
                           const tagOrderRowStyle& style);

// Single rows: a text row (not selectable, no button; an empty text makes the blank row between
// offers) and an offer row with one button (two for the issue offer).
void AddTextRow(CListCtrl* list, const char16_t* text, const tagOrderRowStyle& style);
