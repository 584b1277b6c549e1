// The dome vessel and sphere sheets in the real program under Qt, opened
// from the Formwiz menu: title, labels and the rows each design offers.
// With WYNDRA_SCREENSHOTS set to a folder, the sheets are saved there.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>

#include "designs/axisymmetric/framework/formwiz_sheet.h"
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

// Drives the dome vessel and sphere commands of the menu and checks the sheet that each of them
// opens, the same kFormwizSheet dialog every time. A test first scripts its user, a menu command
// followed by a lambda that receives the open dialog, and hands the script to run as its last
// step. The lambdas look rows up by number through label_of and edit_of, and finish with Cancel.
constexpr int kDomeVesselMenu = 302;
constexpr int kSphere2Menu = 312;
constexpr int kSphere3Menu = 313;

// A control that is no QLabel gives an empty string, so a wrong row fails the text comparison
// instead of crashing the test.
std::string label_of(DialogWindow& d, int row) {
  auto* label = qobject_cast<QLabel*>(d.control_widget(formwiz_row_label(row)));
  return label ? label->text().trimmed().toStdString() : "";
}
// Gives null when the row's control is no QLineEdit, so ask only for rows that have a value box.
QLineEdit* edit_of(DialogWindow& d, int row) {
  return qobject_cast<QLineEdit*>(d.control_widget(formwiz_row_edit(row)));
}

class QtDomeSphereSheets : public ::testing::Test, protected testing::ProgramFolder {
 protected:
  QtDomeSphereSheets() : ProgramFolder("sheets_" + testing::current_test_name()) {}
};

TEST_F(QtDomeSphereSheets, DomeVesselSheetOffersItsRowsByTheBoxes) {
  ScriptedUser user(host);
  user.menu(kDomeVesselMenu).dialog(kFormwizSheet, [](DialogWindow& d) {
    // isVisible is false for every child of a dialog not yet shown, so without this wait the check
    // on row 16 would prove nothing.
    testing::wait_shown(d);
    EXPECT_EQ(d.windowTitle(), "Formwiz : Cylinder with Dome Ends");
    EXPECT_EQ(label_of(d, 1), "Cylinder Diameter");
    EXPECT_EQ(label_of(d, 13), "Number of Data Points on Dome");
    EXPECT_EQ(label_of(d, 15), "Mandrel Rotation Direction +1/-1");
    EXPECT_EQ(edit_of(d, 13)->text().trimmed(), "8");
    EXPECT_FALSE(d.control_widget(formwiz_row_edit(16))->isVisible());
    // Geodesic, no joining path: the openings and positions are not asked.
    for (int row : {9, 10, 11, 12}) EXPECT_FALSE(edit_of(d, row)->isEnabled()) << row;
    click(d, kSheetNonGeodesic);
    testing::settle();
    EXPECT_TRUE(edit_of(d, 9)->isEnabled());
    EXPECT_TRUE(edit_of(d, 10)->isEnabled());
    screenshot(d, "dome_vessel_sheet");
    // The order of the clicks matters: non-geodesic has just enabled row 9, and the joining path
    // must disable it again along with the non-geodesic box itself.
    click(d, kSheetJoiningPath);
    testing::settle();
    EXPECT_TRUE(edit_of(d, 11)->isEnabled());
    EXPECT_FALSE(edit_of(d, 9)->isEnabled());
    EXPECT_FALSE(d.control_widget(kSheetNonGeodesic)->isEnabled());
    screenshot(d, "dome_vessel_joining_sheet");
    click(d, kSheetCancel);
  });
  run(user);
}

TEST_F(QtDomeSphereSheets, SphereSheetsShowTheirForms) {
  ScriptedUser user(host);
  user.menu(kSphere2Menu).dialog(kFormwizSheet, [](DialogWindow& d) {
    testing::wait_shown(d);
    EXPECT_EQ(d.windowTitle(), "Sphere2 parametric");
    EXPECT_EQ(label_of(d, 3), "Number of layers/angles");
    // The first eleven angles of the list fill the sheet.
    EXPECT_EQ(label_of(d, 8), "Wind Angle Sequence");
    // Rows 8 to 18 inclusive make the eleven angles, 18 - 8 + 1.
    EXPECT_EQ(label_of(d, 18), "Wind Angle Sequence");
    for (int box : {kSheetTwoAxis, kSheetNonGeodesic, kSheetJoiningPath})
      EXPECT_FALSE(d.control_widget(box)->isEnabled());
    screenshot(d, "sphere2_sheet");
    click(d, kSheetCancel);
  });
  // Both sheets are visited in one run of the program, so the first has to be cancelled before
  // this command is reached.
  user.menu(kSphere3Menu).dialog(kFormwizSheet, [](DialogWindow& d) {
    testing::wait_shown(d);
    EXPECT_EQ(d.windowTitle(), "Sphere3 parametric");
    EXPECT_EQ(label_of(d, 3), "X+ End opening");
    EXPECT_EQ(label_of(d, 9), "X- End shaft clearance radius");
    EXPECT_FALSE(d.control_widget(formwiz_row_edit(10))->isVisible());
    screenshot(d, "sphere3_sheet");
    click(d, kSheetCancel);
  });
  run(user);
}

}  // namespace
}  // namespace wyndra::platform::qt
