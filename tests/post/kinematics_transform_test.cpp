#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "base/session.h"
#include "kinematics_test_support.h"
#include "platform/fake/fake_host.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

using testing::distance;
using testing::on_output_grid;
using testing::turn_x;

constexpr double kDeg = 57.2957795130823;

struct Result {
  Vec3 eye{};
  Vec3 angles{};
  double kappa = 0;
  Vec3 twist{};
  int status = 0;
};

class KinematicsTransform : public ::testing::Test {
 protected:
  Result transform(int ipp, const Vec3& P, const Vec3& D, const Vec3& N, const Vec3& C,
                   double h = 0, double z5 = 0, int neg = 0, double ylim = 10) {
    Result r;
    trans_all(session, r.eye, r.angles, r.kappa, r.twist, P, D, N, C, h, z5, neg, ylim, ipp,
              r.status);
    return r;
  }
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(KinematicsTransform, WorkedExamples) {
  // Type 1, eye straight above the axis: the P.y = 0 rule turns it by -90 degrees.
  Result r = transform(1, {100, 0, 50}, {0, 1, 0}, {0, 0, 1}, {100, 0, 40});
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.angles[0] * kDeg, -90.0, 1e-9);
  EXPECT_NEAR(r.eye[0], 100, 1e-12);
  EXPECT_NEAR(r.eye[1], 50, 1e-12);
  EXPECT_NEAR(r.eye[2], 0, 1e-12);
  EXPECT_EQ(r.angles[2], 0.0);
  EXPECT_NEAR(r.angles[1] * kDeg, 90.0, 1e-9);

  // Type 5: the eye turned onto the Y axis, then lifted to the Z offset.
  r = transform(5, {0, 30, 40}, {1, 0, 0}, {0, 0.6, 0.8}, {0, 24, 32});
  EXPECT_NEAR(r.angles[0] * kDeg, -53.130102354, 1e-8);
  EXPECT_NEAR(r.eye[1], 50, 1e-12);
  const Result lifted = transform(5, {0, 30, 40}, {1, 0, 0}, {0, 0.6, 0.8}, {0, 24, 32}, 0, 10);
  EXPECT_NEAR((lifted.angles[0] - r.angles[0]) * kDeg, 11.536959032, 1e-8);
  EXPECT_NEAR(lifted.eye[2], 10, 1e-12);
  EXPECT_NEAR(lifted.kappa - r.kappa, lifted.angles[0] - r.angles[0], 1e-12);

  // Type 6 takes the mandrel angle from the direction and the head angle by the rotation sense.
  const Vec3 d6{0.6, 0.0, 0.8};
  const double h = 45 / kDeg;
  const double base = -std::atan2(0.8, 0.0);
  EXPECT_NEAR(transform(6, {0, 30, 40}, d6, {0, 0, 1}, {0, 0, 1}, h, 0, 1).angles[0], base + h,
              1e-12);
  EXPECT_NEAR(transform(6, {0, 30, 40}, d6, {0, 0, 1}, {0, 0, 1}, h, 0, 0).angles[0], base - h,
              1e-12);
  // Types 6 and 16 leave the contact angle as it was.
  Result kept;
  kept.kappa = 1.25;
  trans_all(session, kept.eye, kept.angles, kept.kappa, kept.twist, {0, 30, 40}, d6, {0, 0, 1},
            {0, 0, 1}, h, 0, 0, 10, 16, kept.status);
  EXPECT_EQ(kept.kappa, 1.25);
}

