// The material dialogs and the calculator in the real program: chosen from
// the main window's menus, answered in their windows as a user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::ScriptedUser;
using testing::type_into;

constexpr int kSetMaterials = 103;
constexpr int kUsefulCalculations = 507;
constexpr int kTubeStress = 502;
constexpr int kTaperedPole = 503;

// Every label shows its whole caption on the lines its place allows, and
// every control lies inside the window.
void expect_laid_out(DialogWindow& d) {
  const QRect inside = d.rect();
  for (QWidget* w : d.findChildren<QWidget*>()) {
    if (!w->isVisible() || w->parentWidget() == nullptr) continue;
    const QRect where(w->mapTo(&d, QPoint(0, 0)), w->size());
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QPushButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w)) {
      EXPECT_TRUE(inside.contains(where)) << d.windowTitle().toStdString() << ": a control at ("
                                          << where.x() << "," << where.y() << ") lies outside";
    }
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height())
          << d.windowTitle().toStdString() << ": \"" << label->text().toStdString()
          << "\" does not fit";
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
          << button->text().toStdString();
    }
  }
}

QString text_of(DialogWindow& d, int id) {
  auto* edit = qobject_cast<QLineEdit*>(d.control_widget(id));
  return edit ? edit->text() : QString("<no edit %1>").arg(id);
}

