// Edit boxes over the presented frame: focus, input routing, caret placement and drawing.
#include "host/edit_view.h"

#include <algorithm>
#include <vector>

#include "host/display.h"
#include "host/input.h"
#include "host/messages.h"
#include "host/text_render.h"

namespace host {

namespace {

// Keeps a registry of live edit boxes, sends keys, queued text and pen messages to the right one,
// and draws them over a finished frame. A box joins g_views in its constructor and leaves in its
// destructor; g_focused is the box that gets keys and text, g_penCapture the one that follows a
// pen drag. Input changes the box's model, then KeepCaretVisible wraps the text again and adjusts
// the scroll position that IndexAtPoint and Paint both work from. Painting runs oldest first and
// pen presses are offered newest first, so the box drawn on top is asked first.
std::vector<EditView*> g_views;  // oldest first
EditView* g_focused = nullptr;
EditView* g_penCapture = nullptr;
bool g_panelShown = false;

constexpr int kMargin = 2;
constexpr uint32_t kTextColour = 0x000000;        // 0x00BBGGRR
constexpr uint32_t kSelectedTextColour = 0xFFFFFF;
constexpr uint16_t kFill = 0xFFFF;                // white, RGB565
// Packs 8-bit red 10, green 36 and blue 106 into 5, 6 and 5 bits: 1 << 11, 9 << 5 and 13 combine
// to 0x092D.
constexpr uint16_t kSelectionFill = (10 >> 3) << 11 | (36 >> 2) << 5 | (106 >> 3);
constexpr uint16_t kInk = 0x0000;

// Cuts the box down to both the frame and the clip before writing, so coordinates may lie outside
// either and an empty overlap writes nothing. The right and bottom edges are exclusive.
void FillBox(const HostBitmap& frame, int l, int t, int r, int b, uint16_t colour, const TextRect& clip) {
  l = std::max({l, 0, clip.left});
  t = std::max({t, 0, clip.top});
  r = std::min({r, frame.width, clip.right});
  b = std::min({b, frame.height, clip.bottom});
  for (int y = t; y < b; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(frame.bits + static_cast<size_t>(y) * static_cast<size_t>(frame.strideBytes));
    for (int x = l; x < r; ++x) row[x] = colour;
  }
}

inline bool IsHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }

}  // namespace

EditView::EditView() {
  g_views.push_back(this);
  SetFontHeight(fontHeight_);
}

EditView::~EditView() {
  // The globals hold plain pointers, so they must let go of this box before it dies, or the
  // routing functions would call into freed memory. The focus callback is not told.
  if (g_focused == this) g_focused = nullptr;
  if (g_penCapture == this) g_penCapture = nullptr;
  g_views.erase(std::remove(g_views.begin(), g_views.end(), this), g_views.end());
  DeleteTextFont(font_);
}

void EditView::SetFontHeight(int height) {
  if (height <= 0) return;
  // The font_ test lets the constructor ask for the default height and still get its first font,
  // although the height is unchanged.
  if (font_ && height == fontHeight_) return;
  DeleteTextFont(font_);
  fontHeight_ = height;
  font_ = CreateTextFont(nullptr, height, false, false);
}

void EditView::SetRect(int left, int top, int right, int bottom) {
  left_ = left;
  top_ = top;
  // An inverted rectangle collapses to zero width or height, so later size sums never go negative.
  // The wrap width and the number of visible lines may change here, hence the new scroll position.
  right_ = std::max(left, right);
  bottom_ = std::max(top, bottom);
  KeepCaretVisible();
}

// Hiding leaves the keyboard focus where it is; RouteEditKey and RouteEditText test visibility
// themselves and pass nothing to a hidden focused box.
void EditView::SetVisible(bool visible) {
  visible_ = visible;
  if (!visible && g_penCapture == this) g_penCapture = nullptr;
}

bool EditView::focused() const { return g_focused == this; }

void EditView::SetFocus(bool focus) {
  if (focus) {
    if (g_focused == this) return;
    // The old box gives up the focus through its own SetFocus, which also ends its composition.
    // Its callback runs while no box holds the focus.
    if (EditView* old = g_focused) old->SetFocus(false);
    g_focused = this;
    if (g_panelShown) SetTextInputRect(left_, top_, right_, bottom_);
    if (focusCallback_) focusCallback_(true);
  } else {
    if (g_focused != this) return;
    // Cleared before the callback runs, so a callback that calls SetFocus(false) again returns at
    // once instead of recursing.
    g_focused = nullptr;
    model_.ClearComposition();
    if (focusCallback_) focusCallback_(false);
  }
}

