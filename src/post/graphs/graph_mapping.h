#pragma once

#include <cmath>

namespace wyndra {

struct Session;

// Maps the world rectangle (x_lo..x_hi, y_lo..y_hi; y up) onto the device
// rectangle (0, 0)-(width, height) of the main window's drawing; the device
// takes trunc(1000 x value) of every world coordinate.
void graph_setup_mapping(Session& session, int width, int height, double x_lo, double x_hi,
                         double y_lo, double y_hi);

// trunc(1000 x value): the coordinate the device receives. Inline: the velocity graph takes
// seven a payout point.
inline double graph_units(double value) {
  return std::trunc(1000.0 * value);
}

}  // namespace wyndra
