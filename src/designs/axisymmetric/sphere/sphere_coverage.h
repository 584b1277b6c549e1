#pragma once

#include <array>

namespace wyndra {

// Latitudes of the coverage tables: -90 to +90 degrees in steps of 0.25.
inline constexpr int kLatitudes = 721;
using LatitudeTable = std::array<double, kLatitudes>;

// The latitude of table entry i (from 1), radians.
double table_latitude(int i);

struct LatitudeCover {
  double coverage = 0;  // band layers over the latitude circle
  double angle = 0;     // the fibre's angle there, degrees
};

// How nb bands of half angular width hb, laid on great circles at polar
// angle psi (the wind angle at the equator), spread evenly round the axis,
// cover the latitude circle at latitude lambda (radians).
LatitudeCover latitude_coverage(double lambda, double psi, double hb, int nb);

}  // namespace wyndra
