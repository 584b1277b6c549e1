#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/live_heap.h"
#include "base/session.h"
#include "graphics/gl/frame_capture.h"
#include "graphics/gl/gl_window.h"
#include "graphics/tools3d/options_dialog.h"
#include "platform/qt/qt_host.h"
#include "qt_cylinder_scene.h"
#include "qt_test_support.h"
#include "shell/connect_layers.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

using testing::settle;
using testing::wait_until;

// A payout over a cylinder shown in the real 3D window: a QOpenGLWidget
// with Mesa under Xvfb.
class QtGlScene : public ::testing::Test {
 protected:
  QtGlScene() : folder_(testing::make_program_folder("gl_scene")) {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    startup_init(session);
    connect_higher_layers(session);
    session.program.program_folder = folder_.string();
    session.program.log_path = (folder_ / "wyndra.log").string();
    session.program.log.open(session.program.log_path);
    testing::load_cylinder_scene(session, folder_);
  }
  // The 3D window's options dialog, none while it is not open.
  DialogWindow* options_dialog() {
    for (DialogWindow* w : host.qt_dialogs().modeless())
      if (w->model().number() == kGraphicsOptionsDialog) return w;
    return nullptr;
  }
  ~QtGlScene() override {
    host.gl_window().close();
    settle();
    session.program.log.close();
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { testing::keep_pictures_of_a_failure(folder_); }
  // RGB at (x, y from the top) of the frame read last.
  void read_frame() { EXPECT_TRUE(host.gl_window().read_pixels(rgba, size)); }
  std::array<int, 3> pixel(int x, int y) {
    const std::size_t at =
        (static_cast<std::size_t>(size.height - 1 - y) * static_cast<std::size_t>(size.width) +
         static_cast<std::size_t>(x)) *
        4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
  }
  std::array<int, 2> projected(const Vec3& p) {
    EXPECT_TRUE(host.gl_window().make_current());
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x = 0, y = 0, z = 0;
    gluProject(p[0], p[1], p[2], model, projection, viewport, &x, &y, &z);
    return {static_cast<int>(std::lround(x - 0.5)),
            viewport[3] - 1 - static_cast<int>(std::lround(y - 0.5))};
  }
  // Waits until the screen shows the frame the 3D window paints next: the
  // one a command that built the scene has posted.
  void wait_posted_frame_shown(int ms = 60000) {
    const long long next = host.qt_gl_window().frames_painted() + 1;
    EXPECT_TRUE(wait_until([&] { return host.qt_gl_window().frame_shown() >= next; }, ms))
        << "the 3D window does not show the frame posted";
  }
  std::string log_text() const {
    std::ifstream in(session.program.log_path);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path folder_;
  std::filesystem::path saved_;
  std::vector<std::uint8_t> rgba;
  Size size;
  QtHost host;
  Session session{host};
};

TEST_F(QtGlScene, ShowsThePayoutWithItsCaptionCapturesAFrameAndClosesOnQ) {
  advanced_graphics_build(session, 4);
  ASSERT_TRUE(gl_window_open(session));
  wait_posted_frame_shown();
  GlView* view = host.qt_gl_window().widget();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->windowTitle(), "Wyndra Advanced Graphic Window - key H for Help");
  EXPECT_EQ(host.gl_window().size(), (Size{900, 700}));
  GLint depth_bits = 0;
  ASSERT_TRUE(host.gl_window().make_current());
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  EXPECT_GE(depth_bits, 24);

  // White background, the blue caption in the font's glyphs at the foot,
  // the red mandrel.
  read_frame();
  EXPECT_EQ(pixel(450, 40), (std::array<int, 3>{255, 255, 255}));
  int caption = 0;
  for (int y = 700 - 40; y < 700 - 2; ++y)
    for (int x = 0; x < 700; ++x) {
      const auto c = pixel(x, y);
      caption += c[2] > 150 && c[0] < 100 && c[1] < 100;
    }
  EXPECT_GT(caption, 400);
  const auto m = projected({50, -25, 43.30127});
  const auto red = pixel(m[0], m[1]);
  EXPECT_GT(red[0], 2 * red[1]);
  EXPECT_GT(red[0], 2 * red[2]);
  view->grabFramebuffer().save(QString::fromStdString((folder_ / "gl_scene.png").string()));

  // "Capture Win" while stopped: one frame, img000001.bmp, which an
  // independent reader decodes to the frame in the window.
  auto& frame = session.graphics.gl3d.frame;
  frame.frame_capture_on = capture_buffer_alloc(session, 1);
  gl_post_paint(session);
  EXPECT_TRUE(wait_until([&] { return frame.frame_capture_on == 0; })) << "no frame captured";
  read_frame();
  const QImage bmp(QString::fromStdString((folder_ / "img000001.bmp").string()));
  ASSERT_FALSE(bmp.isNull());
  EXPECT_EQ(bmp.size(), QSize(900, 700));
  for (const auto& [x, y] : {std::pair{450, 40}, std::pair{m[0], m[1]}, std::pair{20, 690}}) {
    const auto c = pixel(x, y);
    const QColor b = bmp.pixelColor(x, y);
    EXPECT_EQ((std::array<int, 3>{b.red(), b.green(), b.blue()}), c) << x << "," << y;
  }
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();

  // Q typed into the window closes it.
  view->activateWindow();
  QTest::keyClick(view, Qt::Key_Q);
  EXPECT_TRUE(wait_until([&] { return !gl_window_open(session); })) << "the 3D window stays open";
  EXPECT_EQ(host.qt_gl_window().widget(), nullptr);
}

TEST_F(QtGlScene, PlaysOnTheHostTimerAndPausesOnP) {
  advanced_graphics_build(session, 4);
  wait_posted_frame_shown();
  auto& p = session.graphics.gl3d.playback;
  p.playback_first = 2;
  p.playback_last = 16;
  p.playback_step = 2;
  p.playback_slot = 2;
  p.playback_mode = 3;
  gl_post_paint(session);
  // Two frames played on the timer: the slot has moved on twice.
  EXPECT_TRUE(wait_until([&] { return p.playback_slot >= 6; }))
      << "the playback stands at slot " << p.playback_slot;
  EXPECT_EQ(p.playback_mode, 3);
  EXPECT_NE(session.graphics.gl3d.frame.frame_list, 0u);
  QTest::keyClick(host.qt_gl_window().widget(), Qt::Key_P);
  EXPECT_EQ(p.playback_mode, 2);
  const int paused_at = p.playback_slot;
  // Nothing is to come, so this is the one wait for a time: ten times the
  // delay of a frame the timer may still have due.
  settle(200);
  EXPECT_EQ(p.playback_slot, paused_at);

  // Paused, a double click on the mandrel picks its point.
  const auto at = projected({50, -25, 43.30127});
  read_frame();
  QTest::mouseDClick(host.qt_gl_window().widget(), Qt::LeftButton, Qt::NoModifier,
                     QPoint(at[0], at[1]));
  const Vec3 pick = session.graphics.gl3d.frame.gl_pick_point;
  EXPECT_NEAR(std::hypot(pick[1], pick[2]), 50, 2 * session.graphics.gl3d.window.pixel_size[0]);
}

TEST_F(QtGlScene, TheOptionsDialogDrivesThePlaybackAndRunsItsMenu) {
  advanced_graphics_build(session, 4);
  wait_posted_frame_shown();
  DialogWindow* options = options_dialog();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->windowTitle(), "3D Graphics Options");
  // Beside the 3D window, where the screen has room.
  const QRect view = host.qt_gl_window().widget()->frameGeometry();
  EXPECT_GT(options->frameGeometry().left(), view.right());
  EXPECT_EQ(options->frameGeometry().top(), view.top());

