// The end turn of the end-dome winding: the fibre runs on from the pass up
// the end dome the mandrel file holds, round it along its geodesic and back
// down onto the section, where the next pass starts.
#include <algorithm>
#include <cmath>

#include "base/session.h"
#include "base/warnings.h"
#include "designs/shaped/spar/spar_dome_surface.h"
#include "designs/shaped/spar/spar_geometry.h"

namespace wyndra {
namespace {

// The fewest points a whole turn is written with; half as many on the half
// turn that starts the winding.
constexpr int kTurnPoints = 20;

Vec3 mirrored(Vec3 v, int end) {
  if (end == 1) v[0] = -v[0];
  return v;
}

// Writes the turn's points from fibre length `from` (included when first
// is set) to its end (left out: the pass writes it), evenly apart and no
// further apart than the pass's steps.
void write_turn(Session& session, SparRun& run, const DomeTurn& turn, int end, int fewest,
                bool from_start) {
  const double x_end = end == 1 ? run.xstart : run.xfinish;
  const int count =
      std::max(fewest, static_cast<int>(std::min(std::ceil(turn.length / run.min_arc), 1.0e6)));
  for (int k = from_start ? 0 : 1; k < count && !run.failed; ++k) {
    const DomePlace place = dome_place_at(run.dome, turn.samples, turn.length * k / count);
    const DomePoint p = dome_point(run.dome, place);
    spar_emit(session, run, mirrored(p.point, end), mirrored(p.tangent, end),
              mirrored(p.normal, end), {x_end, 0, 0});
  }
}

// The run has made sure of every turn before it writes: this one is not as
// it was then.
void on_the_shaft(Session& session, SparRun& run) {
  if (!run.failed) show_error_text(session, "Spar winding: a turn reaches the shaft of the dome");
  run.failed = true;
}

}  // namespace

void spar_end_dome_turn(Session& session, SparRun& run, int end, bool first, double wind_angle) {
  const auto e = static_cast<std::size_t>(end);
  const double alpha = wind_angle * session.program.pi_value / 180;
  if (first) {
    // The winding starts at the crown of the turn that comes down where
    // the first pass starts.
    const DomeTurn half = dome_half_turn(run.dome, run.end_arc[e], alpha);
    if (!half.landed) return on_the_shaft(session, run);
    write_turn(session, run, half, end, kTurnPoints / 2, true);
    return;
  }
  const DomeTurn turn = dome_turn(run.dome, run.last_arc, alpha);
  if (!turn.landed) return on_the_shaft(session, run);
  run.end_arc[e] = turn.landing_arc;
  write_turn(session, run, turn, end, kTurnPoints, false);
}

}  // namespace wyndra
