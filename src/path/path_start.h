#pragma once

#include <array>

#include "base/vectors.h"

namespace wyndra {

struct Session;

// Degrees per radian as the start routines divide by it.
inline constexpr double kStartDegreesPerRadian = 57.2957795130823;

// The first point and start direction of the current circuit (record
// path_count, whose first index is set) on a mesh mandrel. A start node of 1
// or more starts on an edge from that node that the user picks among those
// offered (at most 20); a node of 0 or less starts at the start record
// (element, X, Y, Z). Circuit 1 asks for the start angle. status 0 when the
// start stands; -1 when it was refused or the user gave up: an element that
// is not a patch, an excluded or missing start patch, a reference direction
// normal to the patch, or no patch beyond a start edge that runs backwards.
void FIBSTT(Session& session, int start_node, const std::array<double, 4>& record, int& status);

// The start direction in patch e at angle a (radians) from the reference
// direction (the section's axis, else the mandrel axis) projected into the
// patch; direction comes in as the reference for the sense and goes out as
// the unit start direction. mesh_flag 0 turns the patch normal away from the
// axis. status 0, or -2 with its error text when the reference is normal to
// the patch (or e is not a patch).
void patch_start_direction(Session& session, double a, int e, Vec3& direction, int mesh_flag,
                           int& status);

// Places the first point of the current circuit on the generated mesh of an
// X,R mandrel at axial position x, moved off the profile points, on the edge
// in the plane Y = 0 that straddles it; sets current_edge and the point's
// patch. x comes back moved. status 0, or -1 (message 433 beyond the last
// profile point; no message when no edge straddles x).
void mesh_start_point_at_x(Session& session, double& x, int& status);

}  // namespace wyndra
