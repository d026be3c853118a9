// Page-turn frames: a page picture's alpha plane is cut along a fold line so that, drawn with its alpha
// over the next page, the next page shows where the corner has been turned away; three forms also paint
// the turned-over corner white. Fold lines are COrvoLineAlpha lines (whole-degree slopes).
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/fast_paths.h"
#include "gfx/orvo_gfx_engine.h"
#include "gfx/orvo_math.h"

namespace {

// Steps shared by every form: nothing for an empty page; a page without a usable alpha plane gets an
// opaque one. Returns false when there is nothing to edit.
bool PreparePage(COrvoImage* page) {
  if (page == nullptr || page->m_nWidth <= 0 || page->m_nHeight <= 0) return false;
  if (!page->m_bTrans || !page->HasUsableAlpha()) {
    page->ResizeAlpha(page->m_nWidth, page->m_nHeight);
    if (page->m_pAlphaData == nullptr) return false;
    const int paddedWidth = (page->m_nWidth + 3) & ~3;
    std::memset(page->m_pAlphaData, 255, size_t(paddedWidth) * size_t(page->m_nHeight));
    page->m_bTrans = 1;
  }
  return page->m_pAlphaData != nullptr;
}

inline int PaddedWidth(const COrvoImage* page) { return (page->m_nWidth + 3) & ~3; }

inline unsigned char* AlphaRow(COrvoImage* page, int row) {
  return page->m_pAlphaData + size_t(row) * size_t(PaddedWidth(page));
}

void FillAlpha(COrvoImage* page, unsigned char value) {
  std::memset(page->m_pAlphaData, value, size_t(PaddedWidth(page)) * size_t(page->m_nHeight));
}

// Paints one pixel of the turned corner white. The corner is meant for 24-bit pages; a 16-bit page gets
// white in its own format rather than three bytes that would run past its row.
inline unsigned char* PixelRow(COrvoImage* page, int row, int rowBytes) {
  return page->m_pData == nullptr ? nullptr : page->m_pData + size_t(row) * size_t(rowBytes);
}

inline void PaintWhite(const COrvoImage* page, unsigned char* line, int column) {
  if (line == nullptr) return;
  if (page->m_nPixBits == 16) {
    line[column * 2] = 0xFF;
    line[column * 2 + 1] = 0xFF;
  } else {
    std::memset(line + size_t(column) * 3, 0xFF, 3);
  }
}

// The angle of the four-argument forms: 45 degrees at rest, towards 90 as the position grows.
inline double DerivedAngle(int position, int width) { return 45.0 + double((long long)position * 45) / width; }

// A line's row at every column of the page, so that the per-pixel tests are plain comparisons:
// below the line (IsUpper) is row > rows[c], above it (IsUnder) is row < rows[c].
std::vector<int> RowsOf(const COrvoLineAlpha& line, int width) {
  std::vector<int> rows(static_cast<size_t>(width));
  for (int c = 0; c < width; ++c) rows[c] = line.GetY(c);
  return rows;
}

// Whether a frame with this angle and position changes anything. Angles below one degree are refused
// as well: they would index past the whole-degree tables and make the fold line horizontal.
inline bool Turns(double angle, int position, int width) {
  return angle < 90.0 && angle >= 1.0 && position != 0 && position != width;
}


// Spans of a row. A fold line is straight, so its row per column moves one way only; where that
// holds, the columns of [from, to) that lie below (or above) it at row r form one run, found by a
// binary search instead of a test per pixel.
enum class Slope { kRising, kFalling, kNeither };

Slope SlopeOf(const std::vector<int>& rows, int from, int to) {
  bool rising = true, falling = true;
  for (int c = from + 1; c < to; ++c) {
    rising = rising && rows[c] >= rows[c - 1];
    falling = falling && rows[c] <= rows[c - 1];
  }
  return rising ? Slope::kRising : (falling ? Slope::kFalling : Slope::kNeither);
}

struct Run {
  int from, to;  // columns [from, to); empty when from >= to
};

// Columns c of [from, to) with r > rows[c] (below: true) or r < rows[c] (below: false).
Run RunOf(const std::vector<int>& rows, Slope slope, int from, int to, int r, bool below) {
  const int* first = rows.data() + from;
  const int* last = rows.data() + to;
  if (below) {
    if (slope == Slope::kRising) {  // a prefix: rows[c] < r
      return {from, int(std::partition_point(first, last, [r](int v) { return v < r; }) - rows.data())};
    }
    return {int(std::partition_point(first, last, [r](int v) { return v >= r; }) - rows.data()), to};
  }
  if (slope == Slope::kRising) {  // a suffix: rows[c] > r
    return {int(std::partition_point(first, last, [r](int v) { return v <= r; }) - rows.data()), to};
  }
  return {from, int(std::partition_point(first, last, [r](int v) { return v > r; }) - rows.data())};
}

Run Intersect(Run a, Run b) { return {std::max(a.from, b.from), std::min(a.to, b.to)}; }

}  // namespace

