#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "path/path_tool_support.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

using testing::PathFixture;

class PathToolSupportTest : public PathFixture {
 protected:
  // A square in the plane z = 0 and a triangle beside it; nodes 5 and 6
  // stand on the Y axis for the section axis of property 1.
  void make_plate() {
    make_mesh({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {0, 1, 0}, {20, 0, 0}},
               {{1, 2, 3, 4}, {2, 7, 3, 0}},
               {0, 2}});
  }
  // Circuit 1 ending in the points given.
  void set_points(const std::vector<Vec3>& points, const std::vector<int>& elements) {
    PayoutState& path = session.payout;
    path.path_count = 1;
    path.circuit_table[1] = {1, static_cast<int>(points.size())};
    for (std::size_t i = 0; i < points.size(); ++i) {
      path.path_xyz[i + 1] = points[i];
      path.path_element[i + 1] = elements[i];
    }
  }
};

TEST_F(PathToolSupportTest, StopValueIsReadOnlyWithAStopCondition) {
  platform::Dialog dialog(137, "Set Friction");
  dialog.add({.id = 1393, .kind = platform::ControlKind::edit});
  struct Case {
    int mode;
    const char* typed;
    double value;
    const char* edit_after;
  } cases[] = {
      {1, "-25", 25, "-25"}, {1, "fast", 25, " "},      {1, "", 25, ""},
      {0, "40", 25, "40"},   {2, "1.5e1", 15, "1.5e1"},
  };
  for (const auto& c : cases) {
    dialog.set_text(1393, c.typed);
    read_stop_value(session, dialog, c.mode);
    EXPECT_EQ(session.path.friction.stop_value, c.value) << c.typed;
    EXPECT_EQ(dialog.text(1393), c.edit_after) << c.typed;
  }
}

TEST_F(PathToolSupportTest, StatusLineNamesThePointItsAngleAndThePathType) {
  read_cylinder(60);
  std::vector<Vec3> points(57, Vec3{10, 0, 50});
  points.back() = {50, 0, 50};
  set_points(points, std::vector<int>(57, 61));
  const double a = 100 * M_PI / 180;
  session.path.step.path_direction = {std::cos(a), std::sin(a), 0};
  session.path.friction = {.path_type = kGeodesicPath};
  show_path_point_status(session);
  session.path.friction = {.path_type = kFrictionRightPath, .friction_percent = -20};
  show_path_point_status(session);
  EXPECT_EQ(lines_equal_to("N57 Alpha 100.0(80.0) X 50.0 Rad 50.0 Geodesic"), 1);
  EXPECT_EQ(lines_equal_to("N57 Alpha 100.0(80.0) X 50.0 Rad 50.0 Fric RH20.0"), 1);

  // A mesh mandrel gives the point; an empty circuit gives nothing.
  make_plate();
  set_points({{1, 2, 0}, {3, 4, 0}}, {1, 1});
  session.path.step.path_direction = {1, 0, 0};
  session.path.friction = {.path_type = kConstantAnglePath, .friction_percent = 5};
  show_path_point_status(session);
  EXPECT_EQ(lines_equal_to("N2 Alpha .0 P 3.0,4.0,.0 Constant5.0"), 1);
  const std::size_t lines = host.text.lines().size();
  session.payout.circuit_table[1].count = 0;
  show_path_point_status(session);
  EXPECT_EQ(host.text.lines().size(), lines);
}

TEST_F(PathToolSupportTest, WindAngleOnAPatchIsMeasuredFromItsSectionAxis) {
  make_plate();
  // Section 2 runs from node 5 to node 6: along Y.
  session.mandrel.MAN[1] = {5, 6, 0, 0};
  struct Case {
    Vec3 direction;
    int element;
    float degrees;
  } cases[] = {
      {{std::cos(0.5), std::sin(0.5), 0}, 1, 28.647890f},  // against X (no section)
      {{1, 1, 0}, 2, 45},                                  // against Y
      {{-1, 0, 0}, 1, 180},
      {{1, 0, 0}, 0, 0},
      {{1, 0, 0}, -1, 0},
  };
  for (const auto& c : cases) {
    float angle = 9;
    path_point_frame(session, angle, c.direction, c.element);
    EXPECT_NEAR(angle * 180 / M_PI, c.degrees, 1e-4) << c.element;
  }
  // An axis along the patch's normal gives a right angle.
  session.mandrel.MAN[1] = {1, 5, 0, 0};
  session.mandrel.node_xyz[4] = {0, 0, 5};
  float angle = 0;
  path_point_frame(session, angle, {1, 0, 0}, 2);
  EXPECT_EQ(angle, 1.5707964f);
}

TEST_F(PathToolSupportTest, CrossedEdgeIsTheEdgeOfThePatchThePointLiesOn) {
  make_plate();
  struct Case {
    Vec3 point;
    Edge edge;
  } cases[] = {
      {{10, 4, 0}, {2, 3}},
      {{3, 10, 0}, {3, 4}},
      {{0, 7, 0}, {1, 4}},
      {{10, 10, 0}, {2, 3}},  // a corner: the first of the two edges
  };
  for (const auto& c : cases) {
    set_points({{5, 5, 0}, c.point}, {1, 1});
    Edge edge{};
    ASSERT_TRUE(find_crossed_edge(session, edge, 2)) << c.point[0];
    EXPECT_EQ(edge, c.edge) << c.point[0] << "," << c.point[1];
  }
  // On a free edge the point takes the patch of the point before it.
  set_points({{5, 5, 0}, {4, 0, 0}}, {1, -1});
  Edge edge{};
  ASSERT_TRUE(find_crossed_edge(session, edge, 2));
  EXPECT_EQ(edge, (Edge{1, 2}));
  EXPECT_TRUE(host.dialog_host.boxes.empty());

  // Without one, or without a patch at all, it fails with its message.
  set_points({{4, 0, 0}}, {-1});
  EXPECT_FALSE(find_crossed_edge(session, edge, 1));
  set_points({{4, 0, 0}}, {0});
  EXPECT_FALSE(find_crossed_edge(session, edge, 1));
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Fatal Error 5 In Getlin Erro,",
                                                   "Fatal Error 10 In Getlin Erro,"}));
}

TEST_F(PathToolSupportTest, FrictionToolOpensOnceAndEnablesTheMenus) {
  open_friction_dialog(session);
  const auto open = session.path.dialogs.friction_dialog_window;
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->number(), 137);
  EXPECT_EQ(host.dialog_host.modeless.size(), 1u);
  // An open tool is left as it is.
  open_friction_dialog(session);
  EXPECT_EQ(session.path.dialogs.friction_dialog_window, open);
  EXPECT_EQ(host.dialog_host.modeless.size(), 1u);
}

}  // namespace
}  // namespace wyndra
