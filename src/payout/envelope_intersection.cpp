#include "payout/envelope_intersection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/point_power.h"
#include "base/quadratic_roots.h"
#include "base/session.h"

namespace wyndra {
namespace {

bool within(double x1, double x2, double x) {
  return (x1 - x) * (x2 - x) <= 0;
}

// Rows closer than this in X form a flat ring; the single-precision 0.01.
bool is_ring(const ProfileRow& e1, const ProfileRow& e2) {
  const float dx = e2.x - e1.x;
  return std::fabs(static_cast<double>(dx)) < static_cast<double>(0.01f);
}

bool is_steep_cone(const ProfileRow& e1, const ProfileRow& e2) {
  const double g = static_cast<double>(e2.r - e1.r) / static_cast<double>(e2.x - e1.x);
  return std::fabs(g) > 40;
}

// Whether the cone segment can hold an accepted root below t. Such a root
// lies on the segment, and X along the line moves one way from P's to that
// of the point at t, so a segment wholly beyond that span holds none. The
// span is widened far past the rounding of the two ways of working out X,
// and past the gaps whose square underflows in the on-segment test.
bool may_cut_below(const ProfileRow& e1, const ProfileRow& e2, const Vec3& p, const Vec3& d,
                   double t) {
  const double reach = p[0] + t * d[0];
  const double from = std::min(p[0], reach);
  const double to = std::max(p[0], reach);
  const double lo = std::min<double>(e1.x, e2.x);
  const double hi = std::max<double>(e1.x, e2.x);
  const double margin =
      1e-9 * (std::fabs(from) + std::fabs(to) + std::fabs(lo) + std::fabs(hi)) + 1e-150;
  return !(from - hi > margin || lo - to > margin);
}

void ring_cut(const Vec3& p, const Vec3& d, const ProfileRow& e1, const ProfileRow& e2,
              std::array<double, 2>& roots, int& hits, int& code) {
  hits = 0;
  code = kEnvRingMiss;
  if (d[0] == 0) return;
  const double t = (static_cast<double>(e1.x) - p[0]) / d[0];
  const double y = p[1] + t * d[1];
  const double z = p[2] + t * d[2];
  const double r = std::sqrt(y * y + z * z);
  roots[0] = t;
  // A ring behind the fibre point would put the eye behind the fibre.
  if (t >= 0 && (r - e1.r) * (r - e2.r) <= 0) {
    hits = 1;
    code = kEnvHitRing;
  }
}

}  // namespace

void Envelo(Session& session, const Vec3& p, const Vec3& d, const ProfileRow& e1,
            const ProfileRow& e2, std::array<double, 2>& roots, int& hits, int& code) {
  roots = {0, 0};
  const float dx = e2.x - e1.x;
  // The limit is the single-precision 0.01, so rows 0.01 apart form a cone.
  if (is_ring(e1, e2)) {
    ring_cut(p, d, e1, e2, roots, hits, code);
    return;
  }
  hits = 0;
  code = kEnvNoCut;
  const float dr = e2.r - e1.r;
  const double g = static_cast<double>(dr) / static_cast<double>(dx);
  if (std::fabs(g) > 40) {
    session.program.log.write_line(" Envelo: cone very steep, possibly ill conditioned");
  }
  const double c0 = e1.r - g * e1.x;
  const double a = d[1] * d[1] + d[2] * d[2] - g * g * d[0] * d[0];
  const double b = 2 * (p[1] * d[1] + p[2] * d[2] - g * d[0] * (g * p[0] + c0));
  const double rx = g * p[0] + c0;
  const double c = point_power(0, p[1], p[2], rx);
  const double x1 = e1.x;
  const double x2 = e2.x;
  auto on_segment = [&](double t) { return within(x1, x2, p[0] + t * d[0]); };
  if (a == 0) {
    // The line runs at the cone's own slope: it cuts the cone once, at the
    // root of the linear equation left.
    if (b != 0) roots[0] = -c / b;
    code = kEnvDegenerate;
    if (b != 0 && roots[0] >= 0 && on_segment(roots[0])) {
      hits = 1;
      code = kEnvHitAhead;
    }
    return;
  }
  // The line running nearly at the cone's slope (a near 0) is where the
  // textbook form would lose the near root's digits.
  const auto cuts = quadratic_roots(a, b, c);
  if (!cuts) return;
  roots = {cuts->plus, cuts->minus};

  if (roots[0] * roots[1] < 0) {
    if (roots[0] < roots[1]) std::swap(roots[0], roots[1]);
    if (on_segment(roots[0])) {
      hits = 1;
      code = kEnvHitSpanning;
    } else {
      code = kEnvMissSpanning;
    }
    return;
  }
  // A root behind P (also the pair (0, negative)) never becomes the eye.
  if (roots[0] < 0 || roots[1] < 0) {
    code = kEnvMissAhead;
    return;
  }
  const double lo = std::min(roots[0], roots[1]);
  const double hi = std::max(roots[0], roots[1]);
  if (on_segment(lo)) {
    roots = {lo, hi};
    code = kEnvHitAhead;
    hits = on_segment(hi) ? 2 : 1;
  } else if (on_segment(hi)) {
    roots = {hi, lo};
    code = kEnvHitAhead;
    hits = 1;
  } else {
    roots = {lo, hi};
    code = kEnvMissAhead;
  }
}

double nearest_envelope_cut(Session& session, std::span<const ProfileRow> rows, const Vec3& p,
                            const Vec3& d, std::size_t& hint) {
  double t = kNoEnvelopeCut;
  std::size_t found = hint;
  auto solve = [&](std::size_t i) {
    std::array<double, 2> roots{};
    int hits = 0;
    int code = 0;
    Envelo(session, p, d, rows[i - 1], rows[i], roots, hits, code);
    if (code != kEnvHitSpanning && code != kEnvHitAhead && code != kEnvHitRing) return;
    for (int k = 0; k < hits && k < 2; ++k) {
      const double root = roots[static_cast<std::size_t>(k)];
      if (root < t) {
        t = root;
        found = i;
      }
    }
  };
  const bool hinted = hint >= 1 && hint < rows.size();
  if (hinted) solve(hint);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (hinted && i == hint) continue;
    const ProfileRow& e1 = rows[i - 1];
    const ProfileRow& e2 = rows[i];
    // Rings are cheap, and a steep cone logs each time it is solved.
    const bool always = d[0] == 0.0 || is_ring(e1, e2) || is_steep_cone(e1, e2);
    if (!always && t != kNoEnvelopeCut && !may_cut_below(e1, e2, p, d, t)) continue;
    solve(i);
  }
  hint = found;
  return t;
}

