// Keyword runs of search results.
#include "pages/catalog/search/keyword_marking.h"

namespace {

using Runs = std::vector<tagKeywordRun>;
constexpr char16_t kEllipsis = u'\u2026';

// Places a run directly after the last one, so runs have to be pushed from left to right. With
// widths 30 and 20 the third run gets x = 50.
void Push(Runs& runs, std::u16string text, int matched, const TTextMeasure& measure) {
  int x = 0;
  if (!runs.empty()) x = runs.back().x + measure(runs.back().text);
  runs.push_back(tagKeywordRun{std::move(text), matched, x});
}

// The same split for titles and authors; freeWidth < 0 means no shortening at all.
Runs Split(const std::u16string& text, const std::u16string& keyword, int freeWidth, bool shorten,
           const TTextMeasure& measure) {
  Runs runs;
  // An empty keyword would be found at the same position on each turn, and the loop below would
  // not end.
  if (keyword.empty()) return runs;
  size_t at = text.find(keyword);
  if (at == std::u16string::npos) return runs;
  size_t pos = 0;
  int free = freeWidth;
  auto add = [&](std::u16string piece, int matched) {
    if (shorten && free > 0) piece = EllipsizeToWidth(piece, free, measure);
    // The width is taken before the piece is moved into the run, and after any shortening, so only
    // the space really used is taken off the free width.
    const int w = measure(piece);
    Push(runs, std::move(piece), matched, measure);
    free -= w;
  };
  while (at != std::u16string::npos) {
    // A keyword at the start, or directly after another, has no text before it and gets no empty
    // run. "abcab" with "ab" gives "ab", "c", "ab".
    if (at > pos) add(text.substr(pos, at - pos), 0);
    add(keyword, 1);
    pos = at + keyword.size();
    at = text.find(keyword, pos);
  }
  if (pos < text.size()) add(text.substr(pos), 0);
  return runs;
}

}  // namespace

// Drops one character at a time from the end until the rest plus the ellipsis fits. At 10 per
// character, "abcdef" in 45 becomes "abc…" (40). When no character fits, the ellipsis alone is
// returned.
std::u16string EllipsizeToWidth(const std::u16string& text, int width, const TTextMeasure& measure) {
  if (width <= 0 || measure(text) <= width) return text;
  std::u16string out = text;
  while (!out.empty()) {
    out.pop_back();
    if (measure(out + kEllipsis) <= width) break;
  }
  return out + kEllipsis;
}

std::vector<tagKeywordRun> MarkTitle(const std::u16string& title, const std::u16string& keyword, int freeWidth,
                                     const TTextMeasure& measure) {
  return Split(title, keyword, freeWidth, true, measure);
}

std::vector<tagKeywordRun> MarkAuthor(const std::u16string& author, const std::u16string& keyword,
                                      const TTextMeasure& measure) {
  return Split(author, keyword, -1, false, measure);
}

void MarkAbstract(const std::u16string& description, const tagAbstractLines& lines, const std::u16string& keyword,
                  int lastLineWidth, const TTextMeasure& measure, std::vector<tagKeywordRun> runs[3]) {
  // Cleared first, so that each early return leaves the lines unmarked.
  for (int i = 0; i < 3; ++i) runs[i].clear();
  if (lines.count <= 0 || keyword.empty()) return;
  const std::u16string& l1 = lines.lines[0];
  const std::u16string& l2 = lines.count > 1 ? lines.lines[1] : std::u16string();
  std::u16string l3 = lines.count > 2 ? lines.lines[2] : std::u16string();
  // Exclusive end offsets of the lines in the searched text: lengths 10, 8 and 5 give 10, 18 and
  // 23.
  const size_t e1 = l1.size(), e2 = e1 + l2.size(), e3 = e2 + l3.size();
  // The text searched: the description when the lines hold its characters in order, else the lines.
  std::u16string laid = l1 + l2 + l3;
  if (lines.more && !laid.empty()) laid.pop_back();  // line 3's last character is the U+2026
  std::u16string text;
  if (description.compare(0, laid.size(), laid) == 0) {
    text = description;
  } else {
    text = l1 + l2 + l3;
  }
  const size_t k = keyword.size();
  size_t occ = text.find(keyword);
  if (occ == std::u16string::npos || occ >= e3) return;
  const std::u16string* line[3] = {&l1, &l2, &l3};
  const size_t start[3] = {0, e1, e2}, end[3] = {e1, e2, e3};
  size_t pending = 0;
  while (occ != std::u16string::npos && occ < e3) {
    const size_t stop = occ + k;
    const size_t next = text.find(keyword, stop);
    const int n = occ < e1 ? 0 : occ < e2 ? 1 : 2;
    const std::u16string& here = *line[n];
    const size_t from = pending > start[n] ? pending : start[n];
    if (occ > from) Push(runs[n], here.substr(from - start[n], occ - from), 0, measure);
    if (n == 2) {
      const size_t last = l3.empty() ? 0 : l3.size() - 1;
      if (stop > e3) {
        // Runs into the text beyond line 3: marked up to the character before the line's last.
        if (e3 > occ + 1) Push(runs[2], keyword.substr(0, e3 - occ - 1), 1, measure);
        if (!l3.empty()) Push(runs[2], l3.substr(last), 0, measure);
        return;
      }
      if (stop == e3 && lines.more) {
        // The line's last character is the U+2026 that stands for the rest.
        if (k > 1) Push(runs[2], keyword.substr(0, k - 1), 1, measure);
        if (!l3.empty()) Push(runs[2], l3.substr(last), 0, measure);
        return;
      }
      Push(runs[2], keyword, 1, measure);
      // If another occurrence starts on this line, the next turn pushes the text between them, so
      // the tail is written only after the last one.
      if ((next == std::u16string::npos || next >= e3) && stop < e3) {
        const int x = runs[2].back().x + measure(runs[2].back().text);
        Push(runs[2], EllipsizeToWidth(l3.substr(stop - e2), lastLineWidth - x, measure), 0, measure);
      }
    } else if (stop > end[n]) {
      // Split over two lines: the continuation starts the next line.
      const std::u16string& below = *line[n + 1];
      // With the line ending at 10 and a four-character keyword at 8, two characters are marked
      // here and two open the next line at x 0.
      Push(runs[n], keyword.substr(0, end[n] - occ), 1, measure);
      const size_t cont = stop - end[n] < below.size() ? stop - end[n] : below.size();
      runs[n + 1].push_back(tagKeywordRun{below.substr(0, cont), 1, 0});
      const size_t limit = n == 0 ? e2 : e3;
      if ((next == std::u16string::npos || next >= limit) && cont < below.size())
        Push(runs[n + 1], below.substr(cont), 0, measure);
    } else {
      Push(runs[n], keyword, 1, measure);
      if ((next == std::u16string::npos || next >= end[n]) && stop < end[n])
        Push(runs[n], here.substr(stop - start[n]), 0, measure);
    }
    pending = stop;
    occ = next;
  }
}
