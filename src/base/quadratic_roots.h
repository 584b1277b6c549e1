#pragma once

#include <optional>

namespace wyndra {

// The two real roots of a t² + b t + c = 0: plus is (−b + √disc) / 2a and
// minus is (−b − √disc) / 2a, disc = b² − 4ac (for a > 0 the larger and the
// smaller). Neither is formed as a difference of nearly equal terms, so the
// root near zero keeps its digits where b² is far above 4ac: a point just
// inside the surface it leaves, or a line nearly along the surface's axis.
// nullopt when disc < 0 or is not a number; both −b / 2a when disc = 0.
// a must not be 0: there the caller solves the linear equation left.
struct QuadraticRoots {
  double plus;
  double minus;
};
std::optional<QuadraticRoots> quadratic_roots(double a, double b, double c);

}  // namespace wyndra
