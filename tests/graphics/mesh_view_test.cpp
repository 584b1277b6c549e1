#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/drawing_primitives.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/view_projection.h"
#include "views2d_fixture.h"

namespace wyndra {
namespace {

using platform::CanvasItem;
using platform::PenStyle;
using platform::rgb;

constexpr platform::Colour kPath = rgb(255, 0, 255);
constexpr platform::Colour kMarker = rgb(0, 0, 255);
constexpr platform::Colour kRed = rgb(255, 0, 0);
constexpr platform::Colour kWhite = rgb(255, 255, 255);
constexpr platform::Colour kBlack = rgb(0, 0, 0);

class MeshViewTest : public testing::Views2dTest {
 protected:
  MeshViewTest() {
    mesh_cylinder();
    session.program.display_mode = 2;
  }
  // One circuit over the cylinder: its second point lies on an element
  // facing away from the viewer (angles 0: the viewer looks down -Z).
  void front_back_front_path() {
    PayoutState& p = session.payout;
    const Vec3 points[] = {{10, 3.8, 9.2}, {30, 3.8, -9.2}, {50, 3.8, 9.2}, {70, 3.8, 9.2}};
    const int elements[] = {1, 4, 1, 1};
    for (int i = 0; i < 4; ++i) {
      p.path_xyz[static_cast<std::size_t>(i + 1)] = points[i];
      p.path_element[static_cast<std::size_t>(i + 1)] = elements[i];
    }
    p.circuit_table[1] = {1, 4};
    p.path_count = 1;
  }
  void paint() { paint_main_window(session); }
};

TEST_F(MeshViewTest, ProjectionTurnsAboutXThenYThenZ) {
  const double q = std::numbers::pi / 2;
  struct Case {
    std::array<float, 3> angles;
    Vec3 p;
    ViewPoint expected;
  } cases[] = {
      {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {{static_cast<float>(q), 0, 0}, {1, 2, 3}, {1, -3, 2}},
      {{0, static_cast<float>(q), 0}, {1, 2, 3}, {3, 2, -1}},
      {{0, 0, static_cast<float>(q)}, {1, 2, 3}, {-2, 1, 3}},
  };
  for (const auto& c : cases) {
    session.program.view_2d.angles = c.angles;
    set_view_matrix(session);
    const ViewPoint v = project(session, c.p);
    EXPECT_NEAR(v.x, c.expected.x, 1e-6);
    EXPECT_NEAR(v.y, c.expected.y, 1e-6);
    EXPECT_NEAR(v.depth, c.expected.depth, 1e-6);
  }
}

TEST_F(MeshViewTest, FitTakesInTheMandrelAndForAPayoutItsClearance) {
  MandrelState& m = session.mandrel;
  m = MandrelState{};
  m.MAN[0] = {0, 10, 0, 0};
  m.MAN[1] = {100, 10, 0, 0};
  m.NOPNT = 2;
  struct Case {
    const char* what;
    int extent_mode;
    int zoom;
    std::array<double, 4> before;
    std::array<double, 4> expected;
  } cases[] = {
      // Box X 0..100, Y -10..10 with 4 % margin, widened to the aspect 0.5.
      {"mandrel", 0, 0, {}, {-2, -26, 102, 26}},
      // X -15..115, R 25 with the payout clearance of 15.
      {"payout", 4, 0, {}, {-17.6, -33.8, 117.6, 33.8}},
      // Zoomed: the centre kept, no margin, only heightened to the aspect.
      {"zoomed", 0, 1, {10, 0, 30, 2}, {10, -4, 30, 6}},
  };
  session.payout.file.payout_clearance = 15;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session.program.view_2d.shown_winding = c.extent_mode;
    session.program.view_2d.view_hold = c.zoom;
    session.program.view_2d.window = c.before;
    DRAMAN(session);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(session.program.view_2d.window[i], c.expected[i], 1e-9);
  }
}

TEST_F(MeshViewTest, ANullClientAreaDrawsNothing) {
  for (const auto& size : {std::array<int, 2>{0, 500}, {1000, 0}}) {
    host.window.canvas().clear();
    set_client(size[0], size[1]);
    DRAMAN(session);
    EXPECT_TRUE(items().empty());
  }
}

TEST_F(MeshViewTest, BackSurfaceCullOutlinesTheElementsFacingTheViewer) {
  // Seen down -Z, four of the eight elements face the viewer.
  for (const int cull : {1, 0}) {
    host.window.canvas().clear();
    session.graphics.views2d.back_surface_cull = cull;
    DRAMAN(session);
    int outlines = 0;
    for (const auto& item : items())
      if (item.kind == CanvasItem::Kind::polyline && item.pen == kRed &&
          item.pen_style == PenStyle::solid && item.points.size() == 5)
        ++outlines;
    EXPECT_EQ(outlines, cull == 1 ? 4 : 8);
  }
  // An element lying in the screen plane (the depth of its normal 0.0005)
  // is culled, and outlined without culling.
  MandrelState& m = session.mandrel;
  m.element_count = 1;
  add_mesh_node(session, 1, {0, 0, 0}, 0);
  add_mesh_node(session, 2, {10, 0, 0}, 0);
  add_mesh_node(session, 16, {0, 0.0005, -1}, 0);
  m.element_nodes[0] = {1, 2, 15, 16};
  for (const int cull : {1, 0}) {
    host.window.canvas().clear();
    session.graphics.views2d.back_surface_cull = cull;
    DRAMAN(session);
    EXPECT_EQ(lines_in(kRed), cull == 1 ? 0 : 1);
  }
}

TEST_F(MeshViewTest, HiddenFibreModesDrawTheirSegmentsAndMarkers) {
  front_back_front_path();
  struct Case {
    int mode;
    int solid_path_lines;
    int solid_blue_lines;  // after a marker its pen draws on
    int dashed_blue_lines;
    int white_lines;
    int markers;
    int band_fills;
  } cases[] = {
      // Visible segments only, a start and an end marker; the end segment
      // is drawn with the pen the start marker left.
      {1, 1, 1, 0, 0, 2, 0}, {2, 2, 0, 1, 0, 2, 0},  // the hidden one dashed blue
      {3, 2, 0, 1, 0, 2, 0}, {4, 0, 0, 0, 3, 0, 0},  // from the end back to the start, in white
      {5, 0, 0, 0, 0, 2, 0},                         // the markers alone
      {6, 0, 0, 0, 0, 0, 2},                         // visible segments as bands, no markers
  };
  session.payout.band_width = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    session.program.view_2d.hidden_style = c.mode;
    session.program.view_2d.angles = {0, 0, 0};
    paint();
    EXPECT_EQ(lines_in(kPath), c.solid_path_lines);
    EXPECT_EQ(lines_in(kMarker), c.solid_blue_lines);
    EXPECT_EQ(lines_in(kMarker, PenStyle::dash), c.dashed_blue_lines);
    EXPECT_EQ(lines_in(kWhite), c.white_lines);
    EXPECT_EQ(fills_in(kMarker), c.markers);
    EXPECT_EQ(fills_in(kBlack), 2 * c.band_fills);
    EXPECT_TRUE(host.dialog_host.shown.empty());
    // Mode 4 turns the view about X to face the last point.
    if (c.mode == 4) {
      EXPECT_NEAR(session.program.view_2d.angles[0], std::atan2(3.8, 9.2), 1e-6);
    }
  }
}

TEST_F(MeshViewTest, BandWidthIsAskedOnceAfterThePaintAndKept) {
  front_back_front_path();
  session.program.view_2d.hidden_style = 6;
  session.payout.band_width = 0;
  paint();
  // The paint asks nothing: it drew the mandrel and stopped at the band.
  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_EQ(fills_in(kBlack), 0);
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_set_text(1036, "4");
    d.user_click(platform::id_ok);
  });
  host.window.run_posted_tasks();
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{108});
  EXPECT_FLOAT_EQ(session.payout.band_width, 4.0f);
  EXPECT_EQ(fills_in(kBlack), 4);
  paint();
  host.window.run_posted_tasks();
  EXPECT_EQ(host.dialog_host.shown.size(), 1u);
}

TEST_F(MeshViewTest, CancelledBandWidthDrawsNoBandsAndIsNotAskedAgain) {
  front_back_front_path();
  session.program.view_2d.hidden_style = 6;
  session.payout.band_width = 0;
  paint();
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  host.window.run_posted_tasks();
  for (int repaint = 0; repaint < 3; ++repaint) {
    paint();
    host.window.run_posted_tasks();
  }
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{108});
  EXPECT_EQ(session.payout.band_width, 0.0f);
  EXPECT_EQ(fills_in(kBlack), 0);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
