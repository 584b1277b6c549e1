#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/higher_layers.h"
#include "gl3d_fixture.h"
#include "graphics/gl/scene_build.h"
#include "graphics/gl/scene_lists.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

using testing::Gl3dFixture;

class SceneBuildTest : public Gl3dFixture {
 protected:
  // A payout of 8 records over the cylinder, viewed as a payout.
  void payout_scene() {
    read_cylinder_mandrel();
    load_payout(8);
    session.program.view_2d.shown_winding = 4;
    advanced_graphics_build(session, 4);
    ASSERT_TRUE(gl_window_open(session));
  }
  // The colour around a projected point (3 x 3 pixels) that passes the test.
  template <class Test>
  bool near_pixel(const Vec3& p, Test test) {
    const auto at = projected(p);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (test(pixel(at[0] + dx, at[1] + dy))) return true;
    return false;
  }
  Vec3 slot(int s) const { return session.payout.path_xyz[static_cast<std::size_t>(s)]; }
};

bool red_dominant(const std::array<int, 3>& c) {
  return c[0] > 40 && c[0] > 2 * c[1] && c[0] > 2 * c[2];
}
// Yellow, also where the light grazes it.
bool yellow(const std::array<int, 3>& c) {
  return c[0] > 25 && c[1] > 25 && c[2] < std::min(c[0], c[1]) / 2 &&
         std::abs(c[0] - c[1]) < std::max(c[0], c[1]) / 3;
}
bool green_dominant(const std::array<int, 3>& c) {
  return c[1] > 40 && c[1] > 2 * c[0] && c[1] > 2 * c[2];
}

TEST_F(SceneBuildTest, APayoutSceneRegistersItsListsInOrderAndShowsThem) {
  payout_scene();
  EXPECT_EQ(registry_names(),
            (std::vector<std::string>{"Mandrel", "Payout Head0", "Payout Head1", "Payout Path",
                                      "Payout Markers", "Fib Pay Lines", "Fibre Path",
                                      "Fib Path Normals", "Bands", "Origin/Axes"}));
  struct Expect {
    const char* name;
    int shown;
    int rotates;
    float width;
    GlColour colour;
  } expected[] = {
      {"Mandrel", 1, 1, 1, {1, 0, 0}},         {"Payout Head0", 0, 0, 1, {0, 0, 1}},
      {"Payout Head1", 0, 0, 1, {0, 0.5f, 1}}, {"Payout Path", 1, 1, 1, {0, 1, 0}},
      {"Payout Markers", 1, 1, 1, {1, 1, 0}},  {"Fib Pay Lines", 1, 1, 1, {1, 0, 1}},
      {"Fibre Path", 0, 1, 3, {0, 1, 1}},      {"Fib Path Normals", 0, 1, 1, {0, 1, 1}},
      {"Bands", 0, 1, 1, {1, 0, 0}},           {"Origin/Axes", 0, 1, 1, {0, 0.8f, 0.8f}},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    const DisplayListEntry& got = entry(e.name);
    EXPECT_EQ(got.shown, e.shown);
    EXPECT_EQ(got.rotates, e.rotates);
    EXPECT_EQ(got.line_width, e.width);
    EXPECT_EQ(got.colour, e.colour);
  }
  // Without a static scene file: message 718 and no "Static Scene".
  EXPECT_EQ(text_lines_equal_to("value not set for $VISU-STATIC-SCENE-STL-FILE="), 1);
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();

  // What the window shows: the red mandrel (away from the payout, at 30
  // degrees off the light so that no highlight whitens it), the green
  // payout path between two eye points and the yellow markers on them.
  EXPECT_TRUE(near_pixel({50, -25, 43.30127}, red_dominant));
  const Vec3 e1 = slot(2);
  const Vec3 e2 = slot(4);
  EXPECT_TRUE(
      near_pixel({(e1[0] + e2[0]) / 2, (e1[1] + e2[1]) / 2, (e1[2] + e2[2]) / 2}, green_dominant));
  EXPECT_TRUE(near_pixel(e1, yellow));
  EXPECT_TRUE(near_pixel(e2, yellow));
}

