// The markers' sphere strips drawn from arrays against gluSphere itself:
// GL feeds both back, vertex for vertex, under the same lighting and the
// same transforms.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "graphics/gl/glu_sphere_strips.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

// Each vertex fed back: window x, y, z, the lit colour (4) and the texture
// coordinates (4), which GL generates from the vertex's normal in the eye.
constexpr std::size_t kFedVertex = 11;

std::vector<GLfloat> fed_back(const std::function<void()>& draw) {
  std::vector<GLfloat> buffer(1 << 18);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  EXPECT_GT(n, 0) << "nothing fed back, or more than the buffer holds";
  buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return buffer;
}

// The vertices of the polygons fed back, in order, and each polygon's count
// of corners.
struct FedPolygons {
  std::vector<int> corners;
  std::vector<std::array<GLfloat, kFedVertex>> vertices;
};

FedPolygons polygons_of(const std::vector<GLfloat>& fed) {
  FedPolygons out;
  for (std::size_t i = 0; i + 1 < fed.size();) {
    const auto token = static_cast<GLint>(fed[i++]);
    if (token != GL_POLYGON_TOKEN) {
      ADD_FAILURE() << "token " << token << " where a polygon was expected";
      break;
    }
    const auto corners = static_cast<std::size_t>(fed[i++]);
    out.corners.push_back(static_cast<int>(corners));
    for (std::size_t k = 0; k < corners && i + kFedVertex <= fed.size(); ++k, i += kFedVertex) {
      std::array<GLfloat, kFedVertex> v{};
      std::copy(fed.begin() + static_cast<std::ptrdiff_t>(i),
                fed.begin() + static_cast<std::ptrdiff_t>(i + kFedVertex), v.begin());
      out.vertices.push_back(v);
    }
  }
  return out;
}

struct SphereCase {
  double radius;
  int slices;
  int stacks;
};

TEST(GluSphereStrips, DrawnFromArraysFeedBackWhatGluSphereFeedsBack) {
  platform::fake::FakeHost host;
  ASSERT_TRUE(host.gl.open("sphere", {0, 0, 64, 64}));
  ASSERT_TRUE(host.gl.make_current());
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat light_at[4] = {0.3f, -0.5f, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, light_at);
  // GL generates texture coordinates only for a texture it can apply: one
  // texel of one.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLubyte texel[4] = {255, 255, 255, 255};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glEnable(GL_TEXTURE_2D);
  for (const GLenum coordinate : {GL_S, GL_T, GL_R}) {
    glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
  }
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glEnable(GL_TEXTURE_GEN_R);

  // Seen as it stands, and turned so that z lies across the screen: each
  // coordinate of a point is then fed back whole at least once (the
  // turn's entries are 0 and 1, and the window spans the sphere by a
  // power of two, so no rounding enters).
  const GLfloat as_it_stands[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const GLfloat turned[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  const SphereCase cases[] = {{8, 6, 6},  {0.75, 6, 6},   {0.3, 3, 2},
                              {3, 16, 9}, {0.01, 24, 12}, {100, 5, 3}};
  for (const SphereCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius << ", " << c.slices << " slices, "
                                      << c.stacks << " stacks");
    int half = 1;
    while (half < c.radius * 1.01) half *= 2;
    glViewport(-half, -half, 2 * half, 2 * half);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -half, half, -half, half);
    glMatrixMode(GL_MODELVIEW);
    for (const GLfloat* view : {as_it_stands, turned}) {
      glLoadMatrixf(view);
      const std::vector<GLfloat> by_glu = fed_back([&] {
        GLUquadric* quadric = gluNewQuadric();
        ASSERT_NE(quadric, nullptr);
        gluSphere(quadric, c.radius, c.slices, c.stacks);
        gluDeleteQuadric(quadric);
      });
      const std::vector<GLfloat> by_arrays = fed_back([&] {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        for (const SphereStrip& strip : glu_sphere_strips(c.radius, c.slices, c.stacks)) {
          glVertexPointer(3, GL_FLOAT, 0, strip.points.data());
          glNormalPointer(GL_FLOAT, 0, strip.normals.data());
          glDrawArrays(strip.mode, 0, static_cast<GLsizei>(strip.points.size() / 3));
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
      });
      // Where GL puts the south pole.
      const GLfloat south[3] = {0, 0, static_cast<GLfloat>(-c.radius)};
      const std::vector<GLfloat> pole = fed_back([&] {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, south);
        glDrawArrays(GL_POINTS, 0, 1);
        glDisableClientState(GL_VERTEX_ARRAY);
      });
      ASSERT_EQ(pole.size(), 1 + kFedVertex);
      const FedPolygons glu = polygons_of(by_glu);
      const FedPolygons arrays = polygons_of(by_arrays);
      ASSERT_EQ(arrays.corners, glu.corners);
      ASSERT_EQ(arrays.vertices.size(), glu.vertices.size());
      // Every vertex equal, but for the normal and lit colour of the south
      // pole: gluSphere gives it whatever normal lies in memory it never
      // wrote (seen: 8.3e29 across for 3 slices and 4 stacks), the strips
      // the pole's own, straight down.
      int poles = 0;
      for (std::size_t k = 0; k < glu.vertices.size(); ++k) {
        const auto& g = glu.vertices[k];
        const auto& a = arrays.vertices[k];
        const bool at_pole = std::equal(a.begin(), a.begin() + 3, pole.begin() + 1);
        poles += at_pole;
        const std::size_t compared = at_pole ? 3 : kFedVertex;
        const auto differ = std::mismatch(a.begin(), a.begin() + compared, g.begin());
        const auto at = static_cast<std::size_t>(differ.first - a.begin());
        ASSERT_EQ(at, compared) << "vertex " << k << ", float " << at << ": " << a[at]
                                << " from arrays, " << g[at] << " from gluSphere";
        if (at_pole) {
          for (std::size_t m = 0; m < 3; ++m)
            EXPECT_NEAR(a[7 + m], -view[8 + m], 1e-6) << "the south pole's normal, " << m;
        }
      }
      EXPECT_EQ(poles, c.slices) << "one fan about the south pole, a corner each slice";

      // The normals reached the feedback: each of unit length, and they
      // point every way, so that a wrong normal would have shown.
      GLfloat lowest = 1;
      GLfloat highest = -1;
      for (const auto& a : arrays.vertices) {
        EXPECT_NEAR(std::hypot(a[7], a[8], a[9]), 1, 1e-5);
        lowest = std::min({lowest, a[7], a[8], a[9]});
        highest = std::max({highest, a[7], a[8], a[9]});
      }
      EXPECT_LT(lowest, -0.99);
      EXPECT_GT(highest, 0.99);
    }
  }
}

}  // namespace
}  // namespace wyndra
