// The program's windows and boxes under a real window manager (openbox on a
// 1600 x 1000 display of the test's own): where they stand and what their
// title bars can show.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "../qt_cylinder_scene.h"
#include "../qt_test_support.h"
#include "../qt_user_script.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/gl/simulation_window.h"
#include "graphics/tools3d/options_dialog.h"
#include "graphics/tools3d/tools3d.h"
#include "graphics/views2d/view_panel.h"
#include "path/friction_dialog.h"
#include "path/path_tool_support.h"
#include "path/start_angle_dialog.h"
#include "path/start_x_dialog.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_host.h"
#include "shell/main_window_procedure.h"
#include "shell/startup.h"
#include "shell/window_positions.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::make_program_folder;
using testing::settle;
using testing::wait_until;

constexpr int kAbout = 602;
constexpr int kRetryQuestion = 530;  // "Mandrel Data has not been saved, Retry?"
constexpr int kNoButton = 2;

// The program started as main() starts it, before its message loop.
class QtPlacement : public ::testing::Test {
 protected:
  QtPlacement() : folder_(make_program_folder("placement")) {
    EXPECT_EQ(start_program(session, {(folder_ / "wyndra").string()}, procedure), 0);
  }
  ~QtPlacement() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  void TearDown() override { testing::keep_pictures_of_a_failure(folder_); }
  // The whole screen as the test sees it, saved in its folder.
  void save_screen(const std::string& png) {
    QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(
        QString::fromStdString((folder_ / png).string()));
  }

  QWidget* main_window() { return host.qt_main_window().frame(); }
  // The main window's menu bar on the screen.
  QRect menu_bar() {
    auto* frame = qobject_cast<QMainWindow*>(main_window());
    if (!frame) return {};
    const QMenuBar* bar = frame->menuBar();
    return {bar->mapToGlobal(QPoint(0, 0)), bar->size()};
  }
  QWidget* text_window() { return host.qt_text_window().widget(); }

  // Waits until the window manager has framed both windows and they stay put.
  void wait_until_settled() {
    QWidget* windows[] = {main_window(), text_window()};
    QRect last[2];
    int steady = 0;
    QElapsedTimer waited;
    waited.start();
    while (steady < 4 && waited.elapsed() < 8000) {
      settle(50);
      bool framed = true, same = true;
      for (int i = 0; i < 2; ++i) {
        const QRect frame = windows[i]->frameGeometry();
        framed = framed && frame != windows[i]->geometry();
        same = same && frame == last[i];
        last[i] = frame;
      }
      steady = framed && same ? steady + 1 : 0;
    }
    ASSERT_GE(steady, 4) << "the windows did not settle under the window manager";
  }

  // Both windows wholly on the available area, their title bars with them.
  void expect_on_screen() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget* w : {main_window(), text_window()}) {
      SCOPED_TRACE(w->windowTitle().toStdString());
      EXPECT_TRUE(area.contains(w->frameGeometry())) << "frame off the screen";
      EXPECT_GT(w->geometry().top(), w->frameGeometry().top()) << "no title bar above the client";
    }
  }

  fs::path folder_;
  QtHost host;
  Session session{host};
  MainWindowProcedure procedure{session};
};

// The default places are the windows' outer frames: the main window from 26 %
// to 99 % of the width, the text window on the left quarter, both down to
// 99 % of the height, title bars included.
TEST_F(QtPlacement, StartUpPutsBothFramesWhereTheScreenSizeSays) {
  wait_until_settled();
  // 0.26, 0.99 and 0.25 of 1600 and 0.99 of 1000, right and bottom exclusive.
  EXPECT_EQ(main_window()->frameGeometry(), QRect(QPoint(416, 0), QPoint(1583, 989)));
  EXPECT_EQ(text_window()->frameGeometry(), QRect(QPoint(0, 0), QPoint(399, 989)));
  expect_on_screen();
}

