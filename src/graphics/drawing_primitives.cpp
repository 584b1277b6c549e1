/*
 * Draws on the main window's canvas, turning world values into logical units and style numbers
 * into pens. Pen and text colour are canvas state that outlasts the call, so a caller must select
 * its own pen again after a marker.
 */
#include "graphics/drawing_primitives.h"

#include <cmath>

#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

platform::PenStyle pen_style(int style) {
  switch (style) {
    case 2:
      return platform::PenStyle::dash;
    case 4:
      return platform::PenStyle::dash_dot;
    default:
      return platform::PenStyle::solid;
  }
}

}  // namespace

double logical_units(double world) {
  // Cuts toward zero on both sides: 1.2345 gives 1234 and -1.2345 gives -1234.
  return std::trunc(1000.0 * world);
}

void select_pen(Session& session, int style, platform::Colour colour) {
  session.host.main_window().canvas().select_pen(colour, 1, pen_style(style));
  cc_GetLastError(session);
}

void set_text_red(Session& session, int& count) {
  session.host.main_window().canvas().set_text_colour(platform::rgb(255, 0, 0));
  cc_GetLastError(session);
  ++count;
}

void draw_square_marker(Session& session, platform::Colour colour, float x, float y,
                        float half_size, int) {
  select_pen(session, 1, colour);
  const double h = half_size;
  // Each side is scaled after the offset is applied: x = 2 with h = 0.5 gives 1500 and 2500.
  const double left = logical_units(x - h);
  const double right = logical_units(x + h);
  const double bottom = logical_units(y - h);
  const double top = logical_units(y + h);
  auto& canvas = session.host.main_window().canvas();
  // Only the brush is put back afterwards.
  const platform::Colour previous = canvas.brush();
  canvas.select_brush(colour);
  canvas.polygon({left, bottom, right, bottom, right, top, left, top}, true);
  canvas.select_brush(previous);
  cc_GetLastError(session);
}

void redraw_main_window(Session& session) {
  session.host.main_window().canvas().invalidate();
  cc_GetLastError(session);
}

}  // namespace wyndra
