/*
 * Checks how a point is put onto a patch of the mesh: the triangle test alone, the snap on a mesh
 * of two flat squares, and the marking of a node in the 2D view. The snap gives its results
 * through its arguments and its warnings as text lines on the host, so the test compares both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path/surface_pick.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

using testing::expect_near;
using testing::PathFixture;

class SurfacePickTest : public PathFixture {
 protected:
  // Two unit squares side by side in Z = 0, 10 wide: patch 1 from X 0 to 10,
  // patch 2 from X 10 to 20, sharing the edge of nodes 2 and 3.
  void make_two_squares() {
    // Patches name their nodes by number from 1, so nodes 2 and 3 at X 10 appear in both.
    make_mesh({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {20, 0, 0}, {20, 10, 0}},
               {{1, 2, 3, 4}, {2, 5, 6, 3}},
               {}});
  }
};

TEST(PointInTriangle, InsideAndOnTheBorderWithinTheTolerance) {
  const Vec3 a{0, 0, 0};
  const Vec3 b{10, 0, 0};
  const Vec3 c{0, 10, 0};
  struct Case {
    Vec3 p;
    int inside;
  } cases[] = {{{0, 0, 0}, 1},    {{10, 0, 0}, 1},    {{2, 2, 0}, 1},
               {{5, 5, 0}, 1},    {{5, 0, 0}, 1},     {{6, 6, 0}, 0},
               {{-0.1, 2, 0}, 0}, {{2, -1e-9, 0}, 1}, {{11, 0, 0}, 0}};
  for (const auto& c_ : cases)
    EXPECT_EQ(point_in_triangle(c_.p, a, b, c), c_.inside)
        << c_.p[0] << " " << c_.p[1] << " " << c_.p[2];
}

TEST_F(SurfacePickTest, APointSnapsOntoThePatchItsProjectionLiesIn) {
  make_two_squares();
  // A distance of 5 from the patch draws no warning and 6 does, but the point is snapped with
  // status 0 either way. Only a projection outside both patches fails.
  struct Case {
    Vec3 in;
    int status;
    int element;
    Vec3 out;
    const char* line;  // nullptr: none
  } cases[] = {
      {{5, 5, 3}, 0, 1, {5, 5, 0}, nullptr},
      {{15, 2, -5}, 0, 2, {15, 2, 0}, nullptr},
      {{5, 5, 6}, 0, 1, {5, 5, 0}, "(Point not close to mandrel surface"},
      // On the shared edge both patches hold it: the lower one wins.
      {{10, 5, 1}, 0, 1, {10, 5, 0}, nullptr},
      {{25, 5, 1}, -1, 0, {25, 5, 1}, "(Point not on mandrel surface"},
  };
  for (const auto& c : cases) {
    const std::size_t before = host.text.lines().size();
    // Values that no case expects, so a result left unset would show. A miss writes too: the point
    // as it came in and element 0.
    Vec3 out{-1, -1, -1};
    int element = -7;
    int status = 9;
    snap_to_patch_surface(session, out, element, c.in, status);
    EXPECT_EQ(status, c.status) << c.in[0];
    EXPECT_EQ(element, c.element) << c.in[0];
    expect_near(out, c.out, 1e-12);
    const auto all = host.text.lines();
    const std::vector<std::string> lines(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

TEST_F(SurfacePickTest, ANodeOutsideTheViewIsNotMarked) {
  make_two_squares();
  // Node 3 at 10, 10 is inside this view; node 5 at 20, 0 is past its limit of 12.
  session.program.view_2d.window = {0, 0, 12, 12};
  int status = 0;
  id_node_marker(session, session.path.marker_colour, 3, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(box_texts().empty());
  id_node_marker(session, session.path.marker_colour, 5, status);
  EXPECT_EQ(status, -3);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Node not in current view area"});
  EXPECT_EQ(host.sys.beeps.size(), 1u);
}

}  // namespace
}  // namespace wyndra