// A restore places the frames as the file says, fitted to the screen where a
// rectangle would leave it, and a save writes those frames back.
TEST_F(QtPlacement, RestoredFramesAreTheSavedOnesAndStayOnTheScreen) {
  wait_until_settled();
  std::ofstream(folder_ / "winpos.txt") << " 10 20 810 620\n -300 -50 500 2000\n";
  restore_window_positions(session);
  wait_until_settled();
  EXPECT_EQ(main_window()->frameGeometry(), QRect(10, 20, 800, 600));
  // 800 x 2050 at (-300, -50): moved onto the screen and cut to its height.
  EXPECT_EQ(text_window()->frameGeometry(), QRect(0, 0, 800, 1000));
  expect_on_screen();

  save_window_positions(session);
  std::ifstream saved(folder_ / "winpos.txt");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_EQ(text.str(), " 10 20 810 620\n 0 0 800 1000\n");
}

// Runs action on the next modal dialog once the window manager has framed
// it and it stands still.
void when_settled(std::function<void(DialogWindow&)> action) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  auto steady = std::make_shared<int>(0);
  auto polls = std::make_shared<int>(0);
  auto last = std::make_shared<QRect>();
  QObject::connect(poll, &QTimer::timeout, [=] {
    auto* box = qobject_cast<DialogWindow*>(QApplication::activeModalWidget());
    if (!box) return;
    const QRect now = box->frameGeometry();
    *steady = now != box->geometry() && now == *last ? *steady + 1 : 0;
    *last = now;
    if (*steady < 5 && ++*polls < 400) return;
    poll->stop();
    poll->deleteLater();
    action(*box);
  });
  poll->start();
}

// Answers the next "Select Choice" box with No once the window manager has
// framed it and it stands still, noting where its frame stands then.
void answer_no_when_settled(QRect& frame) {
  when_settled([&frame](DialogWindow& box) {
    frame = box.frameGeometry();
    testing::click(box, kNoButton);
  });
}

// The frame of a modeless window once the window manager has framed it and
// it stands still.
QRect settled_frame(QWidget& window) {
  QRect last;
  int steady = 0;
  QElapsedTimer waited;
  waited.start();
  while (steady < 5 && waited.elapsed() < 8000) {
    settle(20);
    const QRect now = window.frameGeometry();
    steady = now != window.geometry() && now == last ? steady + 1 : 0;
    last = now;
  }
  EXPECT_GE(steady, 5) << "the window did not settle under the window manager";
  return last;
}

// A tool that opens beside the main window where neither side has room for
// it (the text window's quarter is too narrow) stands at the screen's edge
// below the main window's menu bar: every menu stays in sight and clickable.
TEST_F(QtPlacement, ToolWithNoRoomBesideTheMainWindowHidesNoMenu) {
  wait_until_settled();
  auto tool = std::make_shared<Dialog>(137, "Set Friction");
  tool->beside_main_window = true;
  tool->add({.id = 1000, .kind = ControlKind::label, .caption = std::string(80, 'W')});
  tool->add({.id = id_cancel, .kind = ControlKind::button, .caption = "Cancel"});
  tool->on_command = [](Dialog& dlg, int id, int) {
    if (id == id_cancel) dlg.end(id_cancel);
  };
  host.dialogs().open_modeless(tool);
  const std::vector<DialogWindow*> open = host.qt_dialogs().modeless();
  ASSERT_EQ(open.size(), 1u);
  const QRect dialog = settled_frame(*open.front());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GT(dialog.width(), 416) << "the tool fits beside the main window; the case is not shown";
  EXPECT_TRUE(area.contains(dialog));
  auto* frame = qobject_cast<QMainWindow*>(main_window());
  ASSERT_NE(frame, nullptr);
  const QMenuBar* bar = frame->menuBar();
  const QRect menus(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  EXPECT_FALSE(dialog.intersects(menus)) << "the tool hides the main window's menus";
  tool->end(id_cancel);
}

// The question box reopens where the user left it: answered five times
// without being moved, it stays where it first stood.
TEST_F(QtPlacement, TheQuestionBoxStaysWhereItWasLeft) {
  wait_until_settled();
  const ScreenPoint start = session.program.question.choice_dialog_position;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    QRect frame;
    answer_no_when_settled(frame);
    int answer = 0;
    ask_yes_no(session, kRetryQuestion, answer, 0);
    EXPECT_EQ(answer, kNoButton);
    EXPECT_EQ(frame.topLeft(), QPoint(start.x, start.y));
    EXPECT_EQ(session.program.question.choice_dialog_position.x, start.x);
    EXPECT_EQ(session.program.question.choice_dialog_position.y, start.y);
  }
}

