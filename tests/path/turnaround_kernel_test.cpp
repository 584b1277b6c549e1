/*
 * Checks the turnaround and dwell pieces of a path, the points they write and the run count
 * records among them. The calls take the rotation, and for a turn also X and the winding angle, by
 * reference and move them to the end of the piece, so each test sets them first and reads them
 * back. On a cylinder the turn fits supply the expected length and rotation; on a cone the written
 * points are read back and measured instead.
 */
#include "path/turnaround_kernel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../payout/emitter_fixture.h"
#include "path/kernel_status.h"
#include "path/turn_fits.h"

namespace wyndra {
namespace {

using testing::annotation_lines;
using testing::point_records;

const Vec3 kZero{0, 0, 0};

TEST(TurnFits, GiveZeroAtTheHoopAndTheKnownValues) {
  // Both fits measure a turn from or to the hoop at 90 degrees, so at the hoop itself nothing is
  // left to turn.
  EXPECT_NEAR(turn_length_fit(1, 1, 90), 0, 1e-12);
  EXPECT_NEAR(turn_angle_fit(1, 90), 0, 1e-12);
  EXPECT_NEAR(turn_length_fit(1, 1, 30), 1.0162209220595793, 1e-12);
  EXPECT_NEAR(turn_angle_fit(1, 30), 1.318558162424588, 1e-12);
  EXPECT_NEAR(turn_length_fit(50, 0.2, 45), 103.48738453680086, 1e-9);
  EXPECT_NEAR(turn_angle_fit(0.2, 45), 4.415533041948815, 1e-12);
  EXPECT_EQ(turn_length_fit(7, 3, 0.0005), 100000.0);
}

class TurnTest : public testing::EmitterFixture {};

TEST_F(TurnTest, TurnsIntoTheHoopByTheFitsAndEndsAtTheEndAngle) {
  double x = 100, phi = 0.5, alpha = 30;
  // X moves by 50 * 1.0162 = 50.81 to 150.81, while the rotation, with sense -1, drops by 1.3186
  // to -0.8186.
  ASSERT_EQ(TURN(session_, x, 1, 50, 1.0, phi, alpha, 90, 6, kZero, kZero, -1, 1), kPieceDone);
  EXPECT_EQ(alpha, 90);
  EXPECT_NEAR(x, 100 + 50 * 1.0162209220595793, 1e-9);
  EXPECT_NEAR(phi, 0.5 - 1.318558162424588, 1e-12);
  const auto records = point_records(lines());
  ASSERT_EQ(records.size(), 11u);  // n = 10 steps of 6 degrees
  // The last point is a pure hoop at the end position.
  EXPECT_NEAR(records.back().point[0], x, 5e-3);  // five digits in the file
  EXPECT_NEAR(records.back().direction[0], 0, 1e-6);
  for (const auto& r : records) EXPECT_NEAR(std::hypot(r.point[1], r.point[2]), 50, 1e-3);
}

TEST_F(TurnTest, AwayFromTheHoopTravelsBackTheWayItCame) {
  double x = 0, phi = 0, alpha = 90;
  // Starting on the hoop, where the fits are 0, the turn to 45 degrees covers the length and
  // rotation the fits give for 45.
  ASSERT_EQ(TURN(session_, x, 1, 50, 0.2, phi, alpha, 45, 5, kZero, kZero, 1, 0), kPieceDone);
  EXPECT_NEAR(x, 103.48738453680086, 1e-9);
  EXPECT_NEAR(phi, 4.415533041948815, 1e-12);
  EXPECT_TRUE(lines().empty());  // mode 0 writes nothing
}

TEST_F(TurnTest, RunRecordsRepeatBeforeASkippedPointAndCountTheRest) {
  // The previous piece ended where the turnaround starts, so its first point is dropped.
  double x = 0, phi = 0, alpha = 30;
  const double alpha_rad = 30 * 3.141592653589793 / 180;
  Vec3 eye{};
  // At X 0 and rotation 0 on radius 50 the turn starts at 0, 0, 50, heading 30 degrees off the
  // axis, so this point equals its first one.
  emit_path_point(session_, eye, kEmitWrite, {0, 0, 50},
                  {std::cos(alpha_rad), std::sin(alpha_rad), 0}, {0, 0, 1}, kZero, kZero);
  // The last argument limits a run to 4. Of the 11 points the first is dropped and the other 10
  // are counted as 4 + 4 + 2. The first count record stands twice, before the dropped point and
  // again before the next.
  ASSERT_EQ(TURN(session_, x, 1, 50, 1.0, phi, alpha, 90, 6, kZero, kZero, 1, 1, 4), kPieceDone);
  const auto all = lines();
  std::vector<std::string> sequence;
  for (const auto& l : all) sequence.push_back(l.rfind("ANR", 0) == 0 ? l : "P");
  const std::vector<std::string> expected = {"P",  // the earlier point
                                             "ANR050000000004",
                                             "ANR050000000004",
                                             "P",
                                             "P",
                                             "P",
                                             "P",
                                             "ANR050000000004",
                                             "P",
                                             "P",
                                             "P",
                                             "P",
                                             "ANR050000000002",
                                             "P",
                                             "P"};
  // Points come as two lines each.
  std::vector<std::string> folded;
  // Steps over the second P of each point; without that every point would appear twice in the
  // comparison.
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    folded.push_back(sequence[i]);
    if (sequence[i] == "P") ++i;
  }
  EXPECT_EQ(folded, expected);
}

// Writing is on in both calls, yet after them the output holds one point, the one at 90 degrees.
TEST_F(TurnTest, EqualAnglesMakeAnEmptyPieceMarkedOnlyOnTheHoop) {
  double x = 3, phi = 1, alpha = 60;
  EXPECT_EQ(TURN(session_, x, 1, 50, 0.3, phi, alpha, 60, 5, kZero, kZero, 1, 1), kPieceDone);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(phi, 1);
  alpha = 90;
  EXPECT_EQ(TURN(session_, x, 1, 50, 0.3, phi, alpha, 90, 5, kZero, kZero, 1, 1), kPieceDone);
  EXPECT_EQ(point_records(lines()).size(), 1u);
}

TEST_F(TurnTest, ZeroFrictionOrStepOrAngleIsRefusedBeforeAnythingMoves) {
  struct Case {
    double mu, step, start;
    int expected;
  };
  // Each case spoils one value and keeps the others good, so the code returned belongs to that
  // value. The boxes are not cleared in between: the three counted at the end are one for each
  // refusal.
  for (const Case c : {Case{0, 5, 30, kPieceBadValue}, Case{0.2, 0, 30, kPieceBadValue},
                       Case{0.2, 5, 0, kPieceBadAngle}}) {
    double x = 3, phi = 1, alpha = c.start;
    EXPECT_EQ(TURN(session_, x, 1, 50, c.mu, phi, alpha, 90, c.step, kZero, kZero, 1, 1),
              c.expected);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(phi, 1);
  }
  EXPECT_EQ(host_.dialog_host.boxes.size(), 3u);
}

TEST_F(TurnTest, ConeTurnaroundFollowsTheProfileRadius) {
  double x = 0, phi = 0, alpha = 40;
  // Radius 50 at X 0 and 70 at X 100 make a slope of 0.2, hence the 50 + 0.2 x compared below.
  const ProfileLine cone{0, 50, 100, 70};
  ASSERT_EQ(friction_turnaround(session_, x, 1, cone, 50, 0.3, phi, alpha, 90, 2.5, kZero, kZero, 1,
                                0, 2),
            kPieceDone);
  const auto all = lines();
  EXPECT_EQ(all.front().substr(0, 5), "ANR05");
  const auto records = point_records(all);
  EXPECT_GE(records.size(), 21u);  // at least the angle steps
  for (const auto& r : records)
    EXPECT_NEAR(std::hypot(r.point[1], r.point[2]), 50 + 0.2 * r.point[0], 2e-3);
}

// With the wind angle law a turn on the cone r = 50 + 0.2 x from 40 to 90
// degrees winds each step at an angle between the fit angles of its points
// (it winds at its angle all along): tan a = r dphi / ds with ds the step
// along the cone's meridian. Each record
// states that angle against the meridian, and without writing the turn
// ends at the same X and rotation as the points it writes.
TEST_F(TurnTest, WindAngleLawWindsEachStepAtItsAngleOnACone) {
  const ProfileLine cone{0, 50, 100, 70};
  const double g = 0.2;
  // Length along the meridian for one unit of X, about 1.02.
  const double lm = std::sqrt(1 + g * g);
  double x = 0, phi = 0.3, alpha = 40;
  ASSERT_EQ(friction_turnaround(session_, x, 1, cone, 50, 0.3, phi, alpha, 90, 2.5, kZero, kZero,
                                -1, 0, 1, 1.0, TurnLaw::wind_angle),
            kPieceDone);
  const auto records = point_records(lines());
  const std::size_t n = records.size() - 1;
  ASSERT_GE(n, 20u);  // at least the angle steps
  // The angle is split evenly over the steps. With n = 20 a step is 2.5 degrees, and step 0 has to
  // wind between 40 and 42.5, step 1 between 42.5 and 45.
  const double d = 50.0 / static_cast<double>(n);
  const auto phi_of = [](const Vec3& p) { return std::atan2(p[1], p[2]); };
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const Vec3& a = records[i].point;
    const Vec3& b = records[i + 1].point;
    const double r = 0.5 * (std::hypot(a[1], a[2]) + std::hypot(b[1], b[2]));
    // remainder brings the difference into -pi to pi; otherwise a step across the jump of atan2
    // would look like almost a full turn the other way.
    const double dphi = std::remainder(phi_of(b) - phi_of(a), 2 * M_PI);
    EXPECT_LT(dphi, 0);  // the rotation's sense
    const double wound = std::atan2(r * std::fabs(dphi), std::fabs(b[0] - a[0]) * lm) * 180 / M_PI;
    // Five digits of coordinates some 0.5 apart.
    EXPECT_GT(wound, 40 + static_cast<double>(i) * d - 0.02);
    EXPECT_LT(wound, 40 + static_cast<double>(i + 1) * d + 0.02);
    // The derivative of (x, r sin phi, r cos phi) by x at a fixed phi, divided by its length lm.
    const Vec3 meridian{1 / lm, g * std::sin(phi_of(a)) / lm, g * std::cos(phi_of(a)) / lm};
    const Vec3& u = records[i].direction;
    const double cosine = std::fabs(u[0] * meridian[0] + u[1] * meridian[1] + u[2] * meridian[2]) /
                          std::hypot(u[0], u[1], u[2]);
    // Rounding can take the cosine slightly over 1, where acos gives NaN.
    EXPECT_NEAR(std::acos(std::min(1.0, cosine)) * 180 / M_PI, wound, 0.02);
  }
  // New variables with the same start values, because the first call has moved x, phi and alpha to
  // the end of the turn.
  double x0 = 0, phi0 = 0.3, alpha0 = 40;
  ASSERT_EQ(friction_turnaround(session_, x0, 1, cone, 50, 0.3, phi0, alpha0, 90, 2.5, kZero, kZero,
                                -1, 0, 0, 1.0, TurnLaw::wind_angle),
            kPieceDone);
  EXPECT_EQ(x0, x);
  EXPECT_EQ(phi0, phi);
  // phi need not lie in the range of atan2, so the two are compared apart from whole turns.
  EXPECT_NEAR(std::remainder(phi - phi_of(records.back().point), 2 * M_PI), 0, 1e-4);
}

