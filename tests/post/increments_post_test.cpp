// Moves typed into the payout increments editor reach the NC program
// through the post-processor: one SPF block a move.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../support/nc_replay.h"
#include "payout/editors/editor_dialog.h"
#include "payout/editors/increments_editor.h"
#include "payout/payout_commands.h"
#include "post_run_fixture.h"

namespace wyndra::testing {
namespace {

using platform::Dialog;

class IncrementsPost : public PostRunFixture {
 protected:
  // Types the moves (feed and six increments each) and saves them as name.
  void write_moves(const std::string& name, const std::vector<std::array<double, 7>>& moves) {
    host.dialog_host.queue([&moves](Dialog& d) {
      for (std::size_t i = 0; i < moves.size(); ++i) d.user_click(kEditorAdd);
      d.user_click(kEditorFinish);
    });
    constexpr std::array<int, 7> fields{kIncrementFeed, kIncrementA, kIncrementX, kIncrementY,
                                        kIncrementZ,    kIncrementB, kIncrementC};
    for (const auto& move : moves) {
      host.dialog_host.queue([move, fields](Dialog& d) {
        for (std::size_t i = 0; i < fields.size(); ++i)
          d.user_set_text(fields[i], format_real("(G0)", move[i]).value());
        d.user_click(platform::id_ok);
      });
    }
    host.files.queue(path(name));
    open_combined_winding_editor(session, 0);
  }
};

TEST_F(IncrementsPost, EditedMovesBecomeTheSubProgramBlocks) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 7>> moves;
    std::vector<std::string> sub_program;
  };
  const Case cases[] = {
      {"three moves",
       {{1500, 10, 2, 0, 0, 0, 0}, {2000, 5, -1, 0.5, 0, 0, 0}, {800, 2.5, 0, 0, 0, 0, 1}},
       {"O0008", "G91 G01 A10.000 X2.000 Y0.000 Z0.000 B0.000 C0.000 F1500.0",
        "G01 A5.000 X-1.000 Y0.500 Z0.000 B0.000 C0.000 F2000.0",
        "G01 A2.500 X0.000 Y0.000 Z0.000 B0.000 C1.000 F800.0", "M99"}},
      {"one move",
       {{1500, 10, 2, 0, 0, 0, 0}},
       {"O0008", "G91 G01 A10.000 X2.000 Y0.000 Z0.000 B0.000 C0.000 F1500.0",
        "G01 A0.000 X0.000 Y0.000 Z0.000 B0.000 C0.000 F1500.0", "M99"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_moves("MOVES.PAY", c.moves);
    ASSERT_EQ(read_config(gcode_machine()), 0);
    std::filesystem::remove(path("MOVES.PRG"));
    answer_run("MOVES.PAY", "MOVES.PRG", 0.0);
    run(5);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    const auto lines = lines_of("MOVES.PRG");
    const auto first = std::find(lines.begin(), lines.end(), "O0008");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(c.sub_program.size())),
              c.sub_program);
  }
}

// A copy of the shipped machine with its loops written out
// ("$EXPAND-NC-LOOPS"): the layers of an increments file make one sub
// program, headed once, ended once and called once, and the machine moves
// by every layer's moves.
TEST_F(IncrementsPost, LayersWrittenOutMakeOneSubProgramCalledOnce) {
  write_moves("MOVES.PAY", {{1500, 10, 2, 0, 0, 0, 0}, {2000, 5, -1, 0.5, 0, 0, 0}});
  write("LAYERS.CTL", "1\n 3\nMOVES.PAY\n");
  const std::string shipped =
      read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm");
  ASSERT_EQ(read_config(shipped + "$EXPAND-NC-LOOPS=1\n$ASK-FOR-PAYOUT-EYE-LEN=0\n"), 0);
  answer_run("LAYERS.CTL", "LAYERS.PRG", 0.0);
  run(5);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
  NcReplay nc(lines_of(session.post.run.output_file_list.back()));
  std::string fault;
  ASSERT_TRUE(nc.run(fault)) << fault;
  EXPECT_EQ(nc.call_counts(), std::vector<int>{1});
  EXPECT_EQ(nc.position(), (NcAxes{3 * 15.0, 3 * 1.0, 3 * 0.5, 0, 0, 0}));
}

}  // namespace
}  // namespace wyndra::testing