// Left over the main window's menu bar, the box opens below it instead.
TEST_F(QtPlacement, TheQuestionBoxNeverOpensOverTheMenuBar) {
  wait_until_settled();
  auto* frame_window = qobject_cast<QMainWindow*>(main_window());
  ASSERT_NE(frame_window, nullptr);
  const QMenuBar* bar = frame_window->menuBar();
  const QRect menus(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  session.program.question.choice_dialog_position = {menus.left() + 40, menus.top() - 10};
  QRect frame;
  answer_no_when_settled(frame);
  int answer = 0;
  ask_yes_no(session, kRetryQuestion, answer, 0);
  EXPECT_EQ(answer, kNoButton);
  EXPECT_FALSE(frame.intersects(menus)) << "the box hides the main window's menus";
  EXPECT_EQ(frame.left(), menus.left() + 40);
}

// The path tool and the view panel, opened and closed five times without
// being moved: each reopens where it was left, and none stands over the main
// window's menu bar. The first opening finds its own place beside the main
// window.
TEST_F(QtPlacement, ThePathToolAndTheViewPanelReopenWhereTheyWereLeft) {
  wait_until_settled();
  struct Tool {
    const char* name;
    int number;
    void (*open)(Session&);
    int close_button;
  };
  const Tool tools[] = {
      {"path tool", kFrictionDialog, open_friction_dialog, friction_control::finish_save},
      {"view panel", kViewPanel, open_view_panel, id_ok},
  };
  const QRect menus = menu_bar();
  ASSERT_FALSE(menus.isEmpty());
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    QPoint first;
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      tool.open(session);
      DialogWindow* window = nullptr;
      for (DialogWindow* w : host.qt_dialogs().modeless())
        if (w->model().number() == tool.number) window = w;
      ASSERT_NE(window, nullptr) << "not open";
      const QRect frame = settled_frame(*window);
      if (i == 0) first = frame.topLeft();
      EXPECT_EQ(frame.topLeft(), first);
      EXPECT_FALSE(frame.intersects(menus)) << "the tool hides the main window's menus";
      testing::click(*window, tool.close_button);
      ASSERT_TRUE(wait_until([&] {
        for (DialogWindow* w : host.qt_dialogs().modeless())
          if (w->model().number() == tool.number) return false;
        return true;
      })) << "still open";
    }
  }
}

// The start dialogs of a path wait for a click in the main window's drawing
// (the start X by mouse): they open beside the main window, hiding none of
// it, wholly on the screen.
TEST_F(QtPlacement, TheStartDialogsStandBesideTheMainWindow) {
  wait_until_settled();
  struct Start {
    const char* name;
    std::shared_ptr<Dialog> (*make)(Session&);
  };
  const Start starts[] = {{"start X", make_start_x_dialog},
                          {"start angle", make_start_angle_dialog}};
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    const std::shared_ptr<Dialog> dialog = start.make(session);
    host.dialogs().open_modeless(dialog);
    const std::vector<DialogWindow*> open = host.qt_dialogs().modeless();
    ASSERT_EQ(open.size(), 1u);
    const QRect frame = settled_frame(*open.front());
    EXPECT_FALSE(frame.intersects(main_window()->frameGeometry()))
        << "the dialog hides part of the main window";
    EXPECT_TRUE(area.contains(frame)) << "off the screen";
    dialog->end(id_cancel);
    ASSERT_TRUE(wait_until([&] { return host.qt_dialogs().modeless().empty(); })) << "still open";
  }
}

