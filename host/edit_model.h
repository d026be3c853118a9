// The text of an edit box without any drawing: UTF-16 text, caret, selection, typed-input filters
// (digits only, secret digits shown masked), a length limit that applies to typing, read-only, and
// line wrapping for multi-line boxes. Pure C++, so every rule is testable without a window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

enum EditKind : int { kEditPlain = 0, kEditDigits = 1, kEditSecretDigits = 2 };

// The character a secret edit shows in place of each of its characters.
constexpr char16_t kEditMaskChar = u'*';
// Largest text an edit holds, typed or set.
constexpr int kEditMaxLength = 32767;

class EditModel {
 public:
  // kind: kEditPlain, kEditDigits or kEditSecretDigits (any other value is plain text). limit: the most
  // characters typing may bring the text to; 0 or less means kEditMaxLength.
  void Configure(int kind, bool readOnly, int limit, bool multiLine);
  void SetLimit(int limit);
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  int kind() const { return kind_; }
  bool readOnly() const { return readOnly_; }
  bool multiLine() const { return multiLine_; }
  bool masked() const { return kind_ == kEditSecretDigits; }
  int limit() const { return limit_; }

  // The text as set, never filtered or limited (only cut at kEditMaxLength); line breaks of a
  // single-line edit are removed. The caret goes to the start and the selection is dropped.
  void SetText(const std::u16string& text);
  const std::u16string& text() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  // What the edit shows: the text, or one mask character per character for a secret edit.
  std::u16string DisplayText() const;

  // Caret and selection: the selection runs between the anchor and the caret (either order).
  int caret() const { return caret_; }
  int anchor() const { return anchor_; }
  int selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  int selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  int selectionLength() const { return selectionEnd() - selectionStart(); }
  // start and end are clamped to the text and moved off the middle of a surrogate pair.
  void SetSelection(int start, int end);
  // Selects everything; nothing for an empty text.
  void SelectAll();
  // Moves the caret to index; with extend the anchor stays, else the selection collapses there.
  void MoveCaretTo(int index, bool extend);

  // Removes the selected characters, caret at the selection's start. Nothing when the selection
  // ends at 0. Works on read-only edits too: it is the program's own operation, not typing.
  void DeleteSelection();

  // Typing. Each returns true when the text changed. Read-only edits refuse them all.
  // Inserts text in place of the selection: digit edits keep only '0'-'9', a single-line edit drops
  // line breaks (a multi-line edit keeps LF and drops CR), and the text is cut so that the length
  // stays within the limit (never between the halves of a surrogate pair).
  bool Type(const std::u16string& text);
  bool Backspace();     // the selection, or the character before the caret
  bool DeleteForward(); // the selection, or the character after the caret
  bool NewLine();       // multi-line only: a line break

  // Caret keys (with extend: Shift held). Home and End go to the start and end of the caret's line
  // as the last wrap laid it out (of the text for a single-line edit).
  void CaretLeft(bool extend);
  void CaretRight(bool extend);
  void CaretHome(bool extend);
  void CaretEnd(bool extend);

  // Composition of an input method: text being composed, not yet part of the text. The composition
  // shows at the caret; committing it is Type. Read-only edits keep none.
  void SetComposition(const std::u16string& text, int cursor);
  void ClearComposition() { composition_.clear(); compositionCursor_ = 0; }
  const std::u16string& composition() const { return composition_; }
  int compositionCursor() const { return compositionCursor_; }

  // Line layout of a multi-line edit: the starts of its lines when wrapped to width pixels with the
  // measuring function (width in pixels of count units of text). LF ends a line; a line breaks after
  // its last space that fits, else at the character that overflows; a line always takes at least
  // one character. A single-line edit is one line. The result is kept for LineIndex and Home/End.
  using Measure = std::function<int(const char16_t* text, int count)>;
  const std::vector<int>& Wrap(const Measure& measure, int width);
  const std::vector<int>& lines() const { return lineStarts_; }
  // Index of the first character of the line (line -1: the caret's line); -1 past the last line.
  int LineIndex(int line) const;
  int LineOfIndex(int index) const;

 private:
  int ClampIndex(int index) const;
  void RemoveRange(int start, int end);
  std::u16string Filter(const std::u16string& text) const;

  std::u16string text_;
  std::u16string composition_;
  int compositionCursor_ = 0;
  int caret_ = 0;
  int anchor_ = 0;
  int kind_ = kEditPlain;
  bool readOnly_ = false;
  bool multiLine_ = false;
  int limit_ = kEditMaxLength;
  std::vector<int> lineStarts_{0};
};

}  // namespace host
