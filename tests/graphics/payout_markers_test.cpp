// The payout markers as the 3D window draws them: spheres where they show
// large enough, flat discs of the sphere's size and lit colour where not.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../support/live_heap.h"
#include "base/higher_layers.h"
#include "gl3d_fixture.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/graphics_commands.h"

namespace wyndra {
namespace {

using testing::Gl3dFixture;

constexpr int kRecords = 40;
constexpr double kMarkerRadius = 8;

// How the user looks at the scene: as built (from the top), turned by the
// trackball, or playing the winding (lists turned by the mandrel angle).
enum class View { top, turned, playing };

const char* name(View v) {
  return v == View::top ? "top" : v == View::turned ? "turned" : "playing";
}

struct WindowPoint {
  double x = 0;  // pixels from the left
  double y = 0;  // pixels from the bottom
};

int bytes_differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

class PayoutMarkersTest : public Gl3dFixture {
 protected:
  // The cylinder with a payout of records_ records, viewed as a payout, then
  // looked at as the view says with the window zoomed by the factor (above 1
  // shows more of the scene, each marker smaller).
  void build(View view, double zoom) {
    read_cylinder_mandrel();
    load_payout(records_);
    if (lattice_columns_ > 0) {
      // The eyes on a lattice across the top of the scene, each at another
      // place within its cell (golden and silver ratio steps).
      for (int k = 1; k <= records_; ++k) {
        const double u = std::fmod(0.6180339887 * k, 1.0);
        const double v = std::fmod(0.4142135624 * k, 1.0);
        session.payout.path_xyz[static_cast<std::size_t>(2 * k)] = {
            lattice_step_ * (k % lattice_columns_ + u / 3),
            lattice_step_ * (k / lattice_columns_ + v / 3), 75};
      }
    }
    session.program.view_2d.shown_winding = 4;
    advanced_graphics_build(session, 4);
    ASSERT_TRUE(gl_window_open(session));
    auto& playback = session.graphics.gl3d.playback;
    playback.playback_mode = 1;
    if (view == View::turned) {
      host.gl.on_mouse_move(400, 300, 0);
      if (drag_[0] == 0 && drag_[1] == 0) {
        host.gl.on_mouse_move(430, 340, platform::gl_left);
        host.gl.on_mouse_move(470, 330, platform::gl_left);
      } else {
        host.gl.on_mouse_move(400 + drag_[0] / 2, 300 + drag_[1] / 2, platform::gl_left);
        host.gl.on_mouse_move(400 + drag_[0], 300 + drag_[1], platform::gl_left);
      }
    }
    auto& window = session.graphics.gl3d.window;
    window.view_zoom = zoom;
    gl_projection_setup(session);
    window.view_zoom = 1;
    if (view == View::playing) {
      playback.playback_first = 2;
      playback.playback_last = 2 * records_;
      playback.playback_step = 2;
      playback.playback_mode = 3;
    }
  }

  // One frame, RGBA rows from the bottom; a playing view always shows the
  // same record.
  std::vector<std::uint8_t> frame() {
    session.graphics.gl3d.playback.playback_slot = 14;
    host.gl.request_paint();
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(host.gl.read_pixels(rgba, size_));
    return rgba;
  }
  std::array<int, 3> colour_at(const std::vector<std::uint8_t>& rgba, int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width) +
                            static_cast<std::size_t>(x)) *
                           4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
  }

