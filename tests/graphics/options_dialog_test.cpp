/*
 * Checks the options dialog that comes up with the 3D window: its opening state, list check boxes,
 * playback controls, fixed views, menu tools and closing. A test builds a scene first, which also
 * opens the dialog, and then acts on options() as a user would. Effects are read from the
 * session's 3D state, the display lists, the OpenGL modelview matrix and the text lines of the
 * faked host. Prompts take their answers from a queue, so answers are given before the command
 * that asks, in the order of its questions. A last small test covers the conversion of integers to
 * text.
 */
#include "graphics/tools3d/options_dialog.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "base/text_output.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/gl/simulation_window.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;
namespace id = options_id;

class OptionsDialogTest : public Tools3dFixture {};

TEST_F(OptionsDialogTest, OpensWithThePlaybackOverTheLastCircuitAndABoxPerList) {
  // Leftovers of an earlier selection, planted before the scene is built. The zeros checked
  // further down then show that opening clears both the count and the records.
  session.graphics.gl3d.tools.selected_point_count = 7;
  session.graphics.gl3d.tools.selected_points[3].adjusted = 1;
  payout_scene(8);
  EXPECT_EQ(host.dialog_host.shown.back(), kGraphicsOptionsDialog);
  const PlaybackState& p = session.graphics.gl3d.playback;
  // Eight points fill slots 1 to 16, the fibre point in the odd slot and its payout in the even
  // slot after it. Playback walks the payout slots, so it starts at 2, ends at 16 and moves by 2.
  EXPECT_EQ(p.playback_first, 2);
  EXPECT_EQ(p.playback_last, 16);
  EXPECT_EQ(p.playback_slot, 2);
  EXPECT_EQ(p.playback_step, 2);
  EXPECT_EQ(options().text(id::slot_field), "2");
  // The track bar works in slot numbers directly, with the same limits as the playback, so its
  // position needs no conversion.
  const platform::Control& bar = options().at(id::slot_trackbar);
  EXPECT_EQ(bar.range_min, 2);
  EXPECT_EQ(bar.range_max, 16);
  EXPECT_EQ(bar.position, 2);
  EXPECT_EQ(options().selection(id::machine_list), 4);
  EXPECT_EQ(options().at(id::machine_list).items.at(0), "2 Axis A-X (01)");
  EXPECT_EQ(options().at(id::machine_list).items.at(15), "6 axis, horizontal fibre (16)");
  EXPECT_EQ(options().at(id::set_delay).caption, "Set Delay mS");
  EXPECT_FALSE(options().at(id::datum_field).enabled);
  EXPECT_EQ(tools().selected_point_count, 0);
  EXPECT_EQ(tools().selected_points[3].adjusted, 0);

  // One box per list in registry order: caption, state and tick.
  const std::vector<std::string> names = registry_names();
  // Lists and boxes are numbered from 1, names from 0, hence the i - 1. Boxes beyond the last list
  // are hidden.
  for (int i = 1; i <= kListBoxCount; ++i) {
    const platform::Control& box = options().at(list_check_box_id(i));
    SCOPED_TRACE(i);
    if (i <= static_cast<int>(names.size())) {
      EXPECT_TRUE(box.visible);
      EXPECT_EQ(box.caption, names[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(box.checked, entry(box.caption).shown == 1);
    } else {
      EXPECT_FALSE(box.visible);
    }
  }
  // Ticking a box shows its list, without a paint.
  const int fibre = find_display_list(session, "Fibre Path");
  // Clears what building the scene had scheduled, so that a paint found afterwards could only come
  // from the tick.
  host.gl.scheduled_delay.reset();
  options().user_check(list_check_box_id(fibre), true);
  EXPECT_EQ(entry("Fibre Path").shown, 1);
  EXPECT_FALSE(host.gl.scheduled_delay.has_value());
}

// With a mandrel but no path there is no slot to stand on: first, last and current slot are all 0,
// and the bar and the field follow.
TEST_F(OptionsDialogTest, WithoutAPathThePlaybackRangeIsEmpty) {
  read_cylinder_mandrel();
  advanced_graphics_build(session, 2);
  const PlaybackState& p = session.graphics.gl3d.playback;
  EXPECT_EQ(p.playback_first, 0);
  EXPECT_EQ(p.playback_last, 0);
  EXPECT_EQ(p.playback_slot, 0);
  EXPECT_EQ(options().at(id::slot_trackbar).range_max, 0);
  EXPECT_EQ(options().text(id::slot_field), "0");
}

TEST_F(OptionsDialogTest, OnlyTheFirstFourteenListsHaveBoxes) {
  payout_scene(4);
  // Display lists are made in the current OpenGL context, so the window's context must be current
  // before the loop adds any.
  ASSERT_TRUE(gl_make_current(session));
  // Fills the registry up to 18 lists whatever the scene already made. Entries count from 1, so
  // the next free one is 19, and four lists are left without a box.
  for (int i = static_cast<int>(registry_names().size()); i < 18; ++i)
    named_display_list(session, "Extra " + std::to_string(i), {1, 1, 1}, 1, 'V', 1);
  ASSERT_EQ(session.graphics.gl3d.registry.next_free, 19);
  // The lists were added directly and not by a dialog command, so the boxes are brought up to date
  // by hand.
  refresh_list_check_boxes(session);
  for (int i = 1; i <= kListBoxCount; ++i)
    EXPECT_TRUE(options().at(list_check_box_id(i)).visible) << i;
  EXPECT_EQ(options().at(list_check_box_id(14)).caption, registry_names()[13]);
}

TEST_F(OptionsDialogTest, SetDelayRoundsAndClampsTheTypedDelay) {
  payout_scene(4);
  // Both limits and the rounding: 2500 is cut to 2000, -3 is raised to 0, and 12.5 becomes 13. The
  // 40 has to stay last, because the cancelled prompt after the loop is expected to keep it.
  struct Case {
    const char* typed;
    int stored;
  } cases[] = {{"2500", 2000}, {"-3", 0}, {"12.5", 13}, {"40", 40}};
  for (const Case& c : cases) {
    answer_value(c.typed);
    options().user_click(id::set_delay);
    EXPECT_EQ(session.graphics.gl3d.playback.playback_delay_ms, c.stored) << c.typed;
    EXPECT_EQ(host.text.lines().back(), std::to_string(c.stored));
  }
  cancel_value();
  options().user_click(id::set_delay);
  EXPECT_EQ(session.graphics.gl3d.playback.playback_delay_ms, 40);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(OptionsDialogTest, MachineTypeTwelveAsksThePlaneInclinationUntilItIsWithinLimits) {
  payout_scene(4);
  // The rows do not follow the type numbers: row 0 is type 1, row 7 is type 12, row 10 is type 6
  // and row 11 is type 7. Tests select rows and check types.
  const int type12 = 7;  // list row of machine type 12
  answer_value("-45");
  answer_value("-60");
  answer_value("50");
  answer_value("45");
  options().user_select(id::machine_list, type12);
  const PlaybackState& p = session.graphics.gl3d.playback;
  EXPECT_EQ(p.sim_machine_type, 12);
  // The prompt takes degrees and the state keeps radians. The tolerance is finer than the effect
  // of the digits cut from this constant, about 4e-11 at 45 degrees, so both sides must divide by
  // the same figure.
  EXPECT_NEAR(p.sim_transform_angle, 45 / 57.29577951, 1e-12);
  // Each prompt shows the value the last answer led to. It opens with 0; after -45 it shows -45,
  // after -60 the limit -45 again, and after 50 the limit 45. The fourth answer, 45, is accepted.
  ASSERT_EQ(shown_values.size(), 4u);
  EXPECT_DOUBLE_EQ(testing::read_double(shown_values[0]), 0);
  EXPECT_DOUBLE_EQ(testing::read_double(shown_values[1]), -45);
  EXPECT_DOUBLE_EQ(testing::read_double(shown_values[2]), -45);
  EXPECT_DOUBLE_EQ(testing::read_double(shown_values[3]), 45);
  // Cancel takes the value last shown.
  answer_value("99");
  cancel_value();
  // The 99 is over the limit, so the second prompt shows 45, and cancelling that one stores 45
  // degrees.
  options().user_select(id::machine_list, type12);
  EXPECT_NEAR(p.sim_transform_angle, 45 / 57.29577951, 1e-12);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(OptionsDialogTest, SixAxisTypesAskTheirTransformAngleWithTheirDefault) {
  payout_scene(4);
  const PlaybackState& p = session.graphics.gl3d.playback;
  answer_value("10");
  answer_value("30");
  options().user_select(id::machine_list, 10);  // machine type 6
  EXPECT_EQ(p.sim_machine_type, 6);
  EXPECT_NEAR(p.sim_transform_angle, 30 / 57.29577951, 1e-12);
  // The 10 was refused, and the prompt then shows 90 instead of a value near what was typed. The
  // 30 that follows is taken.
  EXPECT_DOUBLE_EQ(testing::read_double(shown_values.at(1)), 90);
  cancel_value();
  options().user_select(id::machine_list, 11);  // machine type 7
  // The cancelled prompt gives 45, not the 30 just stored for type 6: the angle of one type does
  // not carry over to the next.
  EXPECT_NEAR(p.sim_transform_angle, 45 / 57.29577951, 1e-12);
  options().user_select(id::machine_list, 0);  // machine type 1: no prompt
  EXPECT_EQ(p.sim_machine_type, 1);
  // A type without a prompt sets the angle back to 0, so the 45 of the type before does not
  // linger.
  EXPECT_EQ(p.sim_transform_angle, 0);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(OptionsDialogTest, PlayAndStepsStartThePlaybackWithTheListedMachineType) {
  payout_scene(4);
  PlaybackState& p = session.graphics.gl3d.playback;
  options().at(id::machine_list).selection = 0;  // shown, not chosen: no prompt
  // Uses up the paint left from building the scene, so the delay found after Play belongs to the
  // playback.
  host.gl.run_scheduled_paint();
  const int focus_requests = host.gl.focus_requests;
  options().user_click(id::play);
  EXPECT_EQ(host.text.lines().back(), "IPP=4");
  EXPECT_EQ(p.playback_mode, 3);
  EXPECT_EQ(p.playback_direction, 0);
  EXPECT_EQ(p.sim_machine_type, 1);
  EXPECT_TRUE(host.gl.scheduled_delay.has_value());
  // Play hands the 3D window the keyboard, whose keys pause and stop the
  // playback; a step leaves it where it is.
  EXPECT_EQ(host.gl.focus_requests, focus_requests + 1);
  // Changed by hand, so that the 3 checked below must come from the step buttons.
  p.playback_mode = 1;
  options().user_click(id::step_back);
  EXPECT_EQ(p.playback_direction, -1);
  options().user_click(id::step_forward);
  EXPECT_EQ(p.playback_direction, 1);
  EXPECT_EQ(p.playback_mode, 3);
  EXPECT_EQ(host.gl.focus_requests, focus_requests + 1);
}

TEST_F(OptionsDialogTest, CaptureWinSwitchesCaptureOnAndNamesTheDelay) {
  payout_scene(4);
  options().user_click(id::capture);
  EXPECT_EQ(session.graphics.gl3d.frame.frame_capture_on, 1);
  // Read from the end, because building the scene may have written lines before. The last line is
  // the delay in force, still 0.
  const std::vector<std::string> lines = host.text.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Graphics Window Image Capture is ON");
  EXPECT_EQ(lines[lines.size() - 2], "Set Delay mS");
  EXPECT_EQ(lines.back(), "0");
}

TEST_F(OptionsDialogTest, OnlyTheDraggedThumbMovesThePlaybackSlot) {
  payout_scene(8);
  PlaybackState& p = session.graphics.gl3d.playback;
  // A move that is not a drag of the thumb leaves the slot alone. The drag then takes 9 as it is,
  // an odd slot, although playback itself moves by 2 from slot 2.
  options().user_move(id::slot_trackbar, 9);
  EXPECT_EQ(p.playback_slot, 2);
  options().user_drag(id::slot_trackbar, 9);
  EXPECT_EQ(p.playback_slot, 9);
  EXPECT_EQ(options().text(id::slot_field), "9");
}

TEST_F(OptionsDialogTest, FixedViewsLoadTheirRotation) {
  payout_scene(4);
  struct Case {
    int button;
    std::array<double, 3> x_axis;  // where the view takes the x axis
  } cases[] = {{id::view_top, {1, 0, 0}},
               {id::view_left, {0, 0, -1}},
               {id::view_right, {0, 0, 1}},
               {id::view_side, {1, 0, 0}}};
  // Each button is pressed on top of the view before it and must still give its own matrix, which
  // shows that the rotation is loaded and not multiplied onto the last one.
  for (const Case& c : cases) {
    options().user_click(c.button);
    ASSERT_TRUE(gl_make_current(session));
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores matrices column by column, so m[0] to m[2] is where the x axis goes. The left
    // view sends it to -z, the right view to +z.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i], c.x_axis[static_cast<std::size_t>(i)], 1e-6);
  }
  // The side view turns y into -z.
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // The side view came last in the loop, so its matrix is still loaded. Top and side both keep x
  // in place; only the y column, m[4] to m[6], tells this view from one that leaves y alone.
  EXPECT_NEAR(m[6], -1, 1e-6);
  session.graphics.gl3d.window.view_zoom = 3;
  options().user_click(id::view_reset);
  EXPECT_EQ(session.graphics.gl3d.window.view_zoom, 1);
}

// The view the user turned to stays through the tool commands that rebuild
// lists, and through the repaint after them.
TEST_F(OptionsDialogTest, TheUsersViewSurvivesToolCommands) {
  payout_scene(8);
  // Returns a copy of the current modelview matrix, so the view before a command can be compared
  // with the one after it.
  const auto view = [&] {
    EXPECT_TRUE(gl_make_current(session));
    std::array<GLdouble, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
  };
  // Each command queues its own answers just before it runs, so none are left over for the next
  // case.
  struct Case {
    const char* name;
    std::function<void()> command;
  } cases[] = {
      {"range selection",
       [&] {
         answer_value("3");
         answer_value("10");
         options().user_menu(id::range_selection);
       }},
      {"self intersection",
       [&] {
         answer_question(true);
         answer_value("20");
         options().user_menu(id::self_intersection);
       }},
      {"head clash",
       [&] {
         answer_question(true);
         options().user_menu(id::head_clash);
       }},
      {"redraw", [&] { options().user_click(id::redraw); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options().user_click(id::view_left);
    ASSERT_TRUE(gl_make_current(session));
    // Turning away from the fixed view matters: a command that merely loaded the left view again
    // would otherwise go unnoticed.
    glRotated(30, 1, 0, 0);  // as a drag of the trackball turns it
    const std::array<GLdouble, 16> turned = view();
    c.command();
    host.gl.request_paint();
    const std::array<GLdouble, 16> after = view();
    for (std::size_t i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(after[i], turned[i]) << i;
  }
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(OptionsDialogTest, RangeSelectionRebuildsTheLinesOverTheRangeAndKeepsVisibility) {
  payout_scene(8);
  const std::vector<std::string> names = registry_names();
  // Hidden beforehand, so the rebuild has to carry the state over; a list made anew with its usual
  // state would show up here.
  session.graphics.gl3d.registry
      .entries[static_cast<std::size_t>(find_display_list(session, "Payout Markers"))]
      .shown = 0;
  answer_value("3");
  answer_value("10");
  options().user_menu(id::range_selection);
  // The same names in the same order: the check boxes go by position in the registry, so a rebuild
  // must not move entries.
  EXPECT_EQ(registry_names(), names);
  EXPECT_EQ(entry("Payout Markers").shown, 0);
  EXPECT_EQ(entry("Fibre Path").shown, 0);
  const auto slot = [&](int s) { return session.payout.path_xyz[static_cast<std::size_t>(s)]; };
  // On a size mismatch ASSERT_EQ leaves only the lambda, which keeps the loop from reading past
  // the shorter list while the test goes on.
  const auto near = [](const std::vector<Vec3>& got, const std::vector<Vec3>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 0.05) << i;
  };
  // The range counts slots, not points: 3 to 10 holds points 2 to 5. Each line joins a fibre slot
  // to the payout slot after it, so the vertices come in the pairs 3-4, 5-6, 7-8 and 9-10.
  near(list_vertices(entry("Fib Pay Lines").list),
       {slot(3), slot(4), slot(5), slot(6), slot(7), slot(8), slot(9), slot(10)});
  EXPECT_EQ(tools().point_range_first, 3);
  EXPECT_EQ(tools().point_range_last, 10);
  // Each range ends on slots of its own kind. For 3 to 10 the payout range steps back to the even
  // slot 2 and ends at 10, while the fibre range starts at 3 and ends at the odd slot 9.
  const SlotRange payout = payout_slot_range(session, 3, 1, 10);
  EXPECT_EQ(payout.from, 2);
  EXPECT_EQ(payout.to, 10);
  const SlotRange fibre = fibre_slot_range(session, 3, 1, 10);
  EXPECT_EQ(fibre.from, 3);
  EXPECT_EQ(fibre.to, 9);

  // First above last: the whole circuit.
  answer_value("12");
  answer_value("5");
  options().user_menu(id::range_selection);
  // All eight points again, two vertices each.
  EXPECT_EQ(list_vertices(entry("Fib Pay Lines").list).size(), 16u);
  // A range past the payout ends with it.
  answer_value("1");
  answer_value("99999");
  options().user_menu(id::range_selection);
  EXPECT_EQ(list_vertices(entry("Fib Pay Lines").list).size(), 16u);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(OptionsDialogTest, ListingAnEmptySelectionWritesTheCountOnly) {
  payout_scene(4);
  // Building the scene may have written lines already, so only those added by the command are
  // counted.
  const std::size_t before = host.text.lines().size();
  options().user_menu(id::list_selected);
  const std::vector<std::string> lines = host.text.lines();
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_EQ(lines[before], "Number of selected Points is >");
  EXPECT_EQ(lines[before + 1], "0");
}

TEST_F(OptionsDialogTest, SelectedPointsAreListedInThePayoutFileFrame) {
  payout_scene(4);
  // The nine numbers act column by column: (1, 2, 3) becomes 1*(0, 1, 0) + 2*(-1, 0, 0) + 3*(0, 0,
  // 1) = (-2, 1, 3). Taken row by row, the signs of x and y would come out the other way.
  session.mandrel.pay_transform_inverse = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // 90 degrees about z
  // Point 2 has its fibre in slot 2*2-1 = 3 and its payout in slot 2*2 = 4.
  session.payout.path_xyz[3] = {1, 2, 3};
  session.payout.path_xyz[4] = {4, 5, 6};
  // The same point twice, plain and adjusted, to show both forms of the line. Only the adjusted
  // one adds New and Adj, and its new position is turned into the file's frame like the others.
  tools().selected_points[0] = {.point = 2};
  tools().selected_points[1] = {
      .point = 2, .adjusted = 1, .adjusted_xyz = {7, 8, 9}, .distance = -1.5};
  tools().selected_point_count = 2;
  options().user_menu(id::list_selected);
  const std::vector<std::string> lines = host.text.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "000002 Fib    -2.000     1.000     3.000 Pay    -5.000"
            "     4.000     6.000");
  EXPECT_EQ(lines.back(),
            "000002 Fib    -2.000     1.000     3.000 Pay    -5.000     4.000"
            "     6.000 New    -8.000     7.000     9.000 Adj   -1.500");
  EXPECT_NE(log_text().find(lines.back()), std::string::npos);
}

TEST_F(OptionsDialogTest, CancelClosesThe3DWindow) {
  payout_scene(4);
  // Closing empties the window's own handle, so this copy is needed to ask the dialog afterwards
  // whether it ended.
  const auto dialog = session.graphics.gl3d.window.options_dialog;
  dialog->command(platform::id_cancel, platform::notify::clicked);
  EXPECT_FALSE(gl_window_open(session));
  EXPECT_FALSE(session.graphics.gl3d.window.options_dialog);
  EXPECT_TRUE(dialog->ended());
}

// A host notes where the user left the dialog as it closes; closing the 3D
// window and opening another brings the dialog back there.
TEST_F(OptionsDialogTest, TheDialogReopensWhereTheUserLeftIt) {
  payout_scene(4);
  platform::Dialog& first = options();
  EXPECT_EQ(first.placement.left, 20);
  EXPECT_EQ(first.placement.top, 200);
  // Called while the dialog closes, when the reference is still good. After the window is gone,
  // first must not be used; the new dialog is fetched through options().
  first.on_end = [&first] { first.placement = {1020, 100, 1300, 400}; };
  // The key q closes the 3D window and the options dialog with it.
  simulation_char(session, 'q');
  ASSERT_FALSE(gl_window_open(session));
  advanced_graphics_build(session, 4);
  ASSERT_TRUE(session.graphics.gl3d.window.options_dialog);
  EXPECT_EQ(options().placement.left, 1020);
  EXPECT_EQ(options().placement.top, 100);
}

// Larger numbers get no grouping: 200000 stays six plain digits.
TEST(IntToText, WritesTheDigitsAndSignOnly) {
  EXPECT_EQ(int_to_text(0), "0");
  EXPECT_EQ(int_to_text(-42), "-42");
  EXPECT_EQ(int_to_text(200000), "200000");
}

}  // namespace
}  // namespace wyndra