QStringList items_of(DialogWindow& d, int id) {
  QStringList items;
  if (auto* combo = qobject_cast<QComboBox*>(d.control_widget(id)))
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

class QtMaterials : public ::testing::Test {
 protected:
  QtMaterials() : saved_cwd_(fs::current_path()) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    program_ = testing::make_program_folder("materials_" + name);
    work_ = fs::temp_directory_path() /
            ("wyndra_qt_materials_work_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    fs::current_path(work_);
  }
  ~QtMaterials() override {
    std::error_code ec;
    fs::current_path(saved_cwd_, ec);
    fs::remove_all(work_, ec);
    fs::remove_all(program_, ec);
  }
  void run(ScriptedUser& user) {
    user.close_program();
    EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
    EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  }

  QtHost host;
  fs::path program_;
  fs::path work_;

 private:
  fs::path saved_cwd_;
};

// "Set Materials" with the database in the program folder: a carbon fibre
// and an epoxy picked from their lists, a wider roving typed in, then the
// winding material's band width for two rovings.
TEST_F(QtMaterials, SetMaterialsFromTheDatabase) {
  std::ofstream(program_ / "wyndra_material_data.csv")
      << "Fibre,Glass,E-glass 2400,2400,2.6,3450000000,72000000000,4.8,4000,17,4.5\r\n"
         "Fibre,Carbon,\"T700S, 12K\",800,1.8,4900000000,230000000000,2.1,12000,7,6.35\r\n"
         "Resin,Polyester,Ortho polyester,-,1.25\r\n"
         "Resin,Epoxy,Epoxy LY556,-,1.15\r\n";
  ScriptedUser user(host);
  QString selection_title, winding_title, carbon_tex, resin_density, band_width, thickness;
  QStringList glass, carbon;
  user.menu(kSetMaterials)
      .dialog(195,
              [&](DialogWindow& d) {
                selection_title = d.windowTitle();
                expect_laid_out(d);
                glass = items_of(d, 1048);
                testing::pick_combo_row(d, 1346, 1);  // Carbon
                carbon = items_of(d, 1048);
                carbon_tex = text_of(d, 1057);
                testing::pick_combo_row(d, 1347, 1);  // Epoxy
                resin_density = text_of(d, 1008);
                type_into(d, 1002, "7");
                click(d, id_ok);
              })
      .dialog(176, [&](DialogWindow& d) {
        winding_title = d.windowTitle();
        expect_laid_out(d);
        EXPECT_EQ(text_of(d, 1358), "T700S, 12K");
        EXPECT_EQ(text_of(d, 1077), "7.000");
        type_into(d, 1347, "2");
        click(d, 1352);
        band_width = text_of(d, 1350);
        thickness = text_of(d, 1351);
        click(d, id_ok);
      });
  run(user);
  EXPECT_EQ(selection_title, "Material Selection");
  EXPECT_EQ(winding_title, "Winding Material");
  EXPECT_EQ(glass, QStringList{"[   1]  E-glass 2400"});
  EXPECT_EQ(carbon, QStringList{"[   2]  T700S, 12K"});
  EXPECT_EQ(carbon_tex, "800");
  EXPECT_EQ(resin_density, "1.15");
  EXPECT_EQ(band_width, "14.00");
  EXPECT_FALSE(thickness.isEmpty());
}

// "Useful Calculations...": the number of bands round a mandrel, an angle
// out of range, and a row calculated by Enter.
TEST_F(QtMaterials, UsefulCalculationsRowByRow) {
  ScriptedUser user(host);
  QString title, bands, wrong, by_enter;
  user.menu(kUsefulCalculations).dialog(159, [&](DialogWindow& d) {
    title = d.windowTitle();
    expect_laid_out(d);
    type_into(d, 1022, "100");
    type_into(d, 1024, "0");
    type_into(d, 1026, "10");
    click(d, 1159);
    bands = text_of(d, 1028);
    auto* result = qobject_cast<QLineEdit*>(d.control_widget(1028));
    EXPECT_TRUE(result && result->isReadOnly() && result->isEnabled());
    type_into(d, 1056, "90.5");
    click(d, 1163);
    wrong = text_of(d, 1058);
    // Enter calculates the row of the field being edited.
    type_into(d, 1031, "1.2");
    type_into(d, 1032, "2.6");
    type_into(d, 1033, "0.7");
    QTest::keyClick(d.control_widget(1033), Qt::Key_Return);
    by_enter = text_of(d, 1034);
    click(d, id_cancel);
  });
  run(user);
  EXPECT_EQ(title, "Useful Calculations...");
  EXPECT_EQ(bands.trimmed(), "31.42");
  EXPECT_EQ(wrong, "ERR");
  EXPECT_EQ(by_enter.trimmed(), "0.5185185");
}

// Saves what the user saw when WYNDRA_SCREENSHOTS names a folder, to look at.
void screenshot(QWidget& window, const std::string& name) {
  if (const char* folder = std::getenv("WYNDRA_SCREENSHOTS")) {
    testing::wait_shown(window);
    window.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
  }
}

// The tube stress dialog in both layouts: every field in sight, the pole's
// own labels, and the tube's report written by its button.
TEST_F(QtMaterials, TubeStressAndPoleDialogs) {
  std::ofstream(program_ / "wyndra_material_data.csv")
      << "Compos,UD_Mate,Glass epoxy UD,38600000000,8270000000,0.26,4140000000,0.45,1800,"
         "1062000000,610000000,31000000,118000000,72000000\r\n";
  // The report opens in an editor that ends at once.
  const testing::ScopedEnvironment editor({{"VISUAL", nullptr}, {"EDITOR", "true"}});
  ScriptedUser user(host);
  QString tube_title, pole_title, modulus, pole_label;
  QStringList composites;
  user.menu(kTubeStress)
      .dialog(202,
              [&](DialogWindow& d) {
                tube_title = d.windowTitle();
                expect_laid_out(d);
                composites = items_of(d, 1346);
                modulus = text_of(d, 1057);
                screenshot(d, "tube_stress_dialog");
                type_into(d, 1058, "1000");
                click(d, 1160);
              })
      .dialog(202, [&](DialogWindow& d) { click(d, id_cancel); })
      .menu(kTaperedPole)
      .dialog(202, [&](DialogWindow& d) {
        pole_title = d.windowTitle();
        expect_laid_out(d);
        pole_label = QString::fromStdString(d.model().at(1012).caption);
        EXPECT_FALSE(d.control_widget(1061)->isVisible());
        EXPECT_TRUE(d.control_widget(1013)->isVisible());
        screenshot(d, "pole_dialog");
        click(d, id_cancel);
      });
  run(user);
  EXPECT_EQ(tube_title, "Wyndra Tube Stress Analysis");
  EXPECT_EQ(pole_title, "Wyndra Pole Design Calculations");
  EXPECT_EQ(composites, QStringList{"[0001] Glass epoxy UD"});
  EXPECT_EQ(modulus, "38600000000");
  EXPECT_EQ(pole_label, "Tip Lateral Force [N]");
  EXPECT_TRUE(fs::exists(work_ / "stress_output.txt"));
}

}  // namespace
}  // namespace wyndra::platform::qt
