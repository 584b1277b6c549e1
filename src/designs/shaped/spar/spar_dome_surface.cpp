// The spar's end dome as the mandrel file holds it, and the geodesic fibre
// over it, integrated step by step (fourth-order Runge-Kutta in the dome's
// parameters). Each outline segment sweeps one smooth patch; where the fibre
// crosses from one patch to the next it keeps its angle to the fold between
// them, as a band laid over the fold does.
#include "designs/shaped/spar/spar_dome_surface.h"

#include <algorithm>
#include <cmath>

#include "base/angle_constants.h"
#include "base/vector_math.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {
namespace {

// The fibre is integrated in steps that move the meridian parameter by at
// most a 256th of the dome, a patch by at most an eighth of its segment, and
// the fibre by at most a 256th of the perimeter and dome length together.
constexpr double kMeridianSteps = 256;
constexpr double kPatchStep = 0.125;
constexpr double kLengthSteps = 256;
// A fibre that has not come back down after this many steps runs round the
// dome for ever.
constexpr int kMostSteps = 400000;

using vec::add;
using vec::cross;
using vec::dot;
using vec::scale;
using vec::unit;

std::size_t wrapped(const SparDome& d, long patch) {
  const long n = static_cast<long>(d.vertex.size());
  return static_cast<std::size_t>(((patch % n) + n) % n);
}

// The surface at a place of a patch and its derivatives (the second along
// the segment is zero: each section of the dome is a polygon).
struct Jet {
  Vec3 s, su, st, suu, sut;
};

Jet jet(const SparDome& d, long patch, double u, double t) {
  const std::size_t i = wrapped(d, patch);
  const std::size_t j = (i + 1) % d.vertex.size();
  double x = 0, dx = 0, ddx = 0, c = 1 - u, dc = -1, ddc = 0;
  if (d.length > 0) {
    x = d.length * std::sin(u);
    dx = d.length * std::cos(u);
    ddx = -x;
    c = std::cos(u);
    dc = -std::sin(u);
    ddc = -c;
  }
  const auto& ua = d.toward[i];
  const auto& ub = d.toward[j];
  const auto& da = d.drawn[i];
  const auto& db = d.drawn[j];
  const double rs = d.shaft_radius;
  // The points of the section at u: the shaft point plus the drawn-in rest.
  const double ay = rs * ua[0] + c * da[0], az = rs * ua[1] + c * da[1];
  const double by = rs * ub[0] + c * db[0], bz = rs * ub[1] + c * db[1];
  const double my = (1 - t) * da[0] + t * db[0], mz = (1 - t) * da[1] + t * db[1];
  Jet k;
  k.s = {x, (1 - t) * ay + t * by, (1 - t) * az + t * bz};
  k.su = {dx, dc * my, dc * mz};
  k.st = {0, by - ay, bz - az};
  k.suu = {ddx, ddc * my, ddc * mz};
  k.sut = {0, dc * (db[0] - da[0]), dc * (db[1] - da[1])};
  return k;
}

// The parameter rates (du, dt) of the surface direction v at a jet.
std::array<double, 2> rates_of(const Jet& k, const Vec3& v) {
  const double g11 = dot(k.su, k.su), g12 = dot(k.su, k.st), g22 = dot(k.st, k.st);
  const double b1 = dot(k.su, v), b2 = dot(k.st, v);
  const double det = g11 * g22 - g12 * g12;
  return {(g22 * b1 - g12 * b2) / det, (g11 * b2 - g12 * b1) / det};
}

// The fibre's direction in space at a jet, from its parameter rates.
Vec3 direction(const Jet& k, double du, double dt) {
  return add(scale(k.su, du), scale(k.st, dt));
}

struct State {
  double u, t, du, dt;
};

// The geodesic's parameter accelerations: the curve's acceleration in space
// has no part in the surface.
State derivative(const SparDome& d, long patch, const State& y) {
  const Jet k = jet(d, patch, y.u, y.t);
  const Vec3 bend = add(scale(k.suu, y.du * y.du), scale(k.sut, 2 * y.du * y.dt));
  const auto a = rates_of(k, bend);
  return {y.du, y.dt, -a[0], -a[1]};
}

// One step of length h along the fibre within the place's patch; the rates
// made to unit speed again.
DomePlace step(const SparDome& d, const DomePlace& p, double h) {
  const State y{p.u, p.t, p.du, p.dt};
  const auto at = [&](const State& k, double f) {
    return State{y.u + f * k.u, y.t + f * k.t, y.du + f * k.du, y.dt + f * k.dt};
  };
  const State k1 = derivative(d, p.patch, y);
  const State k2 = derivative(d, p.patch, at(k1, h / 2));
  const State k3 = derivative(d, p.patch, at(k2, h / 2));
  const State k4 = derivative(d, p.patch, at(k3, h));
  DomePlace q = p;
  q.u = y.u + h / 6 * (k1.u + 2 * k2.u + 2 * k3.u + k4.u);
  q.t = y.t + h / 6 * (k1.t + 2 * k2.t + 2 * k3.t + k4.t);
  q.du = y.du + h / 6 * (k1.du + 2 * k2.du + 2 * k3.du + k4.du);
  q.dt = y.dt + h / 6 * (k1.dt + 2 * k2.dt + 2 * k3.dt + k4.dt);
  const double speed = vec::norm(direction(jet(d, q.patch, q.u, q.t), q.du, q.dt));
  if (speed > 0) {
    q.du /= speed;
    q.dt /= speed;
  }
  return q;
}

double step_length(const SparDome& d, const DomePlace& p) {
  double h = (d.arc.back() + d.length) / kLengthSteps;
  if (p.du != 0) h = std::min(h, dome_top(d) / kMeridianSteps / std::fabs(p.du));
  if (p.dt != 0) h = std::min(h, kPatchStep / std::fabs(p.dt));
  return h;
}

// The fraction of a step of length h from p at which the rate-carried
// value (u or t) reaches `target`, refined from the straight-line guess.
double fraction_to(const SparDome& d, const DomePlace& p, double h, double DomePlace::*value,
                   double DomePlace::*rate, double target, double guess) {
  double f = std::clamp(guess, 0.0, 1.0);
  for (int i = 0; i < 3; ++i) {
    const DomePlace q = step(d, p, f * h);
    const double r = q.*rate * h;
    if (r == 0) break;
    f = std::clamp(f - (q.*value - target) / r, 0.0, 1.0);
  }
  return f;
}

// The fibre direction at a place in space, and back.
Vec3 direction(const SparDome& d, const DomePlace& p) {
  return direction(jet(d, p.patch, p.u, p.t), p.du, p.dt);
}
void set_direction(const SparDome& d, DomePlace& p, const Vec3& v) {
  const auto r = rates_of(jet(d, p.patch, p.u, p.t), v);
  p.du = r[0];
  p.dt = r[1];
}

// Over the fold between two patches (along the meridian through their
// common outline point) the fibre keeps its angle to the fold.
void cross_fold(const SparDome& d, DomePlace& p, long to_patch, double to_t) {
  const Jet from = jet(d, p.patch, p.u, p.t);
  const Vec3 v = direction(d, p);
  const Vec3 fold = unit(from.su);
  const auto across = [&](const Jet& k) { return unit(add(k.st, scale(fold, -dot(k.st, fold)))); };
  const double along = dot(v, fold);
  const double over = dot(v, across(from));
  p.patch = to_patch;
  p.t = to_t;
  const Jet to = jet(d, p.patch, p.u, p.t);
  set_direction(d, p, add(scale(fold, along), scale(across(to), over)));
}

// The place on the section at arc position s, with the direction of a pass
// that runs onto the dome at angle alpha (radians) to the axis, round the
// outline in the walk's sense (the fold between the spar's face and the
// dome is crossed as any other).
DomePlace onto_dome(const SparDome& d, double s, double alpha) {
  const double perimeter = d.arc.back();
  const double turns = std::floor(s / perimeter);
  const double rest = s - turns * perimeter;
  const long n = static_cast<long>(d.vertex.size());
  const auto found = std::upper_bound(d.arc.begin(), d.arc.end(), rest);
  long i = std::clamp(static_cast<long>(found - d.arc.begin()) - 1, 0L, n - 1);
  const double length = d.arc[static_cast<std::size_t>(i) + 1] - d.arc[static_cast<std::size_t>(i)];
  DomePlace p;
  p.patch = i + static_cast<long>(turns) * n;
  p.t = length > 0 ? (rest - d.arc[static_cast<std::size_t>(i)]) / length : 0;
  p.u = 0;
  const Jet k = jet(d, p.patch, 0, p.t);
  const Vec3 fold = unit(k.st);
  const Vec3 up = unit(add(k.su, scale(fold, -dot(k.su, fold))));
  set_direction(d, p, add(scale(fold, std::sin(alpha)), scale(up, std::cos(alpha))));
  return p;
}

// Whether the fibre at a place goes round the axis the walk's way (or
// straight over it).
bool going_round(const SparDome& d, const DomePlace& p, double way) {
  const Jet k = jet(d, p.patch, p.u, p.t);
  const Vec3 v = direction(k, p.du, p.dt);
  return way * d.round * (k.s[2] * v[1] - k.s[1] * v[2]) >= 0;
}

enum class Stop { landing, crown };

// Integrates from `start` until the fibre comes back down to the section
// (or, for the crown, until it stops climbing).
DomeTurn integrate(const SparDome& d, DomePlace p, Stop stop) {
  DomeTurn turn;
  const double top = dome_top(d);
  double length = 0;
  turn.samples.push_back({0, p});
  for (int n = 0; n < kMostSteps; ++n) {
    if (stop == Stop::crown && p.du <= 0) {
      // The crown passed where the fibre crossed a fold.
      turn.length = length;
      turn.landed = true;
      return turn;
    }
    const double h = step_length(d, p);
    const DomePlace q = step(d, p, h);
    // Traced back (to the crown) the fibre goes round the other way.
    if (q.u >= top || !going_round(d, q, stop == Stop::crown ? -1 : 1)) return turn;
    // The first of the events within the step: the section reached again,
    // the crown passed, or the end of the segment.
    double f_land = 2, f_crown = 2, f_fold = 2;
    if (stop == Stop::landing && q.u < 0) f_land = p.u / (p.u - q.u);
    if (stop == Stop::crown && q.du <= 0) f_crown = p.du / (p.du - q.du);
    if (q.t > 1) f_fold = (1 - p.t) / (q.t - p.t);
    if (q.t < 0) f_fold = p.t / (p.t - q.t);
    if (f_land <= 1 && f_land <= f_fold) {
      const double f = fraction_to(d, p, h, &DomePlace::u, &DomePlace::du, 0, f_land);
      DomePlace end = step(d, p, f * h);
      end.u = 0;
      turn.length = length + f * h;
      turn.samples.push_back({turn.length, end});
      turn.landing_arc = dome_arc(d, end);
      turn.landed = true;
      return turn;
    }
    if (f_crown <= 1 && f_crown <= f_fold) {
      // Near enough: the crown only starts the half turn's points.
      const DomePlace crown = step(d, p, f_crown * h);
      turn.length = length + f_crown * h;
      turn.samples.push_back({turn.length, crown});
      turn.landed = true;
      return turn;
    }
    if (f_fold <= 1) {
      const double target = q.t > 1 ? 1 : 0;
      const double f = fraction_to(d, p, h, &DomePlace::t, &DomePlace::dt, target, f_fold);
      DomePlace edge = step(d, p, f * h);
      edge.t = target;
      length += f * h;
      turn.samples.push_back({length, edge});
      cross_fold(d, edge, edge.patch + (target == 1 ? 1 : -1), 1 - target);
      turn.samples.push_back({length, edge});
      p = edge;
      continue;
    }
    length += h;
    turn.samples.push_back({length, q});
    p = q;
  }
  return turn;
}

}  // namespace

