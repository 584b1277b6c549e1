// The tee from its values to an NC program: the mandrel written and read
// back as a mesh, a pipe payout converted onto it and post-processed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../post/post_run_fixture.h"
#include "base/session.h"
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

class TeeChain : public testing::PostRunFixture {
 protected:
  void cancel_next() {
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  }
  void no_to_next() {
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kNoButton); });
  }
};

TEST_F(TeeChain, MandrelReadsBackAndAConvertedPipeBecomesAProgram) {
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  TeeValues tee;
  tee.MD = 100;
  tee.MBR = 20;
  tee.MCPL = 200;
  tee.MBCL = 150;
  tee.EC = tee.EB = 300;
  tee.ED = 250;
  tee.EOD = 120;
  session.path.band_width = 10;
  host.files.queue(path("tee.mnd"));
  host.files.queue(path("tee_fe.mnd"));
  tee_mandrel_generate(session, tee);

  // The node/element file reads back as the tee: the crosspiece ends at
  // X = +-270 and the branch top at Z = 212.5, no node beyond them.
  session.mandrel.mandrel_file_name = "tee_fe.mnd";
  int ask = 0;
  int status = -9;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(session.mandrel.mesh_mandrel, 1);
  ASSERT_GT(session.mandrel.element_count, 0);
  Vec3 low{1e9, 1e9, 1e9};
  Vec3 high{-1e9, -1e9, -1e9};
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
  EXPECT_NEAR(low[2], -50, 1e-3);
  EXPECT_NEAR(high[2], 212.5, 1e-3);

  // A pipe payout (no normals) converted onto the tee, then post-processed.
  Helix helix;
  helix.type = 23;
  helix.return_flags = " 0 1 1 1 1 1";
  write("PIPE.PAY", helix.text());
  host.files.queue(path("PIPE.PAY"));
  cancel_next();  // circuits stay
  host.files.queue(path("tee_fe.mnd"));
  no_to_next();   // no sphere
  cancel_next();  // no offset
  status = -9;
  convert_pipe_payfile(session, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(read_pay(session, kReadPayHeaderOnly), 0);
  EXPECT_EQ(session.payout.payout_type, 42);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "tee_fe.mnd");

  answer_run("PIPE.PAY", "TEE.PRG", 3.0);
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"TEE.PRG"});
  int moves = 0;
  for (const std::string& line : lines_of("TEE.PRG")) {
    const auto words = parse_nc_line(line);
    ASSERT_TRUE(words) << line;
    for (const auto& w : *words) ASSERT_TRUE(std::isfinite(w.value)) << line;
    const bool move = std::any_of(words->begin(), words->end(),
                                  [](const testing::NcWord& w) { return w.letter == 'A'; });
    moves += move && !line.starts_with("G90") ? 1 : 0;
  }
  EXPECT_EQ(moves, helix.points - 1);
}

}  // namespace
}  // namespace wyndra
