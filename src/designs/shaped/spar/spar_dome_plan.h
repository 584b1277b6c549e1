#pragma once

#include <vector>

namespace wyndra {

struct Session;
struct SparRun;
struct SparDome;

// The arc a turn over the dome moves the fibre round the outline, at the
// wind angle (degrees), taken over arrivals spread evenly round the outline
// (on a round section every turn moves it alike); false when one of them
// reaches the shaft.
bool spar_mean_turn(const Session& session, const SparDome& dome, double wind_angle, double& arc);

// The smallest wind angle (degrees, rounded up to a hundredth) at which the
// fibre turns on the dome from every arrival; 90 when none does.
double spar_smallest_turning_angle(const Session& session, const SparDome& dome);

// The wind angle of each band (degrees) that brings its circuit (pass, turn
// at the far end, pass back, turn) from where it starts to where the band
// pattern puts the next band: `advance` of arc on from the first band's
// start, arc position first_arc, per band. Each band starts where the turn
// before it came down.
struct BandAngles {
  std::vector<double> angles;
  bool found = false;
  bool on_shaft = false;     // a circuit's turn reached the shaft
  double failing_angle = 0;  // the wind angle it reached the shaft at
};
BandAngles spar_band_angles(const Session& session, const SparRun& run, double first_arc,
                            double advance, int bands, double wind_angle);

// The smallest wind angle (degrees, a whole hundredth) above `from`, and at
// most two degrees above it, at which every band of the pattern turns on
// the dome, each band's angle laid as spar_band_angles lays it for circuits
// of `factor` times the rotation of a circuit at that angle; 90 when none
// does.
double spar_smallest_pattern_angle(const Session& session, const SparRun& run, double first_arc,
                                   double factor, int bands, double from);

}  // namespace wyndra