// The scene sphere takes in the mandrel box widened by the clearance and the
// payout points beyond it.
TEST_F(SceneBuildTest, TheSceneSphereCoversTheMandrelAndThePayout) {
  read_cylinder_mandrel();
  load_payout(8);
  session.payout.path_xyz[16] = {400, 0, 0};  // an eye point far beyond the mandrel
  session.program.view_2d.shown_winding = 4;
  advanced_graphics_build(session, 4);
  const auto& w = session.graphics.gl3d.window;
  ASSERT_EQ(w.scene_extent_known, 1);
  // Mandrel box: x -25..125, y and z -80..80 (the envelope's radius 80 is
  // more than 50 + 25).
  for (const Vec3& p : {Vec3{-25, -80, -80}, Vec3{125, 80, 80}, Vec3{400, 0, 0}}) {
    const double d = std::sqrt((p[0] - w.scene_centre[0]) * (p[0] - w.scene_centre[0]) +
                               (p[1] - w.scene_centre[1]) * (p[1] - w.scene_centre[1]) +
                               (p[2] - w.scene_centre[2]) * (p[2] - w.scene_centre[2]));
    EXPECT_LE(d, w.scene_radius * (1 + 1e-6));
  }
}

// The cylinder read again with its element count prompt cancelled keeps
// its profile but no grid: the payout scene is built round the profile and
// shows the payout, and the surface of the grid read before is gone.
TEST_F(SceneBuildTest, ACancelledElementPromptStillShowsThePayoutRoundTheProfile) {
  read_cylinder_mandrel();
  ASSERT_GT(session.mandrel.element_count, 0);
  session.mandrel.NOELEM = 0;
  int prompts = 0;
  host.dialog_host.queue([&prompts](platform::Dialog& d) {
    ++prompts;
    d.user_click(platform::id_cancel);
  });
  int ask = 0;
  int status = 99;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(prompts, 1);
  ASSERT_EQ(session.mandrel.element_count, 0);

  load_payout(8);
  session.program.view_2d.shown_winding = 4;
  advanced_graphics_build(session, 4);
  ASSERT_TRUE(gl_window_open(session));
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();
  // The profile's box, x -25..125 and radius 80 (the envelope), is in the
  // scene as with the grid.
  const auto& w = session.graphics.gl3d.window;
  ASSERT_EQ(w.scene_extent_known, 1);
  for (const Vec3& p : {Vec3{-25, -80, -80}, Vec3{125, 80, 80}}) {
    const double d = std::sqrt((p[0] - w.scene_centre[0]) * (p[0] - w.scene_centre[0]) +
                               (p[1] - w.scene_centre[1]) * (p[1] - w.scene_centre[1]) +
                               (p[2] - w.scene_centre[2]) * (p[2] - w.scene_centre[2]));
    EXPECT_LE(d, w.scene_radius * (1 + 1e-6));
  }
  // The payout's eye markers are shown; where the grid's red surface stood
  // before, nothing is drawn.
  EXPECT_TRUE(near_pixel(slot(2), yellow));
  EXPECT_TRUE(near_pixel(slot(4), yellow));
  EXPECT_FALSE(near_pixel({50, -25, 43.30127}, red_dominant));
}

