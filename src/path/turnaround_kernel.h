#pragma once

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// The surface under a turnaround: the radius at X runs linearly through the
// two stations (a cylinder when both radii are equal).
struct ProfileLine {
  double x_a = 0;
  double r_a = 0;
  double x_b = 1;
  double r_b = 0;
};

// How a turnaround turns the mandrel and what its records state.
// fitted: the rotation comes from the angle fit and each record states the
// fit angle at its point. The two fits are fitted apart, so the points wind
// at other angles than the one they are fitted for: by a degree or two above
// some 10 degrees, by far more below (10 degrees where 3 are fitted).
// wind_angle: the rotation follows the fit angle along the length fit
// (r dphi = tan a ds, summed over parts of each step), so that
// the path winds at the angle it is at and meets the pieces before and after
// it without a kink; each record states the angle at which its points wind
// on to the next one. The last point
// states the end angle either way, at which the piece after it goes on
// (circumferential at the hoop).
enum class TurnLaw { fitted, wind_angle };

// Friction turnaround: the wind angle runs from alpha to alpha_end (degrees)
// while the path moves axially by the length fit (scale p / q) and turns by
// the angle fit (scale 1 / q, times rotation_factor). x, phi and alpha advance
// to their end values. Output mode 1 writes "ANR05" records every
// record_interval points (at most about ten per piece); mode 2 one record for
// the piece; other modes write nothing. Equal angles make an empty piece.
// Returns a kernel status (kernel_status.h).
int friction_turnaround(Session& session, double& x, int axial_direction,
                        const ProfileLine& profile, double p, double q, double& phi, double& alpha,
                        double alpha_end, double largest_angle_step, const Vec3& translation,
                        const Vec3& angles, int rotation_direction, int record_interval,
                        int output_mode, double rotation_factor = 1.0,
                        TurnLaw law = TurnLaw::fitted);

// The points friction_turnaround writes in modes 1 and 2 for a turn from
// alpha to alpha_end with friction q, as a real number.
double friction_turnaround_points(double q, double alpha, double alpha_end,
                                  double largest_angle_step);

// The points dwell_rotation_points writes in mode 1 for the same dwell, as a
// real number.
double dwell_rotation_point_count(double delta, double largest_step, double dwell_factor = 1.0);

// The turnaround on a cylinder of radius r with friction mu: the fits scaled
// by r / mu and 1 / mu. Mode 1 writes points, other modes only advance.
int TURN(Session& session, double& x, int axial_direction, double r, double mu, double& phi,
         double& alpha, double alpha_end, double angle_step, const Vec3& translation,
         const Vec3& angles, int rotation_direction, int mode, int group_size = 0,
         double rotation_factor = 1.0, TurnLaw law = TurnLaw::fitted);

// Dwell: the mandrel turns by delta (radians, times the dwell factor) at fixed
// X on radius r, in steps of at most largest_step. phi advances.
int dwell_rotation_points(Session& session, double delta, double x, double r, double largest_step,
                          double& phi, const Vec3& translation, const Vec3& angles,
                          int rotation_direction, int output_mode, double dwell_factor = 1.0);

}  // namespace wyndra
