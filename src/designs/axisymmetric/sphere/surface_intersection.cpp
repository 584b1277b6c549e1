#include "designs/axisymmetric/sphere/surface_intersection.h"

#include <cmath>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/file_save.h"
#include "base/quadratic_roots.h"
#include "base/session.h"
#include "base/vector_math.h"

namespace wyndra {
namespace {

// The forward root of a t^2 + b t + c = 0; 0 (the point itself) when the
// line misses or runs along the surface.
double forward_root(double a, double b, double c) {
  if (a == 0) return 0;
  const auto roots = quadratic_roots(a, b, c);
  return roots ? roots->plus : 0;
}

Vec3 on_cylinder(const Vec3& p, const Vec3& t, double rho) {
  const double a = t[1] * t[1] + t[2] * t[2];
  const double b = 2 * (t[1] * p[1] + t[2] * p[2]);
  const double c = p[1] * p[1] + p[2] * p[2] - rho * rho;
  return vec::add(p, vec::scale(t, forward_root(a, b, c)));
}

Vec3 on_sphere(const Vec3& p, const Vec3& t, double r) {
  const double b = 2 * vec::dot(t, p);
  const double c = vec::dot(p, p) - r * r;
  return vec::add(p, vec::scale(t, forward_root(1, b, c)));
}

// atan2(a, b), and pi/2 with the sign of a when b is 0.
double angle_of(double a, double b) {
  return b == 0 ? std::copysign(kHalfPi, a) : std::atan2(a, b);
}

// v turned about the X axis by -angle.
Vec3 turned_back(const Vec3& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v[0], v[1] * c + v[2] * s, -v[1] * s + v[2] * c};
}

}  // namespace

void SURFAC(Session& session, FileSave& pay, SurfaceResult& result, const Vec3& p, const Vec3& t,
            double r, double r1, double r2, int& counter, int angle_option, int surface_option) {
  ++counter;
  if (surface_option < kSurfaceCylinder || surface_option > kSurfaceTwoShafts)
    fatal_stop(session, " In SURFAC.  Option not recognised.");
  if (angle_option < kAngleOfPoint || angle_option > kAngleOfPointPlus90)
    fatal_stop(session, "in TRNSFM.  Option not recognised.");

  Vec3 h{};
  if (surface_option == kSurfaceCylinder) {
    h = on_cylinder(p, t, r);
  } else {
    h = on_sphere(p, t, r);
    // Near the poles the clearance surface is the shaft's cylinder.
    const double radius = std::hypot(h[1], h[2]);
    const bool minus_shaft =
        (surface_option == kSurfaceMinusShaft || surface_option == kSurfaceTwoShafts) && h[0] < 0;
    if ((minus_shaft || surface_option == kSurfaceBothShafts) && radius < r1) {
      h = on_cylinder(p, t, r1);
    } else if (surface_option == kSurfaceTwoShafts && h[0] > 0 && radius < r2) {
      h = on_cylinder(p, t, r2);
    }
  }

  const double free_length = vec::distance(h, p);
  pay.buffer() +=
      format_values("(3E13.5,3F11.7)", {p[0], p[1], p[2], t[0], t[1], t[2]}).value_or("");
  pay.end_record();
  pay.buffer() += format_values("(5E13.5)", {h[0], h[1], h[2], free_length, 0.0}).value_or("");
  pay.end_record();

  // The frame turned about the axis to the payout point (or the direction).
  double stored = 0;
  double turn = 0;
  if (angle_option == kAngleOfDirection) {
    const double phi = angle_of(t[2], t[1]);
    stored = -kHalfPi - phi;
    turn = phi + kHalfPi;
  } else {
    const double phi = angle_of(h[2], h[1]);
    stored = angle_option == kAngleOfPointLess90   ? phi - kHalfPi
             : angle_option == kAngleOfPointPlus90 ? phi + kHalfPi
                                                   : phi;
    turn = stored;
  }
  const Vec3 ht = turned_back(h, turn);
  const Vec3 tt = turned_back(t, turn);
  const double tilt = angle_of(tt[2], tt[0]);
  result = {ht[0],
            ht[1],
            ht[2],
            stored,
            angle_option == kAngleOfDirection ? -tilt : tilt,
            angle_of(tt[0], tt[1])};
}

}  // namespace wyndra
