// A payout made by Create Payout Path, post-processed: the points its "ANR05"
// runs flag are held back and their motion goes out with the record that
// closes each run.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/payout_creation/create_payout.h"
#include "payout/creation/payout_output.h"
#include "payout/creation/payout_run.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

constexpr int kPoints = 12;
constexpr int kPitchChange = 7;  // from this point on the carriage steps 3 instead of 2

class CreatedPayoutMerge : public testing::PostRunFixture {
 protected:
  // A helix round the tube: fibre at radius 50, eye at 75 leading by 0.3.
  PayoutRun store_helix() {
    PayoutState& path = session.payout;
    double x = 10;
    for (int i = 1; i <= kPoints; ++i) {
      if (i > 1) x += i >= kPitchChange ? 3.0 : 2.0;
      const double phi = 0.2 * i;
      const Vec3 fibre{x, 50 * std::sin(phi), 50 * std::cos(phi)};
      const Vec3 eye{x + 5, 75 * std::sin(phi + 0.3), 75 * std::cos(phi + 0.3)};
      const Vec3 d{eye[0] - fibre[0], eye[1] - fibre[1], eye[2] - fibre[2]};
      const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const auto slot = static_cast<std::size_t>(i);
      path.path_xyz[slot] = fibre;
      path.path_normal[slot] = {d[0] / l, d[1] / l, d[2] / l};
      path.path_value[slot] = 0;
      path.path_xyz[slot + kPoints] = eye;
    }
    session.program.winding_type = 13;  // a joining path: no end return to add to the last move
    path.no_passes = 1;
    path.band_width = 5;
    session.mandrel.mandrel_file_name = "TUBE.MND";
    session.program.payout_file_name = "MERGE.PAY";
    PayoutRun run;
    run.point_count = kPoints;
    run.eye_base = kPoints;
    run.hoop_record = kPoints;
    return run;
  }
};

TEST_F(CreatedPayoutMerge, ThePostProcessorHoldsTheFlaggedPointsAndClosesEachRunWithTheNextRecord) {
  const PayoutRun run = store_helix();
  const std::vector<MergeAxes> axes = payout_merge_axes(session, run);
  const MergeRuns runs = find_merge_runs(axes);
  // Points 3 .. 6 and 8 .. 12 move mandrel and carriage in one ratio; point
  // 7 changes the ratio.
  std::vector<long long> expected(kPoints, 0);
  expected[2] = 4 + 1;
  expected[7] = 5 + 1;
  ASSERT_EQ(runs.run_count, expected);
  ASSERT_EQ(write_payout_output(session, run, 0, axes), 0);

  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  answer_run("MERGE.PAY", "MERGE.PRG", 0.0);
  this->run(5);
  std::vector<double> carriage;
  for (const std::string& line : lines_of("MERGE.PRG")) {
    if (!line.starts_with("G91") && !line.starts_with("G01")) continue;
    const auto words = testing::parse_nc_line(line);
    ASSERT_TRUE(words) << line;
    for (const testing::NcWord& w : *words)
      if (w.letter == 'X') carriage.push_back(w.value);
  }
  // Point 2 alone; points 3 .. 6 held and written with point 7; points 8 ..
  // 11 held and written with the last point, which ends every run.
  ASSERT_EQ(carriage.size(), 3u);
  EXPECT_NEAR(carriage[0], 2.0, 2e-3);
  EXPECT_NEAR(carriage[1], 4 * 2.0 + 3.0, 2e-3);
  EXPECT_NEAR(carriage[2], 5 * 3.0, 2e-3);
}

}  // namespace
}  // namespace wyndra
