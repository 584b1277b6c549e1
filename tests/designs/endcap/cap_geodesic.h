#pragma once

// A vessel's end cap as its sheet gives it, and a geodesic over it
// integrated here, apart from the tracer: the expectation against which a
// written path over the cap is measured.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "designs/axisymmetric/endcap/endcap_profiles.h"

namespace wyndra::testing {

// The meridian of a cap in its own frame: x from the cylinder end outward,
// r from the axis; before the end (x < 0) the cylinder of radius r1. It is
// walked by its arc length s from the cylinder end.
class CapMeridian {
 public:
  // kind: the cap kinds of the sheet; r2, r3 as the sheet takes them (the
  // knuckle and crown radii, the ellipse's or cone's depth).
  CapMeridian(int kind, double r1, double r2, double r3) : kind_(kind), r1_(r1), r2_(r2), r3_(r3) {
    if (kind_ == kCapTorispherical) {
      // The crown's centre lies on the axis, behind the cylinder end, where
      // it is r3 - r2 from the knuckle's centre (0, r1 - r2): the two arcs
      // touch.
      const double k = r1_ - r2_;
      crown_back_ = std::sqrt((r3_ - r2_) * (r3_ - r2_) - k * k);
      junction_ = std::asin(crown_back_ / (r3_ - r2_));
    }
    constexpr int kSteps = 40000;
    psi_.resize(kSteps + 1);
    s_.resize(kSteps + 1);
    x_.resize(kSteps + 1);
    r_.resize(kSteps + 1);
    const double h = kQuarter / kSteps;
    for (int i = 0; i <= kSteps; ++i) {
      const auto k = static_cast<std::size_t>(i);
      psi_[k] = i * h;
      const Local p = at(psi_[k]);
      x_[k] = p.x;
      r_[k] = p.r;
      if (i > 0) {
        // Simpson over the step.
        const Local a = at(psi_[k - 1]);
        const Local m = at(psi_[k - 1] + h / 2);
        s_[k] = s_[k - 1] + h / 6 * (speed(a) + 4 * speed(m) + speed(p));
      }
    }
  }

  double length() const { return s_.back(); }
  double radius(double s) const { return s <= 0 ? r1_ : at(psi_of(s)).r; }
  // dr/ds.
  double slope(double s) const {
    if (s <= 0) return 0;
    const Local p = at(psi_of(s));
    return p.dr / speed(p);
  }
  // dx/ds.
  double axial_slope(double s) const {
    if (s <= 0) return 1;
    const Local p = at(psi_of(s));
    return p.dx / speed(p);
  }
  // The meridian's curvature, positive where the cap bulges outward.
  double curvature(double s) const {
    if (s <= 0) return 0;
    const Local p = at(psi_of(s));
    const double v = speed(p);
    return (p.dr * p.ddx - p.dx * p.ddr) / (v * v * v);
  }

  // The arc length of the meridian point nearest (x, r).
  double arc_at(double x, double r) const {
    if (x <= 0) return x;
    std::size_t best = 0;
    double nearest = 1e300;
    for (std::size_t k = 0; k < s_.size(); ++k) {
      const double d = std::hypot(x - x_[k], r - r_[k]);
      if (d < nearest) {
        nearest = d;
        best = k;
      }
    }
    // On to the foot of the perpendicular on the chord beside it.
    double s = s_[best];
    for (const std::size_t other :
         {best == 0 ? best : best - 1, std::min(best + 1, s_.size() - 1)}) {
      if (other == best) continue;
      const double ex = x_[other] - x_[best];
      const double er = r_[other] - r_[best];
      const double t = ((x - x_[best]) * ex + (r - r_[best]) * er) / (ex * ex + er * er);
      if (t > 0 && t <= 1) s = s_[best] + t * (s_[other] - s_[best]);
    }
    return s;
  }

 private:
  static constexpr double kQuarter = M_PI / 2;
  struct Local {
    double x, r, dx, dr;      // the point and its derivative by the parameter
    double ddx = 0, ddr = 0;  // and its second derivative
  };
  static double speed(const Local& p) { return std::hypot(p.dx, p.dr); }

  // The cap's point at parameter psi, 0 at the cylinder end, pi / 2 at the
  // pole.
  Local at(double psi) const {
    const double sn = std::sin(psi);
    const double cs = std::cos(psi);
    switch (kind_) {
      case kCapSpherical:
        return {r1_ * sn, r1_ * cs, r1_ * cs, -r1_ * sn, -r1_ * sn, -r1_ * cs};
      case kCapElliptical:
        return {r2_ * sn, r1_ * cs, r2_ * cs, -r1_ * sn, -r2_ * sn, -r1_ * cs};
      case kCapConical: {
        const double t = psi / kQuarter;
        return {r2_ * t, r1_ * (1 - t), r2_ / kQuarter, -r1_ / kQuarter};
      }
      case kCapTorispherical:
        // psi is the normal's angle from the radial direction.
        if (psi < junction_)
          return {r2_ * sn, r1_ - r2_ + r2_ * cs, r2_ * cs, -r2_ * sn, -r2_ * sn, -r2_ * cs};
        return {r3_ * sn - crown_back_, r3_ * cs, r3_ * cs, -r3_ * sn, -r3_ * sn, -r3_ * cs};
      default:
        return {0, r1_, 0, 0};
    }
  }

