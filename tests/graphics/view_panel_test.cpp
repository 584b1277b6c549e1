/*
 * Drives the view panel's controls over a real payout view on the scripted host and checks what
 * each click or typed value does to the session. The fixture writes a mandrel and a payout, opens
 * and paints them, and the tests then click by control number, feed mouse picks through
 * forward_mouse_pick and read the view window, angles or step size back. Repaints are counted as
 * invalidations rather than run, so a test that needs the new drawing must call paint_main_window
 * itself.
 */
#include "graphics/views2d/view_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "graphics/graphics_commands.h"
#include "views2d_fixture.h"

namespace wyndra {
namespace {

// The payout view of a cylinder under the open view panel.
class ViewPanelTest : public testing::Views2dTest {
 protected:
  // The mandrel must be on disk before view_pay_file, since the payout names it as its own. The
  // helix runs from X 20 to 45, within the cylinder's 0 to 200.
  ViewPanelTest() {
    write_xr_mandrel("CYL.MND", 0, 200, 50);
    write_payout("ONE.PAY", 15, "CYL.MND", helix(6));
    session.program.payout_file_name = "ONE.PAY";
    view_pay_file(session, 1);
    paint_main_window(session);
  }
  // Dereferences the window pointer, which is null once the panel is closed, so a test that closes
  // the panel must look at the pointer itself.
  platform::Dialog& panel() { return *session.graphics.views2d.view_panel_window; }
  // Returns a reference to the live window; "const auto kept = window()" copies it, which is what
  // makes a before and after comparison mean anything.
  const std::array<double, 4>& window() { return session.program.view_2d.window; }
  // The canvas works in thousandths of the view window's units, so its result is divided by 1000.
  // The cast to float loses digits, hence the 1e-4 tolerance where picks are compared.
  std::array<double, 2> world(int x, int y) {
    double wx = 0, wy = 0;
    host.window.canvas().to_world(x, y, wx, wy);
    return {static_cast<float>(wx / 1000), static_cast<float>(wy / 1000)};
  }
};

// The right-hand corner is picked first, yet elements 0 and 1 must come from the left-hand pick
// and 2 and 3 from the other, so the corners are sorted and not taken in click order.
TEST_F(ViewPanelTest, TwoPicksZoomToThePickedRectangle) {
  panel().user_click(1142);
  EXPECT_EQ(session.program.window.pick_request.waiting_dialog, 145);
  EXPECT_NE(host.text.raw.find("Click 2 points to fix corners of zoom window"), std::string::npos);
  const int before = host.window.invalidations;
  forward_mouse_pick(session, 1, 600, 100);
  forward_mouse_pick(session, 1, 300, 400);
  // Converting after the picks still gives the picked points, because the new window reaches the
  // canvas mapping at the next paint and none has run.
  const auto a = world(600, 100);
  const auto b = world(300, 400);
  EXPECT_NEAR(window()[0], b[0], 1e-4);
  EXPECT_NEAR(window()[1], b[1], 1e-4);
  EXPECT_NEAR(window()[2], a[0], 1e-4);
  EXPECT_NEAR(window()[3], a[1], 1e-4);
  EXPECT_EQ(session.program.view_2d.view_hold, 1);
  EXPECT_EQ(host.window.invalidations, before + 1);
  EXPECT_EQ(session.program.window.pick_request, clear_pick_request());
}

// Both picks have x 300, so the rectangle has no width and could not be scaled to the screen.
TEST_F(ViewPanelTest, TwoPicksAtOneXBeepAndChangeNothing) {
  const auto kept = window();
  panel().user_click(1142);
  forward_mouse_pick(session, 1, 300, 100);
  forward_mouse_pick(session, 1, 300, 400);
  EXPECT_EQ(host.sys.beeps.size(), 1u);
  EXPECT_EQ(window(), kept);
  // The pick ended: a third click needs the button again.
  forward_mouse_pick(session, 1, 500, 200);
  EXPECT_EQ(window(), kept);
  EXPECT_EQ(session.program.view_2d.view_hold, 0);
}

// The window shifts by second pick minus first. One X edge and one Y edge are checked, each
// against its own component of the vector.
TEST_F(ViewPanelTest, PanMovesTheWindowByThePickedVector) {
  const auto kept = window();
  panel().user_click(1145);
  forward_mouse_pick(session, 1, 300, 100);
  forward_mouse_pick(session, 1, 400, 150);
  const auto a = world(300, 100);
  const auto b = world(400, 150);
  EXPECT_NEAR(window()[0], kept[0] + b[0] - a[0], 1e-4);
  EXPECT_NEAR(window()[3], kept[3] + b[1] - a[1], 1e-4);
}

// The window's size is divided by the typed factor: a window from 0 to 100 answered with 2 becomes
// 25 to 75. Zero and negative factors beep and leave it alone. The beep counts are running totals,
// so "-2" expects 2.
TEST_F(ViewPanelTest, ZoomFactorScalesTheWindowAboutItsCentre) {
  struct Case {
    const char* answer;
    double scale;
    int beeps;
  } cases[] = {{"2", 0.5, 0}, {"0.5", 2.0, 0}, {"0", 1.0, 1}, {"-2", 1.0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Copied afresh for each case, since the case before may have changed the window.
    const auto w = window();
    // The answer is queued ahead of the click because the prompt opens and finishes inside it.
    host.dialog_host.queue([&c](platform::Dialog& d) {
      d.user_set_text(1036, c.answer);
      d.user_click(platform::id_ok);
    });
    panel().user_click(1144);
    const double cx = (w[0] + w[2]) / 2, cy = (w[1] + w[3]) / 2;
    EXPECT_NEAR(window()[0], cx - c.scale * (cx - w[0]), 1e-9);
    EXPECT_NEAR(window()[3], cy + c.scale * (w[3] - cy), 1e-9);
    EXPECT_EQ(static_cast<int>(host.sys.beeps.size()), c.beeps);
  }
}

// Button 1056 steps up and 1057 down, wrapping at both ends: 2000 goes up to 1, and 1 down to
// 2000. A number that is not in the table does not go to its nearest neighbour: 7 steps up to 2,
// as an empty field does.
TEST_F(ViewPanelTest, StepSizeButtonsWalkTheTableRoundAbout) {
  struct Case {
    const char* typed;
    int button;
    int expected;
  } cases[] = {
      {"2000", 1056, 1}, {"1", 1057, 2000}, {"7", 1056, 2}, {"50", 1057, 20}, {"", 1056, 2}};
  for (const auto& c : cases) {
    panel().set_text(1089, c.typed);
    panel().user_click(c.button);
    EXPECT_EQ(session.graphics.views2d.step_size, c.expected) << c.typed;
  }
  EXPECT_EQ(panel().text(1089), "    2");
}

// Fractions round to the nearest whole number, 2.5 giving 3, and anything below 1 or unreadable
// becomes 1. The empty case follows "12" to show that clearing the field gives 1 and does not keep
// the earlier value.
TEST_F(ViewPanelTest, TypedStepSizeBecomesAWholeNumberOfAtLeastOne) {
  struct Case {
    const char* typed;
    int expected;
  } cases[] = {{"0", 1}, {"-3", 1}, {"text", 1}, {"2.5", 3}, {"12", 12}, {"", 1}};
  for (const auto& c : cases) {
    panel().user_set_text(1089, c.typed);
    EXPECT_EQ(session.graphics.views2d.step_size, c.expected) << c.typed;
  }
}

TEST_F(ViewPanelTest, ViewDirectionsSetTheAngleFields) {
  // Selections count from 0, so index 4 is the entry labelled 05.
  panel().user_select(1159, 4);  // "05: XYZ (Isometric)"
  EXPECT_EQ(panel().text(1139), "   0.0");
  EXPECT_EQ(panel().text(1140), "  30.0");
  EXPECT_EQ(panel().text(1141), "  30.0");
  EXPECT_FALSE(panel().at(1139).enabled);
  // The fields show degrees but the session holds radians: 30 / 57.2958 is about 0.5236.
  EXPECT_NEAR(session.program.view_2d.angles[2], 30 / 57.2957795130823, 1e-6);
  panel().user_select(1159, 5);  // user defined: the same angles, to be typed
  EXPECT_TRUE(panel().at(1139).enabled);
  EXPECT_EQ(panel().text(1140), "  30.0");
  // Typing repaints nothing; "Draw" takes the angle.
  const int before = host.window.invalidations;
  panel().user_set_text(1139, "45");
  EXPECT_EQ(host.window.invalidations, before);
  panel().user_click(1343);
  EXPECT_EQ(host.window.invalidations, before + 1);
  EXPECT_NEAR(session.program.view_2d.angles[0], 45 / 57.2957795130823, 1e-6);
}

// The choice is stored at once while the repaint is held back, so the stored value can be ahead of
// the picture until button 1343 is clicked.
TEST_F(ViewPanelTest, NewDisplayChoiceWaitsForDraw) {
  const int before = host.window.invalidations;
  panel().user_select(1158, 2);
  EXPECT_EQ(session.graphics.views2d.payout_display_choice, 2);
  EXPECT_EQ(host.window.invalidations, before);
  panel().user_click(1343);
  EXPECT_EQ(host.window.invalidations, before + 1);
}

// The panel is closed with one corner already picked. If the request outlived the panel, the later
// click at 500, 300 would complete the rectangle and zoom the view.
TEST_F(ViewPanelTest, ClosingEnablesTheMenusAndEndsAnArmedPick) {
  panel().user_click(1142);
  forward_mouse_pick(session, 1, 300, 100);
  panel().user_click(1);
  EXPECT_EQ(session.graphics.views2d.view_panel_window, nullptr);
  EXPECT_EQ(session.program.window.pick_request, clear_pick_request());
  const auto kept = window();
  forward_mouse_pick(session, 1, 500, 300);
  EXPECT_EQ(window(), kept);
  // The panel opens again where it was left.
  open_view_panel(session);
  EXPECT_NE(session.graphics.views2d.view_panel_window, nullptr);
  // Closed from the path tools as by its Exit.
  close_view_panel(session);
  EXPECT_EQ(session.graphics.views2d.view_panel_window, nullptr);
}

// "Advanced (OGL) Graphics" takes the payout on show to the 3D window without
// asking for it again.
TEST_F(ViewPanelTest, AdvancedGraphicsShowsTheFileOnShowWithoutAsking) {
  // The number of file requests is compared before and after, so a second request for the payout
  // would show up even if it were answered.
  const std::size_t asked = host.files.requests.size();
  panel().user_click(1345);
  EXPECT_EQ(session.graphics.views2d.view_panel_window, nullptr);
  EXPECT_EQ(host.files.requests.size(), asked);
  ASSERT_TRUE(host.gl.is_open());
  EXPECT_EQ(session.program.opengl_on, 1);
  EXPECT_EQ(session.program.payout_file_name, "ONE.PAY");
  EXPECT_EQ(session.payout.circuit_table[1].count, 12);  // six records, two slots each
}

// While the 3D window shows the winding the main window draws nothing; once
// the user closes it, the main window shows again what it showed before.
TEST_F(ViewPanelTest, ClosingThe3dWindowShowsTheWindingAgain) {
  // Reduces the canvas to kinds and points, copied out so that they survive the next paint. Pens
  // and colours are not compared.
  const auto drawn = [this] {
    std::vector<std::pair<int, std::vector<platform::Point>>> shapes;
    for (const platform::CanvasItem& item : items())
      shapes.emplace_back(static_cast<int>(item.kind), item.points);
    return shapes;
  };
  const auto before = drawn();
  // An empty first drawing would let the final comparison pass without proving anything.
  ASSERT_FALSE(before.empty());
  // With this flag set, view_pay_file shows the payout in the 3D window.
  session.program.opengl_on = 1;
  // The window's close box, and the key Q typed into it.
  const std::pair<const char*, std::function<void()>> closings[] = {
      {"close box", [this] { host.gl.on_close(); }}, {"Q", [this] { host.gl.on_char('Q'); }}};
  for (const auto& [how, close] : closings) {
    SCOPED_TRACE(how);
    // Opened again for each way of closing, as the previous pass left the window closed.
    view_pay_file(session, 1);
    ASSERT_TRUE(host.gl.is_open());
    paint_main_window(session);
    EXPECT_TRUE(items().empty());

    // Closing must itself ask for a repaint; the test then runs that paint by hand. The exact
    // number of requests does not matter.
    const int invalidations = host.window.invalidations;
    close();
    EXPECT_FALSE(host.gl.is_open());
    EXPECT_GT(host.window.invalidations, invalidations);
    paint_main_window(session);
    EXPECT_EQ(drawn(), before);
  }
}

}  // namespace
}  // namespace wyndra
