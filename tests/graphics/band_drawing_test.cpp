#include "graphics/views2d/band_drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/views2d/view_projection.h"
#include "post/graphs/graph_mapping.h"
#include "views2d_fixture.h"

namespace wyndra {
namespace {

using platform::CanvasItem;
using platform::rgb;

constexpr platform::Colour kBlack = rgb(0, 0, 0);

// A payout on an X,R cylinder of radius 50 from X 0 to 200, two slots per
// record; the view maps X 0..200, Y -50..50 onto 1000 x 500 pixels (five
// pixels a unit).
class BandDrawingTest : public testing::Views2dTest {
 protected:
  BandDrawingTest() {
    MandrelState& m = session.mandrel;
    m.MAN[0] = {0, 50, 0, 0};
    m.MAN[1] = {200, 50, 0, 0};
    m.NOPNT = 2;
    session.payout.band_width = 10;
    session.payout.payout_type = 15;
    graph_setup_mapping(session, 1000, 500, 0, 200, -50, 50);
  }
  // Two payout records at the angle from the top of the cylinder, along X.
  void records_at(double y, double z) {
    PayoutState& p = session.payout;
    p.path_xyz[1] = {100, y, z};
    p.path_xyz[2] = {100, 1.3 * y, 1.3 * z};
    p.path_xyz[3] = {110, y, z};
    p.path_xyz[4] = {110, 1.3 * y, 1.3 * z};
    p.circuit_table[1] = {1, 4};
    p.circuit_start_dir[1] = {1, 0, 0};
    p.path_count = 1;
  }
  // Pixel height of each filled polygon of the colour.
  std::vector<int> heights(platform::Colour colour) {
    std::vector<int> out;
    for (const auto& item : items()) {
      if (item.kind != CanvasItem::Kind::polygon || item.fill != colour) continue;
      int lo = item.points[0].y, hi = lo;
      for (const auto& p : item.points) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
      }
      out.push_back(hi - lo);
    }
    return out;
  }
};

TEST_F(BandDrawingTest, FilledBandHasBlackEdgeStripsAndAColouredCentre) {
  records_at(0, 50);
  int status = 7;
  DRWBND(session, 0, 1, kBandFilled, 1, nullptr, 0.0, 0.0, status);
  EXPECT_EQ(status, 0);
  // Band width 10: edges 1 wide (5 px) on each side, a centre 8 wide (40 px).
  EXPECT_EQ(heights(kBlack), (std::vector<int>{5, 5}));
  EXPECT_EQ(heights(rgb(192, 192, 192)), (std::vector<int>{40}));
}

TEST_F(BandDrawingTest, CentreColourFollowsTheFileOfAList) {
  records_at(0, 50);
  struct Case {
    int count;
    int index;
    platform::Colour centre;
  } cases[] = {
      {1, 1, rgb(192, 192, 192)}, {3, 1, rgb(0, 128, 0)}, {3, 2, rgb(128, 128, 0)},
      {3, 3, rgb(0, 0, 128)},     {6, 6, rgb(128, 0, 0)}, {3, 0, rgb(192, 192, 192)},
  };
  for (const auto& c : cases) {
    host.window.canvas().clear();
    session.graphics.views2d.view_file_count = c.count;
    session.graphics.views2d.view_file_index = c.index;
    int status = 0;
    DRWBND(session, 0, 1, kBandFilled, 1, nullptr, 0.0, 0.0, status);
    EXPECT_EQ(heights(c.centre).size(), 1u) << c.count << " files, file " << c.index;
  }
}

TEST_F(BandDrawingTest, BandsOnTheFarSideAreCulledFromDepthMinusPointTwo) {
  // The surface normal of the cylinder is radial: its depth is z / 50.
  for (const double depth : {-0.2, -0.19}) {
    host.window.canvas().clear();
    records_at(50 * std::sqrt(1 - depth * depth), 50 * depth);
    int status = 7;
    DRWBND(session, 0, 1, kBandFilled, 1, nullptr, 0.0, 0.0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(items().empty(), depth == -0.2) << depth;
  }
}

TEST_F(BandDrawingTest, EdgeRecordIsOneRecordACallAcrossThePoint) {
  // Fibre path data: consecutive slots, the normal from the surface.
  PayoutState& p = session.payout;
  p.path_xyz[1] = {100, 0, 50};
  p.path_xyz[2] = {110, 0, 50};
  p.circuit_table[1] = {1, 2};
  p.path_count = 1;
  std::vector<BandEdgeRecord> records;
  int status = 7;
  for (int call = 1; call <= 2; ++call) {
    DRWBND(session, 0, 2, kBandRecord, 0, &records, 0.5, 0.0, status);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(call));
  }
  EXPECT_EQ(status, 0);
  // Direction +X, normal +Z: the band runs across Y, X shifted by the offset.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(records[0].plus[k], (Vec3{110.5, 5, 50})[k], 1e-9);
    EXPECT_NEAR(records[0].minus[k], (Vec3{110.5, -5, 50})[k], 1e-9);
  }
}