TEST_F(TurnTest, DwellTurnsInStepsAndCountsItsRun) {
  double phi = 0;
  // A rotation of 0.15 with a step of 0.1 takes two steps, hence three points and a count of 2.
  ASSERT_EQ(dwell_rotation_points(session_, 0.15, 10, 50, 0.1, phi, kZero, kZero, 1, 1),
            kPieceDone);
  EXPECT_NEAR(phi, 0.15, 1e-12);
  auto all = lines();
  EXPECT_EQ(all.front(), "ANR050000000002");
  EXPECT_EQ(point_records(all).size(), 3u);
}

TEST_F(TurnTest, DwellOfOneStepUsesThreeAndTiltedPlacementsWriteNoCount) {
  double phi = 0;
  // 0.05 would fit in one step of 0.1, yet three steps and so four points come out. The 0.2 in the
  // second placement vector is the tilt that keeps the count record away.
  ASSERT_EQ(dwell_rotation_points(session_, 0.05, 10, 50, 0.1, phi, kZero, {0.2, 0, 0}, 1, 1),
            kPieceDone);
  const auto all = lines();
  EXPECT_TRUE(annotation_lines(all).empty());
  EXPECT_EQ(point_records(all).size(), 4u);
}

}  // namespace
}  // namespace wyndra
