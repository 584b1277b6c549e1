#pragma once

#include <vector>

#include "designs/axisymmetric/endcap/endcap_profiles.h"

namespace wyndra {

struct Session;

// A point of a geodesic over a cap, in the cap's frame: x outward from the
// cylinder end, r from the axis; the angle it has turned about the axis and
// the fibre's length since the rim; the cap's outward normal there.
struct CapGeodesicPoint {
  double x = 0;
  double r = 0;
  double turned = 0;
  double length = 0;
  double normal_x = 0;
  double normal_r = 0;
};

// The geodesic of moment m about the axis over a cap, from its rim (radius
// R1) to where it turns, at radius m (Clairaut: r sin(angle to the meridian)
// stays m), in short steps; the last point is the turn. Empty when m does
// not lie between 0 and R1 or the cap has no point at radius m, or where its
// normal there runs round the axis (no turn, a cylinder).
std::vector<CapGeodesicPoint> cap_geodesic_to_turn(Session& session, int type, const CapTriple& cap,
                                                   double m);

}  // namespace wyndra
