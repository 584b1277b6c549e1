#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "gl3d_fixture.h"
#include "graphics/gl/frame_capture.h"
#include "graphics/gl/payout_head.h"
#include "graphics/gl/scene_build.h"
#include "graphics/gl/simulation_window.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/point_database.h"
#include "post/kinematics/head_kinematics.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

using testing::Gl3dFixture;

constexpr double kDeg = 57.2957795130823;

Vec3 rotate_x(const Vec3& v, double a) {
  return {v[0], v[1] * std::cos(a) - v[2] * std::sin(a), v[1] * std::sin(a) + v[2] * std::cos(a)};
}
Vec3 rotate_y(const Vec3& v, double a) {
  return {v[0] * std::cos(a) + v[2] * std::sin(a), v[1], -v[0] * std::sin(a) + v[2] * std::cos(a)};
}
Vec3 rotate_z(const Vec3& v, double a) {
  return {v[0] * std::cos(a) - v[1] * std::sin(a), v[0] * std::sin(a) + v[1] * std::cos(a), v[2]};
}
Vec3 add(const Vec3& a, const Vec3& b, double s = 1) {
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}

class SimulationTest : public Gl3dFixture {
 protected:
  // A payout of 8 records shown with a small CUSTOM head: group 0 a
  // cylinder along z from -10 to 10, group 1 one along y from 20 to 60.
  void payout_scene(int records = 8) {
    write("small_payhead_def.txt",
          "$PAYHEAD-DEF-TYPE=CUSTOM\n$PAYHEAD-DEF-R1=1\n$PAYHEAD-DEF-P1X=0\n$PAYHEAD-DEF-P1Y=0\n"
          "$PAYHEAD-DEF-P1Z=-10\n$PAYHEAD-DEF-P2X=0\n$PAYHEAD-DEF-P2Y=0\n$PAYHEAD-DEF-P2Z=10\n"
          "$PAYHEAD-DEF-TRN=0\n$PAYHEAD-DEF-START=\n$PAYHEAD-DEF-R1=1\n$PAYHEAD-DEF-P1X=0\n"
          "$PAYHEAD-DEF-P1Y=20\n$PAYHEAD-DEF-P1Z=0\n$PAYHEAD-DEF-P2X=0\n$PAYHEAD-DEF-P2Y=60\n"
          "$PAYHEAD-DEF-P2Z=0\n$PAYHEAD-DEF-TRN=1\n");
    session.program.arguments = {"wyndra", "/head", "small_payhead_def.txt"};
    read_cylinder_mandrel();
    load_payout(records);
    session.program.view_2d.shown_winding = 4;
    advanced_graphics_build(session, 4);
    ASSERT_TRUE(gl_window_open(session));
    auto& p = playback();
    p.playback_first = 2;
    p.playback_last = 2 * records;
    p.playback_step = 2;
    p.playback_slot = 2;
    p.playback_direction = 0;
  }
  PlaybackState& playback() { return session.graphics.gl3d.playback; }
  SimulationFrame& frame() { return session.graphics.gl3d.frame; }
  void play_one_frame() {
    playback().playback_mode = 3;
    host.gl.request_paint();
  }
  static bool near(const std::vector<Vec3>& vertices, const Vec3& p, double tolerance = 2e-3) {
    for (const Vec3& v : vertices)
      if (std::fabs(v[0] - p[0]) < tolerance && std::fabs(v[1] - p[1]) < tolerance &&
          std::fabs(v[2] - p[2]) < tolerance)
        return true;
    return false;
  }
  static std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(SimulationTest, PlaybackStepsWrapAndKeepToTheStep) {
  payout_scene();
  struct Case {
    const char* what;
    int slot;
    int direction;
    int delay;
    int next_slot;
    int mode_after;
  } cases[] = {
      {"StpB from the first slot wraps to the last", 2, -1, 0, 16, 1},
      {"StpF from the last slot wraps to the first", 16, 1, 0, 2, 1},
      {"an odd slot steps on by three", 5, 1, 0, 8, 1},
      {"playing goes on after 20 ms and the delay", 6, 0, 150, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.gl.scheduled_delay.reset();
    playback().playback_slot = c.slot;
    playback().playback_direction = c.direction;
    playback().playback_delay_ms = c.delay;
    play_one_frame();
    EXPECT_EQ(playback().playback_slot, c.next_slot);
    EXPECT_EQ(playback().playback_mode, c.mode_after);
    if (c.mode_after == 3) {
      ASSERT_TRUE(host.gl.scheduled_delay.has_value());
      EXPECT_EQ(*host.gl.scheduled_delay, 20 + c.delay);
      // The host's timer runs the next frame.
      EXPECT_TRUE(host.gl.run_scheduled_paint());
      EXPECT_EQ(playback().playback_slot, c.next_slot + 2);
    } else {
      EXPECT_FALSE(host.gl.scheduled_delay.has_value());
    }
  }
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();
}

// The frame: both head lists at the head position the kinematics give,
// Head0 also turned about Y, the free fibre and the two band edges turned
// with the mandrel.
TEST_F(SimulationTest, AComposedFramePosesTheHeadByTheKinematics) {
  payout_scene();
  for (int type : {4, 10, 11}) {
    SCOPED_TRACE(type);
    playback().sim_machine_type = type;
    playback().playback_slot = 4;
    playback().playback_direction = 1;
    play_one_frame();
    ASSERT_NE(frame().frame_list, 0u);
    const Vec3 P = session.payout.path_xyz[4];
    const Vec3 Q = session.payout.path_xyz[3];
    const Vec3 N = session.payout.path_normal[3];
    const double free = std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) +
                                  (P[2] - Q[2]) * (P[2] - Q[2]));
    const Vec3 D{(P[0] - Q[0]) / free, (P[1] - Q[1]) / free, (P[2] - Q[2]) / free};
    const auto unit = [](const Vec3& c) {
      const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      return Vec3{c[0] / l, c[1] / l, c[2] / l};
    };
    const Vec3 B =
        unit({N[1] * D[2] - N[2] * D[1], N[2] * D[0] - N[0] * D[2], N[0] * D[1] - N[1] * D[0]});
    // The pose: the head's origin E in the machine frame, the mandrel's turn
    // A, the eye's axis (the head's z axis) and where a point of each turn
    // group stands.
    Vec3 E{};
    double turn = 0;
    Vec3 axis{};
    std::function<Vec3(const Vec3&)> group0;
    std::function<Vec3(const Vec3&)> group1;
    if (type == 11) {
      // The cylindrical-axis winder: the mandrel turns the eye into the
      // plane z = 0 on the side y > 0, and the arm reaches there from the
      // axis centre (the origin) in that plane. The head hangs on the arm,
      // its y axis along it; its eye's axis is the one across the arm
      // nearest the band's (D x N).
      turn = -std::atan2(P[2], P[1]);
      E = rotate_x(P, turn);
      ASSERT_NEAR(E[2], 0, 1e-9);
      ASSERT_GT(std::fabs(E[0]), 1) << "the probe leaves the arm upright";
      const Vec3 arm = unit(E);
      const Vec3 band = rotate_x(add({0, 0, 0}, B, -1), turn);
      const double along = band[0] * arm[0] + band[1] * arm[1] + band[2] * arm[2];
      axis = unit(add(band, arm, -along));
      group0 = [=](const Vec3& p) { return add(E, axis, p[2]); };
      group1 = [=](const Vec3& p) { return add(E, arm, p[1]); };
    } else {
      Vec3 A{};
      double kappa = 0;
      Vec3 twist{};
      int status = 0;
      // payout_angt 0: the rotation is not positive.
      trans_all(session, E, A, kappa, twist, P, D, N, Q, 0, 0, 1, 0, type, status, false);
      ASSERT_EQ(status, 0);
      if (type == 10) A[1] = 1.570625f;
      for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(frame().sim_pose_angles[i], A[i] * kDeg);
      turn = A[0];
      axis = rotate_z(rotate_y({0, 0, 1}, A[1]), A[2]);
      // Group 0 turned about Y then Z; group 1 about Z only.
      group0 = [=](const Vec3& p) { return add(E, rotate_z(rotate_y(p, A[1]), A[2])); };
      group1 = [=](const Vec3& p) { return add(E, rotate_z(p, A[2])); };
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(frame().sim_head_position[i], E[i], 1e-9);
    EXPECT_NEAR(frame().sim_pose_angles[0], turn * kDeg, 1e-9);

    const std::vector<Vec3> v = list_vertices(frame().frame_list);
    for (const Vec3& end : {Vec3{0, 0, -10}, Vec3{0, 0, 10}})
      EXPECT_TRUE(near(v, group0(end))) << end[2];
    for (const Vec3& end : {Vec3{0, 20, 0}, Vec3{0, 60, 0}})
      EXPECT_TRUE(near(v, group1(end))) << end[1];
    // The lines, turned by A about X: the free fibre and the band edges at
    // half the band width across the band at the fibre point and along the
    // eye's axis at the eye.
    const double h = 3;
    EXPECT_TRUE(near(v, rotate_x(P, turn)));
    EXPECT_TRUE(near(v, rotate_x(Q, turn)));
    EXPECT_TRUE(near(v, rotate_x(add(Q, B, -h), turn)));
    EXPECT_TRUE(near(v, rotate_x(add(Q, B, h), turn)));
    EXPECT_TRUE(near(v, add(rotate_x(P, turn), axis, h)));
    EXPECT_TRUE(near(v, add(rotate_x(P, turn), axis, -h)));
  }
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();
}

// The window takes the keyboard focus when it first shows, and not at every
// paint of the playback: a prompt or field the user types into keeps it.
// A new window takes it again.
TEST_F(SimulationTest, TheWindowTakesTheFocusAtItsFirstPaintOnly) {
  payout_scene();
  host.gl.run_scheduled_paint();
  EXPECT_EQ(host.gl.focus_requests, 1);
  for (int i = 0; i < 5; ++i) play_one_frame();
  host.gl.run_scheduled_paint();
  EXPECT_EQ(host.gl.focus_requests, 1);
  advanced_graphics_build(session, 4);
  host.gl.run_scheduled_paint();
  EXPECT_EQ(host.gl.focus_requests, 2);
}

// The head clash check tests the head where the simulation draws it, for
// every machine type: a head of one cylinder (radius 1, from z -10 to 10 in
// its own frame) is drawn for record 2, its drawn vertices are read back
// and turned into the mandrel's frame (by -A about X, as the mandrel is
// drawn turned by A). A node at the middle of the drawn cylinder is a
// clash at slot 4; one 4 to its side, where the drawn head is not, is none.
TEST_F(SimulationTest, TheClashCheckTestsTheHeadWhereTheSimulationDrawsIt) {
  write("one_payhead_def.txt",
        "$PAYHEAD-DEF-TYPE=CUSTOM\n$PAYHEAD-DEF-R1=1\n$PAYHEAD-DEF-P1X=0\n$PAYHEAD-DEF-P1Y=0\n"
        "$PAYHEAD-DEF-P1Z=-10\n$PAYHEAD-DEF-P2X=0\n$PAYHEAD-DEF-P2Y=0\n$PAYHEAD-DEF-P2Z=10\n"
        "$PAYHEAD-DEF-TRN=0\n");
  session.program.arguments = {"wyndra", "/head", "one_payhead_def.txt"};
  read_cylinder_mandrel();
  load_payout(8);
  session.program.view_2d.shown_winding = 4;
  advanced_graphics_build(session, 4);
  ASSERT_TRUE(gl_window_open(session));
  ASSERT_EQ(session.graphics.gl3d.head.cylinders.size(), 1u);
  // The mandrel's nodes give way to the probe and two far ones.
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 1;
  const auto probe = [&](const Vec3& at) {
    m.node_max = 0;
    add_mesh_node(session, 1, at, 0);
    add_mesh_node(session, 2, {-5000, 0, 0}, 0);
    add_mesh_node(session, 3, {5000, 0, 0}, 0);
    m.IPTOT = 3;
    host.text = platform::fake::FakeTextWindow();
    head_clash_check(session);
    std::vector<int> slots;
    bool listed = false;
    for (const std::string& line : host.text.lines()) {
      if (listed) {
        std::istringstream numbers(line);
        for (int slot = 0; numbers >> slot;) slots.push_back(slot);
      }
      listed = listed || line == "head clash points list";
    }
    return std::find(slots.begin(), slots.end(), 4) != slots.end();
  };
  int posed = 0;
  for (int type = 1; type <= 16; ++type) {
    SCOPED_TRACE(type);
    playback().playback_mode = 1;
    playback().sim_machine_type = type;
    playback().sim_transform_angle = type == 6   ? 1.5707963267948966
                                     : type == 7 ? 0.7853981633974483
                                                 : 0;
    playback().playback_slot = 4;
    playback().playback_direction = 1;
    host.dialog_host.boxes.clear();
    play_one_frame();
    // A type the kinematics refuse is drawn as type 4, which it turns to,
    // and tested so.
    const bool refused = playback().sim_machine_type != type;
    EXPECT_EQ(playback().sim_machine_type, refused ? 4 : type);
    posed += refused ? 0 : 1;
    const std::vector<Vec3> drawn = list_vertices(frame().frame_list, true);
    ASSERT_FALSE(drawn.empty());
    Vec3 middle{0, 0, 0};
    for (const Vec3& v : drawn) middle = add(middle, v, 1.0 / static_cast<double>(drawn.size()));
    // The axis: from the middle towards the farthest vertex, a cap's rim.
    Vec3 far = middle;
    for (const Vec3& v : drawn)
      if (std::hypot(v[0] - middle[0], v[1] - middle[1], v[2] - middle[2]) >
          std::hypot(far[0] - middle[0], far[1] - middle[1], far[2] - middle[2]))
        far = v;
    const Vec3 along = add(far, middle, -1);
    Vec3 side{along[1], -along[0], 0};
    if (std::hypot(side[0], side[1]) < 1e-6) side = {0, along[2], -along[1]};
    side = add({0, 0, 0}, side, 4 / std::hypot(side[0], side[1], side[2]));
    const double a = frame().sim_pose_angles[0] / kDeg;  // degrees once drawn
    // The check meets the type as the frame did.
    playback().sim_machine_type = type;
    EXPECT_TRUE(probe(rotate_x(middle, -a))) << middle[0] << " " << middle[1] << " " << middle[2];
    // The check turns to type 4 only where the simulation did.
    EXPECT_EQ(playback().sim_machine_type, refused ? 4 : type);
    playback().sim_machine_type = type;
    EXPECT_FALSE(probe(rotate_x(add(middle, side), -a)));
  }
  EXPECT_GE(posed, 10);
  EXPECT_LT(posed, 16);  // and some were refused
}

TEST_F(SimulationTest, ARefusedMachineTypeTurnsLaterFramesToType4) {
  payout_scene();
  playback().sim_machine_type = 2;
  play_one_frame();
  EXPECT_EQ(playback().sim_machine_type, 4);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "unsupported pp option, aborted");
  play_one_frame();
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
}

