/*
 * Checks two routines that wind a helix along a cylinder or cone: wind_helix_segment, whose angle
 * and radius may change along the length, and helix_segment, which takes a single angle and
 * radius. Both carry x and phi in and out, so a test sets a start, makes the call and compares the
 * end with a formula, a numeric integral or the written records. Written output is read back
 * through lines(), point_records and annotation_lines.
 */
#include "path/helix_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../payout/emitter_fixture.h"
#include "path/kernel_status.h"

namespace wyndra {
namespace {

using testing::annotation_lines;
using testing::point_records;

constexpr double kPi = 3.141592653589793;
const Vec3 kZero{0, 0, 0};

class HelixTest : public testing::EmitterFixture {};

TEST_F(HelixTest, CylinderAdvancesRadiusTimesTurnOverTanAlongTheAxis) {
  // R 50 at 45 degrees: one full turn takes 314.159 of axis.
  double x = 10, phi = 0.3, part = 0;
  ASSERT_EQ(wind_helix_segment(session_, x, phi, 45, 45, 314.1592653589793, 50, 50, 1, 1.0, kZero,
                               kZero, 0, 0, part),
            kPieceDone);
  EXPECT_NEAR(phi - 0.3, 2 * kPi, 1e-9);
  EXPECT_EQ(x, 10);  // mode 0 learns the rotation only
  EXPECT_EQ(part, 1000000.0);

  double x1 = 10, phi1 = 0.3;
  // Length and sense are both negative here and the turn still comes out negative, so the two
  // signs are not multiplied together. Unlike the mode 0 call above, this one moves x.
  ASSERT_EQ(helix_segment(session_, x1, -314.1592653589793, 50, 0.1, phi1, 45, kZero, kZero, 1.0,
                          -1, 0, 0),
            kPieceDone);
  EXPECT_NEAR(phi1 - 0.3, -2 * kPi, 1e-9);
  EXPECT_NEAR(x1, 10 - 314.1592653589793, 1e-9);
}

TEST_F(HelixTest, ConstantAngleOnAConeTurnsByTanOverSlopeTimesLogOfRadii) {
  for (double l : {200.0, -200.0}) {
    double x = 0, phi = 0, part = 0;
    ASSERT_EQ(
        wind_helix_segment(session_, x, phi, 30, 30, l, 50, 100, 1, 1.0, kZero, kZero, 0, 0, part),
        kPieceDone);
    // The rotation grows with the length wound, whichever way along the axis.
    const double g = 50 / std::fabs(l);
    // The turn is the integral of tan(angle) / r over the length. Over 200 of axis the radius
    // grows by 50, so g is 0.25 and phi is 0.57735 / 0.25 * ln 2, about 1.6008.
    EXPECT_NEAR(phi, std::tan(kPi / 6) / g * std::log(2.0), 1e-9) << l;
  }
}

TEST_F(HelixTest, ChangingAngleIntegratesTanOverRadius) {
  // Simpson's rule with many panels as the reference for 20 -> 60 degrees on a cone.
  const double l = 300, r1 = 40, r2 = 70, a1 = 20 * kPi / 180, a2 = 60 * kPi / 180;
  // Simpson's rule needs an even number of panels, since the weights run 1, 4, 2 ... 4, 1 and the
  // odd inner nodes take the 4.
  const int panels = 200000;
  double sum = 0;
  for (int i = 0; i <= panels; ++i) {
    const double u = l * i / panels;
    const double f = std::tan(a1 + (a2 - a1) * u / l) / (r1 + (r2 - r1) * u / l);
    sum += f * (i == 0 || i == panels ? 1 : (i % 2 ? 4 : 2));
  }
  const double expected = sum * l / panels / 3;
  double x = 0, phi = 0, part = 0;
  ASSERT_EQ(
      wind_helix_segment(session_, x, phi, 20, 60, l, r1, r2, -1, 1.0, kZero, kZero, 0, 0, part),
      kPieceDone);
  EXPECT_NEAR(phi, -expected, 1e-6);
}

TEST_F(HelixTest, WrittenPointsLieOnTheSurfaceAndEndAtTheSegmentEnd) {
  double x = 0, phi = 0, part = 0;
  ASSERT_EQ(
      wind_helix_segment(session_, x, phi, 30, 30, 120, 50, 80, 1, 1.0, kZero, kZero, 1, 1, part),
      kPieceDone);
  EXPECT_EQ(x, 120);
  const auto all = lines();
  const auto records = point_records(all);
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    const double radius = std::hypot(r.point[1], r.point[2]);
    // The cone's radius at the written X, for example 50 + 30 * 60 / 120 = 65 at X 60.
    EXPECT_NEAR(radius, 50 + 30 * r.point[0] / 120, 1e-3 * radius);
    const double n = std::hypot(r.normal[0], std::hypot(r.normal[1], r.normal[2]));
    EXPECT_NEAR(n, 1, 1e-6);  // a unit outward normal, tilted back on the widening cone
    EXPECT_LT(r.normal[0], 0);
    const double d = std::hypot(r.direction[0], std::hypot(r.direction[1], r.direction[2]));
    EXPECT_NEAR(d, 1, 1e-6);
  }
  EXPECT_NEAR(records.back().point[0], 120, 1e-3);
  // Runs of m points, each announced by its count.
  const auto records05 = annotation_lines(all);
  ASSERT_FALSE(records05.empty());
  // The count follows the five characters of ANR05, zero-padded to ten digits. The last check
  // applies the first run's count to the others too, so a shorter final run would fail it.
  const int m = std::stoi(records05.front().substr(5));
  EXPECT_EQ(records05.front(),
            "ANR05" + std::string(10 - std::to_string(m).size(), '0') + std::to_string(m));
  EXPECT_EQ(static_cast<int>(records.size()), m * static_cast<int>(records05.size()));
}

TEST_F(HelixTest, HelixSegmentCountsItsStepsByTheLargestRotation) {
  double x = 0, phi = 0;
  // 110 of axis at 45 degrees on R 50 turns by 2.2 radians: 0.5 per step gives 5 points.
  ASSERT_EQ(helix_segment(session_, x, 110, 50, 0.5, phi, 45, kZero, kZero, 1.0, 1, 1, 1),
            kPieceDone);
  const auto all = lines();
  // 2.2 / 0.5 is 4.4, rounded up to 5; with 4 steps the turn per step would be 0.55, over the
  // limit.
  EXPECT_EQ(all.front(), "ANR050000000005");
  EXPECT_EQ(point_records(all).size(), 5u);
  EXPECT_NEAR(phi, 2.2, 1e-12);
}

TEST_F(HelixTest, TheFirstEyeOffItsStartingRadiusIsMarkedOnce) {
  // The eye rides the cylinder of radius 120 until the end plane at X 150
  // holds it nearer the axis.
  settings().clearance_mode_word = 5;
  settings().clearance_distance = 120;
  settings().end_plane_x = {-1000, 150};
  double x = 0, phi = 0;
  ASSERT_EQ(helix_segment(session_, x, 200, 50, 0.2, phi, 45, kZero, kZero, 1.0, 1, 1, 1),
            kPieceDone);
  const auto all = lines();
  // Asserted before the search, because marker + 1 below is valid only if find succeeds.
  ASSERT_EQ(std::count(all.begin(), all.end(), "ANR10"), 1);
  const auto marker = std::find(all.begin(), all.end(), "ANR10");
  const auto before = point_records({all.begin(), marker});
  const auto after = point_records({marker + 1, all.end()});
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  // The last eye before the marker is still on radius 120 and the first after it is on the plane,
  // so the marker sits exactly at the change.
  EXPECT_NEAR(std::hypot(before.back().eye[1], before.back().eye[2]), 120, 0.01);
  EXPECT_NEAR(after.front().eye[0], 150, 0.01);
  EXPECT_LT(std::hypot(after.front().eye[1], after.front().eye[2]), 119.99);
}

TEST_F(HelixTest, UnusableAnglesAndRadiiAreRefusedWithAMessage) {
  struct Case {
    double alpha, r, expected;
  };
  for (const Case c :
       {Case{0, 50, kPieceBadAngle}, Case{90, 50, kPieceBadAngle}, Case{45, 0, kPieceBadValue}}) {
    // Start values that would show a refused call moving them. Three cases through two routines
    // give the six boxes counted at the end.
    double x = 1, phi = 2, part = 0;
    EXPECT_EQ(wind_helix_segment(session_, x, phi, c.alpha, 45, 100, c.r, 50, 1, 1, kZero, kZero, 0,
                                 1, part),
              c.expected);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(phi, 2);
    double x2 = 1, phi2 = 2;
    EXPECT_EQ(helix_segment(session_, x2, 100, c.r, 0.1, phi2, c.alpha, kZero, kZero, 1, 1, 1, 1),
              c.expected);
    EXPECT_EQ(phi2, 2);
  }
  EXPECT_EQ(host_.dialog_host.boxes.size(), 6u);
  EXPECT_TRUE(lines().empty());
}

TEST_F(HelixTest, ZeroLengthMakesOnePointWithoutTurning) {
  double x = 5, phi = 1;
  // No rotation needs 0 steps of 0.1, yet one point is written, so the point count has a floor of
  // 1.
  ASSERT_EQ(helix_segment(session_, x, 0, 50, 0.1, phi, 45, kZero, kZero, 1, 1, 1, 0), kPieceDone);
  EXPECT_EQ(phi, 1);
  EXPECT_EQ(point_records(lines()).size(), 1u);
}

}  // namespace
}  // namespace wyndra
