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
  emit_path_point(session_, eye, kEmitWrite, {0, 0, 50},
                  {std::cos(alpha_rad), std::sin(alpha_rad), 0}, {0, 0, 1}, kZero, kZero);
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
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    folded.push_back(sequence[i]);
    if (sequence[i] == "P") ++i;
  }
  EXPECT_EQ(folded, expected);
}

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

TEST_F(TurnTest, DwellTurnsInStepsAndCountsItsRun) {
  double phi = 0;
  ASSERT_EQ(dwell_rotation_points(session_, 0.15, 10, 50, 0.1, phi, kZero, kZero, 1, 1),
            kPieceDone);
  EXPECT_NEAR(phi, 0.15, 1e-12);
  auto all = lines();
  EXPECT_EQ(all.front(), "ANR050000000002");
  EXPECT_EQ(point_records(all).size(), 3u);
}

TEST_F(TurnTest, DwellOfOneStepUsesThreeAndTiltedPlacementsWriteNoCount) {
  double phi = 0;
  ASSERT_EQ(dwell_rotation_points(session_, 0.05, 10, 50, 0.1, phi, kZero, {0.2, 0, 0}, 1, 1),
            kPieceDone);
  const auto all = lines();
  EXPECT_TRUE(annotation_lines(all).empty());
  EXPECT_EQ(point_records(all).size(), 4u);
}

}  // namespace
}  // namespace wyndra
