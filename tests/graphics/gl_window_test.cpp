/*
 * Drives the 3D graphics window through a fake host and checks what comes out: pixels, text lines,
 * log, display list registry and projection numbers. Most tests start with build_3d_scene, which
 * opens the window and leaves the GL context in place for the direct GL calls that follow. All
 * state hangs on the session, so a repeated build must clear what the last one left. The final
 * test swaps in a host whose window refuses to open and needs no GL at all.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gl3d_fixture.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_build.h"
#include "graphics/graphics_commands.h"

namespace wyndra {
namespace {

using testing::Gl3dFixture;

class GlWindowTest : public Gl3dFixture {};

// Takes near blue as well as pure blue: (60, 60, 255) counts, while a pale edge pixel such as
// (120, 120, 255) does not.
bool blue(const std::array<int, 3>& c) {
  return c[2] > 200 && c[0] < 80 && c[1] < 80;
}
bool white(const std::array<int, 3>& c) {
  return c[0] == 255 && c[1] == 255 && c[2] == 255;
}

TEST_F(GlWindowTest, OpensAt900By700WhiteWithTheBlueCaptionAndNoGlError) {
  build_3d_scene(session, 1);
  ASSERT_TRUE(host.gl.is_open());
  EXPECT_EQ(host.gl.title, "Wyndra Advanced Graphic Window - key H for Help");
  // The rectangle holds left, top, right and bottom, so 1000 - 100 and 800 - 100 give the 900 by
  // 700 checked next.
  EXPECT_EQ(host.gl.placement, (platform::Rect{100, 100, 1000, 800}));
  EXPECT_EQ(host.gl.size(), (platform::Size{900, 700}));
  // Any mode but 2 and 4: the window without data lists.
  EXPECT_TRUE(registry_names().empty());
  // The caption stands at (4, 4) from the lower left corner; the rest is
  // the white background.
  int caption_pixels = 0;
  // Pixel rows count down from the top, so the caption near the bottom edge is sought in rows 660
  // to 695.
  for (int y = 700 - 40; y < 700 - 4; ++y)
    for (int x = 4; x < 600; ++x) caption_pixels += blue(pixel(x, y));
  EXPECT_GT(caption_pixels, 500);
  // Row 640 lies just above the band searched for the caption; every seventh pixel is enough to
  // show that nothing spills upwards.
  for (int x = 0; x < 900; x += 7) EXPECT_TRUE(white(pixel(x, 700 - 60))) << x;
  EXPECT_TRUE(white(pixel(450, 350)));
  EXPECT_TRUE(white(pixel(2, 698)));
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();
  // The driver's strings, each label followed by its value.
  const auto& lines = host.text.lines();
  for (const char* label : {"OpenGL Vendor:", "OpenGL Renderer:", "OpenGL Version:"}) {
    const auto at = std::find(lines.begin(), lines.end(), label);
    ASSERT_NE(at, lines.end()) << label;
    // Must stop the test here, since the next line reads the element after the label.
    ASSERT_NE(at + 1, lines.end());
    EXPECT_FALSE((at + 1)->empty());
  }
  EXPECT_NE(log_text().find(" OpenGL Version: "), std::string::npos);
}

TEST_F(GlWindowTest, ASecondBuildOpensAFreshWindowWithAnEmptyRegistry) {
  build_3d_scene(session, 1);
  // Gives the second build an entry to clear; the extent flag is set by hand for the same reason.
  named_display_list(session, "Mandrel", {1, 0, 0}, 1, 'V', 1);
  session.graphics.gl3d.window.scene_extent_known = 1;
  build_3d_scene(session, 1);
  EXPECT_TRUE(host.gl.is_open());
  EXPECT_EQ(host.gl.placement, (platform::Rect{100, 100, 1000, 800}));
  EXPECT_TRUE(registry_names().empty());
  EXPECT_EQ(session.graphics.gl3d.window.scene_extent_known, 0);
  gl_window_destroy(session);
  EXPECT_FALSE(host.gl.is_open());
  EXPECT_FALSE(gl_window_open(session));
  gl_window_destroy(session);  // nothing left to close
}

// The registry's rules, one case per rule, each on a fresh window.
TEST_F(GlWindowTest, RegistryNamesReplaceInPlaceByPrefixAndRefuseWhenFull) {
  struct Call {
    const char* name;
    char visibility;
    unsigned expect_nonzero;
  };
  // Each case first registers its earlier names, then makes the one call under test and looks at
  // the entry that the call should have filled.
  struct Case {
    const char* what;
    std::vector<std::string> before;  // registered first, shown
    Call call;
    std::vector<std::string> names_after;
    int entry;  // entry of the call's list; 0 none
    int shown;
  } cases[] = {
      {"a second Mandrel keeps its place and takes the new flag",
       {"Mandrel", "Payout Path"},
       {"Mandrel", 'I', 1},
       {"Mandrel", "Payout Path"},
       1,
       0},
      {"a new name that begins an entry's name replaces it",
       {"Mandrel", "Fib Pay Lines"},
       {"Fib", 'V', 1},
       {"Mandrel", "Fib"},
       2,
       1},
      {"an entry's name that begins the new name does not match",
       {"Fibre", "Mandrel"},
       {"Fibre Path", 'v', 1},
       {"Fibre", "Mandrel", "Fibre Path"},
       3,
       1},
      {"names are cut at 20 characters",
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
       {"ABCDEFGHIJKLMNOPQRSTxyz", 'i', 1},
       {"ABCDEFGHIJKLMNOPQRST"},
       1,
       0},
      {"trailing blanks do not count", {"Bands"}, {"Bands   ", 'V', 1}, {"Bands"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build_3d_scene(session, 1);
    std::vector<unsigned> ids;
    // These lists are green, of width 2 and rotating, all unlike the tested call, so an entry that
    // kept an old value would fail below.
    for (const std::string& name : c.before)
      ids.push_back(named_display_list(session, name, {0, 1, 0}, 2, 'V', 1));
    const unsigned id =
        named_display_list(session, c.call.name, {0.5, 0, 1}, 3, c.call.visibility, 0);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(registry_names(), c.names_after);
    // Entries count from 1 while ids counts from 0, hence the minus one when the old list is
    // looked up. In the Fibre Path case entry 3 exceeds the two earlier ids, so nothing was
    // replaced and that check is skipped.
    const DisplayListEntry& e =
        session.graphics.gl3d.registry.entries[static_cast<std::size_t>(c.entry)];
    EXPECT_EQ(e.list, id);
    EXPECT_EQ(e.shown, c.shown);
    EXPECT_EQ(e.line_width, 3.0f);
    EXPECT_EQ(e.rotates, 0);
    EXPECT_EQ(e.colour, (GlColour{0.5, 0, 1}));
    // A replaced entry's old list is gone.
    if (static_cast<std::size_t>(c.entry) <= ids.size()) {
      EXPECT_EQ(glIsList(ids[static_cast<std::size_t>(c.entry) - 1]), GL_FALSE);
    }
  }
}

TEST_F(GlWindowTest, AFullRegistryRefusesNewAndOldNamesAlike) {
  build_3d_scene(session, 1);
  // The ascending order matters: a new name that begins an existing one replaces it, so List 1
  // registered after List 10 would take its place and the registry would not fill.
  for (int i = 1; i <= 30; ++i)
    ASSERT_NE(named_display_list(session, "List " + std::to_string(i), {1, 0, 0}, 1, 'V', 1), 0u);
  const auto before = registry_names();
  EXPECT_EQ(named_display_list(session, "List 31", {1, 0, 0}, 1, 'V', 1), 0u);
  // List 7 exists already, yet the full registry turns it away before the hidden flag can take
  // effect, so the entry is still shown afterwards.
  EXPECT_EQ(named_display_list(session, "List 7", {1, 0, 0}, 1, 'I', 1), 0u);
  EXPECT_EQ(registry_names(), before);
  EXPECT_EQ(entry("List 7").shown, 1);
}

// The projection without and with a scene sphere, for wide and tall windows.
TEST_F(GlWindowTest, ProjectionSpansTwiceTheSceneRadiusStretchedByTheAspect) {
  build_3d_scene(session, 1);
  auto& w = session.graphics.gl3d.window;
  // The aspect is taken in single precision.
  const double wide = 900.0f / 700.0f;
  const double tall = 700.0f / 900.0f;
  // With a known sphere the half span is twice the radius about the centre: radius 100 at (10,
  // -20) gives 10 ± 200 and -20 ± 200. Without one the radius is 20000, and the longer side of the
  // window is stretched.
  struct Case {
    int width, height;
    bool known;
    Vec3 centre;
    double radius;
    std::array<double, 4> ortho;
  } cases[] = {
      {900, 700, false, {}, 0, {-40000 * wide, 40000 * wide, -40000, 40000}},
      {700, 900, false, {}, 0, {-40000, 40000, -40000 / tall, 40000 / tall}},
      {400, 400, true, {10, -20, 5}, 100, {-190, 210, -220, 180}},
      {400, 0, true, {0, 0, 0}, 1, {-800, 800, -2, 2}},  // no height: taken as one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    w.width = c.width;
    w.height = c.height;
    w.scene_extent_known = c.known ? 1 : 0;
    w.scene_centre = c.centre;
    w.scene_radius = c.radius;
    gl_projection_setup(session);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(w.view_ortho[i], c.ortho[i], 1e-9 * std::fabs(c.ortho[i]) + 1e-9) << i;
    const double r = c.known ? c.radius : 20000;
    // The factor must stay single precision: 1.1f differs from 1.1 by far more than
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(w.view_ortho[5], 2 * r * 1.1f);
    EXPECT_DOUBLE_EQ(w.view_ortho[4], -w.view_ortho[5]);
    EXPECT_DOUBLE_EQ(w.pixel_size[0], (w.view_ortho[1] - w.view_ortho[0]) / c.width);
    EXPECT_DOUBLE_EQ(w.trackball_radius, 0.5 * std::min(c.width, std::max(c.height, 1)));
    // The overlay keeps the raw height, 0 in the last case, although the trackball radius above
    // takes it as 1.
    EXPECT_EQ(w.overlay_ortho,
              (std::array<double, 6>{0, double(c.width), 0, double(c.height), -1, 1}));
  }
}

TEST_F(GlWindowTest, GlErrorsAreLoggedWithTheTagAndName) {
  build_3d_scene(session, 1);
  // Nothing is pending yet, so this tag must not reach the log.
  check_gl_error(session, "clean");
  glEnable(0x1234);
  check_gl_error(session, "display_01");
  glPopMatrix();  // an empty stack
  check_gl_error(session, "display_01");
  const std::string log = log_text();
  EXPECT_EQ(log.find("clean"), std::string::npos);
  EXPECT_NE(log.find(" gl error in display_01 GL_INVALID_ENUM\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" gl error in display_01 GL_STACK_UNDERFLOW\n"), std::string::npos) << log;
}

// A host that cannot give a context.
class NoContextHost : public platform::fake::FakeHost {
 public:
  class Gl : public platform::fake::FakeGlWindow {
   public:
    bool open(const std::string&, const platform::Rect&) override { return false; }
  };
  platform::GlWindow& gl_window() override { return failing; }
  Gl failing;
};

TEST(GlWindowFailure, NoContextGivesTheMessageAndNoWindow) {
  NoContextHost host;
  Session session(host);
  build_3d_scene(session, 4);
  EXPECT_FALSE(gl_window_open(session));
  // Counted after both the build and the direct open, so the two together raise a single box.
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "CreateWindow() failed:  Cannot create a window.");
  EXPECT_EQ(host.dialog_host.boxes[0].caption, "Error");
  // Entries start at 1, so this means an empty registry, even in mode 4, which otherwise builds
  // data lists.
  EXPECT_EQ(session.graphics.gl3d.registry.next_free, 1);
}

}  // namespace
}  // namespace wyndra
