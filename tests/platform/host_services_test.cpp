#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "base/log_file.h"
#include "platform/canvas.h"
#include "platform/fake/fake_host.h"
#include "platform/menu_model.h"
#include "platform/posix_processes.h"
#include "platform/text_encoding.h"

namespace wyndra::platform {
namespace {

std::filesystem::path temp_dir() {
  auto dir = std::filesystem::temp_directory_path() / ("wyndra_host_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(MenuModel, FindsGreysAndDeletesItemsAtAnyDepth) {
  MenuBar bar;
  auto& file = bar.add_popup("&Main Options");
  append_item(file, 101, "Open");
  append_separator(file);
  auto& sub = append_popup(file, "Views");
  append_item(sub, 108, "View payout");
  bar.add_popup("NC Post-Process");

  ASSERT_NE(bar.find(108), nullptr);
  EXPECT_TRUE(bar.set_enabled(108, false));
  EXPECT_FALSE(bar.find(108)->enabled);
  EXPECT_FALSE(bar.set_enabled(999, false));
  EXPECT_EQ(bar.find_popup("Views"), &bar.popups()[0].items[2]);
  EXPECT_TRUE(bar.remove(108));
  EXPECT_EQ(bar.find(108), nullptr);
  EXPECT_FALSE(bar.remove(108));
  bar.set_popup_enabled(1, false);
  EXPECT_FALSE(bar.popups()[1].enabled);
}

TEST(Canvas, MapsWorldToDeviceAndBack) {
  Canvas c;
  // World x 0..100 to pixels 0..500; world y 0..50 upwards to pixels 400..0.
  c.set_window(0, 0, 100, 50);
  c.set_viewport(0, 400, 500, -400);
  EXPECT_EQ(c.to_device(50, 25), (Point{250, 200}));
  double x = 0, y = 0;
  c.to_world(250, 200, x, y);
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(y, 25);

  c.select_pen(rgb(255, 0, 0), 2);
  c.move_to(0, 0);
  c.line_to(100, 0);
  c.line_to(100, 50);
  c.marker(10, 10, 3, rgb(0, 0, 255), true);
  c.text_out(0, 50, "R");
  ASSERT_EQ(c.items().size(), 3u);
  EXPECT_EQ(c.items()[0].points.size(), 3u);
  EXPECT_EQ(c.items()[0].pen, 0x0000ffu);
  EXPECT_EQ(c.items()[1].points[0], (Point{47, 317}));
  EXPECT_EQ(c.items()[2].points[0], (Point{0, 0}));
  int invalidated = 0;
  c.on_invalidate = [&] { ++invalidated; };
  c.invalidate();
  c.clear();
  EXPECT_TRUE(c.items().empty());
  EXPECT_EQ(invalidated, 1);
}

// A mapped coordinate goes to the nearest pixel, halves away from zero, and stops a billion
// pixels out; one that is not a number lands on 0.
TEST(Canvas, RoundsToThePixelHalvesAwayFromZero) {
  Canvas c;  // the identity mapping
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double world;
    int pixel;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.49999999999999994, 0},
      {0.5, 1},
      {-0.5, -1},
      {-0.4, 0},
      {2.5, 3},
      {-2.5, -3},
      {1e9, 1000000000},
      {999999999.5, 1000000000},
      {-999999999.5, -1000000000},
      {1e9 + 1, 1000000000},
      {-3e9, -1000000000},
      {inf, 0},
      {-inf, 0},
      {nan, 0},
  };
  for (const auto& c2 : cases) {
    EXPECT_EQ(c.to_device(c2.world, c2.world), (Point{c2.pixel, c2.pixel})) << c2.world;
    EXPECT_EQ(c.device_x(c2.world), c2.pixel) << c2.world;
  }
}

TEST(FakeTextWindow, RecordsLinesAndDropsNulUnits) {
  fake::FakeTextWindow w;
  w.write_bytes("first\r\n");
  w.write_units(u"caf\u00e9\r\n\0");
  w.write_bytes("half");
  EXPECT_EQ(w.lines(), (std::vector<std::string>{"first", "caf\xc3\xa9", "half"}));
  w.broken = true;
  EXPECT_FALSE(w.write_bytes("x"));
}

TEST(TextEncoding, RoundTripsLatin1Utf8AndUtf16) {
  const std::string latin1 = "Ma\xdf 25\xb0";
  const std::string utf8 = latin1_to_utf8(latin1);
  EXPECT_EQ(utf8, "Ma\xc3\x9f 25\xc2\xb0");
  EXPECT_EQ(utf8_to_latin1(utf8), latin1);
  EXPECT_EQ(utf16_to_utf8(utf8_to_utf16("\xe2\x82\xac \xf0\x9f\x98\x80")),
            "\xe2\x82\xac \xf0\x9f\x98\x80");
  EXPECT_EQ(utf16_to_latin1(u"\u20ac1"), "?1");
  EXPECT_EQ(utf8_to_latin1("\xe2\x82"), "??");  // truncated sequence
}

TEST(FakeGlWindow, RendersOffScreenWithADepthBuffer) {
  fake::FakeGlWindow gl;
  ASSERT_TRUE(gl.open("3D", {0, 0, 64, 48}));
  GLint depth_bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  EXPECT_GE(depth_bits, 16);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // A red quad in front of a green one: the depth test keeps red.
  glBegin(GL_QUADS);
  glColor3f(1, 0, 0);
  glVertex3f(-0.5f, -0.5f, -0.5f);
  glVertex3f(0.5f, -0.5f, -0.5f);
  glVertex3f(0.5f, 0.5f, -0.5f);
  glVertex3f(-0.5f, 0.5f, -0.5f);
  glColor3f(0, 1, 0);
  glVertex3f(-0.5f, -0.5f, 0.5f);
  glVertex3f(0.5f, -0.5f, 0.5f);
  glVertex3f(0.5f, 0.5f, 0.5f);
  glVertex3f(-0.5f, 0.5f, 0.5f);
  glEnd();
  std::vector<std::uint8_t> rgba;
  Size size;
  ASSERT_TRUE(gl.read_pixels(rgba, size));
  ASSERT_EQ(size, (Size{64, 48}));
  auto pixel = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
  EXPECT_EQ(pixel(32, 24)[0], 255);
  EXPECT_EQ(pixel(32, 24)[1], 0);
  EXPECT_EQ(pixel(2, 2)[2], 255);  // background
  gl.close();
  EXPECT_FALSE(gl.is_open());
}

// Windows drawing in one kept context each meet it as a fresh one: no
// display list of the window before, none still being compiled, GL's
// defaults, identity matrices, and a window of another size drawn whole.
TEST(FakeGlWindow, AKeptContextStartsEachWindowAfresh) {
  fake::KeptGlContext kept;
  std::vector<GLuint> left_behind;  // the lists of the windows before
  for (const Size size : {Size{64, 48}, Size{40, 30}, Size{64, 48}}) {
    fake::FakeGlWindow gl;
    gl.kept_context = &kept;
    ASSERT_TRUE(gl.open("3D", {0, 0, size.width, size.height}));
    for (const GLuint list : left_behind) EXPECT_EQ(glIsList(list), GL_FALSE) << list;
    GLint compiling = -1;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    EXPECT_EQ(compiling, 0);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    GLint depth = -1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[5], 1.0);
    glGetIntegerv(GL_MATRIX_MODE, &depth);
    EXPECT_EQ(depth, GL_MODELVIEW);
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[2], 0.0f);
    glViewport(0, 0, size.width, size.height);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<std::uint8_t> rgba;
    Size read{};
    ASSERT_TRUE(gl.read_pixels(rgba, read));
    ASSERT_EQ(read, size);
    EXPECT_EQ(rgba[rgba.size() - 2], 255);  // the last pixel's blue
    // What this window leaves behind: a list, state, stacked matrices and
    // attributes, the projection changed.
    // Two lists with the first deleted, so a name is freed below one in use.
    const GLuint lists = glGenLists(2);
    for (const GLuint list : {lists, lists + 1}) {
      glNewList(list, GL_COMPILE);
      glEndList();
    }
    glDeleteLists(lists, 1);
    left_behind.push_back(lists + 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPushAttrib(GL_ENABLE_BIT);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-5, 5, -5, 5, -5, 5);
    // And a list still being compiled, as an input may end inside one.
    const GLuint open = glGenLists(1);
    left_behind.push_back(open);
    glNewList(open, GL_COMPILE);
    glPushMatrix();
    gl.close();
  }
}

TEST(LogFile, SecondOpenOfTheSameLogFails) {
  const auto path = (temp_dir() / "wyndra.log").string();
  LogFile first;
  ASSERT_TRUE(first.open(path));
  first.write_line("started");
  LogFile second;
  EXPECT_FALSE(second.open(path));
  first.close();
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "started");
  EXPECT_TRUE(second.open(path));  // free again, and emptied
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(Processes, StartsByArgumentVectorWithoutAShell) {
  // A shell would expand the $ and split at ';'; here they are literal text.
  const auto out = (temp_dir() / "args.txt").string();
  EXPECT_EQ(spawn_process({"sh", "-c", "printf '%s' \"$0\" > \"$1\"", "a;b $HOME", out}, true), 0);
  std::ifstream in(out);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "a;b $HOME");
  EXPECT_EQ(spawn_process({"false"}, true), 1);
  EXPECT_EQ(spawn_process({"/no/such/program"}, true), -1);
  EXPECT_EQ(spawn_process({}, true), -1);
}

}  // namespace
}  // namespace wyndra::platform
