// The end turn of the boss winding: from the end of a pass out to the
// tangent point of the elliptical boss beyond the end plane, and back from
// the boss to the section on the opposite side.
#include <algorithm>
#include <cmath>

#include "base/session.h"
#include "designs/shaped/ellipse_tangent/ellipse_tangent_diagnostic.h"
#include "designs/shaped/spar/spar_geometry.h"

namespace wyndra {
namespace {

constexpr int kArcSteps = 7;
constexpr double kHalfTurn = 3.141592653589793;
constexpr double kDegrees = 180 / 3.14159265358979;
constexpr double kTangentStep = 0.0001;

// The point of the transfer arc at parameter t: t = 0 is the section point
// q on the end plane, pi/2 would be the boss point at distance L beyond it.
Vec3 arc_point(const SparRun& run, int end, double x_end, const Vec3& q, const Vec3& boss,
               double t) {
  const double x =
      end == 2 ? x_end + run.dome_length * std::sin(t) : x_end - run.dome_length * std::sin(t);
  return {x, boss[1] + std::cos(t) * (q[1] - boss[1]), boss[2] + std::cos(t) * (q[2] - boss[2])};
}

// Outward from q (k = 1 .. n), or inward to it (k = n .. 2, leaving q for the
// next pass).
void spar_boss_arc(Session& session, SparRun& run, bool inward, const Vec3& q, int end,
                   double x_end, const Vec3& boss) {
  const Vec3 normal{end == 2 ? 1.0 : -1.0, 0, 0};
  const double quarter = kHalfTurn / 2;
  const int first = inward ? kArcSteps : 1;
  const int last = inward ? 2 : kArcSteps;
  const int step = inward ? -1 : 1;
  for (int k = first; !run.failed; k += step) {
    const double t = (k - 1) * quarter / kArcSteps;
    const Vec3 p = arc_point(run, end, x_end, q, boss, t);
    const Vec3 ahead =
        arc_point(run, end, x_end, q, boss, inward ? t - kTangentStep : t + kTangentStep);
    Vec3 tangent{ahead[0] - p[0], ahead[1] - p[1], ahead[2] - p[2]};
    const double l =
        std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
    if (l > 0) tangent = {tangent[0] / l, tangent[1] / l, tangent[2] / l};
    // The arc's points are placed in the spar's own frame already.
    spar_emit(session, run, p, tangent, normal, {0, 0, 0});
    if (k == last) break;
  }
}

// The boss tangent point seen from a section point; the axis when there is
// none (the log says why).
Vec3 boss_point(Session& session, const SparRun& run, double x_end, const Vec3& q, int idir) {
  double ty = 0;
  double tz = 0;
  itan_to_ellipse(session, ty, tz, run.boss_a, run.boss_b, run.boss_rotation, q[1], q[2], idir);
  return {x_end, ty, tz};
}

// How far the arc from q to the boss leaves the section's plane direction,
// in degrees, by the angle kept with outline point k.
double deviation(const Session& session, const Vec3& q, const Vec3& boss, int k) {
  double uy = boss[1] - q[1];
  double uz = boss[2] - q[2];
  const double l = std::hypot(uy, uz);
  if (l > 0) {
    uy /= l;
    uz /= l;
  }
  const double phi = session.mandrel.MAN[static_cast<std::size_t>(k - 1)].fit_radius;
  return std::asin(std::clamp(-(uy * std::cos(phi) + uz * std::sin(phi)), -1.0, 1.0)) * kDegrees;
}

void keep_extremes(std::array<double, 4>& table, int pair, double value) {
  const auto i = static_cast<std::size_t>(2 * pair);
  table[i] = std::max(table[i], value);
  table[i + 1] = std::min(table[i + 1], value);
}

}  // namespace

void spar_boss_turn(Session& session, SparRun& run, int end, int first) {
  const double x_end = end == 1 ? run.xstart : run.xfinish;
  auto& table = run.deviation[static_cast<std::size_t>(end)];
  double theta_d = 0;
  if (first != 1) {
    const Vec3 qa = run.last_point;
    const double theta_a = std::atan2(qa[1], qa[2]);
    const Vec3 ba = boss_point(session, run, x_end, qa, run.dir);
    spar_boss_arc(session, run, false, qa, end, x_end, ba);
    SectionCut arrival;
    if (!MAN_SEC_DIST_IP(session, run, theta_a, x_end, arrival)) return;
    keep_extremes(table, 0, deviation(session, qa, ba, arrival.k));
    theta_d = theta_a + kHalfTurn;
  }
  SectionCut cut;
  if (!MAN_SEC_DIST_IP(session, run, theta_d, x_end, cut)) return;
  // The next pass walks the outline from its first point in the sense dir
  // along the numbering: the arc position is measured along that walk, so
  // that the pass starts where the turn comes down.
  const bool along = run.dir * outline_sense(session.mandrel) == 1;
  run.end_arc[static_cast<std::size_t>(end)] =
      along ? cut.s : section_perimeter(session.mandrel) - cut.s;
  const Vec3 bd = boss_point(session, run, x_end, cut.p, -run.dir);
  spar_boss_arc(session, run, true, cut.p, end, x_end, bd);
  keep_extremes(table, 1, deviation(session, cut.p, bd, cut.k));
}

int itan_to_ellipse(Session& session, double& tx, double& ty, double a, double b, double psi,
                    double py, double pz, int idir) {
  const double u = py * std::cos(psi) - pz * std::sin(psi);
  const double v = pz * std::cos(psi) + py * std::sin(psi);
  std::array<double, 3> c{};
  const auto fail = [&](int istat) {
    tx = 0;
    ty = 0;
    itan_to_ellipse_diagnostic(session, c, tx, ty, a, b, u, v, idir, istat);
    return istat;
  };
  // A semi-axis of 0 puts every point outside.
  const bool inside = a != 0 && b != 0 && u * u / (a * a) + v * v / (b * b) <= 1;
  if (inside) return fail(-1);
  if (idir == 0) return fail(-2);
  if (std::fabs(a) < 1e-6) return fail(-3);
  if (std::fabs(b) < 1e-6) return fail(-4);
  const double a2 = a * a;
  const double b2 = b * b;
  c = {a2 * v * v + b2 * u * u, -2 * u * a2 * b2, a2 * a2 * (b2 - v * v)};
  if (c[0] == 0) return fail(-5);
  const double disc = c[1] * c[1] - 4 * c[0] * c[2];
  if (disc < 0) return fail(-5);
  const double root = std::sqrt(disc);
  const double x1 = (root - c[1]) / (2 * c[0]);
  const double x2 = -(c[1] + root) / (2 * c[0]);
  double y1;
  double y2;
  if (std::fabs(v) <= 1e-6 || disc == 0) {
    y1 = b * std::sqrt(std::max(0.0, 1 - x1 * x1 / a2));
    y2 = -y1;
  } else {
    y1 = b2 * (1 - u * x1 / a2) / v;
    y2 = b2 * (1 - u * x2 / a2) / v;
  }
  const bool first = idir * (u * y1 - v * x1) > 0;
  const double x = first ? x1 : x2;
  const double y = first ? y1 : y2;
  tx = x * std::cos(psi) + y * std::sin(psi);
  ty = y * std::cos(psi) - x * std::sin(psi);
  return 0;
}

}  // namespace wyndra
