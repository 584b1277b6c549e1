// The T Winding menu, the tee's parameter sheet and the multi-bend duct
// dialog in the real program under Qt: every control on screen, none over
// another, every label whole. With WYNDRA_SCREENSHOTS set to a folder, the
// dialogs are saved there.
#include <gtest/gtest.h>

#include <filesystem>

#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/tee/t_winding_dialog.h"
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

constexpr int kTWindingMenu = 323;
constexpr int kMultiBendMenu = 325;

class QtShapedDesigns : public ::testing::Test, protected testing::ProgramFolder {
 protected:
  QtShapedDesigns() : ProgramFolder("shaped_" + testing::current_test_name()) {}
};

TEST_F(QtShapedDesigns, TWindingMenuAndTeeSheet) {
  ScriptedUser user(host);
  user.menu(kTWindingMenu)
      .dialog(kTWindingDialog,
              [](DialogWindow& d) {
                EXPECT_EQ(d.windowTitle(), "T Winding");
                expect_laid_out(d, 8);
                screenshot(d, "t_winding");
                click(d, t_winding_id::mandrel);
              })
      .dialog(kFormwizSheet,
              [](DialogWindow& d) {
                EXPECT_EQ(d.windowTitle(), "TEE Mandrel Generator");
                expect_laid_out(d);
                screenshot(d, "tee_sheet");
                click(d, kSheetCancel);
              })
      .dialog(kTWindingDialog, [](DialogWindow& d) { click(d, platform::id_ok); });
  run(user);
}

TEST_F(QtShapedDesigns, MultiBendDuctDialogShowsItsSeventeenRows) {
  ScriptedUser user(host);
  user.menu(kMultiBendMenu).dialog(kMbdDialog, [](DialogWindow& d) {
    EXPECT_EQ(d.windowTitle(), "Formwiz : Elbow / Multi-Bend Ducts (MBD)");
    expect_laid_out(d, 50);
    screenshot(d, "multi_bend_duct");
    click(d, platform::id_cancel);
  });
  run(user);
}

}  // namespace
}  // namespace wyndra::platform::qt
