/*
 * Prints the rotation centre as two fixed-format lines and offers straight-line interpolation that
 * flags extrapolation.
 */
#include "designs/axisymmetric/taper_interpolation.h"

#include <string>

#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {

void print_axis_centre(Session& session, double ax4, double ax5) {
  text_window_write(session, "Cylindrical axis rotation centre data:");
  text_window_write(session, "$T11-CENTRE-AX4-COORD=" + format_real("(F15.3)", ax4).value_or(""));
  text_window_write(session, "$T11-CENTRE-AX5-COORD=" + format_real("(F15.3)", ax5).value_or(""));
}

double interp_between_points(double x, double x1, double y1, double x2, double y2, int& flag) {
  // The product is non-negative for x between the ends in either order: x = 2 between 5 and 1
  // gives (-3) * (-1) = 3.
  flag = (x - x1) * (x2 - x) >= 0 ? 0 : -1;
  if (x1 == x2) return y1;
  return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

}  // namespace wyndra
