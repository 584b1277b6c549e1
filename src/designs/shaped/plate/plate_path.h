#pragma once

#include <functional>
#include <string>

namespace wyndra {

struct Session;

// The twelve values of a flat plate winding, in the order of the sheet, the
// parameter file and the generator. Reals are single precision.
struct PlateParameters {
  int NPT = 0;       // points on an edge semicircle (odd)
  int IADV = 0;      // wind angle on one (1) or both (2) faces
  float THETA = 0;   // wind angle from the X axis, degrees
  float WLREQ = 0;   // required wind length
  float BWID = 0;    // band width
  float PHITE = 0;   // plate height
  float PWID = 0;    // plate length along X
  float PT = 0;      // plate thickness
  float CLRT = 0;    // clearance over the top and bottom edges
  float CLRS = 0;    // clearance over the faces
  float CLREND = 0;  // overshoot clearance beyond the plate ends
  float XSTART = 0;  // start along X; negative centres the winding
};

// Checks and corrects the values (NPT, IADV, THETA and XSTART may change),
// fits the wind angle to a whole number of band widths per cycle, writes the
// plate's section mandrel and winds the plate into the payout and fibre path
// files named after design_name (upper-cased, up to its first "." or blank).
// A hoop winding asks for a second payout file for its return pass.
// save_with, when given, saves the run's parameter file with its other
// files, last: a run refused or failed leaves the earlier one.
// Returns 1 when every file is complete, -1 otherwise.
int plate_path(Session& session, const std::string& design_name, PlateParameters& p,
               const std::function<bool()>& save_with = {});

}  // namespace wyndra
