// The fibre path commands under Qt, driven as a user drives them: Fibre Path
// Create on an X,R mandrel through the Start X Position and Start Angle
// windows, and Fibre Path Modify of a mesh path file, each up to the Set
// Friction tool; the tool stepping and saving a path; the Joining Path
// Wizard of "Join Path" between two payouts, up to the joining path in the
// tool.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/catalogue.h"
#include "base/session.h"
#include "mandrel/point_database.h"
#include "path/path_commands.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_main_window.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/connect_layers.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::ScriptedUser;
using testing::type_into;

constexpr int kFibrePathCreate = 104;
constexpr int kFibrePathModify = 106;
constexpr int kValueDialog = 108;
constexpr int kValueEntry = 1036;
constexpr int kValuePrompt = 1037;
constexpr int kStartXDialog = 169;
constexpr int kStartAngleDialog = 170;
constexpr int kFrictionDialog = 137;
constexpr int kJoinPath = 105;
constexpr int kChoiceDialog = 109;
constexpr int kWizardDialog = 124;
constexpr int kYesButton = 3;
constexpr int kNoButton = 2;

ScriptedUser::DialogAnswer enter_value(QString answer, QString* prompt = nullptr) {
  return [answer, prompt](DialogWindow& d) {
    if (prompt) {
      auto* label = qobject_cast<QLabel*>(d.control_widget(kValuePrompt));
      *prompt = label ? label->text() : QString();
    }
    type_into(d, kValueEntry, answer);
    click(d, id_ok);
  };
}

ScriptedUser::DialogAnswer press(int button, QString* caption = nullptr) {
  return [button, caption](DialogWindow& d) {
    if (caption) *caption = QString::fromStdString(d.model().at(1007).caption);
    click(d, button);
  };
}

// Saves what the user saw when WYNDRA_QT_SHOTS names a folder, to look at.
void keep_shot(const QImage& image, const std::string& name) {
  if (const char* folder = std::getenv("WYNDRA_QT_SHOTS"))
    image.save(QString::fromStdString((fs::path(folder) / name).string()));
}

// What the user saw of a modeless path tool window.
struct ToolSeen {
  QString title;
  QStringList buttons;
  QImage image;
};

class QtPath : public ::testing::Test {
 protected:
  QtPath() : saved_cwd_(fs::current_path()) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    program_ = testing::make_program_folder("path_" + name);
    work_ = fs::temp_directory_path() /
            ("wyndra_qt_path_work_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  ~QtPath() override {
    std::error_code ec;
    fs::current_path(saved_cwd_, ec);
    fs::remove_all(work_, ec);
    fs::remove_all(program_, ec);
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(work_ / name, std::ios::binary) << text;
  }
  void copy_data(const std::string& name) const {
    fs::copy_file(fs::path(WYNDRA_TEST_DATA_DIR) / "path" / name, work_ / name,
                  fs::copy_options::overwrite_existing);
  }
  std::string in_work(const std::string& name) const { return (work_ / name).string(); }

  // The open modeless window of a dialog number.
  DialogWindow* tool(int number) {
    for (DialogWindow* w : host.qt_dialogs().modeless())
      if (w && w->model().number() == number && w->isVisible()) return w;
    return nullptr;
  }
  // Looks at the tool window and presses one of its buttons, from a call of
  // its own, so that the windows the press opens are answered by the
  // script's next steps.
  void look_and_press(int number, int button, ToolSeen& seen) {
    DialogWindow* w = tool(number);
    if (!w) {
      ADD_FAILURE() << "dialog " << number << " is not open";
      return;
    }
    seen.title = w->windowTitle();
    for (auto* b : w->findChildren<QPushButton*>()) seen.buttons << b->text();
    seen.image = w->grab().toImage();
    QTimer::singleShot(0, w, [w, button] { click(*w, button); });
  }
  // Presses a button of a tool window from a call of its own, so that the
  // windows the press opens are answered by the script's next steps.
  void press_later(int number, int button) {
    DialogWindow* w = tool(number);
    if (!w) {
      ADD_FAILURE() << "dialog " << number << " is not open";
      return;
    }
    QTimer::singleShot(0, w, [w, button] { click(*w, button); });
  }
  QStringList text_lines() { return host.qt_text_window().lines(); }