TEST_F(KinematicsTransform, YawLimitHoldsTheYaw) {
  // Type 10 with the fibre at (0.5, 0, 0.866) after the turn: yaw -90 degrees, then limited.
  const Vec3 P{0, 50, 0};
  const Vec3 D{0.5, 0, 0.866};
  EXPECT_NEAR(transform(10, P, D, {0, 1, 0}, {0, 40, 0}).angles[2] * kDeg, -90, 1e-9);
  EXPECT_NEAR(transform(10, P, D, {0, 1, 0}, {0, 40, 0}, 0, 0, 0, 0.5).angles[2], -0.5, 1e-15);
  // Type 3 with no yaw travel keeps the yaw at 0 but still rolls by D' x N'.
  const Result r = transform(3, P, {0.6, 0.8, 0}, {0, 0.6, 0.8}, {0, 40, 0}, 0, 0, 0, 0);
  EXPECT_EQ(r.angles[2], 0.0);
  EXPECT_NEAR(r.angles[1], std::atan2(0.64, 0.36), 1e-12);
}

TEST_F(KinematicsTransform, ZOffsetBeyondTheEyeIsReportedAndLeftOut) {
  const Result plain = transform(5, {0, 30, 40}, {1, 0, 0}, {0, 0.6, 0.8}, {0, 24, 32});
  const Result r = transform(5, {0, 30, 40}, {1, 0, 0}, {0, 0.6, 0.8}, {0, 24, 32}, 0, 60);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.angles[0], plain.angles[0]);
  ASSERT_FALSE(host.text.lines().empty());
  EXPECT_EQ(host.text.lines().back(), "ERROR, clearance to < Eye Roll axis Z offset");
}

TEST_F(KinematicsTransform, RefusedTypesChangeNothing) {
  for (const int ipp : {2, 11, 15, 0, 17}) {
    Result r;
    r.eye = {7, 7, 7};
    r.angles = {8, 8, 8};
    r.kappa = 9;
    r.twist = {6, 6, 6};
    trans_all(session, r.eye, r.angles, r.kappa, r.twist, {0, 30, 40}, {1, 0, 0}, {0, 0, 1},
              {0, 0, 1}, 0, 0, 0, 1, ipp, r.status);
    EXPECT_EQ(r.status, -1) << ipp;
    EXPECT_EQ(r.eye, (Vec3{7, 7, 7}));
    EXPECT_EQ(r.angles, (Vec3{8, 8, 8}));
    EXPECT_EQ(r.kappa, 9);
    EXPECT_EQ(r.twist, (Vec3{6, 6, 6}));
  }
  ASSERT_EQ(host.dialog_host.boxes.size(), 5u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "unsupported pp option, aborted");
}

TEST_F(KinematicsTransform, DamagedPointIsRefusedNotPassedOnAsNaN) {
  const Result r = transform(5, {0, NAN, 40}, {1, 0, 0}, {0, 0.6, 0.8}, {0, 24, 32});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
}

// Any one of the point's twelve coordinates or the three machine values
// infinite or not a number refuses the point, whatever the others hold.
TEST_F(KinematicsTransform, EachNonFiniteInputIsRefused) {
  for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
    for (int which = 0; which < 15; ++which) {
      std::array<double, 15> v{0, 30, 40, 1, 0, 0, 0, 0.6, 0.8, 0, 24, 32, 0.1, 0.5, 1};
      v[static_cast<std::size_t>(which)] = bad;
      const Result r = transform(5, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]},
                                 {v[9], v[10], v[11]}, v[12], v[13], 0, v[14]);
      EXPECT_EQ(r.status, -1) << "input " << which << " = " << bad;
    }
  }
  EXPECT_EQ(host.dialog_host.boxes.size(), 45u);
  const Result r = transform(5, {0, 30, 40}, {1, 0, 0}, {0, 0.6, 0.8}, {0, 24, 32}, 0.1, 0.5, 0, 1);
  EXPECT_EQ(r.status, 0);
}

TEST_F(KinematicsTransform, DotProductJustAboveOneIsHeld) {
  // Eye axis along the fibre: t . D rounds above 1 for a direction a hair longer than unit.
  const Result r =
      transform(10, {0, 50, 0}, {0, 0, 1.0000000001}, {0, 1, 0}, {0, 40, 0}, 0, 0, 0, 0);
  EXPECT_TRUE(std::isfinite(r.twist[0]));
  EXPECT_NEAR(r.twist[1], 90.0, 1e-9);
  EXPECT_EQ(r.twist[2], 0.0);
}

