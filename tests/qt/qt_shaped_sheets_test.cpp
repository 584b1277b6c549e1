// The flat plate and elbow sheets in the real program under Qt, opened from
// the Formwiz menu: the design's title and rows with their catalogue labels,
// every label whole, the values typed shown. With WYNDRA_SCREENSHOTS set to
// a folder, the sheets are saved there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>

#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::ScriptedUser;

void screenshot(QWidget& window, const std::string& name) {
  const char* folder = std::getenv("WYNDRA_SCREENSHOTS");
  if (folder == nullptr) return;
  testing::settle(100);
  window.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

struct SheetCase {
  int command;
  const char* title;
  std::vector<QString> labels;
  const char* shot;
};

class QtShapedSheets : public ::testing::TestWithParam<SheetCase> {
 protected:
  QtShapedSheets() : saved_cwd_(fs::current_path()) {
    program_ = testing::make_program_folder("shaped_sheet_" + std::to_string(GetParam().command));
  }
  ~QtShapedSheets() override {
    std::error_code ec;
    fs::current_path(saved_cwd_, ec);
    fs::remove_all(program_, ec);
  }

  QtHost host;
  fs::path program_;

 private:
  fs::path saved_cwd_;
};

TEST_P(QtShapedSheets, SheetShowsTheDesignsRowsWhole) {
  const SheetCase& c = GetParam();
  ScriptedUser user(host);
  user.menu(c.command).dialog(kFormwizSheet, [&c](DialogWindow& d) {
    testing::settle(50);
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
