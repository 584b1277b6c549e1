#include "base/quadratic_roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wyndra {
namespace {

// How far, in units of t's last place, one Newton step in long double moves t
// towards the true root of a t² + b t + c: a root to the last digit moves by
// less than one.
double newton_step_in_ulps(double a, double b, double c, double t) {
  const long double x = t;
  const long double f = (static_cast<long double>(a) * x + b) * x + c;
  const long double slope = 2 * static_cast<long double>(a) * x + b;
  return static_cast<double>(std::fabs(f / slope / x)) / std::numeric_limits<double>::epsilon();
}

TEST(QuadraticRoots, EveryRootKeepsItsDigits) {
  struct Case {
    double a, b, c;
  };
  const Case cases[] = {
      {1, -0x1p20, 1},   // b² far above 4ac: one root near zero
      {1, 0x1p20, 1},    // the same, mirrored
      {0x1p-40, -1, 1},  // a nearly zero: one root runs off, one stays near 1
      {1e-9, 3, -7},     // the same with roots of both signs
      {-3, 1e7, 0.1},    // a below zero, plus the smaller root
      {1, 2, -3},        // 1 and -3
      {2.5, 0, -10},     // b zero: ±2
  };
  for (const Case& c : cases) {
    const auto roots = quadratic_roots(c.a, c.b, c.c);
    ASSERT_TRUE(roots) << c.a << " " << c.b << " " << c.c;
    EXPECT_LT(newton_step_in_ulps(c.a, c.b, c.c, roots->plus), 2) << roots->plus;
    EXPECT_LT(newton_step_in_ulps(c.a, c.b, c.c, roots->minus), 2) << roots->minus;
    // plus takes +√disc: it lies above minus where a is positive.
    EXPECT_GT((roots->plus - roots->minus) * c.a, 0) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(QuadraticRoots, ADoubleRootIsMinusBOverTwoA) {
  const auto roots = quadratic_roots(4, -12, 9);  // (2t - 3)²
  ASSERT_TRUE(roots);
  EXPECT_EQ(roots->plus, 1.5);
  EXPECT_EQ(roots->minus, 1.5);
}

// A point on the surface it leaves (c = 0) is a root of +0: a free length
// written from it reads "0", never "-0".
TEST(QuadraticRoots, ARootOnTheSurfaceIsPlusZero) {
  for (const double b : {3.0, -3.0}) {
    const auto roots = quadratic_roots(1, b, 0);
    ASSERT_TRUE(roots);
    const double zero = b > 0 ? roots->plus : roots->minus;
    EXPECT_EQ(zero, 0);
    EXPECT_FALSE(std::signbit(zero)) << b;
  }
}

TEST(QuadraticRoots, NoRealRootIsNone) {
  EXPECT_FALSE(quadratic_roots(1, 0, 1));
  EXPECT_FALSE(quadratic_roots(1, 2, 1.5));
  EXPECT_FALSE(quadratic_roots(1, std::numeric_limits<double>::quiet_NaN(), 0));
}

}  // namespace
}  // namespace wyndra
