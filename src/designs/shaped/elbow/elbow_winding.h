#pragma once

#include <string>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// The fourteen values of an elbow winding, in the order of the sheet and the
// parameter file.
struct ElbowValues {
  double R = 0;     // tube radius
  double Rb = 0;    // centre line bend radius
  double bend = 0;  // bend angle, degrees
  double L = 0;     // length of each straight leg
  double Xw = 0;    // Y of the bend centre from the winding axis
  int NPR = 0;      // points per rotation
  double band_width = 0;
  int clearance_method = 1;  // 1, 2 or 3
  double clearance = 0;      // machine clearance distance
  double mu = 0;             // friction coefficient
  double theta_w = 0;        // wind angle, degrees
  int direction = 0;         // mandrel rotation sense
  double phase = 0;          // start angle of the mandrel, degrees
  double end_dwell = 0;      // extra dwell at each end, degrees
};

// Writes the label of every value the elbow cannot be wound with to the
// text window; the number of them.
int check_elbow_values(Session& session, const ElbowValues& v);

// Builds the elbow's section mandrel and winds its band circuits into the
// payout file (type 17) and the fibre path file named after design_name.
// Returns 0 when the files are written, -1 (the reason shown) otherwise.
int elbow_calculate(Session& session, const std::string& design_name, ElbowValues& v);

// Carries the helix through the bend of an elbow of tube radius R and bend
// radius Rb, half bend angle h (radians): from leg A to leg B with pass
// direction +1, back with -1, at wind angle theta_w (degrees). phi (radians)
// and step (the mandrel rotation between two points) are in and out. Returns
// the point emitter's status of the first point it could not write, else 0.
int elbow_helix_step(Session& session, double R, double Rb, double h, const Vec3& translation,
                     const Vec3& angles, int pass_direction, double theta_w, double& phi,
                     double& step, int rotation_sense);

}  // namespace wyndra
