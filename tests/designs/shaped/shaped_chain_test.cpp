// The tee and the multi-bend duct on to an NC program: the tee mandrel
// written and read back as a mesh, a pipe payout converted onto it, and a
// duct winding, each post-processed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../post/post_run_fixture.h"
#include "../../support/choice_buttons.h"
#include "base/session.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/shaped_commands.h"
#include "designs/shaped/tee/pipe_payout_conversion.h"
#include "designs/shaped/tee/tee_mandrel.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"
#include "payout/payout_reader.h"

namespace wyndra {
namespace {

using testing::Helix;
using testing::kNoButton;
using testing::parse_nc_line;

class ShapedChain : public testing::PostRunFixture {
 protected:
  // These two helpers share one queue, so the order of their calls must be the order in which the
  // dialogs open.
  void cancel_next() {
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  }
  void no_to_next() {
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
  }
  // The moves of an NC program, each checked to be finite numbers.
  int moves_of(const std::string& program) {
    int moves = 0;
    for (const std::string& line : lines_of(program)) {
      const auto words = parse_nc_line(line);
      EXPECT_TRUE(words) << line;
      // An unreadable line is reported above and then skipped, since there are no words to look
      // at; the remaining lines are still checked.
      if (!words) continue;
      for (const auto& w : *words) EXPECT_TRUE(std::isfinite(w.value)) << line;
      const bool move = std::any_of(words->begin(), words->end(),
                                    [](const testing::NcWord& w) { return w.letter == 'A'; });
      // A line counts when it has an A word and does not start with G90. A G90 line with an A word
      // still has its numbers checked.
      moves += move && !line.starts_with("G90") ? 1 : 0;
    }
    return moves;
  }
};

TEST_F(ShapedChain, TeeMandrelReadsBackAndAConvertedPipeBecomesAProgram) {
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  TeeValues tee;
  tee.MD = 100;
  tee.MBR = 20;
  tee.MCPL = 200;
  tee.MBCL = 150;
  tee.EC = tee.EB = 300;
  tee.ED = 250;
  tee.EOD = 120;
  session.payout.band_width = 10;
  // Two files are asked for in this order. The second, tee_fe.mnd, is the one read back as a mesh
  // and used for the conversion below.
  host.files.queue(path("tee.mnd"));
  host.files.queue(path("tee_fe.mnd"));
  tee_mandrel_generate(session, tee);

  // The node/element file reads back as the tee: the crosspiece ends at
  // X = +-270 and the branch top at Z = 212.5, no node beyond them.
  session.mandrel.mandrel_file_name = "tee_fe.mnd";
  int ask = 0;
  // Starts at a value other than 0, so the check below passes only if read_mnd sets the status
  // itself.
  int status = -9;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(session.mandrel.mesh_mandrel, 1);
  ASSERT_GT(session.mandrel.element_count, 0);
  // The limits start far outside the tee and the wrong way round, so the first node replaces both.
  Vec3 low{1e9, 1e9, 1e9};
  Vec3 high{-1e9, -1e9, -1e9};
  // Node numbers run from 1 up to and including IPTOT.
  for (int n = 1; n <= session.mandrel.IPTOT; ++n) {
    Vec3 xyz{};
    double value = 0;
    dNODPT(session, n, xyz, value);
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], xyz[k]);
      high[k] = std::max(high[k], xyz[k]);
    }
  }
  EXPECT_NEAR(low[0], -270, 1e-3);
  EXPECT_NEAR(high[0], 270, 1e-3);
  // Minus half of the MD of 100 set above.
  EXPECT_NEAR(low[2], -50, 1e-3);
  EXPECT_NEAR(high[2], 212.5, 1e-3);

  // A pipe payout (no normals) converted onto the tee, then post-processed.
  Helix helix;
  helix.type = 23;
  helix.return_flags = " 0 1 1 1 1 1";
  write("PIPE.PAY", helix.text());
  // The conversion asks for the payout, the circuits, the mandrel, the sphere and the offset in
  // turn. Files and dialogs have their own queues, so only the order within each kind counts.
  host.files.queue(path("PIPE.PAY"));
  cancel_next();  // circuits stay
  host.files.queue(path("tee_fe.mnd"));
  no_to_next();   // no sphere
  cancel_next();  // no offset
  status = -9;
  convert_pipe_payfile(session, status);
  ASSERT_EQ(status, 0);
  // Fills the session from the payout file again, so the checks below see what the conversion
  // wrote. The type has changed from the helix's 23 to 42.
  ASSERT_EQ(read_pay(session, kReadPayAll), 0);
  EXPECT_EQ(session.payout.payout_type, 42);
  // The table holds two entries for each point, so a helix of 50 points would give 100. Indexing
  // with path_count picks the last circuit.
  EXPECT_EQ(session.payout.circuit_table[session.payout.path_count].count, 2 * helix.points);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "tee_fe.mnd");

  answer_run("PIPE.PAY", "TEE.PRG", 3.0);
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"TEE.PRG"});
  // One fewer than the points, for example 49 for 50, with lines that start with G90 left out by
  // moves_of.
  EXPECT_EQ(moves_of("TEE.PRG"), helix.points - 1);
}

