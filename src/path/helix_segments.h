#pragma once

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Helix over one cone or cylinder segment from radius r1 to r2 over the signed
// axial length l, the wind angle running linearly from alpha1 to alpha2
// (degrees, strictly between 0 and 90): phi turns by the integral of
// k s tan(alpha) / r over the length. In mode 1 the points go to the payout
// emitter, in runs of m counted by "ANR05" records when anr is 1, and x
// advances by l; any other mode advances only phi. part_length (<= 0.0001:
// taken as 1,000,000 and stored back) groups the points into parts.
// Returns a kernel status (kernel_status.h).
int wind_helix_segment(Session& session, double& x, double& phi, double alpha1, double alpha2,
                       double l, double r1, double r2, int s, double k, const Vec3& angles,
                       const Vec3& translation, int anr, int mode, double& part_length);

// The points wind_helix_segment hands the emitter in mode 1 for the same
// segment, as a real number: a designer can refuse a winding no payout holds
// before it lays a point (infinite when the helix has no pitch to step by).
double wind_helix_segment_points(double l, double r1, double r2, double alpha1, double alpha2,
                                 double part_length);

// Helix at constant radius r and wind angle alpha over the signed axial length
// l, one point per largest_rotation of mandrel rotation (times f); x and phi
// advance in every mode. With count_flag 1 in mode 1 an "ANR05" record stands
// before the points and the first change of the eye radius is marked "ANR10".
int helix_segment(Session& session, double& x, double l, double r, double largest_rotation,
                  double& phi, double alpha, const Vec3& translation, const Vec3& angles, double f,
                  int rotation_direction, int output_mode, int count_flag);

}  // namespace wyndra
