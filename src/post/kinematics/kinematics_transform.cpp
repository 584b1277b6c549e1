// trans_all: one payout point into the axis values of the general machine types.

#include <cmath>

#include "base/log_record.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/kinematics/kinematics_math.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

using namespace kinematics;

bool refused_type(int ipp) {
  return ipp < 1 || ipp > 16 || ipp == 2 || ipp == 11 || ipp == 15;
}

// -atan2(v.z, v.y), with the machine's answer when v.y is exactly 0.
double turn_into_working_plane(const Vec3& v) {
  return -atan2_zero_x(v[2], v[1], kHalfPi, -kHalfPi);
}

double yaw_angle(int ipp, const Vec3& d_turned, const Vec3& n_turned, double ylim) {
  double psi = 0.0;
  if (ipp == 3 || ipp == 10 || ipp == 16)
    psi = d_turned[1] == 0.0 ? (d_turned[0] >= 0.0 ? -kHalfPi : kHalfPi)
                             : std::atan2(-d_turned[0], d_turned[1]);
  else if (ipp == 6 || ipp == 7 || ipp == 13)
    psi = -atan2_zero_x(n_turned[0], n_turned[1], kHalfPi, -kHalfPi);
  if (std::fabs(psi) > ylim) psi = std::copysign(ylim, psi);
  return psi;
}

double roll_angle(int ipp, const Vec3& d_turned, const Vec3& n_turned, double psi, int neg) {
  switch (ipp) {
    case 3:
    case 14:
    case 16: {
      const Vec3 v = cross(d_turned, n_turned);
      // An exactly zero V.x counts as +0, so the roll is 0 or pi, never -pi.
      return std::atan2(v[0] == 0.0 ? 0.0 : v[0], v[2]);
    }
    case 6:
    case 7:
    case 13: {
      const double c = std::cos(psi);
      const double s = std::sin(psi);
      const double fx = d_turned[0] * c + d_turned[1] * s;
      const double fz = d_turned[2];
      return -atan2_zero_x(fz, fx, kHalfPi, -kHalfPi);
    }
    case 10:
      return 0.0;
    default: {
      const double rho = std::atan2(std::fabs(d_turned[2]), d_turned[0]);
      return neg == 1 ? -rho : rho;
    }
  }
}

// How well the eye's axis lies across the band, in degrees.
Vec3 twist_values(const Vec3& angles, const Vec3& D, const Vec3& N) {
  const double theta = angles[0];
  const double rho = angles[1];
  const double psi = angles[2];
  const Vec3 w{std::sin(rho), 0.0, std::cos(rho)};
  const Vec3 u{w[0] * std::cos(psi), w[0] * std::sin(psi), w[2]};
  const Vec3 t = rotate_about_x(u, -theta);
  const auto held = [](double c) { return std::fabs(c) > 1.0 ? c / std::fabs(c) : c; };
  const double c1 = held(dot(cross(t, D), N));
  const double c2 = held(dot(t, D));
  return {std::acos(c1) * kDegreesPerRadian, std::fabs(std::acos(c2) - kHalfPi) * kDegreesPerRadian,
          0.0};
}

}  // namespace

void trans_all(Session& session, Vec3& E, Vec3& A, double& kappa, Vec3& T, const Vec3& P,
               const Vec3& D, const Vec3& N, const Vec3& C, double h, double z5, int neg,
               double ylim, int ipp, int& status, bool want_twist, bool want_contact) {
  status = 0;
  if (refused_type(ipp)) {
    log_record(session, "ipp err in trans_all", {ipp});
    show_error_text(session, "unsupported pp option, aborted");
    status = -1;
    return;
  }
  // A damaged payout record must not run on as NaN axis values.
  if (!all_finite(P) || !all_finite(D) || !all_finite(N) || !all_finite(C) || !std::isfinite(h) ||
      !std::isfinite(z5) || !std::isfinite(ylim)) {
    show_error_text(session, "trans_all: payout point is not a number, aborted");
    status = -1;
    return;
  }

  const bool from_direction = ipp == 6 || ipp == 16;
  double theta = 0.0;
  double contact_angle = kappa;
  if (from_direction) {
    theta = turn_into_working_plane(D);
    if (ipp == 6) theta = neg == 1 ? theta + h : theta - h;
  } else {
    theta = turn_into_working_plane(P);
    if (want_contact) contact_angle = turn_into_working_plane(C);
    if (std::fabs(z5) > 0.001) {
      const double r = std::sqrt(P[1] * P[1] + P[2] * P[2]);
      if (std::fabs(z5) > r) {
        text_window_write(session, "ERROR, clearance to < Eye Roll axis Z offset");
      } else {
        const double a = std::asin(z5 / r);
        theta += a;
        contact_angle += a;
      }
    }
    if (ipp == 1 || ipp == 4 || ipp == 5 || ipp == 7 || ipp == 8 || ipp == 9 || ipp == 12 ||
        ipp == 14) {
      theta += h;
      contact_angle += h;
    }
  }

  // The three vectors turn through the same angle: its cosine and sine once.
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const auto turned = [&](const Vec3& v) -> Vec3 {
    return {v[0], v[1] * c - v[2] * s, v[2] * c + v[1] * s};
  };
  const Vec3 d_turned = turned(D);
  const Vec3 n_turned = turned(N);
  const double psi = yaw_angle(ipp, d_turned, n_turned, ylim);
  const double rho = roll_angle(ipp, d_turned, n_turned, psi, neg);

  E = turned(P);
  A = {theta, rho, psi};
  if (want_twist) T = twist_values(A, D, N);
  if (!from_direction && want_contact) kappa = contact_angle;
}

}  // namespace wyndra
