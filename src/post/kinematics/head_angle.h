#pragma once

namespace wyndra {

struct Session;

// The fixed head angle (radians) of machine types 6 and 7 (the 6-axis
// transform angle, above 19.9 and up to 90 degrees) and 12 (the inclination
// of the cross-feed plane, -45..45 degrees), asked through "Enter Value".
// Cancel takes the value shown. Every other type: 0 without a prompt.
double ask_head_angle(Session& session, int machine_type);

}  // namespace wyndra