  // The track bar stands upright over the payout's eye slots; a drag of its
  // thumb moves the playback slot.
  auto* bar = qobject_cast<QSlider*>(options->control_widget(options_id::slot_trackbar));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->minimum(), 2);
  EXPECT_EQ(bar->maximum(), 16);
  bar->setSliderDown(true);
  bar->setValue(9);
  bar->setSliderDown(false);
  EXPECT_EQ(session.graphics.gl3d.playback.playback_slot, 9);
  EXPECT_NE(qobject_cast<QProgressBar*>(options->control_widget(options_id::progress_bar)),
            nullptr);
  auto* play = qobject_cast<QPushButton*>(options->control_widget(options_id::play));
  ASSERT_NE(play, nullptr);
  EXPECT_FALSE(play->icon().isNull());
  EXPECT_EQ(play->toolTip(), "Play");

  // Its menu bar: "Options" with the tools; a command reaches the dialog.
  auto* menu_bar = options->findChild<QMenuBar*>();
  ASSERT_NE(menu_bar, nullptr);
  ASSERT_EQ(menu_bar->actions().size(), 1);
  EXPECT_EQ(menu_bar->actions()[0]->text(), "Options");
  QAction* list = nullptr;
  for (QAction* a : menu_bar->actions()[0]->menu()->actions())
    if (a->text() == "List Selected Points") list = a;
  ASSERT_NE(list, nullptr);
  list->trigger();  // posted, like a menu command
  const auto listed = [&] {
    return host.qt_text_window().lines().join(u'\n').contains("Number of selected Points is >\n0");
  };
  EXPECT_TRUE(wait_until(listed)) << host.qt_text_window().lines().join(u'\n').toStdString();
  EXPECT_EQ(session.graphics.gl3d.tools.selected_point_count, 0);

  options->grab().save(QString::fromStdString((folder_ / "graphics_options.png").string()));

  // Escape (its cancel) closes the 3D window with it.
  QTest::keyClick(options, Qt::Key_Escape);
  EXPECT_TRUE(wait_until([&] { return !gl_window_open(session); })) << "the 3D window stays open";
  EXPECT_TRUE(host.qt_dialogs().modeless().empty());
}

