/*
 * Checks how payout points become a payout file: which points merge into runs, where run records
 * and markers land among the point records, and what happens when the file name, the disk or the
 * point count stands in the way. The merge test works on axis values alone. The file tests put
 * points straight into the session with stored_points, pass them through write_payout_output, then
 * look at the lines of the file in the scratch folder, the boxes shown and the status returned.
 */
#include "payout/creation/payout_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/free_form.h"
#include "base/record_reader.h"
#include "payout/payout_reader.h"
#include "payout_creation_support.h"

namespace wyndra {
namespace {

using testing::PayoutCreationFixture;

// Radians in one degree, the unit of the angles in the merge cases.
constexpr double kDeg = 1 / 57.2957795130823;

// Axis values of points whose increments (d1 .. d6) are given per step.
std::vector<MergeAxes> walk(const std::vector<MergeAxes>& steps) {
  // The walk starts from a point of all zeros, so n steps give n + 1 points and an empty list
  // still gives one.
  std::vector<MergeAxes> axes{MergeAxes{}};
  for (const MergeAxes& d : steps) {
    MergeAxes next = axes.back();
    for (std::size_t j = 0; j < 6; ++j) next[j] += d[j];
    axes.push_back(next);
  }
  return axes;
}

struct RunCase {
  const char* name;
  std::vector<MergeAxes> steps;
  // One entry per point, so one more than the steps. A run's entry is its number of steps and
  // stands at the point that ends the second: five equal steps over points 0 to 5 give 5 at index
  // 2.
  std::vector<long long> run_count;
  // A run adds one less than its steps: 5 steps give 4, and two runs of 3 give 2 + 2 = 4.
  int merged;
};

TEST(MergeRuns, FlagPointsWhereMandrelAndCarriageMoveInAFixedRatio) {
  const MergeAxes helix{0.2, 0, 0, 0.5, 0, 0};
  // The limit on axis 2 is for the change in one step: three steps of 0.15 add up to 0.45 and
  // still merge.
  const MergeAxes roll_at_limit{0.2, 0.15, 0, 0.5, 0, 0};
  const MergeAxes roll_past_limit{0.2, 0.1501, 0, 0.5, 0, 0};
  // With the mandrel's change brought to the nearest way round, 350 - 360 = -10, so both steps
  // have the same ratio to the carriage's 0.5.
  const MergeAxes minus_ten{-10 * kDeg, 0, 0, 0.5, 0, 0};
  const MergeAxes plus_350{350 * kDeg, 0, 0, 0.5, 0, 0};
  // On the carriage 350 degrees stay 350, so the ratio to the mandrel's 0.2 changes from step to
  // step and no run forms.
  const MergeAxes carriage_minus_ten{0.2, 0, 0, -10 * kDeg, 0, 0};
  const MergeAxes carriage_plus_350{0.2, 0, 0, 350 * kDeg, 0, 0};
  const RunCase cases[] = {
      {"a helix: every point after the second",
       {helix, helix, helix, helix, helix},
       {0, 0, 5, 0, 0, 0},
       4},
      {"axis 2 at 0.15 still merges",
       {roll_at_limit, roll_at_limit, roll_at_limit},
       {0, 0, 3, 0},
       2},
      {"axis 2 at 0.1501 does not",
       {roll_past_limit, roll_past_limit, roll_past_limit},
       {0, 0, 0, 0},
       0},
      {"350 degrees of mandrel count as -10",
       {minus_ten, plus_350, minus_ten, plus_350},
       {0, 0, 4, 0, 0},
       3},
      {"the carriage is not wrapped",
       {carriage_minus_ten, carriage_plus_350, carriage_minus_ten, carriage_plus_350},
       {0, 0, 0, 0, 0},
       0},
      {"a still step ends the run",
       {helix, helix, helix, MergeAxes{}, helix, helix, helix},
       {0, 0, 3, 0, 0, 0, 3, 0},
       4},
      {"one point: nothing to merge", {}, {0}, 0},
  };
  for (const RunCase& c : cases) {
    const MergeRuns runs = find_merge_runs(walk(c.steps));
    EXPECT_EQ(runs.run_count, c.run_count) << c.name;
    EXPECT_EQ(runs.merged, c.merged) << c.name;
  }
}

class PayoutOutputTest : public PayoutCreationFixture {
 protected:
  // n payout points straight into the store, as the eye placement leaves
  // them, with the hoop record given.
  PayoutRun stored_points(int n, int hoop) {
    // Slots count from 1: fibre points fill 1 to n and their eyes n + 1 to 2n, so eye_base + i is
    // the eye of point i. With n = 3 the eyes are in slots 4 to 6.
    PayoutRun run;
    run.point_count = n;
    run.eye_base = n;
    run.hoop_record = hoop;
    run.rotation_per_circuit = 1.5f;
    PayoutState& path = session.payout;
    session.program.winding_type = 47;
    path.no_passes = 1;
    path.band_width = 5;
    for (int i = 1; i <= n; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      path.path_xyz[slot] = at(10.0 * i, -0.1 * i);
      path.path_normal[slot] = {0, 0, 1};
      path.path_value[slot] = 10.0 * (i - 1);
      // The eye stands at radius 80 over the fibre's 50, which is the clearance of 30 set below.
      path.path_xyz[slot + static_cast<std::size_t>(n)] = at(10.0 * i, -0.1 * i, 80);
    }
    session.program.payout_file_name = "OUT.PAY";
    session.payout.file.payout_clearance = 30;
    return run;
  }
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> result;
    const std::string text = read_file(name);
    // A line counts once its newline is found; text after the last newline is dropped.
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
      result.push_back(text.substr(start, at - start));
      start = at + 1;
    }
    return result;
  }
  // The index of the line after the point count: where the records start.
  static std::size_t body(const std::vector<std::string>& l) {
    // The point count is the first line without a '$' that follows a header variable. A file
    // without such a pair gives the line total, so the size checks in the tests fail instead of
    // reading past the end.
    for (std::size_t i = 0; i < l.size(); ++i)
      if (!l[i].empty() && l[i][0] != '$' && i >= 2 && l[i - 1][0] == '$') return i + 1;
    return l.size();
  }
};