  // The model-view matrix the markers' list was drawn under in the last
  // paint: turned by the mandrel angle in a simulated frame.
  void markers_model_view(GLdouble* m) {
    const auto& frame = session.graphics.gl3d.frame;
    glPushMatrix();
    if (frame.frame_list != 0) glRotated(frame.sim_pose_angles[0], 1, 0, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
  }
  // The matrices of the last paint the markers' list was drawn under (the
  // markers turn with the mandrel while playing), read from GL once for as
  // many points as a check projects.
  struct Projection {
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    WindowPoint at(const Vec3& p) const {
      GLdouble x = 0, y = 0, z = 0;
      gluProject(p[0], p[1], p[2], model, projection, viewport, &x, &y, &z);
      return {x, y};
    }
  };
  Projection last_paint() {
    EXPECT_TRUE(host.gl.make_current());
    Projection m{};
    markers_model_view(m.model);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    glGetIntegerv(GL_VIEWPORT, m.viewport);
    return m;
  }
  // Where a point of the markers' list shows under the matrices of the last
  // paint.
  WindowPoint window_point(const Vec3& p) { return last_paint().at(p); }
  // The diameter in pixels of a marker sphere: the span of its diameter
  // across the view, measured along the eye's x axis.
  double marker_diameter_on_screen() {
    EXPECT_TRUE(host.gl.make_current());
    GLdouble m[16];
    markers_model_view(m);
    const Vec3 p = eye(1);
    const double d = 2 * kMarkerRadius;
    const WindowPoint a = window_point(p);
    const WindowPoint b = window_point({p[0] + d * m[0], p[1] + d * m[4], p[2] + d * m[8]});
    return std::hypot(b.x - a.x, b.y - a.y);
  }
  static Vec3 eye_of(const Session& s, int record) {
    return s.payout.path_xyz[static_cast<std::size_t>(2 * record)];
  }
  Vec3 eye(int record) const { return eye_of(session, record); }

  // Each marker a GLU sphere of radius 8 with 6 slices and 6 stacks, placed
  // by a translation to its eye point and back: the markers' list is
  // replaced by this drawing. The sphere is compiled once, in a list of its
  // own that each marker calls: the same vertices under the same
  // translation, where compiling a sphere per marker took minutes in the
  // sanitizer build (GL keeps each strip compiled in a large block of its
  // own, which the sanitizer maps and clears one at a time).
  void draw_one_sphere_per_marker() {
    ASSERT_TRUE(host.gl.make_current());
    const unsigned sphere = glGenLists(2);
    ASSERT_NE(sphere, 0u);
    const unsigned list = sphere + 1;
    GLUquadric* quadric = gluNewQuadric();
    ASSERT_NE(quadric, nullptr);
    glNewList(sphere, GL_COMPILE);
    gluSphere(quadric, kMarkerRadius, 6, 6);
    glEndList();
    gluDeleteQuadric(quadric);
    glNewList(list, GL_COMPILE);
    for (int k = 1; k <= records_; ++k) {
      const Vec3 p = eye(k);
      glPushMatrix();
      glTranslated(p[0], p[1], p[2]);
      glCallList(sphere);
      glPopMatrix();
    }
    glEndList();
    const int at = find_display_list(session, "Payout Markers");
    ASSERT_GT(at, 0);
    session.graphics.gl3d.registry.entries[static_cast<std::size_t>(at)].list = list;
  }

  // Shows the markers, and unless told not the free fibres that end at their
  // centres, alone in front of a black backdrop at the far end of the view,
  // drawn first in place of the mandrel.
  void markers_before_black(bool fibres = true) {
    ASSERT_TRUE(host.gl.make_current());
    for (auto& e : session.graphics.gl3d.registry.entries) e.shown = 0;
    for (const char* shown : {"Mandrel", "Payout Markers", "Fib Pay Lines"}) {
      if (!fibres && std::string(shown) == "Fib Pay Lines") continue;
      const int at = find_display_list(session, shown);
      ASSERT_GT(at, 0);
      session.graphics.gl3d.registry.entries[static_cast<std::size_t>(at)].shown = 1;
    }
    glNewList(entry("Mandrel").list, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3d(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex3d(-1, -1, 0.999);
    glVertex3d(1, -1, 0.999);
    glVertex3d(1, 1, 0.999);
    glVertex3d(-1, 1, 0.999);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHTING);
    glEndList();
  }

  // Whether a free fibre shows in front of marker k's sphere, within the
  // disc of diameter d (pixels) that it shows: a part of it outside the
  // sphere and nearer the viewer than the sphere's middle.
  bool a_fibre_in_front(int k, double d) {
    GLdouble m[16];
    markers_model_view(m);
    const auto depth = [&](const Vec3& p) { return m[2] * p[0] + m[6] * p[1] + m[10] * p[2]; };
    const Projection projection = last_paint();
    const Vec3 e = eye(k);
    const WindowPoint c = projection.at(e);
    for (int j = 1; j <= records_; ++j) {
      const Vec3 a = session.payout.path_xyz[static_cast<std::size_t>(2 * j - 1)];
      const Vec3 b = eye(j);
      for (int i = 0; i <= 200; ++i) {
        const double t = i / 200.0;
        const Vec3 p{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
        if (std::hypot(std::hypot(p[0] - e[0], p[1] - e[1]), p[2] - e[2]) <= kMarkerRadius)
          continue;
        const WindowPoint w = projection.at(p);
        if (std::hypot(w.x - c.x, w.y - c.y) < d / 2 + 1.5 && depth(p) > depth(e)) return true;
      }
    }
    return false;
  }

  // Drawn after everything else: a short line inside each marker's sphere,
  // across the view 4 in front of its centre, which the sphere hides.
  void lines_inside_the_spheres() {
    ASSERT_TRUE(host.gl.make_current());
    GLdouble m[16];
    markers_model_view(m);
    const Vec3 across{m[0], m[4], m[8]};
    const Vec3 towards{m[2], m[6], m[10]};
    const unsigned list = named_display_list(session, "Inside", {0, 0, 1}, 1, 'V', 1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_LINES);
    for (int k = 1; k <= records_; ++k) {
      const Vec3 e = eye(k);
      for (const double side : {-3.0, 3.0})
        glVertex3d(e[0] + 4 * towards[0] + side * across[0],
                   e[1] + 4 * towards[1] + side * across[1],
                   e[2] + 4 * towards[2] + side * across[2]);
    }
    glEnd();
    glEndList();
  }

  // The marker centres of the last paint.
  std::vector<WindowPoint> marker_centres() {
    const Projection projection = last_paint();
    std::vector<WindowPoint> centres;
    for (int k = 1; k <= records_; ++k) centres.push_back(projection.at(eye(k)));
    return centres;
  }

  // Under a GL setting made by set, a turned view zoomed out until its
  // markers are under 4 px draws them as one sphere each, to the byte.
  void expect_small_markers_drawn_as_spheres_under(const std::function<void()>& set) {
    build(View::turned, 1);
    frame();
    const double at_zoom_1 = marker_diameter_on_screen();
    build(View::turned, at_zoom_1 / 3.5);
    ASSERT_TRUE(host.gl.make_current());
    set();
    const std::vector<std::uint8_t> drawn = frame();
    ASSERT_LT(marker_diameter_on_screen(), 4);
    draw_one_sphere_per_marker();
    EXPECT_EQ(bytes_differing(drawn, frame()), 0);
  }

  platform::Size size_;
  // How far the trackball is dragged for a turned view (0, 0: the usual
  // turn).
  std::array<int, 2> drag_{};
  int records_ = kRecords;
  // The eyes on a lattice of this many columns and this step rather than
  // along the helix (0: the helix).
  int lattice_columns_ = 0;
  double lattice_step_ = 60;
};

// A marker that shows 4 pixels across or more is drawn exactly as the GLU
// sphere of every marker, to the byte, however the view is turned, and also
// when the view is so close that some markers lie outside it.
TEST_F(PayoutMarkersTest, LargeMarkersShowExactlyAsOneGluSphereEach) {
  struct Case {
    View view;
    double zoom;
    bool some_outside;
  } cases[] = {{View::top, 1, false},      {View::turned, 1, false}, {View::playing, 1, false},
               {View::turned, 0.4, false}, {View::top, 0.12, true},  {View::playing, 0.06, true},
               {View::turned, 0.07, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name(c.view)) + " zoom " + std::to_string(c.zoom));
    build(c.view, c.zoom);
    const std::vector<std::uint8_t> drawn = frame();
    ASSERT_GE(marker_diameter_on_screen(), 4.5);
    int outside = 0;
    int inside = 0;
    for (const WindowPoint& p : marker_centres()) {
      const bool out = p.x < -30 || p.y < -30 || p.x > size_.width + 30 || p.y > size_.height + 30;
      outside += out;
      inside += !out;
    }
    EXPECT_EQ(outside > 0, c.some_outside);
    EXPECT_GT(inside, 0);
    draw_one_sphere_per_marker();
    EXPECT_EQ(bytes_differing(drawn, frame()), 0);
  }
}

bool within_a_level(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  return std::abs(a[0] - b[0]) <= 1 && std::abs(a[1] - b[1]) <= 1 && std::abs(a[2] - b[2]) <= 1;
}

// Zoomed out until a sphere would show just under 4 pixels across, each
// marker shows in the colour its GLU sphere shows at the pixel of its centre
// (the sphere's smooth shading, highlight and all), within a colour level,
// however the view is turned: the points of each case against the spheres
// drawn in their place on a black backdrop.
TEST_F(PayoutMarkersTest, SmallMarkersShowTheColourOfTheirSpheresCentrePixel) {
  struct Case {
    View view;
    std::array<int, 2> drag;
    double across;
  } cases[] = {{View::top, {0, 0}, 3.95},        {View::top, {0, 0}, 3.0},
               {View::turned, {0, 0}, 3.9},      {View::turned, {-120, 40}, 3.6},
               {View::turned, {20, -150}, 3.95}, {View::turned, {200, 90}, 3.3},
               {View::turned, {-40, -60}, 2.5},  {View::turned, {90, 0}, 3.8},
               {View::playing, {0, 0}, 3.8}};
  int all_compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name(c.view)) + " dragged " + std::to_string(c.drag[0]) + ", " +
                 std::to_string(c.drag[1]) + ", " + std::to_string(c.across) + " pixels across");
    drag_ = c.drag;
    build(c.view, 1);
    frame();
    const double at_zoom_1 = marker_diameter_on_screen();
    build(c.view, at_zoom_1 / c.across);
    markers_before_black(false);
    const std::vector<std::uint8_t> drawn = frame();
    const double d = marker_diameter_on_screen();
    ASSERT_NEAR(d, c.across, 0.01);
    const std::vector<WindowPoint> centres = marker_centres();
    draw_one_sphere_per_marker();
    const std::vector<std::uint8_t> spheres = frame();
    int compared = 0;
    for (std::size_t k = 0; k < centres.size(); ++k) {
      const WindowPoint& p = centres[k];
      const int x = static_cast<int>(std::floor(p.x));
      const int y = static_cast<int>(std::floor(p.y));
      if (x < 0 || y < 30 || x >= size_.width || y >= size_.height) continue;
      // No other marker reaches the pixel of this one's centre.
      bool alone = true;
      for (std::size_t j = 0; j < centres.size(); ++j)
        alone =
            alone && (j == k || std::hypot(centres[j].x - p.x, centres[j].y - p.y) > d / 2 + 1.5);
      if (!alone) continue;
      ++compared;
      const std::array<int, 3> sphere = colour_at(spheres, x, y);
      const std::array<int, 3> point = colour_at(drawn, x, y);
      ASSERT_NE(sphere, (std::array<int, 3>{0, 0, 0})) << "record " << k + 1;
      EXPECT_TRUE(within_a_level(point, sphere))
          << "record " << k + 1 << " at " << x << ", " << y << ": point " << point[0] << " "
          << point[1] << " " << point[2] << ", sphere " << sphere[0] << " " << sphere[1] << " "
          << sphere[2];
    }
    EXPECT_GT(compared, 0);
    all_compared += compared;
  }
  EXPECT_GT(all_compared, kRecords);
}