EnvelopeMiss envelope_miss(std::span<const ProfileRow> rows, const Vec3& p, const Vec3& d) {
  EnvelopeMiss miss;
  if (rows.size() < 2) {
    miss.outside = true;
    return miss;
  }
  // The envelope's radius at P's X, on the first segment along X that
  // holds it.
  std::optional<double> around;
  for (std::size_t i = 1; i < rows.size() && !around; ++i) {
    const ProfileRow& a = rows[i - 1];
    const ProfileRow& b = rows[i];
    if (a.x < b.x && a.x <= p[0] && p[0] <= b.x)
      around = a.r + (p[0] - a.x) * (static_cast<double>(b.r) - a.r) / (b.x - a.x);
  }
  const double pp = p[1] * p[1] + p[2] * p[2];
  if (!around || pp >= *around * *around) {
    miss.outside = true;
    return miss;
  }
  miss.end = d[0] < 0 ? &rows.front() : &rows.back();
  // |P + t D| about the axis reaches the end's radius R at the positive
  // root of a t^2 + b t + c, c < 0 while P lies within R.
  const double r = miss.end->r;
  const double a = d[1] * d[1] + d[2] * d[2];
  const double b = 2 * (p[1] * d[1] + p[2] * d[2]);
  const double c = pp - r * r;
  if (a > 0 && c < 0) miss.reach_x = p[0] + d[0] * (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
  return miss;
}

}  // namespace wyndra
