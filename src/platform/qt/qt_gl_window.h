#pragma once

#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>

#include "platform/gl_window.h"

namespace wyndra::platform::qt {

class QtGlWindow;

// The 3D window's widget. It draws into its own framebuffer object, which
// keeps the frame between paints, so the system may draw outside paint and
// read the frame back at any time.
class GlView : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit GlView(QtGlWindow& owner);

 protected:
  void initializeGL() override {}
  void resizeGL(int width, int height) override;
  void paintGL() override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QtGlWindow& owner_;
};

// The 3D window: a top-level QOpenGLWidget with an OpenGL compatibility
// context and a 24-bit depth buffer. swap_buffers shows the frame drawn.
class QtGlWindow : public GlWindow {
 public:
  QtGlWindow() = default;
  ~QtGlWindow() override;
  QtGlWindow(const QtGlWindow&) = delete;
  QtGlWindow& operator=(const QtGlWindow&) = delete;

  bool open(const std::string& title, const Rect& placement) override;
  bool is_open() const override { return view_ != nullptr; }
  void close() override;
  bool make_current() override;
  void swap_buffers() override;
  Size size() const override;
  bool read_pixels(std::vector<std::uint8_t>& rgba, Size& size) override;
  void request_paint() override;
  void schedule_paint(int delay_ms) override;
  void take_focus() override;
  std::vector<GlyphBitmap> font_glyphs(const std::string& face, int pixel_height, int weight,
                                       int count) override;

  GlView* widget() const { return view_; }
  // The frames the system has finished in the view, counted from 1, and the
  // number of the last of them the screen has shown (as Qt handed it to the
  // window system): a caller that looks at the screen waits until it shows
  // the frame it asked for.
  long long frames_painted() const { return frames_painted_; }
  long long frame_shown() const { return frame_shown_; }

 private:
  friend class GlView;
  void resized();
  void painted_by_qt();
  void closed_by_user();
  // Runs a handler of the system for an event of the view with the context
  // current; a close from inside it waits until the event is over.
  void handle(const std::function<void()>& handler);

  QPointer<GlView> view_;
  QTimer paint_timer_;
  int in_event_ = 0;
  bool in_paint_ = false;
  bool needs_paint_ = true;  // the framebuffer was (re)made and holds no frame
  long long frames_painted_ = 0;
  long long frame_shown_ = 0;
};

}  // namespace wyndra::platform::qt
