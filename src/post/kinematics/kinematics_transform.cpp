// trans_all: one payout point into the axis values of the general machine types.

#include <array>
#include <cmath>

#include "base/log_record.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/kinematics/kinematics_math.h"
#include "post/kinematics/point_transform.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

using namespace kinematics;

// What each machine type (1..16) takes from a point, looked up once a call
// instead of asked of the type at every turn.
enum class Yaw { none, across_direction, across_third };
enum class Roll { lean, across, in_yaw_plane, none };
struct TypeTraits {
  bool refused = false;
  bool from_direction = false;  // the turn into the working plane follows D, not the eye
  bool adds_head = false;       // the head angle adds to the eye's turn
  Yaw yaw = Yaw::none;
  Roll roll = Roll::lean;
};

constexpr std::array<TypeTraits, 17> kTypes = [] {
  std::array<TypeTraits, 17> types{};
  types[0].refused = types[2].refused = types[11].refused = types[15].refused = true;
  for (const int ipp : {6, 16}) types[static_cast<std::size_t>(ipp)].from_direction = true;
  for (const int ipp : {1, 4, 5, 7, 8, 9, 12, 14})
    types[static_cast<std::size_t>(ipp)].adds_head = true;
  for (const int ipp : {3, 10, 16})
    types[static_cast<std::size_t>(ipp)].yaw = Yaw::across_direction;
  for (const int ipp : {6, 7, 13}) types[static_cast<std::size_t>(ipp)].yaw = Yaw::across_third;
  for (const int ipp : {3, 14, 16}) types[static_cast<std::size_t>(ipp)].roll = Roll::across;
  for (const int ipp : {6, 7, 13}) types[static_cast<std::size_t>(ipp)].roll = Roll::in_yaw_plane;
  types[10].roll = Roll::none;
  return types;
}();

// -atan2(v.z, v.y), with the machine's answer when v.y is exactly 0.
double turn_into_working_plane(const Vec3& v) {
  return -atan2_zero_x(v[2], v[1], kHalfPi, -kHalfPi);
}

double yaw_angle(Yaw yaw, const Vec3& d_turned, const Vec3& n_turned, double ylim) {
  double psi = 0.0;
  if (yaw == Yaw::across_direction)
    psi = d_turned[1] == 0.0 ? (d_turned[0] >= 0.0 ? -kHalfPi : kHalfPi)
                             : std::atan2(-d_turned[0], d_turned[1]);
  else if (yaw == Yaw::across_third)
    psi = -atan2_zero_x(n_turned[0], n_turned[1], kHalfPi, -kHalfPi);
  if (std::fabs(psi) > ylim) psi = std::copysign(ylim, psi);
  return psi;
}

double roll_angle(Roll roll, const Vec3& d_turned, const Vec3& n_turned, double psi, int neg) {
  switch (roll) {
    case Roll::across: {
      const Vec3 v = cross(d_turned, n_turned);
      // An exactly zero V.x counts as +0, so the roll is 0 or pi, never -pi.
      return std::atan2(v[0] == 0.0 ? 0.0 : v[0], v[2]);
    }
    case Roll::in_yaw_plane: {
      const double c = std::cos(psi);
      const double s = std::sin(psi);
      const double fx = d_turned[0] * c + d_turned[1] * s;
      const double fz = d_turned[2];
      return -atan2_zero_x(fz, fx, kHalfPi, -kHalfPi);
    }
    case Roll::none:
      return 0.0;
    case Roll::lean:
      break;
  }
  const double rho = std::atan2(std::fabs(d_turned[2]), d_turned[0]);
  return neg == 1 ? -rho : rho;
}

// Whether every value is finite: x * 0 is 0 for a finite x and NaN for an
// infinite or NaN one, so one sum tells.
template <class... Values>
bool all_values_finite(Values... values) {
  return !std::isnan(((values * 0.0) + ...));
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

bool transform_reads_normal(int ipp) {
  if (ipp < 1 || ipp > 16) return false;
  const TypeTraits& type = kTypes[static_cast<std::size_t>(ipp)];
  return type.yaw == Yaw::across_third || type.roll == Roll::across ||
         type.roll == Roll::in_yaw_plane;
}

void trans_all(Session& session, Vec3& E, Vec3& A, double& kappa, Vec3& T, const Vec3& P,
               const Vec3& D, const Vec3& N, const Vec3& C, double h, double z5, int neg,
               double ylim, int ipp, int& status, bool want_twist, bool want_contact,
               bool want_roll) {
  status = 0;
  if (ipp < 1 || ipp > 16 || kTypes[static_cast<std::size_t>(ipp)].refused) {
    log_record(session, "ipp err in trans_all", {ipp});
    show_error_text(session, "unsupported pp option, aborted");
    status = -1;
    return;
  }
  const TypeTraits& type = kTypes[static_cast<std::size_t>(ipp)];
  // A damaged payout record must not run on as NaN axis values.
  if (!all_values_finite(P[0], P[1], P[2], D[0], D[1], D[2], N[0], N[1], N[2], C[0], C[1], C[2], h,
                         z5, ylim)) {
    show_error_text(session, "trans_all: payout point is not a number, aborted");
    status = -1;
    return;
  }

  const bool from_direction = type.from_direction;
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
    if (type.adds_head) {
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
  const double psi = yaw_angle(type.yaw, d_turned, n_turned, ylim);
  // A leaning roll is finite for every finite point, so a caller that only
  // multiplies it by 0 cannot see it. The other rolls can come out NaN for a
  // huge direction, which such a product still shows; the twist needs it.
  const bool roll = want_roll || want_twist || type.roll != Roll::lean;
  const double rho = roll ? roll_angle(type.roll, d_turned, n_turned, psi, neg) : 0.0;

  // A direction or eye too large to turn gives NaN angles or an infinite eye
  // from finite input: refused like a point that is not a number.
  const Vec3 eye = turned(P);
  const Vec3 twist = want_twist ? twist_values({theta, rho, psi}, D, N) : Vec3{};
  if (!all_values_finite(theta, rho, psi, eye[0], eye[1], eye[2], twist[0], twist[1], twist[2])) {
    show_error_text(session, "trans_all: payout point is not a number, aborted");
    status = -1;
    return;
  }
  E = eye;
  A = {theta, rho, psi};
  if (want_twist) T = twist;
  if (!from_direction && want_contact) kappa = contact_angle;
}

PointTransform::PointTransform(int ipp, double h, double z5, int neg, double ylim, bool want_twist,
                               bool want_contact, bool want_roll)
    : ipp_(ipp),
      h_(h),
      z5_(z5),
      neg_(neg),
      ylim_(ylim),
      want_twist_(want_twist),
      want_contact_(want_contact),
      want_roll_(want_roll) {
  if (ipp < 1 || ipp > 16) return;
  const TypeTraits& type = kTypes[static_cast<std::size_t>(ipp)];
  eye_turn_only_ = !type.refused && !type.from_direction && type.yaw == Yaw::none &&
                   type.roll == Roll::lean && !want_twist && !want_contact && !want_roll &&
                   !(std::fabs(z5) > 0.001) && all_values_finite(h, z5, ylim);
  adds_head_ = type.adds_head;
  const Vec3 none{};
  psi_ = yaw_angle(Yaw::none, none, none, ylim);
}

}  // namespace wyndra
