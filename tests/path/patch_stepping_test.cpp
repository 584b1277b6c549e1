#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "path/patch_step.h"
#include "path/path_start.h"
#include "path/start_angle_dialog.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

using testing::expect_near;
using testing::MeshData;
using testing::PathFixture;
using testing::surface_of_revolution;

class PatchSteppingTest : public PathFixture {
 protected:
  void SetUp() override { session.program.view_2d.window = {-1000, -1000, 1000, 1000}; }

  // The square patch 1 (0,0,0), 2 (10,0,0), 3 (10,10,0), 4 (0,10,0), and
  // the triangle 1 2 3.
  void make_square() {
    make_mesh({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{1, 2, 3, 4}, {1, 2, 3, 0}}, {}});
  }
  // Opens circuit 1 at the first point index, as LAMSTT does.
  void open_circuit(int first = 1) {
    session.payout.path_count = 1;
    session.payout.circuit_table[1] = {first, 0};
  }
  // The cylinder R 50 from X 0 to 100 as a mesh mandrel of rings 10 apart.
  void make_cylinder_mesh(int per_rev = 24) {
    std::vector<std::array<double, 2>> stations;
    for (int i = 0; i <= 10; ++i) stations.push_back({10.0 * i, 50.0});
    make_mesh(surface_of_revolution(stations, per_rev));
  }
};

TEST_F(PatchSteppingTest, FibpntLeavesThePatchWhereTheStepPlaneCutsAnEdge) {
  make_square();
  const auto& quad = session.mandrel.element_nodes[0];
  const auto& triangle = session.mandrel.element_nodes[1];
  struct Case {
    const char* what;
    std::array<int, 4> corners;
    Vec3 p;
    Edge entry;
    Vec3 b;
    Edge exit;
    Vec3 q;
    const char* log;
  } cases[] = {
      // The side edge 2-3 runs along the plane x = 5 and is left out.
      {"across", quad, {5, 0, 0}, {1, 2}, {0, 1, 0}, {3, 4}, {5, 10, 0}, nullptr},
      {"through the higher node",
       quad,
       {5, 10, 0},
       {1, 2},
       {1, 0, 0},
       {2, 3},
       {10, 9.9999, 0},
       "TP SHifT #2 IN FIBPNT"},
      {"through the lower node",
       quad,
       {5, 0, 0},
       {1, 4},
       {1, 0, 0},
       {2, 3},
       {10, 1e-4, 0},
       "TP SHifT #1 IN FIBPNT"},
      {"triangle", triangle, {5, 0, 0}, {1, 2}, {0, 1, 0}, {1, 3}, {5, 5, 0}, nullptr},
  };
  for (const auto& c : cases) {
    Edge edge = c.entry;
    Vec3 q{};
    ASSERT_TRUE(FIBPNT(session, edge, {0, 0, 1}, c.b, c.corners, c.p, q)) << c.what;
    EXPECT_EQ(edge, c.exit) << c.what;
    expect_near(q, c.q, 1e-12);
    if (c.log) {
      EXPECT_EQ(log_count(c.log), 1) << c.what;
    }
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(PatchSteppingTest, FibpntWithoutAnExitEdgeShowsMessage13AndFails) {
  make_square();
  Edge edge{1, 2};
  Vec3 q{7, 7, 7};
  EXPECT_FALSE(FIBPNT(session, edge, {0, 0, 1}, {0, 1, 0}, session.mandrel.element_nodes[0],
                      {50, 50, 0}, q));
  EXPECT_EQ(edge, (Edge{1, 2}));
  EXPECT_EQ(q, (Vec3{7, 7, 7}));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Unexpected *Fatal* Error In Fibpnt"});
}

// Far from the middle single precision spaces X wider than twice 0.001: a
// start on a profile point is moved off it by one step of single precision
// there, or it would stay on the point and outside the patch its edge
// search finds.
TEST_F(PatchSteppingTest, StartPointAtXIsMovedOffProfilePointsAndLandsOnTheMesh) {
  // Rows at origin, origin + 50 and origin + 100.
  const auto read_three = [&](double origin) {
    std::string rows;
    for (double x : {origin, origin + 50, origin + 100}) rows += testing::to_text(x) + " 50 0 0\n";
    write_file("three.mnd", "XRDATA\n0\n3\n" + rows + "2\n" + testing::to_text(origin - 10) +
                                " 80 0 0\n" + testing::to_text(origin + 110) + " 80 0 0\n");
    session.mandrel.NOELEM = 60;
    ASSERT_EQ(read_mandrel("three.mnd"), 0);
  };
  // From 32768 on single precision spaces X 2^-8 apart, and X + 0.001 rounds
  // back to X.
  const double far = 40000;
  const double step = std::ldexp(1.0, 15 - 23);
  struct Case {
    double origin;
    int symmetry;
    double x;
    double moved;
    int status;
  } cases[] = {
      {0, 0, 30, 30, 0},
      {0, 0, 50, 50.001, 0},
      {0, 0, 100, 99.999, 0},
      {0, 0, 0, 0.001, 0},
      {0, 1, 0, 0.01, 0},
      {0, 1, -5, -4.99, -1},
      {0, 2, 75, 74.99, 0},
      {0, 2, 100, 99.99, 0},
      {0, 0, 100.5, 100.5, -1},
      {far, 0, far + 30, far + 30, 0},
      {far, 0, far + 50, far + 50 + step, 0},
      {far, 0, far + 100, far + 100 - step, 0},
      {far, 0, far, far + step, 0},
      {far, 1, far, far + 0.01, 0},
  };
  double read_at = -1;
  for (const auto& c : cases) {
    if (c.origin != read_at) read_three(c.origin);
    read_at = c.origin;
    session.mandrel.symmetry_flag = c.symmetry;
    open_circuit();
    double x = c.x;
    int status = 9;
    mesh_start_point_at_x(session, x, status);
    EXPECT_EQ(status, c.status) << c.x;
    EXPECT_NEAR(x, c.moved, 1e-12) << c.x;
    if (status != 0) continue;
    EXPECT_EQ(circuit().count, 1);
    expect_near(point(1), {x, 0, 50}, 1e-9);
    // The start edge lies in Y = 0 across x, and its patch holds it.
    const Edge& edge = session.path.step.current_edge;
    Vec3 na{}, nb{};
    double v = 0;
    dNODPT(session, edge[0], na, v);
    dNODPT(session, edge[1], nb, v);
    EXPECT_EQ(na[1], 0.0);
    EXPECT_EQ(nb[1], 0.0);
    EXPECT_LE(std::min(na[0], nb[0]), x);
    EXPECT_GE(std::max(na[0], nb[0]), x);
    const auto& nodes = session.mandrel.element_nodes[static_cast<std::size_t>(element(1) - 1)];
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), edge[0]), nodes.end());
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), edge[1]), nodes.end());
  }
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error: Start position outside Mandrel ends"});
}

