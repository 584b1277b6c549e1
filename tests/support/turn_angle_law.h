#pragma once

#include <algorithm>
#include <cmath>

// The friction turn's angle law, from its length fit alone: a turn that
// sets out round the hoop (90 degrees) has reached the angle a once it has
// unfolded scale (F(a) - F(90)) along the axis, with
// F(a) = (-0.8991425 ln a + 4.0664469)^2 - 0.00041929866230397503 (a in
// degrees) and scale R / mu on a cylinder of radius R. A fibre that winds
// at its angle all along turns the mandrel by tan a / R per unit of that
// length.
namespace wyndra::testing {

inline double turn_length_shape(double a) {
  const double f = -0.8991425 * std::log(a) + 4.0664469;
  return f * f - 0.00041929866230397503;
}

// The angle (degrees) a turn of the given scale has reached after
// unfolding u from the hoop; F falls as the angle rises up to 90.
inline double turn_angle_after(double u, double scale) {
  const double target = turn_length_shape(90) + std::max(u, 0.0) / scale;
  double lo = 1e-6;
  double hi = 90;
  for (int i = 0; i < 200 && hi - lo > 1e-13; ++i) {
    const double mid = 0.5 * (lo + hi);
    (turn_length_shape(mid) > target ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// The rotation (radians) between the angles a and b (degrees, below 90) of
// a turn of the given scale on radius r: the integral of tan(angle) / r
// over the length unfolded, by Simpson's rule over the angle.
inline double turn_rotation_between(double a, double b, double scale, double r) {
  const auto integrand = [&](double angle) {
    const double f = -0.8991425 * std::log(angle) + 4.0664469;
    const double slope = std::fabs(2 * f * -0.8991425 / angle);  // |dF / d angle|
    return std::tan(angle * M_PI / 180) / r * scale * slope;
  };
  const int n = 64;
  const double h = (b - a) / n;
  double sum = integrand(a) + integrand(b);
  for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4 : 2) * integrand(a + i * h);
  return std::fabs(sum * h / 3);
}

}  // namespace wyndra::testing