int EditView::TextWidth(const std::u16string& s, int from, int count) const {
  if (!font_ || count <= 0) return 0;
  return MeasureText(font_, s.data() + from, count);
}

// Line starts are kept in the model and are only as fresh as the last Wrap, so the code that reads
// them calls this first. A masked box measures one mask character whatever text it is handed, and
// a missing font measures as zero.
void EditView::Layout() {
  if (!model_.multiLine()) return;
  int width = right_ - left_ - 2 * kMargin;
  const bool masked = model_.masked();
  const TextFont* font = font_;
  model_.Wrap(
      [font, masked](const char16_t* text, int count) {
        if (!font) return 0;
        if (masked) return MeasureText(font, &kEditMaskChar, 1);
        return MeasureText(font, text, count);
      },
      width);
}

void EditView::KeepCaretVisible() {
  Layout();
  if (model_.multiLine()) {
    int visibleLines = std::max(1, (bottom_ - top_ - 2) / std::max(1, fontHeight_));
    int line = model_.LineOfIndex(model_.caret());
    if (line < firstLine_) firstLine_ = line;
    if (line >= firstLine_ + visibleLines) firstLine_ = line - visibleLines + 1;
    int lines = static_cast<int>(model_.lines().size());
    firstLine_ = std::clamp(firstLine_, 0, std::max(0, lines - 1));
    scrollX_ = 0;
    return;
  }
  std::u16string shown = model_.DisplayText();
  int caret = std::min(model_.caret(), static_cast<int>(shown.size()));
  // The composition is drawn at the caret but is not part of the display text, so the width up to
  // its own cursor is added here.
  int caretX = TextWidth(shown, 0, caret) + TextWidth(model_.composition(), 0, model_.compositionCursor());
  int inner = std::max(1, right_ - left_ - 2 * kMargin);
  // Puts the caret on the last inner pixel column: with inner 100 and caretX 150, scrollX_ becomes
  // 51 and the caret lands at offset 99.
  if (caretX - scrollX_ > inner - 1) scrollX_ = caretX - inner + 1;
  if (caretX < scrollX_) scrollX_ = caretX;
  if (scrollX_ < 0) scrollX_ = 0;
}

int EditView::IndexAtPoint(int x, int y) {
  std::u16string shown = model_.DisplayText();
  int start = 0, end = static_cast<int>(shown.size());
  if (model_.multiLine()) {
    Layout();
    const std::vector<int>& lines = model_.lines();
    int line = firstLine_ + (y - top_ - 1) / std::max(1, fontHeight_);
    // Points above or below the text fall on the first or last line. The clamp needs at least one
    // line, since an empty list would make its upper bound -1.
    line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
    start = lines[static_cast<size_t>(line)];
    end = line + 1 < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line) + 1] : end;
    // The line break is left out, so a tap to the right of the text puts the caret before the
    // break and not at the start of the next line.
    if (end > start && shown[static_cast<size_t>(end) - 1] == u'\n') --end;
  }
  int px = left_ + kMargin - scrollX_;
  for (int i = start; i < end;) {
    // A surrogate pair is measured and stepped over as one character, so a hit never lands between
    // its halves.
    int units = (IsHigh(shown[static_cast<size_t>(i)]) && i + 1 < end) ? 2 : 1;
    int w = TextWidth(shown, i, units);
    // The nearer edge of the character wins, with the middle pixel of an odd width counted to the
    // left: for w 7, offsets 0 to 3 give i and 4 to 6 go past it.
    if (x < px + w / 2 + (w & 1)) return i;
    px += w;
    i += units;
  }
  return end;
}

