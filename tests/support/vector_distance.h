#pragma once

#include <cmath>

#include "base/vectors.h"

namespace wyndra::testing {

// The distance of two points, worked out here rather than taken from the
// code under test. One definition for every test support header, so that
// test files compiled together see it once.
inline double distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace wyndra::testing
