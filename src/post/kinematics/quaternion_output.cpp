/*
 * Turns a point's eye roll and yaw into a head quaternion. Axis values are divided by the signed
 * gearing to give radians, the angles build a rotation matrix, and the quaternion is read from
 * that matrix. Mode 2 multiplies two row-major matrices and reads the result scalar last; the
 * other modes turn a column-stored matrix and read it scalar first. The result for a point stays
 * in the session's head_quaternion.
 */
#include "post/kinematics/quaternion_output.h"

#include <cmath>

#include "base/placement.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/kinematics/kinematics_math.h"

namespace wyndra {
namespace {

// The axis factors of the run use this value of degrees per radian.
constexpr double kAxisDegreesPerRadian = 57.29577951308232;

// Row i, column j (1-based) of a matrix stored column by column.
double at(const Mat3& m, int i, int j) {
  return m[static_cast<std::size_t>((j - 1) * 3 + i - 1)];
}

// Scalar first, each component's sign from the off-diagonal differences.
Quaternion by_signs(const Mat3& m) {
  const double m11 = at(m, 1, 1), m22 = at(m, 2, 2), m33 = at(m, 3, 3);
  // Rounding can take a sum such as 1 + m11 - m22 - m33 just below 0; fmax holds it at 0, so the
  // root does not become NaN.
  const auto half_root = [](double v) { return 0.5 * std::sqrt(std::fmax(0.0, v)); };
  return {half_root(1 + m11 + m22 + m33),
          std::copysign(half_root(1 + m11 - m22 - m33), at(m, 3, 2) - at(m, 2, 3)),
          std::copysign(half_root(1 - m11 + m22 - m33), at(m, 1, 3) - at(m, 3, 1)),
          std::copysign(half_root(1 - m11 - m22 + m33), at(m, 2, 1) - at(m, 1, 2))};
}

// Scalar last, from the largest diagonal term. f is row-major here.
Quaternion by_largest_diagonal(const std::array<std::array<double, 3>, 3>& f) {
  const double f11 = f[0][0], f22 = f[1][1], f33 = f[2][2];
  const double trace = f11 + f22 + f33;
  // The branches keep the divisor away from 0: here trace + 1 exceeds 1, and below, with trace at
  // most 0, the largest diagonal term makes the sum under the root at least 1. The identity has
  // trace 3, so s is 0.25 and the scalar is 1.
  if (trace > 0) {
    const double s = 0.5 / std::sqrt(trace + 1);
    return {(f[2][1] - f[1][2]) * s, (f[0][2] - f[2][0]) * s, (f[1][0] - f[0][1]) * s, 0.25 / s};
  }
  if (f11 > f22 && f11 > f33) {
    const double s = 2 * std::sqrt(1 + f11 - f22 - f33);
    return {0.25 * s, (f[0][1] + f[1][0]) / s, (f[0][2] + f[2][0]) / s, (f[2][1] - f[1][2]) / s};
  }
  if (f22 > f33) {
    const double s = 2 * std::sqrt(1 + f22 - f11 - f33);
    return {(f[0][1] + f[1][0]) / s, 0.25 * s, (f[1][2] + f[2][1]) / s, (f[0][2] - f[2][0]) / s};
  }
  const double s = 2 * std::sqrt(1 + f33 - f11 - f22);
  return {(f[0][2] + f[2][0]) / s, (f[1][2] + f[2][1]) / s, 0.25 * s, (f[1][0] - f[0][1]) / s};
}

}  // namespace

int matrix_to_quaternion(Quaternion& q, double roll, double yaw, int mode, bool enabled) {
  if (!enabled) {
    q = {0.0, 0.0, 0.0, 0.0};
    return 0;
  }
  if (mode == 2) {
    const double sy = std::sin(yaw), cy = std::cos(yaw);
    const double sr = std::sin(roll), cr = std::cos(roll);
    const std::array<std::array<double, 3>, 3> ay{{{-1, 0, 0}, {0, sy, cy}, {0, cy, -sy}}};
    const std::array<std::array<double, 3>, 3> br{{{-sr, 0, cr}, {0, -1, 0}, {cr, 0, sr}}};
    std::array<std::array<double, 3>, 3> f{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          f[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +=
              br[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
              ay[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
    // Roll 0 and yaw 0 do not give the identity here: the trace is 0 and the last branch returns
    // (-0.5, -0.5, 0.5, -0.5).
    q = by_largest_diagonal(f);
    return 0;
  }
  // Mode 1 starts from Ry(-pi/2): the robot's tool axis lies along X.
  Mat3 m = mode == 1 ? Mat3{0, 0, 1, 0, 1, 0, -1, 0, 0} : Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Roll must go in before yaw, as rotations about different axes do not commute.
  frm_dca(m, {0.0, roll, 0.0}, 2);
  frm_dca(m, {0.0, 0.0, yaw}, 2);
  q = by_signs(m);
  return 0;
}

int head_quaternion_from_axes(Session& session, double roll_value, double yaw_value) {
  const auto& sm = session.post.sm;
  Quaternion& q = session.post.kinematics.head_quaternion;
  const int roll_present = sm.axis_present[4];
  const int yaw_present = sm.axis_present[5];
  const bool enabled =
      (roll_present == 1 || roll_present == -1) && (yaw_present == 1 || yaw_present == -1);
  if (!enabled) return matrix_to_quaternion(q, 0.0, 0.0, sm.quaternion_mode, false);
  // The presence flag, 1 or -1 here, also gives the axis its sense. With gearing 2 a value of 180
  // is divided by 114.59 and gives 1.5708 rad, or -1.5708 with flag -1.
  const double roll_scale = roll_present * sm.axis_gearing[4] * kAxisDegreesPerRadian;
  const double yaw_scale = yaw_present * sm.axis_gearing[5] * kAxisDegreesPerRadian;
  const double roll = roll_value / roll_scale;
  const double yaw = yaw_value / yaw_scale;
  // A scale of 0 has already been divided by, which in floating point gives an infinity or NaN and
  // does not stop the program.
  if (roll_scale == 0.0 || yaw_scale == 0.0 || !std::isfinite(roll) || !std::isfinite(yaw)) {
    text_window_write(session, "Eye roll or yaw gearing is 0: no head quaternion");
    q = {0.0, 0.0, 0.0, 0.0};
    return -1;
  }
  return matrix_to_quaternion(q, roll, yaw, sm.quaternion_mode, true);
}

}  // namespace wyndra
