#include "post/kinematics/head_kinematics.h"

#include <cmath>

#include "base/point_power.h"
#include "base/quadratic_roots.h"
#include "base/warnings.h"
#include "post/kinematics/kinematics_math.h"

namespace wyndra {
namespace {

using namespace kinematics;

constexpr double kParallel = 1e-06;
constexpr double kRadiansToDegrees = 180.0 / kPi;

Vec3 rotate_y(const Vec3& v, double t) {
  const double c = std::cos(t);
  const double s = std::sin(t);
  return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
}

Vec3 rotate_z(const Vec3& v, double t) {
  const double c = std::cos(t);
  const double s = std::sin(t);
  return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

// Where the line c + t d meets the plane coordinate[axis] = value; (0, 0, 0)
// when the line runs (nearly) parallel to it.
Vec3 meet_plane(const Vec3& c, const Vec3& d, std::size_t axis, double value) {
  if (std::fabs(d[axis]) < kParallel) return {0.0, 0.0, 0.0};
  const double t = (value - c[axis]) / d[axis];
  return {c[0] + t * d[0], c[1] + t * d[1], c[2] + t * d[2]};
}

// Whether every value is finite: x * 0 is 0 for a finite x and NaN for an
// infinite or NaN one, so one sum tells.
template <class... Values>
bool values_finite(Values... values) {
  return !std::isnan(((values * 0.0) + ...));
}

}  // namespace

void line_circle_intersection(const Vec3& C, const Vec3& D, double R, Vec3& E, double& t_abs) {
  const double s = R * R;
  double t = 0.0;
  if (s > 0.0) {
    const double qa = D[1] * D[1] / s + D[2] * D[2] / s;
    const double qb = 2.0 * (D[1] * C[1] / s + D[2] * C[2] / s);
    // The point's power about the circle keeps its digits near the circle,
    // and the stable roots keep those of a cut a tiny way along.
    const double qc = point_power(0.0, C[1], C[2], R) / s;
    if (qa > 0.0)
      if (const auto roots = quadratic_roots(qa, qb, qc)) t = roots->plus;
  }
  E = {C[0] + t * D[0], C[1] + t * D[1], C[2] + t * D[2]};
  t_abs = std::fabs(t);
}

void payout_eye_angles(const Vec3& C, const Vec3& D, double R, double x1, double x2,
                       Vec3& positions, Vec3& angles, double& free_length) {
  const double alpha = atan2_signed_pole(D[2], D[1]);
  const double sa = std::sin(alpha);
  const double ca = std::cos(alpha);
  const double sign = R > 0.0 ? 1.0 : -1.0;
  const auto turn = [&](const Vec3& v) -> Vec3 {
    return {v[0], sign * (v[1] * sa - v[2] * ca), sign * (v[1] * ca + v[2] * sa)};
  };
  const Vec3 c = turn(C);
  const Vec3 d = turn(D);
  double a = sign * kHalfPi - alpha;
  while (a > kPi) a -= kTwoPi;
  while (a <= -kPi) a += kTwoPi;
  const double b = d[0] == 0.0 ? -std::copysign(kHalfPi, d[2]) : -std::atan2(d[2], d[0]);

  Vec3 p = meet_plane(c, d, 2, R);
  if (x1 > p[0]) p = meet_plane(c, d, 0, x1);
  if (p[0] > x2) p = meet_plane(c, d, 0, x2);

  positions = p;
  angles = {a, b, 0.0};
  free_length = std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) +
                          (p[2] - c[2]) * (p[2] - c[2]));
}

void payout_eye_angles(Session& session, const Vec3& C, const Vec3& D, double R, double x1,
                       double x2, Vec3& positions, Vec3& angles, double& free_length, int& status) {
  Vec3 p{};
  Vec3 a{};
  double length = 0;
  payout_eye_angles(C, D, R, x1, x2, p, a, length);
  // A direction too large to turn gives an eye that is not a number from
  // finite input: refused like a damaged point.
  if (!values_finite(p[0], p[1], p[2], a[0], a[1], a[2], length)) {
    show_error_text(session, "payout_eye_angles: payout point is not a number, aborted");
    status = -1;
    return;
  }
  status = 0;
  positions = p;
  angles = a;
  free_length = length;
}

