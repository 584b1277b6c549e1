#pragma once

#include <array>
#include <optional>

namespace wyndra {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Solves m x = rhs by Gaussian elimination with partial pivoting: the entry
// of largest magnitude in the remaining column is the pivot, the first row
// among equals. nullopt when a pivot is 0.
std::optional<std::array<double, 3>> solve3(Matrix3 m, std::array<double, 3> rhs);

}  // namespace wyndra