// A dialog whose controls are stacked may be resized: it opens with its
// template's size, and where the program hands back the placement the host
// reported at its close, it reopens with the size the user left it with,
// where it was left.
TEST_F(QtPlacement, AResizableDialogReopensWithTheSizeItWasLeftWith) {
  wait_until_settled();
  struct Case {
    const char* name;
    QSize resized_by;
  };
  const Case cases[] = {{"left as it opened", {0, 0}}, {"made larger", {150, 90}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rect placement{300, 260, 301, 261};
    QSize left_with;
    QPoint corner;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      Dialog dialog(150, "Stacked");
      dialog.size = {300, 220};
      dialog.add({.id = 1000, .kind = ControlKind::label, .caption = "Files"});
      dialog.add({.id = 1001, .kind = ControlKind::list_box, .items = {"A.MND", "B.MND"}});
      dialog.add({.id = id_ok, .kind = ControlKind::default_button, .caption = "OK"});
      dialog.on_command = [](Dialog& d, int id, int) {
        if (id == id_ok) d.end(id_ok);
      };
      dialog.placement = placement;
      QSize opened_with;
      QSize template_size;
      QPoint opened_at;
      when_settled([&](DialogWindow& w) {
        opened_with = w.size();
        opened_at = w.frameGeometry().topLeft();
        const DialogUnits units(w.font());
        template_size = QSize(units.x(300), units.y(220)).expandedTo(w.minimumSizeHint());
        if (i == 0 && !c.resized_by.isNull()) {
          w.resize(w.size() + c.resized_by);
          settled_frame(w);
        }
        if (i == 0) {
          left_with = w.size();
          corner = w.frameGeometry().topLeft();
        }
        testing::click(w, id_ok);
      });
      ASSERT_EQ(host.dialogs().run_modal(dialog), id_ok);
      placement = dialog.placement;
      if (i == 0) {
        EXPECT_EQ(opened_with, template_size) << "not the template's size";
        EXPECT_EQ(opened_at, QPoint(300, 260));
      } else {
        EXPECT_EQ(opened_with, left_with);
        EXPECT_EQ(opened_at, corner);
      }
    }
  }
}

