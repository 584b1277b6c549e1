#pragma once

#include <cmath>

#include "base/vectors.h"

namespace wyndra {

// The surface vector handed with each point of a tape wound on its edge: the
// direction across the tape from its edge on the mandrel outwards, radial at
// the mandrel rotation theta and leaning back (towards -X) by the tape's
// angle lean (radians). A unit vector that turns with the point.
inline Vec3 tape_lean_vector(double lean, double theta) {
  return Vec3{-std::sin(lean), std::cos(lean) * std::sin(theta), std::cos(lean) * std::cos(theta)};
}

}  // namespace wyndra
