// The payout views in the real program: "View Multiple Pay Paths (Beta)"
// and "View Payout Path" from the menu bar, the 2D winding animation in the
// main window under the view panel, and the 2D mesh view of a new fibre
// path. A hook on the main window's paint fails the test if any window opens
// while it paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdio>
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

constexpr int kViewPayout = 108;
constexpr int kViewList = 109;
constexpr int kFibrePathCreate = 104;
constexpr int kChoice = 109;
constexpr int kYes = 3;
constexpr int kValueDialog = 108;
constexpr int kValueEntry = 1036;
constexpr int kViewPanel = 145;
constexpr int kAdvancedGraphics = 1345;
constexpr int kStartXDialog = 169;
constexpr int kStartAngleDialog = 170;

// Counts the windows that open while the main window's client area paints.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QtHost& host) : host_(host) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    QWidget* view = host_.qt_main_window().view();
    if (view && object == view && event->type() == QEvent::Paint && !painting_) {
      painting_ = true;
      ++paints;
      const bool handled = static_cast<QObject*>(view)->event(event);
      painting_ = false;
      return handled;
    }
    if (painting_ && event->type() == QEvent::Show && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow())
      opened_during_paint << QString(object->metaObject()->className());
    return false;
  }
  int paints = 0;
  QStringList opened_during_paint;

 private:
  QtHost& host_;
  bool painting_ = false;
};

int pixels_of(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

class QtViews : public ::testing::Test {
 protected:
  QtViews() : saved_cwd_(fs::current_path()) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    program_ = testing::make_program_folder("views_" + name);
    work_ = fs::temp_directory_path() /
            ("wyndra_qt_views_work_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  ~QtViews() override {
    std::error_code ec;
    fs::current_path(saved_cwd_, ec);
    fs::remove_all(work_, ec);
    fs::remove_all(program_, ec);
  }
  std::string in_work(const std::string& name) const { return (work_ / name).string(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream out(work_ / name, std::ios::binary);
    out << text;
  }
  // A payout of the type: a helix of records on the cylinder of radius 50,
  // eyes 15 further out.
  void write_payout(const std::string& name, int type, double x0, int records) {
    std::string text;
    char line[300];
    std::snprintf(line, sizeof line, "%6d 0 0 0 0 0 0\n CYL.MND\n%6d%6d%14.6E%14.6E%14.6E\n", type,
                  1, 24, 15.0, 10.0, 0.0);
    text += line;
    text += "$PAY-VERSION=9.31\n" + std::to_string(records) + "\n";
    for (int i = 0; i < records; ++i) {
      const double a = 0.25 * i;
      const double x = x0 + 6.0 * i;
      std::snprintf(line, sizeof line,
                    "%13.5E%13.5E%13.5E%11.7f%11.7f%11.7f%11.7f%11.7f%11.7f\n%13.5E%13.5E%13.5E%13."
                    "5E%13.5E\n",
                    x, 50 * std::sin(a), 50 * std::cos(a), 0.0, std::sin(a), std::cos(a), 0.0,
                    std::sin(a), std::cos(a), x, 65 * std::sin(a), 65 * std::cos(a), 15.0, 6.0);
      text += line;
    }
    write(name, text);
  }
  DialogWindow* tool(int number) {
    for (DialogWindow* w : host.qt_dialogs().modeless())
      if (w && w->model().number() == number && w->isVisible()) return w;
    return nullptr;
  }
  // Presses a button of a modeless window from a call of its own.
  void press(int number, int button) {
    DialogWindow* w = tool(number);
    if (!w) {
      ADD_FAILURE() << "dialog " << number << " is not open";
      return;
    }
    QTimer::singleShot(0, w, [w, button] { click(*w, button); });
  }
  // Saves an image in the work folder, and where WYNDRA_KEEP_SCREENSHOTS
  // names a folder, there too.
  void keep(const QImage& image, const std::string& png) {
    image.save(QString::fromStdString(in_work(png)));
    if (const char* folder = std::getenv("WYNDRA_KEEP_SCREENSHOTS"))
      image.save(QString::fromStdString((fs::path(folder) / png).string()));
  }
  QImage look(const std::string& png) {
    testing::wait_shown(*host.qt_main_window().view());
    QImage image = host.qt_main_window().view()->grab().toImage();
    keep(image, png);
    return image;
  }

  QtHost host;
  fs::path program_;
  fs::path work_;

 private:
  fs::path saved_cwd_;
};

TEST_F(QtViews, ViewCommandsDrawTheWindingUnderTheViewPanel) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n300 50 0 0\n2\n-10 80 0 0\n310 80 0 0\n");
  write_payout("P1.PAY", 46, 20, 12);
  write_payout("P2.PAY", 46, 110, 12);
  write_payout("P3.PAY", 46, 200, 12);
  write_payout("ONE.PAY", 15, 20, 30);
  write("LIST.CTL", "3\n1\nP1.PAY\n1\nP2.PAY\n1\nP3.PAY\n");
  PaintWatch watch(host);
  qApp->installEventFilter(&watch);
  ScriptedUser user(host);
  QImage list_view, single_view, panel_image;
  QStringList panel_buttons;
  bool panel_with_list = false, panel_after_exit = true;
  const auto yes = [](DialogWindow& d) { click(d, kYes); };
  user.menu(kViewList)
      .choose_file(in_work("LIST.CTL"))
      .dialog(kChoice, yes)  // "Continue" after the first file
      .dialog(kChoice, yes)  // and after the second
      .when_idle("looking at the list",
                 [&] {
                   list_view = look("views_list.png");
                   panel_with_list = tool(kViewPanel) != nullptr;
                   if (panel_with_list) {
                     panel_image = tool(kViewPanel)->grab().toImage();
                     keep(panel_image, "views_panel.png");
                     for (auto* b : tool(kViewPanel)->findChildren<QPushButton*>())
                       panel_buttons << b->text();
                   }
                   press(kViewPanel, 1);
                 })
      .when_idle("after the panel's Exit",
                 [&] {
                   testing::wait_until([&] { return tool(kViewPanel) == nullptr; });
                   panel_after_exit = tool(kViewPanel) != nullptr;
                 })
      .menu(kViewPayout)
      .choose_file(in_work("ONE.PAY"))
      .when_idle("looking at the payout",
                 [&] {
                   single_view = look("views_single.png");
                   press(kViewPanel, 1);
                 })
      .close_program();
  EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
  qApp->removeEventFilter(&watch);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  EXPECT_GT(watch.paints, 0);
  EXPECT_TRUE(watch.opened_during_paint.isEmpty())
      << watch.opened_during_paint.join(", ").toStdString();

  EXPECT_TRUE(panel_with_list);
  EXPECT_FALSE(panel_after_exit);
  EXPECT_EQ(panel_buttons,
            (QStringList{"Zoom Window", "Zoom All", "Zoom Factor", "Pan View", "ID Nodes", "+", "-",
                         "Draw", "Nastran ", "Advanced (OGL) Graphics", "Help", "Exit"}));
  // The three files' bands in their colours, over the red mandrel.
  ASSERT_FALSE(list_view.isNull());
  EXPECT_GT(pixels_of(list_view, QColor(0, 128, 0)), 50);
  EXPECT_GT(pixels_of(list_view, QColor(128, 128, 0)), 50);
  EXPECT_GT(pixels_of(list_view, QColor(0, 0, 128)), 50);
  EXPECT_GT(pixels_of(list_view, QColor(255, 0, 0)), 100);
  // One payout: fibre to eye lines in magenta, the eye markers in blue.
  ASSERT_FALSE(single_view.isNull());
  EXPECT_GT(pixels_of(single_view, QColor(255, 0, 255)), 50);
  EXPECT_GT(pixels_of(single_view, QColor(0, 0, 255)), 30);
  EXPECT_EQ(pixels_of(single_view, QColor(0, 128, 0)), 0);
}

// The view panel's "Advanced (OGL) Graphics" shows the payout on show in the
// 3D window without a file chooser; once the user closes the 3D window the
// main window shows the winding again, not a blank.
TEST_F(QtViews, AdvancedGraphicsShowsThePayoutOnShowAndClosingItBringsTheViewBack) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n300 50 0 0\n2\n-10 80 0 0\n310 80 0 0\n");
  write_payout("ONE.PAY", 15, 20, 30);
  ScriptedUser user(host);
  QImage before, after;
  bool shown_in_3d = false;
  // The 3D window opens from the panel's own call, after the mandrel's mesh
  // is made: watched from the event loop, closed by the user once shown,
  // and the main window looked at once it has gone.
  QTimer watch;
  const auto end_program = [&] {
    watch.stop();
    if (QWidget* view = host.qt_main_window().view()) view->window()->close();
  };
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* view = host.qt_gl_window().widget();
    if (!shown_in_3d) {
      if (!view || !view->isVisible()) return;
      shown_in_3d = true;
      testing::wait_until([&] { return host.qt_gl_window().frame_shown() > 0; });
      view->close();
    } else if (!view) {
      after = look("advanced_after.png");
      end_program();
    }
  });
  user.menu(kViewPayout).choose_file(in_work("ONE.PAY")).when_idle("looking at the payout", [&] {
    before = look("advanced_before.png");
    press(kViewPanel, kAdvancedGraphics);
    watch.start(50);
    QTimer::singleShot(20000, &watch, end_program);  // the 3D window never came
  });
  EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  EXPECT_TRUE(shown_in_3d);
  // Fibre to eye lines in magenta and the blue eye markers, before and after.
  ASSERT_FALSE(before.isNull());
  ASSERT_FALSE(after.isNull());
  EXPECT_GT(pixels_of(before, QColor(255, 0, 255)), 50);
  EXPECT_GT(pixels_of(after, QColor(255, 0, 255)), 50);
  EXPECT_GT(pixels_of(after, QColor(0, 0, 255)), 30);
}