// Zoomed out until a sphere would show under 4 pixels across, each marker is
// a round point of the sphere's diameter in one colour (that of its sphere's
// centre pixel), and hides what the sphere hid: the free fibre ending at its
// centre, a line inside the sphere in front of its centre.
TEST_F(PayoutMarkersTest, SmallMarkersAreRoundPointsOfOneColourHidingWhatTheSphereHid) {
  for (const View view : {View::top, View::turned}) {
    for (const double across : {3.8, 3.0}) {
      SCOPED_TRACE(std::string(name(view)) + ", " + std::to_string(across) + " pixels across");
      build(view, 1);
      frame();
      const double at_zoom_1 = marker_diameter_on_screen();
      build(view, at_zoom_1 / across);
      markers_before_black();
      lines_inside_the_spheres();
      const std::vector<std::uint8_t> drawn = frame();
      const double d = marker_diameter_on_screen();
      ASSERT_NEAR(d, across, 0.01);
      const std::vector<WindowPoint> centres = marker_centres();
      draw_one_sphere_per_marker();
      const std::vector<std::uint8_t> spheres = frame();
      std::vector<std::array<int, 3>> expected;
      for (const WindowPoint& c : centres)
        expected.push_back(colour_at(spheres, std::clamp(static_cast<int>(c.x), 0, size_.width - 1),
                                     std::clamp(static_cast<int>(c.y), 0, size_.height - 1)));
      int inside = 0;
      int outside = 0;
      for (int k = 1; k <= kRecords; ++k) {
        const WindowPoint& c = centres[static_cast<std::size_t>(k - 1)];
        const std::array<int, 3>& colour = expected[static_cast<std::size_t>(k - 1)];
        const bool seen_whole = !a_fibre_in_front(k, d);
        for (int y = static_cast<int>(c.y) - 5; y <= static_cast<int>(c.y) + 5; ++y)
          for (int x = static_cast<int>(c.x) - 5; x <= static_cast<int>(c.x) + 5; ++x) {
            if (x < 0 || y < 30 || x >= size_.width || y >= size_.height) continue;
            const double r = std::hypot(x + 0.5 - c.x, y + 0.5 - c.y);
            const std::array<int, 3> got = colour_at(drawn, x, y);
            const bool lit = within_a_level(got, colour);
            if (r < d / 2 - 0.75) {
              if (!seen_whole) continue;
              ++inside;
              EXPECT_TRUE(lit) << "at " << x << ", " << y << ": " << got[0] << " " << got[1] << " "
                               << got[2] << ", the sphere's centre " << colour[0] << " "
                               << colour[1] << " " << colour[2];
              continue;
            }
            bool near_a_marker = false;
            for (const WindowPoint& o : centres)
              near_a_marker = near_a_marker || std::hypot(x + 0.5 - o.x, y + 0.5 - o.y) < d / 2 + 1;
            if (near_a_marker) continue;
            ++outside;  // the backdrop or a free fibre
            EXPECT_FALSE(lit) << "at " << x << ", " << y;
          }
      }
      EXPECT_GT(inside, kRecords / 4);
      EXPECT_GT(outside, kRecords * 10);
    }
  }
}