SparDome spar_dome(const MandrelState& m, int dir, double shaft_radius, double length) {
  SparDome d;
  d.shaft_radius = shaft_radius;
  d.length = length;
  const int count = m.NOPNT;
  if (count < 3) return d;
  int k = 1;
  double arc = 0;
  for (int i = 0; i < count; ++i) {
    int next = k + dir;
    if (next > count) next = 1;
    if (next < 1) next = count;
    const ProfileRow& a = m.MAN[static_cast<std::size_t>(k - 1)];
    const ProfileRow& b = m.MAN[static_cast<std::size_t>(next - 1)];
    // Lengths in single precision, as the passes measure them; a point on
    // the next one sweeps no patch.
    const float dy = b.x - a.x;
    const float dz = b.r - a.r;
    const float segment = std::sqrt(dy * dy + dz * dz);
    if (segment > 0) {
      d.vertex.push_back({a.x, a.r});
      d.arc.push_back(arc);
      arc += static_cast<double>(segment);
    }
    k = next;
  }
  if (d.vertex.size() < 3) {
    d.vertex.clear();
    d.arc.clear();
    return d;
  }
  d.arc.push_back(arc);
  for (const auto& v : d.vertex) {
    const double r = std::hypot(v[0], v[1]);
    const std::array<double, 2> toward{r > 0 ? v[0] / r : 0, r > 0 ? v[1] / r : 0};
    d.toward.push_back(toward);
    d.drawn.push_back({v[0] - shaft_radius * toward[0], v[1] - shaft_radius * toward[1]});
  }
  d.round = d.vertex[0][1] * d.vertex[1][0] - d.vertex[0][0] * d.vertex[1][1] < 0 ? -1 : 1;
  // Off the mandrel the dome faces away from the spar.
  const Jet k0 = jet(d, 0, dome_top(d) / 2, 0.5);
  d.outward = cross(k0.su, k0.st)[0] < 0 ? -1 : 1;
  return d;
}

