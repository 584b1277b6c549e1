/*
 * Keeps a top-level window whose client area is redrawn from a retained list of canvas items and
 * whose menu bar is rebuilt from a model. Canvas callbacks set flags in the window object and ask
 * Qt for an update; the view's paint event reads those flags, runs the system's paint procedure if
 * it is due, then replays the items. Mouse, resize, close and menu events go the other way, to the
 * handler object that create() stores and destroy() drops. destroy() hides and retires the frame,
 * and its deletion follows from the event loop or from the destructor.
 */
#include "platform/qt/qt_main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace wyndra::platform::qt {
namespace {

// How long a task held back by a modal window waits before it looks again, in milliseconds.
constexpr int kModalRetryMs = 20;

// Red is in the lowest byte: 0xff8000 gives red 0, green 128, blue 255.
QColor colour_of(Colour c) {
  return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

QString from_utf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QPen pen_of(const CanvasItem& item) {
  QPen pen(colour_of(item.pen));
  // Qt takes width 0 as a cosmetic pen, so 0 and below are raised to 1.
  pen.setWidth(std::max(1, item.pen_width));
  if (item.pen_style == PenStyle::dash) pen.setStyle(Qt::DashLine);
  if (item.pen_style == PenStyle::dash_dot) pen.setStyle(Qt::DashDotLine);
  // Wide pens are geometric pens with round ends and joins, as GDI draws them.
  if (item.pen_width > 1) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

QPolygon polygon_of(const std::vector<Point>& points) {
  QPolygon out;
  out.reserve(static_cast<qsizetype>(points.size()));
  for (const Point& p : points) out << QPoint(p.x, p.y);
  return out;
}

}  // namespace

void paint_canvas(QPainter& painter, const Canvas& canvas) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const CanvasItem& item : canvas.items()) {
    switch (item.kind) {
      case CanvasItem::Kind::polyline:
        if (item.points.size() < 2) break;
        painter.setPen(pen_of(item));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polygon_of(item.points));
        break;
      case CanvasItem::Kind::polygon:
        if (item.points.size() < 2) break;
        painter.setPen(pen_of(item));
        painter.setBrush(item.filled ? QBrush(colour_of(item.fill)) : QBrush(Qt::NoBrush));
        painter.drawPolygon(polygon_of(item.points));
        break;
      case CanvasItem::Kind::rectangle: {
        if (item.points.size() < 2) break;
        // GDI's Rectangle covers left..right-1 and top..bottom-1.
        const int left = std::min(item.points[0].x, item.points[1].x);
        // The two points may be any opposite corners; min and max put them in order, so the widths
        // below are not negative.
        const int right = std::max(item.points[0].x, item.points[1].x);
        const int top = std::min(item.points[0].y, item.points[1].y);
        const int bottom = std::max(item.points[0].y, item.points[1].y);
        if (item.filled)
          painter.fillRect(QRect(left, top, right - left, bottom - top), colour_of(item.fill));
        painter.setPen(pen_of(item));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the size given, hence the -1. Corners (10,10)
        // and (20,15) fill 10 by 5 pixels, and an outline of size 9 by 4 covers the same columns
        // 10 to 19 and rows 10 to 14. The clamp keeps an empty rectangle from getting a negative
        // size.
        painter.drawRect(
            QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1)));
        break;
      }
      case CanvasItem::Kind::text: {
        if (item.points.empty()) break;
        // TextOut places the text's top left at the point, or with bottom
        // and centre alignment the middle of its bottom edge.
        painter.setPen(colour_of(item.pen));
        const QString text = from_utf8(item.text);
        const QFontMetrics metrics = painter.fontMetrics();
        // drawText takes the baseline, so the ascent leads down from the top edge, and for bottom
        // alignment the descent leads up from the bottom edge. A text 40 wide centred at x 100
        // starts at 80.
        QPoint at(item.points[0].x, item.points[0].y + metrics.ascent());
        if (item.align == TextAlign::bottom_centre)
          at = QPoint(item.points[0].x - metrics.horizontalAdvance(text) / 2,
                      item.points[0].y - metrics.descent());
        painter.drawText(at, text);
        break;
      }
    }
  }
}

