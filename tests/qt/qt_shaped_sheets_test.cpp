// The flat plate and elbow sheets in the real program under Qt, opened from
// the Formwiz menu: the design's title and rows with their catalogue labels,
// every label whole, the values typed shown; and each design run from its
// sheet to the payout viewer. With WYNDRA_SCREENSHOTS set to
// a folder, the sheets are saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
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

struct SheetCase {
  int command;
  const char* title;
  std::vector<QString> labels;
  const char* shot;
};

class QtShapedSheets : public ::testing::TestWithParam<SheetCase>,
                       protected testing::ProgramFolder {
 protected:
  QtShapedSheets() : ProgramFolder("shaped_sheet_" + std::to_string(GetParam().command)) {}
};

TEST_P(QtShapedSheets, SheetShowsTheDesignsRowsWhole) {
  const SheetCase& c = GetParam();
  ScriptedUser user(host);
  user.menu(c.command).dialog(kFormwizSheet, [&c](DialogWindow& d) {
    testing::wait_shown(d);
    EXPECT_EQ(d.windowTitle(), c.title);
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      auto* label = qobject_cast<QLabel*>(d.control_widget(formwiz_row_label(row)));
      auto* edit = qobject_cast<QLineEdit*>(d.control_widget(formwiz_row_edit(row)));
      ASSERT_TRUE(label && edit);
      EXPECT_TRUE(label->isVisible() && edit->isVisible());
      EXPECT_EQ(label->text(), c.labels[i]);
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
          << label->text().toStdString();
      testing::type_into(d, formwiz_row_edit(row), QString::number(row * 10));
    }
    const int next = static_cast<int>(c.labels.size()) + 1;
    EXPECT_FALSE(d.control_widget(formwiz_row_edit(next))->isVisible());
    screenshot(d, c.shot);
    click(d, kSheetCancel);
  });
  user.close_program();
  EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
}

// A design run as the user runs it: the rows typed, CALCULATE, the
// parameter file chosen, the boxes of the run, then the payout drawn under
// the view panel until the panel is closed (the main window saved as
// <design>_viewed).
struct RunCase {
  int command;
  std::vector<QString> rows;
  bool asks_to_save;                 // "Save Plate Data?"
  std::vector<QString> boxes;        // before "Now NC Post-Process from main menu"
  std::vector<std::string> written;  // in the program folder
};

class QtShapedRuns : public ::testing::TestWithParam<RunCase>, protected testing::ProgramFolder {
 protected:
  QtShapedRuns() : ProgramFolder("shaped_run_" + std::to_string(GetParam().command)) {}
};

TEST_P(QtShapedRuns, DesignRunsFromItsSheetToTheViewer) {
  const RunCase& c = GetParam();
  ScriptedUser user(host);
  user.menu(c.command).dialog(kFormwizSheet, [&c](DialogWindow& d) {
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      testing::type_into(d, formwiz_row_edit(static_cast<int>(i) + 1), c.rows[i]);
    click(d, kSheetCalculate);
  });
  if (c.asks_to_save) user.dialog(109, [](DialogWindow& q) { click(q, 3); });
  user.choose_file((program_ / "job.par").string());
  std::vector<QString> boxes(c.boxes.size() + 1);
  for (QString& box : boxes) user.warning(box);
  user.when_idle("closing the view panel", [&c] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->findChild<QMenuBar*>() != nullptr)
        screenshot(*w, std::string(c.command == 309 ? "plate" : "elbow") + "_viewed");
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* panel = qobject_cast<DialogWindow*>(w);
          panel && panel->isVisible() && panel->model().number() == 145)
        QTimer::singleShot(0, panel, [panel] { click(*panel, id_ok); });
  });
  user.close_program();
  EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  std::vector<QString> expected = c.boxes;
  expected.push_back("Now NC Post-Process from main menu");
  EXPECT_EQ(boxes, expected);
  for (const std::string& name : c.written) EXPECT_TRUE(fs::exists(program_ / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Designs, QtShapedRuns,
    ::testing::Values(RunCase{309,
                              {"7", "2", "80", "100", "10", "100", "300", "10", "20", "15", "10",
                               "5"},
                              true,
                              {"Continue", "Continue", "Payout files(s) created"},
                              {"job.PAR", "JOB.MND", "JOB.PAY", "JOB.FIB"}},
                      RunCase{310,
                              {"50", "200", "90", "300", "-100", "24", "20", "1", "100", "0.2",
                               "60", "1", "0", "30"},
                              false,
                              // The viewer reads the section mandrel: the far leg's sections
                              // lie beside the winding axis.
                              {"WARNING: Check x axis as it is outside section"},
                              {"job.PAR", "job.MND", "job.PAY", "job.FIB"}}),
    [](const ::testing::TestParamInfo<RunCase>& c) {
      return c.param.command == 309 ? std::string("plate") : std::string("elbow");
    });

const SheetCase kSheets[] = {
    {309,
     "Save Plate Data?",
     {"No. of points on turn radius", "Face advance param. (1 or 2)", "Wind angle (degrees)",
      "Required wind length", "Fibre Band Width", "Plate height", "Plate length", "Plate thickness",
      "Clearance top edges", "Face clearance", "End (overshoot) clearance",
      "Start pos. from plate end"},
     "plate_sheet"},
    {310,
     "Formwiz : Elbow Winding",
     {"Mandrel Radius", "Centre Line Bend Radius", "Bend Angle (Degrees 0-90)",
      "Parallel Length (Both ends)", "Wind Axis Position", "Number of points per rotation",
      "Fibre Band Width", "Clearance method 1,2 or 3", "Machine Clearance Distance",
      "Friction Coefficient e.g.0.2", "Wind Angle (Degrees 40-90)", "Mandrel Direction +1/-1",
      "Band Phase Adjustment (degrees)", "End Dwell (degrees)"},
     "elbow_sheet"},
};

INSTANTIATE_TEST_SUITE_P(Designs, QtShapedSheets, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<SheetCase>& c) {
                           return std::string(c.param.shot);
                         });

}  // namespace
}  // namespace wyndra::platform::qt
