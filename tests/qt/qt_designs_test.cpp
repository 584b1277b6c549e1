// The multi-hoop, multi-layer pipe and pipe reducer dialogs in the real program under Qt,
// opened from the Formwiz menu: every control on screen, none over
// another, every label whole. With WYNDRA_SCREENSHOTS set to a folder, the
// dialogs are saved there.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>

#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "platform/qt/qt_host.h"
#include "qt_dialog_layout.h"
#include "qt_program_folder.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::ScriptedUser;

// Menu commands and dialog numbers the scripts wait for, as plain numbers; kNo is the button that
// answers the question box.
constexpr int kMultiHoopMenu = 306;
constexpr int kMultiPipeMenu = 307;
constexpr int kSparMenu = 317;
constexpr int kPipeReducerMenu = 315;
constexpr int kQuestionDialog = 109;
constexpr int kNo = 2;

// Gives each test a program folder named after the test itself, so two tests of this fixture do
// not share one. The base is inherited protected, which keeps its host and run within reach of the
// test bodies.
class QtDesigns : public ::testing::Test, protected testing::ProgramFolder {
 protected:
  QtDesigns() : ProgramFolder("designs_" + testing::current_test_name()) {}
};

// The script is laid down in full first and played by run, so its steps must stand in the order
// the dialogs appear: the menu, the dialog, then the question that Cancel raises.
TEST_F(QtDesigns, MultiHoopDialogShowsItsBlocksAndPositionTable) {
  ScriptedUser user(host);
  user.menu(kMultiHoopMenu)
      .dialog_opening(kMultihoopDialog,
                      [](DialogWindow& d) {
                        // The comparison is exact: the blank at the end belongs to the expected
                        // title.
                        EXPECT_EQ(d.windowTitle(), "Multi-Hoop ");
                        expect_laid_out(d);
                        screenshot(d, "multi_hoop");
                        // The click is posted to the event loop, so this handler returns before
                        // Cancel brings up the question box that the next step answers. With d as
                        // the timer's context, the click is dropped if the dialog goes first.
                        QTimer::singleShot(0, &d, [&d] { click(d, multihoop_id::cancel); });
                      })
      .dialog(kQuestionDialog, [](DialogWindow& q) { click(q, kNo); });
  run(user);
}

TEST_F(QtDesigns, MultiPipeDialogShowsItsLayerTable) {
  ScriptedUser user(host);
  user.menu(kMultiPipeMenu).dialog(kMultiPipeDialog, [](DialogWindow& d) {
    EXPECT_EQ(d.windowTitle(), "Multi-Layer Pipe Winding");
    // A layer is added after the header is read: it must hold a pipe.
    for (int box : {multipipe_id::radius, multipipe_id::clearance, multipipe_id::band_width,
                    multipipe_id::band_thickness, multipipe_id::length})
      testing::type_into(d, box, "100");
    // Ten layers are added one click at a time; after the tenth the model itself, not just the
    // widget, must have Add disabled.
    for (int i = 0; i < 10; ++i) click(d, multipipe_id::add_layer);
    testing::settle();
    EXPECT_FALSE(d.model().at(multipipe_id::add_layer).enabled);
    expect_laid_out(d);
    screenshot(d, "multi_pipe");
    click(d, multipipe_id::exit);
  });
  run(user);
}

// The options dialog appears twice: choosing the boss winding leads to the parameter sheet, and
// cancelling that sheet leads back to the options, which need a Cancel of their own before the
// script is done.
TEST_F(QtDesigns, SparDialogsShowTheWindingsAndTheBossSheet) {
  ScriptedUser user(host);
  user.menu(kSparMenu)
      .dialog(kSparOptionsDialog,
              [](DialogWindow& d) {
                EXPECT_EQ(d.windowTitle(), "Spar Winding");
                screenshot(d, "spar_options");
                click(d, spar_id::low_angle_boss);
              })
      .dialog(kSparParameterDialog,
              [](DialogWindow& d) {
                EXPECT_EQ(d.windowTitle(), "Spar Winding (mandrel  from DXF)");
                expect_laid_out(d);
                screenshot(d, "spar_boss_sheet");
                click(d, spar_id::cancel);
              })
      .dialog(kSparOptionsDialog, [](DialogWindow& d) { click(d, spar_id::cancel); });
  run(user);
}

// Exit closes this dialog with no question after it, so the script has a single dialog step.
TEST_F(QtDesigns, PipeReducerDialogShowsItsFieldsAndModes) {
  ScriptedUser user(host);
  user.menu(kPipeReducerMenu).dialog(kReducerDialog, [](DialogWindow& d) {
    EXPECT_EQ(d.windowTitle(), "Pipe Double Reducer Winding");
    expect_laid_out(d);
    screenshot(d, "pipe_reducer");
    click(d, reducer_id::exit);
  });
  run(user);
}

}  // namespace
}  // namespace wyndra::platform::qt
