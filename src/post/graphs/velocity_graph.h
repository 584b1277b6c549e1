#pragma once

#include <array>
#include <string>

namespace wyndra {

struct Session;

// "Velocity% / Circuit Time (T) Graph": each axis's speed in per cent of its
// maximum, move by move, as a staircase over the winding time of the payout
// file, in the top 40 % of the main window. Moves that fall into one device
// column are drawn as that column's span, so a long file draws as fast and
// as small as a short one. Ends the velocity record of the run.
void velocity_graph(Session& session);

// The end-of-run panel: extreme positions of the payout eye and of every
// axis (those outside their checked limits in red, then one warning), the
// total winding time and the fibre length.
struct PositionSummary {
  std::array<double, 6> eye_range{};    // carriage, cross-feed, vertical minima, then maxima
  std::array<double, 12> axis_range{};  // internal order: minima, then maxima
  double total_time = 0;
  double fibre_length = 0;
  int control_file_run = 0;
};
void machine_position_summary(Session& session, const PositionSummary& summary);

}  // namespace wyndra
