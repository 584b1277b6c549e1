// The flat plate and the elbow carried down the whole chain: the sheet filled
// in, the design dispatched, its payout file read back by the post-processor
// and turned into the NC program of a machine.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../../post/post_run_fixture.h"
#include "../../support/choice_buttons.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/shaped/formwiz_shaped.h"
#include "shaped_sheets.h"

namespace wyndra {
namespace {

constexpr int kMachineType = 5;
constexpr double kRotationGearing = 2.0;  // of the test machine's A axis

// The rotation of the eye about the mandrel axis summed over the payout,
// degrees.
double eye_rotation(const testing::PayoutFile& pay) {
  double sum = 0;
  for (std::size_t i = 1; i < pay.eye.size(); ++i) {
    double d =
        std::atan2(pay.eye[i].y, pay.eye[i].z) - std::atan2(pay.eye[i - 1].y, pay.eye[i - 1].z);
    while (d > M_PI) d -= 2 * M_PI;
    while (d < -M_PI) d += 2 * M_PI;
    sum += d;
  }
  return sum * 180 / M_PI;
}

struct Chain {
  const char* name;
  int type;
  std::map<int, std::string> rows;
  std::string payout;
  std::string program;
  double fibre_turns;  // whole turns of the fibre about the mandrel axis
};

class ShapedToNcProgram : public testing::PostRunFixture {
 protected:
  ShapedToNcProgram() { connect_shaped_designers(session); }
  void sheet(const std::map<int, std::string>& rows) {
    host.dialog_host.queue([rows](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(kSheetCalculate);
    });
  }
};

TEST_F(ShapedToNcProgram, ProgramTurnsAndTravelsAsThePayoutEye) {
  const Chain chains[] = {
      {"plate", 2, testing::kPlateSheet, "PLATE.PAY", "PLATE.PRG", -9},
      {"elbow", 1, testing::kElbowSheet, "bend.PAY", "BEND.PRG", 0},
  };
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    sheet(chain.rows);
    if (chain.type == 2) {
      host.dialog_host.queue(
          [](platform::Dialog& d) { d.user_click(testing::kNoButton); });  // "Save Plate Data?"
    } else {
      host.files.queue(path("bend.par"));  // the elbow saves its sheet first
    }
    std::string name = chain.payout.substr(0, chain.payout.find('.')) + ".par";
    int length = static_cast<int>(name.size());
    formwiz_dispatch(session, chain.type, name, length, 0, 30);
    ASSERT_EQ(name, chain.payout);
    const auto pay = testing::PayoutFile::read(path(chain.payout));
    ASSERT_GT(pay.fibre.size(), 1u);
    EXPECT_EQ(static_cast<long long>(pay.fibre.size()), pay.stated_count);

    answer_run(chain.payout, chain.program, 3.0);
    run(kMachineType);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    ASSERT_TRUE(exists(chain.program));
    // The increments of the program add up to the rotation and the carriage
    // travel of the payout eye from its first point to its last.
    const testing::ProgramTravel travel =
        testing::program_travel(lines_of(chain.program), kRotationGearing);
    ASSERT_TRUE(travel.parsed);
    const double turned = travel.turned;
    const double travelled = travel.travelled;
    const int moves = travel.moves;
    EXPECT_GE(moves, static_cast<int>(pay.fibre.size()) - 1);
    // The machine turns the mandrel to bring each eye into its working plane.
    EXPECT_NEAR(turned, eye_rotation(pay), 0.5);
    // The plate turns about its length axis: four circuits and a half each
    // way. The elbow's tube turns about its own bent centre line instead.
    if (chain.fibre_turns != 0) {
      EXPECT_NEAR(pay.summed_rotation(), 360 * chain.fibre_turns, 0.5);
    }
    EXPECT_NEAR(travelled, pay.eye.back().x - pay.eye.front().x, 0.05);
    host.dialog_host.boxes.clear();
  }
}

}  // namespace
}  // namespace wyndra