// Zoomed out, each marker covers a disc of the sphere's diameter d: the
// pixels whose centres lie within d / 2 of its centre, no more (no fringe
// around it) and no fewer. A disc's pixel count is bounded by the areas of
// the discs half a pixel diagonal smaller and larger, and over markers at
// many places within their pixels it averages the disc's area.
TEST_F(PayoutMarkersTest, SmallMarkersCoverADiscOfTheirDiameter) {
  constexpr double kPi = 3.141592653589793;
  lattice_columns_ = 8;
  for (const View view : {View::top, View::turned}) {
    for (const double across : {3.9, 3.2, 2.4}) {
      SCOPED_TRACE(std::string(name(view)) + ", " + std::to_string(across) + " pixels across");
      build(view, 1);
      frame();
      const double at_zoom_1 = marker_diameter_on_screen();
      build(view, at_zoom_1 / across);
      markers_before_black(false);
      const std::vector<std::uint8_t> drawn = frame();
      const double d = marker_diameter_on_screen();
      ASSERT_NEAR(d, across, 0.01);
      const double area = kPi * d * d / 4;
      const double half_diagonal = std::sqrt(0.5);
      const double fewest = kPi * std::pow(std::max(d / 2 - half_diagonal, 0.0), 2);
      const double most = kPi * std::pow(d / 2 + half_diagonal, 2);
      const std::vector<WindowPoint> centres = marker_centres();
      double sum = 0;
      int measured = 0;
      for (std::size_t k = 0; k < centres.size(); ++k) {
        const WindowPoint& c = centres[k];
        // Counted within 1.5 pixels of the disc; no other disc reaches there.
        const double counted = d / 2 + 1.5;
        const int reach = static_cast<int>(std::ceil(counted));
        if (c.x - reach < 0 || c.y - reach < 30 || c.x + reach >= size_.width ||
            c.y + reach >= size_.height)
          continue;
        bool alone = true;
        for (std::size_t j = 0; j < centres.size(); ++j)
          alone = alone && (j == k || std::hypot(centres[j].x - c.x, centres[j].y - c.y) >
                                          counted + d / 2 + half_diagonal);
        if (!alone) continue;
        int covered = 0;
        for (int y = static_cast<int>(c.y) - reach; y <= static_cast<int>(c.y) + reach; ++y)
          for (int x = static_cast<int>(c.x) - reach; x <= static_cast<int>(c.x) + reach; ++x)
            if (std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) <= counted)
              covered += colour_at(drawn, x, y) != std::array<int, 3>{0, 0, 0};
        EXPECT_GE(covered, fewest) << "record " << k + 1;
        EXPECT_LE(covered, most) << "record " << k + 1;
        sum += covered;
        ++measured;
      }
      ASSERT_GE(measured, kRecords / 2);
      EXPECT_NEAR(sum / measured, area, 0.1 * area) << measured << " markers";
    }
  }
}

