#pragma once

#include "base/vectors.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"

namespace wyndra {

struct Session;

inline constexpr int kDomePathRows = 2001;

// Movements of endcap_dome_path over its dome.
inline constexpr int kDomeOut = 1;      // the dwell at the turn, then out to the cylinder
inline constexpr int kDomeThrough = 2;  // in to the turn, the dwell, out again
inline constexpr int kDomeIn = 3;       // in to the turn, then the dwell

// Status of endcap_dome_path beside 0.
inline constexpr int kDomeNoFriction = -1;  // no friction value gives the wind angle
inline constexpr int kDomeCapRefused = -2;  // the cap has no point at the opening radius
inline constexpr int kDomeWriteFailed = -3;

// One dome of an open-ended vessel.
struct DomePathCall {
  double wind_angle = 0;      // degrees, wanted where the dome meets the cylinder
  double opening_radius = 0;  // where the path turns
  int k = 1;                  // mandrel direction, +1 or -1
  int cap_type = kCapSpherical;
  CapTriple cap;
  int mode = kDomeOut;
  int mirror = 0;    // 1 for the cap at the X- end
  Vec3 datum{};      // the cylinder end the cap stands on
  Vec3 rotations{};  // handed to the payout point writer
  double sense = 1;  // rotation scale
  int dwell_flag = 0;
  double dwell_angle = 0;  // radians
};

// The dome path table for one friction value f: row 1 at the opening radius
// running round the hoop, the last row at the cylinder end; the wind angle
// eased off the geodesic one by the friction, the rotation accumulated.
// false when the cap has no point at the opening radius.
bool dome_path_table(Session& session, const DomePathCall& call, double f, DomePathTable& table);

// Finds the friction value whose table reaches the wind angle at the
// cylinder end, writes the points of the movement (every 50th row) and the
// dwell, and moves rotation on. friction is the value found. Mode 1 also
// writes the table to the log. A mode outside 1..3 stops the run.
int endcap_dome_path(Session& session, const DomePathCall& call, double& rotation,
                     double& friction);

}  // namespace wyndra