// The 3D window with its options dialog under the window manager: the
// dialog is owned by the 3D window, first opens beside it, stays above it
// while the playback paints, reopens where the user left it, and a prompt
// it opens keeps the keys typed while the playback goes on. The tests wait
// for what they look at (a window framed and still, frames painted), never
// for a time, so that they hold on a loaded machine.
class QtGlOptionsStacking : public QtPlacement {
 protected:
  QtGlOptionsStacking() {
    saved_ = fs::current_path();
    fs::current_path(folder_);
    testing::load_cylinder_scene(session, folder_);
  }
  ~QtGlOptionsStacking() override {
    host.gl_window().close();
    settle();
    std::error_code ec;
    fs::current_path(saved_, ec);
  }
  DialogWindow* options_window() {
    for (DialogWindow* w : host.qt_dialogs().modeless())
      if (w->model().number() == 102) return w;
    return nullptr;
  }
  // Builds the scene: the 3D window and its dialog, both framed and still.
  void open_scene() {
    advanced_graphics_build(session, 4);
    view_ = host.qt_gl_window().widget();
    ASSERT_NE(view_, nullptr);
    settled_frame(*view_);
    options_ = options_window();
    ASSERT_NE(options_, nullptr);
    settled_frame(*options_);
  }
  PlaybackState& playback() { return session.graphics.gl3d.playback; }
  // Paints a frame and waits until the screen shows it.
  void paint_and_show() {
    QtGlWindow& gl = host.qt_gl_window();
    const long long asked = gl.frames_painted() + 1;
    gl.request_paint();
    EXPECT_TRUE(wait_until([&] { return gl.frame_shown() >= asked; }))
        << "the screen did not show the frame painted";
  }
  // Waits until the playback has shown `frames` more frames.
  void wait_frames(int frames) {
    int seen_frames = 0;
    int slot = playback().playback_slot;
    EXPECT_TRUE(wait_until([&] {
      if (playback().playback_slot != slot) {
        slot = playback().playback_slot;
        ++seen_frames;
      }
      return seen_frames >= frames;
    })) << "the playback did not paint "
        << frames << " frames";
  }
  // The share of the widget's pixels that the screen shows as the widget
  // draws them: near 1 when nothing covers it.
  static double seen(QWidget* w) {
    const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != own.size()) return 0;
    int same = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) same += own.pixel(x, y) == screen.pixel(x, y);
    return static_cast<double>(same) / (own.width() * own.height());
  }
  // Answers the value prompts the next command opens, one after another,
  // by typing each answer and Return on the keyboard (xdotool, through the
  // X server to the window that has the focus) while the playback goes on
  // painting. A prompt is typed into once it has the focus (or has waited
  // 5 s for it) and the playback has painted again; a prompt the keys did
  // not reach is cancelled after 5 s, so that the test goes on to fail.
  void type_into_prompts(const std::vector<std::string>& answers, bool playing = true) {
    struct Typing {
      std::vector<std::string> pending;
      QPointer<QWidget> prompt;  // the prompt typed into last
      QElapsedTimer since;       // since it was found, or typed into
      bool typed = false;
    };
    auto typing = std::make_shared<Typing>();
    typing->pending = answers;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [this, typing, poll, playing] {
      QWidget* open = QApplication::activeModalWidget();
      if (typing->typed && typing->prompt && typing->prompt == open) {
        if (typing->since.elapsed() < 5000) return;
        ADD_FAILURE() << "the prompt did not take the keys typed into it";
        if (auto* dialog = qobject_cast<QDialog*>(open)) dialog->reject();
        return;
      }
      if (typing->pending.empty()) {
        poll->stop();
        poll->deleteLater();
        return;
      }
      if (!open || (typing->typed && open == typing->prompt)) return;
      if (open != typing->prompt) {
        typing->prompt = open;
        typing->typed = false;
        typing->since.start();
        const QWidget* owner = open->parentWidget() ? open->parentWidget()->window() : nullptr;
        prompt_owners_.push_back(owner ? owner->windowTitle().toStdString() : "no window");
      }
      QWidget* focus = QApplication::focusWidget();
      const bool focused = open->isActiveWindow() && focus && open->isAncestorOf(focus);
      if (!focused && typing->since.elapsed() < 5000) return;
      poll->stop();
      if (playing) wait_frames(3);
      const std::string keys = typing->pending.front();
      typing->pending.erase(typing->pending.begin());
      xdotool({"type", "--delay", "120", QString::fromStdString(keys)});
      xdotool({"key", "Return"});
      typing->typed = true;
      typing->since.start();
      poll->start();
    });
    poll->start();
  }

  // The user's keys and mouse, through the X server as the window manager
  // passes them on.
  void xdotool(const QStringList& command) {
    QProcess program;
    program.start("xdotool", command);
    EXPECT_TRUE(wait_until([&] { return program.state() == QProcess::NotRunning; }))
        << "xdotool did not end";
  }
  // A click of the left button at the middle of the widget, wherever the
  // screen shows it: what lies on top there takes the click.
  void click(const QWidget& widget, const QRect& part = {}) {
    const QRect area = part.isNull() ? widget.rect() : part;
    const QPoint at = widget.mapToGlobal(area.center());
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  }
  // A key pressed and released on the keyboard: it goes to the window that
  // has the keyboard.
  void key(const char* name) { xdotool({"key", name}); }
  bool view_has_keys() const {
    return view_ && view_->windowHandle() &&
           QGuiApplication::focusWindow() == view_->windowHandle();
  }
  static std::string keys_owner() {
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus ? "\"" + focus->title().toStdString() + "\" has the keys"
                 : "no window has the keys";
  }

  // Opens the dialog's menu and picks the item, both with the mouse.
  void click_menu_item(const QString& caption) {
    auto* bar = options_->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().empty());
    QAction* top = bar->actions().front();
    click(*bar, bar->actionGeometry(top));
    QMenu* popup = top->menu();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(wait_until([&] { return popup->isVisible(); }, 10000)) << "the menu did not open";
    QAction* item = nullptr;
    for (QAction* a : popup->actions())
      if (a->text() == caption) item = a;
    ASSERT_NE(item, nullptr) << caption.toStdString();
    click(*popup, popup->actionGeometry(item));
  }

  fs::path saved_;
  QWidget* view_ = nullptr;
  DialogWindow* options_ = nullptr;
  std::vector<std::string> prompt_owners_;  // the title of each prompt's owner, in turn
};

// The dialog first opens beside the 3D window, over none of the scene.
TEST_F(QtGlOptionsStacking, TheDialogFirstOpensBesideThe3DWindow) {
  wait_until_settled();
  open_scene();
  const QRect view = settled_frame(*view_);
  const QRect dialog = settled_frame(*options_);
  EXPECT_FALSE(dialog.intersects(view)) << "the dialog covers the 3D window";
  EXPECT_GT(dialog.left(), view.right());
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(dialog));
}