TEST_F(SceneBuildTest, InchUnitsDivideTheAxesAndMarkersBy25_4) {
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inch" : "mm");
    session.program.inch_units = inch;
    const double unit = inch ? 25.4 : 1.0;
    read_cylinder_mandrel();
    load_payout(1);
    advanced_graphics_build(session, 4);
    // The axes: X from -200 s to the cone tip at 205 s, Y to 155 s, Z to
    // 105 s, shafts of radius 2.5 s; s = 2.5 mm.
    const double s = 2.5 / unit;
    const auto axes = extent(list_vertices(entry("Origin/Axes").list));
    EXPECT_NEAR(axes[0][0], -200 * s, 1e-3);
    EXPECT_NEAR(axes[1][0], 205 * s, 1e-3);
    EXPECT_NEAR(axes[1][1], 155 * s, 1e-3);
    EXPECT_NEAR(axes[1][2], 105 * s, 1e-3);
    EXPECT_NEAR(axes[0][2], -5 * s, 1e-3);  // the X cone's base
    // The marker: a sphere of radius 8 mm round the eye point, as wide on
    // screen as 16 mm (or 16/25.4) is.
    const auto at = projected(slot(2));
    // (The highlight in its middle is white.)
    int first = 0;
    int last = -1;
    for (int x = at[0] - 40; x <= at[0] + 40; ++x)
      if (yellow(pixel(x, at[1]))) {
        if (last < first) first = x;
        last = x;
      }
    const int run = last - first + 1;
    const double pixels = 16 / unit / session.graphics.gl3d.window.pixel_size[0];
    // Six slices make a hexagon: between cos 30 and 1 times the diameter.
    EXPECT_GE(run, 0.85 * pixels - 1);
    EXPECT_LE(run, pixels + 1);
    forget_frame();
  }
}

TEST_F(SceneBuildTest, AFlatEndFaceGetsAxialNormals) {
  // A tube closed by flat ends, with a ring halfway down each end face.
  write("flat.mnd",
        "XRDATA\n0\n6\n0 0 0 0\n0 25 0 0\n0 50 0 0\n100 50 0 0\n100 25 0 0\n100 0 0 0\n"
        "2\n-10 80 0 0\n110 80 0 0\n");
  read_mandrel("flat.mnd");
  advanced_graphics_build(session, 2);
  const auto& table = session.graphics.gl3d.node_normals;
  ASSERT_EQ(table.normals.size(), static_cast<std::size_t>(session.mandrel.IPTOT) + 1);
  int on_faces = 0;
  for (int n = 1; n <= session.mandrel.IPTOT; ++n) {
    Vec3 p{};
    double value = 0;
    dNODPT(session, n, p, value);
    const double r = std::hypot(p[1], p[2]);
    if (r > 30) continue;  // the rim and the tube
    const Vec3& v = table.normals[static_cast<std::size_t>(n)];
    EXPECT_DOUBLE_EQ(std::fabs(v[0]), 1.0) << n;
    EXPECT_EQ(v[1], 0.0) << n;
    EXPECT_EQ(v[2], 0.0) << n;
    // One sign over each face, the axis node's.
    EXPECT_EQ(v[0],
              table.normals[static_cast<std::size_t>(p[0] < 50 ? 1 : session.mandrel.IPTOT)][0]);
    ++on_faces;
  }
  EXPECT_EQ(on_faces, 2 * 36 + 2);
  // The two ends face opposite ways.
  EXPECT_EQ(table.normals[1][0],
            -table.normals[static_cast<std::size_t>(session.mandrel.IPTOT)][0]);
}

