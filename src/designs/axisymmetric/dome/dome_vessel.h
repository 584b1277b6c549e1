#pragma once

#include <string>

namespace wyndra {

struct Session;

// The values of the dome vessel sheet and its "VESSEL1 " parameter file.
struct DomeVesselValues {
  double diameter = 0;        // cylinder diameter D
  double length = 0;          // cylinder length L
  double shaft_diameter = 0;  // polar boss diameter Ds
  double wind_angle = 0;      // degrees
  double band_width = 0;
  int reserved = 0;  // record 7: read and written back, used by nothing
  double cylinder_clearance = 0;
  double shaft_clearance = 0;
  double extension_clearance = 0;
  int two_axis = 0;
  double opening_minus = 0;  // end opening radius at X-
  int geodesic = 1;
  double opening_plus = 0;  // end opening radius at X+
  int joining = 0;
  double join_start = 0;
  double join_end = 0;
  int dome_points = 8;
  double friction = static_cast<double>(0.2f);
  int direction = 1;
};

// The rotation direction the paths wind with: the sign of the sheet's
// value (the sheet takes any whole number; 0 winds as +1). The dome arcs
// leave the sphere for any other factor.
inline int winding_direction(const DomeVesselValues& v) {
  return v.direction < 0 ? -1 : 1;
}

// Writes the vessel's mandrel file base".MND" with its clearance envelope.
bool write_dome_vessel_mandrel(Session& session, const DomeVesselValues& v,
                               const std::string& base);

// Writes base".PAY": one circuit of the helical winding over both domes (type
// 33). Returns 1, or -1 when the band pattern was cancelled or a file could
// not be written.
int write_dome_vessel_circuit(Session& session, const DomeVesselValues& v, const std::string& base);

// Writes base".PAY": the joining path between a dome and the cylinder (type
// 34). Returns 1, or -1 for positions it cannot join or a file that could not
// be written.
int write_dome_joining_path(Session& session, const DomeVesselValues& v, const std::string& base);

}  // namespace wyndra
