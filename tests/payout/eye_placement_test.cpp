#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "base/edit_format.h"
#include "base/folder_paths.h"
#include "payout/creation/payout_output.h"
#include "payout_creation_support.h"

namespace wyndra {
namespace {

using testing::expect_near;
using testing::PayoutCreationFixture;

class EyePlacementTest : public PayoutCreationFixture {
 protected:
  PayoutRun unfiltered() const {
    PayoutRun run;
    run.options.clearance = 30;
    run.options.no_filter = true;
    run.options.no_reverse_filter = true;
    return run;
  }
  // The cylinder inside an envelope long enough for the eyes of the
  // helices here: their fibres run 60 to 70 along X before they reach it.
  void long_envelope() {
    write_file("cyl.mnd", "XRDATA\n0\n2\n0 50 0 0\n200 50 0 0\n2\n-300 80 0 0\n500 80 0 0\n");
    ASSERT_EQ(read_mandrel("cyl.mnd"), 0);
  }
  // A helix round the cylinder: x rising, the angle falling (turn sense +).
  std::vector<Vec3> helix(int n, double dx = 5, double dtheta = 0.1) const {
    std::vector<Vec3> points;
    for (int k = 0; k < n; ++k) points.push_back(at(20 + dx * k, -dtheta * k));
    return points;
  }
};

TEST_F(EyePlacementTest, AJoiningPathGivesOneRecordAPointEndingRoundTheHoop) {
  set_path(helix(6), 47, {0, 0, 1});
  PayoutRun run = unfiltered();
  run.turn_sense = 1;
  ASSERT_EQ(place_payout_eyes(session, run), 0);
  ASSERT_EQ(run.point_count, 6);
  EXPECT_EQ(run.hoop_record, 6);
  const Vec3 last = session.payout.path_normal[6];
  const Vec3 p = session.payout.path_xyz[6];
  EXPECT_NEAR(vec::dot(last, {1, 0, 0}), 0, 1e-12);
  EXPECT_NEAR(vec::dot(last, p), 0, 1e-5);  // seven digits in the scratch payout
  // In the sense of the turn: the angle about the axis falls.
  EXPECT_LT(axis_angle(vec::add(p, last)), axis_angle(p));
}

TEST_F(EyePlacementTest, EyesOnTheEnvelopeLieOnItAheadOfTheirPoints) {
  const std::vector<Vec3> points = helix(8);
  set_path(points, 47, {0, 0, 1});
  PayoutRun run = unfiltered();
  run.turn_sense = 1;
  ASSERT_EQ(place_payout_eyes(session, run), 0);
  for (int i = 1; i <= run.point_count; ++i) {
    const Vec3& e = eye(run, i);
    const Vec3& p = session.payout.path_xyz[static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::hypot(e[1], e[2]), 80, 1e-3) << i;  // five digits in the scratch payout
    EXPECT_GT(vec::dot(vec::sub(e, p), session.payout.path_normal[static_cast<std::size_t>(i)]), 0)
        << i;
  }
  EXPECT_EQ(boxes_of(95), 0);
}

TEST_F(EyePlacementTest, TheReturnHalfMirrorsThePathAndKeepsItsSegmentLengths) {
  long_envelope();
  const std::vector<Vec3> points = helix(5, 7, 0.13);
  set_path(points, 15, {0, 0, 1});
  PayoutRun run = unfiltered();
  run.turn_sense = 1;
  ASSERT_EQ(place_payout_eyes(session, run), 0);
  ASSERT_EQ(run.point_count, 9);
  EXPECT_EQ(run.hoop_record, 5);
  auto fibre = [&](int i) { return session.payout.path_xyz[static_cast<std::size_t>(i)]; };
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(vec::distance(fibre(5 + j), fibre(5 + j - 1)),
                vec::distance(fibre(5 - j), fibre(5 - j + 1)), 2e-3)
        << j;
    EXPECT_NEAR(fibre(5 + j)[0], fibre(5 - j)[0], 1e-3) << j;
  }
  // The running length grows by the segments walked.
  EXPECT_NEAR(session.payout.path_value[9], 2 * 4 * vec::distance(points[1], points[0]), 0.05);
}

struct FilterCase {
  const char* name;
  double spacing;  // in filter lengths
  bool no_filter;
  int records;
};

TEST_F(EyePlacementTest, ThePointFilterKeepsPointsFartherThanItsLengthOrTurningMore) {
  const FilterCase cases[] = {
      {"0.999 filter lengths, straight on: skipped", 0.999, false, 2},
      {"1.001 filter lengths: kept", 1.001, false, 3},
      {"No Filter keeps it", 0.999, true, 3},
  };
  for (const FilterCase& c : cases) {
    const double length = 10;
    set_path({at(20, 0), at(20 + c.spacing * length, 0), at(20 + 2 * c.spacing * length, 0)}, 47,
             {1, 0, 0});
    PayoutRun run;
    run.options.clearance = 30;
    run.options.filter_length = static_cast<float>(length);
    run.options.filter_cosine = static_cast<float>(std::cos(12.0 / 57.2957795130823));
    run.options.no_filter = c.no_filter;
    run.options.constant_length = true;  // along the axis the fibres meet no envelope
    ASSERT_EQ(place_payout_eyes(session, run), 0) << c.name;
    EXPECT_EQ(run.point_count, c.records) << c.name;
  }
}

TEST_F(EyePlacementTest, TheReverseFilterDropsEyesSteppingBackAgainstTheTurn) {
  // The third point steps back round the axis against the path's turn.
  const std::vector<Vec3> points{at(20, 0), at(25, -0.1), at(30, 0.05), at(35, -0.3), at(40, -0.4)};
  for (const bool keep : {false, true}) {
    set_path(points, 47, {0, 0, 1});
    PayoutRun run;
    run.options.clearance = 30;
    run.options.constant_length = true;
    run.options.no_filter = true;
    run.options.no_reverse_filter = keep;
    run.turn_sense = 1;
    ASSERT_EQ(place_payout_eyes(session, run), 0);
    EXPECT_EQ(run.point_count, keep ? 5 : 4) << keep;
  }
}

// The turning point of a path with a mirrored return half is the hoop the
// payout turns at: whatever the filters, it is written, and the hoop marker
// follows it, even where its eye steps back against the turn.
TEST_F(EyePlacementTest, TheTurningPointIsKeptByEveryFilter) {
  // The last point, the turn, steps back round the axis; and lies closer
  // to the one before than the filter's length, straight on.
  const std::vector<Vec3> points{at(20, 0), at(25, -0.1), at(30, -0.2), at(35, -0.3),
                                 at(35.5, -0.28)};
  const struct {
    bool no_filter, no_reverse_filter;
    float length;
  } cases[] = {{false, false, 10}, {false, true, 10},     {true, false, 10},
               {true, true, 10},   {false, false, 1e-6f}, {false, false, 1e6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.no_filter) + std::to_string(c.no_reverse_filter) + " " +
                 std::to_string(c.length));
    set_path(points, 15, {0, 0, 1});
    PayoutRun run;
    run.options.clearance = 30;
    run.options.constant_length = true;
    run.options.no_filter = c.no_filter;
    run.options.no_reverse_filter = c.no_reverse_filter;
    run.options.filter_length = c.length;
    run.options.filter_cosine = static_cast<float>(std::cos(12.0 / 57.2957795130823));
    run.turn_sense = 1;
    ASSERT_EQ(place_payout_eyes(session, run), 0);
    ASSERT_GE(run.hoop_record, 1);
    ASSERT_LE(run.hoop_record, run.point_count);
    // Seven digits in the scratch payout.
    expect_near(session.payout.path_xyz[static_cast<std::size_t>(run.hoop_record)], points.back(),
                1e-4);
  }
}

