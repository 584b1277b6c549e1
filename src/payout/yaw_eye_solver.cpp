/*
 * Finds a yaw-arm eye by fixed-point iteration: the eye is placed where the fibre line cuts a
 * cylinder about X, the yaw there gives a new radius, and the cut is repeated until the two radii
 * agree. calc_3axis_with_yaw_POE_pos wraps that solve, writes the messages of a failure and then
 * copies the result out.
 */
#include "payout/yaw_eye_solver.h"

#include <cmath>
#include <optional>

#include "base/point_power.h"
#include "base/quadratic_roots.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

// The larger cut of the line with the cylinder of radius r about X.
std::optional<double> cylinder_cut(double a, double b, double c) {
  // With no quadratic term the equation is linear, and with no linear term either the line runs
  // parallel to X and has no single cut.
  if (a == 0) {
    if (b == 0) return std::nullopt;
    return -c / b;
  }
  const auto roots = quadratic_roots(a, b, c);
  if (!roots) return std::nullopt;
  return std::max(roots->plus, roots->minus);
}

Vec3 along(const Vec3& p, const Vec3& d, double t) {
  return {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};
}

}  // namespace

// Only the constant term of the quadratic depends on the radius, so qa and qb are worked out once.
// With a = 2, b = 10, P = (0, 5, 0) and D = (-0.866, 0.5, 0), the yaw is 60 degrees: radius 12
// gives next = 11 and error -1, then radius 11 gives 11 again and the solve ends with t = 12.
YawSolve solve_yaw_eye(const Vec3& p, const Vec3& d, double a, double b) {
  const double qa = d[1] * d[1] + d[2] * d[2];
  const double qb = 2 * (p[1] * d[1] + p[2] * d[2]);
  double radius = a + b;
  YawSolve out;
  out.eye = p;
  for (int iteration = 1; iteration <= 50; ++iteration) {
    const auto t = cylinder_cut(qa, qb, point_power(0, p[1], p[2], radius));
    // A cut behind the fibre point is no eye either.
    if (!t || *t < 0) {
      out.status = kYawNoSolution;
      return out;
    }
    const Vec3 eye = along(p, d, *t);
    // Turning D about X by phi brings the eye to angle zero, so dy is the part of D pointing
    // radially outward at the eye.
    const double phi = -std::atan2(eye[2], eye[1]);
    const double dy = d[1] * std::cos(phi) - d[2] * std::sin(phi);
    const double yaw = std::atan2(-d[0], dy);
    const double next = b + a * std::cos(yaw);
    out.t = *t;
    out.eye = eye;
    out.error = next - radius;
    // The eye kept is the one cut at the tested radius, not at next; the two differ by less than
    // 0.01.
    if (std::fabs(out.error) < 0.01) {
      out.status = kYawSolved;
      return out;
    }
    radius = next;
  }
  out.status = kYawNotConverged;
  return out;
}

void report_yaw_failure(Session& session, const YawSolve& solve, int point_number) {
  if (solve.status == kYawNotConverged) {
    text_window_write(session, "calc_3axis_with_yaw_POE_pos not converged");
    text_window_write(session, fill_xxx_real("Crossfeed Error=xxxxxxxxxxxxxxx", "(F15.3)",
                                             std::fabs(solve.error)));
  } else if (solve.status == kYawNoSolution) {
    text_window_write(session, "calc_3axis_with_yaw_POE_pos NO solution Possible");
    text_window_write(session, fill_xxx_int("Point number=xxxxx", "(i0)", point_number));
  }
}

// All outputs are set on failure too, so a caller must look at status before using eye and t.
void calc_3axis_with_yaw_POE_pos(Session& session, Vec3& eye, const Vec3& p, const Vec3& d,
                                 double& t, double a, double b, int& status, int point_number) {
  const YawSolve solve = solve_yaw_eye(p, d, a, b);
  report_yaw_failure(session, solve, point_number);
  eye = solve.eye;
  t = solve.t;
  status = solve.status;
}

}  // namespace wyndra