TEST_F(QtGlOptionsStacking, PlayingLeavesTheDialogAboveThe3DWindowAndItReopensWhereLeft) {
  wait_until_settled();
  open_scene();
  EXPECT_EQ(options_->parentWidget() ? options_->parentWidget()->window() : nullptr, view_);
  // The dialog and the 3D window overlap, so that one can hide the other.
  view_->move(options_->frameGeometry().topLeft());
  ASSERT_TRUE(settled_frame(*view_).intersects(settled_frame(*options_)));

  auto* play = qobject_cast<QPushButton*>(options_->control_widget(options_id::play));
  auto* track = options_->control_widget(options_id::slot_trackbar);
  ASSERT_NE(play, nullptr);
  ASSERT_NE(track, nullptr);
  play->click();
  wait_frames(20);  // a run of paints
  EXPECT_EQ(playback().playback_mode, 3);
  // Stopped, so that the track bar stands still while it is compared.
  simulation_char(session, 'z');
  EXPECT_TRUE(wait_until([&] { return seen(play) > 0.9 && seen(track) > 0.9; }))
      << "the 3D window covers the dialog: Play " << seen(play) << ", track bar " << seen(track);
  save_screen("gl_options.png");

  // Moved by the user, closed with the window, back where it was left.
  options_->move(1020, 100);
  const QPoint left = settled_frame(*options_).topLeft();
  simulation_char(session, 'q');
  ASSERT_TRUE(wait_until([&] { return !gl_window_open(session) && !options_window(); }));
  open_scene();
  EXPECT_LE((options_->frameGeometry().topLeft() - left).manhattanLength(), 30)
      << options_->frameGeometry().left() << "," << options_->frameGeometry().top();
}

// Keys typed while the playback runs reach the field that has the focus: a
// frame delay typed into "Set Delay mS" and a slot range typed into
// "Payout Range Selection", each read back, the playback going on. The slot
// field shows the slot and takes no keys (the track bar sets the slot):
// clicked and typed into while playing, it keeps the focus and its number,
// and on a pause it reads back the slot where the playback stands.
TEST_F(QtGlOptionsStacking, KeysTypedWhilePlayingReachTheFieldThatHasTheFocus) {
  wait_until_settled();
  open_scene();
  auto* play = qobject_cast<QPushButton*>(options_->control_widget(options_id::play));
  auto* delay = qobject_cast<QPushButton*>(options_->control_widget(options_id::set_delay));
  ASSERT_NE(play, nullptr);
  ASSERT_NE(delay, nullptr);
  play->click();
  wait_frames(5);

  type_into_prompts({"310"});
  delay->click();  // the prompt runs here, typed into while the frames go on
  EXPECT_EQ(playback().playback_delay_ms, 310);
  EXPECT_EQ(playback().playback_mode, 3);

  type_into_prompts({"3", "10"});
  options_->model().user_menu(40008);  // Payout Range Selection
  EXPECT_EQ(session.graphics.gl3d.tools.point_range_first, 3);
  EXPECT_EQ(session.graphics.gl3d.tools.point_range_last, 10);
  EXPECT_EQ(playback().playback_mode, 3);

  auto* slot = qobject_cast<QLineEdit*>(options_->control_widget(options_id::slot_field));
  ASSERT_NE(slot, nullptr);
  const QString shown = slot->text();
  options_->activateWindow();
  slot->setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(wait_until([&] { return QApplication::focusWidget() == slot; }))
      << "the slot field did not take the focus: "
      << (QApplication::activeWindow() ? "another window is active" : "no window is active");
  xdotool({"type", "--delay", "120", "57"});
  wait_frames(3);
  EXPECT_EQ(QApplication::focusWidget(), slot) << "the playback took the focus from the slot field";
  EXPECT_EQ(slot->text(), shown);
  EXPECT_EQ(playback().playback_mode, 3);
  simulation_char(session, 'p');
  EXPECT_EQ(playback().playback_mode, 2);
  EXPECT_TRUE(wait_until([&] { return slot->text() == QString::number(playback().playback_slot); }))
      << "the slot field shows " << slot->text().toStdString() << ", the playback stands at "
      << playback().playback_slot;
  simulation_char(session, 'z');
}

