// The javelin and tape edge wound cone sheets in the real program under Qt,
// opened from the Formwiz menu: the rows each design adds, labelled, and the
// rows beyond them hidden. With WYNDRA_SCREENSHOTS set to a folder, the
// sheets are saved there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr int kJavelinMenu = 318;
constexpr int kTapeConeMenu = 319;

// The labels of the rows shown, top to bottom; each shown whole with its
// value box beside it.
std::vector<std::string> row_labels(DialogWindow& d) {
  testing::wait_shown(d);
  std::vector<std::string> labels;
  for (int row = 1; row <= 18; ++row) {
    auto* label = qobject_cast<QLabel*>(d.control_widget(formwiz_row_label(row)));
    auto* edit = qobject_cast<QLineEdit*>(d.control_widget(formwiz_row_edit(row)));
    if (label == nullptr || edit == nullptr || !label->isVisible()) continue;
    EXPECT_TRUE(edit->isVisible()) << row;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
        << label->text().toStdString();
    EXPECT_LE(label->geometry().right(), edit->geometry().left()) << row;
    labels.push_back(label->text().toStdString());
  }
  return labels;
}

class QtEdgeDesigns : public ::testing::Test, protected testing::ProgramFolder {
 protected:
  QtEdgeDesigns() : ProgramFolder("edge_designs_" + testing::current_test_name()) {}
};

TEST_F(QtEdgeDesigns, JavelinSheetShowsItsSixteenValues) {
  ScriptedUser user(host);
  std::vector<std::string> labels;
  user.menu(kJavelinMenu).dialog(kFormwizSheet, [&labels](DialogWindow& d) {
    labels = row_labels(d);
    screenshot(d, "javelin_sheet");
    click(d, kSheetCancel);
  });
  run(user);
  ASSERT_EQ(labels.size(), 16u);
  EXPECT_EQ(labels.front(), "XS: Start x position");
  EXPECT_EQ(labels.back(), "Mu: Friction Coefficient");
}

TEST_F(QtEdgeDesigns, TapeConeSheetShowsItsElevenValues) {
  ScriptedUser user(host);
  std::vector<std::string> labels;
  std::string title;
  user.menu(kTapeConeMenu).dialog(kFormwizSheet, [&](DialogWindow& d) {
    labels = row_labels(d);
    title = d.windowTitle().toStdString();
    screenshot(d, "tape_cone_sheet");
    click(d, kSheetCancel);
  });
  run(user);
  EXPECT_EQ(title, "Tape edge wound cone");
  ASSERT_EQ(labels.size(), 11u);
  EXPECT_EQ(labels.front(), "Start X position");
  EXPECT_EQ(labels.back(), "Rotations before cooling on");
}

}  // namespace
}  // namespace wyndra::platform::qt
