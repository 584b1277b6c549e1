#pragma once

#include <span>

#include "mandrel/mandrel_state.h"

namespace wyndra {

// Statuses of plane_section_cut.
inline constexpr int kSectionCutFound = 0;
inline constexpr int kSectionCutTooFewPoints = -1;
inline constexpr int kSectionCutNoEdge = -2;
inline constexpr int kSectionCutNoPlaneTwoPoints = -3;
inline constexpr int kSectionCutNoPlane = -4;

// Where the ray from q along d, seen in the plane of a cross-section outline,
// leaves the outline: the plane through q that holds d and the outline's
// normal is cut with the edges in order (the closing edge too when closed is
// not 0), and the first crossing ahead of q in x and y is taken. A crossing
// is never placed exactly on a vertex. edge (1..) is the edge PiPi+1 that
// holds x, 0 when none. On kSectionCutNoEdge x holds the last crossing that
// was rejected (or is untouched when no edge reached the plane). The section
// mandrels' spar geometry and the payout eye on a section envelope use it.
void plane_section_cut(std::span<const Vec3> outline, const Vec3& q, const Vec3& d, int closed,
                       Vec3& x, int& edge, int& status);

}  // namespace wyndra