// The dialog's note says "Key 'Z' to Stop": the 3D window takes the keyboard
// when it first shows beside its dialog, and again when the Play button,
// clicked with the mouse, starts the playback; the keys are the user's,
// through the X server and the window manager. The dialog's buttons still
// work by mouse.
TEST_F(QtGlOptionsStacking, The3DWindowTakesTheKeysWhenItShowsAndWhenPlayStarts) {
  wait_until_settled();
  // The user works in the main window as the 3D window opens.
  click(*main_window(), QRect(main_window()->width() / 2, -10, 1, 1));
  ASSERT_TRUE(wait_until([&] { return main_window()->isActiveWindow(); }, 10000)) << keys_owner();
  open_scene();
  EXPECT_TRUE(wait_until([&] { return view_has_keys(); }, 10000))
      << "first shown: " << keys_owner();
  save_screen("gl_keys_shown.png");
  key("p");
  EXPECT_TRUE(wait_until([&] { return playback().playback_mode == 2; }, 10000))
      << "P did not pause: " << keys_owner();
  key("z");
  EXPECT_TRUE(wait_until([&] { return playback().playback_mode == 1; }, 10000))
      << "Z did not stop: " << keys_owner();

  auto* play = qobject_cast<QPushButton*>(options_->control_widget(options_id::play));
  ASSERT_NE(play, nullptr);
  const struct {
    const char* key;
    int mode;  // the playback's mode after the key
  } keys[] = {{"z", 1}, {"Z", 1}, {"p", 2}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    click(*play);
    ASSERT_TRUE(wait_until([&] { return playback().playback_mode == 3; }, 10000))
        << "the click on Play did not start the playback";
    wait_frames(3);
    EXPECT_TRUE(wait_until([&] { return view_has_keys(); }, 10000)) << "playing: " << keys_owner();
    save_screen("gl_keys_playing.png");
    key(k.key);
    EXPECT_TRUE(wait_until([&] { return playback().playback_mode == k.mode; }, 10000))
        << "the key did nothing: " << keys_owner();
  }
  click(*play);
  ASSERT_TRUE(wait_until([&] { return playback().playback_mode == 3; }, 10000));
  key("q");
  EXPECT_TRUE(wait_until([&] { return !gl_window_open(session); }, 10000))
      << "Q did not close the 3D window: " << keys_owner();
}

// Two prompts in a row asked from the dialog's menu ("Payout Range
// Selection": 3, Return, 10, Return, all typed on the keyboard) are both the
// dialog's: between them no window is active, and the second must not open
// over the main window, which lies under the 3D window and its dialog and
// would come up over them when it closed. Play, clicked where the screen
// shows it, then starts the playback, and the 3D window has the keys.
TEST_F(QtGlOptionsStacking, PromptsInARowKeepThe3DWindowAndItsDialogInFront) {
  wait_until_settled();
  open_scene();
  const QRect main = main_window()->frameGeometry();
  ASSERT_TRUE(main.intersects(settled_frame(*view_)) && main.intersects(settled_frame(*options_)))
      << "the main window lies under neither";
  auto* play = qobject_cast<QPushButton*>(options_->control_widget(options_id::play));
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(wait_until([&] { return seen(play) > 0.9; }));

  type_into_prompts({"3", "10"}, false);
  click_menu_item("Payout Range Selection");
  EXPECT_TRUE(wait_until(
      [&] {
        return session.graphics.gl3d.tools.point_range_last == 10 &&
               !QApplication::activeModalWidget();
      },
      30000))
      << "the range was not typed in";
  EXPECT_EQ(session.graphics.gl3d.tools.point_range_first, 3);
  EXPECT_EQ(prompt_owners_,
            (std::vector<std::string>{"3D Graphics Options", "3D Graphics Options"}));
  settle(500);  // the window manager's turn
  EXPECT_TRUE(wait_until([&] { return seen(play) > 0.9; }, 10000))
      << "the main window covers the dialog: Play " << seen(play) << ", " << keys_owner();
  save_screen("gl_range_prompts.png");

  click(*play);
  EXPECT_TRUE(wait_until([&] { return playback().playback_mode == 3; }, 10000))
      << "the click on Play did not start the playback: " << keys_owner();
  EXPECT_TRUE(wait_until([&] { return view_has_keys(); }, 10000)) << "playing: " << keys_owner();
  save_screen("gl_range_playing.png");
  key("z");
  EXPECT_TRUE(wait_until([&] { return playback().playback_mode == 1; }, 10000))
      << "Z did not stop: " << keys_owner();
}