void COrvoGfxEngine::FlipPageRight(COrvoImage* page, int position, int angle, int xLimit, int y) {
  if (!PreparePage(page)) return;
  const int W = page->m_nWidth, H = page->m_nHeight;
  if (!Turns(angle, position, W)) return;
  const int x0 = W - position;
  const COrvoLineAlpha fold(x0, y, 180.0 - angle);
  const int top = std::max(0, fold.GetY(xLimit - 1) - 1);
  const int left = std::max(0, x0 - 1);
  int xCut = fold.GetX(0), yCut = 0;
  if (xCut > xLimit) {
    xCut = xLimit;
    yCut = fold.GetY(xLimit);
  }
  const std::vector<int> foldRow = RowsOf(fold, W);
  const int firstRow = std::max(top, yCut), firstColumn = std::max(left, x0);
  const Slope slope = SlopeOf(foldRow, firstColumn, W);
  if (glintor::FastPathsOn() && slope != Slope::kNeither) {
    // Each row opaque, then clear past the cut and below the fold, as runs.
    const int pad = PaddedWidth(page);
    std::memset(page->m_pAlphaData, 255, size_t(pad) * size_t(std::max(0, std::min(firstRow, H))));
    for (int r = std::max(0, firstRow); r < H; ++r) {
      unsigned char* alpha = AlphaRow(page, r);
      std::memset(alpha, 255, size_t(pad));
      if (firstColumn >= W) continue;
      const int cut = xCut >= W ? W : std::max(firstColumn, xCut + 1);
      if (cut < W) std::memset(alpha + cut, 0, size_t(W - cut));
      const Run below = RunOf(foldRow, slope, firstColumn, W, r, true);
      if (below.from < below.to) std::memset(alpha + below.from, 0, size_t(below.to - below.from));
    }
    return;
  }
  FillAlpha(page, 255);
  for (int r = std::max(top, yCut); r < H; ++r) {
    unsigned char* alpha = AlphaRow(page, r);
    for (int c = std::max(left, x0); c < W; ++c) {
      if (c > xCut || r > foldRow[c]) alpha[c] = 0;
    }
  }
}

void COrvoGfxEngine::FlipPageRight2(COrvoImage* page, int position, int angle, int xLimit, int y) {
  if (!PreparePage(page)) return;
  const int W = page->m_nWidth, H = page->m_nHeight;
  if (!Turns(angle, position, W)) return;
  const int x0 = W - position;
  const COrvoLineAlpha fold(x0, y, 180.0 - angle);
  int xCut = fold.GetX(0), yCut = 0;
  if (xCut > xLimit) {
    xCut = xLimit;
    yCut = fold.GetY(xLimit);
  }
  const std::vector<int> foldRow = RowsOf(fold, W);
  // Columns left of the fold's start, and the columns up to the cut where the fold can hide a pixel.
  const int shown = std::min(std::max(x0, 0), W), cutEnd = std::min(std::max(xCut + 1, shown), W);
  const Slope slope = SlopeOf(foldRow, shown, cutEnd);
  if (glintor::FastPathsOn() && slope != Slope::kNeither) {
    // Each row: clear above the cut's row; otherwise clear left of the fold's start and above the fold
    // up to the cut, as runs, and opaque elsewhere.
    for (int r = 0; r < H; ++r) {
      unsigned char* alpha = AlphaRow(page, r);
      if (r < yCut) {
        std::memset(alpha, 0, size_t(W));
        continue;
      }
      std::memset(alpha, 255, size_t(W));
      std::memset(alpha, 0, size_t(shown));
      const Run above = RunOf(foldRow, slope, shown, cutEnd, r, false);
      if (above.from < above.to) std::memset(alpha + above.from, 0, size_t(above.to - above.from));
    }
    return;
  }
  for (int r = 0; r < H; ++r) {
    unsigned char* alpha = AlphaRow(page, r);
    for (int c = 0; c < W; ++c) {
      const bool hidden = r < yCut || c < x0 || (c <= xCut && r < foldRow[c]);
      alpha[c] = hidden ? 0 : 255;
    }
  }
}

