/*
 * Checks the quaternions worked out from a roll and a yaw, first against fixed numbers and then
 * against rotation matrices built here independently. For random angles the coordinate axes are
 * turned once by the quaternion and once by the matrix, and the results must agree. That
 * comparison cannot tell q from -q, which stand for the same turn, so the fixed numbers are what
 * pins the sign. The fixture's tests go through a session instead, where axis values are scaled to
 * radians first and the result lands in the kinematics state.
 */
#include "post/kinematics/quaternion_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/session.h"
#include "kinematics_test_support.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
Matrix ry(double t) {
  return {{{std::cos(t), 0, std::sin(t)}, {0, 1, 0}, {-std::sin(t), 0, std::cos(t)}}};
}
Matrix rz(double t) {
  return {{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}};
}
Vec3 apply(const Matrix& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// v turned by the unit quaternion (w, x, y, z): v + 2w (q x v) + 2 q x (q x v).
Vec3 rotate(double w, const Vec3& q, const Vec3& v) {
  const auto cross = [](const Vec3& a, const Vec3& b) {
    return Vec3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const Vec3 c1 = cross(q, v);
  const Vec3 c2 = cross(q, c1);
  return {v[0] + 2 * (w * c1[0] + c2[0]), v[1] + 2 * (w * c1[1] + c2[1]),
          v[2] + 2 * (w * c1[2] + c2[2])};
}

// The head's orientation for each mode, built from the robot's axes.
Matrix head_matrix(int mode, double roll, double yaw) {
  // The right factor acts first, so the roll about y comes before the yaw about z. With both
  // angles 0 this is a quarter turn back about y, hence the example (0.7071, 0, -0.7071, 0).
  if (mode == 1) return multiply(rz(yaw), ry(roll - 1.5707963267948966));
  if (mode == 2) {
    const double sy = std::sin(yaw), cy = std::cos(yaw), sr = std::sin(roll), cr = std::cos(roll);
    const Matrix ay{{{-1, 0, 0}, {0, sy, cy}, {0, cy, -sy}}};
    const Matrix br{{{-sr, 0, cr}, {0, -1, 0}, {cr, 0, sr}}};
    // At roll 0 and yaw 0 the rows are (0, 1, 0), (0, 0, -1) and (-1, 0, 0), the turn of the
    // example (-0.5, -0.5, 0.5, -0.5) read with its scalar last.
    return multiply(br, ay);
  }
  return multiply(rz(yaw), ry(roll));
}

TEST(KinematicsQuaternion, WorkedExamples) {
  struct Case {
    double roll, yaw;
    int mode;
    Quaternion q;
  };
  const Case cases[] = {
      {0, 0, 0, {1, 0, 0, 0}},
      {0, 0, 1, {0.7071067812, 0, -0.7071067812, 0}},
      {0, 0, 2, {-0.5, -0.5, 0.5, -0.5}},
      {0.5, 0.3, 0, {0.9580325796, -0.0369715856, 0.2446258795, 0.1447924628}},
      {0.5, 0.3, 1, {0.8504079519, 0.0762408734, -0.5044547154, 0.1285265912}},
      {0.5, 0.3, 2, {0.6922112538, 0.3027929115, -0.4106137887, 0.5104472053}},
      {0.5, 0.3, -3, {0.9580325796, -0.0369715856, 0.2446258795, 0.1447924628}},
  };
  for (const Case& c : cases) {
    Quaternion q{9, 9, 9, 9};
    EXPECT_EQ(matrix_to_quaternion(q, c.roll, c.yaw, c.mode, true), 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.q[i], 1e-9) << "mode " << c.mode;
  }
  // With the last argument false the 9s must still be overwritten, by zeros.
  Quaternion q{9, 9, 9, 9};
  matrix_to_quaternion(q, 0.5, 0.3, 1, false);
  EXPECT_EQ(q, (Quaternion{0, 0, 0, 0}));
}

TEST(KinematicsQuaternion, UnitAndTurnsTheHeadAxesAsTheAngles) {
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> angle(-3.1, 3.1);
  for (int n = 0; n < 300; ++n) {
    const double roll = angle(random), yaw = angle(random);
    for (const int mode : {0, 1, 2}) {
      Quaternion q{};
      matrix_to_quaternion(q, roll, yaw, mode, true);
      // Mode 2 puts the scalar part last, the other modes put it first.
      const double w = mode == 2 ? q[3] : q[0];
      const Vec3 v = mode == 2 ? Vec3{q[0], q[1], q[2]} : Vec3{q[1], q[2], q[3]};
      EXPECT_NEAR(w * w + v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-12);
      const Matrix m = head_matrix(mode, roll, yaw);
      // Both turns are linear, so agreement on the three unit axes covers every vector.
      for (const Vec3& axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}})
        EXPECT_LT(testing::distance(rotate(w, v, axis), apply(m, axis)), 1e-7)
            << "mode " << mode << " roll " << roll << " yaw " << yaw;
    }
  }
}

class KinematicsQuaternionAxes : public ::testing::Test {
 protected:
  KinematicsQuaternionAxes() { session.post.sm.axis_present.fill(1); }
  // Must stay declared before the session, which is constructed from it.
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(KinematicsQuaternionAxes, AxisValuesAreTurnedIntoRadiansByTheirScale) {
  auto& sm = session.post.sm;
  // The gearing divides: 0.5 * 2 * 57.2958 degrees comes back as a roll of 0.5. The -1 for axis 5
  // flips the sign, so -0.3 * 57.2958 gives a yaw of 0.3.
  sm.axis_gearing[4] = 2.0;
  sm.axis_present[5] = -1;
  const double roll = 0.5, yaw = 0.3;
  EXPECT_EQ(
      head_quaternion_from_axes(session, roll * 2 * 57.29577951308232, -yaw * 57.29577951308232),
      0);
  Quaternion expected{};
  matrix_to_quaternion(expected, roll, yaw, 0, true);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(session.post.kinematics.head_quaternion[i], expected[i], 1e-12);
}

TEST_F(KinematicsQuaternionAxes, AbsentOrUngearedEyeAxesGiveNoNaN) {
  auto& q = session.post.kinematics.head_quaternion;
  session.post.sm.axis_present[5] = 0;
  EXPECT_EQ(head_quaternion_from_axes(session, 30, 40), 0);
  EXPECT_EQ(q, (Quaternion{0, 0, 0, 0}));

  session.post.sm.axis_present[5] = 1;
  session.post.sm.axis_gearing[4] = 0.0;
  // The call before left zeros, so ones are needed to show that the failing call clears the result
  // itself.
  q = {1, 1, 1, 1};
  EXPECT_EQ(head_quaternion_from_axes(session, 30, 40), -1);
  EXPECT_EQ(q, (Quaternion{0, 0, 0, 0}));
  EXPECT_FALSE(host.text.lines().empty());
}

}  // namespace
}  // namespace wyndra
