#include "platform/qt/qt_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace wyndra::platform::qt {
namespace {

QMargins frame_margins(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

void apply(QWidget& window, const QRect& frame) {
  const QMargins margins = frame_margins(window);
  // A top-level window's position is that of its frame.
  window.move(frame.topLeft());
  window.resize(std::max(1, frame.width() - margins.left() - margins.right()),
                std::max(1, frame.height() - margins.top() - margins.bottom()));
}

// Watches a window not yet decorated and places it again once the window
// manager has framed it. A window manager that never frames it (none runs)
// leaves the watcher waiting, which costs nothing.
class FramePlacer : public QObject {
 public:
  static constexpr const char* kName = "wyndra_frame_placer";

  FramePlacer(QWidget& window, const QRect& frame, bool keep_size = false)
      : QObject(&window), window_(&window), keep_size_(keep_size) {
    setObjectName(QString::fromLatin1(kName));
    wanted_ = frame;
    window.installEventFilter(this);
  }
  void set_wanted(const QRect& frame, bool keep_size) {
    wanted_ = frame;
    keep_size_ = keep_size;
  }

 protected:
  // The frame may come with no event of its own (a window kept in place by
  // its gravity gets no move): any event of the window is a time to look.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() == QEvent::DeferredDelete ||
        frame_margins(*window_).isNull())
      return false;
    window_->removeEventFilter(this);
    // Placed once the event is through, not in the middle of it.
    QMetaObject::invokeMethod(
        window_.data(),
        [window = window_, frame = wanted_, keep_size = keep_size_] {
          if (!window) return;
          if (keep_size)
            window->move(frame.topLeft());
          else
            apply(*window, frame);
        },
        Qt::QueuedConnection);
    deleteLater();
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QRect wanted_;
  bool keep_size_ = false;
};

FramePlacer* waiting_placer(QWidget& window) {
  return window.findChild<FramePlacer*>(QString::fromLatin1(FramePlacer::kName),
                                        Qt::FindDirectChildrenOnly);
}

}  // namespace

QRect fitted_to_screen(const QRect& frame) {
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return frame;
  const QRect area = screen->availableGeometry();
  const int width = std::min(frame.width(), area.width());
  const int height = std::min(frame.height(), area.height());
  const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - width);
  const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - height);
  return {left, top, width, height};
}

void place_frame(QWidget& window, const QRect& frame) {
  const QRect fitted = fitted_to_screen(frame);
  auto* waiting = waiting_placer(window);
  const bool framed = !frame_margins(window).isNull();
  if (!framed && !waiting) waiting = new FramePlacer(window, fitted);
  if (waiting) waiting->set_wanted(fitted, false);
  apply(window, fitted);
}

void place_frame_corner(QWidget& window, const QPoint& corner, const QWidget* reference) {
  const QRect wanted(corner, window.frameGeometry().size());
  if (!frame_margins(window).isNull()) {
    window.move(corner);
    return;
  }
  auto* waiting = waiting_placer(window);
  if (!waiting) waiting = new FramePlacer(window, wanted, true);
  waiting->set_wanted(wanted, true);
  // Until it is framed, the window stands where its client area will be.
  const QMargins guess = reference ? frame_margins(*reference) : QMargins();
  window.move(corner + QPoint(guess.left(), guess.top()));
}

QSize client_size_in_frame(const QWidget& window, const QSize& frame, const QWidget* reference) {
  QMargins margins = frame_margins(window);
  if (margins.isNull() && reference) margins = frame_margins(*reference);
  return {std::max(1, frame.width() - margins.left() - margins.right()),
          std::max(1, frame.height() - margins.top() - margins.bottom())};
}

}  // namespace wyndra::platform::qt
