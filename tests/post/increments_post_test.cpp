// Moves typed into the payout increments editor reach the NC program
// through the post-processor: one SPF block a move.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace wyndra::testing
