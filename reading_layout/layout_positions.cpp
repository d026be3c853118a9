// Chapter positions and chapter parts.
#include "reading_layout/layout_positions.h"

#include <cstdint>

// Sums run in 64 bits, and zero or negative counts add nothing. With counts 10 and 5, position 10
// opens part 1 at offset 0.
int PartOfPosition(const int* partCounts, int partCount, int position, int* offsetInPart) {
  int part = 0;
  int64_t before = 0;
  if (partCounts && partCount > 0) {
    int64_t end = 0;
    for (int i = 0; i < partCount; ++i) {
      end += partCounts[i] > 0 ? partCounts[i] : 0;
      if (end > position) break;
      ++part;
      before = end;
    }
    // With counts 10 and 5, position 20 leaves the loop with part 2. Stepping back to part 1 sets
    // before to 10, so the offset is 10, beyond that part's own count.
    if (part > 0 && part >= partCount) {
      part = partCount - 1;
      before = 0;
      for (int i = 0; i < part; ++i) before += partCounts[i] > 0 ? partCounts[i] : 0;
    }
  }
  int64_t offset = position - before;
  if (offset < 0) offset = 0;
  if (offsetInPart) *offsetInPart = static_cast<int>(offset);
  return part;
}

int ChapterPosition(const int* partCounts, int partCount, int part, int offset, int totalCount) {
  int64_t position = offset > 0 ? offset : 0;
  for (int i = 0; partCounts && i < part && i < partCount; ++i) position += partCounts[i] > 0 ? partCounts[i] : 0;
  if (totalCount > 0 && position > totalCount) position = totalCount;
  if (position > INT32_MAX) position = INT32_MAX;
  return static_cast<int>(position);
}
