// Edit boxes on the screen: an edit model with a rectangle, visibility and the keyboard focus, drawn
// over the presented frame (never into the back buffer, so the program's own drawing stays as it
// is) and fed by keys, typed text, input-method composition and the pen. The input panel is the
// desktop's text input, on while an editable box holds the focus.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/bitmap.h"
#include "host/edit_model.h"

namespace host {

class TextFont;

// Modifier bits host key messages carry in lParam (host-private bits of the key data).
constexpr intptr_t kKeyDataShift = intptr_t(1) << 25;
constexpr intptr_t kKeyDataControl = intptr_t(1) << 26;

class EditView {
 public:
  EditView();
  ~EditView();
  EditView(const EditView&) = delete;
  EditView& operator=(const EditView&) = delete;

  EditModel& model() { return model_; }
  const EditModel& model() const { return model_; }

  // Text height in pixels (a cell height, as fonts are made); 0 keeps the current font.
  void SetFontHeight(int height);
  void SetRect(int left, int top, int right, int bottom);
  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }
  void SetVisible(bool visible);
  bool visible() const { return visible_; }

  // The keyboard focus: at most one box holds it. Giving it to this box takes it from the box that
  // held it (whose callback hears "lost" first). The callback receives true when the box gains it.
  void SetFocus(bool focus);
  bool focused() const;
  void SetFocusCallback(std::function<void(bool gained)> callback) { focusCallback_ = std::move(callback); }
  // Called after a tap on the box (before the caret moves).
  void SetTapCallback(std::function<void()> callback) { tapCallback_ = std::move(callback); }

  // Input for this box. HandleKey takes a host virtual key and the key data (modifier bits above);
  // every key is the box's while it holds the focus, so it always reports true.
  bool HandleKey(uint32_t vk, bool down, intptr_t keyData);
  void HandleText(const std::u16string& text);
  void HandleComposition(const std::u16string& text, int cursor);
  // Pen in screen pixels: msg is the host's button or move message. True when the box took it.
  bool HandlePen(uint32_t msg, int x, int y);

  // Draws the box onto a presented frame: white fill, black text (masked for a secret box), the
  // selection, the composition underlined at the caret and, while focused, the caret.
  void Paint(const HostBitmap& frame);

  // After the program changed the model: lays the text out again and scrolls the caret into view.
  void KeepCaretVisible();
  // Index of the first character of a line as the box lays its text out (-1: the caret's line).
  int LineIndex(int line) {
    Layout();
    return model_.LineIndex(line);
  }

  // Lines drawn by the last layout (multi-line boxes), and the first one shown.
  int firstVisibleLine() const { return firstLine_; }
  int scrollX() const { return scrollX_; }

 private:
  void Layout();
  int IndexAtPoint(int x, int y);
  int TextWidth(const std::u16string& s, int from, int count) const;

  EditModel model_;
  TextFont* font_ = nullptr;
  int fontHeight_ = 16;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  bool visible_ = false;
  bool penCapture_ = false;
  int scrollX_ = 0;
  int firstLine_ = 0;
  std::function<void(bool)> focusCallback_;
  std::function<void()> tapCallback_;
};

// The box holding the keyboard focus, or null.
EditView* FocusedEditView();
// Routes a key, typed text or pen event to the boxes: keys and text to the focused visible box,
// the pen to the topmost visible box under it (and to the box that took the pen down until the pen
// goes up). True when a box took the event; the screen should then be presented again.
bool RouteEditKey(uint32_t msg, uint32_t vk, intptr_t keyData);
bool RouteEditText();  // takes every queued text event (host/input.h)
bool RouteEditPen(uint32_t msg, int x, int y);
// Draws every visible box, oldest first, onto a presented frame.
void PaintEditViews(const HostBitmap& frame);

// The input panel: typed text comes in while it is shown (the desktop's text input).
void ShowInputPanel(bool show);
bool IsInputPanelShown();

}  // namespace host
