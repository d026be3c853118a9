// Reading positions across the parts of a chapter: a position is a character offset from the start of
// the chapter, and part i covers the offsets from the sum of the counts of the parts before it up to
// that sum plus its own count.
#pragma once

// The part that holds a chapter position, and the offset inside it (at least 0). An offset equal to
// the end of a part opens the next part; past the last part the last part is taken. With no parts
// the part is 0 and the offset the position.
int PartOfPosition(const int* partCounts, int partCount, int position, int* offsetInPart);

// The chapter position of an offset inside a part: the counts of the parts before it added, at most
// the chapter's total (when the total is known, above 0).
int ChapterPosition(const int* partCounts, int partCount, int part, int offset, int totalCount);
