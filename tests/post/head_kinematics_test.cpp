#include "post/kinematics/head_kinematics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/session.h"
#include "kinematics_test_support.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using testing::distance;
using testing::on_output_grid;
using testing::turn_x;

constexpr double kDeg = 57.2957795130823;
constexpr double kPi = 3.14159265358979;

TEST(KinematicsLineCircle, CrossingsAndMisses) {
  struct Case {
    Vec3 c, d;
    double r;
    Vec3 eye;
    double t;
  };
  const Case cases[] = {
      {{0, 10, 0}, {0, 1, 0}, 50, {0, 50, 0}, 40},  // from inside: ahead along D
      {{0, 60, 0}, {0, 1, 0}, 50, {0, 50, 0}, 10},  // both crossings behind: the nearer one
      {{5, 60, 0}, {0, 0, 1}, 50, {5, 60, 0}, 0},   // misses the cylinder
      {{5, 20, 0}, {1, 0, 0}, 50, {5, 20, 0}, 0},   // along the axis: no crossing, no NaN
      {{5, 20, 0}, {0, 1, 0}, 0, {5, 20, 0}, 0},    // a cylinder of no radius
  };
  for (const Case& c : cases) {
    Vec3 eye{};
    double t = -1;
    line_circle_intersection(c.c, c.d, c.r, eye, t);
    EXPECT_LT(distance(eye, c.eye), 1e-12);
    EXPECT_NEAR(t, c.t, 1e-12);
  }
}

// A fibre point a hair inside the eye's circle, its line nearly along the
// axis: the cut lies a tiny way along, where b² dwarfs 4ac and the point's
// power about the circle is far below its terms. The point and direction
// are few binary digits each, so the long-double reference (the square of z
// carried by fma) holds the cut to the last digit.
TEST(LineCircleIntersection, APointJustInsideTheCircleKeepsTheDigitsOfItsCut) {
  const double r = 2048;
  const double y = 2047.75;
  const Vec3 d{1, 3 * 0x1p-12, 5 * 0x1p-12};
  for (const double grid : {0x1p20, 0x1p28, 0x1p36}) {
    const double z = std::floor(std::sqrt(r * r - y * y) * grid) / grid;
    const long double zz = static_cast<long double>(z) * z;
    const long double zz_error = std::fma(static_cast<long double>(z), z, -zz);
    const long double c =
        ((static_cast<long double>(y) * y - static_cast<long double>(r) * r) + zz) + zz_error;
    const long double a =
        static_cast<long double>(d[1]) * d[1] + static_cast<long double>(d[2]) * d[2];
    const long double b =
        2 * (static_cast<long double>(d[1]) * y + static_cast<long double>(d[2]) * z);
    const double expected = static_cast<double>(-2 * c / (b + std::sqrt(b * b - 4 * a * c)));
    Vec3 eye{};
    double t = 0;
    line_circle_intersection({0, y, z}, d, r, eye, t);
    EXPECT_NEAR(t, expected, 2e-15 * expected) << "z on a grid of " << grid;
  }
}

TEST(KinematicsType2, WorkedExamples) {
  Vec3 p{}, a{};
  double free_length = 0;
  // Fibre rising straight up: alpha = pi/2, no mandrel turn for a plane above.
  payout_eye_angles({0, 0, 50}, {0, 0, 1}, 80, -100, 100, p, a, free_length);
  EXPECT_NEAR(a[0], 0, 1e-14);
  EXPECT_NEAR(p[2], 80, 1e-12);
  EXPECT_NEAR(free_length, 30, 1e-12);
  // The plane below the axis (R <= 0) turns the fibre onto -z; -pi comes back as +pi.
  payout_eye_angles({0, 0, 50}, {0, 0, 1}, 0, -100, 100, p, a, free_length);
  EXPECT_EQ(a[0], 3.14159265358979);
  // The eye meets the plane beyond an end plane: it stops on the end plane.
  const Vec3 d = testing::unit({1, 0, 1});
  payout_eye_angles({0, 0, 50}, d, 80, -100, 10, p, a, free_length);
  EXPECT_NEAR(p[0], 10.0, 1e-12);
  payout_eye_angles({0, 0, 50}, {-d[0], d[1], d[2]}, 80, -10, 100, p, a, free_length);
  EXPECT_NEAR(p[0], -10.0, 1e-12);
  // A fibre parallel to the control plane has no eye position.
  payout_eye_angles({0, 0, 50}, {1, 0, 0}, 80, -100, 100, p, a, free_length);
  EXPECT_EQ(p, (Vec3{0, 0, 0}));
}

