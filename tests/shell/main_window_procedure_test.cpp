#include "shell/main_window_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/started_program.h"
#include "graphics/profile_paint.h"
#include "graphics/views2d/view_panel.h"

namespace wyndra {
namespace {

using testing::StartedProgram;

constexpr int kLeft = 1;
constexpr int kRight = 2;

// Whether the view panel took a pick: its first click of Zoom Window is
// marked by a cross in the main window.
bool cross_drawn(StartedProgram& program) {
  return !program.host.window.canvas().items().empty();
}

void open_panel(StartedProgram& program) {
  open_view_panel(program.session);
  program.host.window.canvas().clear();
}

TEST(MousePick, OnlyTheButtonAskedForIsHandedToTheWaitingDialog) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  program.clear_output();
  open_panel(program);
  auto& request = program.session.program.window.pick_request;
  request = {.waiting_dialog = 145, .button = kLeft, .command = 1142, .dialog_use = 7};

  program.host.window.events()->on_mouse_release(kRight, 12, 34);
  EXPECT_EQ(request.count, 0);
  EXPECT_EQ(request.picked, 0);
  EXPECT_TRUE(program.lines().empty());

  program.host.window.events()->on_mouse_release(kLeft, 300, 200);
  EXPECT_EQ(request.count, 1);
  EXPECT_EQ(request.picked, 1);
  EXPECT_EQ(request.x, 300);
  EXPECT_EQ(request.y, 200);
  EXPECT_EQ(request.dialog_use, 7);
  EXPECT_TRUE(cross_drawn(program));  // the view panel's handling was called
}

TEST(MousePick, WhoGetsThePick) {
  struct Case {
    int waiting_dialog;
    bool handed_on;  // to the view panel's command handling
    int count;
  } cases[] = {{145, true, 1}, {122, false, 1}, {0, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waiting_dialog);
    StartedProgram program;
    ASSERT_EQ(program.start_status, 0);
    program.clear_output();
    open_panel(program);
    auto& request = program.session.program.window.pick_request;
    request = {.waiting_dialog = c.waiting_dialog, .button = 3, .command = 1142};
    forward_mouse_pick(program.session, 3, -1, 70000);
    EXPECT_EQ(request.count, c.count);
    EXPECT_EQ(cross_drawn(program), c.handed_on);
    if (c.count == 1) {
      // The position travels as two unsigned 16-bit words.
      EXPECT_EQ(request.x, 65535);
      EXPECT_EQ(request.y, 70000 & 0xffff);
    }
  }
}

TEST(MousePick, TheStartXDialogTakesItsPickAndEndsTheRequest) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  program.clear_output();
  auto& request = program.session.program.window.pick_request;
  request = {.waiting_dialog = 169, .button = kLeft, .command = 4};
  forward_mouse_pick(program.session, kLeft, 300, 200);
  // Handled by "By Mouse Click": the request is cleared, and with no mandrel
  // the clicked X is out of range.
  EXPECT_EQ(request.waiting_dialog, 0);
  EXPECT_EQ(request.count, 0);
  ASSERT_EQ(program.host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(program.host.dialog_host.boxes[0].text, "Value out of range");
}

TEST(Paint, StartsFromTheBackgroundAndDrawsOnlyTheViewsItOwns) {
  struct Case {
    int display_mode;
    int opengl_on;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 1}, {3, 0}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display_mode);
    StartedProgram program;
    ASSERT_EQ(program.start_status, 0);
    program.session.program.display_mode = c.display_mode;
    program.session.program.opengl_on = c.opengl_on;
    auto& canvas = program.host.window.canvas();
    canvas.move_to(0, 0);
    canvas.line_to(10, 10);
    ASSERT_FALSE(canvas.items().empty());
    program.host.window.events()->on_paint();
    // Mode 1 has neither a mandrel profile nor an envelope here.
    EXPECT_TRUE(canvas.items().empty());
  }
}

TEST(Paint, ProfilePointsAreLabelledWithTheLastRowAtTheirX) {
  const std::vector<ProfileRow> rows{{0, 5}, {10, 5}, {10, 6}, {20, 6}};
  const std::vector<XrPoint> points{{-10, 6},       {0, 5},  {5, 5}, {10, 5},
                                    {10.00005f, 6}, {15, 6}, {20, 6}};
  EXPECT_EQ(profile_point_labels(rows, 4, points), (std::vector<int>{0, 1, 0, 3, 3, 0, 4}));
  // Rows past the count are not looked at.
  EXPECT_EQ(profile_point_labels(rows, 2, points), (std::vector<int>{0, 1, 0, 2, 2, 0, 0}));
  EXPECT_EQ(profile_point_labels(rows, 0, points), std::vector<int>(points.size(), 0));
}

}  // namespace
}  // namespace wyndra
