#include "payout/envelope_intersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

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
