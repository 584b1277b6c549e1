#include "payout/envelope_intersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "../support/scratch_folder.h"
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

// The first cut ahead of P of the line with the cone segment, found by
// walking the line over the segment's span in long double and halving the
// step where the radius crosses the cone's; nullopt when there is none.
std::optional<long double> first_cut_by_bisection(const Vec3& p, const Vec3& d,
                                                  const ProfileRow& e1, const ProfileRow& e2) {
  const long double x1 = e1.x, x2 = e2.x, r1 = e1.r, r2 = e2.r;
  const auto gap = [&](long double t) {
    const long double x = p[0] + t * d[0];
    const long double y = p[1] + t * d[1];
    const long double z = p[2] + t * d[2];
    return std::sqrt(y * y + z * z) - (r1 + (r2 - r1) * (x - x1) / (x2 - x1));
  };
  // A line across the axis stays at P's X: it is walked a long way out.
  const bool across = d[0] == 0;
  if (across && (x1 - p[0]) * (x2 - p[0]) > 0) return std::nullopt;
  const long double ta = across ? 0 : (x1 - p[0]) / d[0];
  const long double tb = across ? 1000 : (x2 - p[0]) / d[0];
  const long double from = std::max(0.0L, std::min(ta, tb));
  const long double to = std::max(ta, tb);
  if (to < from) return std::nullopt;
  constexpr int kSteps = 20000;
  long double lo = from;
  for (int i = 1; i <= kSteps; ++i) {
    const long double hi = from + (to - from) * i / kSteps;
    if (gap(lo) == 0) return lo;
    if ((gap(lo) < 0) != (gap(hi) < 0)) {
      long double a = lo, b = hi;
      for (int k = 0; k < 200; ++k) {
        const long double m = (a + b) / 2;
        ((gap(a) < 0) == (gap(m) < 0) ? a : b) = m;
      }
      return (a + b) / 2;
    }
    lo = hi;
  }
  return std::nullopt;
}

// A line leaving a tube of radius 20 at the angle alpha to the axis, round
// the tube, meets a 45 degree cone segment: at alpha near 45 degrees it runs
// nearly at the cone's slope, the quadratic's leading term goes to nothing
// and the wanted root is the one the textbook form takes as a small
// difference of large terms. The cut must be the one found by walking the
// line, the eye on the cone, whatever the slope's sense and the line's.
TEST(Envelo, ALineNearlyAtTheConesSlopeCutsItWhereItMeetsIt) {
  platform::fake::FakeHost host;
  Session session(host);
  const double quarter = std::atan(1.0);
  struct Cone {
    const char* name;
    ProfileRow e1, e2;
    double x0;   // where the line leaves the tube
    double way;  // +1 along X, -1 against it
  };
  const Cone cones[] = {
      {"drawn in, wound along", {90, 60}, {110, 40}, 60, 1},
      {"drawn in, from nearer it", {90, 60}, {110, 40}, 70, 1},
      {"drawn out, wound back", {90, 40}, {110, 60}, 140, -1},
      {"drawn in backwards, rows reversed", {110, 40}, {90, 60}, 60, 1},
      {"steeper cone", {90, 60}, {100, 40}, 70, 1},
      {"shallow cone", {50, 60}, {150, 40}, -100, 1},
  };
  const double offsets[] = {1e-3, 1e-6, 1e-9, 1e-12, 1e-15, 0, -1e-15, -1e-12, -1e-9, -1e-6};
  for (const Cone& cone : cones) {
    const double slope = std::fabs((cone.e2.r - cone.e1.r) / (cone.e2.x - cone.e1.x));
    const double at_slope = std::atan(slope);
    for (const double offset : offsets) {
      for (const double round : {1.0, -1.0}) {
        const double alpha = (slope == 1 ? quarter : at_slope) + offset;
        const Vec3 p{cone.x0, 0, 20};
        const Vec3 d{cone.way * std::cos(alpha), round * std::sin(alpha), 0};
        const auto expected = first_cut_by_bisection(p, d, cone.e1, cone.e2);
        std::array<double, 2> roots{};
        int hits = 0, code = 0;
        Envelo(session, p, d, cone.e1, cone.e2, roots, hits, code);
        const std::string where = std::string(cone.name) + ", alpha off by " +
                                  testing::general(offset, 3) +
                                  (round > 0 ? ", one way round" : ", the other way round");
        ASSERT_TRUE(expected.has_value()) << where;
        ASSERT_TRUE(code == kEnvHitSpanning || code == kEnvHitAhead) << where << ": code " << code;
        ASSERT_GE(hits, 1) << where;
        const double t = roots[0];
        EXPECT_NEAR(t, static_cast<double>(*expected), 1e-9 * (1 + std::fabs(t))) << where;
        const double x = p[0] + t * d[0];
        const double r = std::hypot(p[1] + t * d[1], p[2] + t * d[2]);
        const double cone_r =
            cone.e1.r + (cone.e2.r - cone.e1.r) * (x - cone.e1.x) / (cone.e2.x - cone.e1.x);
        EXPECT_NEAR(r, cone_r, 1e-9 * cone_r) << where;
      }
    }
  }
}

