#include "platform/qt/qt_gl_window.h"

#include <GL/gl.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>

#include "platform/renderer_memory.h"

namespace wyndra::platform::qt {

GlView::GlView(QtGlWindow& owner) : owner_(owner) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  setFormat(format);
  // Keep the frame between paints: the system draws when it likes.
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
  // Moves without a button held reach the system too (they set the point a
  // drag starts from).
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void GlView::resizeGL(int, int) {
  owner_.resized();
}

void GlView::paintGL() {
  owner_.painted_by_qt();
}

void GlView::closeEvent(QCloseEvent* event) {
  event->accept();
  owner_.closed_by_user();
}

namespace {

int held_buttons(Qt::MouseButtons buttons) {
  int held = 0;
  if (buttons & Qt::LeftButton) held |= gl_left;
  if (buttons & Qt::RightButton) held |= gl_right;
  if (buttons & Qt::MiddleButton) held |= gl_middle;
  return held;
}

// Counts an event of the view as running for as long as its handler runs,
// however the handler ends: a close after a handler that threw deletes the
// view at once instead of waiting for an event that is over.
class EventScope {
 public:
  explicit EventScope(int& depth) : depth_(depth) { ++depth_; }
  ~EventScope() { --depth_; }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

void GlView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int buttons = held_buttons(event->buttons());
  owner_.handle([&] {
    if (owner_.on_mouse_move) owner_.on_mouse_move(p.x(), p.y(), buttons);
  });
}

void GlView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  owner_.handle([&] {
    if (owner_.on_double_click) owner_.on_double_click(p.x(), p.y());
  });
}

void GlView::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() != 1 || text[0].unicode() > 255 || text[0].unicode() < 32) {
    QOpenGLWidget::keyPressEvent(event);
    return;
  }
  const int character = text[0].unicode();
  owner_.handle([&] {
    if (owner_.on_char) owner_.on_char(character);
  });
}

QtGlWindow::~QtGlWindow() {
  paint_timer_.stop();
  close();
}

