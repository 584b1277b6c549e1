#pragma once

#include <string>

namespace wyndra {

struct Session;

// The values of a spar parameter file as the low-angle generator reads them,
// one list-directed read a record. Band width, DXF file name, payout
// clearance, clearance mode, dwell hold radius (the clearance distance) and
// speed over-ride go straight into the session's tables, and keep what they
// held when the file ends before them.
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
  int records = 0;               // records read, the tag included
};

// The record up to which every value must be there: the later ones have
// defaults.
inline constexpr int kSparRecordsRequired = 11;

// Reads design_file_name for a spar mode (4 or 5). False when the file
// cannot be opened (message 82 shown); otherwise the values read so far,
// with records telling how far the file went. In mode 5 the clearance mode
// becomes 8 once record 20 is read.
bool read_spar_parameters(Session& session, int mode, SparParameters& p);

}  // namespace wyndra