class StartAngleTest : public PatchSteppingTest {
 protected:
  void SetUp() override {
    PatchSteppingTest::SetUp();
    read_cylinder(60);
    open_circuit();
    double x = 50;
    int status = 0;
    mesh_start_point_at_x(session, x, status);
    ASSERT_EQ(status, 0);
  }
  Vec3 node_xyz(int n) {
    Vec3 xyz{};
    double v = 0;
    dNODPT(session, n, xyz, v);
    return xyz;
  }
  // The side of the plane Y = 0 on which a patch lies.
  double side_of(int e) {
    double y = 0;
    for (int n : session.mandrel.element_nodes[static_cast<std::size_t>(e - 1)])
      if (n != 0) y += node_xyz(n)[1];
    return y;
  }
  const Vec3& start_dir() const { return session.payout.circuit_start_dir[1]; }
};

TEST_F(StartAngleTest, HoopsRunRoundTheMandrelIntoThePatchOnTheirSide) {
  ASSERT_EQ(start_angle_command(session, 3, kStartAngleAutomatic), 0);
  // r x X at the point (50, 0, 50): (0, 0, 50) x (1, 0, 0).
  expect_near(start_dir(), {0, 1, 0}, 1e-15);
  EXPECT_EQ(session.path.step.hoop_start, 1);
  EXPECT_EQ(session.path.step.path_direction, start_dir());
  EXPECT_GT(side_of(element(1)), 0);
  EXPECT_LT(side_of(element(2)), 0);

  ASSERT_EQ(start_angle_command(session, 4, kStartAngleAutomatic), 0);
  expect_near(start_dir(), {0, -1, 0}, 1e-15);
  EXPECT_LT(side_of(element(1)), 0);
}