// Lines the textbook form already solves well give the same cuts as before
// to the last digit: an ordinary line and a radial one through a cone.
TEST(Envelo, OrdinaryConeCutsKeepTheirDigits) {
  platform::fake::FakeHost host;
  Session session(host);
  struct Line {
    const char* name;
    Vec3 p, d;
    ProfileRow e1, e2;
  };
  const double h = std::sqrt(0.5);
  const Line lines[] = {
      {"radial through a cone", {40, 0, 0}, {0, 0, 1}, {0, 100}, {100, 50}},
      {"from outside, twice ahead", {40, 0, 200}, {0, 0, -1}, {0, 100}, {100, 50}},
      {"slanting out of a tube", {10, 20, 0}, {h, 0, h}, {0, 60}, {100, 80}},
      {"across, round the axis", {30, 0, 20}, {0.6, 0.8, 0}, {0, 60}, {100, 30}},
  };
  for (const Line& l : lines) {
    const auto expected = first_cut_by_bisection(l.p, l.d, l.e1, l.e2);
    std::array<double, 2> roots{};
    int hits = 0, code = 0;
    Envelo(session, l.p, l.d, l.e1, l.e2, roots, hits, code);
    ASSERT_TRUE(expected.has_value()) << l.name;
    ASSERT_GE(hits, 1) << l.name;
    EXPECT_NEAR(roots[0], static_cast<double>(*expected), 1e-12 * (1 + roots[0])) << l.name;
  }
}

// A line exactly at the cone's slope still cuts the cone once; only a cut
// behind P or off the segment is refused.
TEST(Envelo, ALineExactlyAtTheConesSlopeCutsItOnce) {
  platform::fake::FakeHost host;
  Session session(host);
  // Cone r = 150 - x over X 90 to 110; the line rises one in one along X.
  struct Line {
    const char* name;
    Vec3 p, d;
    int code, hits;
    double root;
  };
  const Line lines[] = {
      {"cut ahead", {0, 0, -50}, {1, 0, 1}, kEnvHitAhead, 1, 100},
      {"cut behind", {105, 0, 60}, {1, 0, 1}, kEnvDegenerate, 0, -7.5},
      {"cut off the segment", {0, 0, -10}, {1, 0, 1}, kEnvDegenerate, 0, 80},
  };
  for (const Line& l : lines) {
    std::array<double, 2> roots{};
    int hits = -9, code = -9;
    Envelo(session, l.p, l.d, {90, 60}, {110, 40}, roots, hits, code);
    EXPECT_EQ(code, l.code) << l.name;
    EXPECT_EQ(hits, l.hits) << l.name;
    EXPECT_DOUBLE_EQ(roots[0], l.root) << l.name;
  }
}

// The nearest cut passes over segments it cannot need: it must find what
// solving every segment finds, root and log alike, on an envelope of rings,
// cones both ways, steep cones and a profile that turns back in X, whether
// it starts from the last eye's segment, from a wrong one or from none.
TEST(NearestEnvelopeCut, FindsTheSmallestRootOfEverySegmentAndLogsTheSame) {
  testing::ScratchFolder folder;
  platform::fake::FakeHost host;
  const std::vector<ProfileRow> rows = {
      {-20, 30},  {-20, 60},     {-10, 75}, {0, 80},    {30, 80},   {60, 82},
      {90, 82},   {90.005f, 90}, {120, 90}, {121, 140}, {150, 140}, {140, 120},
      {170, 110}, {200, 70},     {200, 40}, {230, 20},  {260, 20}};
  std::mt19937_64 random(4711);
  std::uniform_real_distribution<double> x(-40, 280);
  std::uniform_real_distribution<double> angle(-3.2, 3.2);
  std::uniform_real_distribution<double> radius(0, 100);
  std::uniform_real_distribution<double> unit(-1, 1);
  auto log_of = [&](const std::string& name, auto&& search) {
    Session session(host);
    session.program.log.open((folder / name).string());
    std::vector<double> found;
    std::mt19937_64 lines(99);
    for (int i = 0; i < 4000; ++i) {
      const double a = angle(lines);
      const double r = radius(lines);
      const Vec3 p{x(lines), r * std::cos(a), r * std::sin(a)};
      Vec3 d{unit(lines), unit(lines), unit(lines)};
      if (i % 7 == 0) d[0] = 0;  // across the axis, at one X
      const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      if (n == 0) continue;
      found.push_back(search(session, p, Vec3{d[0] / n, d[1] / n, d[2] / n}, i));
    }
    session.program.log.close();
    return std::make_pair(found, testing::ScratchFolder::read(folder / name));
  };
  const std::span<const ProfileRow> envelope(rows);
  const auto every = log_of("every.log", [&](Session& session, const Vec3& p, const Vec3& d, int) {
    double t = kNoEnvelopeCut;
    envelope_cuts(session, envelope, p, d, [&](double root) { t = std::min(t, root); });
    return t;
  });
  std::size_t carried = 0;
  const auto from_last =
      log_of("last.log", [&](Session& session, const Vec3& p, const Vec3& d, int) {
        return nearest_envelope_cut(session, envelope, p, d, carried);
      });
  std::uniform_int_distribution<std::size_t> any_hint(0, rows.size() + 2);
  const auto from_any = log_of("any.log", [&](Session& session, const Vec3& p, const Vec3& d, int) {
    std::size_t hint = any_hint(random);
    return nearest_envelope_cut(session, envelope, p, d, hint);
  });
  ASSERT_EQ(every.first.size(), from_last.first.size());
  int cut = 0;
  for (std::size_t i = 0; i < every.first.size(); ++i) {
    EXPECT_EQ(from_last.first[i], every.first[i]) << i;
    EXPECT_EQ(from_any.first[i], every.first[i]) << i;
    cut += every.first[i] != kNoEnvelopeCut;
  }
  // The lines cut the envelope often, and its steep cones log.
  EXPECT_GT(cut, 1000);
  EXPECT_NE(every.second.find("cone very steep"), std::string::npos);
  EXPECT_EQ(from_last.second, every.second);
  EXPECT_EQ(from_any.second, every.second);
}

}  // namespace
}  // namespace wyndra
