#include "designs/axisymmetric/sphere/surface_intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "../design_bench.h"
#include "base/file_save.h"
#include "base/vector_math.h"
#include "designs/axisymmetric/sphere/sphere_coverage.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

struct Hit {
  Vec3 fibre, direction, eye;
  double free_length = 0;
  SurfaceResult result{};
};

class SurfaceTest : public DesignBench {
 protected:
  // One call, its record read back from the file.
  Hit hit(const Vec3& p, const Vec3& t, int surface, int angle = kAngleOfPoint) {
    FileSave out(session);
    EXPECT_TRUE(out.open(path_of("rec.txt")));
    Hit h;
    int counter = 4;
    SURFAC(session, out, h.result, p, t, 150, 30, 40, counter, angle, surface);
    EXPECT_EQ(counter, 5);
    EXPECT_TRUE(out.commit());
    std::istringstream in(ScratchFolder::read(folder / "rec.txt"));
    std::string line1, line2, more;
    std::getline(in, line1);
    std::getline(in, line2);
    EXPECT_FALSE(std::getline(in, more));
    EXPECT_EQ(line1.size(), 3u * 13 + 3 * 11);
    std::istringstream a(line1), b(line2);
    a >> h.fibre[0] >> h.fibre[1] >> h.fibre[2] >> h.direction[0] >> h.direction[1] >>
        h.direction[2];
    double running = -1;
    b >> h.eye[0] >> h.eye[1] >> h.eye[2] >> h.free_length >> running;
    EXPECT_EQ(running, 0.0);
    return h;
  }
};

