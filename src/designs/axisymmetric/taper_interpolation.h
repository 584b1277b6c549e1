#pragma once

namespace wyndra {

struct Session;

// Writes the rotation centre of the machine's cylindrical axis (the AX4 and
// AX5 coordinates) to the text window.
void print_axis_centre(Session& session, double ax4, double ax5);

// The straight-line value at x through (x1, y1) and (x2, y2), also outside
// them. flag 0 when x lies between x1 and x2 (ends included), else -1. With
// x1 = x2 there is no line: the result is y1, flag 0 only for x = x1.
double interp_between_points(double x, double x1, double y1, double x2, double y2, int& flag);

}  // namespace wyndra
