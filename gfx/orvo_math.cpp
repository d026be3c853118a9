// Whole-degree trigonometric tables, the fold line class and the curves (ellipse, parabola, hyperbola)
// with integer evaluation.
#include <cmath>
#include <cstdlib>

#include "gfx/orvo_math.h"

namespace {

// Looks up trigonometry in whole-degree tables rounded to six decimals and builds fold lines and
// curves on it. SetPoint reduces a point and an angle to a slope and an offset, from which GetY,
// GetX and the side tests work. The curves share one pattern: Init turns a size into integer
// coefficients with x scaled by m_nPrecision, and GetPos_Y evaluates the curve at x plus sub
// scaled steps. Init has to run again after a size or precision change, since the coefficients are
// stored.
struct TrigTables {
  double sine[180];
  double cosine[180];
  double tangent[180];
  TrigTables() {
    for (int i = 0; i < 180; ++i) {
      const double a = i * 3.1415926 / 180.0;
      sine[i] = std::round(std::sin(a) * 1e6) / 1e6;
      cosine[i] = std::round(std::cos(a) * 1e6) / 1e6;
      // The tangent has no finite value at 90 degrees; the stored 0 is what GetX tests for to
      // treat the line as vertical.
      tangent[i] = i == 90 ? 0.0 : std::round(std::tan(a) * 1e6) / 1e6;
    }
  }
};

const TrigTables& Tables() {
  static const TrigTables tables;
  return tables;
}

// Reduces a degree into 0..179; sign is -1 when a half turn was taken off (sine and cosine flip).
int Reduce(int degree, int& sign) {
  // The remainder of a negative degree is negative, hence the added turn: -30 becomes 330, then
  // 150 with sign -1, so Sin gives -0.5.
  int d = degree % 360;
  if (d < 0) d += 360;
  sign = 1;
  if (d >= 180) {
    d -= 180;
    sign = -1;
  }
  return d;
}

// Quotient to the nearest integer (an exact half goes down) when it is non-negative, truncated toward
// zero when it is negative.
int64_t RoundedQuotient(int64_t num, int64_t den) {
  if (den == 0) return 0;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (num < 0) return num / den;
  const int64_t q = num / den;
  const int64_t rem = num - q * den;
  return 2 * rem > den ? q + 1 : q;
}

int IntSqrt(double v) { return v <= 0 ? 0 : static_cast<int>(std::sqrt(v)); }

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

double COrvoTriTab::Sin(int degree) {
  int sign;
  const int d = Reduce(degree, sign);
  return sign * Tables().sine[d];
}

double COrvoTriTab::Cos(int degree) {
  int sign;
  const int d = Reduce(degree, sign);
  return sign * Tables().cosine[d];
}

double COrvoTriTab::Tan(int degree) {
  int sign;
  return Tables().tangent[Reduce(degree, sign)];
}

// ---- COrvoLineAlpha ----

COrvoLineAlpha::COrvoLineAlpha() : m_dAngle(0), m_nX(0), m_nY(0), m_dSlope(0), m_dOffset(0) {}

COrvoLineAlpha::COrvoLineAlpha(int x, int y, double angle) { SetPoint(x, y, angle); }

// Whole degrees of an angle, kept in range before the conversion to int.
static int WholeDegree(double angle) {
  // Written as a negated range test so that NaN, which fails both comparisons, also ends as 0.
  if (!(angle > -1e9 && angle < 1e9)) return 0;
  return static_cast<int>(angle);
}

void COrvoLineAlpha::SetPoint(int x, int y, double angle) {
  m_dAngle = angle;
  m_nX = x;
  m_nY = y;
  // The slope uses the truncated degree while m_dAngle keeps the fraction. For (100, 50) at 135
  // degrees the slope is -1 and the offset 150, so GetY(120) is 30.
  m_dSlope = COrvoTriTab::Tan(WholeDegree(angle));
  m_dOffset = m_nY - m_nX * m_dSlope;
}

static int TruncToInt(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

int COrvoLineAlpha::GetY(int x) const { return TruncToInt(x * m_dSlope + m_dOffset); }

// A slope of 0 (the table's value at 0 and 90 degrees) has no column for a row: the line's own
// column is the answer.
int COrvoLineAlpha::GetX(int y) const {
  if (m_dSlope == 0.0) return m_nX;
  return TruncToInt((y - m_dOffset) / m_dSlope);
}

// The three tests compare with the same truncated row, so exactly one of them holds for a point.
char COrvoLineAlpha::IsOnline(int x, int y) const { return y == GetY(x); }
char COrvoLineAlpha::IsUnder(int x, int y) const { return y < GetY(x); }
char COrvoLineAlpha::IsUpper(int x, int y) const { return y > GetY(x); }

// Steps back from the anchor against the angle's direction; a negative d goes forward. From (100,
// 50) at 90 degrees, d = 10 gives (100, 40).
SPOINT COrvoLineAlpha::GetPoint(int d) const {
  const int deg = WholeDegree(m_dAngle);
  return SPOINT(m_nX - TruncToInt(d * COrvoTriTab::Cos(deg)), m_nY - TruncToInt(d * COrvoTriTab::Sin(deg)));
}

// ---- Curves ----

COrvoMathShape::COrvoMathShape() : m_nWidth(0), m_nHeight(0), m_nPrecision(10), m_nA(0), m_nB(0), m_nD(0) {}

int COrvoMathShape::GetPos_Y(int, int) { return 0; }

COrvoEllipse::COrvoEllipse() : m_nA2(0), m_nB2(0), m_nA2B2(0) { Init(0, 0); }

COrvoEllipse::COrvoEllipse(int a, int b) : m_nA2(0), m_nB2(0), m_nA2B2(0) { Init(a, b); }

void COrvoEllipse::Init(int a, int b) {
  m_nWidth = a;
  m_nHeight = b;
  const int p = m_nPrecision;
  m_nA = (p * a) * (p * a);
  m_nB = b * b;
  m_nD = p * a;
  m_nA2 = a * a;
  m_nB2 = b * b;
  m_nA2B2 = static_cast<int64_t>(a) * a * b * b;
}

int COrvoEllipse::GetPos_Y(int x, int sub) {
  const int64_t t = static_cast<int64_t>(m_nPrecision) * x + sub;
  const int64_t pa = static_cast<int64_t>(m_nPrecision) * m_nWidth;
  if (pa == 0) return 0;
  // Solves the ellipse equation for y squared. With a = 10, b = 5, x = 6, sub = 0 this is (10000 -
  // 3600) * 25 / 10000 = 16, so y is 4. Past the width the quotient turns negative; its absolute
  // value is used and the result capped at the height.
  const int64_t q = RoundedQuotient((pa * pa - t * t) * m_nHeight * m_nHeight, pa * pa);
  const int r = IntSqrt(static_cast<double>(Abs64(q)));
  return r < m_nHeight ? r : m_nHeight;
}

int COrvoEllipse::GetPos(double angle, int& x, int& y) {
  while (angle > 360) angle -= 360;
  const double t = std::tan(angle * 0.017453292222222222);
  const double a = m_nA2;
  const double b = m_nB2;
  const double n = static_cast<double>(m_nA2B2);
  // Intersects the ray y = x * t with the ellipse. The squares lose the signs, so the quadrant
  // tests below restore them: a = b = 10 at 135 degrees gives (-7, 7).
  const double den = a * t * t + b;
  x = den == 0 ? 0 : IntSqrt(n / den);
  y = den == 0 ? 0 : IntSqrt(n * t * t / den);
  if (angle > 90 && angle <= 180) {
    x = -x;
  } else if (angle > 180 && angle <= 270) {
    x = -x;
    y = -y;
  } else if (angle > 270 && angle <= 360) {
    y = -y;
  }
  return 1;
}

COrvoParabola::COrvoParabola() : m_nC(0) {}

COrvoParabola::COrvoParabola(int a, int b, int opening) : m_nC(0) { Init(a, b, opening); }

void COrvoParabola::Init(int a, int b, int opening) {
  m_nWidth = a;
  m_nHeight = b;
  const int p = m_nPrecision;
  // Opening 1 runs from b at both ends down to 0 at half the width; other values run from 0 up to
  // b in the middle.
  if (opening == 1) {
    m_nA = 4 * b;
    m_nB = -4 * p * a * b;
    m_nC = b;
  } else {
    m_nA = -4 * b;
    m_nB = 4 * p * a * b;
    m_nC = 0;
  }
  m_nD = p * p * a * a;
}

int COrvoParabola::GetPos_Y(int x, int sub) {
  if (x == m_nWidth) return m_nC;
  const int64_t t = static_cast<int64_t>(m_nPrecision) * x + sub;
  return static_cast<int>(RoundedQuotient((m_nA * t + m_nB) * t, m_nD)) + m_nC;
}

COrvoHyperbola::COrvoHyperbola() : m_nVertex(0) {}

COrvoHyperbola::COrvoHyperbola(int a, int b) : m_nVertex(0) { Init(a, b); }

void COrvoHyperbola::Init(int a, int b) {
  m_nWidth = a;
  m_nHeight = b;
  // The curve starts at y = 0 at half the width and reaches b at x = a, where (4 - 1) / 3 of b
  // squared remains.
  m_nVertex = a / 2;
  const int p = m_nPrecision;
  m_nA = b * b;
  m_nB = -p * p * a * a;
  m_nD = 3 * p * p * a * a;
}

int COrvoHyperbola::GetPos_Y(int x, int sub) {
  // Columns before the vertex have no point on the curve, and -1 tells them apart from a real y of
  // 0.
  if (x < m_nWidth / 2) return -1;
  const int64_t t = static_cast<int64_t>(m_nPrecision) * x + sub;
  const int64_t q = RoundedQuotient((4 * t * t + m_nB) * static_cast<int64_t>(m_nA), m_nD);
  return IntSqrt(static_cast<double>(Abs64(q)));
}
