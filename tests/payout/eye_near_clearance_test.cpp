#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "emitter_fixture.h"
#include "payout/payout_emitter.h"
#include "payout/yaw_eye_solver.h"

namespace wyndra {
namespace {

// Fibre points far from the axis and just inside a clearance cylinder of
// radius 2048 about X, the fibre leaving outwards, most of them nearly along
// the axis. The squares of the points' Y and Z are exact, so the lost digits
// can only be the solver's own.
constexpr double kNearRadius = 2048;
struct NearCase {
  Vec3 p, d;
};
const NearCase kNearCases[] = {
    {{0, 2047.5, 0}, {std::sqrt(1 - 0.008 * 0.008), 0.008, 0}},
    {{37.5, 1228.75, 1638.375}, {std::sqrt(1 - 0.006 * 0.006 - 0.0082 * 0.0082), 0.006, 0.0082}},
    {{0, 2047.75, 0}, {0.6, 0.8, 0}},
    {{-12.25, -1228.75, 1638.375}, {std::sqrt(1 - 2 * 0.005 * 0.005), -0.005, 0.005}},
};

// Where P + t D reaches the cylinder, in long double: with h = R² - |P|² and
// the radial part pd of D, |P + t D| = R gives t = h / (pd + √(pd² + |D|² h)),
// a sum of like signs for a point inside heading out.
long double near_cut(const Vec3& p, const Vec3& d) {
  const long double y = p[1], z = p[2], dy = d[1], dz = d[2];
  const long double h = static_cast<long double>(kNearRadius) * kNearRadius - y * y - z * z;
  const long double pd = y * dy + z * dz;
  return h / (pd + std::sqrt(pd * pd + (dy * dy + dz * dz) * h));
}

class EyeNearClearanceTest : public testing::EmitterFixture {};

// Each cylinder mode places the eye where the fibre's line reaches the
// cylinder, to the last digit of its largest coordinate.
TEST_F(EyeNearClearanceTest, EyesOnTheCylinderKeepTheirDigits) {
  settings().clearance_distance = kNearRadius;
  settings().end_plane_x = {-1e9, 1e9};
  settings().plate_end_x = {-1e9, 1e9};
  settings().plate_envelope = {kNearRadius, kNearRadius, 0, 0};
  settings().plate_max_free_length = 1e9;
  settings().yaw_radius = 0;
  settings().yaw_cross_offset = kNearRadius;
  for (const int mode : {2, 4, 5, 12}) {
    settings().clearance_mode_word = mode;
    for (const NearCase& c : kNearCases) {
      Vec3 eye{};
      ASSERT_EQ(emit_path_point(session_, eye, kEmitComputeOnly, c.p, c.d, {0, 0, 1}, {0, 0, 0},
                                {0, 0, 0}),
                kEmitComputed)
          << mode;
      const long double t = near_cut(c.p, c.d);
      long double largest = 0;
      for (std::size_t i = 0; i < 3; ++i)
        largest = std::max(largest, std::fabs(c.p[i] + t * c.d[i]));
      const long double allowed = 2 * std::numeric_limits<double>::epsilon() * largest;
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LE(std::fabs(eye[i] - (c.p[i] + t * c.d[i])), allowed)
            << "mode " << mode << ", P " << c.p[1] << " " << c.p[2] << ", axis " << i;
    }
  }
}

// The yaw solver's free length keeps its digits too, short as it is.
TEST(EyeNearClearance, YawFreeLengthKeepsItsDigits) {
  for (const NearCase& c : kNearCases) {
    const YawSolve s = solve_yaw_eye(c.p, c.d, 0, kNearRadius);
    ASSERT_EQ(s.status, kYawSolved);
    const long double t = near_cut(c.p, c.d);
    EXPECT_LE(std::fabs(s.t - t), 2 * std::numeric_limits<double>::epsilon() * t)
        << c.p[1] << " " << c.p[2] << ": " << s.t;
  }
}

}  // namespace
}  // namespace wyndra
