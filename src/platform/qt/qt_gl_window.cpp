#include "platform/qt/qt_gl_window.h"

#include <GL/gl.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QSurfaceFormat>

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

QtGlWindow::~QtGlWindow() {
  close();
}

bool QtGlWindow::open(const std::string& title, const Rect& placement) {
  close();
  auto* view = new GlView(*this);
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
  if (!view_) return;
  GlView* view = view_.data();
  view_ = nullptr;
  delete view;
}

void QtGlWindow::closed_by_user() {
  if (!view_) return;
  view_->deleteLater();
  view_ = nullptr;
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
}

void QtGlWindow::request_paint() {
  if (in_paint_ || !make_current()) return;
  needs_paint_ = false;
  in_paint_ = true;
  if (on_paint) on_paint();
  in_paint_ = false;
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
