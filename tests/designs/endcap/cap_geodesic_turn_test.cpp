#include "designs/axisymmetric/endcap/cap_geodesic_turn.h"
#include "designs/axisymmetric/endcap/cap_slipping_turn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../support/numbers.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

class CapGeodesicTurn : public ::testing::Test {
 protected:
  platform::fake::FakeHost host;
  Session session{host};
};

// Closed forms: on a hemisphere the geodesic is a great circle, which turns
// a quarter round the axis from the equator to its top; on a cone of half
// angle b, unrolled, a straight line from the rim to its nearest approach
// to the apex, 90 degrees less the wind angle asin(m / R1) there, turns
// that over sin b about the axis. Each turns at radius m, within its steps.
TEST_F(CapGeodesicTurn, TurnsWhereClairautPutsIt) {
  const struct {
    int type;
    CapTriple cap;
    double m;
  } cases[] = {
      {kCapSpherical, {100, 0, 0}, 70.71}, {kCapSpherical, {100, 0, 0}, 34.2},
      {kCapSpherical, {100, 0, 0}, 99.5},  {kCapConical, {100, 100, 0}, 70.71},
      {kCapConical, {100, 300, 0}, 34.2},  // round more than half a turn
      {kCapConical, {100, 1000, 0}, 86.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " height " + testing::to_text(c.cap.r2) + " m " +
                 testing::to_text(c.m));
    const auto g = cap_geodesic_to_turn(session, c.type, c.cap, c.m);
    ASSERT_GT(g.size(), 100u);
    EXPECT_NEAR(g.back().r, c.m, 1e-9 * c.m);
    EXPECT_NEAR(g.front().r, c.cap.r1, 1e-9 * c.cap.r1);
    const double expected = c.type == kCapSpherical ? M_PI / 2
                                                    : (M_PI / 2 - std::asin(c.m / c.cap.r1)) /
                                                          std::sin(std::atan(c.cap.r1 / c.cap.r2));
    EXPECT_NEAR(g.back().turned, expected, 1e-5);
    // The fibre's length: the quarter great circle's arc, or the unrolled
    // line's, sqrt(l^2 - d^2) with l the slant and d = m / sin b.
    const double slant = std::hypot(c.cap.r1, c.cap.r2);
    const double length = c.type == kCapSpherical
                              ? c.cap.r1 * M_PI / 2
                              : std::sqrt(slant * slant - std::pow(c.m * slant / c.cap.r1, 2));
    EXPECT_NEAR(g.back().length, length, 1e-4 * length);
    // Stepped along the fibre by its slip law, with no slip, it is the same
    // geodesic.
    const auto slipping = cap_slipping_to_turn(c.type, c.cap, c.m, 0);
    ASSERT_GT(slipping.size(), 100u);
    EXPECT_NEAR(slipping.back().r, c.m, 1e-6 * c.m);
    EXPECT_NEAR(slipping.back().turned, expected, 1e-5);
    EXPECT_NEAR(slipping.back().length, length, 1e-4 * length);
  }
}

// No turn to lay: a moment outside the cap's radii.
TEST_F(CapGeodesicTurn, NoMomentOutsideTheCap) {
  for (const double m : {0.0, -1.0, 100.0, 120.0, std::nan("")})
    EXPECT_TRUE(cap_geodesic_to_turn(session, kCapSpherical, {100, 0, 0}, m).empty()) << m;
}

}  // namespace
}  // namespace wyndra
