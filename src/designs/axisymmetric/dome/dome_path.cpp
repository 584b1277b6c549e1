/*
 * Lays one dome arc as a run of emitted points, each with a surface normal and a fibre direction,
 * and tells where an axial position falls on the vessel. The arc takes its starting rotation from
 * phi and leaves its last axial position and rotation in x and phi, so consecutive arcs can be
 * chained.
 */
#include "designs/axisymmetric/dome/dome_path.h"

#include <cmath>

#include "base/angle_constants.h"
#include "base/log_record.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "payout/payout_emitter.h"

namespace wyndra {
namespace {

constexpr char kHoopPointRecord[] = "ANR08 ; previous point was hoop point";
constexpr double kPoleTolerance = static_cast<double>(0.001f);
constexpr double kDirectionStep = 0.001;
constexpr double kAxialLimit = 0.005;  // below this the fibre runs round the pole

// The point of the circle at theta, inclination psi, turned by omega about
// the axis (rotation measured as atan2(y, z)).
Vec3 arc_point(double r, double theta, double psi, int s, double omega, double& beta) {
  // For r = 100 and psi = 30 degrees, theta = 0 gives x = 86.6 at radius 50, and theta = 90
  // degrees gives x = 0 at radius 100.
  const double x = r * std::cos(theta) * std::cos(psi);
  const double y0 = r * std::sin(s * theta);
  const double z0 = r * std::cos(s * theta) * std::sin(psi);
  beta = std::atan2(y0, z0);
  return {x, y0 * std::cos(omega) - z0 * std::sin(omega),
          y0 * std::sin(omega) + z0 * std::cos(omega)};
}

}  // namespace

int DOME_NG(Session& session, double& x, double& phi, double psi0, double psi1, double theta0,
            double theta1, int n, double r, const Vec3& centre, const Vec3& frame, double f,
            int s) {
  if (s == -1) log_record(session, "WARNING IN DOME_NG IADIR IS -1, NOT USED");
  EmitterState& emitter = session.payout.emitter;
  const double dpsi = (psi1 - psi0) / n;
  const double dtheta = (theta1 - theta0) / n;
  double acc = 0;
  double previous = 0;
  Vec3 p{};
  for (int i = 1; i <= n + 1; ++i) {
    const double theta = theta0 + (i - 1) * dtheta;
    const double psi = psi0 + (i - 1) * dpsi;
    if (std::fabs(theta + kPi) < kPoleTolerance || std::fabs(theta) < kPoleTolerance) {
      if (!write_payout_line(emitter, kHoopPointRecord)) return kEmitWriteError;
    }
    double beta = 0;
    arc_point(r, theta, psi, s, 0, beta);
    if (i == 1) {
      phi -= beta;
    } else {
      double d = beta - previous;
      // atan2 jumps at half a turn: a step from 170 to -170 degrees reads as -340 and is brought
      // back to 20.
      if (std::fabs(d) > kPi) d -= std::copysign(kTwoPi, d);
      acc += d;
    }
    previous = beta;
    // Turning by omega lowers a point's angle by omega, so the point lands at the entry phi plus f
    // * acc: with f = 1.1, 90 degrees of arc becomes 99.
    const double omega = (1 - f) * acc - phi;
    double ignored = 0;
    p = arc_point(r, theta, psi, s, omega, ignored);
    const Vec3 normal = vec::unit(p);
    Vec3 direction =
        vec::unit(vec::sub(arc_point(r, theta + kDirectionStep, psi, s, omega, ignored), p));
    // Here the tangent is replaced by the exact circumferential one, square to the radius, its
    // sense set by s.
    if (std::fabs(direction[0]) < kAxialLimit) {
      const double gamma =
          std::fabs(p[1]) < 0.0001 ? std::copysign(kHalfPi, p[2]) : std::atan2(p[2], p[1]);
      direction = s == -1 ? Vec3{0, -std::sin(gamma), std::cos(gamma)}
                          : Vec3{0, std::sin(gamma), -std::cos(gamma)};
    }
    Vec3 eye{};
    const int status =
        emit_path_point(session, eye, kEmitWrite, p, direction, normal, centre, frame);
    if (status == kEmitWriteError) return status;
  }
  x = p[0];
  phi = std::atan2(p[1], p[2]);
  return 0;
}

// The outer limits are tested first because the dome tests would match them too. With l = 200 and
// r = 50, x = 100 is still cylinder and x = 150 still dome.
int dome_zone_of_x(double x, double l, double r) {
  if (x < -l / 2 - r) return kZoneBeyondMinusPole;
  if (x > l / 2 + r) return kZoneBeyondPlusPole;
  if (x < -l / 2) return kZoneMinusDome;
  if (x > l / 2) return kZonePlusDome;
  return kZoneCylinder;
}

}  // namespace wyndra
