// Text that flows around obstacles: the breaker takes a new width for every line from its sink, makes
// an empty line where not one character fits, and never two in a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/text_layout.h"

namespace {

class TenPixels : public ITextMeasure {
 public:
  int CharWidth(const char16_t*, int, int) override { return 10; }
};

// Hands out the next width of a list for each following line and records the lines.
class WidthList : public ITextFlowSink {
 public:
  explicit WidthList(std::vector<int> widths) : widths_(std::move(widths)) {}
  int AddFlowLine(const tagTextLine& line, tagBreakParams& params) override {
    lines.push_back({line.nStartIndex, line.nLength, params.nMaxWidth});
    const size_t i = lines.size();
    params.nMaxWidth = i < widths_.size() ? widths_[i] : widths_.back();
    return 1;
  }
  struct Line {
    int start, length, width;
    bool operator==(const Line& o) const { return start == o.start && length == o.length && width == o.width; }
  };
  std::vector<Line> lines;

 private:
  std::vector<int> widths_;
};

TEST(TextFlowTest, EachLineIsBrokenForTheWidthTheSinkGave) {
  TenPixels measure;
  const std::u16string text(20, u'字');
  WidthList sink({40, 80, 0, 100});
  BreakTextFlowWith(text.data(), static_cast<int>(text.size()), 40, &measure, &sink);
  // 4 characters, 8, an empty line on a width of 0, then lines of 10.
  EXPECT_EQ(sink.lines, (std::vector<WidthList::Line>{{0, 4, 40}, {4, 8, 80}, {12, 0, 0}, {12, 8, 100}}));
}

TEST(TextFlowTest, ANarrowBandGivesOneEmptyLineThenOneCharacter) {
  TenPixels measure;
  const std::u16string text(3, u'字');
  WidthList sink({5});
  BreakTextFlowWith(text.data(), 3, 5, &measure, &sink);
  EXPECT_EQ(sink.lines, (std::vector<WidthList::Line>{{0, 0, 5}, {0, 1, 5}, {1, 0, 5}, {1, 1, 5}, {2, 0, 5}, {2, 1, 5}}));
}

}  // namespace
