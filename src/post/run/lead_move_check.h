#pragma once

#include <array>

#include "base/session.h"
#include "post/run/run_state.h"

namespace wyndra {

// The eye's place in the machine's kinematic quantities, before the axis
// set-up (factor and offset) makes them axis values: the carriage's, the
// cross-feed's (less the payout eye length) and the vertical's positions,
// the summed roll and the yaw (radians). Axis values are affine in them, so
// a straight move of the axes is a straight move of these.
using KinematicQuantities = std::array<double, 5>;

// The quantities where the axes stand at `values`; an axis the machine does
// not move (factor 0) takes the one of `fallback`.
KinematicQuantities quantities_of_axes(const Session& session, const AxisArray& values,
                                       const KinematicQuantities& fallback);

// A lead move goes from where the item before left the machine (`from`) to
// the item's start (its quantities `to_quantities`) in one straight move of
// every axis, the fibre attached. Where the eye would pass
// nearer an X,R mandrel of the two items than the clearance (or than the
// eye stands at either end, where that is nearer), the text window says so,
// naming both items. Then the item's mandrel and clearance are kept for the
// move to the next item.
void check_lead_move(Session& session, const AxisArray& from,
                     const KinematicQuantities& to_quantities);

// Keeps the item in work as the one a lead move to the next item leaves.
void keep_lead_item(Session& session);

}  // namespace wyndra
