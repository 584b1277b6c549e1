#include "path/turn_fits.h"

#include <cmath>

namespace wyndra {

double turn_length_fit(double p, double q, double x) {
  if (x < 0.001) return 100000.0;
  const double f = -0.8991425 * std::log(x) + 4.0664469;
  return (f * f - 0.00041929866230397503) * p / q;
}

double turn_angle_fit(double a, double x) {
  // The full double 2 pi: stored designs were computed with it.
  constexpr double kTwoPi = 6.283185307179586;
  return (kTwoPi / a) * (-0.16431659 * std::log(x) + 0.7693974 - 4.1787499e-8 * ((x * x) * x) +
                         0.00045906744869332605);
}

}  // namespace wyndra