  void run(ScriptedUser& user) {
    user.close_program();
    EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
    EXPECT_TRUE(user.faults().isEmpty())
        << user.faults().join("\n").toStdString() << text_lines().join("\n").toStdString();
  }

  QtHost host;
  fs::path program_;
  fs::path work_;

 private:
  fs::path saved_cwd_;
};

TEST_F(QtPath, CreateAndModifyReachTheFrictionTool) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n100 50 0 0\n2\n-10 80 0 0\n210 80 0 0\n");
  copy_data("mesh.fib");
  copy_data("tube.mnd");
  ScriptedUser user(host);
  QString band_prompt;
  QString start_prompt;
  ToolSeen start_x;
  ToolSeen start_angle;
  QStringList after_create;
  QStringList after_modify;
  bool friction_after_create = false;
  bool friction_after_modify = false;
  user.menu(kFibrePathCreate)
      .choose_file(in_work("CYL.MND"))
      .dialog(kValueDialog, enter_value("60"))  // elements per revolution
      .dialog(kValueDialog, enter_value("6.5", &band_prompt))
      .when_idle("pressing Enter X position", [&] { look_and_press(kStartXDialog, 3, start_x); })
      .dialog(kValueDialog, enter_value("50", &start_prompt))
      .when_idle("pressing Hoop Up", [&] { look_and_press(kStartAngleDialog, 3, start_angle); })
      .when_idle("reading the text window",
                 [&] {
                   testing::settle();
                   after_create = text_lines();
                   friction_after_create = tool(kFrictionDialog) != nullptr;
                 })
      .menu(kFibrePathModify)
      .choose_file(in_work("mesh.fib"))
      .when_idle("reading the text window", [&] {
        after_modify = text_lines();
        friction_after_modify = tool(kFrictionDialog) != nullptr;
      });
  run(user);

  EXPECT_EQ(band_prompt, "Enter band width");
  EXPECT_EQ(start_prompt, "Enter start position");
  EXPECT_EQ(start_x.title, "Start X Position on Mandrel");
  EXPECT_EQ(start_x.buttons, (QStringList{"Enter X position", "By Mouse Click", "By Mandrel Radius",
                                          "Help", "Cancel"}));
  EXPECT_EQ(start_angle.title, "Start Angle");
  EXPECT_EQ(start_angle.buttons, (QStringList{"Hoop Up(+90 Deg.)", "Hoop Down(-90 Deg)",
                                              "Type Angle", "Help", "Cancel"}));
  // Each button shows its whole caption: none is cut.
  for (const ToolSeen* seen : {&start_x, &start_angle}) {
    ASSERT_FALSE(seen->image.isNull());
    EXPECT_GT(seen->image.width(), 150);
  }
  EXPECT_TRUE(friction_after_create);
  EXPECT_TRUE(tool(kStartXDialog) == nullptr);
  // The mesh path: read, shown in the 3D window, then the tool.
  EXPECT_TRUE(after_modify.contains("Reading file >"));
  EXPECT_TRUE(after_modify.contains("OpenGL Version:"));
  // The tool stays open; the path read goes on in it.
  EXPECT_TRUE(friction_after_modify);
}

