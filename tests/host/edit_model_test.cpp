// Edit box text rules: selection removal, digit filters and masking, the typing limit, read-only,
// composition and the wrapping of multi-line text.
#include <gtest/gtest.h>

#include "host/edit_model.h"

namespace host {
namespace {

EditModel Make(int kind, bool readOnly, int limit, bool multiLine, const std::u16string& text = u"") {
  EditModel m;
  m.Configure(kind, readOnly, limit, multiLine);
  m.SetText(text);
  return m;
}

TEST(EditModel, DeleteSelectionRemovesTheSelectedRange) {
  EditModel m = Make(kEditPlain, false, 0, false, u"abcdefgh");
  m.SetSelection(2, 5);
  m.DeleteSelection();
  EXPECT_EQ(m.text(), u"abfgh");
  EXPECT_EQ(m.caret(), 2);
  EXPECT_EQ(m.selectionLength(), 0);

  // A selection that ends at 0 removes nothing; reversed ends are the same range.
  m.SetSelection(0, 0);
  m.DeleteSelection();
  EXPECT_EQ(m.text(), u"abfgh");
  m.SetSelection(4, 1);
  m.DeleteSelection();
  EXPECT_EQ(m.text(), u"ah");
}

TEST(EditModel, SelectAllThenTypingReplacesTheText) {
  EditModel m = Make(kEditPlain, false, 0, false);
  m.SelectAll();  // empty: nothing selected
  EXPECT_EQ(m.selectionLength(), 0);
  m.SetText(u"旧的文字");
  m.SelectAll();
  EXPECT_EQ(m.selectionLength(), 4);
  EXPECT_TRUE(m.Type(u"新"));
  EXPECT_EQ(m.text(), u"新");
  EXPECT_EQ(m.caret(), 1);
}

TEST(EditModel, DigitKindsKeepOnlyDigitsAndSecretOnesShowMasks) {
  struct Case {
    int kind;
    std::u16string typed, text, shown;
  } cases[] = {
      {kEditPlain, u"a1b2", u"a1b2", u"a1b2"},
      {kEditDigits, u"a1b2 3中", u"123", u"123"},
      {kEditSecretDigits, u"9x87", u"987", u"***"},
  };
  for (const Case& c : cases) {
    EditModel m = Make(c.kind, false, 0, false);
    m.Type(c.typed);
    EXPECT_EQ(m.text(), c.text) << c.kind;
    EXPECT_EQ(m.DisplayText(), c.shown) << c.kind;
  }
  // Text set by the program is not filtered, but a secret edit still shows it masked.
  EditModel s = Make(kEditSecretDigits, false, 0, false, u"12ab");
  EXPECT_EQ(s.text(), u"12ab");
  EXPECT_EQ(s.DisplayText(), u"****");
}

TEST(EditModel, LimitAppliesToTypingOnly) {
  EditModel m = Make(kEditPlain, false, 5, false);
  EXPECT_TRUE(m.Type(u"abcdefg"));
  EXPECT_EQ(m.text(), u"abcde");
  EXPECT_FALSE(m.Type(u"x"));  // full
  // Typing over a selection counts the selected characters as free room.
  m.SetSelection(1, 3);
  EXPECT_TRUE(m.Type(u"XYZW"));
  EXPECT_EQ(m.text(), u"aXYde");
  // A pair that does not fit whole is not split.
  EditModel p = Make(kEditPlain, false, 3, false, u"ab");
  p.MoveCaretTo(2, false);
  EXPECT_FALSE(p.Type(u"\U0001F600"));
  EXPECT_EQ(p.text(), u"ab");
  // The program may set a longer text than the limit.
  m.SetText(u"0123456789");
  EXPECT_EQ(m.length(), 10);
}

TEST(EditModel, ReadOnlyRefusesEveryKindOfTyping) {
  EditModel m = Make(kEditPlain, true, 0, true, u"固定");
  m.MoveCaretTo(1, false);
  EXPECT_FALSE(m.Type(u"x"));
  EXPECT_FALSE(m.Backspace());
  EXPECT_FALSE(m.DeleteForward());
  EXPECT_FALSE(m.NewLine());
  m.SetComposition(u"zh", 2);
  EXPECT_TRUE(m.composition().empty());
  EXPECT_EQ(m.text(), u"固定");
}

TEST(EditModel, EditingKeysAndSurrogatePairs) {
  EditModel m = Make(kEditPlain, false, 0, false, u"a\U0001F600b");
  m.MoveCaretTo(3, false);  // after the pair
  EXPECT_TRUE(m.Backspace());
  EXPECT_EQ(m.text(), u"ab");
  m.MoveCaretTo(0, false);
  EXPECT_TRUE(m.DeleteForward());
  EXPECT_EQ(m.text(), u"b");
  EXPECT_FALSE(m.Backspace());  // at the start
  m.CaretEnd(false);
  m.CaretLeft(true);
  EXPECT_EQ(m.selectionLength(), 1);
  m.CaretRight(false);  // collapses to the selection's end
  EXPECT_EQ(m.caret(), 1);
  EXPECT_EQ(m.selectionLength(), 0);
  // Single-line edits drop line breaks from typing and from set text.
  EXPECT_FALSE(m.NewLine());
  m.Type(u"x\r\ny");
  EXPECT_EQ(m.text(), u"bxy");
}

TEST(EditModel, CompositionStaysOutOfTheTextUntilCommitted) {
  EditModel m = Make(kEditPlain, false, 0, false, u"我");
  m.MoveCaretTo(1, false);
  m.SetComposition(u"zhong'wen", 9);
  EXPECT_EQ(m.text(), u"我");
  EXPECT_EQ(m.composition(), u"zhong'wen");
  m.ClearComposition();
  EXPECT_TRUE(m.Type(u"中文"));
  EXPECT_EQ(m.text(), u"我中文");
}

TEST(EditModel, MultiLineWrapsAtSpacesLineBreaksAndWidth) {
  // Every character is 10 pixels wide; a line holds 5.
  auto measure = [](const char16_t*, int count) { return 10 * count; };
  struct Case {
    std::u16string text;
    std::vector<int> starts;
  } cases[] = {
      {u"abc", {0}},
      {u"abcdefghij", {0, 5}},          // breaks at the character that overflows
      {u"ab cdefg", {0, 3}},            // after the last space that fits
      {u"ab\ncd", {0, 3}},              // LF ends a line
      {u"ab\n", {0, 3}},                // and a trailing LF opens an empty last line
      {u"汉字汉字汉字汉", {0, 5}},
  };
  for (const Case& c : cases) {
    EditModel m = Make(kEditPlain, false, 0, true, c.text);
    EXPECT_EQ(m.Wrap(measure, 50), c.starts) << std::string(c.text.begin(), c.text.end());
  }
  EditModel m = Make(kEditPlain, false, 0, true, u"abcdefghij");
  m.Wrap(measure, 50);
  EXPECT_EQ(m.LineIndex(1), 5);
  EXPECT_EQ(m.LineIndex(2), -1);
  m.MoveCaretTo(7, false);
  EXPECT_EQ(m.LineIndex(-1), 5);
  m.CaretHome(false);
  EXPECT_EQ(m.caret(), 5);
  m.MoveCaretTo(2, false);
  m.CaretEnd(false);
  EXPECT_EQ(m.caret(), 5);
  // A multi-line edit keeps LF but not CR, from typing and set text alike.
  m.SetText(u"a\r\nb");
  EXPECT_EQ(m.text(), u"a\nb");
}

}  // namespace
}  // namespace host
