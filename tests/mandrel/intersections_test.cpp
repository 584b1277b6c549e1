/*
 * Checks where a segment meets a cylinder and where a ray meets a triangle against points worked
 * out by hand. The cylinder tests go through cross(), which fixes the radius at 10 and presets the
 * outputs to values that no expected result has, so an output left unwritten shows up. The
 * triangle tests call the function directly on a right triangle in the plane z = 0 and check the
 * returned status, in places the plane point too.
 */
#include "mandrel/intersections.h"

#include <gtest/gtest.h>

namespace wyndra {
namespace {

void expect_near(const Vec3& actual, const Vec3& expected) {
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-9) << "component " << i;
}

struct Crossing {
  std::array<Vec3, 2> points{};
  int count = -1;
};

Crossing cross(const Vec3& p0, const Vec3& p1, int mode, const Vec3& a0 = {0, 0, 0},
               const Vec3& a1 = {10, 0, 0}) {
  Crossing c;
  c.points[0] = {9, 9, 9};
  segment_cylinder_intersect(c.points, c.count, p0, p1, a0, a1, 10.0, mode);
  return c;
}

TEST(SegmentCylinder, ASegmentAcrossTheCylinderCrossesItTwiceInRootOrder) {
  // Swapping the axis ends must not change the order. From y = -20 to 20 the wall is met at
  // parameters 0.25 and 0.75, and the larger one comes first, so y = 10 precedes y = -10.
  for (const auto& [a0, a1] : {std::pair<Vec3, Vec3>{{0, 0, 0}, {10, 0, 0}},
                               std::pair<Vec3, Vec3>{{10, 0, 0}, {0, 0, 0}}}) {
    const Crossing c = cross({5, -20, 0}, {5, 20, 0}, 0, a0, a1);
    ASSERT_EQ(c.count, 2);
    expect_near(c.points[0], {5, 10, 0});
    expect_near(c.points[1], {5, -10, 0});
  }
}

TEST(SegmentCylinder, OnlyTheClosedCylinderTakesTheEndPlaneCrossing) {
  // The line reaches radius 10 at (15, 10, 0), past the axis end at x = 10, so mode 0 finds
  // nothing. It passes x = 10 at y = 5, inside the radius, and mode 1 takes that point.
  EXPECT_EQ(cross({5, 0, 0}, {25, 20, 0}, 0).count, 0);
  const Crossing closed = cross({5, 0, 0}, {25, 20, 0}, 1);
  ASSERT_EQ(closed.count, 1);
  expect_near(closed.points[0], {10, 5, 0});
}

TEST(SegmentCylinder, DegenerateCasesGiveNoPoint) {
  const struct {
    const char* what;
    Vec3 p0, p1, a1;
    int mode;
  } cases[] = {
      {"parallel to the axis", {0, 5, 0}, {10, 5, 0}, {10, 0, 0}, 0},
      {"parallel, closed", {0, 5, 0}, {10, 5, 0}, {10, 0, 0}, 1},
      {"axis too short", {5, -20, 0}, {5, 20, 0}, {0.0005, 0, 0}, 0},
      {"tangent", {5, -20, 10}, {5, 20, 10}, {10, 0, 0}, 0},
      {"a point, not a segment", {5, 0, 20}, {5, 0, 20}, {10, 0, 0}, 1},
      {"unknown mode", {5, -20, 0}, {5, 20, 0}, {10, 0, 0}, 2},
      // Square to the axis and beyond its end: no end plane is ever crossed.
      {"square to the axis beyond the end", {15, -20, 0}, {15, 20, 0}, {10, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    const Crossing result = cross(c.p0, c.p1, c.mode, {0, 0, 0}, c.a1);
    EXPECT_EQ(result.count, 0) << c.what;
    // cross() put 9s here, so zeros show that the point was written although nothing was found.
    expect_near(result.points[0], {0, 0, 0});  // cleared
  }
}

const Vec3 kA{0, 0, 0}, kB{1, 0, 0}, kC{0, 1, 0};

TEST(RayTriangle, EveryOutcomeHasItsStatusAndPlanePoint) {
  // The triangle covers x, y >= 0 with x + y <= 1, borders included. (2, 2) is outside, yet its
  // plane point is still reported; the parallel ray has none and gets zeros in place of the preset
  // 5s.
  const struct {
    const char* what;
    Vec3 origin, direction;
    int status;
    Vec3 hit;
  } cases[] = {
      {"hit", {0.2, 0.2, 1}, {0, 0, -1}, kRayHit, {0.2, 0.2, 0}},
      {"plane behind", {0.2, 0.2, 1}, {0, 0, 1}, kRayBehind, {0.2, 0.2, 0}},
      {"outside", {2, 2, 1}, {0, 0, -1}, kRayOutside, {2, 2, 0}},
      {"parallel", {0.2, 0.2, 1}, {1, 0, 0}, kRayParallel, {0, 0, 0}},
      {"on an edge", {0.5, 0, 1}, {0, 0, -1}, kRayHit, {0.5, 0, 0}},
      {"at a vertex", {1, 0, 1}, {0, 0, -1}, kRayHit, {1, 0, 0}},
      {"short direction ahead", {0.2, 0.2, 1}, {0, 0, -0.1}, kRayHit, {0.2, 0.2, 0}},
  };
  for (const auto& c : cases) {
    Vec3 hit{5, 5, 5};
    EXPECT_EQ(ray_triangle_intersect(hit, c.origin, c.direction, kA, kB, kC, 1), c.status)
        << c.what;
    expect_near(hit, c.hit);
  }
}

TEST(RayTriangle, NoHitIsReportedBehindTheOrigin) {
  // A direction with no component above 0.5 once escaped the behind test.
  for (const Vec3& direction : {Vec3{0, 0, 0.1}, Vec3{0.3, 0.3, 0.4}, Vec3{0, 0, 5}}) {
    Vec3 hit{};
    EXPECT_EQ(ray_triangle_intersect(hit, {0.2, 0.2, 1}, direction, kA, kB, kC, 1), kRayBehind);
  }
}

TEST(RayTriangle, DegenerateTrianglesAreNeverHit) {
  Vec3 hit{};
  // A third corner equal to the first has its own status, apart from a repeated second corner or
  // three corners in a line.
  EXPECT_EQ(ray_triangle_intersect(hit, {0, 0, 1}, {0, 0, -1}, kA, kB, kA, 1), kRayShortSide);
  EXPECT_EQ(ray_triangle_intersect(hit, {0, 0, 1}, {0, 0, -1}, kA, kA, kC, 1), kRayDegenerate);
  EXPECT_EQ(ray_triangle_intersect(hit, {0, 0, 1}, {0, 0, -1}, kA, kB, {2, 0, 0}, 1),
            kRayDegenerate);
  // Unchecked, a triangle without area is still no hit.
  EXPECT_EQ(ray_triangle_intersect(hit, {0, 0, 1}, {0, 0, -1}, kA, kB, {2, 0, 0}, 0),
            kRayDegenerate);
  expect_near(hit, {0, 0, 0});
}

}  // namespace
}  // namespace wyndra
