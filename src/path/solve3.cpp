/*
 * Reduces a 3 by 3 linear system to upper triangular form on its own copies of the matrix and
 * right side, then finds the unknowns from the last back to the first.
 */
#include "path/solve3.h"

#include <cmath>
#include <utility>

namespace wyndra {

std::optional<std::array<double, 3>> solve3(Matrix3 m, std::array<double, 3> rhs) {
  for (std::size_t col = 0; col < 3; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < 3; ++r)
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    if (m[pivot][col] == 0.0) return std::nullopt;
    std::swap(m[pivot], m[col]);
    std::swap(rhs[pivot], rhs[col]);
    for (std::size_t r = col + 1; r < 3; ++r) {
      const double f = m[r][col] / m[col][col];
      for (std::size_t c = col; c < 3; ++c) m[r][c] -= f * m[col][c];
      rhs[r] -= f * rhs[col];
    }
  }
  std::array<double, 3> x{};
  // The test before the decrement runs i through 2, 1, 0 without wrapping the unsigned index.
  for (std::size_t i = 3; i-- > 0;) {
    double s = rhs[i];
    for (std::size_t c = i + 1; c < 3; ++c) s -= m[i][c] * x[c];
    x[i] = s / m[i][i];
  }
  return x;
}

}  // namespace wyndra