// Thousands of small markers, drawn in many batches: each shows in the
// colour its GLU sphere shows at the pixel of its centre, the last as the
// first.
TEST_F(PayoutMarkersTest, EveryOneOfThousandsOfSmallMarkersShows) {
  records_ = 2500;
  lattice_columns_ = 50;
  lattice_step_ = 20;
  build(View::top, 1);
  frame();
  const double at_zoom_1 = marker_diameter_on_screen();
  build(View::top, at_zoom_1 / 3.5);
  markers_before_black(false);
  const std::vector<std::uint8_t> drawn = frame();
  ASSERT_LT(marker_diameter_on_screen(), 4);
  const std::vector<WindowPoint> centres = marker_centres();
  draw_one_sphere_per_marker();
  const std::vector<std::uint8_t> spheres = frame();
  int missing = 0;
  for (std::size_t k = 0; k < centres.size(); ++k) {
    const int x = static_cast<int>(std::floor(centres[k].x));
    const int y = static_cast<int>(std::floor(centres[k].y));
    ASSERT_TRUE(x >= 0 && y >= 30 && x < size_.width && y < size_.height) << "record " << k + 1;
    const std::array<int, 3> sphere = colour_at(spheres, x, y);
    ASSERT_NE(sphere, (std::array<int, 3>{0, 0, 0})) << "record " << k + 1;
    const bool shown = within_a_level(colour_at(drawn, x, y), sphere);
    missing += !shown;
    EXPECT_TRUE(shown) << "record " << k + 1;
  }
  EXPECT_EQ(missing, 0);
}

