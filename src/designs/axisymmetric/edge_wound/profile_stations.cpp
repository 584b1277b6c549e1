/*
 * Turns a distance wound along a mandrel profile into the X and radius there. The constructor sums
 * the segment lengths and shifts them so the start lies at zero; at() searches those sums and
 * interpolates. The rows are only viewed, so their owner must outlive this object.
 */
#include "designs/axisymmetric/edge_wound/profile_stations.h"

#include <cmath>

namespace wyndra {

ProfileStations::ProfileStations(std::span<const ProfileRow> rows, double start) : rows_(rows) {
  // Arc lengths from the first row, kept in single precision like the rows.
  std::vector<float> along(rows.size(), 0.0f);
  for (std::size_t i = 1; i < rows.size(); ++i)
    along[i] = along[i - 1] +
               static_cast<float>(std::hypot(rows[i].x - rows[i - 1].x, rows[i].r - rows[i - 1].r));
  // The start's own arc length: on the first segment that reaches it.
  double s0 = 0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k].x < start) continue;
    const ProfileRow& a = rows[k - 1];
    const ProfileRow& b = rows[k];
    const double dx = start - a.x;
    const double u = dx / (static_cast<double>(b.x) - a.x);
    s0 = along[k - 1] + std::hypot(dx, u * (static_cast<double>(b.r) - a.r));
    break;
  }
  // When the first segment is vertical at the start, u above is 0/0; this replaces the resulting
  // NaN.
  if (!rows.empty() && rows[0].x >= start) s0 = 0;
  arc_.reserve(rows.size());
  for (float s : along) arc_.push_back(s - s0);
}

bool ProfileStations::at(double s, double& x, double& r) const {
  for (std::size_t k = 1; k < rows_.size(); ++k) {
    // Being strict, this passes over zero-length segments: with arcs 0, 0, 5 and s = 0 it picks
    // the second.
    if (!(arc_[k] > s)) continue;
    const double span = arc_[k] - arc_[k - 1];
    if (!(span > 0)) return false;
    const ProfileRow& a = rows_[k - 1];
    const ProfileRow& b = rows_[k];
    const double u = (s - arc_[k - 1]) / span;
    x = a.x + u * (static_cast<double>(b.x) - a.x);
    r = a.r + u * (static_cast<double>(b.r) - a.r);
    return true;
  }
  return false;
}

}  // namespace wyndra
