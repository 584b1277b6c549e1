#include "path/axial_moment.h"

#include <cmath>

#include "base/angle_constants.h"
#include "base/vector_math.h"

namespace wyndra {

double axial_moment(const Vec3& p, const Vec3& d) {
  return p[1] * d[2] - p[2] * d[1];
}

std::optional<Vec3> direction_with_axial_moment(const Vec3& p, const Vec3& n, const Vec3& d,
                                                double moment, double most_turn) {
  // Directions in the plane: cos(t) d + sin(t) b, whose moment is
  // a cos(t) + b sin(t) = h cos(t - t0).
  const Vec3 b = vec::unit(vec::cross(n, d));
  const double ma = axial_moment(p, d);
  const double mb = axial_moment(p, b);
  const double h = std::hypot(ma, mb);
  if (!(h > 0) || std::fabs(moment) > h) return std::nullopt;
  const double t0 = std::atan2(mb, ma);
  const double spread = std::acos(moment / h);
  // The two solutions t0 +- spread, each folded into (-pi, pi]: the one
  // nearer d.
  const auto folded = [](double t) { return std::remainder(t, 2 * kPi); };
  const double t1 = folded(t0 - spread);
  const double t2 = folded(t0 + spread);
  const double t = std::fabs(t1) <= std::fabs(t2) ? t1 : t2;
  if (std::fabs(t) > most_turn) return std::nullopt;
  return vec::add(vec::scale(d, std::cos(t)), vec::scale(b, std::sin(t)));
}

}  // namespace wyndra
