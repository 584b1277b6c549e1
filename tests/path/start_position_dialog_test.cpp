/*
 * Drives the start position dialog over a cylinder mesh by clicks and typed text, and checks what
 * it leaves in the session. The fixture builds the mesh, then the 3D window, then calls LAMSTT,
 * which leaves the dialog in session.path.dialogs. A start is typed or picked in the 3D window,
 * and OK checks it. A refused start leaves the dialog open and the path untouched; an accepted one
 * ends the dialog, stores the first two points of circuit 1 and opens the friction dialog.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "base/higher_layers.h"
#include "base/vector_math.h"
#include "graphics/gl/display_list_registry.h"
#include "path/friction_dialog.h"
#include "path/patch_mesh.h"
#include "path/patch_winding.h"
#include "path/start_position_dialog.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

namespace id = start_position_control;
using testing::expect_near;
using testing::PathFixture;

// The cylinder of radius 50 from X 0 to 100 as a mesh mandrel of 10 rings
// and 36 elements a revolution; a new path on it opens dialog 122 beside
// the 3D window.
class StartPositionTest : public PathFixture {
 protected:
  // Eleven stations at X 0, 10 .. 100 make ten rings of 36 patches, so patch 73 = 2 * 36 + 1, used
  // below, is the first of the ring from X 20 to 30. An ASSERT that fails here keeps the test body
  // from running, so no test begins with a null dialog.
  void SetUp() override {
    std::vector<std::array<double, 2>> stations;
    for (int i = 0; i <= 10; ++i) stations.push_back({10.0 * i, 50});
    make_mesh(testing::surface_of_revolution(stations, 36));
    session.program.opengl_on = 1;
    advanced_graphics_build(session, 2);
    ASSERT_TRUE(host.gl.is_open());
    session.payout.band_width = 5;
    int status = 0;
    LAMSTT(session, 0, status);
    dialog = session.path.dialogs.start_position_window;
    ASSERT_NE(dialog, nullptr);
  }
  // X, Y and Z start out locked and the by_typing click unlocks them, so it comes before the
  // texts. All three are written, which leaves nothing over from an earlier case.
  void type_point(const Vec3& p) {
    dialog->user_click(id::by_typing);
    dialog->user_set_text(id::x, wyndra::testing::to_text(p[0]));
    dialog->user_set_text(id::y, wyndra::testing::to_text(p[1]));
    dialog->user_set_text(id::z, wyndra::testing::to_text(p[2]));
  }
  void type_direction(const Vec3& d) {
    // Entry 6, counted from 0, is "7: Type Vector". Selecting it unlocks the direction fields but
    // also fills them with 0, 1, 0, so it must come before the numbers. These go in with 17
    // digits, enough to bring a double back unchanged; the case along the patch normal depends on
    // that.
    dialog->user_select(id::direction_list, 6);
    for (std::size_t i = 0; i < 3; ++i)
      dialog->user_set_text(std::array<int, 3>{id::dx, id::dy, id::dz}[i],
                            wyndra::testing::general(d[i], 17));
  }
  std::vector<std::string> texts(const std::array<int, 3>& edits) const {
    return {dialog->text(edits[0]), dialog->text(edits[1]), dialog->text(edits[2])};
  }
  // A second owner beside the session: once the dialog has ended the session's pointer is null,
  // and the tests still read ended() and the texts through this one.
  std::shared_ptr<platform::Dialog> dialog;
};

TEST_F(StartPositionTest, OpensWithYPlusAndEverythingLocked) {
  EXPECT_EQ(dialog->number(), kStartPositionDialog);
  EXPECT_EQ(dialog->at(id::direction_list).items.size(), 7u);
  EXPECT_EQ(dialog->at(id::direction_list).items[6], "7: Type Vector");
  EXPECT_EQ(dialog->selection(id::direction_list), 2);
  EXPECT_EQ(texts({id::x, id::y, id::z}), (std::vector<std::string>{".00000", ".00000", ".00000"}));
  EXPECT_EQ(texts({id::dx, id::dy, id::dz}),
            (std::vector<std::string>{".00000", "1.00000", ".00000"}));
  for (int edit : {id::x, id::y, id::z, id::dx, id::dy, id::dz})
    EXPECT_FALSE(dialog->at(edit).enabled) << edit;
  EXPECT_FALSE(dialog->at(id::picked).visible);

  // Presets fill the direction; "7: Type Vector" also unlocks it, and it
  // stays unlocked.
  dialog->user_select(id::direction_list, 5);
  EXPECT_EQ(texts({id::dx, id::dy, id::dz}),
            (std::vector<std::string>{".00000", ".00000", "-1.00000"}));
  EXPECT_FALSE(dialog->at(id::dx).enabled);
  dialog->user_select(id::direction_list, 6);
  EXPECT_EQ(texts({id::dx, id::dy, id::dz}),
            (std::vector<std::string>{".00000", "1.00000", ".00000"}));
  EXPECT_TRUE(dialog->at(id::dz).enabled);
  dialog->user_select(id::direction_list, 0);
  EXPECT_EQ(dialog->text(id::dx), "1.00000");
  EXPECT_TRUE(dialog->at(id::dz).enabled);
  dialog->user_click(id::by_typing);
  EXPECT_TRUE(dialog->at(id::x).enabled);
}

// The point 10, 0.2, 3 is 0.2 from the plane Y = 0 and 2 from Z = 5, so Y moves in the first case.
// In the second, X = 12 and Z = 5 are both 2 away and X wins the tie. Without symmetry lines the
// fields are not rewritten: they keep the six decimals they were typed with, where an adjustment
// leaves five.
TEST_F(StartPositionTest, AdjustToSymmetryPlaneMovesTheNearestCoordinate) {
  struct Case {
    const char* header;
    Vec3 typed;
    const char* line;
    std::vector<std::string> after;
  } cases[] = {
      {"$SYM-Y=0.0\n$SYM-Z=5.0\n",
       {10, 0.2, 3},
       "Y  symmetry Set",
       {"10.00000", ".00000", "3.00000"}},
      {"$SYM-X=12\n$SYM-Z=5.0\n",
       {10, 0.2, 3},
       "X  symmetry Set",
       {"12.00000", ".20000", "3.00000"}},
      {"", {10, 0.2, 3}, "No symmetries defined", {"10.000000", "0.200000", "3.000000"}},
  };
  for (const auto& c : cases) {
    session.program.reapay_count = 0;
    std::string lines = c.header;
    // Puts each header line, without its line feed, into the next slot of reapay_vars. The empty
    // header leaves the count at 0, which is the case without symmetries.
    for (std::size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
      session.program.reapay_vars[static_cast<std::size_t>(session.program.reapay_count++)] =
          lines.substr(at, end - at);
    type_point(c.typed);
    dialog->user_click(id::adjust_to_symmetry);
    EXPECT_EQ(lines_equal_to(c.line), 1) << c.header;
    EXPECT_EQ(texts({id::x, id::y, id::z}), c.after) << c.header;
  }
  // A field that does not read: nothing at all.
  const std::size_t lines = host.text.lines().size();
  dialog->user_set_text(id::y, "abc");
  dialog->user_click(id::adjust_to_symmetry);
  EXPECT_EQ(host.text.lines().size(), lines);
}

TEST_F(StartPositionTest, AStartThatDoesNotStandKeepsTheDialogOpen) {
  // Y 0.1 at Z 50 is about 0.1 degrees round, inside patch 73. The fourth direction is that
  // patch's own normal, which has no part lying in the patch to start along. X 150 is past the
  // mandrel's end at X 100, so the fifth point finds no patch.
  struct Case {
    const char* what;
    Vec3 point;
    Vec3 direction;
    const char* y_text;  // typed over Y; nullptr keeps the number
    int status;
  } cases[] = {
      {"the origin", {0, 0, 0}, {0, 1, 0}, nullptr, 1},
      {"no direction", {25, 0.1, 50}, {0, 0, 0}, nullptr, 1},
      {"a field that does not read", {25, 0.1, 50}, {0, 1, 0}, "y", 1},
      {"along the patch normal", {25, 0.1, 50}, patch_normal(session, 73), nullptr, -1},
      {"no patch under the point", {150, 0, 50}, {0, 1, 0}, nullptr, -99},
  };
  for (const auto& c : cases) {
    host.dialog_host.boxes.clear();
    // A good start sets path_count to 1, so a 7 that survives OK shows that the path was not
    // touched.
    session.payout.path_count = 7;
    type_point(c.point);
    type_direction(c.direction);
    // Comes after type_point, which writes Y itself and would replace the bad text.
    if (c.y_text) dialog->user_set_text(id::y, c.y_text);
    EXPECT_EQ(start_position_check(session, *dialog), c.status) << c.what;
    EXPECT_EQ(box_shown(460), c.status == 1) << c.what;
    dialog->user_click(platform::id_ok);
    EXPECT_FALSE(dialog->ended()) << c.what;
    EXPECT_EQ(session.payout.path_count, 7) << c.what;
    EXPECT_EQ(session.path.dialogs.friction_dialog_window, nullptr) << c.what;
    // The arrow is drawn for every start that was computed, none before the
    // first: those refused with message 460 come first.
    EXPECT_EQ(find_display_list(session, "Start Data") != 0, c.status != 1) << c.what;
  }
}

TEST_F(StartPositionTest, AGoodStartSetsUpCircuitOneAndOpensTheTool) {
  type_point({25, 0.1, 50.3});
  dialog->user_click(platform::id_ok);
  EXPECT_TRUE(dialog->ended());
  EXPECT_EQ(session.path.dialogs.start_position_window, nullptr);
  ASSERT_NE(session.path.dialogs.friction_dialog_window, nullptr);
  EXPECT_EQ(session.path.dialogs.friction_dialog_window->number(), kFrictionDialog);

  // Point 1 snapped into element 73 (X 20..30, 0..10 degrees); point 2 on
  // its edge at 10 degrees, going on into element 74.
  EXPECT_EQ(session.payout.path_count, 1);
  EXPECT_EQ(circuit().first, 1);
  EXPECT_EQ(circuit().count, 2);
  EXPECT_EQ(element(1), 73);
  EXPECT_EQ(element(2), 74);
  // Nodes count 36 to a ring: 74 is at X 20 and 110 = 74 + 36 at X 30, both at 10 degrees.
  EXPECT_EQ(session.path.step.current_edge, (Edge{74, 110}));
  // Y+ less its part along the normal (0, sin 5, cos 5) is cos 5 times (0, cos 5, -sin 5), which
  // gives the unit start direction expected below.
  const double c5 = std::cos(5 * M_PI / 180);
  const double a10 = 10 * M_PI / 180;
  // The patch's plane through its corners at 0 and 10 degrees.
  EXPECT_NEAR(point(1)[0], 25, 1e-9);
  const Vec3 n = patch_normal(session, 73);
  // The patch is flat between 0 and 10 degrees, so its normal points to the middle, 5 degrees from
  // Z towards Y.
  expect_near(n, {0, std::sin(5 * M_PI / 180), c5}, 1e-12);
  EXPECT_NEAR(vec::dot(vec::sub(point(1), node_point(session, 73)), n), 0, 1e-9);
  expect_near(point(2), {25, 50 * std::sin(a10), 50 * std::cos(a10)}, 1e-6);
  // The start direction: Y+ projected into the patch.
  expect_near(session.payout.circuit_start_dir[1], {0, c5, -std::sin(5 * M_PI / 180)}, 1e-12);
  EXPECT_EQ(session.path.step.path_direction, session.payout.circuit_start_dir[1]);
  // Point 2 belongs to patch 74 but carries the normal of patch 73, the one the first step
  // crosses.
  EXPECT_EQ(session.payout.path_normal[2], n);
  EXPECT_EQ(session.path.step.hoop_start, 1);
  EXPECT_EQ(dialog->text(id::patch), "73");
  EXPECT_EQ(dialog->text(id::edge_first), "74");
  EXPECT_EQ(dialog->text(id::edge_second), "110");
  EXPECT_EQ(lines_equal_to("Start Pt :     25.000      0.100     50.300"), 1);
  EXPECT_EQ(lines_equal_to("Start Direction :     0.00     1.00     0.00"), 1);
}

TEST_F(StartPositionTest, APickComesFromThe3DWindow) {
  // The 3D window waits for a double click for this dialog's hidden button.
  dialog->user_click(id::by_double_click);
  auto& gl3d = session.graphics.gl3d;
  EXPECT_EQ(gl3d.playback.playback_mode, 2);
  EXPECT_EQ(gl3d.frame.gl_pick_window.lock(), dialog);
  EXPECT_EQ(gl3d.frame.gl_pick_command, id::picked);
  // The point picked arrives as that button's click.
  gl3d.frame.gl_pick_point = {25, 0.5, 49.25};
  // The button is hidden, so its click is sent as a command, and only after gl_pick_point holds
  // the point that the dialog takes over.
  dialog->command(id::picked, platform::notify::clicked);
  EXPECT_EQ(texts({id::x, id::y, id::z}),
            (std::vector<std::string>{"25.00000", ".50000", "49.25000"}));
  EXPECT_EQ(gl3d.playback.playback_mode, 1);
  dialog->user_click(platform::id_cancel);
  EXPECT_TRUE(dialog->ended());
  EXPECT_EQ(session.path.dialogs.start_position_window, nullptr);
}

}  // namespace
}  // namespace wyndra