TEST_F(PayoutOutputTest, OnePointGivesTheHeaderOneRecordAndOneHoopMarker) {
  const PayoutRun run = stored_points(1, 1);
  ASSERT_EQ(write_payout_output(session, run, 0, walk({})), 0);
  const auto l = lines("OUT.PAY");
  const std::size_t b = body(l);
  // Two lines of point record and one marker: point 1 is also the hoop point here, yet its marker
  // is written once.
  ASSERT_EQ(l.size(), b + 3);
  EXPECT_EQ(l[b + 2], "ANR08 ; previous point was hoop point");
  EXPECT_EQ(lines_equal_to("Initial Points : 1"), 1);
  EXPECT_EQ(lines_equal_to("Merged Points  : 0"), 1);
}

TEST_F(PayoutOutputTest, RunRecordsStandBeforeRunsAndHoopMarkersAfterPointOneAndTheHoop) {
  const PayoutRun run = stored_points(6, 6);
  const MergeAxes helix{0.2, 0, 0, 0.5, 0, 0};
  ASSERT_EQ(write_payout_output(session, run, 0, walk({helix, helix, helix, helix, helix})), 0);
  const auto l = lines("OUT.PAY");
  std::size_t b = body(l);
  // Record 1, its marker, records 2, then the run record before record 3.
  EXPECT_EQ(l[b + 2], "ANR08 ; previous point was hoop point");
  // ANR05 is followed by the run's step count in ten digits, here 5 for five equal steps.
  EXPECT_EQ(l[b + 5], "ANR050000000005");
  EXPECT_EQ(l.back(), "ANR08 ; previous point was hoop point");
  // Six records of two lines, two hoop markers and one run record: 15 lines after the count.
  EXPECT_EQ(l.size(), b + 6 * 2 + 3);
  // read_pay takes the file back with its count.
  session.payout.path_count = 1;
  // Each record loads as a fibre point and an eye, so six give 12; the three ANR lines add
  // nothing.
  ASSERT_EQ(read_pay(session, kReadPayAll), 0);
  EXPECT_EQ(session.payout.circuit_table[1].count, 12);
}

TEST_F(PayoutOutputTest, AnUnwritablePayoutWithoutTheDialogEndsWithStatusMinusOne) {
  const PayoutRun run = stored_points(3, 3);
  host.disk.make_read_only(folder.str());
  // With 0 as third argument no name is asked for, so the failed OUT.PAY ends the call.
  EXPECT_EQ(write_payout_output(session, run, 0, {}), -1);
  EXPECT_EQ(boxes_of(26, "OUT.PAY"), 1);
}

TEST_F(PayoutOutputTest, WithTheDialogAnUnwritablePayoutIsAskedForAgain) {
  const PayoutRun run = stored_points(3, 3);
  std::filesystem::create_directories(folder / "locked");
  host.disk.make_read_only((folder / "locked").string());
  // Answers are used up in order: the locked folder refuses A.PAY, and the second question gets
  // B.PAY.
  host.files.queue((folder / "locked" / "A.PAY").string());
  host.files.queue((folder / "B.PAY").string());
  EXPECT_EQ(write_payout_output(session, run, 1, {}), 0);
  EXPECT_EQ(boxes_of(26, "A.PAY"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "B.PAY"));
  // The session keeps the bare name, without the folder the dialog gave.
  EXPECT_EQ(session.program.payout_file_name, "B.PAY");
}

TEST_F(PayoutOutputTest, ACancelledDialogWritesNothing) {
  const PayoutRun run = stored_points(3, 3);
  host.files.queue(std::nullopt);
  EXPECT_LT(write_payout_output(session, run, 1, {}), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "OUT.PAY"));
}

// A full disk is a failed write, whether it fills at the first byte or part
// way, and not a failed close; the old file stays.
TEST_F(PayoutOutputTest, AFullDiskIsAFailedWriteAndTheOldFileStays) {
  // With 0 bytes of room the first byte fails; with 100 the file breaks off after it has begun.
  for (const long long room : {0LL, 100LL}) {
    SCOPED_TRACE(room);
    host.dialog_host.boxes.clear();
    write_file("OUT.PAY", "old\n");
    const PayoutRun run = stored_points(3, 3);
    host.disk.fill_after(folder.str(), room);
    EXPECT_EQ(write_payout_output(session, run, 0, {}), -1);
    EXPECT_EQ(boxes_of(29, "OUT.PAY"), 1);
    EXPECT_EQ(boxes_of(28), 0);
    EXPECT_EQ(read_file("OUT.PAY"), "old\n");
  }
}

// One point more than a payout holds: refused with the count before the name
// is asked or a file is made.
TEST_F(PayoutOutputTest, MorePointsThanAPayoutHoldsWriteNothing) {
  // One over the limit of 99999. No dialog answer is queued, and the single box below is the
  // refusal itself.
  const PayoutRun run = stored_points(100000, 100000);
  EXPECT_EQ(write_payout_output(session, run, 1, {}), -1);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text,
            "Too many payout points for the fibre path: 100000 (at most 99999)");
  EXPECT_FALSE(std::filesystem::exists(folder / "OUT.PAY"));
}

}  // namespace
}  // namespace wyndra
