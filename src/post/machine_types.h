#pragma once

#include <array>
#include <string_view>

#include "post/config/sm_registry.h"

namespace wyndra {

struct Session;

// Six flags in internal axis order (mandrel rotation, carriage, cross-feed,
// vertical, eye roll, eye yaw): 1 where the machine type needs the axis.
using AxisFlags = std::array<int, kAxisCount>;

// The axes machine type 1..16 needs. Any other type is an internal
// inconsistency: " INVALID IPP " and the program stops.
AxisFlags ipp_required_axes(Session& session, int machine_type);

// True when every axis the type needs is present (type 1..16).
bool machine_has_required_axes(const AxisFlags& axis_present, int machine_type);

// True when "$USER-SET-PP-OPT-OFF" switches the type off: the value lists
// its code of two digits, as in "[05][12]" (lists_code).
bool machine_type_switched_off(std::string_view opt_off, int machine_type);

}  // namespace wyndra
