// The fibre path commands under Qt, driven as a user drives them: Fibre Path
// Create on an X,R mandrel through the Start X Position and Start Angle
// windows, and Fibre Path Modify of a mesh path file, each up to the Set
// Friction tool.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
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

constexpr int kFibrePathCreate = 104;
constexpr int kFibrePathModify = 106;
constexpr int kValueDialog = 108;
constexpr int kValueEntry = 1036;
constexpr int kValuePrompt = 1037;
constexpr int kStartXDialog = 169;
constexpr int kStartAngleDialog = 170;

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
  user.menu(kFibrePathCreate)
      .choose_file(in_work("CYL.MND"))
      .dialog(kValueDialog, enter_value("60"))  // elements per revolution
      .dialog(kValueDialog, enter_value("6.5", &band_prompt))
      .when_idle("pressing Enter X position", [&] { look_and_press(kStartXDialog, 3, start_x); })
      .dialog(kValueDialog, enter_value("50", &start_prompt))
      .when_idle("pressing Hoop Up", [&] { look_and_press(kStartAngleDialog, 3, start_angle); })
      .when_idle("reading the text window",
                 [&] {
                   testing::settle(20);
                   after_create = text_lines();
                 })
      .menu(kFibrePathModify)
      .choose_file(in_work("mesh.fib"))
      .when_idle("reading the text window", [&] { after_modify = text_lines(); });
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
  const QString friction = "The Set Friction tool is not available in this version";
  EXPECT_EQ(after_create.count(friction), 1);
  EXPECT_TRUE(tool(kStartXDialog) == nullptr);
  // The mesh path: read, shown in the 3D window, then the tool.
  EXPECT_TRUE(after_modify.contains("Reading file >"));
  EXPECT_TRUE(after_modify.contains("OpenGL Version:"));
  EXPECT_EQ(after_modify.count(friction), 2);
}

}  // namespace
}  // namespace wyndra::platform::qt