double dome_top(const SparDome& d) {
  return d.length > 0 ? kHalfPi : 1;
}

DomePoint dome_point(const SparDome& d, const DomePlace& p) {
  const Jet k = jet(d, p.patch, p.u, p.t);
  return {k.s, unit(direction(k, p.du, p.dt)), unit(scale(cross(k.su, k.st), d.outward))};
}

double dome_arc(const SparDome& d, const DomePlace& p) {
  const long n = static_cast<long>(d.vertex.size());
  const std::size_t i = wrapped(d, p.patch);
  const long turns = (p.patch - static_cast<long>(i)) / n;
  return static_cast<double>(turns) * d.arc.back() + d.arc[i] + p.t * (d.arc[i + 1] - d.arc[i]);
}

DomeTurn dome_turn(const SparDome& d, double arc, double alpha) {
  if (d.vertex.size() < 3) return {};
  return integrate(d, onto_dome(d, arc, alpha), Stop::landing);
}

DomeTurn dome_half_turn(const SparDome& d, double arc, double alpha) {
  if (d.vertex.size() < 3) return {};
  // Traced back, the fibre climbs from the section against the walk.
  DomeTurn back = integrate(d, onto_dome(d, arc, -alpha), Stop::crown);
  if (!back.landed) return back;
  DomeTurn half;
  half.landed = true;
  half.length = back.length;
  half.landing_arc = arc;
  for (auto s = back.samples.rbegin(); s != back.samples.rend(); ++s) {
    DomeSample forward{back.length - s->length, s->place};
    forward.place.du = -forward.place.du;
    forward.place.dt = -forward.place.dt;
    half.samples.push_back(forward);
  }
  return half;
}

DomePlace dome_place_at(const SparDome& d, const std::vector<DomeSample>& samples, double length) {
  if (samples.empty()) return {};
  const auto after = std::upper_bound(samples.begin(), samples.end(), length,
                                      [](double l, const DomeSample& s) { return l < s.length; });
  if (after == samples.begin()) return samples.front().place;
  const DomeSample& before = *(after - 1);
  if (after == samples.end()) return before.place;
  return step(d, before.place, length - before.length);
}

}  // namespace wyndra
