/*
 * Turns the lengths of a cap into points, normals and path directions. A caller gets the profile
 * parameter of a radius from end_cap_parm and hands it to end_cap_point, so the two must use the
 * same parameter for each kind of cap. For the torispherical kind both rebuild the two circles
 * with torispherical_shape. Separately, dome_point_normal places a row of a finished path table
 * round the mandrel. Nothing is kept between calls.
 */
#include "designs/axisymmetric/endcap/endcap_profiles.h"

#include <algorithm>
#include <cmath>

#include "base/angle_constants.h"
#include "base/fatal_stop.h"
#include "base/rounding.h"

namespace wyndra {
namespace {

constexpr double kShortest = 0.001;    // a cap length below this is no cap
constexpr double kThinSquare = 1e-4;   // squared distances below this make no junction
constexpr double kSmallRadius = 1e-4;  // the cone's radius and height

// sqrt of a difference that rounding may take just below 0.
double root(double v) {
  return std::sqrt(std::max(0.0, v));
}

}  // namespace

// The shape is assigned only after the last check of its branch, so a refusal leaves it as it was
// handed in.
int torispherical_shape(const CapTriple& p, TorisphericalShape& shape) {
  const double a = std::fabs(p.r1);
  const double b = std::fabs(p.r2);
  const double c = std::fabs(p.r3);
  if (a < kShortest) return -1;
  if (b < kShortest) return -2;
  if (c < kShortest) return -3;
  if (b > c && b > a) {
    // The knuckle is the largest circle: the crown sits inside it.
    const double q = b * (b - a) / (b - c);
    // q is the radial distance from the knuckle's centre to the junction, so it must stay below b.
    // R1 100, R2 130, R3 80 gives q = 78, d = 48, h0 = 104 and e = 120.
    if (b * b - q * q < kThinSquare) return -5;
    const double g = (b - c) * (b - c) - (b - a) * (b - a);
    if (g < kThinSquare) return -6;
    shape.d = (b - a) * c / (b - c);
    shape.e = c + std::sqrt(g);
    shape.h0 = std::sqrt(b * b - q * q);
    return 0;
  }
  if (c / a < 1.1) return -4;
  if (b / a > 0.9) return -5;
  // The circles touch from inside, so their centres lie c - b apart; g is the square of the axial
  // part of that distance. R1 100, R2 20, R3 120 gives g = 3600, d = 96, h0 = 12 and e = 60.
  const double g = (c - b) * (c - b) - (a - b) * (a - b);
  if (g < kThinSquare) return -5;
  const double d = (a - b) * c / (c - b);
  if (c * c - d * d < kThinSquare) return -6;
  shape.d = d;
  shape.h0 = b * std::sqrt(g) / (c - b);
  shape.e = c + shape.h0 - std::sqrt(c * c - d * d);
  return 0;
}

double end_cap_parm(Session& session, int type, const CapTriple& p, double r, int& status) {
  status = 0;
  switch (type) {
    case kCapSpherical:
    case kCapElliptical: {
      const double q = r / p.r1;
      // Also refuses R1 = 0, where the quotient is no number.
      if (!(std::fabs(q) <= 1)) break;
      return std::acos(q);
    }
    case kCapConical:
      if (r < kSmallRadius || p.r2 < kSmallRadius) break;
      // The parameter is the angle whose tangent is x / r, with x = R2 (1 - r / R1) on the cone's
      // straight side.
      return std::atan(p.r2 / r - p.r2 / p.r1);
    case kCapTorispherical: {
      TorisphericalShape t;
      status = torispherical_shape(p, t);
      if (status != 0) return 0;
      if (t.d > r) {
        // Inside the junction: on the crown.
        const double q = r / p.r3;
        return std::atan2(t.e + p.r3 * root(1 - q * q) - p.r3, r);
      }
      // On the knuckle, whose centre lies at x = 0 and radius R1 - R2. At r = R1 the quotient is 1
      // and the angle 0; root absorbs a quotient rounded just above 1.
      const double q = (r - p.r1 + p.r2) / p.r2;
      return std::atan2(p.r2 * root(1 - q * q), r);
    }
    default:
      fatal_stop(session, "ie error in end_cap_parm");
  }
  status = -1;
  return 0;
}

// On a sphere or ellipse phi is the angle of the parametric form; on the other two kinds it is the
// direction of the point seen from the centre of the cylinder end.
void end_cap_point(double phi, int type, const CapTriple& p, Vec3& point, Vec3& normal) {
  point[2] = 0;
  normal[2] = 0;
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  switch (type) {
    case kCapSpherical:
      point = {p.r1 * s, p.r1 * c, 0};
      normal = {s, c, 0};
      return;
    case kCapElliptical: {
      point = {p.r2 * s, p.r1 * c, 0};
      const double nx = p.r1 * s;
      const double nr = p.r2 * c;
      const double length = std::hypot(nx, nr);
      normal = {nx / length, nr / length, 0};
      return;
    }
    case kCapConical: {
      const double t = std::tan(phi);
      // Solves x = r tan(phi) together with the cone's side, undoing the arctangent of
      // end_cap_parm.
      const double r = p.r1 / (1 + t * p.r1 / p.r2);
      point = {t * r, r, 0};
      const double beta = std::atan(p.r1 / p.r2);
      normal = {std::sin(beta), std::cos(beta), 0};
      return;
    }
    case kCapTorispherical: {
      TorisphericalShape t;
      torispherical_shape(p, t);
      const double junction = std::atan2(std::fabs(t.h0), std::fabs(t.d));
      double psi = 0;
      if (phi < junction) {
        const double u = p.r1 - p.r2;
        // Sine rule in the triangle of the origin, the knuckle's centre and the point: psi is what
        // the surface normal turns beyond phi.
        psi = std::asin(s * u / p.r2);
        point = {p.r2 * std::sin(phi + psi), p.r2 * std::cos(phi + psi) + u, 0};
      } else {
        const double v = p.r3 - t.e;
        // The same rule for the crown, whose centre lies on the axis at x = -v. At the pole psi is
        // 0, which gives x = R3 - v = e.
        psi = std::asin(std::sin(phi + kHalfPi) * v / p.r3);
        point = {p.r3 * std::sin(phi + psi) - v, p.r3 * std::cos(phi + psi), 0};
      }
      normal = {std::sin(phi + psi), std::cos(phi + psi), 0};
      return;
    }
    default:
      return;
  }
}

namespace {

// The point of row l (1-based) at its place round the mandrel.
Vec3 row_point(const DomePathTable& table, const DomePass& pass, int l, double& angle) {
  const auto j = static_cast<std::size_t>(l - 1);
  const double last = table.thetar_l.back();
  // Towards the turn the rotation counts from the cylinder end, so the table is read backwards:
  // with 2.0 in the last row, a row holding 0.5 gives 1.5 on the way in and 0.5 on the way out.
  const double theta = pass.s > 0 ? last - table.thetar_l[j] : table.thetar_l[j];
  angle = theta * pass.dir + pass.start_rotation;
  return {table.x_l[j], table.r_l[j] * std::sin(angle), table.r_l[j] * std::cos(angle)};
}

}  // namespace

void dome_point_normal(Vec3& point, Vec3& normal, Vec3& direction, int l,
                       const DomePathTable& table, const DomePass& pass) {
  double a = 0;
  point = row_point(table, pass, l, a);
  const double n = table.n_ang[static_cast<std::size_t>(l - 1)];
  normal = {std::cos(n), std::sin(n) * std::sin(a), std::sin(n) * std::cos(a)};
  if (l > 1) {
    double before = 0;
    const Vec3 back = row_point(table, pass, l - 1, before);
    const Vec3 d{back[0] - point[0], back[1] - point[1], back[2] - point[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The difference points to the row nearer the turn; the sign of s reverses it for the way out.
    // Two coincident rows give a zero direction.
    const double f = length > 0 ? pass.s / length : 0;
    direction = {d[0] * f, d[1] * f, d[2] * f};
  } else {
    // At the turn the fibre runs round the mandrel, across the axis.
    const int m = nint(pass.s) * pass.k;
    const double y = point[1];
    const double z = point[2];
    const double b = std::fabs(y) < 1e-4 ? std::copysign(kHalfPi, z) : std::atan2(z, y);
    direction = m == -1 ? Vec3{0, -std::sin(b), std::cos(b)} : Vec3{0, std::sin(b), -std::cos(b)};
    for (double& v : direction) v *= pass.s;
  }
  // Mirrored last, because the direction is taken from two points that are both still unmirrored.
  if (pass.mirror == 1) {
    point[0] = -point[0];
    direction[0] = -direction[0];
    normal[0] = -normal[0];
  }
}

}  // namespace wyndra
