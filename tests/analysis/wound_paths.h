#pragma once

#include <cmath>
#include <vector>

#include "base/vectors.h"

namespace wyndra::testing {

// A straight meridian of an X,R mandrel: from (x0, r0), rising at the angle
// psi (radians) to the axis; 0 is a cylinder.
struct WindingMeridian {
  double x0 = 0;
  double r0 = 50;
  double psi = 0;
  double x(double m) const { return x0 + m * std::cos(psi); }
  double r(double m) const { return r0 + m * std::sin(psi); }
};

// One stretch of a winding: arc length at a winding angle to the meridian
// (degrees) that changes evenly from `from` to `to` along it. Above 90 the
// fibre runs back down the meridian, so a stretch from 125 to 55 turns
// round a hoop half way.
struct WindingStretch {
  double from;
  double to;
  double length;
};

// A fibre path laid on the surface as the stretches say, a point every step
// of arc length; the directions of its first and last points.
struct LaidWinding {
  std::vector<Vec3> points;
  Vec3 start{};
  Vec3 end{};
};

inline constexpr double kWindingDegree = 3.14159265358979323846 / 180.0;

// The point at meridian length m and angle phi about the axis, theta =
// atan2(z, y) = phi.
inline Vec3 laid_point(const WindingMeridian& s, double m, double phi) {
  return {s.x(m), s.r(m) * std::cos(phi), s.r(m) * std::sin(phi)};
}

// The unit tangent of a fibre at winding angle beta (radians) to the
// meridian, turning the way phi rises.
inline Vec3 laid_tangent(const WindingMeridian& s, double beta, double phi) {
  const double c = std::cos(beta);
  const double t = std::sin(beta);
  return {c * std::cos(s.psi), c * std::sin(s.psi) * std::cos(phi) - t * std::sin(phi),
          c * std::sin(s.psi) * std::sin(phi) + t * std::cos(phi)};
}

// Lays the stretches from meridian length m0 and angle phi0: each step of
// arc length ds moves dm = ds cos beta along the meridian and dphi = ds sin
// beta / r round the axis, beta and r taken at the step's middle.
inline LaidWinding lay_winding(const WindingMeridian& s, double m0, double phi0,
                               const std::vector<WindingStretch>& plan, double ds) {
  LaidWinding path;
  double m = m0;
  double phi = phi0;
  double beta = plan.front().from * kWindingDegree;
  path.points.push_back(laid_point(s, m, phi));
  path.start = laid_tangent(s, beta, phi);
  for (const WindingStretch& stretch : plan) {
    const int steps = static_cast<int>(std::lround(stretch.length / ds));
    for (int k = 0; k < steps; ++k) {
      const double mid =
          (stretch.from + (stretch.to - stretch.from) * (k + 0.5) / steps) * kWindingDegree;
      const double m_mid = m + 0.5 * ds * std::cos(mid);
      m += ds * std::cos(mid);
      phi += ds * std::sin(mid) / s.r(m_mid);
      path.points.push_back(laid_point(s, m, phi));
    }
    beta = stretch.to * kWindingDegree;
  }
  path.end = laid_tangent(s, beta, phi);
  return path;
}

}  // namespace wyndra::testing
