#include "post/kinematics/point_transform.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::array<std::uint64_t, 3> bits(const Vec3& v) {
  return {std::bit_cast<std::uint64_t>(v[0]), std::bit_cast<std::uint64_t>(v[1]),
          std::bit_cast<std::uint64_t>(v[2])};
}

// What one transform of a point leaves: the outputs from set starting values,
// the status, the boxes shown and the lines written to the log and the text
// window.
struct Outcome {
  Vec3 eye{-1, -2, -3};
  Vec3 angles{-4, -5, -6};
  double kappa = -7;
  Vec3 twist{-8, -9, -10};
  int status = 99;
  std::vector<std::string> boxes;  // caption and text
  std::vector<std::string> log;
  std::vector<std::string> text_lines;
};

struct Point {
  Vec3 P, D, N, C;
};

// Eyes off the axis, on its planes (P.y = 0 takes the machine's pole answer),
// at -0, far out (turned into an infinite eye) and not numbers; directions
// and normals of every sign, one too large to turn.
const Point kPoints[] = {
    {{100, 30, 40}, {0.6, 0, 0.8}, {0, 0.6, 0.8}, {100, 24, 32}},
    {{-5, -30, 40}, {-0.6, 0.8, 0}, {0, -0.6, 0.8}, {-5, -24, 32}},
    {{0, 0, 50}, {0, 1, 0}, {0, 0, 1}, {0, 0, 40}},
    {{0, 0, -50}, {1, 0, 0}, {0, 0, -1}, {0, 0, -40}},
    {{0, -0.0, 0}, {0, 0, 1}, {0, 1, 0}, {0, -0.0, 0}},
    {{7, -30, -0.0}, {0, -1, 0}, {0, -1, 0}, {7, -25, 0}},
    {{1, 1e308, 1e308}, {0, 0, 1}, {0, 1, 0}, {1, 50, 0}},
    {{1, 30, 40}, {1e308, 1e308, 0}, {0, 1, 0}, {1, 24, 32}},
    {{kNan, 30, 40}, {1, 0, 0}, {0, 1, 0}, {0, 24, 32}},
    {{1, 30, 40}, {1, kInf, 0}, {0, 1, 0}, {0, 24, 32}},
    {{1, 30, 40}, {1, 0, 0}, {0, -kInf, 0}, {0, 24, 32}},
    {{1, 30, 40}, {1, 0, 0}, {0, 1, 0}, {0, 24, kNan}},
};

// The log is open, so that what goes to it can be compared.
class PointTransformTest : public testing::PostFixture {
 protected:
  // Each transform starts with no box, an empty log and an empty text window.
  void start_messages() {
    host.dialog_host.boxes.clear();
    host.text = platform::fake::FakeTextWindow{};
    session.program.log.close();
    ASSERT_TRUE(session.program.log.open(session.program.log_path));
  }
  // The messages since start_messages.
  void take_messages(Outcome& o) const {
    for (const auto& box : host.dialog_host.boxes) o.boxes.push_back(box.caption + ": " + box.text);
    o.log = log_lines();
    o.text_lines = host.text.lines();
  }
};

// Each machine type with each run's constants and wishes gives, point by
// point, trans_all's very bits, status and messages (boxes, log and text
// window), whether the short way is taken or not; the table tells where it is.
TEST_F(PointTransformTest, GivesTheGeneralTransformsBitsWhereverItTakesTheShortWay) {
  struct Run {
    double h, z5;
    int neg;
    double ylim;
    bool twist, contact, roll;
  };
  const Run runs[] = {
      {0.0, 0.0, 0, 0.5, false, false, false},     {0.3, 0.0, 1, 0.5, false, false, false},
      {-0.0, 0.0009, 0, 3.0, false, false, false}, {0.0, 0.0, 0, -0.5, false, false, false},
      {0.0, 0.0, 0, kInf, false, false, false},    {kNan, 0.0, 0, 0.5, false, false, false},
      {0.0, 10.0, 0, 0.5, false, false, false},    {0.0, kNan, 0, 0.5, false, false, false},
      {0.2, 0.0, 0, 0.5, true, false, false},      {0.2, 0.0, 0, 0.5, false, true, false},
      {0.2, 0.0, 0, 0.5, false, false, true},
  };
  // The types whose angles are the eye's turn alone, less the roll (types 2, 11
  // and 15 are refused, 0 and 17 are no type).
  const auto eye_turn_type = [](int ipp) {
    return ipp == 1 || ipp == 4 || ipp == 5 || ipp == 8 || ipp == 9 || ipp == 12;
  };
  int short_ways = 0;
  for (int ipp = 0; ipp <= 17; ++ipp)
    for (const Run& r : runs) {
      SCOPED_TRACE(ipp);
      SCOPED_TRACE(&r - runs);
      const PointTransform transform(ipp, r.h, r.z5, r.neg, r.ylim, r.twist, r.contact, r.roll);
      const bool short_way = eye_turn_type(ipp) && !r.twist && !r.contact && !r.roll &&
                             std::isfinite(r.h) && std::isfinite(r.ylim) && std::isfinite(r.z5) &&
                             std::fabs(r.z5) <= 0.001;
      EXPECT_EQ(transform.eye_turn_only(), short_way);
      short_ways += short_way ? 1 : 0;
      for (const Point& p : kPoints) {
        SCOPED_TRACE(&p - kPoints);
        Outcome general;
        start_messages();
        trans_all(session, general.eye, general.angles, general.kappa, general.twist, p.P, p.D, p.N,
                  p.C, r.h, r.z5, r.neg, r.ylim, ipp, general.status, r.twist, r.contact, r.roll);
        take_messages(general);
        Outcome run;
        start_messages();
        transform(session, run.eye, run.angles, run.kappa, run.twist, p.P, p.D, p.N, p.C,
                  run.status);
        take_messages(run);
        EXPECT_EQ(run.status, general.status);
        EXPECT_EQ(bits(run.eye), bits(general.eye));
        EXPECT_EQ(bits(run.angles), bits(general.angles));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(run.kappa),
                  std::bit_cast<std::uint64_t>(general.kappa));
        EXPECT_EQ(bits(run.twist), bits(general.twist));
        EXPECT_EQ(run.boxes, general.boxes);
        EXPECT_EQ(run.log, general.log);
        EXPECT_EQ(run.text_lines, general.text_lines);
      }
    }
  EXPECT_GT(short_ways, 0);
}

}  // namespace
}  // namespace wyndra
