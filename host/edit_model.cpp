// Edit box text rules: filters, limit, selection, caret movement and line wrapping.
#include "host/edit_model.h"

#include <algorithm>

namespace host {

namespace {

// Holds an edit box's text with its caret and anchor as UTF-16 unit indexes, treating a surrogate
// pair as one character when it moves, cuts or deletes. Typed input passes the filter and the
// limit in Type, which NewLine also uses, while SetText bypasses both. The caret keys end in
// MoveCaretTo, which clamps the index. Wrap stores the line starts that LineIndex, LineOfIndex,
// Home and End read later, so a multi-line box needs a new Wrap after its text changes before they
// are used.
inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

// Changes the rules only: text already held is neither filtered nor cut, even when it breaks the
// new kind or limit.
void EditModel::Configure(int kind, bool readOnly, int limit, bool multiLine) {
  kind_ = (kind == kEditDigits || kind == kEditSecretDigits) ? kind : kEditPlain;
  readOnly_ = readOnly;
  multiLine_ = multiLine;
  SetLimit(limit);
}

void EditModel::SetLimit(int limit) { limit_ = (limit <= 0 || limit > kEditMaxLength) ? kEditMaxLength : limit; }

int EditModel::ClampIndex(int index) const {
  index = std::clamp(index, 0, length());
  // Never between the halves of a pair: step back onto the high half.
  if (index > 0 && index < length() && IsLowSurrogate(text_[index]) && IsHighSurrogate(text_[index - 1])) --index;
  return index;
}

// Works on read-only edits too. A multi-line edit loses its CRs, so CR LF becomes a single LF.
void EditModel::SetText(const std::u16string& text) {
  text_.clear();
  for (char16_t c : text) {
    if (!multiLine_ && (c == u'\r' || c == u'\n')) continue;
    if (multiLine_ && c == u'\r') continue;
    text_.push_back(c);
  }
  if (length() > kEditMaxLength) {
    text_.resize(kEditMaxLength);
    // The cut may have split a pair; a high half left at the end is dropped, making the text one
    // unit shorter than the maximum.
    if (IsHighSurrogate(text_.back())) text_.pop_back();
  }
  caret_ = anchor_ = 0;
  composition_.clear();
  compositionCursor_ = 0;
  // The old line starts could point past the new text, so the layout falls back to one line until
  // the next Wrap.
  lineStarts_.assign(1, 0);
}

std::u16string EditModel::DisplayText() const {
  if (!masked()) return text_;
  // One mask per character: a surrogate pair is one character.
  std::u16string out;
  // The result can be shorter than the text: a letter and one surrogate pair are 3 units but give
  // 2 masks, so caret indexes do not match mask positions directly.
  for (size_t i = 0; i < text_.size(); ++i) {
    if (IsLowSurrogate(text_[i]) && i > 0 && IsHighSurrogate(text_[i - 1])) continue;
    out.push_back(kEditMaskChar);
  }
  return out;
}

void EditModel::SetSelection(int start, int end) {
  anchor_ = ClampIndex(start);
  caret_ = ClampIndex(end);
}

void EditModel::SelectAll() {
  if (text_.empty()) return;
  anchor_ = 0;
  caret_ = length();
}

void EditModel::MoveCaretTo(int index, bool extend) {
  caret_ = ClampIndex(index);
  if (!extend) anchor_ = caret_;
}

// Expects indexes already within the text and off the middle of a pair. An empty range leaves the
// caret and anchor alone.
void EditModel::RemoveRange(int start, int end) {
  if (end <= start) return;
  text_.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
  caret_ = anchor_ = start;
}

void EditModel::DeleteSelection() {
  if (selectionEnd() == 0) return;
  RemoveRange(selectionStart(), selectionEnd());
}

// Runs before the limit is applied, so dropped characters use up no room. Digit edits lose LF here
// as well, even when multi-line.
std::u16string EditModel::Filter(const std::u16string& text) const {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (kind_ != kEditPlain && (c < u'0' || c > u'9')) continue;
    if (c == u'\r') continue;
    if (c == u'\n' && !multiLine_) continue;
    out.push_back(c);
  }
  return out;
}

bool EditModel::Type(const std::u16string& typed) {
  if (readOnly_) return false;
  std::u16string text = Filter(typed);
  // The selection is about to be replaced, so its length counts as free: with limit 5, length 5
  // and 2 units selected, room is 2 and "abc" is cut to "ab".
  int room = limit_ - (length() - selectionLength());
  // Text put in by SetText may already exceed the limit, which makes the room negative.
  if (room < 0) room = 0;
  if (static_cast<int>(text.size()) > room) {
    text.resize(static_cast<size_t>(room));
    if (!text.empty() && IsHighSurrogate(text.back())) text.pop_back();
  }
  if (text.empty()) {
    // Nothing fits: the selection stays as it is (typing over a full edit changes nothing).
    return false;
  }
  int start = selectionStart();
  text_.erase(static_cast<size_t>(start), static_cast<size_t>(selectionLength()));
  text_.insert(static_cast<size_t>(start), text);
  caret_ = anchor_ = start + static_cast<int>(text.size());
  return true;
}

bool EditModel::Backspace() {
  if (readOnly_) return false;
  if (selectionLength() > 0) {
    RemoveRange(selectionStart(), selectionEnd());
    return true;
  }
  if (caret_ == 0) return false;
  int start = caret_ - 1;
  // When the unit before the caret is the low half of a pair, the high half goes with it.
  if (start > 0 && IsLowSurrogate(text_[start]) && IsHighSurrogate(text_[start - 1])) --start;
  RemoveRange(start, caret_);
  return true;
}

bool EditModel::DeleteForward() {
  if (readOnly_) return false;
  if (selectionLength() > 0) {
    RemoveRange(selectionStart(), selectionEnd());
    return true;
  }
  if (caret_ >= length()) return false;
  int end = caret_ + 1;
  if (end < length() && IsHighSurrogate(text_[caret_]) && IsLowSurrogate(text_[end])) ++end;
  RemoveRange(caret_, end);
  return true;
}

bool EditModel::NewLine() {
  if (!multiLine_) return false;
  return Type(u"\n");
}

void EditModel::CaretLeft(bool extend) {
  if (!extend && selectionLength() > 0) {
    MoveCaretTo(selectionStart(), false);
    return;
  }
  // At the start of the text this gives -1, which MoveCaretTo clamps back to 0.
  int i = caret_ - 1;
  if (i > 0 && IsLowSurrogate(text_[i]) && IsHighSurrogate(text_[i - 1])) --i;
  MoveCaretTo(i, extend);
}

void EditModel::CaretRight(bool extend) {
  if (!extend && selectionLength() > 0) {
    MoveCaretTo(selectionEnd(), false);
    return;
  }
  int i = caret_ + 1;
  // Steps over the low half. Without this, ClampIndex would move the index back onto the high half
  // and the caret would never get past the pair.
  if (i < length() && IsLowSurrogate(text_[i]) && IsHighSurrogate(text_[i - 1])) ++i;
  MoveCaretTo(i, extend);
}

void EditModel::CaretHome(bool extend) {
  if (!multiLine_) {
    MoveCaretTo(0, extend);
    return;
  }
  MoveCaretTo(LineIndex(LineOfIndex(caret_)), extend);
}

void EditModel::CaretEnd(bool extend) {
  if (!multiLine_) {
    MoveCaretTo(length(), extend);
    return;
  }
  int line = LineOfIndex(caret_);
  // The argument is at least 1, so -1 here means that the caret is on the last line.
  int next = LineIndex(line + 1);
  if (next < 0) {
    MoveCaretTo(length(), extend);
    return;
  }
  // Before the LF that ends the line, or before the line's last character when it wrapped.
  int end = next;
  if (end > 0 && text_[end - 1] == u'\n') --end;
  MoveCaretTo(end, extend);
}

void EditModel::SetComposition(const std::u16string& text, int cursor) {
  if (readOnly_) {
    ClearComposition();
    return;
  }
  composition_ = text;
  compositionCursor_ = std::clamp(cursor, 0, static_cast<int>(text.size()));
}

// Example with 10-pixel characters and width 30: in "ab cde" the space ends at 30, "c" would reach
// 40, and the line breaks at index 3, giving starts 0 and 3.
const std::vector<int>& EditModel::Wrap(const Measure& measure, int width) {
  lineStarts_.assign(1, 0);
  if (!multiLine_ || !measure) return lineStarts_;
  const int n = length();
  int start = 0;
  while (start < n) {
    int x = 0;
    int lastSpace = -1;  // index just after the last space on this line
    int i = start;
    int breakAt = -1;
    while (i < n) {
      char16_t c = text_[i];
      if (c == u'\n') {
        breakAt = i + 1;
        break;
      }
      // A pair is measured and advanced as one piece, so a line cannot break between its halves.
      int units = (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text_[i + 1])) ? 2 : 1;
      int w = measure(&text_[i], units);
      // The test i > start gives each line at least one character even when that is wider than the
      // box; without it start would not advance. A width of 0 or less turns wrapping off, leaving
      // only LF breaks.
      if (width > 0 && x + w > width && i > start) {
        breakAt = lastSpace > start ? lastSpace : i;
        break;
      }
      x += w;
      i += units;
      if (c == u' ') lastSpace = i;
    }
    if (breakAt < 0) break;  // the rest fits on this line
    if (breakAt >= n && text_[n - 1] != u'\n') break;
    // A text that ends in LF gets an empty last line whose start equals the length: "ab\n" gives 0
    // and 3.
    lineStarts_.push_back(breakAt);
    start = breakAt;
  }
  return lineStarts_;
}

int EditModel::LineIndex(int line) const {
  if (line < 0) line = LineOfIndex(caret_);
  if (line >= static_cast<int>(lineStarts_.size())) return -1;
  return lineStarts_[static_cast<size_t>(line)];
}

int EditModel::LineOfIndex(int index) const {
  int line = 0;
  // The starts are in ascending order, so the last one not above index wins. An index past the
  // text gives the last line.
  for (size_t i = 1; i < lineStarts_.size(); ++i) {
    if (lineStarts_[i] <= index) line = static_cast<int>(i);
  }
  return line;
}

}  // namespace host