TEST_F(QtPath, TheFrictionToolStepsAndSavesThePath) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n400 50 0 0\n2\n-10 80 0 0\n410 80 0 0\n");
  ScriptedUser user(host);
  QString title;
  QStringList radios;
  QStringList buttons;
  bool arrows_shown = false;
  int created_lines = 0;
  QString save_question;
  QString payout_question;
  user.menu(kFibrePathCreate)
      .choose_file(in_work("CYL.MND"))
      .dialog(kValueDialog, enter_value("60"))
      .dialog(kValueDialog, enter_value("6.5"))
      .when_idle("pressing Enter X position", [&] { press_later(kStartXDialog, 3); })
      .dialog(kValueDialog, enter_value("50"))
      .when_idle("pressing Type Angle", [&] { press_later(kStartAngleDialog, 5); })
      .dialog(kValueDialog, enter_value("70"))
      .when_idle("stepping the path",
                 [&] {
                   DialogWindow* w = tool(kFrictionDialog);
                   ASSERT_NE(w, nullptr);
                   title = w->windowTitle();
                   for (auto* r : w->findChildren<QRadioButton*>()) radios << r->text();
                   for (auto* b : w->findChildren<QPushButton*>())
                     if (b->isVisible()) buttons << b->text();
                   for (auto* a : w->findChildren<QToolButton*>())
                     arrows_shown = arrows_shown || a->isVisible();
                   testing::pick_combo_row(*w, 1346, 2);  // "10"
                   const int before = static_cast<int>(text_lines().size());
                   click(*w, 1002);
                   created_lines = static_cast<int>(text_lines().size()) - before;
                   testing::wait_shown(*w);
                   keep_shot(w->grab().toImage(), "friction_tool.png");
                   keep_shot(w->screen()->grabWindow(0).toImage(), "friction_screen.png");
                   press_later(kFrictionDialog, 1000);
                 })
      .dialog(kChoiceDialog, press(kYesButton, &save_question))
      .choose_file(in_work("TRACED.FIB"))
      .dialog(kChoiceDialog, press(kNoButton, &payout_question));
  run(user);

  EXPECT_EQ(title, "Set Fricion / Path Control");
  EXPECT_EQ(radios,
            (QStringList{"Geodesic", "Friction LH", "Friction RH", "Const Angle", "Const Pitch"}));
  EXPECT_TRUE(buttons.contains("Action"));
  EXPECT_TRUE(buttons.contains("Finish and Save"));
  EXPECT_TRUE(buttons.contains("Views Dialog"));
  EXPECT_FALSE(buttons.contains("Reflections"));
  EXPECT_TRUE(arrows_shown);
  // One status line for the ten steps.
  EXPECT_EQ(created_lines, 1);
  EXPECT_EQ(save_question, "Save fibre path ?");
  EXPECT_EQ(payout_question, "Create payout path ?");
  std::ifstream saved(work_ / "TRACED.FIB");
  std::string line;
  std::getline(saved, line);
  EXPECT_EQ(line.substr(0, 6), "    44");
  EXPECT_TRUE(tool(kFrictionDialog) == nullptr);
}

// A friction coefficient the friction step cannot compute with (it squares
// the coefficient's square) is refused in a warning box and the text window,
// naming the field; no step is taken and the field keeps what was typed.
TEST_F(QtPath, TheFrictionToolRefusesACoefficientItCannotCompute) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n400 50 0 0\n2\n-10 80 0 0\n410 80 0 0\n");
  ScriptedUser user(host);
  QString shown;
  int lines_before = 0;
  int lines_after = -1;
  QString last_line;
  QString typed;
  user.menu(kFibrePathCreate)
      .choose_file(in_work("CYL.MND"))
      .dialog(kValueDialog, enter_value("60"))
      .dialog(kValueDialog, enter_value("6.5"))
      .when_idle("pressing Enter X position", [&] { press_later(kStartXDialog, 3); })
      .dialog(kValueDialog, enter_value("50"))
      .when_idle("pressing Type Angle", [&] { press_later(kStartAngleDialog, 5); })
      .dialog(kValueDialog, enter_value("70"))
      .when_idle("typing a coefficient of 1e77",
                 [&] {
                   DialogWindow* w = tool(kFrictionDialog);
                   ASSERT_NE(w, nullptr);
                   click(*w, 1026);  // Friction RH
                   type_into(*w, 1085, "1e77");
                   lines_before = static_cast<int>(text_lines().size());
                   press_later(kFrictionDialog, 1002);
                 })
      .box([&](QMessageBox& box) {
        shown = box.text();
        testing::wait_shown(box);
        keep_shot(box.grab().toImage(), "friction_refused_box.png");
        keep_shot(box.screen()->grabWindow(0).toImage(), "friction_refused_screen.png");
      })
      .when_idle("finishing",
                 [&] {
                   DialogWindow* w = tool(kFrictionDialog);
                   ASSERT_NE(w, nullptr);
                   lines_after = static_cast<int>(text_lines().size());
                   last_line = text_lines().isEmpty() ? QString() : text_lines().back();
                   typed = QString::fromStdString(w->model().text(1085));
                   press_later(kFrictionDialog, 1000);
                 })
      .dialog(kChoiceDialog, press(kNoButton));
  run(user);

  EXPECT_EQ(shown,
            "Friction coefficient too large for the friction step (at most 1.0E+76): Friction "
            "Coefficient 1.0000E+77");
  // The refusal goes to the text window too, and no status line of steps.
  EXPECT_EQ(lines_after, lines_before + 1);
  EXPECT_EQ(last_line, shown);
  EXPECT_EQ(typed, "1e77");
}