bool QtGlWindow::open(const std::string& title, const Rect& placement) {
  close();
  auto* view = new GlView(*this);
  // The renderer's memory goes back to the system once the view and its
  // context are gone, however the window closes.
  QObject::connect(view, &QObject::destroyed, [] { release_freed_memory(); });
  QObject::connect(view, &QOpenGLWidget::frameSwapped, view,
                   [this] { frame_shown_ = frames_painted_; });
  view->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  if (placement.width() > 0 && placement.height() > 0) {
    view->resize(placement.width(), placement.height());
    view->move(placement.left, placement.top);
  } else {
    view->resize(640, 480);
  }
  view_ = view;
  needs_paint_ = true;
  view->show();
  // The context is made when the widget first shows; wait for it, taking no
  // user input meanwhile.
  QElapsedTimer waited;
  waited.start();
  while (view_ && !view_->isValid() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  if (!view_ || !view_->isValid()) {
    close();
    return false;
  }
  resized();
  return true;
}

void QtGlWindow::close() {
  paint_timer_.stop();
  if (!view_) return;
  GlView* view = view_.data();
  view_ = nullptr;
  if (in_event_ > 0) {
    view->hide();
    view->deleteLater();
  } else {
    delete view;
  }
}

void QtGlWindow::closed_by_user() {
  if (!view_) return;
  if (on_close) {
    handle(on_close);
    if (!view_) return;
  }
  paint_timer_.stop();
  view_->deleteLater();
  view_ = nullptr;
}

void QtGlWindow::handle(const std::function<void()>& handler) {
  if (!make_current()) return;
  const EventScope scope(in_event_);
  handler();
}

void QtGlWindow::schedule_paint(int delay_ms) {
  if (!view_) return;
  paint_timer_.setSingleShot(true);
  paint_timer_.setTimerType(Qt::PreciseTimer);
  paint_timer_.disconnect();
  QObject::connect(&paint_timer_, &QTimer::timeout, view_, [this] {
    const EventScope scope(in_event_);
    request_paint();
  });
  paint_timer_.start(delay_ms < 0 ? 0 : delay_ms);
}

void QtGlWindow::take_focus() {
  if (!view_) return;
  view_->activateWindow();
  view_->setFocus(Qt::OtherFocusReason);
}

std::vector<GlyphBitmap> QtGlWindow::font_glyphs(const std::string& face, int pixel_height,
                                                 int weight, int count) {
  QFont font(QString::fromStdString(face));
  font.setPixelSize(pixel_height);
  font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  const QFontMetrics metrics(font);
  const int cell_height = metrics.height();
  const int descent = metrics.descent();
  std::vector<GlyphBitmap> glyphs(static_cast<std::size_t>(count < 0 ? 0 : count));
  for (int c = 0; c < count; ++c) {
    GlyphBitmap& g = glyphs[static_cast<std::size_t>(c)];
    const QChar ch(static_cast<char16_t>(c));
    g.advance = static_cast<float>(metrics.horizontalAdvance(ch));
    if (c < 32 || c == 127 || ch.isSpace()) continue;
    const int width = metrics.horizontalAdvance(ch) + 2;
    QImage image(width, cell_height, QImage::Format_Grayscale8);
    image.fill(0);
    {
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(0, cell_height - descent, QString(ch));
    }
    g.width = width;
    g.height = cell_height;
    g.origin_x = 0;
    g.origin_y = static_cast<float>(descent);
    const int row_bytes = (width + 7) / 8;
    g.bits.assign(static_cast<std::size_t>(row_bytes * cell_height), 0);
    // glBitmap rows run bottom-up; a pixel at least half covered is set.
    for (int y = 0; y < cell_height; ++y) {
      const uchar* line = image.constScanLine(cell_height - 1 - y);
      for (int x = 0; x < width; ++x)
        if (line[x] >= 128)
          g.bits[static_cast<std::size_t>(y * row_bytes + x / 8)] |=
              static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return glyphs;
}

bool QtGlWindow::make_current() {
  if (!view_ || !view_->isValid()) return false;
  view_->makeCurrent();
  return QOpenGLContext::currentContext() == view_->context();
}

void QtGlWindow::swap_buffers() {
  if (!view_) return;
  glFlush();
  // Inside Qt's own paint the frame is shown when it returns; outside, the
  // system has drawn a frame of its own and the view shows it.
  if (in_paint_) return;
  needs_paint_ = false;
  ++frames_painted_;
  view_->update();
}

Size QtGlWindow::size() const {
  if (!view_) return {};
  const qreal ratio = view_->devicePixelRatioF();
  return {qRound(view_->width() * ratio), qRound(view_->height() * ratio)};
}

void QtGlWindow::resized() {
  needs_paint_ = true;
  if (!make_current()) return;
  const Size s = size();
  if (on_resize) on_resize(s.width, s.height);
}

void QtGlWindow::painted_by_qt() {
  // Qt paints the view with its framebuffer bound; the frame is kept between
  // paints, so the system is asked only when there is none.
  if (!needs_paint_ || in_paint_ || !on_paint) return;
  needs_paint_ = false;
  in_paint_ = true;
  on_paint();
  in_paint_ = false;
  ++frames_painted_;
}

void QtGlWindow::request_paint() {
  if (in_paint_ || !make_current()) return;
  needs_paint_ = false;
  in_paint_ = true;
  if (on_paint) on_paint();
  in_paint_ = false;
  ++frames_painted_;
  if (view_) view_->update();
}

bool QtGlWindow::read_pixels(std::vector<std::uint8_t>& rgba, Size& out_size) {
  if (!make_current()) return false;
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glFinish();
  out_size = size();
  rgba.assign(static_cast<std::size_t>(out_size.width) * out_size.height * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out_size.width, out_size.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return glGetError() == GL_NO_ERROR;
}

}  // namespace wyndra::platform::qt
