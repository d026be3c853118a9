// Marking a search keyword in a result: the title, the author and the first three lines of the
// abstract become runs of plain and matched text, each with its horizontal place on its line.
// Occurrences are found case-sensitively and never overlap (the search resumes after each one).
#pragma once
#include <functional>
#include <string>
#include <vector>

struct tagKeywordRun {
  std::u16string text;
  int matched = 0;  // 1: an occurrence of the keyword
  int x = 0;        // from the start of the line: the previous run's x plus its width
};

// The width of a text in the row font.
using TTextMeasure = std::function<int(const std::u16string&)>;

// The first three lines of an abstract as laid out; when there are more lines the last character
// of line 3 is replaced by U+2026.
struct tagAbstractLines {
  std::u16string lines[3];
  int count = 0;     // lines present (0-3)
  int more = 0;      // the layout had more than three lines
};

// Cuts a text to a width, ending it with U+2026 when it had to be cut (no cut for a width of 0 or less).
std::u16string EllipsizeToWidth(const std::u16string& text, int width, const TTextMeasure& measure);

// Title runs: each run is shortened to the width still free (which starts at freeWidth) before it is
// measured. No runs without an occurrence.
std::vector<tagKeywordRun> MarkTitle(const std::u16string& title, const std::u16string& keyword, int freeWidth,
                                     const TTextMeasure& measure);
// Author runs: the same split, never shortened.
std::vector<tagKeywordRun> MarkAuthor(const std::u16string& author, const std::u16string& keyword,
                                      const TTextMeasure& measure);
// Abstract runs of the three lines. Positions of the description are counted onto the lines by their
// lengths; when the lines do not hold the description's characters in order (a layout that dropped
// line breaks), their own text is searched instead, so marks never land on the wrong characters.
// The rest of line 3 after its last occurrence is shortened to lastLineWidth less its x.
void MarkAbstract(const std::u16string& description, const tagAbstractLines& lines, const std::u16string& keyword,
                  int lastLineWidth, const TTextMeasure& measure, std::vector<tagKeywordRun> runs[3]);
