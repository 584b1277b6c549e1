#include <gtest/gtest.h>

#include "../../support/started_program.h"
#include "designs/shaped/tee/t_winding_dialog.h"

namespace wyndra {
namespace {

using testing::StartedProgram;

constexpr int kTWindingMenu = 323;

class TWindingCommandTest : public ::testing::Test {
 protected:
  TWindingCommandTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  void click(int button) {
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  StartedProgram program;
};

// The menu comes back after each action that does not hand over to the path
// tool, and ends with OK.
TEST_F(TWindingCommandTest, MenuShowsItsActionsAndComesBackAfterEach) {
  std::vector<std::string> captions;
  std::string title;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    title = d.title();
    for (int id : {1362, 1363, 1364, 1365, 1366, 1367, 1000, 1001})
      captions.push_back(d.at(id).caption);
    d.user_click(t_winding_id::help);  // stays open
    EXPECT_FALSE(d.ended());
    d.user_click(t_winding_id::convert);
  });
  program.host.files.queue(std::nullopt);  // the pipe payout file: cancelled
  click(t_winding_id::view_payout);
  program.host.files.queue(std::nullopt);  // the payout file to view: cancelled
  click(platform::id_ok);
  program.procedure.on_command(kTWindingMenu);

  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_EQ(title, "T Winding");
  EXPECT_EQ(captions,
            (std::vector<std::string>{"T Mandrel Generate", "Make Template  Path",
                                      "Reflect Path X=0", "Reflect Path Y=0", "Parallel Path",
                                      "Convert Pipe Payfile", "View .PAY file", "View .FIB file"}));
  EXPECT_EQ(std::count(program.host.dialog_host.shown.begin(), program.host.dialog_host.shown.end(),
                       kTWindingDialog),
            3);
  EXPECT_TRUE(program.wrote("Errors, Check Data"));
}

}  // namespace
}  // namespace wyndra
