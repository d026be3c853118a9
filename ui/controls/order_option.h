// The record an order row carries back to the fee page: what to order and which of the row's buttons
// was pressed. The row owns it: its four texts (new[] copies, see UiCopyText) and the record are freed
// with the row.
#pragma once

struct tagOrderOption {
  char16_t* productID;
  char16_t* catalogID;
  char16_t* catalogName;
  char16_t* fascicleID;   // set for an issue row: the row's second button reads "更多分册"
  int catalogType;
  int pressedButton;      // 0 the first button, 1 the second
  int serialCount;
  int isOrdered;
};

// Frees the four texts and the record (allocated with new); null is ignored.
void FreeOrderOption(tagOrderOption* option);
