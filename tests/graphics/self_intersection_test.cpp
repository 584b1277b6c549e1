#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/tools3d/tools3d.h"
#include "mandrel/point_database.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;

// A wall at x = 50 (one quadrilateral element) and payout records whose free
// fibre, 100 long along +x, meets the wall d from its fibre point.
class SelfIntersectionTest : public Tools3dFixture {
 protected:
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
  void payout(const std::vector<double>& distances) {
    for (std::size_t i = 0; i < distances.size(); ++i) {
      const double y = 10.0 * static_cast<double>(i);
      session.payout.path_xyz[2 * i + 1] = {50 - distances[i], y, 0};
      session.payout.path_xyz[2 * i + 2] = {150 - distances[i], y, 0};
    }
    session.payout.circuit_table[1] = {1, static_cast<int>(2 * distances.size())};
    session.payout.path_count = 1;
  }
  void run(const std::string& exclusion = "0.2") {
    answer_question(true);
    answer_value(exclusion);
    self_intersection_check(session);
  }
  std::vector<int> selected() {
    std::vector<int> points;
    for (int i = 0; i < tools().selected_point_count; ++i)
      points.push_back(tools().selected_points[static_cast<std::size_t>(i)].point);
    return points;
  }
};

TEST_F(SelfIntersectionTest, CrossingsBeyondTheExcludedPartUpToThePayoutPointCount) {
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
  EXPECT_TRUE(list_shows_near("Payout Intersections", {75, 25, 0}, 100, {120, 20, 0}, blue));
  EXPECT_FALSE(list_shows_near("Payout Intersections", {75, 25, 0}, 100, {135, 0, 0}, blue));
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(SelfIntersectionTest, TheExclusionIsAFractionOfTheFreeLengthAndIsRemembered) {
  payout({15, 30});
  run("0.1");
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(tools().intersection_exclusion, 0.1);
  // A cancelled prompt keeps the value; the check still runs.
  answer_question(true);
  cancel_value();
  payout({5, 30});
  self_intersection_check(session);
  EXPECT_EQ(selected(), (std::vector<int>{2}));
  EXPECT_DOUBLE_EQ(std::stod(shown_values.back()), 0.1);
}

TEST_F(SelfIntersectionTest, TheTableHoldsTheFirst200OfMoreCrossings) {
  payout(std::vector<double>(250, 50));
  run();
  EXPECT_EQ(tools().selected_point_count, 200);
  EXPECT_EQ(tools().selected_points[199].point, 200);
  EXPECT_EQ(text_lines_equal_to("250 points"), 1);
  // All 250 are drawn, the last one too.
  const auto blue = [](const std::array<int, 3>& c) { return c[2] > 60 && c[2] > 2 * c[0]; };
  EXPECT_TRUE(list_shows_near("Payout Intersections", {100, 2490, 0}, 100, {100, 2490, 0}, blue));
}

TEST_F(SelfIntersectionTest, ARunWithoutCrossingsKeepsTheEarlierTable) {
  payout({30, 40});
  run();
  ASSERT_EQ(selected(), (std::vector<int>{1, 2}));
  payout({10, 120});
  run();
  EXPECT_EQ(text_lines_equal_to("No Self Intersections found"), 1);
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  // No to the question: nothing is tested.
  const std::size_t lines = host.text.lines().size();
  answer_question(false);
  self_intersection_check(session);
  EXPECT_EQ(host.text.lines().size(), lines);
}

TEST_F(SelfIntersectionTest, ElementsOfTwoNodesAndCoincidentPointsAreSkipped) {
  session.mandrel.element_nodes[0] = {1, 2, 0, 0};
  payout({50});
  run();
  EXPECT_EQ(text_lines_equal_to("No Self Intersections found"), 1);
  session.mandrel.element_nodes[0] = {1, 2, 3, 0};  // a triangle still crosses
  payout({50, 50});
  session.payout.path_xyz[2] = session.payout.path_xyz[1];
  run();
  EXPECT_EQ(selected(), (std::vector<int>{2}));
}

}  // namespace
}  // namespace wyndra
