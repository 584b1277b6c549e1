/*
 * Drives the Qt host through its platform interfaces and checks the outcome on the widgets
 * underneath: text window, main window and canvas, GL window, file chooser, system services, child
 * processes and message loop. Each test builds its own QtHost, acts through an interface such as
 * main_window() and looks at the result through the matching qt_ accessor or a test hook. What the
 * host reports comes back through a Recorder or through callbacks set on the GL window. Some of
 * the work is queued, so tests call settle or wait_until before they read such results. A modal
 * chooser blocks its caller, so its answer is registered with when_modal beforehand.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/qt/qt_host.h"
#include "qt_test_support.h"

namespace wyndra::platform::qt {
namespace {

using testing::settle;
using testing::wait_until;
using testing::when_modal;

// ---- text window ----

TEST(QtTextWindow, ShowsLatin1AndUtf16LinesAndKeepsThem) {
  QtHost host;
  TextWindow& text = host.text_window();
  // The length is given because the literal holds a NUL, at which a plain C string would end: four
  // bytes of the word, a space, the NUL, "ok", CR and LF make 10. The line read back below has no
  // NUL in it.
  ASSERT_TRUE(text.write_bytes(std::string_view("Caf\xe9 \0ok\r\n", 10)));
  // No line end here, so the UTF-16 write that follows must continue this same line: bytes and
  // units share one unfinished line.
  ASSERT_TRUE(text.write_bytes("part "));
  ASSERT_TRUE(text.write_units(u"\u03a9 end\r\n"));
  for (int i = 1; i <= 400; ++i)
    ASSERT_TRUE(text.write_bytes("line " + std::to_string(i) + "\r\n"));

  QtTextWindow& window = host.qt_text_window();
  QPlainTextEdit* edit = window.widget();
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->windowTitle(), "Wyndra Text Window");
  EXPECT_TRUE(edit->isReadOnly());
  // Fixed pitch by what the glyphs measure, not by the font's flag, which
  // monospace families such as Noto Sans Mono do not always set.
  const QFontMetricsF metrics(edit->font());
  // Narrow, wide, punctuation and blank characters must all advance as far as "M"; a proportional
  // font would differ on at least the "i".
  for (const char c : std::string_view("iW.1 "))
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(c)),
              metrics.horizontalAdvance(QLatin1Char('M')))
        << "'" << c << "' in " << QFontInfo(edit->font()).family().toStdString();
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(192, 192, 192));

  const QStringList lines = window.lines();
  ASSERT_EQ(lines.size(), 402);
  EXPECT_EQ(lines[0], QString::fromUtf8("Caf\u00e9 ok"));
  EXPECT_EQ(lines[1], QString::fromUtf8("part \u03a9 end"));
  EXPECT_EQ(lines[401], "line 400");
  // The newest line is in view.
  EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
  // Guards the check above: with nothing to scroll, value and maximum would both be 0 and would
  // agree without proving anything.
  EXPECT_GT(edit->verticalScrollBar()->maximum(), 0);

  // Past its capacity the oldest lines go.
  for (int i = 401; i <= 2500; ++i) text.write_bytes("line " + std::to_string(i) + "\r\n");
  const QStringList kept = window.lines();
  ASSERT_EQ(kept.size(), QtTextWindow::max_lines);
  EXPECT_EQ(kept.back(), "line 2500");
  EXPECT_EQ(kept.front(), "line 501");
}

// ---- main window ----

struct Recorder : MainWindowEvents {
  // Command ids in order of arrival. The list is not cleared between checks, so later expectations
  // include the earlier ids.
  std::vector<int> commands;
  int paints = 0;
  Size last_size;
  // One entry per release as button, x, y; the left button arrives as 1 and the right as 2.
  std::vector<std::array<int, 3>> releases;
  int close_requests = 0;
  void on_command(int command) override { commands.push_back(command); }
  void on_paint() override { ++paints; }
  void on_size(int width, int height) override { last_size = {width, height}; }
  void on_mouse_release(int button, int x, int y) override { releases.push_back({button, x, y}); }
  // Only counts the request. Nothing is destroyed here, which lets a test see that the window
  // survives a click on its close box.
  void on_close_request() override { ++close_requests; }
  void on_task_failed(const std::string&, std::exception_ptr) override {}
};

// Searches one level only and compares the whole text, including any "&"; to find an item of a
// submenu, pass that submenu's own actions. Gives null when nothing matches.
QAction* find_action(const QList<QAction*>& actions, const QString& text) {
  for (QAction* a : actions)
    if (a->text() == text) return a;
  return nullptr;
}

TEST(QtMainWindow, MenuBarIsBuiltFromTheModelAndItemsSendCommands) {
  QtHost host;
  Recorder events;
  MenuBar bar;
  auto& file = bar.add_popup("&Main Options");
  append_item(file, 101, "&Open");
  append_separator(file);
  auto& views = append_popup(file, "Views");
  append_item(views, 108, "View payout").enabled = false;
  bar.add_popup("NC Post-Process").enabled = false;

  MainWindow& main = host.main_window();
  main.create("Wyndra 9.31", events);
  main.set_menu(bar);
  ASSERT_TRUE(main.exists());
  MainFrame* frame = host.qt_main_window().frame();
  EXPECT_EQ(frame->windowTitle(), "Wyndra 9.31");
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(host.qt_text_window().widget()->isVisible());  // shown with the main window

  const QList<QAction*> top = frame->menuBar()->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), "&Main Options");
  EXPECT_FALSE(top[1]->isEnabled());
  QMenu* menu = top[0]->menu();
  ASSERT_TRUE(menu);
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  ASSERT_TRUE(items[2]->menu());
  QAction* payout = find_action(items[2]->menu()->actions(), "View payout");
  ASSERT_TRUE(payout);
  EXPECT_FALSE(payout->isEnabled());

  items[0]->trigger();
  // Triggering only queues the command: it is pending and not yet delivered until settle() lets
  // the event loop run.
  EXPECT_TRUE(events.commands.empty());  // posted, like WM_COMMAND
  EXPECT_TRUE(host.qt_main_window().command_pending());
  settle();
  EXPECT_EQ(events.commands, std::vector<int>{101});
  EXPECT_FALSE(host.qt_main_window().command_pending());

  // A new menu replaces the old one.
  bar.set_enabled(108, true);
  // Without "Open" the popup holds just the separator and "Views", so the submenu moves from index
  // 2 to index 1.
  bar.remove(101);
  main.set_menu(bar);
  // Fetched from the menu bar again, since the actions found earlier belong to the menu that
  // set_menu has just replaced.
  QMenu* again = frame->menuBar()->actions()[0]->menu();
  ASSERT_EQ(again->actions().size(), 2);
  QAction* enabled = find_action(again->actions()[1]->menu()->actions(), "View payout");
  ASSERT_TRUE(enabled && enabled->isEnabled());
  enabled->trigger();
  settle();
  EXPECT_EQ(events.commands, (std::vector<int>{101, 108}));
}

TEST(QtMainWindow, CanvasIsPaintedAndInputReachesTheProcedure) {
  QtHost host;
  Recorder events;
  MainWindow& main = host.main_window();
  main.create("Wyndra", events);
  CanvasView* view = host.qt_main_window().view();
  ASSERT_TRUE(view);
  // The size is reported through an event, so it may not have arrived when create returns.
  EXPECT_TRUE(wait_until([&] {
    return events.last_size == Size{view->width(), view->height()};
  })) << "the procedure was not told the canvas's size";
  EXPECT_EQ(events.last_size, (Size{view->width(), view->height()}));
  EXPECT_EQ(main.canvas().client_size, events.last_size);

  Canvas& canvas = main.canvas();
  canvas.select_pen(rgb(255, 0, 0), 1);
  canvas.move_to(10, 50);
  canvas.line_to(200, 50);
  // The black pen draws the rectangle's outline and the blue brush its inside, which is why (300,
  // 100) on the corner is expected black and (320, 120) in the middle blue.
  canvas.select_pen(rgb(0, 0, 0), 1);
  canvas.select_brush(rgb(0, 0, 255));
  canvas.rectangle(300, 100, 340, 140, true);
  canvas.set_text_colour(rgb(0, 128, 0));
  canvas.text_out(20, 200, "Wyndra");
  canvas.invalidate();

  const int paints_before = events.paints;
  // Grabbing the view makes it paint, and after invalidate that includes the paint procedure.
  // Recorder's on_paint does not clear the canvas, so the items drawn above are still there to be
  // sampled.
  const QImage image = view->grab().toImage();
  EXPECT_GT(events.paints, paints_before);
  // The samples below reach x = 320, so a narrower image would make them meaningless.
  ASSERT_GE(image.width(), 400);
  EXPECT_EQ(image.pixelColor(100, 50), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(100, 55), QColor(255, 255, 255));
  EXPECT_EQ(image.pixelColor(320, 120), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(300, 100), QColor(0, 0, 0));
  bool green = false;  // some of the text's pixels
  // Glyph shapes and smoothing depend on the font, so one clearly green pixel in the box is
  // enough. White has equal red and green and does not count; a pixel half covered by the text,
  // about (128, 192, 128), does, as 192 > 168.
  for (int y = 200; y < 220; ++y)
    for (int x = 20; x < 80; ++x)
      green = green || image.pixelColor(x, y).green() > image.pixelColor(x, y).red() + 40;
  EXPECT_TRUE(green);

  // The two clicks differ in button and in position, so a swapped button or a stale coordinate
  // would show up.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, 40));
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(31, 41));
  ASSERT_EQ(events.releases.size(), 2u);
  EXPECT_EQ(events.releases[0], (std::array<int, 3>{1, 30, 40}));
  EXPECT_EQ(events.releases[1], (std::array<int, 3>{2, 31, 41}));

  // The close box asks; the window stays until the procedure destroys it.
  host.qt_main_window().frame()->close();
  EXPECT_EQ(events.close_requests, 1);
  EXPECT_TRUE(main.exists());
  EXPECT_TRUE(host.qt_main_window().frame()->isVisible());
  const auto rect = host.system().window_rect(WindowId::main);
  ASSERT_TRUE(rect.has_value());
  // The rectangle is that of the whole window, which cannot be narrower than the canvas inside it.
  EXPECT_GE(rect->width(), view->width());
  main.destroy();
  EXPECT_FALSE(main.exists());
  EXPECT_FALSE(host.system().window_rect(WindowId::main).has_value());
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on, so the widget still paints itself.
    return false;
  }
};

// The paint procedure runs when the window is new or resized and when the
// system invalidates it, and erases the drawing as the system's does. What
// the system draws at other times shows at once and stays until then.
TEST(QtMainWindow, DrawingOutsidePaintShowsAndStaysUntilInvalidated) {
  QtHost host;
  MainWindow& main = host.main_window();
  Canvas& canvas = main.canvas();
  struct Erasing : Recorder {
    Canvas* canvas = nullptr;
    void on_paint() override {
      Recorder::on_paint();
      canvas->clear();
    }
  } events;
  // Must be set before create: from then on a paint can reach on_paint, which dereferences this
  // pointer.
  events.canvas = &canvas;
  main.create("Wyndra", events);
  CanvasView* view = host.qt_main_window().view();
  // Shown on the screen and painted: Qt paints as the screen exposes it.
  ASSERT_TRUE(wait_until([&] {
    // windowHandle() is null until the native window exists, hence the check before isExposed().
    const QWindow* shown = view->window()->windowHandle();
    return shown && shown->isExposed() && events.paints >= 1;
  })) << "the window was not painted";
  // Lets paints still queued from opening the window finish, so that the count taken next is a
  // steady baseline.
  settle();
  const int first = events.paints;
  PaintCounter counter;
  view->installEventFilter(&counter);
  const auto draw_line = [&] {
    canvas.select_pen(rgb(255, 0, 0), 1);
    canvas.move_to(10, 50);
    canvas.line_to(200, 50);
  };

  draw_line();
  // Two counts are kept apart here: counter sees each Qt paint event of the view, events.paints
  // only the runs of the paint procedure. Drawing must raise the first and leave the second alone.
  EXPECT_TRUE(wait_until([&] { return counter.paints > 0; })) << "not shown without being asked";
  EXPECT_EQ(events.paints, first);
  EXPECT_EQ(view->grab().toImage().pixelColor(100, 50), QColor(255, 0, 0));
  EXPECT_EQ(events.paints, first);  // a paint Qt needs keeps it as well
  // The line is the only item; selecting the pen and moving to the start add none.
  EXPECT_EQ(canvas.items().size(), 1u);

  canvas.invalidate();
  EXPECT_TRUE(wait_until([&] { return events.paints > first; })) << "not painted";
  // Exactly one run per invalidation. The procedure clears the canvas, so the line is gone from
  // the items and its pixel is white again.
  EXPECT_EQ(events.paints, first + 1);
  EXPECT_TRUE(canvas.items().empty());
  EXPECT_EQ(view->grab().toImage().pixelColor(100, 50), QColor(255, 255, 255));

  // Drawn again so that the empty item list after the resize proves the procedure ran and cleared
  // it.
  draw_line();
  MainFrame* frame = host.qt_main_window().frame();
  frame->resize(frame->width() - 40, frame->height() - 30);
  EXPECT_TRUE(wait_until([&] { return events.paints > first + 1; })) << "not painted";
  EXPECT_EQ(events.paints, first + 2);
  EXPECT_TRUE(canvas.items().empty());
  main.destroy();
}

// ---- GL window ----

TEST(QtGlWindow, CompatibilityContextWithDepthClearsDrawsAndReadsBack) {
  QtHost host;
  GlWindow& gl = host.gl_window();
  Size resized;
  // Set before open, because the first size is reported during open: it is checked right after,
  // with no event loop in between.
  gl.on_resize = [&](int w, int h) { resized = {w, h}; };
  // The rectangle is left, top, right, bottom: 380 - 60 = 320 wide and 310 - 70 = 240 high.
  ASSERT_TRUE(gl.open("Wyndra 3D", {60, 70, 380, 310}));
  ASSERT_TRUE(gl.is_open());
  EXPECT_EQ(gl.size(), (Size{320, 240}));
  EXPECT_EQ(resized, (Size{320, 240}));
  ASSERT_TRUE(gl.make_current());
  GLint depth_bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  EXPECT_GE(depth_bits, 16);

  // Fixed-function drawing with the depth test: the nearer red square wins
  // over the blue one drawn after it.
  glViewport(0, 0, 320, 240);
  glClearColor(0, 1, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // With these planes a vertex at z gets depth (1 - z) / 2. The red square at 0.2 stores 0.4,
  // which beats the cleared 1; the blue one at -0.5 has 0.75, which fails GL_LESS against 0.4.
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Spans half the view each way, pixels 80 to 240 across and 60 to 180 up, so (160, 120) lies
  // inside it and (5, 5) on the green background.
  auto square = [](float r, float g, float b, float z) {
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, -0.5f, z);
    glVertex3f(0.5f, -0.5f, z);
    glVertex3f(0.5f, 0.5f, z);
    glVertex3f(-0.5f, 0.5f, z);
    glEnd();
  };
  square(1, 0, 0, 0.2f);
  square(0, 0, 1, -0.5f);  // glOrtho looks down -z: this one is farther
  glDisable(GL_DEPTH_TEST);
  QtGlWindow& shown_by = host.qt_gl_window();
  gl.swap_buffers();
  // A painted frame reaches the window later, through the event loop; the two numbers are equal
  // once the latest one is on show.
  EXPECT_TRUE(wait_until([&] { return shown_by.frame_shown() == shown_by.frames_painted(); }))
      << "the frame drawn is not shown";

  std::vector<std::uint8_t> rgba;
  Size size;
  ASSERT_TRUE(gl.read_pixels(rgba, size));
  ASSERT_EQ(size, (Size{320, 240}));
  ASSERT_EQ(rgba.size(), 320u * 240u * 4u);
  auto pixel = [&](int x, int y) {  // y counted from the bottom
    // Rows are tightly packed, four bytes to a pixel: (160, 120) starts at (120 * 320 + 160) * 4 =
    // 154240.
    const std::size_t i = (static_cast<std::size_t>(y) * 320 + x) * 4;
    return std::array<int, 4>{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  };
  EXPECT_EQ(pixel(160, 120), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{0, 255, 0, 255}));

  // The paint hand-off runs with the context current.
  bool current_in_paint = false;
  gl.on_paint = [&] {
    current_in_paint = QOpenGLContext::currentContext() == host.qt_gl_window().widget()->context();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.swap_buffers();
  };
  gl.request_paint();
  // No waiting here: request_paint must have run on_paint before it returns.
  EXPECT_TRUE(current_in_paint);
  ASSERT_TRUE(gl.read_pixels(rgba, size));
  EXPECT_EQ(pixel(160, 120), (std::array<int, 4>{0, 0, 255, 255}));
  // What the window shows is that frame.
  EXPECT_TRUE(wait_until([&] { return shown_by.frame_shown() == shown_by.frames_painted(); }))
      << "the frame painted is not shown";
  const QImage shown = host.qt_gl_window().widget()->grabFramebuffer();
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(0, 0, 255));

  const auto rect = host.system().window_rect(WindowId::gl);
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->left, 60);
  EXPECT_EQ(rect->top, 70);
  gl.close();
  EXPECT_FALSE(gl.is_open());
  EXPECT_FALSE(gl.make_current());
}

// A key handler that throws leaves the window as it found it: the next key
// is handled, and a close from outside any event deletes the view at once
// (a close from inside an event only hides it until the event is over).
TEST(QtGlWindow, AHandlerThatThrowsLeavesNoEventRunning) {
  QtHost host;
  GlWindow& gl = host.gl_window();
  ASSERT_TRUE(gl.open("Wyndra 3D", {60, 70, 380, 310}));
  std::vector<int> keys;
  gl.on_char = [&](int c) {
    // Recorded before the throw, so the failing key appears in the list as well.
    keys.push_back(c);
    if (c == 'x') throw std::runtime_error("a handler's failure");
  };
  // A QPointer turns null when its object is deleted, which is how the end of the test sees that
  // the view has really gone.
  const QPointer<GlView> view = host.qt_gl_window().widget();
  auto press = [&](char c) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    // sendEvent delivers directly, without the event queue, so the handler's exception comes out
    // of press() where EXPECT_THROW can catch it.
    QCoreApplication::sendEvent(view.data(), &event);
  };
  EXPECT_THROW(press('x'), std::runtime_error);
  press('y');
  EXPECT_EQ(keys, (std::vector<int>{'x', 'y'}));
  gl.close();
  // Checked with no event loop turn after close: a deletion put off until later would leave the
  // pointer set.
  EXPECT_TRUE(view.isNull()) << "the view waits for an event that has ended";
}

// ---- file chooser ----

TEST(QtFileChooser, ReturnsTheChosenPathOrNothing) {
  QtHost host;
  const auto dir =
      std::filesystem::temp_directory_path() / ("wyndra_qt_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the chooser lists the folder.
  std::ofstream(dir / "DOME.PAY") << "x";
  FileRequest request;
  request.title = "Open Payout File";
  // Patterns are separated by semicolons here and must reach Qt separated by spaces, as the
  // expected name filters below show.
  request.filters = {{"Payout files", "*.PAY;*.pay"}, {"All files", "*.*"}};
  request.start_folder = dir.string();
  QStringList filters;
  QString folder;
  // Registered first because choose() does not return until the dialog has ended; the hook runs
  // while it waits.
  when_modal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Open Payout File");
    filters = dialog->nameFilters();
    folder = dialog->directory().absolutePath();
    dialog->selectFile("DOME.PAY");
    // QFileDialog makes accept() protected, while its base QDialog has it public, hence the cast.
    static_cast<QDialog*>(dialog)->accept();
  });
  const auto chosen = host.file_chooser().choose(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (dir / "DOME.PAY").string());
  EXPECT_EQ(filters, (QStringList{"Payout files (*.PAY *.pay)", "All files (*.*)"}));
  EXPECT_EQ(folder.toStdString(), dir.string());

  when_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(host.file_chooser().choose(request).has_value());

  // Save mode hands back an existing file without a question of its own.
  request.save = true;
  // Starts as true so that the check fails if the hook never runs. DOME.PAY already exists, the
  // case in which a save dialog would normally ask.
  bool asks_overwrite = true;
  when_modal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(dialog);
    asks_overwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile("DOME.PAY");
    static_cast<QDialog*>(dialog)->accept();
  });
  const auto saved = host.file_chooser().choose(request);
  EXPECT_FALSE(asks_overwrite);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, (dir / "DOME.PAY").string());
  std::filesystem::remove_all(dir);
}

// ---- system, processes, loop ----

TEST(QtSystem, ClockUserEnvironmentScreenAndProcesses) {
  QtHost host;
  SystemServices& sys = host.system();
  const DateTime now = sys.local_time();
  const QDate today = QDate::currentDate();
  EXPECT_EQ(now.year, today.year());
  EXPECT_EQ(now.month, today.month());
  // Qt counts Monday as 1 to Sunday as 7, the host Sunday as 0 to Saturday as 6; the remainder
  // turns 7 into 0 and leaves the rest.
  EXPECT_EQ(now.day_of_week, today.dayOfWeek() % 7);
  const double t0 = sys.monotonic_seconds();
  sys.sleep_ms(20);
  // Leaves a millisecond of slack for clock rounding, and sets no upper bound because a busy
  // machine may sleep longer.
  EXPECT_GE(sys.monotonic_seconds() - t0, 0.019);
  EXPECT_FALSE(sys.user_name().empty());
  ::setenv("WYNDRA_QT_TEST", "value", 1);
  EXPECT_EQ(sys.environment("WYNDRA_QT_TEST"), std::optional<std::string>("value"));
  EXPECT_FALSE(sys.environment("WYNDRA_QT_TEST_UNSET").has_value());
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(sys.screen_size(), (Size{screen.width(), screen.height()}));
  EXPECT_GT(screen.width(), 0);
  EXPECT_FALSE(sys.window_rect(WindowId::gl).has_value());
  // The text window can be placed before it shows.
  sys.set_window_rect(WindowId::text, {30, 40, 530, 340});
  host.text_window().write_bytes("-\r\n");
  // The wait's result is not tested: the comparison that follows fails on a timeout too, and
  // reports the rectangle actually found.
  wait_until([&] { return sys.window_rect(WindowId::text) == Rect{30, 40, 530, 340}; });
  EXPECT_EQ(sys.window_rect(WindowId::text), (Rect{30, 40, 530, 340}));

  EXPECT_EQ(host.processes().start({"true"}, true), 0);
  EXPECT_EQ(host.processes().start({"sh", "-c", "exit 3"}, true), 3);
  // A program that cannot be started gives -1, distinct from the exit statuses 0 and 3 above.
  EXPECT_EQ(host.processes().start({"/nonexistent/program"}, true), -1);
}

TEST(QtHostLoop, MessageLoopReturnsTheStatusGivenToQuit) {
  QtHost host;
  QTimer::singleShot(0, [&] { host.quit(3); });
  EXPECT_EQ(host.run_message_loop(), 3);
  // The status must be kept until a loop runs: the next call has to return at once with 4, neither
  // waiting for another quit nor repeating the 3.
  host.quit(4);  // before the loop runs
  EXPECT_EQ(host.run_message_loop(), 4);
}

}  // namespace
}  // namespace wyndra::platform::qt
