#pragma once

#include <vector>

#include "designs/axisymmetric/endcap/cap_geodesic_turn.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"

namespace wyndra {

struct Session;

// Why a cap has no way to its opening.
enum class CapWayFault {
  none,
  opening_outside,  // at or beyond the cylinder's radius, or not above 0
  no_turn,          // no slip the search takes turns the fibre there
};

// The way of the fibre over a closed vessel's cap, from the rim, where it
// comes off the cylinder with a moment about the axis, to its turn at the
// cap's opening: the cap's own geodesic where the opening is that moment,
// else the way it slips as friction holds it, the slip searched until it
// turns at the opening. The one way both caps are laid; the start cap's is
// wound from its turn back to the rim.
struct CapWay {
  std::vector<CapGeodesicPoint> points;  // the rim first, the turn last
  // The fibre's geodesic curvature over its normal curvature: above 0 it
  // bends towards a larger moment on its way in and turns sooner; 0 on the
  // geodesic.
  double slip = 0;
  CapWayFault fault = CapWayFault::none;
};

// The largest slip the search tries: a fibre held harder than this is held
// by no friction a sheet gives a meaning to.
inline constexpr double kMostCapSlip = 999;

CapWay lay_cap_way(Session& session, int type, const CapTriple& cap, double moment, double opening);

}  // namespace wyndra