TEST_F(SurfaceTest, TheFibreLineMeetsTheClearanceSurfaceAhead) {
  struct Case {
    const char* what;
    Vec3 p, t;
    int surface;
    Vec3 eye;
  };
  const double s = std::sqrt(150.0 * 150 - 100 * 100);
  const Vec3 oblique = vec::unit({-1, 0, 0.2});
  const Vec3 oblique_plus = vec::unit({1, 0, 0.2});
  const Case cases[] = {
      {"along a meridian from the equator", {0, 0, 100}, {1, 0, 0}, kSurfaceSphere, {s, 0, 100}},
      {"backwards along it", {0, 0, 100}, {-1, 0, 0}, kSurfaceTwoShafts, {-s, 0, 100}},
      {"round the cylinder", {0, 100, 0}, {0, 0, 1}, kSurfaceCylinder, {0, 100, s}},
      // Near the poles the shafts' cylinders take over.
      {"into the X- shaft",
       {-99.5, 0, 9.987},
       oblique,
       kSurfaceTwoShafts,
       vec::add({-99.5, 0, 9.987}, vec::scale(oblique, (30 - 9.987) / oblique[2]))},
      {"into the X+ shaft",
       {99.5, 0, 9.987},
       oblique_plus,
       kSurfaceTwoShafts,
       vec::add({99.5, 0, 9.987}, vec::scale(oblique_plus, (40 - 9.987) / oblique_plus[2]))},
      {"X+ shaft of option 4 takes r1",
       {99.5, 0, 9.987},
       oblique_plus,
       kSurfaceBothShafts,
       vec::add({99.5, 0, 9.987}, vec::scale(oblique_plus, (30 - 9.987) / oblique_plus[2]))},
      {"X+ has no shaft in option 3",
       {99.5, 0, 9.987},
       oblique_plus,
       kSurfaceMinusShaft,
       vec::add({99.5, 0, 9.987},
                vec::scale(oblique_plus,
                           [] {
                             const Vec3 p{99.5, 0, 9.987};
                             const Vec3 t = vec::unit({1, 0, 0.2});
                             const double b = 2 * vec::dot(p, t);
                             return (std::sqrt(b * b - 4 * (vec::dot(p, p) - 150.0 * 150)) - b) / 2;
                           }()))},
      // A line that misses the cylinder stays at the fibre point.
      {"missing the cylinder", {0, 200, 0}, {0, 0, 1}, kSurfaceCylinder, {0, 200, 0}},
      {"along the cylinder's axis", {0, 0, 100}, {1, 0, 0}, kSurfaceCylinder, {0, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Hit h = hit(c.p, c.t, c.surface);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(h.eye[i], c.eye[i], 1e-3 * std::max(1.0, std::fabs(c.eye[i])));
      EXPECT_NEAR(h.fibre[i], c.p[i], 1e-3 * std::max(1.0, std::fabs(c.p[i])));
      EXPECT_NEAR(h.direction[i], c.t[i], 1e-7);
    }
    EXPECT_NEAR(h.free_length, vec::distance(c.p, c.eye), 1e-4 * std::max(1.0, h.free_length));
  }
}

TEST_F(SurfaceTest, ThePayoutPointIsTurnedIntoItsOwnFrame) {
  struct Case {
    Vec3 p, t;
    int angle;
    double rotation;
  };
  const Case cases[] = {
      // The eye at rotation atan2(z, y) lands in the plane z = 0.
      {{0, 60, 80}, {1, 0, 0}, kAngleOfPoint, std::atan2(80.0, 60.0)},
      {{0, 60, 80}, {1, 0, 0}, kAngleOfPointLess90, std::atan2(80.0, 60.0) - M_PI / 2},
      {{0, 60, 80}, {1, 0, 0}, kAngleOfPointPlus90, std::atan2(80.0, 60.0) + M_PI / 2},
      // On the Z axis: a quarter turn by the sign of z; on the X axis +pi/2.
      {{0, 0, -100}, {1, 0, 0}, kAngleOfPoint, -M_PI / 2},
      {{-50, 0, 0}, {1, 0, 0}, kAngleOfPoint, M_PI / 2},
      // From the direction instead.
      {{0, 0, 100}, {0, 0.6, 0.8}, kAngleOfDirection, -M_PI / 2 - std::atan2(0.8, 0.6)},
  };
  for (const Case& c : cases) {
    const Hit h = hit(c.p, c.t, kSurfaceSphere, c.angle);
    EXPECT_NEAR(h.result[3], c.rotation, 1e-12);
    // The turned point keeps its distance from the axis.
    EXPECT_NEAR(std::hypot(h.result[1], h.result[2]), std::hypot(h.eye[1], h.eye[2]), 0.01);
    if (c.angle == kAngleOfPoint) {
      EXPECT_NEAR(h.result[2], 0, 1e-9);
      EXPECT_GE(h.result[1], 0);
    }
  }
}

// A fibre point far from the axis and just inside the clearance cylinder,
// the fibre leaving radially outwards nearly along the axis: the eye lies
// (R - |P|) / (radial part of t) along it, to the last digit of its X.
TEST_F(SurfaceTest, AnEyeJustInsideTheCylinderKeepsItsDigits) {
  struct Case {
    Vec3 p, t;
    double inside, radial;  // R - |P| and t's radial part
  };
  const double radius = 2048;
  const Case cases[] = {
      {{0, 2047.5, 0}, {std::sqrt(1 - 0.008 * 0.008), 0.008, 0}, 0.5, 0.008},
      {{10, 0, -2047.25}, {-std::sqrt(1 - 0.006 * 0.006), 0, -0.006}, 0.75, 0.006},
  };
  for (const Case& c : cases) {
    FileSave out(session);
    ASSERT_TRUE(out.open(path_of("near.txt")));
    SurfaceResult result{};
    int counter = 0;
    SURFAC(session, out, result, c.p, c.t, radius, 30, 40, counter, kAngleOfPoint,
           kSurfaceCylinder);
    const long double x = c.p[0] + static_cast<long double>(c.inside) / c.radial * c.t[0];
    EXPECT_LE(std::fabs(result[0] - x), 2 * std::numeric_limits<double>::epsilon() * std::fabs(x))
        << c.p[1] << " " << c.p[2] << ": " << result[0];
  }
}

TEST(SphereCoverage, BandsOverALatitudeCircle) {
  // A band round the equator covers it wholly, at the band's own angle.
  LatitudeCover inside = latitude_coverage(0, 1.5, 0.1, 3);
  EXPECT_EQ(inside.coverage, 3);
  EXPECT_NEAR(inside.angle, 1.5 * 57.2957795130823, 1e-9);
  // Far from it, nothing.
  LatitudeCover outside = latitude_coverage(1.2, 1.5, 0.1, 3);
  EXPECT_EQ(outside.coverage, 0);
  EXPECT_EQ(outside.angle, 0);
  // A steep band crosses the equator: both edges, a coverage between 0 and nb.
  LatitudeCover crossing = latitude_coverage(0, 0.3, 0.05, 5);
  EXPECT_GT(crossing.coverage, 0);
  EXPECT_LT(crossing.coverage, 5);
  // Short of the latitude where the band's centre turns, the fibre's angle
  // is Clairaut's; beyond it only the band's edge passes, across the circle.
  const double turn = M_PI / 2 - 0.3;
  LatitudeCover before = latitude_coverage(turn - 0.01, 0.3, 0.05, 5);
  EXPECT_NEAR(before.angle, std::asin(std::sin(0.3) / std::cos(turn - 0.01)) * 180 / M_PI, 1e-9);
  LatitudeCover edge = latitude_coverage(turn + 0.01, 0.3, 0.05, 5);
  EXPECT_EQ(edge.angle, 90);
  EXPECT_GT(edge.coverage, 0);
  EXPECT_EQ(latitude_coverage(turn + 0.06, 0.3, 0.05, 5).coverage, 0);
  EXPECT_NEAR(table_latitude(1), -M_PI / 2, 1e-12);
  EXPECT_NEAR(table_latitude(721), M_PI / 2, 1e-12);
}

}  // namespace
}  // namespace wyndra