bool EditView::HandleKey(uint32_t vk, bool down, intptr_t keyData) {
  // Releases are taken but change nothing.
  if (!down) return true;
  const bool shift = (keyData & kKeyDataShift) != 0;
  const bool control = (keyData & kKeyDataControl) != 0;
  switch (vk) {
    case VK_BACK: model_.Backspace(); break;
    case 46: model_.DeleteForward(); break;
    case VK_LEFT: model_.CaretLeft(shift); break;
    case VK_RIGHT: model_.CaretRight(shift); break;
    case VK_HOME: model_.CaretHome(shift); break;
    case VK_END: model_.CaretEnd(shift); break;
    case VK_RETURN: model_.NewLine(); break;
    case VK_UP:
    case VK_DOWN:
      if (model_.multiLine()) {
        Layout();
        // Up and down keep the caret's pixel column, not its character count: the caret becomes a
        // point on the target row and IndexAtPoint finds the nearest index there. At the first or
        // last line the caret stays put.
        int line = model_.LineOfIndex(model_.caret()) + (vk == VK_UP ? -1 : 1);
        if (line >= 0 && line < static_cast<int>(model_.lines().size())) {
          std::u16string shown = model_.DisplayText();
          int lineStart = model_.LineIndex(model_.LineOfIndex(model_.caret()));
          int x = left_ + kMargin + TextWidth(shown, lineStart, model_.caret() - lineStart);
          // This may lie outside the box when the target line is scrolled away. One line above
          // firstLine_ gives an offset of -fontHeight_, which IndexAtPoint divides back to exactly
          // -1.
          int y = top_ + 1 + (line - firstLine_) * fontHeight_;
          model_.MoveCaretTo(IndexAtPoint(x, y), shift);
        }
      }
      break;
    case 65:
      if (control) model_.SelectAll();
      break;
    default:
      break;
  }
  KeepCaretVisible();
  return true;
}

void EditView::HandleText(const std::u16string& text) {
  // The finished text takes the place of the composition, so that must go first or both would
  // show.
  model_.ClearComposition();
  model_.Type(text);
  KeepCaretVisible();
}

void EditView::HandleComposition(const std::u16string& text, int cursor) {
  model_.SetComposition(text, cursor);
  KeepCaretVisible();
}

bool EditView::HandlePen(uint32_t msg, int x, int y) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
    if (!visible_ || x < left_ || x >= right_ || y < top_ || y >= bottom_) return false;
    if (tapCallback_) tapCallback_();
    SetFocus(true);
    // The press passes false and later moves pass true, the argument that carries Shift for the
    // arrow keys, so a drag extends from the pressed index.
    model_.MoveCaretTo(IndexAtPoint(x, y), false);
    KeepCaretVisible();
    penCapture_ = true;
    g_penCapture = this;
    return true;
  }
  // Once the press was taken, moves count even outside the rectangle, and IndexAtPoint limits them
  // to the text.
  if (!penCapture_) return false;
  if (msg == WM_MOUSEMOVE) {
    model_.MoveCaretTo(IndexAtPoint(x, y), true);
    KeepCaretVisible();
  } else if (msg == WM_LBUTTONUP) {
    penCapture_ = false;
    if (g_penCapture == this) g_penCapture = nullptr;
  }
  return true;
}