// Seen from afar, where a marker sphere would show under 4 pixels across,
// the markers are round discs in the colour their yellow spheres show at
// the centre, seen against the window's white; near, spheres. Both views are
// kept as screenshots where the test fails.
TEST_F(QtGlOptionsStacking, MarkersSeenFromAfarArePointsInTheYellowOfTheirSpheres) {
  wait_until_settled();
  open_scene();
  auto& window = session.graphics.gl3d.window;
  const auto look = [&](double zoom, const char* png) {
    window.view_zoom = zoom;
    gl_projection_setup(session);
    window.view_zoom = 1;
    paint_and_show();
    save_screen(png);
  };
  look(1, "gl_markers_near.png");
  const double near = marker_pixel_diameter(session);
  ASSERT_GE(near, 4);
  look(near / 3.5, "gl_markers_far.png");
  ASSERT_LT(marker_pixel_diameter(session), 4);

  std::vector<std::uint8_t> rgba;
  Size size;
  ASSERT_TRUE(host.gl_window().read_pixels(rgba, size));
  ASSERT_TRUE(gl_make_current(session));
  GLdouble model[16];
  GLdouble projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const auto colour = [&](const Vec3& p, double dx, double dy) {
    GLdouble x = 0, y = 0, z = 0;
    gluProject(p[0], p[1], p[2], model, projection, viewport, &x, &y, &z);
    const auto at = (static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(size.width) +
                     static_cast<std::size_t>(x + dx)) *
                    4;
    return std::array<int, 3>{rgba[at], rgba[at + 1], rgba[at + 2]};
  };
  // The eyes of records 1 and 2 stand in front of the mandrel, seen from
  // the top: the point's middle is yellow, neither the white of the window
  // nor a highlight's, the mandrel shows 3 pixels towards the axis and 3
  // along it, clear of the lines that end at the eye.
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const Vec3 eye = session.payout.path_xyz[static_cast<std::size_t>(2 * k)];
    const std::array<int, 3> middle = colour(eye, 0, 0);
    EXPECT_GT(std::min(middle[0], middle[1]), middle[2] + 60)
        << middle[0] << " " << middle[1] << " " << middle[2];
    const std::array<int, 3> beside = colour(eye, 3, -3);
    EXPECT_GT(beside[0], 2 * beside[1]) << beside[0] << " " << beside[1] << " " << beside[2];
  }
}

// The About box: the information icon, and a box wide enough for the title
// bar to show "About Wyndra" beside the frame's icon and buttons.
TEST(QtMessageBoxes, AboutShowsTheInformationIconAndItsWholeCaption) {
  const fs::path folder = make_program_folder("about");
  QtHost host;
  testing::ScriptedUser user(host);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  int frame_width = 0;
  int title_room = 0;
  user.menu(kAbout)
      .box([&](QMessageBox& box) {
        QElapsedTimer waited;
        waited.start();
        while (box.frameGeometry() == box.geometry() && waited.elapsed() < 5000) settle(20);
        icon = box.icon();
        caption = box.windowTitle();
        frame_width = box.frameGeometry().width();
        // The caption in bold beside the window icon and three buttons, each
        // about as wide as the title bar is high.
        QFont bold = box.font();
        bold.setBold(true);
        const int title_height = box.geometry().top() - box.frameGeometry().top();
        title_room = QFontMetrics(bold).horizontalAdvance(caption) + 5 * title_height;
      })
      .close_program();
  EXPECT_EQ(run_program(host, {(folder / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  EXPECT_EQ(icon, QMessageBox::Information);
  EXPECT_EQ(caption, "About Wyndra");
  EXPECT_GE(frame_width, title_room);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace wyndra::platform::qt
