/*
 * Checks the eye found along a fibre line for a yaw arm, both from solve_yaw_eye and through
 * calc_3axis_with_yaw_POE_pos, which also reports a failure in the host's text window. Where no
 * cut lies ahead, the eye falls back to the fibre point.
 */
#include "payout/yaw_eye_solver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

TEST(YawSolver, NoArmLeavesTheEyeOnTheCrossOffsetCylinder) {
  const YawSolve s = solve_yaw_eye({0, 0, 50}, {0, 0, 1}, 0, 120);
  EXPECT_EQ(s.status, kYawSolved);
  EXPECT_NEAR(s.t, 70, 1e-9);
  EXPECT_NEAR(s.eye[2], 120, 1e-9);
}

TEST(YawSolver, ConvergedEyeSitsWhereTheArmPutsIt) {
  const double a = 80, b = 100;
  const Vec3 p{0, 0, 50};
  const Vec3 d{0.6, 0, 0.8};
  const YawSolve s = solve_yaw_eye(p, d, a, b);
  ASSERT_EQ(s.status, kYawSolved);
  // At the eye the direction turned into the X-Y plane gives the yaw; the radius follows it.
  const double yaw = std::atan2(-d[0], d[2]);
  // Here cos(yaw) is 0.8, so the radius is 100 + 80 * 0.8 = 164. The tolerance leaves room for an
  // iterative result.
  EXPECT_NEAR(std::hypot(s.eye[1], s.eye[2]), b + a * std::cos(yaw), 0.02);
  EXPECT_GT(s.t, 0);
}

TEST(YawSolver, NoSolutionIsAFailureWithTheFibrePointAsEye) {
  platform::fake::FakeHost host;
  Session session(host);
  // Eye and t start at values no failure gives, so the checks show that both were overwritten.
  Vec3 eye{9, 9, 9};
  double t = 5;
  int status = 0;
  calc_3axis_with_yaw_POE_pos(session, eye, {10, 0, 50}, {1, 0, 0}, t, 30, 100, status, 7);
  EXPECT_EQ(status, kYawNoSolution);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(eye, (Vec3{10, 0, 50}));
  const auto lines = host.text.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "calc_3axis_with_yaw_POE_pos NO solution Possible");
  EXPECT_EQ(lines[1], "Point number=7");
}

TEST(YawSolver, ACutBehindThePointIsNoSolution) {
  // Outside the cylinder and pointing away: both cuts lie behind.
  const YawSolve s = solve_yaw_eye({0, 0, 300}, {0, 0, 1}, 20, 100);
  EXPECT_EQ(s.status, kYawNoSolution);
  EXPECT_EQ(s.eye, (Vec3{0, 0, 300}));
}

}  // namespace
}  // namespace wyndra