// A run that cannot see the eye roll leaves it out: everything else the
// transform gives is the same to the bit, and the roll, where wanted, is the
// one it always was. Only the leaning roll may be left out: the others can
// come out NaN for a direction too large to turn, which refuses the point
// whether the roll is wanted or not.
TEST_F(KinematicsTransform, RollLeftOutChangesNothingElse) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const auto same = [&](const Vec3& a, const Vec3& b) {
    return bits(a[0]) == bits(b[0]) && bits(a[1]) == bits(b[1]) && bits(a[2]) == bits(b[2]);
  };
  std::vector<testing::PayoutPoint> points = testing::payout_point_table();
  // Turned by -45 degrees this direction overflows across the turn.
  points.push_back({{0, 1, 1}, {0, 0.5, 0.5}, {0, 1.7e308, 1.7e308}, {0, 0, 1}});
  points.push_back({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}});  // the eye on the axis
  points.push_back({{3, 0, -40}, {3, 0, -30}, {0, 0, -1}, {0, -1, 0}});
  const std::set<int> leaning{1, 4, 5, 8, 9, 12};
  bool refused = false;
  for (int ipp = 1; ipp <= 16; ++ipp) {
    if (ipp == 2 || ipp == 11 || ipp == 15) continue;
    for (const auto& p : points) {
      for (const auto& [h, z5, neg] :
           {std::tuple{0.0, 0.0, 0}, std::tuple{0.4, 7.5, 1}, std::tuple{-0.3, -2.0, 1}}) {
        Result full;
        full.kappa = 0.75;
        trans_all(session, full.eye, full.angles, full.kappa, full.twist, p.eye, p.direction,
                  p.normal, p.fibre, h, z5, neg, 0.8, ipp, full.status, false, true);
        Result wanted = full;
        wanted.kappa = 0.75;
        trans_all(session, wanted.eye, wanted.angles, wanted.kappa, wanted.twist, p.eye,
                  p.direction, p.normal, p.fibre, h, z5, neg, 0.8, ipp, wanted.status, false, true,
                  true);
        Result left_out;
        left_out.kappa = 0.75;
        trans_all(session, left_out.eye, left_out.angles, left_out.kappa, left_out.twist, p.eye,
                  p.direction, p.normal, p.fibre, h, z5, neg, 0.8, ipp, left_out.status, false,
                  true, false);
        ASSERT_EQ(left_out.status, full.status) << ipp;
        ASSERT_EQ(wanted.status, full.status) << ipp;
        if (full.status != 0) {
          // Only the huge direction, and only where the roll crosses it.
          ASSERT_EQ(p.direction[1], 1.7e308) << ipp;
          ASSERT_FALSE(leaning.contains(ipp)) << ipp;
          refused = true;
          continue;
        }
        EXPECT_TRUE(same(wanted.eye, full.eye) && same(wanted.angles, full.angles)) << ipp;
        EXPECT_EQ(bits(wanted.kappa), bits(full.kappa));
        EXPECT_TRUE(same(left_out.eye, full.eye)) << ipp;
        EXPECT_EQ(bits(left_out.angles[0]), bits(full.angles[0])) << ipp;
        EXPECT_EQ(bits(left_out.angles[2]), bits(full.angles[2])) << ipp;
        EXPECT_EQ(bits(left_out.kappa), bits(full.kappa)) << ipp;
        if (leaning.contains(ipp)) {
          EXPECT_TRUE(std::isfinite(full.angles[1])) << ipp;
          EXPECT_EQ(left_out.angles[1], 0.0) << ipp;
          // The leaning roll: the fibre's lean out of the turned mandrel's
          // X-Y plane, as seen along Y, mirrored for a negative rotation.
          const Vec3 d = turn_x(p.direction, full.angles[0]);
          if (std::isfinite(d[1]) && std::isfinite(d[2])) {
            const double lean = std::atan2(std::fabs(d[2]), d[0]);
            EXPECT_NEAR(full.angles[1], neg == 1 ? -lean : lean, 1e-12) << ipp;
          }
        } else {
          EXPECT_EQ(bits(left_out.angles[1]), bits(full.angles[1])) << ipp;
          EXPECT_TRUE(std::isfinite(full.angles[1])) << ipp;
        }
      }
    }
  }
  EXPECT_TRUE(refused);  // the huge direction did reach a NaN roll
  // The twist needs the roll: asked for, the roll is worked out all the same.
  Result twisted;
  const auto& p = points[1];
  trans_all(session, twisted.eye, twisted.angles, twisted.kappa, twisted.twist, p.eye, p.direction,
            p.normal, p.fibre, 0, 0, 0, 0.8, 5, twisted.status, true, false, false);
  Result plain = transform(5, p.eye, p.direction, p.normal, p.fibre, 0, 0, 0, 0.8);
  EXPECT_EQ(bits(twisted.angles[1]), bits(plain.angles[1]));
  EXPECT_NE(twisted.angles[1], 0.0);
  EXPECT_TRUE(same(twisted.twist, plain.twist));
}

