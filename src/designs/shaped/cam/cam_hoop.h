#pragma once

#include <vector>

#include "base/vectors.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

// One point of the cam hoop: position, unit hoop direction and normal.
struct HoopPoint {
  Vec3 point;
  Vec3 tangent;
  Vec3 normal;
};

// The closed hoop around the section outline of the profile table (rows
// 1..n + 1, the arc length from row 1 in the third column, row n + 1
// repeating row 1 at the perimeter) at axial position x: count + 1 points at
// equal arc-length steps, the last on the first.
std::vector<HoopPoint> cam_hoop(const ProfileTable& outline, int rows, double perimeter, double x,
                                int count);

}  // namespace wyndra
