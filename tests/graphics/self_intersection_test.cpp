/*
 * Drives the self-intersection check of the 3D tools with payout records and mandrel elements
 * whose crossings can be worked out beforehand. A test lays records into the session, prepares the
 * answers to the yes/no question and the exclusion prompt, runs the check, then reads the selected
 * points, the text lines and the drawn list. The records and answers must be in place before the
 * check is called. The last test uses random meshes instead and compares the selection with a
 * plain search over the elements.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/intersections.h"
#include "mandrel/point_database.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;

// A wall at x = 50 (one quadrilateral element) and payout records whose free
// fibre, 100 long along +x, meets the wall d from its fibre point.
class SelfIntersectionTest : public Tools3dFixture {
 protected:
  // Nodes are numbered from 1 while the element table starts at 0. The wall reaches 1e4 each way,
  // so even a record at y = 2490 still meets it.
  SelfIntersectionTest() {
    MandrelState& m = session.mandrel;
    m.mesh_mandrel = 1;
    const Vec3 corners[] = {{50, -1e4, -1e4}, {50, 1e4, -1e4}, {50, 1e4, 1e4}, {50, -1e4, 1e4}};
    for (int n = 1; n <= 4; ++n) add_mesh_node(session, n, corners[n - 1], 0);
    m.IPTOT = 4;
    m.element_nodes[0] = {1, 2, 3, 4};
    m.element_count = 1;
    advanced_graphics_build(session, 0);
  }
  // Record k, counted from 1, takes slot 2k - 1 for its fibre point and slot 2k for its payout
  // point; slot 0 stays unused. A distance of 30 gives x = 20 and x = 120, so the fibre meets x =
  // 50 after 30 of its 100. Records lie 10 apart in y.
  void payout(const std::vector<double>& distances) {
    for (std::size_t i = 0; i < distances.size(); ++i) {
      const double y = 10.0 * static_cast<double>(i);
      session.payout.path_xyz[2 * i + 1] = {50 - distances[i], y, 0};
      session.payout.path_xyz[2 * i + 2] = {150 - distances[i], y, 0};
    }
    // The one circuit spans slots 1 to 2n, so six records end at slot 12.
    session.payout.circuit_table[1] = {1, static_cast<int>(2 * distances.size())};
    session.payout.path_count = 1;
  }
  // The exclusion is typed in percent. With a free length of 100, "20" leaves out crossings up to
  // 20 from the fibre point.
  void run(const std::string& exclusion = "20") {
    answer_question(true);
    answer_value(exclusion);
    self_intersection_check(session);
  }
  std::vector<int> selected() {
    std::vector<int> points;
    // Reads no further than the count, so entries past it cannot slip into the comparison.
    for (int i = 0; i < tools().selected_point_count; ++i)
      points.push_back(tools().selected_points[static_cast<std::size_t>(i)].point);
    return points;
  }
};

TEST_F(SelfIntersectionTest, CrossingsBeyondTheExcludedPartUpToThePayoutPointCount) {
  // Both limits are probed: 15 and 20 are excluded, as a crossing exactly at 20 does not count,
  // while 100 falls on the payout point and does. 101 lies beyond it.
  payout({15, 20, 30, 100, 101, 50});
  run();
  EXPECT_EQ(selected(), (std::vector<int>{3, 4, 6}));
  EXPECT_EQ(text_lines_equal_to("Self Intersections found"), 1);
  EXPECT_EQ(text_lines_equal_to("3 points"), 1);
  const DisplayListEntry& list = entry("Payout Intersections");
  EXPECT_EQ(list.shown, 1);
  EXPECT_EQ(list.colour, (GlColour{0, 0, 1}));
  // A sphere and a line per crossing, at its payout point.
  const auto blue = [](const std::array<int, 3>& c) { return c[2] > 60 && c[2] > 2 * c[0]; };
  // Record 3 has its payout point at x = 150 - 30 = 120, y = 20.
  EXPECT_TRUE(list_shows_near("Payout Intersections", {75, 25, 0}, 100, {120, 20, 0}, blue));
  // Record 1, excluded at 15, would have been marked at x = 135, y = 0.
  EXPECT_FALSE(list_shows_near("Payout Intersections", {75, 25, 0}, 100, {135, 0, 0}, blue));
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(SelfIntersectionTest, TheExclusionIsAPercentOfTheFreeLengthAndIsRemembered) {
  payout({15, 30});
  // At 10 percent the crossing at 15 counts, which the starting 20 percent would have left out.
  run("10");
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(testing::read_double(shown_values.front()), 20);  // the starting value, in percent
  // Shown and typed as a percent but stored as a fraction.
  EXPECT_DOUBLE_EQ(tools().intersection_exclusion, 0.1);
  // A cancelled prompt keeps the value; the check still runs.
  answer_question(true);
  cancel_value();
  // 5 lies within the kept 10 percent and 30 outside it, so only record 2 remains.
  payout({5, 30});
  self_intersection_check(session);
  EXPECT_EQ(selected(), (std::vector<int>{2}));
  EXPECT_DOUBLE_EQ(testing::read_double(shown_values.back()), 10);
}

TEST_F(SelfIntersectionTest, AnExclusionOutsideNoughtToAHundredPercentIsRefused) {
  for (const char* typed : {"-5", "100.5", "1e300"}) {
    SCOPED_TRACE(typed);
    payout({30});
    // Lines from earlier rounds stay in the text window, so the growth is compared rather than the
    // total.
    const int before = text_lines_starting("Mandrel intersections exclusion length %");
    run(typed);
    EXPECT_EQ(text_lines_starting("Mandrel intersections exclusion length %"), before + 1);
    EXPECT_DOUBLE_EQ(tools().intersection_exclusion, 0.2);
  }
}

TEST_F(SelfIntersectionTest, TheTableHoldsTheFirst200OfMoreCrossings) {
  // All 250 records cross halfway along their free fibre.
  payout(std::vector<double>(250, 50));
  run();
  EXPECT_EQ(tools().selected_point_count, 200);
  // Index 199 holds record 200: the table fills in record order and records count from 1.
  EXPECT_EQ(tools().selected_points[199].point, 200);
  EXPECT_EQ(text_lines_equal_to("250 points"), 1);
  // All 250 are drawn, the last one too.
  const auto blue = [](const std::array<int, 3>& c) { return c[2] > 60 && c[2] > 2 * c[0]; };
  // Record 250 lies at y = 10 * 249 = 2490, with its payout point at x = 150 - 50 = 100.
  EXPECT_TRUE(list_shows_near("Payout Intersections", {100, 2490, 0}, 100, {100, 2490, 0}, blue));
}

// Each crossing calls the 3D window's one marker sphere, compiled once for
// the window, instead of compiling a sphere of its own: emptying that sphere
// takes the crossings' spheres out of the frame and leaves their lines.
TEST_F(SelfIntersectionTest, EveryCrossingCallsTheWindowsOneMarkerSphere) {
  payout(std::vector<double>(250, 50));
  run();
  ASSERT_EQ(text_lines_equal_to("250 points"), 1);
  const auto blue = [](const std::array<int, 3>& c) { return c[2] > 60 && c[2] > 2 * c[0]; };
  const auto blue_pixels = [&] {
    // Called for the frame it draws, not for its result; y = 1245 is the middle of the records'
    // span from 0 to 2490.
    list_shows_near("Payout Intersections", {100, 1245, 0}, 1300, {100, 0, 0}, blue);
    const platform::Size size = host.gl.size();
    int n = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) n += blue(pixel(x, y)) ? 1 : 0;
    return n;
  };
  const int with_spheres = blue_pixels();
  const unsigned shared = session.graphics.gl3d.window.marker_shape_list;
  ASSERT_NE(shared, 0u) << "the window holds no marker sphere";
  // GL calls act on the current context, so the window's must be current before its list is
  // replaced.
  ASSERT_TRUE(host.gl.make_current());
  // Compiling under an existing name replaces that list's content. A list that calls it by name
  // then draws nothing there, whereas a sphere compiled into the crossings' own list would remain.
  glNewList(shared, GL_COMPILE);
  glEndList();
  const int lines_only = blue_pixels();
  // Guards the difference below: a frame that had gone blank would also show a large loss of blue.
  EXPECT_GT(lines_only, 0);
  // A pixel at least for each of the 250 spheres gone.
  EXPECT_GT(with_spheres - lines_only, 250) << "the crossings' spheres do not call the shared one";
}

TEST_F(SelfIntersectionTest, ARunWithoutCrossingsClearsTheEarlierSelection) {
  payout({30, 40});
  run();
  ASSERT_EQ(selected(), (std::vector<int>{1, 2}));
  // 10 falls in the excluded 20 and 120 lies past the payout point, so neither counts.
  payout({10, 120});
  run();
  EXPECT_EQ(text_lines_equal_to("No Self Intersections found"), 1);
  EXPECT_EQ(selected(), (std::vector<int>{}));
  // No to the question: nothing is tested.
  const std::size_t lines = host.text.lines().size();
  answer_question(false);
  self_intersection_check(session);
  EXPECT_EQ(host.text.lines().size(), lines);
}

TEST_F(SelfIntersectionTest, ElementsOfTwoNodesAndCoincidentPointsAreSkipped) {
  // A zero marks an unused corner.
  session.mandrel.element_nodes[0] = {1, 2, 0, 0};
  payout({50});
  run();
  EXPECT_EQ(text_lines_equal_to("No Self Intersections found"), 1);
  session.mandrel.element_nodes[0] = {1, 2, 3, 0};  // a triangle still crosses
  payout({50, 50});
  // Record 1 now has a free length of zero and so no direction. This has to follow payout(), which
  // writes both slots.
  session.payout.path_xyz[2] = session.payout.path_xyz[1];
  run();
  // Record 2 at y = 10, z = 0 lies inside the triangle, which covers the half of the wall where z
  // is at most y.
  EXPECT_EQ(selected(), (std::vector<int>{2}));
}

// The check finds the crossings that testing every element finds, on random
// meshes of triangles and quadrilaterals and random free fibres.
TEST_F(SelfIntersectionTest, FindsWhatTestingEveryElementFinds) {
  // A fixed seed repeats the same meshes and fibres on each run, so a failing round can be
  // reproduced.
  std::mt19937 random(46);
  std::uniform_real_distribution<double> coordinate(0, 100);
  MandrelState& m = session.mandrel;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const int nodes = 400;
    for (int n = 1; n <= nodes; ++n)
      add_mesh_node(session, n, {coordinate(random), coordinate(random), coordinate(random)}, 0);
    m.IPTOT = nodes;
    std::uniform_int_distribution<int> node(1, nodes);
    m.element_count = 150 + 50 * round;
    for (int e = 0; e < m.element_count; ++e) {
      // Small elements, most of them quadrilaterals: corners near a first one.
      const int a = node(random);
      Vec3 pa{};
      double value = 0;
      dNODPT(session, a, pa, value);
      std::array<int, 4> corners{a, 0, 0, 0};
      // Every fourth element is a triangle and keeps 0 as its fourth corner.
      const int count = e % 4 == 0 ? 3 : 4;
      for (int c = 1; c < count; ++c) {
        // Gives each further corner a number of its own above the first 400: element 0 uses 401 to
        // 403, element 1 starts at 405. The offsets from the first corner are at most 100 / 8 =
        // 12.5 per axis.
        const int n = nodes + e * 4 + c;
        add_mesh_node(session, n,
                      {pa[0] + coordinate(random) / 8, pa[1] + coordinate(random) / 8,
                       pa[2] + coordinate(random) / 8},
                      0);
        corners[static_cast<std::size_t>(c)] = n;
      }
      m.element_nodes[static_cast<std::size_t>(e)] = corners;
    }
    // Kept below the 200 entries the selection table holds, so a full set of crossings would still
    // fit.
    const int records = 180;
    for (int k = 1; k <= records; ++k) {
      session.payout.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {
          coordinate(random), coordinate(random), coordinate(random)};
      session.payout.path_xyz[static_cast<std::size_t>(2 * k)] = {
          coordinate(random), coordinate(random), coordinate(random)};
    }
    session.payout.circuit_table[1] = {1, 2 * records};
    session.payout.path_count = 1;

    std::vector<int> expected;
    for (int k = 1; k <= records; ++k) {
      const Vec3 F = session.payout.path_xyz[static_cast<std::size_t>(2 * k - 1)];
      const Vec3 P = session.payout.path_xyz[static_cast<std::size_t>(2 * k)];
      const Vec3 d{P[0] - F[0], P[1] - F[1], P[2] - F[2]};
      const double C = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const Vec3 u{d[0] / C, d[1] / C, d[2] / C};
      bool crossed = false;
      // Stops at the first crossing, since a record is selected once however many elements it
      // meets.
      for (int e = 0; e < m.element_count && !crossed; ++e) {
        std::vector<Vec3> c;
        for (const int n : m.element_nodes[static_cast<std::size_t>(e)]) {
          if (n == 0) continue;
          Vec3 p{};
          double value = 0;
          dNODPT(session, n, p, value);
          c.push_back(p);
        }
        // The random quadrilaterals are not flat, so the choice of diagonal changes the surface.
        // Both triangles share the one from corner 1 to corner 3.
        const std::vector<std::array<Vec3, 3>> triangles =
            c.size() == 3
                ? std::vector<std::array<Vec3, 3>>{{c[2], c[1], c[0]}}
                : std::vector<std::array<Vec3, 3>>{{c[3], c[2], c[1]}, {c[3], c[1], c[0]}};
        for (const auto& t : triangles) {
          Vec3 hit{};
          if (ray_triangle_intersect(hit, F, u, t[0], t[1], t[2], 1) != kRayHit) continue;
          // Measured from the fibre point. With C = 80 a hit counts from just over 16 up to and
          // including 80, the same limits as run() with its default 20 percent.
          const double h =
              std::sqrt((hit[0] - F[0]) * (hit[0] - F[0]) + (hit[1] - F[1]) * (hit[1] - F[1]) +
                        (hit[2] - F[2]) * (hit[2] - F[2]));
          if (h > 0.2 * C && h <= C) crossed = true;
        }
      }
      if (crossed) expected.push_back(k);
    }
    // Without a crossing in the round, an empty selection would match and prove nothing.
    ASSERT_FALSE(expected.empty());
    run();
    EXPECT_EQ(selected(), expected);
  }
}

}  // namespace
}  // namespace wyndra