// Types, the head angle each is run with, and what the yaw lines up with.
struct TypeCase {
  int ipp;
  double head_angle;
  int yaw_follows;  // 0 none, 1 the fibre direction, 2 the surface normal
};
constexpr TypeCase kTypes[] = {{1, 0, 0},   {3, 0, 1},  {4, 0, 0}, {5, 0, 0},  {6, 0.6, 2},
                               {7, 0.5, 2}, {8, 0, 0},  {9, 0, 0}, {10, 0, 1}, {12, 0.2, 0},
                               {13, 0, 2},  {14, 0, 0}, {16, 0, 1}};

TEST_F(KinematicsTransform, AxisValuesGiveBackTheEyeThroughTheMachine) {
  for (const TypeCase& type : kTypes) {
    for (const double z5 : {0.0, 7.5}) {
      for (const auto& p : testing::payout_point_table()) {
        const Result r =
            transform(type.ipp, p.eye, p.direction, p.normal, p.fibre, type.head_angle, z5, 0, 10);
        ASSERT_EQ(r.status, 0);
        // The machine: carriage, cross-feed and vertical place the eye, the mandrel turns by A.
        const Vec3 eye{on_output_grid(r.eye[0]), on_output_grid(r.eye[1]),
                       on_output_grid(r.eye[2])};
        const double a = on_output_grid(r.angles[0] * kDeg) / kDeg;
        const Vec3 back = turn_x(eye, -a);
        const double reach = std::hypot(p.eye[1], p.eye[2]);
        EXPECT_LT(distance(back, p.eye), 1e-4 * (std::sqrt(3.0) + reach / kDeg) + 1e-12)
            << "type " << type.ipp;
        if (type.ipp != 6 && type.ipp != 16 && type.head_angle == 0) {
          EXPECT_NEAR(r.eye[2], z5, 1e-9) << "type " << type.ipp;
        }

        // The yawed eye sees the fibre (or the normal) in its own Y-Z plane.
        const Vec3 along = type.yaw_follows == 1 ? p.direction : p.normal;
        const Vec3 seen = turn_x(along, r.angles[0]);
        const double psi = r.angles[2];
        if (type.yaw_follows != 0) {
          EXPECT_NEAR(std::cos(psi) * seen[0] + std::sin(psi) * seen[1], 0, 1e-12)
              << "type " << type.ipp;
        } else {
          EXPECT_EQ(psi, 0.0);
        }
        if (type.ipp == 16) {
          EXPECT_NEAR(r.twist[1], 0, 1e-9);  // eye axis square to the fibre
        }
        for (double t : r.twist) EXPECT_TRUE(std::isfinite(t));
      }
    }
  }
}

}  // namespace
}  // namespace wyndra
