#pragma once

#include <array>

namespace wyndra {

struct Session;

using Quaternion = std::array<double, 4>;

// The head orientation from the eye roll and yaw (radians) as a quaternion:
// modes 1 and 2 are the robot conventions of "$QUATERNION-MODE", any other
// mode the default (w, x, y, z). Modes 0 and 1 give (w, x, y, z), mode 2
// (x, y, z, w). Not enabled (an eye axis missing): all zero. Returns 0.
int matrix_to_quaternion(Quaternion& q, double roll, double yaw, int mode, bool enabled);

// The quaternion of a point from its eye-roll and eye-yaw axis values in NC
// units (degrees times gearing, offsets included), stored in the session's
// head_quaternion. An eye axis that is absent gives four zeros; a present
// axis whose gearing is 0 has no angle: message, zeros and status -1.
int head_quaternion_from_axes(Session& session, double roll_value, double yaw_value);

}  // namespace wyndra