void COrvoGfxEngine::FlipPageRight(COrvoImage* page, int position, int xLimit, int y) {
  if (!PreparePage(page)) return;
  const int W = page->m_nWidth, H = page->m_nHeight;
  const double a = DerivedAngle(position, W);
  if (!Turns(a, position, W)) return;
  const int x0 = W - position;
  const COrvoLineAlpha edge(x0, y, 180.0 - 2 * a);  // L1: the turned page's lower edge
  const COrvoLineAlpha fold(x0, y, 180.0 - a);      // F
  const SPOINT p = edge.GetPoint(position);
  const COrvoLineAlpha side(p.x, p.y, 270.0 - 2 * a);  // L3: the turned page's side edge
  const int top = std::max(0, fold.GetY(xLimit - 1) - 1);
  const std::vector<int> edgeRow = RowsOf(edge, W), foldRow = RowsOf(fold, W), sideRow = RowsOf(side, W);
  const int rowBytes = page->GetScanLineLength();
  const int cornerFrom = std::max(0, p.x - 1), alphaFrom = std::max(0, x0 - 1);
  const Slope sideSlope = SlopeOf(sideRow, cornerFrom, W), edgeSlope = SlopeOf(edgeRow, cornerFrom, W);
  const Slope foldCorner = SlopeOf(foldRow, cornerFrom, W), foldAlpha = SlopeOf(foldRow, alphaFrom, W);
  if (glintor::FastPathsOn() && sideSlope != Slope::kNeither && edgeSlope != Slope::kNeither &&
      foldCorner != Slope::kNeither && foldAlpha != Slope::kNeither) {
    // Each row: one white run, then the alpha row as opaque with one clear run.
    const int pad = PaddedWidth(page);
    const int pixelBytes = page->m_nPixBits == 16 ? 2 : 3;
    std::memset(page->m_pAlphaData, 255, size_t(pad) * size_t(std::min(top, H)));
    for (int r = top; r < H; ++r) {
      unsigned char* line = PixelRow(page, r, rowBytes);
      if (line != nullptr && cornerFrom < W) {
        const Run white = Intersect(Intersect(RunOf(sideRow, sideSlope, cornerFrom, W, r, true),
                                              RunOf(edgeRow, edgeSlope, cornerFrom, W, r, false)),
                                    RunOf(foldRow, foldCorner, cornerFrom, W, r, false));
        if (white.from < white.to)
          std::memset(line + size_t(white.from) * pixelBytes, 0xFF, size_t(white.to - white.from) * pixelBytes);
      }
      unsigned char* alpha = AlphaRow(page, r);
      std::memset(alpha, 255, size_t(pad));
      if (alphaFrom < W) {
        const Run clear = RunOf(foldRow, foldAlpha, alphaFrom, W, r, true);
        if (clear.from < clear.to) std::memset(alpha + clear.from, 0, size_t(clear.to - clear.from));
      }
    }
    return;
  }
  for (int r = top; r < H; ++r) {
    unsigned char* line = PixelRow(page, r, rowBytes);
    for (int c = std::max(0, p.x - 1); c < W; ++c) {
      if (r > sideRow[c] && r < edgeRow[c] && r < foldRow[c]) PaintWhite(page, line, c);
    }
  }
  FillAlpha(page, 255);
  for (int r = top; r < H; ++r) {
    unsigned char* alpha = AlphaRow(page, r);
    for (int c = std::max(0, x0 - 1); c < W; ++c) {
      if (r > foldRow[c]) alpha[c] = 0;
    }
  }
}

void COrvoGfxEngine::FlipPageRight2(COrvoImage* page, int position, int, int y) {
  if (!PreparePage(page)) return;
  const int W = page->m_nWidth, H = page->m_nHeight;
  const double a = DerivedAngle(position, W);
  if (!Turns(a, position, W)) return;
  const int x0 = W - position;
  const COrvoLineAlpha edge(x0, y, 180.0 - 2 * a);
  const COrvoLineAlpha fold(x0, y, 180.0 - a);
  const SPOINT p = edge.GetPoint(position);
  const COrvoLineAlpha side(p.x, p.y, 270.0 - 2 * a);
  const std::vector<int> edgeRow = RowsOf(edge, W), foldRow = RowsOf(fold, W), sideRow = RowsOf(side, W);
  const int rowBytes = page->GetScanLineLength();
  for (int r = 0; r < H; ++r) {
    unsigned char* alpha = AlphaRow(page, r);
    unsigned char* line = PixelRow(page, r, rowBytes);
    for (int c = 0; c < W; ++c) {
      if (r > sideRow[c] && r < edgeRow[c] && r < foldRow[c]) PaintWhite(page, line, c);
      alpha[c] = (r < sideRow[c] || r > edgeRow[c]) ? 0 : 255;
    }
  }
}

void COrvoGfxEngine::FlipPageLeft(COrvoImage* page, int position) {
  if (!PreparePage(page)) return;
  const int W = page->m_nWidth, H = page->m_nHeight;
  FillAlpha(page, 255);  // opaque again, also when the frame turns nothing
  const double a = DerivedAngle(position, W);
  if (!Turns(a, position, W)) return;
  const COrvoLineAlpha edge(position, 0, 180.0 - 2 * a);
  const COrvoLineAlpha fold(position, 0, 180.0 - a);
  const SPOINT p = edge.GetPoint(-position);
  const COrvoLineAlpha side(p.x, p.y, (180.0 - 2 * a) + 90.0);
  const std::vector<int> edgeRow = RowsOf(edge, W), foldRow = RowsOf(fold, W), sideRow = RowsOf(side, W);
  const int rowBytes = page->GetScanLineLength();
  for (int r = 0; r < H; ++r) {
    unsigned char* alpha = AlphaRow(page, r);
    unsigned char* line = PixelRow(page, r, rowBytes);
    for (int c = 0; c < W; ++c) {
      if (r < sideRow[c] && r > edgeRow[c] && r > foldRow[c]) PaintWhite(page, line, c);
      if (r < foldRow[c]) alpha[c] = 0;
    }
  }
}
