// Small value types that cross the Glintor boundary by value: rectangle, size and point.
// Plain 32-bit fields in a fixed order; no normalisation, every combination of values is legal.
#pragma once
#include "gfx/glintor_api.h"

class GLINTOR_API SRECT {
 public:
  int left;
  int top;
  int right;    // exclusive
  int bottom;   // exclusive

  SRECT();
  SRECT(int l, int t, int r, int b);
  void SetRect(int l, int t, int r, int b);
  int operator==(const SRECT& other) const;
  int operator!=(const SRECT& other) const;
  void operator=(const SRECT& other);
  SRECT(const SRECT& other) = default;
  int Width() const;
  int Height() const;
};

class GLINTOR_API SSIZE {
 public:
  int cx;
  int cy;

  SSIZE();
  SSIZE(int x, int y);
  // Stores the unsigned values unchanged: the largest unsigned value becomes -1.
  void SetSize(unsigned int x, unsigned int y);
  int operator==(const SSIZE& other) const;
  int operator!=(const SSIZE& other) const;
  void operator=(const SSIZE& other);
  SSIZE(const SSIZE& other) = default;
};

class GLINTOR_API SPOINT {
 public:
  int x;
  int y;

  SPOINT();
  SPOINT(int px, int py);
  void SetXY(int px, int py);
  int operator==(const SPOINT& other) const;
  int operator!=(const SPOINT& other) const;
  void operator=(const SPOINT& other);
  SPOINT(const SPOINT& other) = default;
};
