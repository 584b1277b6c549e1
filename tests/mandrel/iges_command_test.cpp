/*
 * Runs the IGES import in a started program whose file picker and dialogs answer from queues, so
 * replies are queued before the command runs. One test goes through the menu command, the other
 * calls the import directly. Both preset a point count of 5, which tells a kept profile from an
 * emptied one.
 */
#include "mandrel/iges_command.h"
#include "../support/choice_buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/started_program.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;

TEST(IgesCommand, ACancelledChoiceChangesNothing) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  program.session.mandrel.NOPNT = 5;
  program.clear_output();
  // No file is queued, so the single file request counts as cancelled and no question follows.
  program.procedure.on_command(506);
  EXPECT_EQ(program.session.mandrel.NOPNT, 5);
  EXPECT_TRUE(program.host.dialog_host.shown.empty());
  ASSERT_EQ(program.host.files.requests.size(), 1u);
}

TEST(IgesCommand, TheAnswersChooseWhatIsSearchedFor) {
  struct Case {
    std::vector<int> answers;
    std::string announced;
  } cases[] = {
      {{testing::kYesButton}, "Search IGES for Axisymmetric (Z=0) section?"},
      {{testing::kNoButton, testing::kYesButton}, "Searching IGES for axial (YZ) sections/frames"},
      {{testing::kNoButton, testing::kNoButton}, "Searching IGES for duct spine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.announced);
    StartedProgram program;
    ASSERT_EQ(program.start_status, 0);
    ScratchFolder::write(program.folder / "part.igs", "");
    program.host.files.queue((program.folder / "part.igs").string());
    // The answer is captured by value because the handler runs later, when this loop variable is
    // gone.
    for (int answer : c.answers)
      program.host.dialog_host.queue([answer](platform::Dialog& d) { d.user_click(answer); });
    program.session.mandrel.NOPNT = 5;
    program.clear_output();

    iges_import_command(program.session);

    // Dialog 109 is shown once per answer: Yes gives {109}, No then Yes gives {109, 109}.
    EXPECT_EQ(program.host.dialog_host.shown, std::vector<int>(c.answers.size(), 109));
    EXPECT_TRUE(program.wrote(c.announced));
    // The profile is emptied for the import.
    EXPECT_EQ(program.session.mandrel.NOPNT, 0);
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
  }
}

}  // namespace
}  // namespace wyndra
