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
// the axis. The first have squares of Y and Z exact in double; the last lie
// within 1e-9 of the cylinder with Y and Z of 32 significant bits, whose
// squares are not, and their fibres' radial parts of a few bits make every
// other term of the quadratic exact. In long double all of it is exact, so
// the lost digits can only be the solver's own.
static_assert(std::numeric_limits<long double>::digits >= 64);
constexpr double kNearRadius = 2048;
struct NearCase {
  Vec3 p, d;
};
// Along X with the given radial part.
Vec3 near_fibre(double dy, double dz) {
  return {std::sqrt(1 - dy * dy - dz * dz), dy, dz};
}
const NearCase kNearCases[] = {
    {{0, 2047.5, 0}, {std::sqrt(1 - 0.008 * 0.008), 0.008, 0}},
    {{37.5, 1228.75, 1638.375}, {std::sqrt(1 - 0.006 * 0.006 - 0.0082 * 0.0082), 0.006, 0.0082}},
    {{0, 2047.75, 0}, {0.6, 0.8, 0}},
    {{-12.25, -1228.75, 1638.375}, {std::sqrt(1 - 2 * 0.005 * 0.005), -0.005, 0.005}},
    // 0.96e-9 and 0.95e-9 inside, nearly along the cylinder, in and out.
    {{0, 0x1.333434f2p+10, 0x1.9998d84ap+10}, near_fibre(-4.0 / 512, 3.0 / 512)},
    {{37.5, 0x1.999a5aeap+10, 0x1.33323172p+10}, near_fibre(3.0 / 512, -4.0 / 512)},
    // 0.91e-9 and 0.97e-9 inside.
    {{-12.25, 0x1.1eb96144p+9, 0x1.eb84f726p+10}, near_fibre(24.0 / 4096, -7.0 / 4096)},
    {{0, 0x1.eb85463ap+10, 0x1.1eb74304p+9}, near_fibre(-7.0 / 4096, 24.0 / 4096)},
};

// Where P + t D reaches the cylinder, in long double: with h = R² - |P|² and
// the radial part pd of D, |P + t D| = R gives t = h / (pd + √(pd² + |D|² h)),
// a sum of like signs for a point inside heading out; heading in, the same
// root as (√(pd² + |D|² h) - pd) / |D|².
long double near_cut(const Vec3& p, const Vec3& d) {
  const long double y = p[1], z = p[2], dy = d[1], dz = d[2];
  const long double h = static_cast<long double>(kNearRadius) * kNearRadius - y * y - z * z;
  const long double pd = y * dy + z * dz;
  const long double dd = dy * dy + dz * dz;
  const long double root = std::sqrt(pd * pd + dd * h);
  return pd >= 0 ? h / (pd + root) : (root - pd) / dd;
}

// The eye is P + t D to the last digit of its largest coordinate.
void expect_near_eye_at(const Vec3& eye, const Vec3& p, const Vec3& d, long double t, int mode) {
  long double largest = 0;
  for (std::size_t i = 0; i < 3; ++i) largest = std::max(largest, std::fabs(p[i] + t * d[i]));
  const long double allowed = 2 * std::numeric_limits<double>::epsilon() * largest;
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_LE(std::fabs(eye[i] - (p[i] + t * d[i])), allowed)
        << "mode " << mode << ", P " << p[1] << " " << p[2] << ", axis " << i;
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
      expect_near_eye_at(eye, c.p, c.d, near_cut(c.p, c.d), mode);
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

// The envelope profile's cylinder of mode 3 cuts the fibre's line as
// exactly.
TEST_F(EyeNearClearanceTest, EyesOnTheEnvelopeCylinderKeepTheirDigits) {
  session_.mandrel.envelope_profile[0] = {.x = -1e6f, .r = static_cast<float>(kNearRadius)};
  session_.mandrel.envelope_profile[1] = {.x = 1e6f, .r = static_cast<float>(kNearRadius)};
  session_.mandrel.envelope_count = 2;
  settings().clearance_mode_word = 3;
  for (const NearCase& c : kNearCases) {
    Vec3 eye{};
    ASSERT_EQ(
        emit_path_point(session_, eye, kEmitComputeOnly, c.p, c.d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
        kEmitComputed);
    expect_near_eye_at(eye, c.p, c.d, near_cut(c.p, c.d), 3);
  }
}

// Mode 10's sphere of radius 2048: a point 3.3e-10 inside it, of 32
// significant bits a coordinate, its fibre leaving nearly along the sphere.
TEST_F(EyeNearClearanceTest, TheSphereEyeKeepsItsDigits) {
  const Vec3 p{0x1.33333334p+9, 0x1.000009d6p+10, 0x1.9ff35f5ep+10};
  const double n = std::hypot(5.0, 3.0);
  const Vec3 d{-5 / n, 3 / n, 0};
  settings().clearance_mode_word = 10;
  settings().clearance_distance = kNearRadius;
  Vec3 eye{};
  ASSERT_EQ(emit_path_point(session_, eye, kEmitComputeOnly, p, d, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}),
            kEmitComputed);
  // |P + t D| = R with h = R² - |P|², exact here, and pd = P.D > 0.
  long double h = static_cast<long double>(kNearRadius) * kNearRadius;
  long double pd = 0;
  long double dd = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    h -= static_cast<long double>(p[i]) * p[i];
    pd += static_cast<long double>(p[i]) * d[i];
    dd += static_cast<long double>(d[i]) * d[i];
  }
  ASSERT_GT(pd, 0);
  expect_near_eye_at(eye, p, d, h / (pd + std::sqrt(pd * pd + dd * h)), 10);
}

}  // namespace
}  // namespace wyndra