// The node normals follow the mandrel of this build: a mesh put in place of
// the X,R mandrel without a mandrel read gets a table of its own size.
TEST_F(SceneBuildTest, NodeNormalsAreSizedFromTheMandrelOfEachBuild) {
  read_cylinder_mandrel();
  advanced_graphics_build(session, 2);
  const auto& table = session.graphics.gl3d.node_normals;
  EXPECT_EQ(table.normals.size(), static_cast<std::size_t>(session.mandrel.IPTOT) + 1);
  const std::vector<Vec3> first = table.normals;
  advanced_graphics_build(session, 2);  // the same mandrel: the same table
  EXPECT_EQ(table.normals, first);

  // A flat 20 x 20 grid of quads in z = 0, more nodes than the cylinder.
  auto& m = session.mandrel;
  const int side = 21;
  ASSERT_GT(side * side, m.IPTOT);
  m.mesh_mandrel = 1;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      add_mesh_node(session, j * side + i + 1, {double(i), double(j), 0}, 0);
  m.IPTOT = side * side;
  m.NOPNT = side * side;
  m.element_count = 0;
  for (int j = 0; j + 1 < side; ++j)
    for (int i = 0; i + 1 < side; ++i) {
      const int a = j * side + i + 1;
      m.element_nodes[static_cast<std::size_t>(m.element_count++)] = {a, a + 1, a + side + 1,
                                                                      a + side};
    }
  // One degenerate element (three nodes on a line) adds nothing.
  m.element_nodes[static_cast<std::size_t>(m.element_count++)] = {1, 2, 3, 0};
  advanced_graphics_build(session, 2);
  ASSERT_EQ(table.normals.size(), static_cast<std::size_t>(side * side) + 1);
  for (int n = 1; n <= side * side; ++n)
    EXPECT_EQ(table.normals[static_cast<std::size_t>(n)], (Vec3{0, 0, 1})) << n;
  // The box of the nodes sets the scene.
  const auto& w = session.graphics.gl3d.window;
  EXPECT_NEAR(w.scene_centre[0], 10, 1e-5);
  EXPECT_NEAR(w.scene_radius, 0.5 * std::sqrt(800.0), 1e-4);
}

TEST_F(SceneBuildTest, AFibrePathSceneShowsThePathAxesAndTheRingsOnce) {
  read_cylinder_mandrel();
  session.path.join_path_limits = {{0, 20, 55}, {0, 80, 55}};
  struct Case {
    const char* what;
    int path_count;
    std::vector<std::string> names;
  } cases[] = {
      {"a path and rings", 1, {"Mandrel", "Fibre Path", "Origin/Axes", "Path Limits"}},
      {"the rings are gone", 1, {"Mandrel", "Fibre Path", "Origin/Axes"}},
      {"no path", 0, {"Mandrel", "Origin/Axes"}},
  };
  load_payout(4);  // eight points as a fibre path
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session.payout.path_count = c.path_count;
    advanced_graphics_build(session, 2);
    EXPECT_EQ(registry_names(), c.names);
    if (c.path_count > 0) {
      EXPECT_EQ(entry("Fibre Path").shown, 1);
      EXPECT_EQ(entry("Fibre Path").line_width, 3.0f);
      // One strip through all eight slots: seven segments.
      EXPECT_EQ(list_vertices(entry("Fibre Path").list).size(), 14u);
    }
    const auto axes = extent(list_vertices(entry("Origin/Axes").list));
    EXPECT_NEAR(axes[1][0], 205 * 5.0, 1e-3);
  }
  EXPECT_TRUE(session.path.join_path_limits.empty());
}

TEST_F(SceneBuildTest, TheLimitRingsStandAtTheirPlaceAndRadius) {
  read_cylinder_mandrel();
  session.path.join_path_limits = {{0, 20, 55}};
  advanced_graphics_build(session, 2);
  const auto ring = list_vertices(entry("Path Limits").list);
  ASSERT_EQ(ring.size(), 72u);  // 36 segments
  for (const Vec3& p : ring) {
    EXPECT_NEAR(p[0], 20, 1e-3);
    EXPECT_NEAR(std::hypot(p[1], p[2]), 55, 1e-3);
  }
}

TEST_F(SceneBuildTest, TheStaticSceneIsLoadedFromTheProgramFolder) {
  read_cylinder_mandrel();
  load_payout(2);
  write("cell.stl",
        "solid cell\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 100 0 0\nvertex 0 100 "
        "0\nendloop\nendfacet\nendsolid cell\n");
  session.mandrel.scene_stl_file = "cell.stl";
  for (int i = 0; i < 2; ++i)  // the scale and the datum, as they stand
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  advanced_graphics_build(session, 4);
  EXPECT_EQ(registry_names().back(), "Static Scene");
  const DisplayListEntry& scene = entry("Static Scene");
  EXPECT_EQ(scene.shown, 1);
  EXPECT_EQ(scene.rotates, 0);
  EXPECT_EQ(scene.colour, (GlColour{1, 0.5f, 0}));
  const auto box = extent(list_vertices(scene.list));
  EXPECT_NEAR(box[1][0], 100, 1e-3);
  EXPECT_NEAR(box[1][1], 100, 1e-3);
  EXPECT_EQ(session.mandrel.scene_triangles.size(), 9u);
}

