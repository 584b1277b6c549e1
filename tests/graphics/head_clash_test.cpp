#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/gl/display_list_registry.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/point_database.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;

constexpr double kQuarter = 1.5707963267948966;

// A head of one cylinder of radius 5 from the eye 100 along x, posed at the
// eye by angles the test gives (check()), or by the machine's kinematics.
class HeadClashTest : public Tools3dFixture {
 protected:
  HeadClashTest() {
    advanced_graphics_build(session, 0);
    session.mandrel.mesh_mandrel = 1;
    head({{.radius = 5, .end1 = {0, 0, 0}, .end2 = {100, 0, 0}, .turn_group = 0}});
  }
  void head(const std::vector<HeadCylinder>& cylinders) {
    session.graphics.gl3d.head.cylinders = cylinders;
    session.graphics.gl3d.head.scale = 1;
  }
  void nodes(const std::vector<Vec3>& points) {
    for (std::size_t i = 0; i < points.size(); ++i)
      add_mesh_node(session, static_cast<int>(i + 1), points[i], 0);
    session.mandrel.IPTOT = static_cast<int>(points.size());
  }
  // One payout record: fibre point below the eye at the origin.
  void one_record(const Vec3& angles, const Vec3& eye = {0, 0, 0}) {
    session.payout.path_xyz[1] = {eye[0], eye[1], eye[2] - 10};
    session.payout.path_normal[1] = {0, 0, 1};
    session.payout.path_xyz[2] = eye;
    session.payout.circuit_table[1] = {1, 2};
    session.payout.path_count = 1;
    posed_by = angles;
  }
  // The check with the head at the eye, turned by the angles one_record
  // gave.
  void check() {
    head_clash_check(session, [this](const Vec3& E, const Vec3&, const Vec3&, const Vec3&,
                                     Vec3& position, Vec3& angles) {
      angles = posed_by;
      const double c = std::cos(angles[0]);
      const double s = std::sin(angles[0]);
      position = {E[0], E[1] * c - E[2] * s, E[1] * s + E[2] * c};  // E turned by A
      return true;
    });
  }
  Vec3 posed_by{};
  std::vector<std::string> report() {
    const std::vector<std::string> lines = host.text.lines();
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : lines) {
      if (line == "head clash points list" || line == "no head clash points detected") {
        out.clear();
        in = true;
      }
      if (in) out.push_back(line);
    }
    return out;
  }
};

TEST_F(HeadClashTest, SegmentsArePosedAsTheSimulationDrawsTheHead) {
  struct Case {
    Vec3 angles;
    int group;
    Vec3 node;
    bool clash;
  } cases[] = {
      {{0, 0, 0}, 0, {50, 3, 0}, true},
      {{0, 0, 0}, 0, {50, 6, 0}, false},
      {{0, 0, 0}, 0, {105, 0, 0}, false},       // past the end plane
      {{0, 0, kQuarter}, 0, {0, 50, 0}, true},  // x turned onto y
      // Group 0 turns about y first and then about z, as the simulation
      // draws it: x onto -z, which the z turn leaves.
      {{0, kQuarter, kQuarter}, 0, {0, 0, -50}, true},
      {{0, kQuarter, kQuarter}, 0, {0, 50, 0}, false},
      {{0, kQuarter, 0}, 0, {0, 0, -50}, true},         // y turns x onto -z
      {{0, kQuarter, 0}, 1, {50, 0, 0}, true},          // group 1 does not turn about y
      {{kQuarter, 0, kQuarter}, 0, {0, 0, -50}, true},  // then -A about x: y onto -z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.angles[0] << " " << c.angles[1] << " " << c.angles[2]
                                      << " group " << c.group);
    head({{.radius = 5, .end1 = {0, 0, 0}, .end2 = {100, 0, 0}, .turn_group = c.group}});
    session.mandrel.node_max = 0;
    nodes({c.node, {-500, 0, 0}, {-400, 0, 0}, {500, 500, 500}});
    one_record(c.angles);
    check();
    EXPECT_EQ(report(), c.clash ? (std::vector<std::string>{"head clash points list", "2"})
                                : (std::vector<std::string>{"no head clash points detected"}));
  }
}

