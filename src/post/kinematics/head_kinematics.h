#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Six axis values in internal order: mandrel, carriage, cross-feed, vertical,
// eye roll, eye yaw.
using AxisValues = std::array<double, 6>;

// The fibre line C + t D met with the clearance cylinder y^2 + z^2 = R^2, at
// the larger root. A line that misses the cylinder, runs parallel to its axis
// or meets a cylinder of no radius leaves E = C and |t| = 0.
void line_circle_intersection(const Vec3& C, const Vec3& D, double R, Vec3& E, double& t_abs);

// Machine type 2: the mandrel turned so that the fibre runs towards the
// control plane z = R, the eye where the fibre meets that plane, held between
// the end planes x1 and x2. angles = (A, B, 0); a fibre parallel to a plane
// puts the eye at (0, 0, 0).
void payout_eye_angles(const Vec3& C, const Vec3& D, double R, double x1, double x2,
                       Vec3& positions, Vec3& angles, double& free_length);

// The same for the point loop: status -1, after a message, when the eye or
// the angles come out not a number (a direction too large to turn); the
// outputs then are left as they were.
void payout_eye_angles(Session& session, const Vec3& C, const Vec3& D, double R, double x1,
                       double x2, Vec3& positions, Vec3& angles, double& free_length, int& status);

// Machine types 11 and 15, the cylindrical-axis winders: positions = (arm
// angle in degrees, arm length, 0) about the centre (xc, rc), angles =
// (mandrel, roll, yaw). yaw_arm is the yaw arm length, yaw_limit the yaw
// limit in radians. status -1, after a message, when the yaw arm cannot reach
// round at that yaw (the arm-angle correction has no value) or a result is
// not a number (a direction too large to turn); the outputs then are left as
// they were.
void payout_eye_transform(Session& session, const Vec3& E, const Vec3& D, const Vec3& N, double xc,
                          double rc, double yaw_arm, double yaw_limit, int machine_type,
                          Vec3& positions, Vec3& angles, int& status);

// Robot-head correction of the linear positions p by head mode "BC", "A+" or
// "A-" (exact case; anything else leaves p), about an axis through x = -d.
void head_rotation(Vec3& p, const Vec3& g, double d, const Vec3& h, std::string_view mode);

// The two head angles (k1, k2) as three robot angles (k1, phi, psi).
Vec3 solve_head_angles(const Vec3& k);

// The robot-head corrections "$KUKA-MODE" selects, after the transform:
// 1 "BC" rotation then the head-angle solve, 2 "BC", 3 "A+", 4 "A-", 5 the
// solve only, anything else none. datum is Xdat, offsets the rotary axis
// offsets in radians; the solve takes the angles plus their offsets.
void apply_head_corrections(int kuka_mode, Vec3& positions, Vec3& angles, double datum,
                            const Vec3& offsets);

// Small-move filter: an increment below its limit is zeroed and its axis held
// at the last output value. Returns the number of axes that still move.
// Inline: the point loop calls it for every point, and reads the values
// straight after.
inline int split_axis_increments(AxisValues& increments, AxisValues& values,
                                 const AxisValues& last_output, const AxisValues& limits) {
  int moving = 6;
  for (std::size_t i = 0; i < 6; ++i) {
    if (std::fabs(increments[i]) < limits[i]) {
      values[i] = last_output[i];
      increments[i] = 0.0;
      --moving;
    }
  }
  return moving;
}

}  // namespace wyndra