TEST(KinematicsType2, AxisValuesGiveBackTheEyeOnTheControlPlane) {
  const double plane = 70;
  for (const auto& pt : testing::payout_point_table()) {
    // Where the fibre reaches distance `plane` from the axis across its own path.
    const double across = std::hypot(pt.direction[1], pt.direction[2]);
    const Vec3 u{0, pt.direction[1] / across, pt.direction[2] / across};
    const double t = (plane - (pt.fibre[1] * u[1] + pt.fibre[2] * u[2])) / across;
    const Vec3 expected{pt.fibre[0] + t * pt.direction[0], pt.fibre[1] + t * pt.direction[1],
                        pt.fibre[2] + t * pt.direction[2]};
    Vec3 p{}, a{};
    double free_length = 0;
    payout_eye_angles(pt.fibre, pt.direction, plane, -1000, 1000, p, a, free_length);
    const Vec3 eye{on_output_grid(p[0]), on_output_grid(p[1]), on_output_grid(p[2])};
    const Vec3 back = turn_x(eye, -on_output_grid(a[0] * kDeg) / kDeg);
    EXPECT_LT(distance(back, expected), 1e-4 * (std::sqrt(3.0) + plane / kDeg));
    EXPECT_NEAR(free_length, t, 1e-9);
    EXPECT_GT(a[0], -kPi);
    EXPECT_LE(a[0], kPi);
  }
}