// The zone filter keeps a head that starts a hair outside a zone's sphere
// and heads into it: near the sphere the power |A - centre|² - reach² keeps
// its digits, and the entry is not lost to their cancellation. The node, in
// its zone alone and so its own sphere of radius 0 (the other node lies far
// off), lies on the head's axis, 7 ahead of its start, within its length
// 10.5 and its radius 7.
TEST_F(HeadClashTest, AHeadStartingJustOutsideAZoneAndHeadingInClashes) {
  const Vec3 node{2.514943637402806, 1.0746280264344987, 6.44361956554611};
  const Vec3 axis{3.7724154561042083, 1.611942039651748, 9.665429348319165};
  head({{.radius = 7, .end1 = {0, 0, 0}, .end2 = axis, .turn_group = 0}});
  session.mandrel.node_max = 0;
  nodes({node, {1000, 1000, 1000}});
  one_record({0, 0, 0});
  // The geometry: the node's distance from the head's axis and along it.
  const double length = std::hypot(axis[0], axis[1], axis[2]);
  const double along = (node[0] * axis[0] + node[1] * axis[1] + node[2] * axis[2]) / length;
  const Vec3 across{node[1] * axis[2] - node[2] * axis[1], node[2] * axis[0] - node[0] * axis[2],
                    node[0] * axis[1] - node[1] * axis[0]};
  ASSERT_LT(std::hypot(across[0], across[1], across[2]) / length, 7);
  ASSERT_GT(along, 0);
  ASSERT_LT(along, length);
  check();
  EXPECT_EQ(report(), (std::vector<std::string>{"head clash points list", "2"}));
}

TEST_F(HeadClashTest, ZonesAreXSlabsWithRitterSpheres) {
  std::vector<Vec3> points;
  for (int i = 0; i <= 90; ++i)
    points.push_back({static_cast<double>(i), std::sin(i), std::cos(i)});
  points.push_back({200, 0, 0});  // alone in zone 10
  nodes(points);
  clash_zones_list(session, 10);
  const std::vector<ClashZone>& zones = tools().clash_zones;
  ASSERT_EQ(zones.size(), 10u);
  // xmin 0, xmax 200: zone 1 + nint(9 x / 200); zone 1 takes x below 11.12.
  EXPECT_EQ(zones[0].nodes.front(), 1);
  EXPECT_EQ(zones[0].nodes.back(), 12);
  EXPECT_EQ(zones[9].nodes, (std::vector<int>{92}));
  EXPECT_EQ(zones[9].radius, 0);
  for (const ClashZone& z : zones) {
    if (z.nodes.size() < 3) continue;
    for (const int n : z.nodes) {
      const Vec3& p = points[static_cast<std::size_t>(n - 1)];
      const double d = std::hypot(p[0] - z.centre[0], p[1] - z.centre[1], p[2] - z.centre[2]);
      EXPECT_LE(d, z.radius + 1e-9) << n;
    }
  }
  const DisplayListEntry& list = entry("Clash Zones");
  EXPECT_EQ(list.shown, 1);
  EXPECT_EQ(list.line_width, 3);
  // The options dialog shows the new list's box.
  const int box = list_check_box_id(find_display_list(session, "Clash Zones"));
  EXPECT_TRUE(options().at(box).visible);
}

TEST_F(HeadClashTest, SmallZonesHaveTheSphereThroughTheirNodesAndEqualXGoesToZoneOne) {
  nodes({{5, 0, 0}, {5, 1, 0}, {5, 2, 0}});
  clash_zones_list(session, 10);
  EXPECT_EQ(tools().clash_zones[0].nodes, (std::vector<int>{1, 2, 3}));
  session.mandrel.node_max = 0;
  nodes({{0, 7, 7}, {0, 8, 8}, {90, 1, 1}});
  clash_zones_list(session, 10);
  EXPECT_EQ(tools().clash_zones[0].nodes, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(tools().clash_zones[0].radius, std::sqrt(0.5));
  EXPECT_EQ(tools().clash_zones[0].centre, (Vec3{0, 7.5, 7.5}));
  EXPECT_EQ(tools().clash_zones[9].nodes, (std::vector<int>{3}));
  EXPECT_EQ(tools().clash_zones[9].radius, 0);
  EXPECT_EQ(tools().clash_zones[9].centre, (Vec3{90, 1, 1}));
}

// A head that passes through a zone of one or two nodes far from the origin
// meets them.
TEST_F(HeadClashTest, AHeadMeetsTheNodesOfZonesOfOneOrTwoNodes) {
  for (const std::vector<Vec3>& small :
       {std::vector<Vec3>{{1000, 50, 2}, {1000, 50, -2}}, std::vector<Vec3>{{1000, 50, 2}}}) {
    SCOPED_TRACE(small.size());
    session.mandrel.node_max = 0;
    std::vector<Vec3> all{{-1000, 0, 0}, {-1000, 1, 0}, {-1000, 0, 1}};
    all.insert(all.end(), small.begin(), small.end());
    nodes(all);
    one_record({0, 0, kQuarter}, {1000, 0, 0});  // the head along y from the eye
    check();
    EXPECT_EQ(report(), (std::vector<std::string>{"head clash points list", "2"}));
  }
}

TEST_F(HeadClashTest, TheShownStaticSceneIsTestedAsTrianglesGrownByTheRadius) {
  nodes({{-500, 0, 0}, {-400, 0, 0}, {500, 500, 500}});
  ASSERT_TRUE(gl_make_current(session));
  named_display_list(session, "Static Scene", {1, 0.5f, 0}, 1, 'V', 0);
  struct Case {
    std::vector<float> triangle;
    bool shown;
    bool clash;
  } cases[] = {
      // Across the segment's axis at x = 50.
      {{50, -20, -20, 50, 20, -20, 50, 0, 20}, true, true},
      {{50, -20, -20, 50, 20, -20, 50, 0, 20}, false, false},
      // On the extension of the axis, beyond the end.
      {{150, -20, -20, 150, 20, -20, 150, 0, 20}, true, false},
      // Beside the axis by less than the radius: the grown triangle is met.
      {{50, 3, -20, 50, 40, -20, 50, 3, 20}, true, true},
  };
  for (const Case& c : cases) {
    session.mandrel.scene_triangles = c.triangle;
    session.graphics.gl3d.registry
        .entries[static_cast<std::size_t>(find_display_list(session, "Static Scene"))]
        .shown = c.shown ? 1 : 0;
    one_record({0, 0, 0});
    check();
    EXPECT_EQ(report().front(),
              c.clash ? "head clash points list" : "no head clash points detected");
  }
}

TEST_F(HeadClashTest, TheReportStopsAt200ClashingSlots) {
  // A head wide enough to take in its eye wherever the machine's kinematics
  // place it near there.
  head({{.radius = 60, .end1 = {0, 0, -60}, .end2 = {0, 0, 60}, .turn_group = 0}});
  load_payout(250);
  // A node at every payout eye, within the head posed there.
  std::vector<Vec3> eyes;
  for (int k = 1; k <= 250; ++k)
    eyes.push_back(session.payout.path_xyz[static_cast<std::size_t>(2 * k)]);
  nodes(eyes);
  session.graphics.gl3d.playback.sim_machine_type = 4;
  head_clash_check(session);
  const std::vector<std::string> lines = report();
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines[1], "2      4      6      8     10");
  EXPECT_EQ(lines[40], "392    394    396    398    400");
  EXPECT_EQ(lines[41], "Stopped! Clash count limit reached");
  EXPECT_EQ(options().at(options_id::progress_bar).position, 0);
}