void EditView::Paint(const HostBitmap& frame) {
  if (!visible_ || right_ <= left_ || bottom_ <= top_ || !frame.bits) return;
  TextRect clip{left_, top_, right_, bottom_};
  FillBox(frame, left_, top_, right_, bottom_, kFill, clip);
  if (!font_) return;
  Layout();
  const std::u16string shown = model_.DisplayText();
  const std::u16string& comp = model_.composition();
  const bool focus = focused();
  // Without the focus both ends are 0, so no selection is drawn.
  const int selStart = focus ? model_.selectionStart() : 0;
  const int selEnd = focus ? model_.selectionEnd() : 0;
  const int caret = std::min(model_.caret(), static_cast<int>(shown.size()));
  const TextRect inner{left_ + kMargin, top_, right_ - kMargin, bottom_};
  const TextRect drawClip{std::max(inner.left, clip.left), clip.top, std::min(inner.right, clip.right), clip.bottom};

  // One segment of the display text at pen x on baseline row y; returns its width.
  auto segment = [&](int from, int to, int x, int y, bool selected) {
    if (to <= from) return 0;
    int w = TextWidth(shown, from, to - from);
    if (selected) FillBox(frame, x, y, x + w, y + fontHeight_, kSelectionFill, drawClip);
    TextRect r{x, y, x + w + fontHeight_, y + fontHeight_};
    DrawText(&frame, font_, shown.data() + from, to - from, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP,
             selected ? kSelectedTextColour : kTextColour, &drawClip);
    return w;
  };
  auto drawComposition = [&](int x, int y) {
    if (comp.empty()) return 0;
    int w = TextWidth(comp, 0, static_cast<int>(comp.size()));
    TextRect r{x, y, x + w + fontHeight_, y + fontHeight_};
    DrawText(&frame, font_, comp.data(), static_cast<int>(comp.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP,
             kTextColour, &drawClip);
    FillBox(frame, x, y + fontHeight_ - 1, x + w, y + fontHeight_, kInk, drawClip);  // underline
    return w;
  };

  // A single-line box is treated as one line starting at 0, so both kinds share the loop below.
  const std::vector<int> starts = model_.multiLine() ? model_.lines() : std::vector<int>{0};
  const int lineCount = static_cast<int>(starts.size());
  int y0 = model_.multiLine() ? top_ + 1 : top_ + (bottom_ - top_ - fontHeight_) / 2;
  // A font taller than the box would centre to a start above it; the text then begins at the top
  // edge.
  if (y0 < top_) y0 = top_;
  for (int line = model_.multiLine() ? firstLine_ : 0; line < lineCount; ++line) {
    int y = y0 + (line - (model_.multiLine() ? firstLine_ : 0)) * fontHeight_;
    if (y >= bottom_) break;
    int from = starts[static_cast<size_t>(line)];
    int to = line + 1 < lineCount ? starts[static_cast<size_t>(line) + 1] : static_cast<int>(shown.size());
    int visibleTo = (to > from && shown[static_cast<size_t>(to) - 1] == u'\n') ? to - 1 : to;
    int x = inner.left - scrollX_;
    // An index on a line boundary belongs to the later line: with starts 0 and 5, caret 5 shows on
    // the second line. Only the last line also accepts a caret at its very end.
    bool caretHere = caret >= from && (caret < to || line == lineCount - 1) &&
                     !(caret == to && line + 1 < lineCount);
    int caretX = -1;
    // Before the caret, then the composition (when the caret is on this line), then the rest; each
    // piece split by the selection.
    auto run = [&](int a, int b) {
      // Clamping the selection to the piece yields plain, selected and plain parts, any of which
      // may be empty. Selection 2 to 6 in piece 0 to 4 gives 0-2 plain, 2-4 selected and 4-4
      // nothing.
      int s = std::clamp(selStart, a, b), e = std::clamp(selEnd, a, b);
      x += segment(a, s, x, y, false);
      x += segment(s, e, x, y, true);
      x += segment(e, b, x, y, false);
    };
    if (caretHere) {
      run(from, std::min(caret, visibleTo));
      // Taken before drawComposition moves x on, because the caret may stand inside the
      // composition.
      caretX = x + TextWidth(comp, 0, model_.compositionCursor());
      x += drawComposition(x, y);
      run(std::min(caret, visibleTo), visibleTo);
    } else {
      run(from, visibleTo);
    }
    if (focus && caretX >= 0) FillBox(frame, caretX, y, caretX + 1, y + fontHeight_, kInk, clip);
  }
}

EditView* FocusedEditView() { return g_focused; }

bool RouteEditKey(uint32_t msg, uint32_t vk, intptr_t keyData) {
  EditView* v = g_focused;
  if (!v || !v->visible()) return false;
  return v->HandleKey(vk, msg == WM_KEYDOWN, keyData);
}

bool RouteEditText() {
  bool any = false;
  TextInputEvent e;
  // The queue is emptied even when no box can take the text, so old typing does not turn up in a
  // box focused later.
  while (TakeTextInputEvent(&e)) {
    EditView* v = g_focused;
    if (!v || !v->visible()) continue;  // typed with nowhere to go: dropped
    if (e.composing) v->HandleComposition(e.text, e.cursor);
    else v->HandleText(e.text);
    any = true;
  }
  return any;
}

bool RouteEditPen(uint32_t msg, int x, int y) {
  // Anything but a press goes only to the box that took the pen down; without one it is left to
  // the caller.
  if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK) return g_penCapture ? g_penCapture->HandlePen(msg, x, y) : false;
  for (auto it = g_views.rbegin(); it != g_views.rend(); ++it) {
    if ((*it)->HandlePen(msg, x, y)) return true;
  }
  return false;
}

void PaintEditViews(const HostBitmap& frame) {
  for (EditView* v : g_views) v->Paint(frame);
}

void ShowInputPanel(bool show) {
  // Remembered so that SetFocus can report the rectangle of a box focused while the panel is
  // already up.
  g_panelShown = show;
  SetTextInputActive(show);
  if (show && g_focused) SetTextInputRect(g_focused->left(), g_focused->top(), g_focused->right(), g_focused->bottom());
}

bool IsInputPanelShown() { return g_panelShown; }

}  // namespace host