// A window whose small markers were drawn gives back, once closed, all it
// took: opened, drawn and closed four times, the process holds no more
// after the last close than after the second.
TEST_F(PayoutMarkersTest, ClosedWindowsOfSmallMarkersKeepNoMemory) {
  build(View::top, 1);
  frame();
  const double at_zoom_1 = marker_diameter_on_screen();
  std::vector<std::size_t> held;
  for (int round = 0; round < 4; ++round) {
    build(View::top, at_zoom_1 / 3.5);
    frame();
    ASSERT_LT(marker_diameter_on_screen(), 4);
    gl_window_destroy(session);
    held.push_back(testing::live_heap_bytes());
  }
  EXPECT_LT(held[3], held[1] + 256 * 1024)
      << held[1] << " bytes after the second close, " << held[3] << " after the fourth";
}

// In wireframe, or with the faces that face the viewer culled, a sphere
// shows no filled disc: small markers stay spheres, to the byte.
TEST_F(PayoutMarkersTest, SmallMarkersStaySpheresWhereTheirFacesShowUnfilled) {
  const auto wireframe = [] {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
  };
  const auto corners_only = [] { glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); };
  const auto front_culled = [] {
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
  };
  const std::function<void()> settings[] = {wireframe, corners_only, front_culled};
  const char* names[] = {"wireframe", "corners only", "front faces culled"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    expect_small_markers_drawn_as_spheres_under(settings[i]);
    ASSERT_TRUE(host.gl.make_current());
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
  }
}

