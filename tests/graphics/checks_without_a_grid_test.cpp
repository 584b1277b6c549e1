#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gl/display_list_registry.h"
#include "graphics/tools3d/tools3d.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;

// The cylinder read first with its grid, then again with no elements per
// revolution and the count prompt cancelled: the payout is viewed on the
// profile alone, and the checks of the options dialog have no mandrel
// elements or nodes to test.
class ChecksWithoutAGridTest : public Tools3dFixture {
 protected:
  ChecksWithoutAGridTest() {
    read_cylinder_mandrel();
    session.mandrel.NOELEM = 0;
    host.dialog_host.queue([this](platform::Dialog& d) {
      prompts.push_back(d.at(1037).caption);
      d.user_click(platform::id_cancel);
    });
    int ask = 0;
    int status = 0;
    read_mnd(session, 0, ask, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(prompts, std::vector<std::string>{"Number of elements per/rev"});
    load_payout(8);
    session.program.view_2d.shown_winding = 4;
    advanced_graphics_build(session, 4);
    // A head model: without one the clash check does nothing at all.
    session.graphics.gl3d.head.cylinders = {
        {.radius = 5, .end1 = {0, 0, 0}, .end2 = {0, 0, -200}, .turn_group = 0}};
    session.graphics.gl3d.head.scale = 1;
  }
  // The lines written since the check began.
  std::vector<std::string> lines_from(std::size_t first) const {
    const std::vector<std::string> all = host.text.lines();
    return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
  }
  std::vector<std::string> prompts;
};

TEST_F(ChecksWithoutAGridTest, HeadClashSaysThereAreNoNodesAndReportsNoAllClear) {
  ASSERT_TRUE(gl_window_open(session));
  ASSERT_EQ(session.mandrel.IPTOT, 0);
  answer_question(true);
  const std::size_t first = host.text.lines().size();
  options().user_menu(options_id::head_clash);
  EXPECT_EQ(lines_from(first),
            std::vector<std::string>{"The mandrel has no nodes to check for head clash"});
  EXPECT_TRUE(tools().clash_zones.empty());
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(ChecksWithoutAGridTest, SelfIntersectionSaysThereAreNoElementsAndSelectsNothing) {
  ASSERT_TRUE(gl_window_open(session));
  ASSERT_EQ(session.mandrel.element_count, 0);
  // Points an earlier run selected are not crossings of this mandrel.
  tools().selected_points[0] = SelectedPoint{.point = 3};
  tools().selected_point_count = 1;
  answer_question(true);
  const std::size_t first = host.text.lines().size();
  options().user_menu(options_id::self_intersection);
  const std::vector<std::string> lines = lines_from(first);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "The mandrel has no elements to check for self intersections");
  for (const std::string& line : lines) {
    EXPECT_NE(line, "No Self Intersections found");
    EXPECT_NE(line, "Self Intersections found");
  }
  EXPECT_EQ(tools().selected_point_count, 0);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
