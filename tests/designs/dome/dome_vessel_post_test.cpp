/*
 * Winds a dome vessel and a sphere layer through their input sheets, then posts each payout file
 * to a G-code program and checks that the program turns the mandrel as far as the design said.
 * Dialog answers are queued first, in the order the dialogs open, because the dispatch and the run
 * consume them. The session is shared, so the design must have written its payout before the
 * post-processor is configured and run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../post/post_run_fixture.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"

namespace wyndra {
namespace {

using testing::parse_nc_line;

constexpr int kDomeVesselType = 7;
constexpr int kSphereFirstFormType = 3;
constexpr int kGcodeMachine = 5;

// The designs' payout files run through the post-processor of a plain
// G-code machine: every point becomes a move and the mandrel turns by the
// rotation the payout file states.
class DesignToPost : public testing::PostRunFixture {
 protected:
  void sheet(const std::map<int, std::string>& rows, std::vector<int> boxes = {}) {
    host.dialog_host.queue([rows, boxes](platform::Dialog& d) {
      for (int box : boxes) d.user_check(box, true);
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(kSheetCalculate);
    });
  }
  void design(int type, const std::string& par) {
    host.files.queue(path(par));
    std::string name(30, ' ');
    int length = 0;
    formwiz_dispatch(session, type, name, length, 0, 30);
  }
  // The A words of the program's moves summed, in degrees (geared 2:1).
  double mandrel_turn(const std::string& program, int& moves) const {
    // An A word counts as an increment, so the sum is the net turn and reversals cancel. A line
    // starting with G90 states an absolute position, which would falsify the sum and the move
    // count.
    double sum = 0;
    moves = 0;
    for (const std::string& line : lines_of(program)) {
      const auto words = parse_nc_line(line);
      EXPECT_TRUE(words) << line;
      // EXPECT_TRUE does not stop the test, so an unparsed line is skipped here before its words
      // are dereferenced.
      if (!words) continue;
      for (const auto& w : *words) {
        if (w.letter != 'A') continue;
        if (line.starts_with("G90")) continue;
        sum += w.value;
        ++moves;
      }
    }
    return sum / 2;
  }
};

TEST_F(DesignToPost, DomeVesselCircuitTurnsTheMandrelByItsRotation) {
  sheet({{1, "200"},
         {2, "300"},
         {3, "40"},
         {4, "30"},
         {5, "10"},
         {6, "50"},
         {7, "20"},
         {8, "10"},
         {13, "8"},
         {14, "0.2"},
         {15, "1"}});
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  design(kDomeVesselType, "vessel.par");
  ASSERT_TRUE(std::filesystem::exists(path("vessel.PAY")));
  // Kept in radians by the design; converted because the A words are in degrees.
  const double turn = session.payout.file.payout_angt * 180 / M_PI;

  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  answer_run("vessel.PAY", "vessel.PRG", 0.0);
  run(kGcodeMachine);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"vessel.PRG"});
  int moves = 0;
  EXPECT_NEAR(mandrel_turn("vessel.PRG", moves), turn, 0.5);
  EXPECT_GT(moves, 50);
}

TEST_F(DesignToPost, SphereLayerTurnsTheMandrelByItsRotation) {
  sheet({{1, "100"},
         {2, "10"},
         {3, "20"},
         {4, "30"},
         {5, "3"},
         {6, "24"},
         {7, "150"},
         {8, "40"},
         {9, "50"}});
  // Cancelling the dialog after the first form still leaves the first layer's payout, as the next
  // check requires.
  host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
  design(kSphereFirstFormType, "sph.par");
  ASSERT_TRUE(std::filesystem::exists(path("sph01.PAY")));

  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  answer_run("sph01.PAY", "sph01.PRG", 0.0);
  run(kGcodeMachine);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"sph01.PRG"});
  int moves = 0;
  const double turn = mandrel_turn("sph01.PRG", moves);
  EXPECT_EQ(moves, 24);
  // The header's rotation (radians): one circuit and two bands of 59.
  std::istringstream header(read_text(path("sph01.PAY")));
  std::string line;
  // Leaves the header's third line in `line`, the one holding the numeric values.
  for (int i = 0; i < 3; ++i) std::getline(header, line);
  std::istringstream values(line);
  double passes = 0, nodes = 0, clearance = 0, band = 0, angt = 0;
  values >> passes >> nodes >> clearance >> band >> angt;
  // 61/59 of a turn is 6.4962 radians or 372.20 degrees, so the A words sum to about 744.41 before
  // the gearing is divided out.
  EXPECT_NEAR(angt, (1 + 2.0 / 59) * 2 * M_PI, 1e-4);
  EXPECT_NEAR(turn, angt * 180 / M_PI, 0.01);
}

}  // namespace
}  // namespace wyndra