TEST_F(StartAngleTest, TypedAnglesNearNinetyAreHoopsOthersLieInThePatch) {
  struct Case {
    const char* typed;
    bool hoop;
    double degrees;
  } cases[] = {{"90.2", true, 90}, {"-90.3", true, -90}, {"89.4", false, 89.4},
               {"30", false, 30},  {"-30", false, -30},  {"0", false, 0}};
  for (const auto& c : cases) {
    enter(c.typed);
    ASSERT_EQ(start_angle_command(session, 5, kStartAngleAutomatic), 0) << c.typed;
    EXPECT_EQ(session.path.step.hoop_start, c.hoop ? 1 : 0) << c.typed;
    const Edge& edge = session.path.step.current_edge;
    const Vec3 e = vec::unit(vec::sub(node_xyz(edge[1]), node_xyz(edge[0])));
    const Vec3 n = patch_normal(session, element(1));
    // In the start patch, at the angle from the edge's lower node towards
    // its higher one, turning to the side of the sign.
    EXPECT_NEAR(vec::dot(start_dir(), n), 0.0, c.hoop ? 0.06 : 1e-12) << c.typed;
    if (!c.hoop) {
      EXPECT_NEAR(std::acos(vec::dot(start_dir(), e)) * 180 / M_PI, std::abs(c.degrees), 1e-9);
    }
    if (c.degrees != 0) {
      EXPECT_EQ(start_dir()[1] > 0, c.degrees > 0) << c.typed;
    }
    EXPECT_EQ(side_of(element(1)) > 0, c.degrees >= 0) << c.typed;
  }
  // Angle 0 runs along the edge from its lower node to its higher one.
  expect_near(start_dir(), {1, 0, 0}, 1e-12);
}

TEST_F(StartAngleTest, PresetAngleReplacesTheNextHoopUpOnce) {
  session.path.auto_start.preset_angle_on = 1;
  session.path.auto_start.preset_start_angle = -45;
  ASSERT_EQ(start_angle_command(session, 3, kStartAngleAutomatic), 0);
  EXPECT_EQ(session.path.step.hoop_start, 0);
  EXPECT_EQ(session.path.auto_start.preset_angle_on, 0);
  EXPECT_NEAR(start_dir()[0], std::cos(M_PI / 4), 1e-12);
  EXPECT_LT(start_dir()[1], 0);
  ASSERT_EQ(start_angle_command(session, 3, kStartAngleAutomatic), 0);
  EXPECT_EQ(session.path.step.hoop_start, 1);
}

TEST_F(StartAngleTest, TheDialogClosesOnAStartAndOpensTheSetFrictionTool) {
  auto dialog = make_start_angle_dialog(session);
  session.path.dialogs.start_angle_window = dialog;
  host.dialog_host.open_modeless(dialog);
  EXPECT_EQ(dialog->title(), "Start Angle");
  EXPECT_EQ(dialog->at(3).caption, "Hoop Up(+90 Deg.)");
  EXPECT_EQ(dialog->at(4).caption, "Hoop Down(-90 Deg)");
  EXPECT_EQ(dialog->at(5).caption, "Type Angle");
  dialog->user_click(4);
  EXPECT_TRUE(dialog->ended());
  EXPECT_EQ(session.path.dialogs.start_angle_window, nullptr);
  ASSERT_NE(session.path.dialogs.friction_dialog_window, nullptr);
  EXPECT_EQ(session.path.dialogs.friction_dialog_window->number(), 137);
  expect_near(start_dir(), {0, -1, 0}, 1e-15);
}

TEST_F(PatchSteppingTest, ADegenerateStartPatchKeepsTheStartAngleDialogOpen) {
  make_mesh({{{0, 0, 0}, {10, 0, 0}}, {{1, 2, 1, 0}}, {}});
  open_circuit();
  session.payout.circuit_table[1].count = 1;
  session.payout.path_element[1] = 1;
  session.path.step.current_edge = {1, 2};
  auto dialog = make_start_angle_dialog(session);
  session.path.dialogs.start_angle_window = dialog;
  host.dialog_host.open_modeless(dialog);
  dialog->user_click(3);
  EXPECT_FALSE(dialog->ended());
  EXPECT_EQ(box_texts(), std::vector<std::string>{"CANNOT FIND POINT"});
}

