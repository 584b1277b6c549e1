#include "base/placement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wyndra {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

Vec3 apply(const Mat3& m, const Vec3& v) {
  return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
          m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}

void expect_near(const Vec3& actual, const Vec3& expected) {
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-12) << "component " << i;
}

TEST(FrmDca, NoAngleGivesTheIdentityOrLeavesTheMatrix) {
  Mat3 m{9, 9, 9, 9, 9, 9, 9, 9, 9};
  frm_dca(m, {0, 0, 0}, 1);
  EXPECT_EQ(m, (Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  Mat3 kept{1, 2, 3, 4, 5, 6, 7, 8, 9};
  frm_dca(kept, {0, 0, 0}, 2);
  EXPECT_EQ(kept, (Mat3{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(FrmDca, RotatesAboutXThenYThenZ) {
  Mat3 m{};
  frm_dca(m, {kHalfPi, 0, 0}, 1);
  expect_near(apply(m, {0, 1, 0}), {0, 0, 1});  // Y onto Z
  // Rz(90) Ry(90) Rx(90): x goes to -z by Ry, then stays; y goes to z by Rx,
  // to x by Ry, to y by Rz.
  frm_dca(m, {kHalfPi, kHalfPi, kHalfPi}, 1);
  expect_near(apply(m, {1, 0, 0}), {0, 0, -1});
  expect_near(apply(m, {0, 1, 0}), {0, 1, 0});
  // Mode 2 goes on from the given matrix.
  Mat3 step{};
  frm_dca(step, {kHalfPi, 0, 0}, 1);
  frm_dca(step, {0, kHalfPi, kHalfPi}, 2);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(step[i], m[i], 1e-12);
}

}  // namespace
}  // namespace wyndra