// Every prompt that a command of the 3D window's family asks, one after
// another, is owned by that family, whatever window is active between two
// of them: here another window is made the active one as each prompt is
// answered, as a window manager may leave it. Owned by the main window, a
// prompt brings the main window up over the 3D window and its dialog when it
// closes. Each row is a command the user starts in the dialog and the
// answers typed, in turn, into its value prompts; a box is acknowledged and
// a file chooser cancelled.
TEST_F(QtGlScene, EveryPromptOfThe3DFamilyIsOwnedByIt) {
  advanced_graphics_build(session, 4);
  wait_posted_frame_shown();
  DialogWindow* options = options_dialog();
  ASSERT_NE(options, nullptr);
  QWidget* view = host.qt_gl_window().widget()->window();
  QWidget elsewhere;  // the window that becomes active between prompts
  elsewhere.setWindowTitle("elsewhere");
  elsewhere.resize(200, 100);
  elsewhere.show();
  testing::wait_shown(elsewhere);

  auto* machines = qobject_cast<QComboBox*>(options->control_widget(options_id::machine_list));
  auto* delay = qobject_cast<QPushButton*>(options->control_widget(options_id::set_delay));
  ASSERT_NE(machines, nullptr);
  ASSERT_NE(delay, nullptr);
  const auto menu_item = [&](const char* caption) {
    return [options, caption] {
      for (QAction* a : options->findChild<QMenuBar*>()->actions()[0]->menu()->actions())
        if (a->text() == caption) a->trigger();  // posted, like a menu command
    };
  };
  const auto machine = [machines](int code) {
    return [machines, code] {
      for (int row = 0; row < machines->count(); ++row)
        if (machines->itemText(row).endsWith(QString("(%1)").arg(code, 2, 10, QChar('0'))))
          emit machines->activated(row);  // as a user's choice
    };
  };
  const struct {
    const char* command;
    std::function<void()> start;
    std::vector<QString> answers;  // typed into the value prompts, in turn
    int prompts;                   // the prompts, boxes and choosers it shows at the least
  } commands[] = {
      {"Payout Range Selection", menu_item("Payout Range Selection"), {"3", "10"}, 2},
      // A plane inclination of -50 comes back as -45, asked again.
      {"machine type 12", machine(12), {"-50", "10"}, 2},
      // A transform angle of 5 comes back as the type's default, asked again.
      {"machine type 6", machine(6), {"5", "30"}, 2},
      {"Set Delay mS", [delay] { delay->click(); }, {"100"}, 1},
      // The point, its distance, and the point again (cancelled).
      {"Adjust Payout Points", menu_item("Adjust Payout Points"), {"2", "1.5"}, 3},
      {"Select / Change Static Scene STL", menu_item("Select / Change Static Scene STL"), {}, 1},
      {"Import Cloud Points (.csv)", menu_item("Import Cloud Points (.csv)"), {}, 1},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    session.graphics.gl3d.tools.selected_points[0] = {.point = 2};
    session.graphics.gl3d.tools.selected_point_count = 1;
    options->activateWindow();
    QApplication::setActiveWindow(options);  // with no window manager to grant it
    ASSERT_TRUE(wait_until([&] { return options->isActiveWindow(); }, 10000));
    std::vector<std::string> owners;  // of each prompt, in turn
    std::vector<QString> answers = c.answers;
    QPointer<QWidget> last;
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal == last) return;
      last = modal;
      const QWidget* owner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
      bool ours = false;
      for (const QWidget* w = owner; w && !ours;
           w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        ours = w == view;
      owners.push_back(ours    ? "the 3D family"
                       : owner ? owner->windowTitle().toStdString()
                               : "no window");
      // Another window active as this one goes.
      elsewhere.activateWindow();
      QApplication::setActiveWindow(&elsewhere);
      auto* prompt = qobject_cast<DialogWindow*>(modal);
      if (prompt && !answers.empty()) {
        prompt->model().user_set_text(1036, answers.front().toStdString());
        answers.erase(answers.begin());
        prompt->model().user_click(platform::id_ok);
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->accept();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    poll->start();
    c.start();
    EXPECT_TRUE(wait_until(
        [&] {
          return static_cast<int>(owners.size()) >= c.prompts && !QApplication::activeModalWidget();
        },
        30000));
    settle(100);
    delete poll;
    EXPECT_GE(owners.size(), static_cast<std::size_t>(c.prompts));
    for (std::size_t k = 0; k < owners.size(); ++k)
      EXPECT_EQ(owners[k], "the 3D family") << "prompt " << k + 1;
    EXPECT_TRUE(answers.empty()) << "answers left";
  }
  EXPECT_EQ(session.graphics.gl3d.tools.point_range_last, 10);
  EXPECT_EQ(session.graphics.gl3d.playback.playback_delay_ms, 100);
}

// The process's resident memory in MiB.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// A 3D window of 5,000 markers, opened, played and closed by the user's Q
// round after round: what a window takes comes back when it closes, so the
// heap does not grow round after round. Held against the window itself, not
// a count of bytes that a loaded machine's timing and the C library's
// arenas move by some KiB either way: over the closes from the third on
// (the first windows make the caches Qt and Mesa keep for the process), the
// heap grows by less than a ten-thousandth of what one window holds while
// it plays, a round. The growth is the least-squares slope over those
// closes, which the noise of one figure moves little. In the sanitizer
// build a window holds about 100 MB and the heap grows by under 1 KB a
// round; a window that kept 34 KiB a round (as one did whose options
// dialog left its icons in Qt's pixmap cache) grows it by about 31 KB. The
// text window, which keeps the lines each opening writes, is emptied each
// round as a user would. Resident memory and heap are recorded each round;
// a window of 100,000 takes half a minute a round in the sanitizer build.
TEST_F(QtGlScene, ClosedWindowsOfManyMarkersGiveBackWhatTheyTook) {
  constexpr int kRecords = 5000;
  constexpr int kRounds = 8;
  constexpr int kWarm = 3;  // the first close after the caches are made
  auto& payout = session.payout;
  for (int k = 1; k <= kRecords; ++k) {
    const double a = 6.283185307179586 * 20.0 * k / kRecords;
    const double x = 100.0 * k / kRecords;
    payout.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {x, 50 * std::sin(a), 50 * std::cos(a)};
    payout.path_normal[static_cast<std::size_t>(2 * k - 1)] = {0, std::sin(a), std::cos(a)};
    payout.path_xyz[static_cast<std::size_t>(2 * k)] = {x + 10, 75 * std::sin(a), 75 * std::cos(a)};
  }
  payout.circuit_table[1] = {1, 2 * kRecords};
  RecordProperty("before_MiB", std::to_string(resident_mib()));
  std::vector<double> heap;  // after each close
  double held = 0;           // the least a window held while it played, from the warm round on
  std::string figures;
  auto& p = session.graphics.gl3d.playback;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    const auto before = static_cast<double>(wyndra::testing::live_heap_bytes());
    advanced_graphics_build(session, 4);
    ASSERT_TRUE(gl_window_open(session));
    // Seconds a frame in the sanitizer build on a loaded machine.
    wait_posted_frame_shown(120000);
    p.playback_first = 2;
    p.playback_last = 2 * kRecords;
    p.playback_step = 2;
    p.playback_slot = 2;
    p.playback_mode = 3;
    gl_post_paint(session);
    EXPECT_TRUE(wait_until([&] { return p.playback_slot >= 8; }, 120000))
        << "the playback stands at slot " << p.playback_slot;
    const double open = resident_mib();
    const double holding = static_cast<double>(wyndra::testing::live_heap_bytes()) - before;
    if (round == kWarm || (round > kWarm && holding < held)) held = holding;
    QTest::keyClick(host.qt_gl_window().widget(), Qt::Key_Q);
    ASSERT_TRUE(wait_until([&] { return !gl_window_open(session); })) << "the window stays open";
    host.qt_text_window().widget()->clear();
    settle();
    const double closed = resident_mib();
    heap.push_back(static_cast<double>(wyndra::testing::live_heap_bytes()));
    const std::string n = std::to_string(round);
    RecordProperty("open" + n + "_MiB", std::to_string(open));
    RecordProperty("closed" + n + "_MiB", std::to_string(closed));
    RecordProperty("held" + n + "_bytes", std::to_string(static_cast<long long>(holding)));
    RecordProperty("heap" + n + "_bytes", std::to_string(static_cast<long long>(heap.back())));
    figures += " " + std::to_string(static_cast<long long>(heap.back()));
  }
  double mean_round = 0, mean_heap = 0;
  for (int round = kWarm; round <= kRounds; ++round) {
    mean_round += round;
    mean_heap += heap[static_cast<std::size_t>(round - 1)];
  }
  mean_round /= kRounds - kWarm + 1;
  mean_heap /= kRounds - kWarm + 1;
  double covariance = 0, spread = 0;
  for (int round = kWarm; round <= kRounds; ++round) {
    covariance += (round - mean_round) * (heap[static_cast<std::size_t>(round - 1)] - mean_heap);
    spread += (round - mean_round) * (round - mean_round);
  }
  const double growth = covariance / spread;  // bytes a round
  RecordProperty("growth_bytes_a_round", std::to_string(static_cast<long long>(growth)));
  EXPECT_GT(held, 0) << "the window held nothing";
  EXPECT_LT(growth, held / 10000) << "a window of " << static_cast<long long>(held)
                                  << " bytes, the heap after each close:" << figures;
}

}  // namespace
}  // namespace wyndra::platform::qt
