#include "designs/axisymmetric/sphere/sphere_coverage.h"

#include <algorithm>
#include <cmath>

#include "base/angle_constants.h"

namespace wyndra {

double table_latitude(int i) {
  return (i - 1) * kPi / 720 - kHalfPi;
}

LatitudeCover latitude_coverage(double lambda, double psi, double hb, int nb) {
  // A point of the latitude circle at longitude mu lies within the band when
  // its distance from the great circle's plane, |a - b sin mu|, is at most
  // sin hb. Each band so covers the longitudes whose sine lies between lo
  // and hi: a share (asin hi - asin lo) / pi of the circle, twice w / cos
  // alpha where the band crosses the circle at the fibre's angle alpha.
  const double a = std::sin(lambda) * std::sin(psi);
  const double b = std::cos(lambda) * std::cos(psi);
  const double c = std::sin(std::fabs(hb));
  double share = 0;
  if (std::fabs(b) < 1e-12) {
    share = std::fabs(a) <= c ? 1 : 0;
  } else {
    const double lo = std::clamp(std::min((a - c) / b, (a + c) / b), -1.0, 1.0);
    const double hi = std::clamp(std::max((a - c) / b, (a + c) / b), -1.0, 1.0);
    share = lo <= -1 && hi >= 1 ? 1 : (std::asin(hi) - std::asin(lo)) / kPi;
  }
  LatitudeCover cover;
  cover.coverage = nb * share;
  if (!(cover.coverage > 0)) return cover;
  // Clairaut: r sin alpha stays r0 sin alpha0 along the geodesic; beyond the
  // latitude where it turns, only the band's edge passes, across the circle.
  const double sine = std::fabs(std::sin(psi)) / std::cos(lambda);
  cover.angle = sine < 1 ? std::asin(sine) * kDegreesPerRadian : 90;
  return cover;
}

}  // namespace wyndra
