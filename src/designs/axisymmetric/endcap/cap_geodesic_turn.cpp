#include "designs/axisymmetric/endcap/cap_geodesic_turn.h"

#include <algorithm>
#include <cmath>

#include "base/vectors.h"

namespace wyndra {
namespace {

constexpr int kRimSteps = 4000;   // over the cap down to a radius well above m
constexpr int kTurnSteps = 2048;  // from there through the turn
constexpr double kLeastNormalX = 1e-9;

CapGeodesicPoint cap_point(double phi, int type, const CapTriple& cap) {
  Vec3 point{};
  Vec3 normal{};
  end_cap_point(phi, type, cap, point, normal);
  return {point[0], point[1], 0, 0, normal[0], normal[1]};
}

// The length of the fibre's chord from a to b, a turn of `turned` apart.
double chord(const CapGeodesicPoint& a, const CapGeodesicPoint& b, double turned) {
  const double dx = b.x - a.x;
  return std::sqrt(
      std::max(0.0, dx * dx + a.r * a.r + b.r * b.r - 2 * a.r * b.r * std::cos(turned)));
}

}  // namespace

// Clairaut: dphi = m ds / (r sqrt(r^2 - m^2)) along the meridian. Summed
// over short steps of the cap down to a radius well above m; from there,
// with r = m / cos(t), dphi = dt ds/dr, smooth through the turn at t = 0,
// ds/dr being 1 / |n_x| of the cap's normal.
std::vector<CapGeodesicPoint> cap_geodesic_to_turn(Session& session, int type, const CapTriple& cap,
                                                   double m) {
  std::vector<CapGeodesicPoint> points;
  if (!(m > 0) || !(m < cap.r1)) return points;
  const double middle = m + 0.3 * (cap.r1 - m);
  int status = 0;
  const double phi_middle = end_cap_parm(session, type, cap, middle, status);
  if (status != 0) return points;
  points.reserve(kRimSteps + kTurnSteps + 1);
  const auto add = [&](CapGeodesicPoint p, double turned) {
    const CapGeodesicPoint& before = points.back();
    p.turned = before.turned + turned;
    p.length = before.length + chord(before, p, turned);
    points.push_back(p);
  };
  points.push_back(cap_point(0, type, cap));
  for (int k = 1; k <= kRimSteps; ++k) {
    const CapGeodesicPoint p = cap_point(phi_middle * k / kRimSteps, type, cap);
    const CapGeodesicPoint& before = points.back();
    const double r = (p.r + before.r) / 2;
    add(p, m * std::hypot(p.x - before.x, p.r - before.r) / (r * std::sqrt(r * r - m * m)));
  }
  const double top = std::acos(m / middle);
  for (int k = 1; k <= kTurnSteps; ++k) {
    const double t = top * (kTurnSteps - k) / kTurnSteps;
    const double phi = end_cap_parm(session, type, cap, m / std::cos(t), status);
    if (status != 0) return {};
    const CapGeodesicPoint p = cap_point(phi, type, cap);
    const CapGeodesicPoint& before = points.back();
    if (std::fabs(p.normal_x) < kLeastNormalX || std::fabs(before.normal_x) < kLeastNormalX)
      return {};
    add(p, top / kTurnSteps * (1 / std::fabs(p.normal_x) + 1 / std::fabs(before.normal_x)) / 2);
  }
  return points;
}

}  // namespace wyndra
