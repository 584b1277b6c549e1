#pragma once

#include <optional>

#include "base/vectors.h"

namespace wyndra {

// The moment about the X axis of the unit direction d from the point p:
// r sin(angle to the meridian) on a surface of revolution about X. A
// geodesic of such a surface keeps it (Clairaut), and so does a straight
// line.
double axial_moment(const Vec3& p, const Vec3& d);

// The unit direction in the plane of unit normal n, from p, nearest d whose
// moment about the X axis is `moment`; none when no direction in the plane
// reaches it, or only one turned from d by more than `most_turn` radians.
std::optional<Vec3> direction_with_axial_moment(const Vec3& p, const Vec3& n, const Vec3& d,
                                                double moment, double most_turn);

}  // namespace wyndra
