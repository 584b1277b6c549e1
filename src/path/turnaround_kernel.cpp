#include "path/turnaround_kernel.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"
#include "path/annotation_records.h"
#include "path/kernel_status.h"
#include "path/turn_fits.h"
#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

int refuse(Session& session, int message, int status) {
  warning_beep(session);
  warning_box_by_number(session, message);
  return status;
}

bool emitted(int status) {
  return status == kEmitWritten || status == kEmitYawFailed;
}

// A point of a surface of revolution with slope g: the unit outward normal.
Vec3 surface_normal(double g, double phi) {
  const double l = std::sqrt(1 + g * g);
  return {-g / l, std::sin(phi) / l, std::cos(phi) / l};
}

}  // namespace

int friction_turnaround(Session& session, double& x, int axial_direction,
                        const ProfileLine& profile, double p, double q, double& phi, double& alpha,
                        double alpha_end, double largest_angle_step, const Vec3& translation,
                        const Vec3& angles, int rotation_direction, int record_interval,
                        int output_mode, double rotation_factor, TurnLaw law) {
  const bool flat = profile.r_a == profile.r_b;
  if (q == 0 || largest_angle_step <= 0 || (!flat && profile.x_b == profile.x_a))
    return refuse(session, kMsgValueZeroOrNegative, kPieceBadValue);
  if (alpha <= 0 || alpha_end <= 0 || alpha > 90 || alpha_end > 90)
    return refuse(session, kMsgWindAngleRange, kPieceBadAngle);

  const double g = flat ? 0 : (profile.r_b - profile.r_a) / (profile.x_b - profile.x_a);
  const double x0 = x;
  const double phi0 = phi;
  const double alpha0 = alpha;
  const double l0 = turn_length_fit(p, q, alpha);
  const double t0 = turn_angle_fit(q, alpha);
  const double t1 = turn_angle_fit(q, alpha_end);
  const double sgn = alpha_end < alpha ? 1.0 : -1.0;
  const double dir = axial_direction;
  const double rot = rotation_direction;
  const bool equal = alpha == alpha_end;

  // Enough points for the angle step and for a quarter radian of rotation.
  int n = 0;
  if (!equal)
    n = std::max(nint(4 * std::fabs(t1 - t0)),
                 nint(std::fabs(alpha - alpha_end) / largest_angle_step));
  const double d = n == 0 ? 0 : (alpha_end - alpha) / n;
  int k = record_interval;
  if (k != 0 && n / k > 10) k = n / 10;

  const auto x_at = [&](double a) { return x0 + dir * sgn * (turn_length_fit(p, q, a) - l0); };
  const double lm = std::sqrt(1 + g * g);
  const auto radius_at = [&](double xi) { return profile.r_a + (xi - profile.x_a) * g; };
  // Point i's fit angle: the end angle alone when n is 0.
  const auto angle_of = [&](int i) { return n == 0 ? alpha_end : alpha0 + i * d; };
  // The rotation (radians, unsigned) of the step that arrives at point i
  // when the path winds at its fit angle all along while the length fit
  // moves it on (r dphi = tan a ds), each of kParts parts of the step at the
  // angle midway along it: at low angles the fit is so steep that one step
  // of the angle spans much of the turn's length, and a single midpoint
  // turned a 1 degree turn 2 % too far. Summed over the steps it stays
  // finite at the hoop, where the integral of the angle itself is not.
  constexpr int kParts = 16;
  const auto wound_step = [&](int i) {
    const double a = i == 0 ? alpha0 : angle_of(i - 1);
    const double b = angle_of(i);
    if (a == b) return 0.0;
    double turned = 0;
    double x_from = x_at(a);
    for (int part = 1; part <= kParts; ++part) {
      const double x_to = x_at(a + (b - a) * part / kParts);
      const double mid = a + (b - a) * (part - 0.5) / kParts;
      turned += std::tan(mid * 3.141592653589793 / 180) * std::fabs(x_to - x_from) * lm /
                radius_at(0.5 * (x_from + x_to));
      x_from = x_to;
    }
    return turned;
  };
  // The rotation of each point from the start, asked for in order.
  double wound_sum = 0;
  const auto turned_to = [&](int i) {
    if (law == TurnLaw::fitted) return std::fabs(turn_angle_fit(q, angle_of(i)) - t0);
    wound_sum += wound_step(i);
    return wound_sum;
  };
  const auto phi_of = [&](double turned) { return phi0 + rotation_factor * rot * turned; };

  const bool writes = output_mode == 1 || output_mode == 2;
  // An empty piece still marks the hoop it stands on.
  const bool any_point = !equal || std::fabs(alpha_end - 90) <= 0.001;
  double turned_end = 0;
  if (writes && any_point) {
    if (output_mode == 2 && n > 0 && !write_anr05_record(session, n)) return kEmitWriteError;
    int j = 0;
    double turned = equal ? 0 : turned_to(0);
    for (int i = 0; i <= n; ++i) {
      const double a = angle_of(i);
      alpha = a;
      const double xi = equal ? x0 : x_at(a);
      const double pi = phi_of(turned);
      const double r = radius_at(xi);
      const Vec3 point{xi, r * std::sin(pi), r * std::cos(pi)};
      const double turned_next = i < n ? turned_to(i + 1) : turned;
      // The wind angle from the meridian, towards the rotation. The last
      // point leaves at the end angle, along the piece that follows; with
      // the wind angle law each other point states the angle its step to
      // the next one winds at.
      double angle = a;
      double along = dir;
      double around = rot;
      if (law == TurnLaw::wind_angle && i < n) {
        const double x_next = x_at(angle_of(i + 1));
        const double dx = x_next - xi;
        const double dphi = phi_of(turned_next) - pi;
        const double across = 0.5 * (r + radius_at(x_next)) * std::fabs(dphi);
        const double meridian = std::fabs(dx) * lm;
        if (across != 0 || meridian != 0) {
          angle = std::atan2(across, meridian) * 180 / 3.141592653589793;
          along = dx < 0 ? -1.0 : 1.0;
          around = dphi < 0 ? -1.0 : 1.0;
        }
      }
      const double ca = std::cos(angle * 3.141592653589793 / 180);
      const double sa = std::sqrt(std::max(0.0, 1 - ca * ca));
      const Vec3 direction{along * ca / lm,
                           along * ca * g * std::sin(pi) / lm + around * sa * std::cos(pi),
                           along * ca * g * std::cos(pi) / lm - around * sa * std::sin(pi)};
      if (output_mode == 1 && k > 0 && j % k == 0) {
        const int count = j + k < n ? k : n - j;
        if (count > 0 && !write_anr05_record(session, count)) return kEmitWriteError;
      }
      Vec3 eye{};
      const int status = emit_path_point(session, eye, kEmitWrite, point, direction,
                                         surface_normal(g, pi), translation, angles);
      if (emitted(status)) {
        ++j;
      } else if (status < 0) {
        return status;
      }
      turned = turned_next;
    }
    turned_end = turned;
  } else if (!equal) {
    for (int i = 0; i <= n; ++i) turned_end = turned_to(i);
  }
  alpha = alpha_end;
  if (!equal) {
    x = x_at(alpha_end);
    phi = law == TurnLaw::fitted ? phi_of(std::fabs(t1 - t0)) : phi_of(turned_end);
  }
  return kPieceDone;
}

