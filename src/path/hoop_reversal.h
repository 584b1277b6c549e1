#pragma once

#include <array>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

using ProfileTable = std::array<ProfileRow, kProfileCapacity>;

// The mandrel radius at the point's axial position (linear in the profile,
// single precision) and the angle (radians) between the direction and the
// profile's meridian there: 0 along increasing X, pi along decreasing X,
// pi/2 round the hoop. The meridian is left in meridian_dir. A radius that
// cannot be found is 0 with two log lines, the angle then left as it was; an
// angle that cannot be computed is left as it was.
void GETRWA(Session& session, float& radius, float& angle, const Vec3& point, const Vec3& direction,
            const ProfileTable& profile, int rows);

// Fits the distance from the axis of five path points round an axial
// reversal as a parabola in their angle about the axis, moves the point next
// to the vertex (ihp 1 the one before it, 2 the one after it) onto the vertex
// and the others onto the parabola. status 0 done; 1 no curvature, or a
// nearly cylindrical mandrel there (hoop_index still set); 2 no vertex among
// the points; kHoopOffMandrel when the point by the vertex lies outside the
// mandrel's X range, which ends the calling command. An ihp other than 1 or 2
// is a caller's error that stops the program. No vertex among the points is
// reported as an error, unless quiet: a caller with a sound cut of its own
// there tells what it did instead.
inline constexpr int kHoopOffMandrel = -1;
void TRHOOP(Session& session, std::array<Vec3, 5>& points, int& hoop_index,
            const ProfileTable& profile, int rows, int ihp, int& status, bool quiet = false);

// On an X,R mandrel: finds the axial reversals of the current circuit (at
// most 10), refines each with TRHOOP on copies of its neighbours and keeps
// them in the hoop table; reports them unless quiet is non-zero. On a mesh
// mandrel: excludes the points closer than SKIPDIST (3.5 when the payout
// header has none) to the last kept one, then removes the lift-off points.
void test_hoop_points(Session& session, int quiet);

}  // namespace wyndra