  double psi_of(double s) const {
    if (s >= s_.back()) return kQuarter;
    const auto k = static_cast<std::size_t>(std::upper_bound(s_.begin(), s_.end(), s) - s_.begin());
    const double t = (s - s_[k - 1]) / (s_[k] - s_[k - 1]);
    return psi_[k - 1] + t * (psi_[k] - psi_[k - 1]);
  }

  int kind_;
  double r1_, r2_, r3_;
  double crown_back_ = 0;
  double junction_ = 0;
  std::vector<double> psi_, s_, x_, r_;
};

// A point of a geodesic over the cap: its meridian position, its angle
// about the axis and whether it is on the way out (towards the pole).
struct GeodesicPoint {
  double s;
  double phi;
  bool out;
};

// A path over the cap whose fibre slips by lambda: its geodesic curvature
// is lambda times its normal curvature, as friction of that share holds it,
// over the cap (s > 0) only; lambda > 0 bends it towards a larger moment
// about the axis on the way out. From meridian position s0 at moment c and
// angle phi0, going towards the pole, through its turn and back to s0;
// integrated by fourth-order Runge-Kutta in the fibre's angle a to the
// meridian (Liouville: a' = lambda kn - sin(a) r'(s) / r, kn = k cos^2 a +
// x'(s) sin^2 a / r), s' = cos a, phi' = sense sin a / r, a point every h
// along the fibre. With lambda 0 it is the geodesic.
inline std::vector<GeodesicPoint> cap_slipping_path(const CapMeridian& m, double c, double s0,
                                                    double phi0, double sense, double lambda,
                                                    double h) {
  struct State {
    double s, a, phi;
  };
  const auto rate = [&](const State& y) {
    const double r = m.radius(y.s);
    const double sn = std::sin(y.a);
    const double cs = std::cos(y.a);
    const double kn = m.curvature(y.s) * cs * cs + m.axial_slope(y.s) * sn * sn / r;
    const double slip = y.s > 0 ? lambda * kn : 0.0;
    return State{cs, slip - sn * m.slope(y.s) / r, sense * sn / r};
  };
  const auto plus = [](const State& y, const State& d, double k) {
    return State{y.s + k * d.s, y.a + k * d.a, y.phi + k * d.phi};
  };
  State y{s0, std::asin(std::clamp(c / m.radius(s0), -1.0, 1.0)), phi0};
  std::vector<GeodesicPoint> points{{y.s, y.phi, true}};
  const std::size_t most = static_cast<std::size_t>(8 * (m.length() + std::fabs(s0)) / h) + 1000;
  while (points.size() < most) {
    const State k1 = rate(y);
    const State k2 = rate(plus(y, k1, h / 2));
    const State k3 = rate(plus(y, k2, h / 2));
    const State k4 = rate(plus(y, k3, h));
    y = {y.s + h / 6 * (k1.s + 2 * k2.s + 2 * k3.s + k4.s),
         y.a + h / 6 * (k1.a + 2 * k2.a + 2 * k3.a + k4.a),
         y.phi + h / 6 * (k1.phi + 2 * k2.phi + 2 * k3.phi + k4.phi)};
    points.push_back({y.s, y.phi, y.a < M_PI / 2});
    if (y.a > M_PI / 2 && y.s < s0) break;
  }
  return points;
}

// The geodesic of moment c about the axis from meridian position s0 and
// angle phi0, going towards the pole, through its turn and back to s0, its
// angle growing with sense (+1 or -1); a point every h along the fibre. It
// is integrated as the surface's own geodesic equations (below, without
// slip): the turn comes out of the integration, not from a mirror.
inline std::vector<GeodesicPoint> cap_geodesic(const CapMeridian& m, double c, double s0,
                                               double phi0, double sense, double h) {
  return cap_slipping_path(m, c, s0, phi0, sense, 0, h);
}

// How far the point (s, phi) on the surface lies from the geodesic's
// points of one way (out or back), measured along the meridian and round
// the hoop at radius r: off the nearest chord between two of its points.
inline double off_geodesic(const std::vector<GeodesicPoint>& g, bool out, double s, double phi,
                           double r) {
  double nearest = 1e300;
  for (std::size_t k = 0; k + 1 < g.size(); ++k) {
    if (g[k].out != out || g[k + 1].out != out) continue;
    const double ax = g[k].s - s;
    const double ay = r * (g[k].phi - phi);
    const double ex = g[k + 1].s - g[k].s;
    const double ey = r * (g[k + 1].phi - g[k].phi);
    const double t =
        std::clamp(-(ax * ex + ay * ey) / std::max(ex * ex + ey * ey, 1e-300), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(ax + t * ex, ay + t * ey));
  }
  return nearest;
}

}  // namespace wyndra::testing
