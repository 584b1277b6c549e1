#pragma once

#include "base/vectors.h"

namespace wyndra {

struct MandrelState;

// How deep a point lies inside the solid a section mandrel file holds,
// measured across the axis in its cross-section: the outline (MAN read as
// (y, z)) swept from spar_start_x to spar_end_x and, where the file has
// rounded ends, beyond each end the outline drawn in along the elliptic
// meridian x = L sin u, r = Rs + (rho - Rs) cos u to the core of radius Rs,
// and the core on for the end's extension. 0 or less outside it.
double section_solid_depth(const MandrelState& mandrel, const Vec3& point);

// How deep a point lies inside the X,R profile (MAN) turned about X: the
// profile's radius at the point's X (the largest where rows meet) less the
// point's. Below 0 outside it, and beyond the profile's X range.
double profile_solid_depth(const MandrelState& mandrel, const Vec3& point);

}  // namespace wyndra
