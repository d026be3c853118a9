// Rectangle, size and point value types.
#include "gfx/s_rect.h"

// Stores rectangles, sizes and points as plain integers, with comparison and assignment working
// field by field. Values are kept as given, so a rectangle may have its edges reversed. Inequality
// is defined through equality in each type, which keeps the two consistent.
SRECT::SRECT() : left(0), top(0), right(0), bottom(0) {}
SRECT::SRECT(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
void SRECT::SetRect(int l, int t, int r, int b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
}
int SRECT::operator==(const SRECT& o) const {
  return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}
int SRECT::operator!=(const SRECT& o) const { return !(*this == o); }
// Returns nothing, so assignments cannot be chained.
void SRECT::operator=(const SRECT& o) { SetRect(o.left, o.top, o.right, o.bottom); }
// The right edge is exclusive, so no 1 is added: 10 to 25 is 15 wide, and reversed edges give a
// negative width.
int SRECT::Width() const { return right - left; }
int SRECT::Height() const { return bottom - top; }

SSIZE::SSIZE() : cx(0), cy(0) {}
SSIZE::SSIZE(int x, int y) : cx(x), cy(y) {}
void SSIZE::SetSize(unsigned int x, unsigned int y) {
  cx = static_cast<int>(x);
  cy = static_cast<int>(y);
}
int SSIZE::operator==(const SSIZE& o) const { return cx == o.cx && cy == o.cy; }
int SSIZE::operator!=(const SSIZE& o) const { return !(*this == o); }
void SSIZE::operator=(const SSIZE& o) {
  cx = o.cx;
  cy = o.cy;
}

SPOINT::SPOINT() : x(0), y(0) {}
SPOINT::SPOINT(int px, int py) : x(px), y(py) {}
void SPOINT::SetXY(int px, int py) {
  x = px;
  y = py;
}
int SPOINT::operator==(const SPOINT& o) const { return x == o.x && y == o.y; }
int SPOINT::operator!=(const SPOINT& o) const { return !(*this == o); }
void SPOINT::operator=(const SPOINT& o) {
  x = o.x;
  y = o.y;
}
