#include "payout/envelope_intersection.h"

#include <gtest/gtest.h>

#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

struct Case {
  const char* name;
  Vec3 p, d;
  ProfileRow e1, e2;
  int code, hits;
  double root1;
};

TEST(Envelo, CutsRingsAndConesAndNeverAcceptsACutBehindThePoint) {
  platform::fake::FakeHost host;
  Session session(host);
  const Case cases[] = {
      {"ring 0.005 apart, ahead", {0, 0, 60}, {1, 0, 0}, {100, 50}, {100.005f, 80}, 5, 1, 100},
      {"ring with a radial line", {0, 0, 60}, {0, 0, 1}, {100, 50}, {100.005f, 80}, -1, 0, 0},
      {"ring behind the point", {200, 0, 60}, {1, 0, 0}, {100, 50}, {100.005f, 80}, -1, 0, -100},
      {"radial line through a cylinder", {5, 0, 50}, {0, 0, 1}, {0, 100}, {10, 100}, 1, 1, 50},
      {"radial cut off the segment", {20, 0, 50}, {0, 0, 1}, {0, 100}, {10, 100}, 2, 0, 50},
      {"rows 0.01 apart form a cone", {0, 0, 50}, {0, 0, 1}, {0, 100}, {0.01f, 100}, 1, 1, 50},
  };
  for (const Case& c : cases) {
    std::array<double, 2> roots{};
    int hits = -9, code = -9;
    Envelo(session, c.p, c.d, c.e1, c.e2, roots, hits, code);
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(hits, c.hits) << c.name;
    EXPECT_NEAR(roots[0], c.root1, 1e-3) << c.name;
  }
}

TEST(Envelo, LineFromOutsideCutsAConeTwiceAheadInIncreasingOrder) {
  platform::fake::FakeHost host;
  Session session(host);
  // Cone r = 100 - x/2 from x = 0 to 100; P above it, pointing down through the axis.
  const Vec3 p{40, 0, 200};
  const Vec3 d{0, 0, -1};
  std::array<double, 2> roots{};
  int hits = 0, code = 0;
  Envelo(session, p, d, {0, 100}, {100, 50}, roots, hits, code);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(hits, 2);
  EXPECT_NEAR(roots[0], 120, 1e-9);
  EXPECT_NEAR(roots[1], 280, 1e-9);
}

TEST(Envelo, SteepConeIsStillCut) {
  platform::fake::FakeHost host;
  Session session(host);
  std::array<double, 2> roots{};
  int hits = 0, code = 0;
  Envelo(session, {0.5, 0, 0}, {0, 0, 1}, {0, 10}, {1, 51}, roots, hits, code);
  EXPECT_EQ(code, 1);
  EXPECT_NEAR(roots[0], 30.5, 1e-6);  // r = 10 + 41 * 0.5
}

}  // namespace
}  // namespace wyndra
