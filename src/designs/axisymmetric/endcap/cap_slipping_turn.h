#pragma once

#include <vector>

#include "designs/axisymmetric/endcap/cap_geodesic_turn.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"

namespace wyndra {

// The fibre over a cap from its rim (radius R1), where it comes off the
// cylinder with moment m about the axis, to where it turns, held by
// friction: it slips across the surface by lambda times the surface's bend
// along it (geodesic curvature lambda times normal curvature). lambda > 0
// bends it towards a larger moment on its way in, so that it turns sooner;
// 0 is the geodesic. In short steps along the fibre; the last point is the
// turn. Empty where it finds no turn on the cap (it runs to the pole) or m
// does not lie between 0 and R1.
std::vector<CapGeodesicPoint> cap_slipping_to_turn(int type, const CapTriple& cap, double m,
                                                   double lambda);

}  // namespace wyndra
