#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/main_window.h"

class QMenu;

namespace wyndra::platform::qt {

class QtMainWindow;

// The main window's client area: shows the canvas on white. The paint
// procedure runs when the window is new or resized and when the system
// invalidates it, as WM_PAINT came; drawing made at other times shows as
// soon as the loop runs and stays until then.
class CanvasView : public QWidget {
  Q_OBJECT

 public:
  explicit CanvasView(QtMainWindow& owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QtMainWindow& owner_;
};

// The top-level frame; its close box asks the procedure.
class MainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainFrame(QtMainWindow& owner) : owner_(owner) {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QtMainWindow& owner_;
};

// Draws canvas items with a painter (the view's paint and tests use it).
void paint_canvas(QPainter& painter, const Canvas& canvas);

// The main window: a QMainWindow whose menu bar is rebuilt from the MenuBar
// model and whose central widget shows the retained canvas.
class QtMainWindow : public MainWindow {
 public:
  QtMainWindow();
  ~QtMainWindow() override;
  QtMainWindow(const QtMainWindow&) = delete;
  QtMainWindow& operator=(const QtMainWindow&) = delete;

  void create(const std::string& title, MainWindowEvents& events) override;
  void set_title(const std::string& title) override;
  void set_menu(const MenuBar& menu) override;
  Canvas& canvas() override { return canvas_; }
  void destroy() override;
  bool exists() const override { return frame_ != nullptr; }

  MainFrame* frame() const { return frame_; }
  CanvasView* view() const { return view_; }
  MainWindowEvents* events() const override { return events_; }
  // A menu command has been chosen and has not finished yet (it may be
  // waiting in the queue or running, with its dialogs open).
  bool command_pending() const { return commands_pending_ > 0; }
  // Called once the window is created and shown.
  std::function<void()> on_created;

 private:
  friend class CanvasView;
  friend class MainFrame;
  void build_menu();
  void add_items(QMenu& menu, const std::vector<MenuItem>& items);
  void post_command(int command);
  void schedule_task(int delay_ms, std::function<void()> task) override;

  QPointer<MainFrame> frame_;
  QPointer<CanvasView> view_;
  std::vector<QPointer<MainFrame>> retired_;  // destroyed, deletion pending
  MainWindowEvents* events_ = nullptr;
  Canvas canvas_;
  MenuBar menu_;
  std::string title_;
  bool painting_ = false;
  // The next paint asks the procedure first (the window is new or resized,
  // or the system invalidated it); other paints show the drawing as it
  // stands, so what was drawn outside paint stays until then.
  bool procedure_paint_ = true;
  bool show_pending_ = false;  // drawing made outside paint awaits a paint
  bool resized_ = false;       // the client area was resized since the last paint
  QSize painted_size_;         // the client size of the procedure's last paint
  int commands_pending_ = 0;
};

}  // namespace wyndra::platform::qt