TEST_F(PatchSteppingTest, StartNodeOffersAtMostTwentyEdgesUntilOneIsTaken) {
  // A fan of 24 triangles round node 1: 24 neighbours.
  MeshData fan;
  fan.nodes.push_back({0, 0, 0});
  for (int i = 0; i < 24; ++i)
    fan.nodes.push_back({0, 10 * std::sin(i * M_PI / 12), 10 * std::cos(i * M_PI / 12)});
  for (int i = 0; i < 24; ++i) fan.elements.push_back({1, 2 + i, 2 + (i + 1) % 24, 0});
  make_mesh(fan);
  open_circuit();
  for (int i = 0; i < 20; ++i) answer(false);
  answer(false);  // look again? no
  int status = 9;
  FIBSTT(session, 1, {}, status);
  EXPECT_EQ(status, -1);
  ASSERT_EQ(questions.size(), 21u);
  EXPECT_EQ(questions[19], "Start on this line ?");
  EXPECT_EQ(questions[20], "Look at choices again ?");

  // Looking again starts from the first; the third is taken.
  questions.clear();
  for (int i = 0; i < 20; ++i) answer(false);
  answer(true);
  answer(false);
  answer(false);
  answer(true);
  FIBSTT(session, 1, {}, status);
  EXPECT_EQ(questions.size(), 24u);
  EXPECT_EQ(session.path.step.current_edge, (Edge{1, 4}));
  EXPECT_EQ(circuit().count, 1);
  expect_near(point(1), vec::scale(fan.nodes[3], 0.5), 1e-12);
  // The plane x = 0 is normal to the mandrel axis: no start direction.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(lines_equal_to("Reference vector normal to patch Number 2"), 1);
}

TEST_F(PatchSteppingTest, StartNodeSettlesInThePatchAheadOfTheStartDirection) {
  make_cylinder_mesh();
  // Node 121 is ring 5 at angle 0; its ring edge to 122 has the patch of
  // rings 4-5 first and that of rings 5-6 second.
  answer(true);
  open_circuit();
  int status = 9;
  FIBSTT(session, 121, {}, status);
  EXPECT_EQ(questions, std::vector<std::string>{"Start on this line ?"});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(session.path.step.current_edge, (Edge{121, 122}));
  // Angle 0 along the axis: forward into the patch beyond x = 50.
  EXPECT_EQ(element(1), 5 * 24 + 1);
  EXPECT_NEAR(session.payout.circuit_start_dir[1][0], 1.0, 1e-3);
  EXPECT_EQ(session.path.step.path_direction, session.payout.circuit_start_dir[1]);
  EXPECT_EQ(session.path.step.hoop_start, 0);

  // That patch excluded: the start is refused with message 18.
  session.mandrel.element_property[5 * 24] = -1;
  answer(true);
  FIBSTT(session, 121, {}, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(box_shown(18));
}

TEST_F(PatchSteppingTest, StartFailsOnExcludedPatchesFreeEdgesAndUnknownElements) {
  make_cylinder_mesh();
  // Every patch round node 1 excluded: message 17.
  for (int e = 0; e < 24; ++e) session.mandrel.element_property[static_cast<std::size_t>(e)] = 0;
  answer(true);
  open_circuit();
  int status = 9;
  FIBSTT(session, 1, {}, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(box_shown(17));

  // A start record on the free end ring going out of the mesh: no patch to
  // turn to.
  for (int e = 0; e < 24; ++e) session.mandrel.element_property[static_cast<std::size_t>(e)] = 1;
  session.path.step.patch_start_angle = 180;
  FIBSTT(session, 0, {1, 0, 6.5, 49.5}, status);
  EXPECT_EQ(status, -1);

  // Elements the mesh does not have.
  for (double e : {0.0, -1.0, 241.0}) {
    FIBSTT(session, 0, {e, 0, 6.5, 49.5}, status);
    EXPECT_EQ(status, -1) << e;
  }
  EXPECT_TRUE(box_shown(176));
}

TEST_F(PatchSteppingTest, StartRecordFindsItsEdgeByTheBoundingBox) {
  make_cylinder_mesh();
  open_circuit();
  const Vec3 a = session.mandrel.node_xyz[24];  // ring 1, angle 0
  const Vec3 b = session.mandrel.node_xyz[25];
  const Vec3 mid = vec::scale(vec::add(a, b), 0.5);
  int status = 9;
  FIBSTT(session, 0, {25.4, mid[0], mid[1], mid[2]}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(session.path.step.current_edge, (Edge{25, 26}));
  EXPECT_EQ(element(1), 25);
  EXPECT_EQ(point(1), mid);

  // A point off every edge of its patch: the edge of nodes 1 and 2, logged.
  FIBSTT(session, 0, {25, 15, 20, 20}, status);
  EXPECT_EQ(log_count("set_linno failed"), 1);
  EXPECT_EQ(session.path.step.current_edge, (Edge{25, 26}));
}

}  // namespace
}  // namespace wyndra
