#include "base/quadratic_roots.h"

#include <cmath>

namespace wyndra {

std::optional<QuadraticRoots> quadratic_roots(double a, double b, double c) {
  const double disc = b * b - 4 * a * c;
  if (!(disc >= 0)) return std::nullopt;
  if (disc == 0) return QuadraticRoots{-b / (2 * a), -b / (2 * a)};
  // q adds terms of like sign; the root of the other sign of √disc follows
  // from the product of the roots, c / a.
  const double q = -(b + std::copysign(std::sqrt(disc), b)) / 2;
  // c = 0 gives a root of −0 where the textbook form gave +0; adding +0 keeps
  // a written length from reading "-0".
  const double near_zero = c / q + 0.0;
  if (std::signbit(b)) return QuadraticRoots{q / a, near_zero};
  return QuadraticRoots{near_zero, q / a};
}

}  // namespace wyndra