double friction_turnaround_points(double q, double alpha, double alpha_end,
                                  double largest_angle_step) {
  if (alpha == alpha_end) return std::fabs(alpha_end - 90) <= 0.001 ? 1 : 0;
  const double turned = std::fabs(turn_angle_fit(q, alpha_end) - turn_angle_fit(q, alpha));
  return std::max(std::round(4 * turned),
                  std::round(std::fabs(alpha - alpha_end) / largest_angle_step)) +
         1;
}

double dwell_rotation_point_count(double delta, double largest_step, double dwell_factor) {
  if (std::fabs(delta) < 0.001) return 1;
  const double n = std::trunc(dwell_factor * delta / largest_step) + 1;
  return (n < 2 ? 3 : n) + 1;
}

int TURN(Session& session, double& x, int axial_direction, double r, double mu, double& phi,
         double& alpha, double alpha_end, double angle_step, const Vec3& translation,
         const Vec3& angles, int rotation_direction, int mode, int group_size,
         double rotation_factor, TurnLaw law) {
  if (r <= 0) return refuse(session, kMsgValueZeroOrNegative, kPieceBadValue);
  const ProfileLine cylinder{0, r, 1, r};
  return friction_turnaround(session, x, axial_direction, cylinder, r, mu, phi, alpha, alpha_end,
                             angle_step, translation, angles, rotation_direction, group_size,
                             mode == 1 ? 1 : 0, rotation_factor, law);
}

int dwell_rotation_points(Session& session, double delta, double x, double r, double largest_step,
                          double& phi, const Vec3& translation, const Vec3& angles,
                          int rotation_direction, int output_mode, double dwell_factor) {
  const double rot = rotation_direction;
  const auto emit_at = [&](double a) {
    const Vec3 point{x, r * std::sin(a), r * std::cos(a)};
    const Vec3 normal{0, std::sin(a), std::cos(a)};
    const Vec3 direction{0, rot * std::cos(a), -rot * std::sin(a)};
    Vec3 eye{};
    return emit_path_point(session, eye, kEmitWrite, point, direction, normal, translation, angles);
  };
  if (std::fabs(delta) < 0.001) {
    if (output_mode == 1) {
      const int status = emit_at(phi);
      if (status < 0 && status != kEmitYawFailed) return status;
    }
    return kPieceDone;
  }
  if (largest_step <= 0) return refuse(session, kMsgValueZeroOrNegative, kPieceBadValue);
  const double total = dwell_factor * rot * delta;
  int n = static_cast<int>(dwell_factor * delta / largest_step) + 1;
  if (n < 2) n = 3;
  const double step = total / n;
  const bool level =
      std::fabs(angles[0]) <= 0.1 && std::fabs(angles[1]) <= 0.1 && std::fabs(angles[2]) <= 0.1;
  if (output_mode == 1) {
    // Multi-bend ducts (type 17) count their runs themselves.
    if (level && session.program.winding_type != 17 && !write_anr05_record(session, n))
      return kEmitWriteError;
    for (int i = 1; i <= n + 1; ++i) {
      const int status = emit_at(phi + (i - 1) * step);
      if (status < 0 && status != kEmitYawFailed) return status;
    }
  }
  phi += total;
  return kPieceDone;
}

}  // namespace wyndra
