#include "designs/axisymmetric/endcap/cap_slipping_turn.h"

#include <cmath>

#include "base/angle_constants.h"
#include "base/vectors.h"

namespace wyndra {
namespace {

constexpr int kMeridianSteps = 400;   // to measure the meridian's length
constexpr int kFibreSteps = 3000;     // along the fibre, a meridian's length
constexpr int kMostSteps = 200000;    // a path circling near its turn
constexpr int kTurnHalvings = 60;     // to put the last step on the turn
constexpr double kDerivative = 1e-6;  // of the profile parameter
constexpr double kNearPole = 1e-6;    // of the profile parameter

// The meridian at profile parameter phi: the point, the outward normal,
// ds/dphi along it, and its bend (the normal's turn per length).
struct Meridian {
  double x = 0;
  double r = 0;
  double nx = 0;
  double nr = 0;
  double speed = 0;
  double bend = 0;
};

Meridian meridian(double phi, int type, const CapTriple& cap) {
  Vec3 p{};
  Vec3 n{};
  Vec3 a{};
  Vec3 na{};
  Vec3 b{};
  Vec3 nb{};
  end_cap_point(phi, type, cap, p, n);
  end_cap_point(phi - kDerivative, type, cap, a, na);
  end_cap_point(phi + kDerivative, type, cap, b, nb);
  const double speed = std::hypot(b[0] - a[0], b[1] - a[1]) / (2 * kDerivative);
  const double psi = std::atan2(nb[0], nb[1]) - std::atan2(na[0], na[1]);
  return {p[0], p[1], n[0], n[1], speed, psi / (2 * kDerivative) / speed};
}

// The fibre at a profile parameter, its angle to the meridian (towards the
// pole) and the angle it has turned about the axis.
struct State {
  double phi = 0;
  double a = 0;
  double turned = 0;
};

// Liouville's form of the slip law along the fibre's length: the meridian
// runs at cos a, round the axis at sin a / r, and the angle to the meridian
// grows as the radius falls (the geodesic keeps r sin a) and by lambda
// times the normal curvature k cos^2 a + n_r sin^2 a / r.
State rate(const State& y, int type, const CapTriple& cap, double lambda) {
  const Meridian m = meridian(y.phi, type, cap);
  const double sn = std::sin(y.a);
  const double cs = std::cos(y.a);
  const double normal_bend = m.bend * cs * cs + m.nr * sn * sn / m.r;
  return {cs / m.speed, lambda * normal_bend + sn * m.nx / m.r, sn / m.r};
}

State rk4(const State& y, double h, int type, const CapTriple& cap, double lambda) {
  const auto plus = [](const State& s, const State& d, double k) {
    return State{s.phi + k * d.phi, s.a + k * d.a, s.turned + k * d.turned};
  };
  const State k1 = rate(y, type, cap, lambda);
  const State k2 = rate(plus(y, k1, h / 2), type, cap, lambda);
  const State k3 = rate(plus(y, k2, h / 2), type, cap, lambda);
  const State k4 = rate(plus(y, k3, h), type, cap, lambda);
  return {y.phi + h / 6 * (k1.phi + 2 * k2.phi + 2 * k3.phi + k4.phi),
          y.a + h / 6 * (k1.a + 2 * k2.a + 2 * k3.a + k4.a),
          y.turned + h / 6 * (k1.turned + 2 * k2.turned + 2 * k3.turned + k4.turned)};
}

CapGeodesicPoint cap_point(const State& y, double length, int type, const CapTriple& cap) {
  const Meridian m = meridian(y.phi, type, cap);
  return {m.x, m.r, y.turned, length, m.nx, m.nr};
}

}  // namespace

std::vector<CapGeodesicPoint> cap_slipping_to_turn(int type, const CapTriple& cap, double m,
                                                   double lambda) {
  std::vector<CapGeodesicPoint> points;
  if (!(m > 0) || !(m < cap.r1) || !std::isfinite(lambda)) return points;
  double meridian_length = 0;
  for (int k = 1; k <= kMeridianSteps; ++k) {
    Vec3 a{};
    Vec3 b{};
    Vec3 n{};
    end_cap_point(kHalfPi * (k - 1) / kMeridianSteps, type, cap, a, n);
    end_cap_point(kHalfPi * k / kMeridianSteps, type, cap, b, n);
    meridian_length += std::hypot(b[0] - a[0], b[1] - a[1]);
  }
  const double h = meridian_length / kFibreSteps;
  State y{0, std::asin(m / cap.r1), 0};
  double length = 0;
  points.push_back(cap_point(y, length, type, cap));
  for (int step = 0; step < kMostSteps; ++step) {
    State next = rk4(y, h, type, cap, lambda);
    // To the pole, or bent back towards the rim: no turn on the cap.
    if (next.phi >= kHalfPi - kNearPole || next.phi < 0 || !(next.a > -kHalfPi)) return {};
    if (next.a < kHalfPi) {
      y = next;
      length += h;
      points.push_back(cap_point(y, length, type, cap));
      continue;
    }
    // The turn lies within this step: the length along it at which the
    // fibre runs round the hoop, a = pi / 2.
    double below = 0;
    double above = h;
    for (int k = 0; k < kTurnHalvings; ++k) {
      const double middle = (below + above) / 2;
      (rk4(y, middle, type, cap, lambda).a < kHalfPi ? below : above) = middle;
    }
    next = rk4(y, above, type, cap, lambda);
    points.push_back(cap_point(next, length + above, type, cap));
    return points;
  }
  return {};
}

}  // namespace wyndra
