// The axonometric projection, built as a construction in space: the image plane through the tip
// of the unit viewing vector meets the axes, and the angles at those intercepts give the
// coefficients for the reduced horizontal angle, which are then turned back into its quadrant.
#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/numbers.h"
#include "runtime/sin_cos.h"
#include "view/draw3d.h"

namespace axo {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kPerDegree = 1.0L / 180;

// Degrees to radians: multiplied by pi first, then by 1/180, both factors extended.
long double Radians(double degrees) {
  return static_cast<long double>(degrees) * kPi * kPerDegree;
}

// Cosine of the angle between two vectors; the first quotient stays extended.
double CosAngle(const TPoint3D& u, const TPoint3D& v) {
  return StoreDouble(
      CheckedDivide(CheckedDivide(TDraw3D::VecDot(u, v), TDraw3D::VecLen(u)), TDraw3D::VecLen(v)));
}

// sqrt(1 - c^2). Exactly zero for the angles 90 and 180, where rounding may push the
// difference a hair below zero: that is taken as zero rather than an invalid root.
long double SineOf(double c) {
  const long double d = 1.0L - static_cast<long double>(c) * c;
  return std::sqrt(std::max(d, 0.0L));
}

}  // namespace

TPoint3D TDraw3D::VecSub(const TPoint3D& p, const TPoint3D& q) {
  TPoint3D r{};
  r.X = StoreDouble(static_cast<long double>(q.X) - p.X);
  r.Y = StoreDouble(static_cast<long double>(q.Y) - p.Y);
  r.Z = StoreDouble(static_cast<long double>(q.Z) - p.Z);
  return r;
}

double TDraw3D::VecDot(const TPoint3D& p, const TPoint3D& q) {
  return StoreDouble(static_cast<long double>(p.X) * q.X + static_cast<long double>(p.Y) * q.Y +
                     static_cast<long double>(p.Z) * q.Z);
}

double TDraw3D::VecLen(const TPoint3D& p) {
  const long double sum = static_cast<long double>(p.X) * p.X + static_cast<long double>(p.Y) * p.Y +
                          static_cast<long double>(p.Z) * p.Z;
  return StoreDouble(std::sqrt(sum));
}

void TDraw3D::SetAxonometry(double alfa, double beta) {
  ProjectionMode = 1;  // first, before anything can fail

  double reduced = alfa;
  int quarterTurns = 0;
  for (int i = 0; i < 2; ++i) {
    if (reduced > 90) {
      reduced = StoreDouble(static_cast<long double>(reduced) - 90);
      ++quarterTurns;
    }
  }
  const double a = StoreDouble(Radians(reduced));
  const double b = StoreDouble(Radians(beta));

  TPoint3D d{};
  d.X = StoreDouble(CosExt(a) * CosExt(b));
  d.Y = StoreDouble(SinExt(a) * CosExt(b));
  d.Z = StoreDouble(SinExt(b));
  ViewDir.X = d.X;
  ViewDir.Y = d.Y;
  ViewDir.Z = d.Z;

  // A zero component (alfa or beta of 0) ends here, with the coefficients of the last call kept.
  const TPoint3D origin{};
  TPoint3D ix{}, iy{}, iz{};
  ix.X = StoreDouble(CheckedDivide(1.0L, d.X));
  iy.Y = StoreDouble(CheckedDivide(1.0L, d.Y));
  iz.Z = StoreDouble(CheckedDivide(1.0L, d.Z));

  const double c1 = CosAngle(VecSub(d, ix), VecSub(d, iz));
  const double c2 = CosAngle(VecSub(d, iy), VecSub(d, iz));
  const double c3 = CosAngle(VecSub(ix, origin), VecSub(ix, d));
  const double c4 = CosAngle(VecSub(iy, origin), VecSub(iy, d));

  AxisXu = StoreDouble(-static_cast<long double>(c3) * SineOf(c1));
  AxisXv = StoreDouble(static_cast<long double>(c3) * c1);
  AxisYu = StoreDouble(static_cast<long double>(c4) * SineOf(c2));
  AxisYv = StoreDouble(static_cast<long double>(c4) * c2);
  AxisZu = 0;
  AxisZv = StoreDouble(CosExt(b));

  // Back into the quadrant of the angle as given.
  if (alfa <= 90) return;
  const long double alfaRad = Radians(alfa);
  const long double betaRad = Radians(beta);
  ViewDir.X = StoreDouble(CosExt(alfaRad) * CosExt(betaRad));
  ViewDir.Y = StoreDouble(SinExt(alfaRad) * CosExt(betaRad));
  ViewDir.Z = StoreDouble(SinExt(betaRad));
  if (alfa >= 270) {
    AxisXu = -AxisXu;
    AxisYv = -AxisYv;
    return;
  }
  for (int i = 0; i < quarterTurns; ++i) {
    const double xu = AxisXu, xv = AxisXv;
    AxisXu = -AxisYu;
    AxisXv = -AxisYv;
    AxisYu = xu;
    AxisYv = xv;
  }
}

TPlanePoint TDraw3D::Project(const TPoint3D& p) const {
  const TExtendedPlanePoint e = ProjectExtended(p);
  TPlanePoint r;
  r.U = StoreDouble(e.U);
  r.V = StoreDouble(e.V);
  return r;
}

TExtendedPlanePoint TDraw3D::ProjectExtended(const TPoint3D& p) const {
  return {static_cast<long double>(AxisXu) * p.X + static_cast<long double>(AxisYu) * p.Y +
              static_cast<long double>(AxisZu) * p.Z,
          static_cast<long double>(AxisXv) * p.X + static_cast<long double>(AxisYv) * p.Y +
              static_cast<long double>(AxisZv) * p.Z};
}

}  // namespace axo