// A point whose fibre meets no envelope has no eye: the stage ends at it,
// naming it, how many more have none and what the envelope lacks, with no
// eye placed off the envelope. The helix's third point leaves along its
// step from the second.
TEST_F(EyePlacementTest, APointWhoseFibreMeetsNoEnvelopeEndsTheStageNamingIt) {
  const std::vector<Vec3> points = helix(4);
  const Vec3 p = points[2];
  const Vec3 d = vec::unit(vec::sub(points[2], points[1]));
  // Where its line reaches the radius 80 about the axis.
  const double b = 2 * (p[1] * d[1] + p[2] * d[2]);
  const double a = d[1] * d[1] + d[2] * d[2];
  const double t = (-b + std::sqrt(b * b - 4 * a * (kRadius * kRadius - 80 * 80))) / (2 * a);
  const std::string reach = format_real("(F0.3)", p[0] + t * d[0]).value();
  struct Case {
    const char* name;
    std::string envelope;  // rows
    std::string says;
  } cases[] = {
      {"no envelope", "1\n-10 80 0 0\n",
       "the mandrel has no clearance envelope for the eye of point 1 (X 20.000, R 50.000)"},
      // The second point's line meets it near X 87; the last point's, round
      // the hoop, at its own X.
      {"ending short of the third point's eye", "2\n-10 80 0 0\n90 80 0 0\n",
       "the fibre from point 3 (X 30.000, R 50.000) meets no envelope; the envelope ends at X "
       "90.000 and must reach X " +
           reach + " at R 80.000"},
      {"starting past the first point", "2\n25 80 0 0\n210 80 0 0\n",
       "the fibre from point 1 (X 20.000, R 50.000) meets no envelope; it lies outside the "
       "envelope"},
      {"inside the mandrel", "2\n-10 40 0 0\n210 40 0 0\n",
       "the fibres from 4 points meet no envelope, the first from point 1 (X 20.000, R 50.000); 4 "
       "lie outside the envelope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("cyl.mnd", "XRDATA\n0\n2\n0 50 0 0\n200 50 0 0\n" + c.envelope);
    ASSERT_EQ(read_mandrel("cyl.mnd"), 0);
    set_path(points, 47, {0, 0, 1});
    PayoutRun run = unfiltered();
    run.turn_sense = 1;
    host.dialog_host.boxes.clear();
    EXPECT_LT(place_payout_eyes(session, run), 0);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0],
              get_message_utf8(session, 95) + ": " + c.says + ". No payout written.");
  }
}

