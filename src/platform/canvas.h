#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace wyndra::platform {

// Windows colour value: red in the low byte, then green, then blue.
using Colour = std::uint32_t;
constexpr Colour rgb(int r, int g, int b) {
  return static_cast<Colour>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// The device pixel of a mapped coordinate: the nearest, halves away from zero; a coordinate
// beyond a billion pixels stops there, one that is not a number gives 0.
inline int round_to_pixel(double v) {
  if (std::fabs(v) <= 1e9) {
    const int whole = static_cast<int>(v);
    const double fraction = v - static_cast<double>(whole);
    return whole + static_cast<int>(fraction >= 0.5) - static_cast<int>(fraction <= -0.5);
  }
  if (!std::isfinite(v)) return 0;
  return v > 0 ? 1000000000 : -1000000000;
}

// How a pen draws its line.
enum class PenStyle { solid, dash, dash_dot };

// Where a text stands against its reference point.
enum class TextAlign {
  top_left,      // the point is the text's top left corner
  bottom_centre  // the point is the middle of the text's bottom edge
};

// One retained drawing primitive, in device (client) pixels.
struct CanvasItem {
  enum class Kind { polyline, polygon, rectangle, text };
  Kind kind = Kind::polyline;
  std::vector<Point> points;  // polyline, polygon; rectangle: two corners; text: origin
  Colour pen = 0;
  int pen_width = 1;
  PenStyle pen_style = PenStyle::solid;
  bool filled = false;
  Colour fill = 0;
  std::string text;  // UTF-8
  TextAlign align = TextAlign::top_left;
};

// The main window's 2D drawing: a retained list of primitives with a
// world-to-device mapping. Drawing may happen outside paint; the host shows
// the list whenever it paints.
class Canvas {
 public:
  // Mapping: device = (world - window_origin) * viewport_extent / window_extent
  //                   + viewport_origin, per axis (extents may be negative).
  void set_window(double origin_x, double origin_y, double extent_x, double extent_y);
  void set_viewport(int origin_x, int origin_y, int extent_x, int extent_y);
  Point to_device(double x, double y) const;
  // to_device(x, y).x, for a caller that maps many x alone.
  int device_x(double x) const { return round_to_pixel(unrounded_device_x(x)); }
  // The world x's around x that map to the column x maps to, for a caller
  // that maps many x in order: every x in first..last (both ends included)
  // is in column. Just x where the mapping has no pixel for it (beyond a
  // billion pixels, not a number): then first > last, which holds no x.
  struct ColumnSpan {
    int column = 0;
    double first = 0;
    double last = 0;
  };
  ColumnSpan column_span(double x) const;
  // Inverse mapping, for picks.
  void to_world(int device_x, int device_y, double& x, double& y) const;

  void select_pen(Colour colour, int width = 1, PenStyle style = PenStyle::solid);
  void select_brush(Colour colour) { brush_ = colour; }
  Colour brush() const { return brush_; }
  void set_text_colour(Colour colour) { text_colour_ = colour; }
  Colour text_colour() const { return text_colour_; }
  void set_text_align(TextAlign align) { text_align_ = align; }

  void move_to(double x, double y);
  void line_to(double x, double y);
  void polyline(const std::vector<double>& xy);  // x0, y0, x1, y1, ...
  void polygon(const std::vector<double>& xy, bool filled);
  void rectangle(double x1, double y1, double x2, double y2, bool filled);
  // A square marker half pixels wide around a world point.
  void marker(double x, double y, int half, Colour colour, bool filled);
  void text_out(double x, double y, std::string text);

  // Erases the drawing (the whole client area back to the background).
  void clear();
  const std::vector<CanvasItem>& items() const { return items_; }

  // Asks the host to show the drawing again.
  void invalidate();
  std::function<void()> on_invalidate;
  // Called when an item was added or the drawing cleared, so that a host
  // shows drawing made outside paint.
  std::function<void()> on_drawn;

  Size client_size;  // kept up to date by the host

 private:
  double unrounded_device_x(double x) const {
    return (x - win_org_x_) * vp_ext_x_ / win_ext_x_ + vp_org_x_;
  }
  void add_shape(CanvasItem::Kind kind, std::vector<Point> points, bool filled);
  void drawn() {
    if (on_drawn) on_drawn();
  }

  double win_org_x_ = 0, win_org_y_ = 0, win_ext_x_ = 1, win_ext_y_ = 1;
  int vp_org_x_ = 0, vp_org_y_ = 0, vp_ext_x_ = 1, vp_ext_y_ = 1;
  Colour pen_ = 0;
  int pen_width_ = 1;
  PenStyle pen_style_ = PenStyle::solid;
  Colour brush_ = 0xffffff;
  Colour text_colour_ = 0;
  TextAlign text_align_ = TextAlign::top_left;
  Point current_;
  bool path_open_ = false;
  std::vector<CanvasItem> items_;
};

}  // namespace wyndra::platform
