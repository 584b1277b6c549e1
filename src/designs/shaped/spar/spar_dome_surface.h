#pragma once

#include <array>
#include <vector>

#include "base/vectors.h"

namespace wyndra {

struct MandrelState;

// The end dome of the spar as the section mandrel file holds it: every
// outline point is drawn in along the elliptic meridian x = L sin u,
// r = Rs + (rho - Rs) cos u, from the section at the end plane (u = 0) to
// the shaft of radius Rs (u = pi/2), and each section of the dome is the
// polygon of those points. A dome of no length is the flat end plate from
// the section to the shaft. Coordinates are local to the end plane, x
// growing away from the spar; the end at xstart is the mirror image.
struct SparDome {
  std::vector<std::array<double, 2>> vertex;  // outline points (y, z) in the order the passes walk
  std::vector<double> arc;  // arc position of each point from point 1; arc.back() the perimeter
  double shaft_radius = 0;
  double length = 0;
  // Worked out from the above by spar_dome.
  std::vector<std::array<double, 2>> toward;  // unit vector of each point from the axis
  std::vector<std::array<double, 2>> drawn;   // each point less the shaft radius along it
  double outward = 1;  // +1 or -1: the sense of the patches' normal that points off the mandrel
  double round = 1;    // +1 when the walk turns +z towards +y (theta growing), else -1
};

// The dome over the mandrel's outline (its MAN table), walked from point 1
// in the sense dir as the passes walk it; arc lengths as they measure them.
SparDome spar_dome(const MandrelState& mandrel, int dir, double shaft_radius, double length);

// The meridian parameter of the shaft: pi/2, or 1 on a flat end plate.
double dome_top(const SparDome& dome);

// A point of a fibre on the dome: the outline segment `patch` (from vertex
// patch mod n, counted on round the outline), the meridian parameter u and
// the place t along the segment, with their rates per unit of fibre length.
struct DomePlace {
  long patch = 0;
  double u = 0;
  double t = 0;
  double du = 0;
  double dt = 0;
};

// Where a place lies, the fibre's unit direction there and the surface's
// unit normal pointing away from the mandrel (local coordinates).
struct DomePoint {
  Vec3 point{};
  Vec3 tangent{};
  Vec3 normal{};
};
DomePoint dome_point(const SparDome& dome, const DomePlace& place);

// The arc position of a place on the outline's walk, counting whole turns.
double dome_arc(const SparDome& dome, const DomePlace& place);

// The samples of a fibre over the dome, one per integration step, each with
// the fibre length up to it.
struct DomeSample {
  double length = 0;
  DomePlace place;
};
struct DomeTurn {
  std::vector<DomeSample> samples;
  bool landed = false;
  double landing_arc = 0;  // arc position where it comes down, counting whole turns
  double length = 0;       // fibre length of the turn
};

// The geodesic turn over the dome: from the point at arc position `arc` on
// the section, where the pass arrives at wind angle alpha (radians) going
// round the outline in the walk's sense, up the dome, round and back down
// to the section. landed false when the fibre turns on the shaft instead:
// it reaches the shaft, or goes back round the axis, as a fibre does that
// crosses the dome's top on the far side of the axis (or it never comes
// back down).
DomeTurn dome_turn(const SparDome& dome, double arc, double alpha);

// The descending half of the turn that comes down at arc position `arc`
// and leaves it at wind angle alpha into the pass: traced back up from the
// section to the crown of the turn, where the fibre runs round the dome.
// Its samples run from the crown down, lengths measured from the crown;
// landed false when it reaches the shaft first.
DomeTurn dome_half_turn(const SparDome& dome, double arc, double alpha);

// The place at fibre length `length` along the samples, carried on from the
// sample before it.
DomePlace dome_place_at(const SparDome& dome, const std::vector<DomeSample>& samples,
                        double length);

}  // namespace wyndra
