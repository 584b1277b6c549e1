#pragma once

#include <string>

namespace wyndra {

struct Session;

// The values of a spar parameter file as the low-angle generator reads them,
// each from its own record. Band width, DXF file name, payout clearance,
// clearance mode, dwell hold radius (the clearance distance) and speed
// over-ride go straight into the session's tables.
struct SparParameters {
  std::string tag;
  double xstart = 0;
  double xfinish = 0;
  double min_arc = 0;
  double end_plane_1 = 0;
  double extra_dwell_1 = 0;
  double end_plane_2 = 0;
  double extra_dwell_2 = 0;
  double end_turning_length = 0;
  double wind_angle = 0;  // degrees
  double friction = static_cast<double>(0.2f);
  int rotation = 1;  // +1 or -1 as the file says; the geometry runs the other way
  double dome_length = 0;
  int dome_sections = 0;         // mode 4
  double shaft_radius = 0;       // mode 4
  double shaft_length = 0;       // mode 4
  double boss_a = 375.0;         // mode 5
  double boss_b = 200.0;         // mode 5
  double vertex_offset = 150.0;  // mode 5
  double boss_rotation = 0;      // mode 5, radians
};

// Reads design_file_name for a spar mode (4 or 5). A blank or missing record
// takes its value's default; false, with a message naming the field, when
// a value without one is blank or missing, a value is not of its kind, or
// the file cannot be opened (message 82 shown). In mode 5 the clearance
// mode becomes 8 once the file reaches record 20.
bool read_spar_parameters(Session& session, int mode, SparParameters& p);

}  // namespace wyndra
