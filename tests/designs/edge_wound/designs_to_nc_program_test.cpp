// The javelin, the tape edge wound cone and the edge winding carried down the
// whole chain: the sheet or the questions of the design, its payout file read
// back by the post-processor and turned into the NC program of a machine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "../../post/post_run_fixture.h"
#include "../../support/choice_buttons.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"

namespace wyndra {
namespace {

constexpr int kPatternList = 1046;
constexpr int kMachineType = 5;
constexpr double kRotationGearing = 2.0;  // of the test machine's A axis

class DesignsToNcProgram : public testing::PostRunFixture {
 protected:
  void click(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  void copy_fixture(const std::string& name) {
    write(name, read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/" + name));
  }
};

struct Chain {
  const char* name;
  int type;
  std::function<void()> answer;  // queues the user's answers
  std::string payout;
  std::string program;
};

TEST_F(DesignsToNcProgram, ProgramTurnsAndTravelsAsThePayoutEye) {
  const Chain chains[] = {
      {"javelin", 15,
       [this] {
         copy_fixture("javelin.par");
         click(kSheetReadParams);
         click(testing::kYesButton);  // "Load Existing parameter Data?"
         host.files.queue(path("javelin.par"));
         click(kSheetCalculate);
         click(testing::kNoButton);  // "Save Plate Data?"
         host.dialog_host.queue([](platform::Dialog& d) {
           d.user_select(kPatternList, 0);
           d.user_click(platform::id_ok);
         });
       },
       "javelin.PAY", "JAVELIN.PRG"},
      {"tape edge wound cone", 21,
       [this] {
         const std::map<int, std::string> rows{{1, "10"}, {2, "50"}, {3, "110"}, {4, "40"},
                                               {5, "10"}, {6, "2"},  {7, "20"},  {11, "1"}};
         host.dialog_host.queue([rows](platform::Dialog& d) {
           for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
           d.user_click(kSheetCalculate);
         });
         host.files.queue(path("cone.par"));
       },
       "cone.pay", "CONE.PRG"},
      {"edge winding along the javelin", 12,
       [this] {
         copy_fixture("javelin.MND");
         host.files.queue(path("javelin.MND"));
         for (std::string text : {"390", "1050", "30", "4", "2", "30", "8"})
           host.dialog_host.queue([text](platform::Dialog& d) {
             d.user_set_text(testing::kValueEntry, text);
             d.user_click(platform::id_ok);
           });
         click(testing::kNoButton);  // "Change data?"
       },
       "javelin.PAY", "EDGE.PRG"},
  };
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    chain.answer();
    std::string name;
    int length = 0;
    formwiz_dispatch(session, chain.type, name, length, 0, 30);
    ASSERT_EQ(name, chain.payout);
    const auto pay = testing::PayoutFile::read(path(chain.payout));
    ASSERT_GT(pay.fibre.size(), 1u);

    answer_run(chain.payout, chain.program, 3.0);
    run(kMachineType);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    // The increments of the program add up to the mandrel rotation and the
    // carriage travel of the payout eye from its first point to its last.
    // The edge winding runs once along the javelin: its eye's lead round the
    // axis differs by some 13 degrees between its two ends, and the mandrel
    // follows the eye to the last point.
    double eye_turned = 0;
    for (std::size_t i = 1; i < pay.eye.size(); ++i)
      eye_turned += std::remainder(
          std::atan2(pay.eye[i].y, pay.eye[i].z) - std::atan2(pay.eye[i - 1].y, pay.eye[i - 1].z),
          2 * M_PI);
    eye_turned *= 180 / M_PI;
    const testing::ProgramTravel travel =
        testing::program_travel(lines_of(chain.program), kRotationGearing);
    ASSERT_TRUE(travel.parsed);
    const double turned = travel.turned;
    const double travelled = travel.travelled;
    EXPECT_NEAR(turned, eye_turned, 0.5);
    EXPECT_NEAR(travelled, pay.eye.back().x - pay.eye.front().x, 0.05);
    host.dialog_host.boxes.clear();
  }
}

}  // namespace
}  // namespace wyndra
