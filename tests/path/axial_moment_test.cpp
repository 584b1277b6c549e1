#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "base/vector_math.h"
#include "path/axial_moment.h"

namespace wyndra {
namespace {

// The point at axial x, angle theta about the axis and radius r.
Vec3 at(double x, double theta, double r) {
  return {x, r * std::cos(theta), r * std::sin(theta)};
}

// On a cone of half angle beta (0: a cylinder) a direction at alpha to the
// meridian has the moment r sin(alpha) about the axis, wherever round the
// axis it starts; and a straight line keeps it along its length.
TEST(AxialMoment, IsRadiusTimesTheSineOfTheAngleToTheMeridian) {
  const struct {
    double r, beta, alpha, theta;  // radians but r
  } cases[] = {
      {100, 0, M_PI / 4, 0},         {100, 0, 0.3, 2.5},         {70.7, 0, 1.2, -1.9},
      {40, M_PI / 6, M_PI / 3, 0.7}, {40, -M_PI / 4, 0.1, -3.0}, {12.5, 1.3, 1.5, 4.0},
      {100, M_PI / 4, -0.6, 1.0},    {1e-3, 0.2, 0.5, 0.25},     {5e4, 0.01, 0.9, -0.4},
  };
  for (const auto& c : cases) {
    const Vec3 p = at(3, c.theta, c.r);
    const Vec3 radial{0, std::cos(c.theta), std::sin(c.theta)};
    const Vec3 round{0, -std::sin(c.theta), std::cos(c.theta)};
    const Vec3 meridian =
        vec::add(Vec3{std::cos(c.beta), 0, 0}, vec::scale(radial, std::sin(c.beta)));
    const Vec3 d =
        vec::add(vec::scale(meridian, std::cos(c.alpha)), vec::scale(round, std::sin(c.alpha)));
    const double expected = c.r * std::sin(c.alpha);
    EXPECT_NEAR(axial_moment(p, d), expected, 1e-12 * c.r) << c.r << " " << c.alpha;
    for (const double t : {-30.0, 0.5, 250.0})
      EXPECT_NEAR(axial_moment(vec::add(p, vec::scale(d, t * c.r)), d), expected, 1e-9 * c.r)
          << c.r << " " << c.alpha << " along " << t;
  }
}

// The directions in the plane of n through d, turned by t towards n x d,
// whose moment is m: found by scanning the circle and halving each change
// of sign; the one turned least from d, or none.
std::optional<Vec3> nearest_by_scan(const Vec3& p, const Vec3& n, const Vec3& d, double m) {
  const Vec3 b = vec::unit(vec::cross(n, d));
  const auto dir = [&](double t) {
    return vec::add(vec::scale(d, std::cos(t)), vec::scale(b, std::sin(t)));
  };
  const auto g = [&](double t) { return axial_moment(p, dir(t)) - m; };
  std::optional<double> best;
  constexpr int kSteps = 20000;
  for (int k = 0; k < kSteps; ++k) {
    double lo = -M_PI + 2 * M_PI * k / kSteps;
    double hi = -M_PI + 2 * M_PI * (k + 1) / kSteps;
    if ((g(lo) > 0) == (g(hi) > 0)) continue;
    for (int i = 0; i < 80; ++i) {
      const double mid = (lo + hi) / 2;
      ((g(mid) > 0) == (g(lo) > 0) ? lo : hi) = mid;
    }
    const double t = (lo + hi) / 2;
    if (!best || std::fabs(t) < std::fabs(*best)) best = t;
  }
  if (!best) return std::nullopt;
  return dir(*best);
}

// A fibre crossing the ring edge at a cylinder's rim onto a cone facet (or
// a cone's onto a steeper one), off the middle of the edge's chord: the
// facet of the next step holds the direction of the moment asked, the one
// turned least from the unfolded direction, as a scan of the facet's plane
// finds it; a moment out of the plane's reach, or reached only by a turn
// beyond the most allowed, gives none.
TEST(AxialMoment, TheDirectionKeptAcrossARingEdgeIsTheNearestOfItsMoment) {
  constexpr int kElements = 60;
  const double step = 2 * M_PI / kElements;
  const struct {
    double r0, x1, r1;  // the ring at X 0 of radius r0, the next at x1, r1
    double along;       // where on the edge's chord the fibre crosses
    double alpha;       // its unfolded direction's angle in the facet
    double moment;      // in r0 sin(alpha): the moment asked
  } cases[] = {
      {100, 10, 90, 0.25, 0.8, 1.0}, {100, 10, 90, 0.9, 0.8, 1.026}, {100, 5, 60, 0.1, 0.4, 0.974},
      {70, 20, 69, 0.6, -1.1, 1.01}, {100, 1, 30, 0.33, 0.3, 1.02},  {50, 40, 50, 0.75, 1.3, 0.99},
  };
  for (const auto& c : cases) {
    const Vec3 a = at(0, 0, c.r0);
    const Vec3 b = at(0, step, c.r0);
    const Vec3 e = at(c.x1, 0, c.r1);
    const Vec3 n = vec::unit(vec::cross(vec::sub(b, a), vec::sub(e, a)));
    const Vec3 p = vec::add(a, vec::scale(vec::sub(b, a), c.along));
    // In the facet: across the chord at alpha from its perpendicular.
    const Vec3 u = vec::unit(vec::sub(b, a));
    const Vec3 across = vec::unit(vec::cross(n, u));
    const Vec3 d =
        vec::add(vec::scale(across, std::cos(c.alpha)), vec::scale(u, std::sin(c.alpha)));
    const double m = axial_moment(p, d) * c.moment;
    const auto kept = direction_with_axial_moment(p, n, d, m, M_PI);
    const auto scanned = nearest_by_scan(p, n, d, m);
    ASSERT_TRUE(kept && scanned) << c.r0 << " " << c.along;
    EXPECT_NEAR(vec::norm(*kept), 1, 1e-12);
    EXPECT_NEAR(vec::dot(*kept, n), 0, 1e-12);
    EXPECT_NEAR(axial_moment(p, *kept), m, 1e-9 * c.r0);
    EXPECT_LT(vec::distance(*kept, *scanned), 1e-9) << c.r0 << " " << c.along;
    // The moment it has already: no turn.
    if (c.moment == 1) {
      EXPECT_LT(vec::distance(*kept, d), 1e-9);
    }
    const double turn = std::acos(std::fmin(1.0, vec::dot(*kept, d)));
    if (c.moment != 1) {
      EXPECT_FALSE(direction_with_axial_moment(p, n, d, m, 0.999 * turn)) << c.r0 << " " << c.along;
    }
    // Beyond every direction of the plane: more than the distance from the
    // axis.
    EXPECT_FALSE(direction_with_axial_moment(p, n, d, 1.01 * vec::norm(Vec3{0, p[1], p[2]}), M_PI))
        << c.r0;
  }
}

}  // namespace
}  // namespace wyndra
