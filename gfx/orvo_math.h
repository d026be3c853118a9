// Small maths of the graphics engine: whole-degree sine, cosine and tangent tables, a straight line
// through a point at an angle with integer tests (fold lines of the page turn), and curves giving y at
// an x (the ellipse rounds the corners of translucent rounded rectangles).
#pragma once
#include <cstdint>

#include "gfx/glintor_api.h"
#include "gfx/s_rect.h"

class GLINTOR_API COrvoTriTab {
 public:
  // Degrees 0..179; other values are reduced into that range (a half turn changes nothing for
  // the tangent and only the sign for sine and cosine).
  static double Sin(int degree);
  static double Cos(int degree);
  static double Tan(int degree);
};

class GLINTOR_API COrvoLineAlpha {
 public:
  COrvoLineAlpha();
  COrvoLineAlpha(int x, int y, double angle);
  void SetPoint(int x, int y, double angle);
  int GetY(int x) const;
  int GetX(int y) const;
  char IsOnline(int x, int y) const;
  char IsUnder(int x, int y) const;   // y above the line (smaller row)
  char IsUpper(int x, int y) const;   // y below the line (greater row)
  SPOINT GetPoint(int d) const;

  double m_dAngle;
  int m_nX;
  int m_nY;
  double m_dSlope;
  double m_dOffset;
};

class GLINTOR_API COrvoMathShape {
 public:
  COrvoMathShape();
  COrvoMathShape(const COrvoMathShape& other) = default;
  virtual ~COrvoMathShape() = default;
  virtual int GetPos_Y(int x, int sub);

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int A() const { return m_nA; }
  int B() const { return m_nB; }
  int D() const { return m_nD; }
  void A(int v) { m_nA = v; }
  void B(int v) { m_nB = v; }
  void D(int v) { m_nD = v; }
  int Precision() const { return m_nPrecision; }

  int m_nWidth;
  int m_nHeight;
  int m_nPrecision;
  int m_nA;
  int m_nB;
  int m_nD;
};

class GLINTOR_API COrvoEllipse : public COrvoMathShape {
 public:
  COrvoEllipse();
  COrvoEllipse(int a, int b);
  COrvoEllipse(const COrvoEllipse& other) = default;
  void Init(int a, int b);
  int GetPos_Y(int x, int sub) override;
  int GetPos(double angle, int& x, int& y);

  int m_nA2;
  int m_nB2;
  int64_t m_nA2B2;
};

class GLINTOR_API COrvoParabola : public COrvoMathShape {
 public:
  COrvoParabola();
  COrvoParabola(int a, int b, int opening);
  COrvoParabola(const COrvoParabola& other) = default;
  void Init(int a, int b, int opening);
  int GetPos_Y(int x, int sub) override;
  int C() const { return m_nC; }
  void C(int v) { m_nC = v; }
  void Self() {}

  int m_nC;
};

class GLINTOR_API COrvoHyperbola : public COrvoMathShape {
 public:
  COrvoHyperbola();
  COrvoHyperbola(int a, int b);
  COrvoHyperbola(const COrvoHyperbola& other) = default;
  void Init(int a, int b);
  int GetPos_Y(int x, int sub) override;

  int m_nVertex;
};