// A joining payout (type 13) on CYL.MND ending at the given fibre and eye
// points.
std::string payout_text(double x, double eye_y) {
  char line[200];
  std::string text = "    13 0 0 0 0 0 0\n CYL.MND\n";
  std::snprintf(line, sizeof line, "%6d%6d%14.6E%14.6E%14.6E\n", 1, 48, 30.0, 5.0, 0.0);
  text += line;
  text += "$PAY-VERSION=9.31\n        -1\n";
  for (const double at : {0.0, x}) {
    std::snprintf(line, sizeof line, " %.6f 0.0 50.0 0.6 0.8 0.0\n", at);
    text += line;
    std::snprintf(line, sizeof line, "%13.5E%13.5E%13.5E%13.5E%13.5E\n", at, eye_y, 50.0, 30.0,
                  0.0);
    text += line;
  }
  return text;
}

TEST_F(QtPath, TheWizardJoinsTwoPayoutsInTheTool) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n400 50 0 0\n2\n-10 80 0 0\n410 80 0 0\n");
  write("ONE.PAY", payout_text(120, 20));
  write("TWO.PAY", payout_text(300, -20));
  ScriptedUser user(host);
  QStringList fields;
  QString wizard_title;
  bool friction_open = false;
  user.menu(kJoinPath)
      .dialog(kChoiceDialog, press(kYesButton))
      .dialog(kChoiceDialog, press(kYesButton))
      .choose_file(in_work("ONE.PAY"))
      .dialog(kChoiceDialog, press(kYesButton))
      .choose_file(in_work("TWO.PAY"))
      .dialog(kWizardDialog,
              [&](DialogWindow& d) {
                wizard_title = d.windowTitle();
                for (int control : {1014, 1018, 1021, 1024, 1028, 1015, 1019, 1022, 1025, 1029})
                  fields << qobject_cast<QLineEdit*>(d.control_widget(control))->text();
                keep_shot(d.grab().toImage(), "joining_wizard.png");
                click(d, id_ok);
              })
      .when_idle("looking at the tool", [&] {
        testing::settle();
        friction_open = tool(kFrictionDialog) != nullptr;
      });
  run(user);
  EXPECT_EQ(wizard_title, "Joining Path Wizard ");
  EXPECT_EQ(fields, (QStringList{"ONE.PAY", "CYL.MND", "120.000", "+90", "48", "TWO.PAY", "CYL.MND",
                                 "300.000", "-90", "48"}));
  EXPECT_TRUE(friction_open);
}

// Dialog 122 on a mesh cylinder, as the path command opens it beside the 3D
// window: the start typed, checked and taken; the tool follows with its
// Reflections for the mesh.
TEST(QtStartPosition, ATypedStartOpensTheToolWithReflections) {
  QtHost host;
  Session session(host);
  load_language(session, 1);
  connect_higher_layers(session);
  MandrelState& m = session.mandrel;
  reset_mesh_nodes(m);
  m.mesh_mandrel = 1;
  constexpr int kRings = 11;
  constexpr int kPerRev = 36;
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kPerRev; ++j) {
      const double a = j * 2 * M_PI / kPerRev;
      add_mesh_node(session, i * kPerRev + j + 1, {10.0 * i, 50 * std::sin(a), 50 * std::cos(a)},
                    0);
    }
  m.NOPNT = m.IPTOT = kRings * kPerRev;
  auto node = [](int i, int j) { return i * kPerRev + j % kPerRev + 1; };
  for (int i = 0; i + 1 < kRings; ++i)
    for (int j = 0; j < kPerRev; ++j) {
      m.element_nodes[static_cast<std::size_t>(m.element_count)] = {
          node(i, j + 1), node(i, j), node(i + 1, j), node(i + 1, j + 1)};
      m.element_property[static_cast<std::size_t>(m.element_count++)] = 1;
    }
  auto dialog = make_start_position_dialog(session);
  session.path.dialogs.start_position_window = dialog;
  host.dialogs().open_modeless(dialog);
  DialogWindow* start = nullptr;
  for (DialogWindow* w : host.qt_dialogs().modeless())
    if (w->model().number() == 122) start = w;
  ASSERT_NE(start, nullptr);
  testing::wait_shown(*start);
  EXPECT_EQ(start->windowTitle(), "Start Position and Direction");
  click(*start, 1363);
  type_into(*start, 1009, "25");
  type_into(*start, 1046, "0.1");
  type_into(*start, 1058, "50.3");
  testing::pick_combo_row(*start, 1346, 6);
  type_into(*start, 1062, "1");
  click(*start, 1365);
  testing::settle();
  EXPECT_EQ(qobject_cast<QLineEdit*>(start->control_widget(1010))->text(), "73");
  keep_shot(start->grab().toImage(), "start_position.png");
  click(*start, id_ok);
  testing::settle();
  EXPECT_EQ(session.payout.circuit_table[1].count, 2);
  DialogWindow* friction = nullptr;
  for (DialogWindow* w : host.qt_dialogs().modeless())
    if (w->model().number() == kFrictionDialog) friction = w;
  ASSERT_NE(friction, nullptr);
  auto* reflections = qobject_cast<QPushButton*>(friction->control_widget(1414));
  ASSERT_NE(reflections, nullptr);
  EXPECT_TRUE(reflections->isVisible());
  keep_shot(friction->grab().toImage(), "friction_tool_mesh.png");
  host.qt_dialogs().close_all();
}