TEST_F(BandDrawingTest, PayoutTypeWithoutBandsIsRefused) {
  records_at(0, 50);
  struct Case {
    int type;
    int mesh;
  } cases[] = {{38, 0}, {38, 1}, {15, 1}};  // type 15 records carry no normal
  for (const auto& c : cases) {
    host.window.canvas().clear();
    host.text.raw.clear();
    session.payout.payout_type = c.type;
    session.mandrel.mesh_mandrel = c.mesh;
    int status = 0;
    DRWBND(session, 0, 1, kBandFilled, 1, nullptr, 0.0, 0.0, status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(items().empty());
    EXPECT_NE(host.text.raw.find("Band Option not avialable"), std::string::npos);
  }
}

// Option 5 inside a display list's triangles: 18 vertices, 12 in the edge
// colour and 6 in the centre colour, lifted 1.5 along the normal.
TEST_F(BandDrawingTest, TrianglesForThe3dBandsList) {
  records_at(0, 50);
  ASSERT_TRUE(host.gl.open("bands", {0, 0, 64, 64}));
  ASSERT_TRUE(host.gl.make_current());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 200, -100, 100, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  std::vector<GLfloat> feedback(1000);
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR, feedback.data());
  glRenderMode(GL_FEEDBACK);
  glBegin(GL_TRIANGLES);
  int status = 7;
  DRWBND(session, 0, 1, kBandTriangles, 1, nullptr, 0.0, 0.0, status);
  glEnd();
  const int used = glRenderMode(GL_RENDER);
  EXPECT_EQ(status, 0);
  // Each polygon token: the count 3, then per vertex x, y, z and r, g, b, a.
  int blue = 0, cyan = 0, triangles = 0;
  for (int i = 0; i < used;) {
    ASSERT_EQ(feedback[static_cast<std::size_t>(i)], static_cast<GLfloat>(GL_POLYGON_TOKEN));
    ASSERT_EQ(feedback[static_cast<std::size_t>(i + 1)], 3.0f);
    ++triangles;
    for (int v = 0; v < 3; ++v) {
      const GLfloat* vertex = &feedback[static_cast<std::size_t>(i + 2 + 7 * v)];
      EXPECT_NEAR(vertex[2], (1 - 51.5 / 100) / 2, 1e-5);  // z 51.5 in the window's depth range
      if (vertex[3] == 0 && vertex[4] == 0 && vertex[5] == 1) ++blue;
      if (vertex[3] == 0 && vertex[4] == 1 && vertex[5] == 1) ++cyan;
    }
    i += 2 + 21;
  }
  EXPECT_EQ(triangles, 6);
  EXPECT_EQ(blue, 12);
  EXPECT_EQ(cyan, 6);
}

}  // namespace
}  // namespace wyndra