TEST_F(QtViews, NewFibrePathIsDrawnInTheMeshView) {
  write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n100 50 0 0\n2\n-10 80 0 0\n210 80 0 0\n");
  PaintWatch watch(host);
  qApp->installEventFilter(&watch);
  ScriptedUser user(host);
  QImage mesh_view;
  const auto value = [](const char* typed) {
    return [typed](DialogWindow& d) {
      type_into(d, kValueEntry, typed);
      click(d, id_ok);
    };
  };
  user.menu(kFibrePathCreate)
      .choose_file(in_work("CYL.MND"))
      .dialog(kValueDialog, value("24"))
      .dialog(kValueDialog, value("6.5"))
      .when_idle("pressing Enter X position", [&] { press(kStartXDialog, 3); })
      .dialog(kValueDialog, value("50"))
      .when_idle("pressing Hoop Up", [&] { press(kStartAngleDialog, 3); })
      .when_idle("looking at the mesh view", [&] { mesh_view = look("views_mesh.png"); })
      .close_program();
  EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
  qApp->removeEventFilter(&watch);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  EXPECT_TRUE(watch.opened_during_paint.isEmpty())
      << watch.opened_during_paint.join(", ").toStdString();
  // The element outlines of the generated mesh in red.
  ASSERT_FALSE(mesh_view.isNull());
  EXPECT_GT(pixels_of(mesh_view, QColor(255, 0, 0)), 500);
}

}  // namespace
}  // namespace wyndra::platform::qt