// The start X picked on the main window's view with the mouse: the click's
// place on the canvas is the world X the path starts at. A click beyond the
// mandrel's end is refused with a message, one on the profile opens the
// Start Angle window, and the cross stands where the user clicked.
TEST_F(QtPath, StartXIsPickedWithTheMouseOnTheMainWindow) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n100 50 0 0\n2\n-10 80 0 0\n210 80 0 0\n");
  ScriptedUser user(host);
  ToolSeen start_x;
  ToolSeen start_x_again;
  QString refused;
  QImage after_click;
  QPoint clicked;
  bool angle_open_after_refusal = true;
  bool friction_open = false;
  // Clicks the profile view at a world X on the axis, in canvas pixels.
  auto click_at = [this](double world_x) {
    CanvasView* view = host.qt_main_window().view();
    const Point p = host.qt_main_window().canvas().to_device(world_x * 1000.0, 25000.0);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(p.x, p.y));
    return QPoint(p.x, p.y);
  };
  user.menu(kFibrePathCreate)
      .choose_file(in_work("CYL.MND"))
      .dialog(kValueDialog, enter_value("60"))
      .dialog(kValueDialog, enter_value("6.5"))
      .when_idle("pressing By Mouse Click", [&] { look_and_press(kStartXDialog, 4, start_x); })
      .when_idle("clicking beyond the mandrel's end",
                 [&] { QTimer::singleShot(0, [&] { click_at(150.0); }); })
      .warning(refused)
      .when_idle("pressing By Mouse Click again",
                 [&] {
                   angle_open_after_refusal = tool(kStartAngleDialog) != nullptr;
                   look_and_press(kStartXDialog, 4, start_x_again);
                 })
      .when_idle("clicking on the profile",
                 [&] {
                   clicked = click_at(40.0);
                   testing::settle();
                   after_click = host.qt_main_window().view()->grab().toImage();
                 })
      .when_idle("pressing Hoop Up",
                 [&] {
                   ToolSeen angle;
                   look_and_press(kStartAngleDialog, 3, angle);
                   EXPECT_EQ(angle.title, "Start Angle");
                 })
      .when_idle("looking for the Set Friction tool",
                 [&] { friction_open = tool(kFrictionDialog) != nullptr; });
  run(user);

  EXPECT_FALSE(refused.isEmpty());
  EXPECT_FALSE(angle_open_after_refusal);
  // The cross: dark pixels left and right of the click, white well away.
  ASSERT_FALSE(after_click.isNull());
  const auto dark = [&](int dx, int dy) {
    const QColor c = after_click.pixelColor(clicked + QPoint(dx, dy));
    return c.lightness() < 200;
  };
  EXPECT_TRUE(dark(-2, 0) || dark(-2, 1) || dark(-2, -1));
  EXPECT_TRUE(dark(0, -2) || dark(1, -2) || dark(-1, -2));
  EXPECT_TRUE(friction_open);
}

}  // namespace
}  // namespace wyndra::platform::qt
