#pragma once

#include <string>

namespace wyndra {

struct Session;

inline constexpr int kPayoutTapeCone = 38;

// A cone (or cylinder) wound edge-on from a tape: lengths in the user's
// unit, the layback in degrees. The action limits and the tape speed only
// travel to the payout header for the machine.
struct TapeConeValues {
  double X0 = 0, R0 = 0;  // start station
  double X1 = 0, R1 = 0;  // finish station
  double lambda = 0;      // layback of the tape
  double t = 0;           // tape thickness: the advance per revolution along the tape
  double w = 0;           // tape width
  double U = 0.01;        // upper and lower action limits
  double D = -0.01;
  double V = 1.0;  // tape linear speed
  int Nc = 14;     // revolutions before cooling is switched on
};

// Whether the tape advances from the start station to the finish: the
// finish lies beyond the start and the layback with the cone's half angle
// stays short of 90 degrees (there the tape would lie flat).
bool tape_cone_winds(const TapeConeValues& v);

// Writes the payout file of the spiral, one point every 20 degrees of
// mandrel rotation with a run-length record for every cooling interval, and
// base.mnd (the two stations); both or neither. Returns 1 when they were
// written, -1 when the values wind no spiral, the spiral has more points
// than a payout holds, or a file could not be written (after its message).
int tape_cone_generate(Session& session, const TapeConeValues& v, const std::string& base);

}  // namespace wyndra