// Machine type 11 poses the head as the simulation draws it, without a
// refusal or a change of type. The eye at (0, 100, 0) on the y axis needs no
// mandrel turn; its free fibre (0, 1, 1)/sqrt 2 across the normal (0, 1, 0)
// rolls the eye a quarter turn about y, which takes the head's x axis onto
// +z; type 4's fallback kept it along x.
TEST_F(HeadClashTest, MachineType11IsPosedAsTheSimulationPosesIt) {
  session.mandrel.node_max = 0;
  nodes({{0, 100, 50}, {-500, 0, 0}, {-400, 0, 0}, {500, 500, 500}});
  one_record({0, 0, 0});
  session.payout.path_xyz[1] = {0, 90, -10};
  session.payout.path_normal[1] = {0, 1, 0};
  session.payout.path_xyz[2] = {0, 100, 0};
  session.graphics.gl3d.playback.sim_machine_type = 11;
  head_clash_check(session);
  EXPECT_EQ(report(), (std::vector<std::string>{"head clash points list", "2"}));
  EXPECT_EQ(session.graphics.gl3d.playback.sim_machine_type, 11);
  EXPECT_TRUE(host.dialog_host.boxes.empty());

  // A record without free fibre is not posed: the node at its eye is no clash.
  session.mandrel.node_max = 0;
  nodes({{50, 0, 0}, {-500, 0, 0}, {-400, 0, 0}, {500, 500, 500}});
  one_record({0, 0, 0});
  session.payout.path_xyz[1] = session.payout.path_xyz[2];
  session.graphics.gl3d.playback.sim_machine_type = 4;
  head_clash_check(session);
  EXPECT_EQ(report(), (std::vector<std::string>{"no head clash points detected"}));
}

TEST_F(HeadClashTest, WithoutAHeadNothingIsWrittenAndWithoutAPayoutNoClash) {
  nodes({{0, 0, 0}, {1, 0, 0}});
  head({});
  const std::size_t lines = host.text.lines().size();
  head_clash_check(session);
  EXPECT_EQ(host.text.lines().size(), lines);
  head({{.radius = 5, .end1 = {0, 0, 0}, .end2 = {100, 0, 0}}});
  session.payout.path_count = 0;
  head_clash_check(session);
  EXPECT_EQ(report(), (std::vector<std::string>{"no head clash points detected"}));
}

TEST_F(HeadClashTest, TheMenuAsksFirst) {
  nodes({{0, 0, 0}, {1, 0, 0}});
  one_record({0, 0, 0});
  answer_question(false);
  const std::size_t lines = host.text.lines().size();
  options().user_menu(options_id::head_clash);
  EXPECT_EQ(host.text.lines().size(), lines);
  answer_question(true);
  options().user_menu(options_id::head_clash);
  EXPECT_EQ(report().front(), "head clash points list");
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
