#pragma once

#include <cmath>

#include "base/angle_constants.h"
#include "mandrel/mandrel_state.h"

namespace wyndra::kinematics {

// The machine kinematics were tuned with the system's own angle constants.
using wyndra::kDegreesPerRadian;
using wyndra::kHalfPi;
using wyndra::kPi;
using wyndra::kTwoPi;

// atan2(y, x) with a fixed answer where x is exactly 0: the machines were
// set up against these values at the poles, including y = 0 there.
inline double atan2_zero_x(double y, double x, double when_y_not_negative, double when_y_negative) {
  if (x == 0.0) return y >= 0.0 ? when_y_not_negative : when_y_negative;
  return std::atan2(y, x);
}

// copysign(pi/2, y) where x is exactly 0, else atan2(y, x).
inline double atan2_signed_pole(double y, double x) {
  if (x == 0.0) return std::copysign(kHalfPi, y);
  return std::atan2(y, x);
}

// v turned by angle a about X: (v.x, v.y cos a - v.z sin a, v.z cos a + v.y sin a).
inline Vec3 rotate_about_x(const Vec3& v, double a) {
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {v[0], v[1] * c - v[2] * s, v[2] * c + v[1] * s};
}

inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline bool all_finite(const Vec3& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

}  // namespace wyndra::kinematics