TEST_F(EyePlacementTest, TheOvershootingTailIsTrimmedByAtMostFiveEyes) {
  struct Case {
    int overshooting;
    int removed;
  };
  for (const Case c : {Case{3, 3}, Case{6, 5}}) {
    // Falling angles, then a last point that steps back past the last
    // `overshooting` eyes.
    std::vector<Vec3> points;
    for (int k = 0; k < 12; ++k) points.push_back(at(20 + 5 * k, -0.1 * k));
    points.push_back(at(90, -0.1 * (11 - c.overshooting) - 0.05));
    set_path(points, 47, {0, 0, 1});
    PayoutRun run;
    run.options.clearance = 1e-6;
    run.options.constant_length = true;
    run.options.no_filter = true;
    run.options.no_reverse_filter = true;
    run.turn_sense = 1;
    ASSERT_EQ(place_payout_eyes(session, run), 0);
    EXPECT_EQ(run.point_count, 13 - c.removed) << c.overshooting;
    // The last record takes the place of the first one removed.
    expect_near(session.payout.path_xyz[static_cast<std::size_t>(run.point_count)], points.back(),
                1e-3);
    EXPECT_EQ(run.hoop_record, run.point_count);
  }
}

TEST_F(EyePlacementTest, EyesBeyondTheStoreGiveMessage99) {
  // Every fibre point needs a slot for itself and one for its eye.
  std::vector<Vec3> points;
  for (int k = 0; k <= kPathCapacity / 2; ++k) points.push_back(at(20 + 0.001 * k, -1e-4 * k));
  set_path(points, 47, {0, 0, 1});
  PayoutRun run = unfiltered();
  run.options.constant_length = true;
  run.turn_sense = 1;
  EXPECT_LT(place_payout_eyes(session, run), 0);
  EXPECT_EQ(boxes_of(99), 1);
}

// The stage keeps its records in memory: a full scratch folder does not
// stop it, and every eye is still placed.
TEST_F(EyePlacementTest, AFullScratchFolderDoesNotStopTheStage) {
  set_path(helix(6), 47, {0, 0, 1});
  host.disk.fill_after(scratch_folder(), 10);
  PayoutRun run = unfiltered();
  run.turn_sense = 1;
  EXPECT_EQ(place_payout_eyes(session, run), 0);
  EXPECT_EQ(boxes_of(29) + boxes_of(29, session.program.payout_file_name), 0);
  EXPECT_EQ(run.point_count, 6);
}

// The payout written from the placed eyes, byte for byte as the golden file
// holds it: a helix on the envelope, its mirrored return half, and a long
// path whose eyes and running lengths reach past five digits before the
// point (values a record rounds in other ways).
TEST_F(EyePlacementTest, ThePayoutOfThePlacedEyesIsTheGoldenOneByteForByte) {
  struct Case {
    const char* file;
    int type;
    bool constant_length;
    std::vector<Vec3> points;
  };
  std::vector<Vec3> long_path;
  for (int k = 0; k < 40; ++k)
    long_path.push_back(at(20 + 3517.25 * k, -0.37 * k, kRadius + 0.001 * k));
  const Case cases[] = {
      {"created_helix.pay", 47, false, helix(30, 4.5, 0.083)},
      {"created_return_half.pay", 15, false, helix(17, 6.25, 0.121)},
      {"created_long.pay", 47, true, long_path},
  };
  long_envelope();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    set_path(c.points, c.type, {0, std::sin(0.2), -std::cos(0.2)});
    PayoutRun run = unfiltered();
    run.options.constant_length = c.constant_length;
    run.turn_sense = 1;
    ASSERT_EQ(place_payout_eyes(session, run), 0);
    session.payout.no_passes = 3;
    session.payout.band_width = 6.5;
    session.program.payout_file_name = "OUT.PAY";
    ASSERT_EQ(write_payout_output(session, run, 0, {}), 0);
    const std::filesystem::path golden =
        std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "payout" / "created" / c.file;
    // WYNDRA_UPDATE_GOLDEN rewrites the golden files from this run.
    if (std::getenv("WYNDRA_UPDATE_GOLDEN"))
      testing::ScratchFolder::write(golden, read_file("OUT.PAY"));
    EXPECT_EQ(read_file("OUT.PAY"), testing::ScratchFolder::read(golden));
  }
}

}  // namespace
}  // namespace wyndra
