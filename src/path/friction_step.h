#pragma once

#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// Statuses of one path step.
inline constexpr int kStepAdded = 0;    // one point was added
inline constexpr int kStepStopped = 1;  // the path stops here, or the LF/RH swap was taken
inline constexpr int kStepFull = 2;     // the store holds its last point
inline constexpr int kStepFailed = -1;  // no exit from the patch: nothing was added

// The largest friction coefficient the step computes with. It works with
// the coefficient's square and squares that again in its quadratic, which
// beyond some 4.8e76 overflows and leaves the fibre on the geodesic.
inline constexpr double kLargestFrictionCoefficient = 1e76;

// Whether the step computes with the coefficient mu: a number from 0 to the
// largest.
bool friction_coefficient_computable(double mu);

// The refusal of a coefficient the step cannot compute, naming the field it
// came from and the value, or saying that it is no number.
std::string friction_coefficient_refusal(std::string_view field, double mu);

// Advances the current circuit by one point across the patch beyond the
// current edge: geodesically over the edge, or deviating by the friction the
// Set Friction tool's path type and percentage allow. Records the new point,
// the patch it enters (-1 on a free edge) and that patch's normal, and the
// new path direction. On a joining path whose friction path has turned back
// along the axis it offers to swap LF and RH friction.
//
// keep_axial_moment, on an X,R mandrel: a step over a fold keeps the fibre's
// moment about the axis, r sin(angle to the meridian), as over the surface of
// revolution the mesh stands for. Unfolded over a ring of chords the fibre
// changes it wherever it crosses a chord off its middle, by as much as the
// fold is sharp: at a cone's rim by percents.
void FRICTN(Session& session, int& status, bool keep_axial_moment = false);

}  // namespace wyndra