// Where the lit colour of a sphere depends on where it stands (the viewer
// near the scene, or a light), one colour per marker cannot be had from one
// sphere: small markers stay spheres, to the byte.
TEST_F(PayoutMarkersTest, SmallMarkersStaySpheresWhereTheirLightDependsOnWhereTheyStand) {
  const auto local_viewer = [] { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE); };
  const auto light_nearby = [] {
    const GLfloat at[] = {0, 0, 500, 1};
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, at);
    glPopMatrix();
  };
  const std::function<void()> settings[] = {local_viewer, light_nearby};
  for (const auto& set : settings) expect_small_markers_drawn_as_spheres_under(set);
}

// Zoomed out, the points change nothing but the markers' own pixels: the
// lines drawn after them are lit as they were after the spheres.
TEST_F(PayoutMarkersTest, SmallMarkersChangeNoPixelAwayFromThem) {
  for (const View view : {View::top, View::turned, View::playing}) {
    SCOPED_TRACE(name(view));
    build(view, 1);
    frame();
    const double at_zoom_1 = marker_diameter_on_screen();
    build(view, at_zoom_1 / 3.5);
    const std::vector<std::uint8_t> drawn = frame();
    const double d = marker_diameter_on_screen();
    const std::vector<WindowPoint> centres = marker_centres();
    draw_one_sphere_per_marker();
    const std::vector<std::uint8_t> spheres = frame();
    ASSERT_EQ(drawn.size(), spheres.size());
    int compared = 0;
    int differing = 0;
    for (int y = 0; y < size_.height; ++y)
      for (int x = 0; x < size_.width; ++x) {
        bool near_a_marker = false;
        for (const WindowPoint& c : centres)
          near_a_marker = near_a_marker || std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) < d / 2 + 2;
        if (near_a_marker) continue;
        ++compared;
        differing += colour_at(drawn, x, y) != colour_at(spheres, x, y);
      }
    EXPECT_GT(compared, size_.width * size_.height / 2);
    EXPECT_EQ(differing, 0);
    // The spheres differ from the points where they stand.
    EXPECT_GT(bytes_differing(drawn, spheres), 0);
  }
}

}  // namespace
}  // namespace wyndra