class KinematicsCylindricalWinder : public ::testing::Test {
 protected:
  struct Out {
    Vec3 positions{};
    Vec3 angles{};
    int status = 0;
  };
  Out run(int type, const Vec3& e, const Vec3& d, const Vec3& n, double xc = 0, double rc = 0,
          double arm = 0, double limit = 3) {
    Out o;
    payout_eye_transform(session, e, d, n, xc, rc, arm, limit, type, o.positions, o.angles,
                         o.status);
    return o;
  }
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(KinematicsCylindricalWinder, MandrelAngleAndYawLimit) {
  EXPECT_EQ(run(11, {0, 50, 0}, {1, 0, 0}, {0, 1, 0}).angles[0], 0.0);
  EXPECT_NEAR(run(11, {0, 0, 50}, {1, 0, 0}, {0, 0, 1}).angles[0], -kPi / 2, 1e-14);
  const Vec3 d = testing::unit({0.2, 1, 0.1});
  EXPECT_EQ(run(11, {0, 50, 0}, d, {0, 1, 0}, 0, 0, 10, 0.1).angles[2], 0.0);
  const Out limited = run(15, {0, 50, 0}, d, {0, 1, 0}, 0, 0, 10, 0.1);
  EXPECT_EQ(std::fabs(limited.angles[2]), 0.1);
}

TEST_F(KinematicsCylindricalWinder, RollGuardTestsTheComponentItDividesBy) {
  // Fibre along the axis, normal radial: the band lies flat, roll 0. A binormal
  // with an exactly zero x must not jump to 90 degrees.
  const Out flat = run(11, {0, 50, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_NEAR(flat.angles[1], 0.0, 1e-15);
  const Out near_flat = run(11, {0, 50, 0}, testing::unit({1, 1e-12, 0}), {0, 1, 0});
  EXPECT_NEAR(near_flat.angles[1], flat.angles[1], 1e-9);
}

TEST_F(KinematicsCylindricalWinder, YawArmThatCannotReachIsReported) {
  const Vec3 d = testing::unit({0.5, 1, 0});
  Out o;
  o.positions = {1, 2, 3};
  payout_eye_transform(session, {0, 50, 0}, d, {0, 1, 0}, 0, 45, 20, 3, 15, o.positions, o.angles,
                       o.status);
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.positions, (Vec3{1, 2, 3}));
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
}

// A direction too large to turn, (0, 1.7e308, 1.7e308), gives an eye, roll
// or yaw that is not a number from finite input: each transform refuses it by
// name and leaves its outputs as they were.
TEST_F(KinematicsCylindricalWinder, AHugeDirectionIsRefusedByName) {
  const Vec3 huge{0, 1.7e308, 1.7e308};
  const Vec3 eye{10, 50, 20};
  const Vec3 normal{0, 1, 0};
  for (const int type : {2, 11, 15}) {
    SCOPED_TRACE(type);
    host.dialog_host.boxes.clear();
    Out o;
    o.positions = {1, 2, 3};
    o.angles = {4, 5, 6};
    double free_length = 7;
    if (type == 2) {
      payout_eye_angles(session, eye, huge, 80, -100, 100, o.positions, o.angles, free_length,
                        o.status);
    } else {
      payout_eye_transform(session, eye, huge, normal, 0, 0, 0, 3, type, o.positions, o.angles,
                           o.status);
    }
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.positions, (Vec3{1, 2, 3}));
    EXPECT_EQ(o.angles, (Vec3{4, 5, 6}));
    EXPECT_EQ(free_length, 7);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes.front().text,
              std::string(type == 2 ? "payout_eye_angles" : "payout_eye_transform") +
                  ": payout point is not a number, aborted");
  }
  // The same transforms place an ordinary point.
  Out o;
  double free_length = 0;
  payout_eye_angles(session, eye, testing::unit({1, 1, 1}), 80, -100, 100, o.positions, o.angles,
                    free_length, o.status);
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(std::isfinite(free_length) && free_length > 0);
  // On the control plane z = 80 of the turned mandrel.
  EXPECT_NEAR(o.positions[2], 80, 1e-9);
}

TEST_F(KinematicsCylindricalWinder, AxisValuesGiveBackTheEye) {
  const double xc = -20, rc = 10, arm = 15;
  for (const int type : {11, 15}) {
    for (const auto& pt : testing::payout_point_table()) {
      const Out o = run(type, pt.eye, pt.direction, pt.normal, xc, rc, arm, 1.2);
      ASSERT_EQ(o.status, 0);
      // The machine: an arm of length L swung by the arm angle about the centre,
      // less the angle the yaw arm takes at the centre (law of sines).
      const double length = on_output_grid(o.positions[1]);
      const double yaw = on_output_grid(o.angles[2] * kDeg) / kDeg;
      double swing = on_output_grid(o.positions[0]) / kDeg;
      if (type == 15) swing += std::asin(arm * std::sin(yaw) / length);
      const Vec3 in_plane{xc - length * std::sin(swing), rc + length * std::cos(swing), 0};
      const Vec3 back = turn_x(in_plane, -on_output_grid(o.angles[0] * kDeg) / kDeg);
      const double reach = std::hypot(pt.eye[1], pt.eye[2]);
      EXPECT_LT(distance(back, pt.eye), 1e-4 * (2 + (reach + length) / kDeg)) << type;
      EXPECT_LE(std::fabs(o.angles[2]), 1.2);
      if (type == 11) {
        EXPECT_EQ(o.angles[2], 0.0);
      }
    }
  }
}

