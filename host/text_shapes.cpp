// Software rectangles and rounded rectangles with a one-pixel pen and a solid brush (pixel rule in
// text_shapes.h). Both shapes are drawn row by row from a span per row; a rectangle is a rounded
// rectangle without corners.
#include "host/text_shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/text_font.h"

namespace host {

namespace {

inline bool IsNone(uint32_t colour) { return (colour & 0x80000000u) != 0; }

struct Spans {
  int L, T, R, B;  // inclusive pixel area
  double rx, ry;   // corner ellipse half axes (0: square corners)

  // Columns [*from, *to] covered on row y; empty when *from > *to.
  void Row(int y, int* from, int* to) const {
    if (y < T || y > B) {
      *from = 1;
      *to = 0;
      return;
    }
    int inset = 0;
    if (rx > 0 && ry > 0) {
      const double h = B - T + 1;
      const double v = y - T + 0.5;
      double dy = 0;
      if (v < ry) {
        dy = ry - v;
      } else if (v > h - ry) {
        dy = v - (h - ry);
      }
      const double q = 1.0 - (dy / ry) * (dy / ry);
      inset = int(std::lround(rx - rx * std::sqrt(q > 0 ? q : 0)));
    }
    *from = L + inset;
    *to = R - inset;
  }
};

void DrawShape(const TextSurface& surface, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight, uint32_t pen, uint32_t brush, const TextRect* clip) {
  if (surface.bits == nullptr || surface.width <= 0 || surface.height <= 0) return;
  const bool hasPen = !IsNone(pen), hasBrush = !IsNone(brush);
  if (!hasPen && !hasBrush) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int shrink = hasPen ? 1 : 2;  // without a pen the fill is one pixel smaller each way
  Spans s{left, top, right - shrink, bottom - shrink, 0, 0};
  if (s.L > s.R || s.T > s.B) return;
  if (cornerWidth > 0 && cornerHeight > 0) {
    s.rx = std::min(cornerWidth, s.R - s.L + 1) / 2.0;
    s.ry = std::min(cornerHeight, s.B - s.T + 1) / 2.0;
  }

  int cl = 0, ct = 0, cr = surface.width, cb = surface.height;
  if (clip != nullptr) {
    cl = std::max(cl, clip->left);
    ct = std::max(ct, clip->top);
    cr = std::min(cr, clip->right);
    cb = std::min(cb, clip->bottom);
  }
  const int y0 = std::max(s.T, ct), y1 = std::min(s.B, cb - 1);
  for (int y = y0; y <= y1; ++y) {
    int from, to, upFrom, upTo, downFrom, downTo;
    s.Row(y, &from, &to);
    s.Row(y - 1, &upFrom, &upTo);
    s.Row(y + 1, &downFrom, &downTo);
    const int x0 = std::max(from, cl), x1 = std::min(to, cr - 1);
    for (int x = x0; x <= x1; ++x) {
      // The pen ring: the ends of the row's span and every pixel the row above or below does not cover.
      const bool edge = x == from || x == to || x < upFrom || x > upTo || x < downFrom || x > downTo;
      if (hasPen && edge) {
        BlendTextPixel(surface, x, y, pen, 255);
      } else if (hasBrush) {
        BlendTextPixel(surface, x, y, brush, 255);
      }
    }
  }
}

}  // namespace

void DrawRectangleShape(const TextSurface& surface, int left, int top, int right, int bottom, uint32_t pen,
                        uint32_t brush, const TextRect* clip) {
  DrawShape(surface, left, top, right, bottom, 0, 0, pen, brush, clip);
}

void DrawRoundRectShape(const TextSurface& surface, int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight, uint32_t pen, uint32_t brush, const TextRect* clip) {
  DrawShape(surface, left, top, right, bottom, cornerWidth, cornerHeight, pen, brush, clip);
}

}  // namespace host