TEST_F(ShapedChain, DuctWindingBecomesAProgram) {
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  write("spine.mnd",
        "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 2\n"
        " -50.0 60.0 0 0.0\n 250.0 60.0 0 0.0\n");
  // The dialog is filled by position: row 1 takes the first entry, and the names only label the
  // values. Entries must keep the order of the dialog's rows, and kMbdRows must not exceed the 17
  // given here.
  const std::pair<const char*, const char*> values[] = {
      {"$MBD_GMAN", "spine.mnd"},  {"$MBD_WIND_ANG", "45"},    {"$MBD_FRIC_COEF", "0.2"},
      {"$MBD_BANDWIDTH", "10"},    {"$MBD_ANGLE_STEP", "10"},  {"$MBD_START_ORIEN", "0"},
      {"$MBD_POS_START", "20"},    {"$MBD_POS_END", "180"},    {"$MBD_END1_DWELL", "30"},
      {"$MBD_END2_DWELL", "40"},   {"$MBD_BPAT_CALC", "0"},    {"$MBD_MANDREL_DIR", "1"},
      {"$MBD_CLEARANCE_TYP", "0"}, {"$MBD_YAW_RADIUS", "300"}, {"$MBD_YAW_CROSS_OFST", ""},
      {"$MBD_FIBRE_LENGTH", "50"}, {"$MBD_RETURN_PATH", "1"},
  };
  // Capturing by reference works because mbd_winding runs this answer before the test, and with it
  // the array, ends.
  host.dialog_host.queue([&values](platform::Dialog& d) {
    for (int row = 1; row <= kMbdRows; ++row)
      d.user_set_text(mbd_value_edit(row), values[row - 1].second);
    d.user_click(mbd_id::calculate);
  });
  // The payout takes its name from this choice: duct.par leads to duct.pay, checked below.
  host.files.queue(path("duct.par"));
  mbd_winding(session);
  ASSERT_EQ(session.program.payout_file_name, "duct.pay");
  // Read whole: every point record reads.
  ASSERT_EQ(read_pay(session, kReadPayAll), 0);
  EXPECT_EQ(session.payout.payout_type, 17);
  const int points = session.payout.circuit_table[session.payout.path_count].count / 2;
  // With hardly any points the lower bound at the end would prove almost nothing: 0 points would
  // ask for just one move.
  ASSERT_GT(points, 2);

  answer_run("duct.pay", "DUCT.PRG", 3.0);
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"DUCT.PRG"});
  // Only a lower bound, unlike the exact count for the tee: 101 points would need at least 51
  // moves.
  EXPECT_GT(moves_of("DUCT.PRG"), points / 2);
}

}  // namespace
}  // namespace wyndra
