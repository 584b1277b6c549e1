// Payouts made from a fibre path, byte for byte as their golden files hold
// them: the length, angle and reverse filters thinning the points, the merge
// runs found from the machine values, the return half of a type that has one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../payout/payout_creation_support.h"
#include "../support/scratch_folder.h"
#include "analysis/payout_creation/create_payout.h"
#include "base/session.h"
#include "path/payout_preparation.h"
#include "payout/creation/payout_output.h"

namespace wyndra {
namespace {

using testing::PayoutCreationFixture;

class CreatedPayoutGolden : public PayoutCreationFixture {
 protected:
  // A helix that steps 1.5 along X and 0.12 rad round the axis, then from
  // point 20 on 3 along X (a turn of the fibre past the 12 degree filter
  // angle and a new ratio of the merged axes), with point 30 stepping back
  // round the axis so that its eye falls behind the last one written.
  static std::vector<Vec3> wobbling_helix(int n) {
    std::vector<Vec3> points;
    double x = 5;
    double theta = 0;
    for (int k = 0; k < n; ++k) {
      if (k > 0) {
        x += k >= 20 ? 3.0 : 1.5;
        theta += k == 30 ? 0.02 : k == 31 ? -0.26 : -0.12;
      }
      points.push_back(at(x, theta));
    }
    return points;
  }

  void set_options(PayoutRun& run) {
    BuildUpState& build_up = session.payout.build_up;
    build_up.band_width = 5;
    build_up.clearance = 30;
    build_up.filter_length = 10;
    build_up.filter_angle = 12;
    run.options.clearance = 30;
    run.options.filter_length = 10;
    run.options.filter_cosine = static_cast<float>(std::cos(12.0 * std::acos(-1.0) / 180.0));
    session.payout.band_width = 5;
    session.payout.file.payout_clearance = 30;
    session.payout.no_passes = 2;
    session.program.payout_file_name = "OUT.PAY";
  }
};

TEST_F(CreatedPayoutGolden, ThePayoutOfAFilteredAndMergedPathIsTheGoldenOneByteForByte) {
  struct Case {
    const char* file;
    int type;
    bool whole_route;  // from the cut of the path to the file, else the stages from the eyes on
    int points;
    std::string envelope;
    bool merged;  // the machine moves two axes in one ratio somewhere
  };
  // Cones both ways, a ring, a steep cone: the eyes fall on one segment or
  // another. Each envelope reaches along X as far as the fibre of point 30,
  // nearly along the axis, runs before it meets it.
  const std::string profiled =
      "9\n-300 78 0 0\n-10 78 0 0\n30 84 0 0\n60 79 0 0\n60.005 86 0 0\n100 82 0 0\n"
      "101 130 0 0\n210 80 0 0\n400 80 0 0\n";
  const std::string cylinder = "2\n-300 80 0 0\n400 80 0 0\n";
  const Case cases[] = {
      {"filtered_join.pay", 47, true, 60, cylinder, true},
      {"filtered_return_half.pay", 15, false, 45, cylinder, true},
      // The eye's distance from the axis changes with the envelope: no runs.
      {"profiled_envelope_join.pay", 47, true, 60, profiled, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove(folder / "OUT.PAY");
    write_file("cyl.mnd", "XRDATA\n0\n2\n0 50 0 0\n200 50 0 0\n" + c.envelope);
    ASSERT_EQ(read_mandrel("cyl.mnd"), 0);
    const std::vector<Vec3> points = wobbling_helix(c.points);
    set_path(points, c.type, {0, 0, -1});
    session.path.step.path_direction = {0, 0, 1};
    PayoutRun run;
    set_options(run);
    if (c.whole_route) {
      PreparedPath prepared;
      ASSERT_EQ(cut_payout_path(session, prepared), 0);
      ASSERT_EQ(payout_after_build_up(session, prepared, {}, 0), 0);
    } else {
      run.turn_sense = path_turn(points);
      ASSERT_EQ(place_payout_eyes(session, run), 0);
      const std::vector<MergeAxes> axes = payout_merge_axes(session, run);
      ASSERT_EQ(write_payout_output(session, run, 0, axes), 0);
    }
    const std::string written = read_file("OUT.PAY");
    // The case shows what it is there for: merge runs between the thinned points.
    EXPECT_EQ(written.find("ANR05") != std::string::npos, c.merged);
    const std::filesystem::path golden =
        std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "payout" / "created" / c.file;
    // WYNDRA_UPDATE_GOLDEN rewrites the golden files from this run.
    if (std::getenv("WYNDRA_UPDATE_GOLDEN")) testing::ScratchFolder::write(golden, written);
    EXPECT_EQ(written, testing::ScratchFolder::read(golden));
  }
}

}  // namespace
}  // namespace wyndra