// Frames with nothing to pose draw nothing and read no slot below 1.
TEST_F(SimulationTest, FramesWithNothingToPoseAreEmpty) {
  struct Case {
    const char* what;
    int mode;     // scene build mode (2: no head lists)
    int records;  // payout records (0: an empty store)
    int slot;
    bool same_points;
  } cases[] = {
      {"no head lists", 2, 8, 4, false},
      {"no payout", 4, 0, 1, false},
      {"no free fibre", 4, 8, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    read_cylinder_mandrel();
    session.payout.path_count = 0;
    if (c.records > 0) load_payout(c.records);
    if (c.same_points) session.payout.path_xyz[4] = session.payout.path_xyz[3];
    advanced_graphics_build(session, c.mode);
    playback() = {};
    playback().playback_slot = c.slot;
    playback().playback_step = 2;
    play_one_frame();
    ASSERT_NE(frame().frame_list, 0u);
    EXPECT_TRUE(list_vertices(frame().frame_list).empty());
  }
  // A band running along the normal has no width direction: the free fibre
  // alone.
  payout_scene();
  session.payout.path_normal[3] = {1, 0, 0};
  session.payout.path_xyz[4] = add(session.payout.path_xyz[3], {10, 0, 0});
  playback().playback_slot = 4;
  play_one_frame();
  const auto v = list_vertices(frame().frame_list);
  EXPECT_TRUE(near(v, rotate_x(session.payout.path_xyz[3], frame().sim_pose_angles[0] / kDeg)));
}

TEST_F(SimulationTest, CaptureWritesOneBmpPerFrameAndASingleCaptureOnce) {
  payout_scene();
  auto& f = frame();
  f.frame_capture_on = capture_buffer_alloc(session, 1);
  EXPECT_EQ(text_lines_equal_to("Graphics Window Image Capture is ON"), 1);
  playback().playback_mode = 3;
  host.gl.request_paint();        // slot 2
  host.gl.run_scheduled_paint();  // slot 4
  const std::size_t size = 54 + 4 * 900 * 700;
  for (const char* name : {"mov000000.bmp", "mov000001.bmp"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(folder / name));
    const std::string bmp = read_file(folder / name);
    ASSERT_EQ(bmp.size(), size);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
  }
  // The last frame's pixels as read back, blue, green, red, alpha (the
  // next frame's timer not run).
  host.gl.scheduled_delay.reset();
  read_frame();
  const std::string last = read_file(folder / "mov000001.bmp");
  for (const auto& [x, y] : {std::pair{450, 350}, std::pair{10, 690}, std::pair{899, 0}}) {
    const auto c = pixel(x, y);
    const std::size_t at = 54 + (static_cast<std::size_t>(699 - y) * 900 + x) * 4;
    EXPECT_EQ(static_cast<unsigned char>(last[at + 2]), c[0]) << x << "," << y;
    EXPECT_EQ(static_cast<unsigned char>(last[at + 1]), c[1]);
    EXPECT_EQ(static_cast<unsigned char>(last[at]), c[2]);
  }
  // P pauses with capture off.
  simulation_char(session, 'P');
  EXPECT_EQ(playback().playback_mode, 2);
  EXPECT_EQ(f.frame_capture_on, 0);
  EXPECT_EQ(text_lines_equal_to("Graphics Window Image Capture is OFF"), 1);

  // A single capture while stopped.
  playback().playback_mode = 1;
  f.frame_capture_on = capture_buffer_alloc(session, 1);
  host.gl.request_paint();
  EXPECT_TRUE(std::filesystem::exists(folder / "img000001.bmp"));
  EXPECT_EQ(std::filesystem::file_size(folder / "img000001.bmp"), size);
  EXPECT_EQ(f.frame_capture_on, 0);
  std::filesystem::remove(folder / "img000001.bmp");
  host.gl.request_paint();
  EXPECT_FALSE(std::filesystem::exists(folder / "img000001.bmp"));
}

// Movie frames are numbered in the order they are captured: a playback that
// runs past the last record to the first goes on numbering, and a second
// capture in the same folder numbers on after the first; each file holds
// the frame shown when it was written.
TEST_F(SimulationTest, MovieFramesAreNumberedInTheOrderCaptured) {
  payout_scene(8);
  auto& f = frame();
  const auto capture = [&](int first_slot, int frames, int first_number) {
    f.frame_capture_on = capture_buffer_alloc(session, 1);
    playback().playback_mode = 3;
    playback().playback_slot = first_slot;
    for (int k = 0; k < frames; ++k) {
      SCOPED_TRACE(k);
      host.gl.request_paint();
      host.gl.scheduled_delay.reset();
      std::string number = std::to_string(first_number + k);
      number.insert(0, 6 - number.size(), '0');
      const std::string bmp = read_file(folder / ("mov" + number + ".bmp"));
      ASSERT_EQ(bmp.size(), 54u + 4u * 900u * 700u);
      forget_frame();
      const auto c = pixel(450, 350);
      const std::size_t at = 54 + (static_cast<std::size_t>(699 - 350) * 900 + 450) * 4;
      EXPECT_EQ(static_cast<unsigned char>(bmp[at + 2]), c[0]);
      EXPECT_EQ(static_cast<unsigned char>(bmp[at + 1]), c[1]);
      EXPECT_EQ(static_cast<unsigned char>(bmp[at]), c[2]);
    }
    simulation_char(session, 'Z');
  };
  // Records 7 and 8, then 1 to 3.
  capture(14, 5, 0);
  capture(4, 2, 5);
  std::vector<int> numbers = movie_frames_in(folder.str());
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(SimulationTest, CaptureFollowsResizesStopsWithZAndEndsAtAFileThatCannotBeMade) {
  payout_scene();
  auto& f = frame();
  f.frame_capture_on = capture_buffer_alloc(session, 1);
  playback().playback_mode = 3;
  host.gl.on_resize(640, 480);
  EXPECT_EQ(f.frame_capture_on, 1);
  EXPECT_EQ(f.capture_buffer.size(), 640u * 480u * 4u);
  EXPECT_EQ(text_lines_equal_to("Graphics Window Image Capture is ON"), 2);
  host.gl.on_resize(900, 700);

  // Z ends the capture.
  simulation_char(session, 'z');
  EXPECT_EQ(playback().playback_mode, 1);
  EXPECT_EQ(f.frame_capture_on, 0);
  EXPECT_EQ(text_lines_equal_to("Graphics Window Image Capture is OFF"), 1);

  // The working folder refuses new files: the first frame that cannot be
  // written is told to the user and ends the capture; the playback goes on.
  f.frame_capture_on = capture_buffer_alloc(session, 1);
  playback().playback_mode = 3;
  host.disk.make_read_only(folder.str());
  for (const auto& file : std::filesystem::directory_iterator(folder.path()))
    if (file.path().extension() == ".bmp") std::filesystem::remove(file.path());
  playback().playback_slot = 2;
  const std::size_t boxes = host.dialog_host.boxes.size();
  host.gl.request_paint();
  EXPECT_FALSE(std::filesystem::exists(folder / "mov000000.bmp"));
  EXPECT_NE(log_text().find("cc_GetLastError error code:"), std::string::npos) << log_text();
  ASSERT_EQ(host.dialog_host.boxes.size(), boxes + 1);
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Cannot write frame mov000000.bmp, frame capture ended");
  EXPECT_EQ(f.frame_capture_on, 0);
  EXPECT_EQ(text_lines_equal_to("Graphics Window Image Capture is OFF"), 2);
  EXPECT_EQ(playback().playback_slot, 4);
  EXPECT_TRUE(host.gl.scheduled_delay.has_value());
  host.gl.request_paint();  // no second message: nothing is captured any more
  EXPECT_EQ(host.dialog_host.boxes.size(), boxes + 1);
  int status = 0;
  write_bmp_file(session, f.capture_buffer, 900, 700, "mov000009.bmp", status);
  EXPECT_EQ(status, -4);

  // A buffer that cannot be had leaves capture off.
  session.graphics.gl3d.window.width = 1 << 20;
  session.graphics.gl3d.window.height = 1 << 20;
  EXPECT_EQ(capture_buffer_alloc(session, 1), 0);
  EXPECT_TRUE(f.capture_buffer.empty());
}

TEST_F(SimulationTest, QClosesTheWindowAndHShowsHelp) {
  payout_scene();
  frame().frame_capture_on = capture_buffer_alloc(session, 1);
  playback().playback_mode = 3;
  session.program.web_help = 1;
  simulation_char(session, 'h');
  EXPECT_TRUE(gl_window_open(session));
  ASSERT_FALSE(host.process_host.started.empty());
  EXPECT_NE(host.process_host.started.back().back().find("advanced_graphics_window.html"),
            std::string::npos);
  host.gl.on_char('Q');
  EXPECT_FALSE(gl_window_open(session));
  EXPECT_FALSE(host.gl.is_open());
  EXPECT_EQ(frame().frame_capture_on, 0);
  EXPECT_GE(text_lines_equal_to("Graphics Window Image Capture is OFF"), 1);
}

// While paused a double click gives the mandrel point under the cursor and
// hands it once to the dialog that asked; stopped or playing it does nothing.
TEST_F(SimulationTest, ADoubleClickWhilePausedPicksTheMandrelPoint) {
  payout_scene();
  host.gl.request_paint();
  const Vec3 target{50, -25, 43.30127};
  const auto at = projected(target);
  auto dialog = std::make_shared<platform::Dialog>(122, "Start Position");
  std::vector<int> commands;
  dialog->on_command = [&](platform::Dialog&, int id, int) { commands.push_back(id); };
  frame().gl_pick_window = dialog;
  frame().gl_pick_command = 1234;
  for (int mode : {1, 3}) {
    playback().playback_mode = mode;
    host.gl.on_double_click(at[0], at[1]);
  }
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(frame().gl_pick_point, (Vec3{0, 0, 0}));
  playback().playback_mode = 2;
  host.text = {};
  host.gl.on_double_click(at[0], at[1]);
  const Vec3 p = frame().gl_pick_point;
  const double size = session.graphics.gl3d.window.pixel_size[0];
  EXPECT_NEAR(p[0], target[0], size);
  EXPECT_NEAR(p[1], target[1], size);
  EXPECT_NEAR(std::hypot(p[1], p[2]), 50, size);  // on the mandrel
  ASSERT_EQ(host.text.lines().size(), 1u);
  using wyndra::testing::fixed;
  EXPECT_EQ(host.text.lines()[0], fixed(p[0], 3) + " " + fixed(p[1], 3) + " " + fixed(p[2], 3));
  EXPECT_EQ(commands, (std::vector<int>{1234}));
  host.gl.on_double_click(at[0], at[1]);
  EXPECT_EQ(commands.size(), 1u);  // one pick per request
}

// Zoom, turn and pan while stopped; a paused or playing window ignores drags.
TEST_F(SimulationTest, DragsZoomTurnAndPanOnlyWhileStopped) {
  payout_scene();
  auto& w = session.graphics.gl3d.window;
  auto model_view = [&] {
    EXPECT_TRUE(host.gl.make_current());
    std::array<double, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
  };
  const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const auto start = w.view_ortho;
  const double px = w.pixel_size[0];
  for (int mode : {2, 3}) {
    playback().playback_mode = mode;
    host.gl.on_mouse_move(100, 100, platform::gl_middle);
    host.gl.on_mouse_move(150, 130, platform::gl_left);
  }
  EXPECT_EQ(w.view_ortho, start);
  EXPECT_EQ(model_view(), identity);

  playback().playback_mode = 1;
  host.gl.on_mouse_move(400, 300, 0);  // the start of the drags
  host.gl.on_mouse_move(400, 310, platform::gl_middle);
  const double width = (start[1] - start[0]) * std::exp(0.1);
  EXPECT_NEAR(w.view_ortho[1] - w.view_ortho[0], width, 1e-9 * width);
  EXPECT_NEAR(w.view_ortho[0] + w.view_ortho[1], start[0] + start[1], 1e-9 * width);
  EXPECT_NEAR(w.pixel_size[0], px * std::exp(0.1), 1e-12);
  EXPECT_EQ(w.view_zoom, 1.0);

  const auto before_pan = w.view_ortho;
  const double pan_px = w.pixel_size[0];
  host.gl.on_mouse_move(405, 310, platform::gl_right);  // 5 pixels right
  EXPECT_NEAR(w.view_ortho[0], before_pan[0] - 2 * 5 * static_cast<float>(pan_px), 1e-2);
  EXPECT_NEAR(w.view_ortho[2], before_pan[2], 1e-9);

  EXPECT_EQ(model_view(), identity);
  host.gl.on_mouse_move(425, 330, platform::gl_left);
  EXPECT_NE(model_view(), identity);
}

TEST(Trackball, ASphereNearTheCentreAndAHyperbolaBeyond) {
  struct Case {
    double r, x, y, depth;
  } cases[] = {
      {100, 0, 0, 100},
      {100, 60, 0, 80},
      {100, 30, 40, std::sqrt(100.0 * 100 - 50 * 50)},
      {100, 80, 0, 5000.0 / 80},
      {100, 0, -200, 5000.0 / 200},
  };
  for (const Case& c : cases) EXPECT_NEAR(trackball_depth(c.r, c.x, c.y), c.depth, 1e-9);
}

}  // namespace
}  // namespace wyndra
