#pragma once

#include <cmath>
#include <vector>

#include "../support/vector_distance.h"
#include "mandrel/mandrel_state.h"

namespace wyndra::testing {

// A payout point as the payout file gives it.
struct PayoutPoint {
  Vec3 eye;
  Vec3 fibre;
  Vec3 direction;  // unit, from the fibre point towards the eye
  Vec3 normal;     // unit surface normal at the fibre point
};

inline Vec3 unit(const Vec3& v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}

// Points on a cylinder of radius 50 all round the mandrel, with the free
// fibre leaving at different wind angles and lift-offs, and the eye 40 away.
inline std::vector<PayoutPoint> payout_point_table() {
  std::vector<PayoutPoint> points;
  const double radius = 50.0;
  const double free_length = 40.0;
  const double phis[] = {0.0, 0.4, 1.5707963267948966, 2.3, 3.0, -2.6, -1.2, -0.3};
  const double winds[] = {0.3, -0.7, 1.2, 0.0, 1.5, -1.3, 0.9, -0.2};
  for (int i = 0; i < 8; ++i) {
    const double phi = phis[i];
    const double wind = winds[i];
    const double lift = 0.15 + 0.05 * i;
    const Vec3 radial{0.0, std::sin(phi), std::cos(phi)};
    const Vec3 hoop{0.0, std::cos(phi), -std::sin(phi)};
    const Vec3 fibre{10.0 * i - 30.0, radius * radial[1], radius * radial[2]};
    // Wind angle measured from the hoop direction; lift leaves the surface.
    const Vec3 direction = unit({std::sin(wind), std::cos(wind) * hoop[1] + lift * radial[1],
                                 std::cos(wind) * hoop[2] + lift * radial[2]});
    const Vec3 eye{fibre[0] + free_length * direction[0], fibre[1] + free_length * direction[1],
                   fibre[2] + free_length * direction[2]};
    points.push_back({eye, fibre, direction, radial});
  }
  return points;
}

// v turned by a about X (right-handed).
inline Vec3 turn_x(const Vec3& v, double a) {
  return {v[0], v[1] * std::cos(a) - v[2] * std::sin(a), v[1] * std::sin(a) + v[2] * std::cos(a)};
}

// A value as the NC program holds it: rounded to 4 decimals.
inline double on_output_grid(double v) {
  return std::round(v * 1e4) / 1e4;
}

}  // namespace wyndra::testing
