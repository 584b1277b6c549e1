#pragma once

#include <cmath>

namespace wyndra {

// How far from x its value written with `digits` significant digits may lie: half its last
// digit (0 for 0).
inline double half_last_digit(double x, int digits) {
  if (x == 0) return 0.0;
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(x))) + 1 - digits);
}

}  // namespace wyndra
