/*
 * Turns world coordinates into pixels at the moment of drawing and keeps the results as a list of
 * items, so a later change of mapping leaves earlier items where they were. Successive line_to
 * calls grow one polyline, the last item in the list, for as long as path_open_ holds. Whatever
 * adds another item, changes the pen or empties the list must therefore close the path. Adding to
 * the list or clearing it tells the host through on_drawn.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wyndra::platform {

// A zero extent becomes 1, because the mapping to pixels divides by it.
void Canvas::set_window(double origin_x, double origin_y, double extent_x, double extent_y) {
  win_org_x_ = origin_x;
  win_org_y_ = origin_y;
  win_ext_x_ = extent_x == 0 ? 1 : extent_x;
  win_ext_y_ = extent_y == 0 ? 1 : extent_y;
}

// The viewport extent is a divisor as well, in to_world and column_span, so zero is replaced here
// too.
void Canvas::set_viewport(int origin_x, int origin_y, int extent_x, int extent_y) {
  vp_org_x_ = origin_x;
  vp_org_y_ = origin_y;
  vp_ext_x_ = extent_x == 0 ? 1 : extent_x;
  vp_ext_y_ = extent_y == 0 ? 1 : extent_y;
}

Point Canvas::to_device(double x, double y) const {
  return {device_x(x), round_to_pixel((y - win_org_y_) * vp_ext_y_ / win_ext_y_ + vp_org_y_)};
}

Canvas::ColumnSpan Canvas::column_span(double x) const {
  const double v = unrounded_device_x(x);
  ColumnSpan span{round_to_pixel(v), x, x};
  // Written as a negated comparison so that a value that is not a number also lands here; the
  // infinities make first > last, an empty span.
  if (!(std::fabs(v) <= 1e9)) {
    span.first = INFINITY;
    span.last = -INFINITY;
    return span;
  }
  // The mapping and the rounding within a billion pixels never turn back
  // as x grows (or never go on, for a negative extent), so every x between
  // two of a column is in it. Its world edges, worked back, show where to
  // look for its last whole numbers (graph coordinates are whole); one
  // found a step off still bounds it.
  const auto in_column = [&](double w) {
    const double u = unrounded_device_x(w);
    return std::fabs(u) <= 1e9 && round_to_pixel(u) == span.column;
  };
  const auto world = [&](double device) {
    return (device - vp_org_x_) * win_ext_x_ / vp_ext_x_ + win_org_x_;
  };
  // The column's edges lie half a pixel either side of it; a negative extent swaps them, hence the
  // min and max. With a window extent of 1000 over 100 pixels and both origins 0, x = 50 is column
  // 5 with edges 45 and 55. Since 55 maps to 5.5 and rounds to 6, last becomes 54, while 45 maps
  // to 4.5, rounds to 5 and becomes first.
  const double a = world(span.column - 0.5);
  const double b = world(span.column + 0.5);
  const double low = std::ceil(std::min(a, b));
  const double high = std::floor(std::max(a, b));
  // Candidates are tried from the outside in and each is checked against the real mapping, so
  // rounding in the worked-back edge cannot let in a wrong x. If none fits, the span still holds x
  // itself.
  for (const double w : {high + 1, high, high - 1})
    if (w > span.last && in_column(w)) {
      span.last = w;
      break;
    }
  for (const double w : {low - 1, low, low + 1})
    if (w < span.first && in_column(w)) {
      span.first = w;
      break;
    }
  return span;
}

void Canvas::to_world(int device_x, int device_y, double& x, double& y) const {
  x = (device_x - vp_org_x_) * win_ext_x_ / vp_ext_x_ + win_org_x_;
  y = (device_y - vp_org_y_) * win_ext_y_ / vp_ext_y_ + win_org_y_;
}

// Closing the path makes the next line_to start a new item with this pen, from the same current
// point.
void Canvas::select_pen(Colour colour, int width, PenStyle style) {
  pen_ = colour;
  pen_width_ = width < 1 ? 1 : width;
  pen_style_ = style;
  path_open_ = false;
}

void Canvas::move_to(double x, double y) {
  current_ = to_device(x, y);
  path_open_ = false;
}

// The first segment after a move copies the pen into a new item that starts at current_; later
// segments append to items_.back(), which is right only while that polyline is the last item.
void Canvas::line_to(double x, double y) {
  const Point p = to_device(x, y);
  if (!path_open_) {
    CanvasItem item;
    item.kind = CanvasItem::Kind::polyline;
    item.points = {current_};
    item.pen = pen_;
    item.pen_width = pen_width_;
    item.pen_style = pen_style_;
    items_.push_back(std::move(item));
    path_open_ = true;
  }
  items_.back().points.push_back(p);
  current_ = p;
  drawn();
}

// Fewer than two points draw nothing, and an odd value at the end is ignored. The path is closed
// afterwards so that a later line_to does not extend this item.
void Canvas::polyline(const std::vector<double>& xy) {
  if (xy.size() < 4) return;
  move_to(xy[0], xy[1]);
  for (std::size_t i = 2; i + 1 < xy.size(); i += 2) line_to(xy[i], xy[i + 1]);
  path_open_ = false;
}

void Canvas::polygon(const std::vector<double>& xy, bool filled) {
  std::vector<Point> points;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back(to_device(xy[i], xy[i + 1]));
  add_shape(CanvasItem::Kind::polygon, std::move(points), filled);
}

void Canvas::rectangle(double x1, double y1, double x2, double y2, bool filled) {
  add_shape(CanvasItem::Kind::rectangle, {to_device(x1, y1), to_device(x2, y2)}, filled);
}

// Shapes take the selected pen and brush; they end any open line path.
void Canvas::add_shape(CanvasItem::Kind kind, std::vector<Point> points, bool filled) {
  CanvasItem item;
  item.kind = kind;
  item.points = std::move(points);
  item.pen = pen_;
  item.pen_width = pen_width_;
  item.pen_style = pen_style_;
  item.filled = filled;
  item.fill = brush_;
  items_.push_back(std::move(item));
  path_open_ = false;
  drawn();
}

// The size is in pixels, so a marker does not scale with the mapping: half = 3 around pixel (10,
// 10) spans 7 to 13 on both axes. The selected pen and brush are neither used nor changed.
void Canvas::marker(double x, double y, int half, Colour colour, bool filled) {
  const Point c = to_device(x, y);
  CanvasItem item;
  item.kind = CanvasItem::Kind::rectangle;
  item.points = {{c.x - half, c.y - half}, {c.x + half, c.y + half}};
  item.pen = colour;
  item.filled = filled;
  item.fill = colour;
  items_.push_back(std::move(item));
  path_open_ = false;
  drawn();
}

void Canvas::text_out(double x, double y, std::string text) {
  CanvasItem item;
  item.kind = CanvasItem::Kind::text;
  item.points = {to_device(x, y)};
  item.pen = text_colour_;
  item.text = std::move(text);
  item.align = text_align_;
  items_.push_back(std::move(item));
  path_open_ = false;
  drawn();
}

// The path must be closed here, or the next line_to would append to an item that is gone. Mapping,
// pen and current point are kept.
void Canvas::clear() {
  items_.clear();
  path_open_ = false;
  drawn();
}

void Canvas::invalidate() {
  if (on_invalidate) on_invalidate();
}

}  // namespace wyndra::platform
