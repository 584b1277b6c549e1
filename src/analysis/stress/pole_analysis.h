#pragma once

namespace wyndra {

struct Session;

// The tapered pole, clamped at its base, under a tip force, a tip moment
// and wind on its projected face; the inside diameter tapers from d0 to d1
// while the wall keeps the base's section area. Writes the section, shear
// force, bending moment, slope and deflection at 1000 heights with the tip
// values and the mass to "wyndra_pole_data.csv" and opens it with its
// program. status 0, or -1 when the file cannot be made.
void pole_bend(Session& session, double modulus, double density, double d0, double d1,
               double height, double t0, double tip_force, double tip_moment, double pressure,
               int& status);

}  // namespace wyndra
