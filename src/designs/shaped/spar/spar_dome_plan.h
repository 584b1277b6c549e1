#pragma once

#include <vector>

namespace wyndra {

struct Session;
struct SparRun;
struct SparDome;
struct BandPatternState;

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

// The bands a run winds round the section at the wind angle (degrees),
// before the band pattern is chosen.
int spar_band_count(const Session& session, double wind_angle);

// Whether the passes of those bands fit in the fibre path store.
bool spar_passes_fit(const Session& session, const SparRun& run, double wind_angle);

// The rotation of a circuit round the outline (degrees: two passes and two
// dome turns) at the wind angle; false when a turn reaches the shaft.
bool spar_circuit_rotation(const Session& session, const SparRun& run, double wind_angle,
                           double& rotation);

// How the band pattern was taken: its place in the list offered (0 the
// least change) and the dwell mode the list was made in. At another wind
// angle the run offers another list; the same place in it is taken there.
struct SparPatternPick {
  int rank = 0;
  int dwell_mode = 0;
};
// The place of the pattern taken (its circuits and its corrected rotation
// per circuit, degrees) in the list the band pattern state holds.
SparPatternPick spar_pattern_taken(const BandPatternState& bp, int circuits,
                                   double corrected_rotation);

// The smallest wind angle (degrees, a whole hundredth) above `from`, and at
// most two degrees above it, at which the run winds: the circuit turns on
// the dome, and every band of the pattern taken there as `pick` says (for
// the bands and the rotation of that angle) turns on it and lies where the
// pattern puts it; 90 when none does.
double spar_smallest_winding_angle(const Session& session, const SparRun& run, double first_arc,
                                   const SparPatternPick& pick, double from);

}  // namespace wyndra
