#pragma once

#include <array>

namespace wyndra {

// A point or direction in mandrel space.
using Vec3 = std::array<double, 3>;
// A 3x3 matrix stored column by column: m[0..2] is the first column.
using Mat3 = std::array<double, 9>;

}  // namespace wyndra