TEST(KinematicsHeadRotation, ModesTurnAboutTheirAxes) {
  const Vec3 g{0.3, 0.4, 0.5};
  const Vec3 h{0.1, 0.05, -0.1};
  Vec3 p{7, 3, 4};
  head_rotation(p, g, 12, h, "A+");
  EXPECT_NEAR(distance(p, turn_x({7, 3, 4}, 0.4)), 0, 1e-12);
  p = {7, 3, 4};
  head_rotation(p, g, 12, h, "A-");
  EXPECT_NEAR(distance(p, turn_x({7, 3, 4}, -0.4)), 0, 1e-12);
  p = {7, 3, 4};
  head_rotation(p, g, 12, h, "bc");
  EXPECT_EQ(p, (Vec3{7, 3, 4}));
  // "BC" turns about a point on the axis through x = -d, which stays where it is.
  p = {-12, 0, 0};
  head_rotation(p, g, 12, h, "BC");
  EXPECT_LT(distance(p, {-12, 0, 0}), 1e-12);
  p = {1, 0, 0};
  head_rotation(p, g, 0, h, "BC");
  const double b = 0.45, c = 0.4;
  EXPECT_LT(distance(p, {std::cos(b) * std::cos(c), std::sin(c), -std::sin(b) * std::cos(c)}),
            1e-12);
}

TEST(KinematicsHeadAngles, WorkedExamples) {
  EXPECT_EQ(solve_head_angles({0.0005, 0.7, 0}), (Vec3{0.0005, 0.7, 0}));
  const Vec3 positive = solve_head_angles({0.3, 0.5, 0});
  EXPECT_NEAR(positive[1], 0.481015844676944, 1e-14);
  EXPECT_NEAR(positive[2], 0.14215826271517537, 1e-14);
  const Vec3 negative = solve_head_angles({-0.4, 0.6, 0});
  EXPECT_EQ(negative[0], -0.4);
  EXPECT_NEAR(negative[1], 0.5622810390530827, 1e-14);
  EXPECT_NEAR(negative[2], -0.22169364792024096, 1e-14);
}

TEST(KinematicsSmallMoves, FilterHoldsSmallAxes) {
  AxisValues inc{0.001, 0.0005, 1, -0.0009, 0, 2};
  AxisValues values{10, 20, 30, 40, 50, 60};
  const AxisValues last{9, 19, 29, 39, 49, 59};
  const AxisValues limits{0.001, 0.001, 0.001, 0.001, 0.001, 0.001};
  EXPECT_EQ(split_axis_increments(inc, values, last, limits), 3);
  EXPECT_EQ(inc, (AxisValues{0.001, 0, 1, 0, 0, 2}));  // equal to the limit is kept
  EXPECT_EQ(values, (AxisValues{10, 19, 30, 39, 49, 60}));

  AxisValues all_small{1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};
  EXPECT_EQ(split_axis_increments(all_small, values, last, limits), 0);
  EXPECT_EQ(values, last);
  AxisValues untouched{0, 1e-9, 0, 0, 0, 0};
  EXPECT_EQ(split_axis_increments(untouched, values, last, AxisValues{}), 6);
  EXPECT_EQ(untouched, (AxisValues{0, 1e-9, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

TEST(KinematicsHeadCorrections, KukaModesChooseRotationAndSolve) {
  const Vec3 p0{100, 20, 30};
  const Vec3 g{0.3, 0.5, 0.2};
  const Vec3 h{0.01, 0.02, 0.03};
  struct Case {
    int mode;
    const char* rotation;
    bool solve;
  };
  const Case cases[] = {{0, "", false},   {1, "BC", true}, {2, "BC", false}, {3, "A+", false},
                        {4, "A-", false}, {5, "", true},   {6, "", false},   {-1, "", false}};
  for (const Case& c : cases) {
    Vec3 p = p0, a = g;
    apply_head_corrections(c.mode, p, a, 40, h);
    Vec3 expected_p = p0;
    head_rotation(expected_p, g, 40, h, c.rotation);
    EXPECT_EQ(p, expected_p) << c.mode;
    const Vec3 expected_a = c.solve ? solve_head_angles({0.31, 0.52, 0.23}) : g;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], expected_a[i], 1e-15) << c.mode;
  }
}

}  // namespace
}  // namespace wyndra
