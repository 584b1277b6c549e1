#include "base/point_power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wyndra {
namespace {

static_assert(std::numeric_limits<long double>::digits >= 64);

// Points a hair inside and outside spheres and cylinders of radius 2048, of
// 32 significant bits a coordinate: their squares and the sums of those are
// exact in long double, and not in double.
TEST(PointPower, KeepsItsDigitsNearTheSurface) {
  struct Case {
    double x, y, z, r;
  } cases[] = {
      {0, 0x1.333434f2p+10, 0x1.9998d84ap+10, 2048},                // 0.96e-9 inside
      {0, 0x1.eb85463ap+10, 0x1.1eb74304p+9, 2048},                 // 0.97e-9 inside
      {0x1.33333334p+9, 0x1.000009d6p+10, 0x1.9ff35f5ep+10, 2048},  // 3.3e-10 inside
      {0, 0x1.33343502p+10, 0x1.9998d84ap+10, 2048},                // outside
      {0, 3, 4, 5},                                                 // on it
      {0, -3, 4, 5},
  };
  for (const Case& c : cases) {
    const long double x = c.x, y = c.y, z = c.z, r = c.r;
    const long double power = x * x + y * y + z * z - r * r;
    EXPECT_LE(std::fabs(point_power(c.x, c.y, c.z, c.r) - power),
              std::numeric_limits<double>::epsilon() * std::fabs(power))
        << c.x << " " << c.y << " " << c.z;
  }
}

// Points within 1e-11 of the ellipse of half-axes 3 and 5, whose quotients
// are not exact: on 20 bits after the point, 25 y² + 9 z² - 225 is exact
// in long double, and the power is that over 225.
TEST(PointPower, EllipsePowerKeepsItsDigitsNearTheEllipse) {
  struct Case {
    double y, z;
  } cases[] = {
      {0x1.d4cefp+0, 0x1.faed18p+1},   // inside
      {0x1.119c08p+1, 0x1.c10dd8p+1},  // outside
      {-0x1.d4cefp+0, 0x1.faed18p+1},
  };
  for (const Case& c : cases) {
    const long double y = c.y, z = c.z;
    const long double power = (25 * y * y + 9 * z * z - 225) / 225;
    ASSERT_NE(power, 0);
    EXPECT_LE(std::fabs(ellipse_power(c.y, c.z, 3, 5) - power),
              std::numeric_limits<double>::epsilon() * std::fabs(power))
        << c.y << " " << c.z;
  }
}

// A square beyond the range of double keeps the value formed directly.
TEST(PointPower, AnOverflowingSquareGivesInfinity) {
  EXPECT_EQ(point_power(0, 1e300, 0, 1), std::numeric_limits<double>::infinity());
  EXPECT_EQ(point_power(0, 0, 1, 1e300), -std::numeric_limits<double>::infinity());
  // The radius's square just past the range, the point's just within it:
  // formed directly the difference is -inf, where a product fused into it
  // would give the finite -2^972, in a build for a target with fma.
  const double within = std::nextafter(0x1p512, 0.0);
  ASSERT_TRUE(std::isfinite(within * within));
  EXPECT_EQ(point_power(0, 0, within, 0x1p512), -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace wyndra