// ---- the client area ----

CanvasView::CanvasView(QtMainWindow& owner) : owner_(owner) {
  // Qt does not erase the view before a paint, so paintEvent has to cover the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setMouseTracking(false);
}

void CanvasView::paintEvent(QPaintEvent*) {
  owner_.show_pending_ = false;
  // A resize calls for the procedure's paint only when the client size in
  // the end differs from the one it last painted at: a menu bar put in again
  // resizes the client area and back before it is shown.
  if (owner_.resized_ && size() != owner_.painted_size_) owner_.procedure_paint_ = true;
  owner_.resized_ = false;
  if (owner_.procedure_paint_) {
    owner_.procedure_paint_ = false;
    owner_.painted_size_ = size();
    // While this is set the canvas callbacks return at once; otherwise the procedure's own drawing
    // would ask for another paint each time.
    owner_.painting_ = true;
    if (owner_.events_) owner_.events_->on_paint();
    owner_.painting_ = false;
  }
  // The painter starts after the procedure has run, so the items it has just drawn are in this
  // same paint.
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  paint_canvas(painter, owner_.canvas_);
}

void CanvasView::resizeEvent(QResizeEvent*) {
  owner_.resized_ = true;
  // Set before on_size, so a handler that reads the canvas finds the new size.
  owner_.canvas_.client_size = {width(), height()};
  if (owner_.events_) owner_.events_->on_size(width(), height());
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
  int button = 0;
  if (event->button() == Qt::LeftButton) button = 1;
  if (event->button() == Qt::RightButton) button = 2;
  if (button == 0 || !owner_.events_) return;
  const QPoint at = event->position().toPoint();
  owner_.events_->on_mouse_release(button, at.x(), at.y());
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // The procedure decides, and destroys the window itself.
  event->ignore();
  if (owner_.events_) owner_.events_->on_close_request();
}

// ---- the main window ----

QtMainWindow::QtMainWindow() {
  // Only marks the paint as due; the procedure runs later from paintEvent, and several
  // invalidations before then lead to one run.
  canvas_.on_invalidate = [this] {
    if (!view_ || painting_) return;
    procedure_paint_ = true;
    view_->update();
  };
  // Shows the items without running the procedure. The pending flag lets a run of drawing calls
  // ask for one update, until paintEvent clears it.
  canvas_.on_drawn = [this] {
    if (!view_ || painting_ || show_pending_) return;
    show_pending_ = true;
    view_->update();
  };
}

QtMainWindow::~QtMainWindow() {
  canvas_.on_invalidate = nullptr;
  canvas_.on_drawn = nullptr;
  // Frames refer back to this object, so they are deleted here rather than left to the event loop.
  // A pointer is null where Qt has already deleted the frame, and deleting null does nothing.
  delete frame_.data();
  for (auto& frame : retired_) delete frame.data();
}

void QtMainWindow::create(const std::string& title, MainWindowEvents& events) {
  title_ = title;
  // Stored before the frame is shown, since showing it can already deliver a resize to on_size.
  events_ = &events;
  if (!frame_) {
    frame_ = new MainFrame(*this);
    view_ = new CanvasView(*this);
    procedure_paint_ = true;
    show_pending_ = false;
    frame_->setCentralWidget(view_);
    QSize size(1024, 720);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // At most nine tenths of the free screen area: 1280 by 720 free gives 1024 by 648.
      size = size.boundedTo(area.size() * 9 / 10);
      frame_->move(area.topLeft() + QPoint(20, 20));
    }
    frame_->resize(size);
  }
  frame_->setWindowTitle(from_utf8(title_));
  build_menu();
  frame_->show();
  canvas_.client_size = {view_->width(), view_->height()};
  if (on_created) on_created();
}

