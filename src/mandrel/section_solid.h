#pragma once

#include <span>

#include "base/vectors.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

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

// The radius at x of X,R rows turned about X: the largest of the segments
// between rows at different X that span x; -infinity where none does.
// With `below_arcs`, each segment's radius is taken down by the sag of the
// arc its fit radius draws towards the axis (a negative one), the least
// the surface the rows stand for may have there.
double profile_radius_at(std::span<const ProfileRow> rows, double x, bool below_arcs = false);

// The first `count` rows of a profile table, `count` held within the table.
std::span<const ProfileRow> profile_rows(const std::array<ProfileRow, kProfileCapacity>& table,
                                         int count);

// How far below a circle of radius r its chord of length c runs at most
// (r itself for a chord too long for the circle).
double chord_sag(double c, double r);

// As profile_solid_depth, below the rows' arcs drawn towards the axis: how
// deep the point lies at least in the surface the rows stand for.
double profile_solid_least_depth(const MandrelState& mandrel, const Vec3& point);

}  // namespace wyndra