// Capped cylinders and cones from P to Q, in any direction; coincident ends
// draw nothing.
TEST_F(SceneBuildTest, CappedCylindersRunFromPToQ) {
  advanced_graphics_build(session, 1);
  struct Case {
    Vec3 p, q;
    double r0, r1;
    std::size_t axis;  // the axis the cylinder lies along
  } cases[] = {
      {{0, 0, 0}, {0, 0, 10}, 2, 2, 2},
      {{5, 0, 0}, {-15, 0, 0}, 1, 3, 0},
      {{0, 7, 1}, {0, -3, 1}, 2, 0, 1},
      {{1, 2, -3}, {1, 2, -13}, 1.5, 1.5, 2},
  };
  GLUquadric* quadric = gluNewQuadric();
  for (const Case& c : cases) {
    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    gl_cylinder(quadric, c.r0, c.r1, c.p, c.q);
    glEndList();
    const auto box = extent(list_vertices(list));
    const double r = std::max(c.r0, c.r1);
    for (std::size_t i = 0; i < 3; ++i) {
      const double low = i == c.axis ? std::min(c.p[i], c.q[i]) : c.p[i] - r;
      const double high = i == c.axis ? std::max(c.p[i], c.q[i]) : c.p[i] + r;
      EXPECT_NEAR(box[0][i], low, 1e-3) << i;
      EXPECT_NEAR(box[1][i], high, 1e-3) << i;
    }
  }
  const unsigned empty = glGenLists(1);
  glNewList(empty, GL_COMPILE);
  gl_cylinder(quadric, 1, 1, {3, 3, 3}, {3, 3, 3});
  gl_cylinder(nullptr, 1, 1, {0, 0, 0}, {0, 0, 1});
  glEndList();
  EXPECT_TRUE(list_vertices(empty).empty());
  gluDeleteQuadric(quadric);
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// The triangles a compiled list sends, counted in feedback mode.
int triangles_of(unsigned list) {
  std::vector<GLfloat> feedback(200000);
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
  glRenderMode(GL_FEEDBACK);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glCallList(list);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  const int used = glRenderMode(GL_RENDER);
  int triangles = 0;
  for (int i = 0; i < used; i += 2 + 3 * 3) {
    if (feedback[static_cast<std::size_t>(i)] != static_cast<GLfloat>(GL_POLYGON_TOKEN)) return -1;
    ++triangles;
  }
  return triangles;
}

TEST_F(SceneBuildTest, TheBandsListHoldsEveryPassOfTheCircuit) {
  struct Case {
    int type;
    int passes;
    int triangles;
  } cases[] = {
      {15, 3, 3 * 7 * 6},  // 8 records: 7 band steps of 6 triangles a pass
      {19, 2, 2 * 7 * 6},  // passes side by side along X
      {15, 0, 0},
      {38, 3, 0},  // a payout type without bands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    read_cylinder_mandrel();
    load_payout(8);
    session.payout.circuit_start_dir[1] = {1, 0, 0};
    session.payout.no_passes = c.passes;
    session.payout.payout_type = c.type;
    session.program.view_2d.shown_winding = 4;
    advanced_graphics_build(session, 4);
    ASSERT_TRUE(gl_window_open(session));
    ASSERT_TRUE(host.gl.make_current());
    EXPECT_EQ(triangles_of(entry("Bands").list), c.triangles);
  }
}

}  // namespace
}  // namespace wyndra