void payout_eye_transform(Session& session, const Vec3& E, const Vec3& D, const Vec3& N, double xc,
                          double rc, double yaw_arm, double yaw_limit, int machine_type,
                          Vec3& positions, Vec3& angles, int& status) {
  status = 0;
  const double theta = E[1] == 0.0 ? -std::copysign(kHalfPi, E[2]) : -std::atan2(E[2], E[1]);
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const Vec3 d1 = rotate_about_x(D, theta);
  const Vec3 n1 = rotate_about_x(N, theta);
  const double radial = E[1] * c - E[2] * s;

  const double u = E[0] - xc;
  const double w = radial - rc;
  const double arm_length = std::sqrt(u * u + w * w);
  const double psi = w == 0.0 ? -std::copysign(kHalfPi, u) : -std::atan2(u, w);
  double arm_angle = psi * kRadiansToDegrees;

  const Vec3 b = cross(d1, n1);
  const double cp = std::cos(psi);
  const double sp = std::sin(psi);
  const double bx2 = b[0] * cp + b[1] * sp;
  const double dx2 = d1[0] * cp + d1[1] * sp;
  const double dy2 = d1[1] * cp - d1[0] * sp;
  // Guards test the component each arc tangent takes as its second argument.
  const double roll = atan2_signed_pole(bx2, b[2]);

  double yaw = 0.0;
  if (machine_type != 11) {
    yaw = atan2_signed_pole(dx2, dy2);
    if (std::fabs(yaw) > yaw_limit) yaw = std::copysign(std::fabs(yaw_limit), yaw);
    const double reach = yaw_arm * std::sin(yaw);
    if (reach != 0.0) {
      if (!(std::fabs(reach) <= arm_length)) {
        show_error_text(
            session, "ERROR, yaw arm reaches beyond the payout arm: no arm angle for this point");
        status = -1;
        return;
      }
      arm_angle -= std::asin(reach / arm_length) * kRadiansToDegrees;
    }
  }
  // A direction too large to turn gives a roll or yaw that is not a number
  // from finite input: refused like a damaged point.
  if (!values_finite(arm_angle, arm_length, theta, roll, yaw)) {
    show_error_text(session, "payout_eye_transform: payout point is not a number, aborted");
    status = -1;
    return;
  }
  positions = {arm_angle, arm_length, 0.0};
  angles = {theta, roll, yaw};
}

void head_rotation(Vec3& p, const Vec3& g, double d, const Vec3& h, std::string_view mode) {
  p[0] += d;
  if (mode == "BC")
    p = rotate_y(rotate_z(p, g[2] + h[2]), g[1] + h[1]);
  else if (mode == "A+")
    p = rotate_about_x(p, g[0] + h[0]);
  else if (mode == "A-")
    p = rotate_about_x(p, -(g[0] + h[0]));
  p[0] -= d;
}

Vec3 solve_head_angles(const Vec3& k) {
  const double k1 = k[0];
  const double k2 = k[1];
  if (std::fabs(k1) < 0.001 || std::fabs(k2) < 0.001) return {k1, k2, 0.0};
  const double phi = std::atan2(std::cos(k1) * std::sin(k2), std::cos(k2));
  // |cos k2 / cos phi| <= 1 exactly; rounding may take it a hair above.
  const double ratio = std::fmax(-1.0, std::fmin(1.0, std::cos(k2) / std::cos(phi)));
  const double psi0 = std::acos(ratio);
  const Vec3 target{std::sin(k2), 0.0, std::cos(k2)};
  for (const double psi : {psi0, -psi0}) {
    const Vec3 u{std::sin(k1) * std::sin(psi) + std::cos(k1) * std::sin(phi) * std::cos(psi),
                 std::sin(k1) * std::sin(phi) * std::cos(psi) - std::cos(k1) * std::sin(psi),
                 std::cos(phi) * std::cos(psi)};
    const double residual = std::sqrt((u[0] - target[0]) * (u[0] - target[0]) +
                                      (u[1] - target[1]) * (u[1] - target[1]) +
                                      (u[2] - target[2]) * (u[2] - target[2]));
    if (residual < 0.01) return {k1, phi, psi};
  }
  return {k1, phi, psi0};
}

void apply_head_corrections(int kuka_mode, Vec3& positions, Vec3& angles, double datum,
                            const Vec3& offsets) {
  static constexpr std::string_view kModes[] = {"", "BC", "BC", "A+", "A-"};
  if (kuka_mode >= 1 && kuka_mode <= 4)
    head_rotation(positions, angles, datum, offsets, kModes[kuka_mode]);
  if (kuka_mode == 1 || kuka_mode == 5)
    angles =
        solve_head_angles({angles[0] + offsets[0], angles[1] + offsets[1], angles[2] + offsets[2]});
}

}  // namespace wyndra