void QtMainWindow::set_title(const std::string& title) {
  title_ = title;
  if (frame_) frame_->setWindowTitle(from_utf8(title_));
}

void QtMainWindow::set_menu(const MenuBar& menu) {
  // Kept even when there is no frame yet; create() builds the bar from it.
  menu_ = menu;
  build_menu();
}

void QtMainWindow::schedule_task(int delay_ms, std::function<void()> task) {
  // Qt drops the timer if its context object is deleted first, so a task set while a frame exists
  // does not outlive that frame.
  QObject* context = frame_ ? static_cast<QObject*>(frame_.data()) : QCoreApplication::instance();
  QTimer::singleShot(std::max(0, delay_ms), context, [this, task = std::move(task)]() mutable {
    // The main loop's work: while a modal window runs its own loop, the task
    // waits for it to close.
    if (QApplication::activeModalWidget()) {
      schedule_task(kModalRetryMs, std::move(task));
      return;
    }
    task();
  });
}

void QtMainWindow::post_command(int command) {
  // Delivered once the menu has closed, like a posted WM_COMMAND; the command
  // may rebuild the menu that sent it.
  ++commands_pending_;
  const bool posted = QMetaObject::invokeMethod(
      frame_.data(),
      [this, command] {
        // Counts the command as finished when the handler returns or throws. The handler may call
        // destroy(), which sets the count to 0; the test then keeps it from falling to -1.
        struct Done {
          int& pending;
          ~Done() {
            if (pending > 0) --pending;
          }
        } done{commands_pending_};
        if (events_) events_->on_command(command);
      },
      Qt::QueuedConnection);
  if (!posted) --commands_pending_;
}

void QtMainWindow::add_items(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
    } else if (item.popup) {
      QMenu* sub = menu.addMenu(from_utf8(item.caption));
      sub->menuAction()->setEnabled(item.enabled);
      add_items(*sub, item.items);
    } else {
      QAction* action = menu.addAction(from_utf8(item.caption));
      action->setEnabled(item.enabled);
      action->setData(item.command);
      // Copied by value, because the item belongs to menu_, which set_menu() may replace while the
      // action still exists.
      const int command = item.command;
      QObject::connect(action, &QAction::triggered, frame_.data(),
                       [this, command] { post_command(command); });
    }
  }
}

void QtMainWindow::build_menu() {
  if (!frame_) return;
  // A new bar each time; QMainWindow disposes of the old one.
  auto* bar = new QMenuBar;
  for (const MenuItem& top : menu_.popups()) {
    if (top.separator) continue;
    if (top.popup) {
      QMenu* menu = bar->addMenu(from_utf8(top.caption));
      menu->menuAction()->setEnabled(top.enabled);
      add_items(*menu, top.items);
    } else {
      QAction* action = bar->addAction(from_utf8(top.caption));
      action->setEnabled(top.enabled);
      action->setData(top.command);
      const int command = top.command;
      QObject::connect(action, &QAction::triggered, frame_.data(),
                       [this, command] { post_command(command); });
    }
  }
  frame_->setMenuBar(bar);
}

void QtMainWindow::destroy() {
  // Cleared first, so events caused by hiding the frame, and commands still queued, find no
  // handler.
  events_ = nullptr;
  // Commands still queued go with the frame.
  commands_pending_ = 0;
  if (!frame_) return;
  MainFrame* frame = frame_.data();
  frame_ = nullptr;
  view_ = nullptr;
  frame->hide();
  // Deletion is deferred because destroy() may be called from the frame's own close event, which
  // still has to return through it.
  frame->deleteLater();
  // Entries turn null once Qt has deleted their frames; dropping them keeps the list to frames
  // still awaiting deletion.
  std::erase(retired_, nullptr);
  retired_.emplace_back(frame);
}

}  // namespace wyndra::platform::qt
