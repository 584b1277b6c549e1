/*
 * Checks how a winding is drawn on the main window when the drawing stops for questions, steps,
 * bands, clip planes or a turning view. A test opens a payout, sets the display choice and options
 * in the session, paints, and then runs the tasks the paint posted, where the dialogs appear.
 * Results are read by counting canvas lines and fills of a known colour and the dialogs shown.
 * Answers must be queued before the tasks run, and in the exact number, as the fixture's TearDown
 * reports dialog faults.
 */
#include <gtest/gtest.h>

#include <string>

#include "graphics/graphics_commands.h"
#include "graphics/views2d/animation_settings.h"
#include "views2d_fixture.h"

namespace wyndra {
namespace {

using platform::rgb;

// The tests tell fibre lines and eye markers apart from the rest of the drawing by these two
// colours alone, so they must match what the drawing uses.
constexpr platform::Colour kPath = rgb(255, 0, 255);
constexpr platform::Colour kMarker = rgb(0, 0, 255);

class WindingAnimationTest : public testing::Views2dTest {
 protected:
  WindingAnimationTest() { write_xr_mandrel("CYL.MND", 0, 400, 50); }
  // Writes and opens the payout but does not paint, so a test can still set its display options
  // before the first drawing.
  void view(int type, const std::vector<testing::PayRecord>& records, int passes = 1) {
    write_payout("ONE.PAY", type, "CYL.MND", records, passes, 10.0f, 0.2f);
    session.program.payout_file_name = "ONE.PAY";
    view_pay_file(session, 1);
  }
  // A paint, then what it leaves to the message loop, every question
  // answered with the answer (1 Yes, 2 No).
  void paint_and_answer(int answer, int questions) {
    // A dialog opened inside the paint would run its own message loop in the middle of the
    // drawing; the count must therefore stay the same until the posted tasks run.
    const std::size_t shown = host.dialog_host.shown.size();
    paint_main_window(session);
    EXPECT_EQ(host.dialog_host.shown.size(), shown) << "a dialog opened during the paint";
    for (int i = 0; i < questions; ++i)
      host.dialog_host.queue([answer](platform::Dialog& d) { d.user_click(answer == 1 ? 3 : 2); });
    host.window.run_posted_tasks();
  }
  // Counts question dialogs, number 109, since the list of shown dialogs was last cleared; a test
  // that paints twice clears it in between.
  int questions_asked() {
    return static_cast<int>(
        std::count(host.dialog_host.shown.begin(), host.dialog_host.shown.end(), 109));
  }
};

// Each record takes two slots, fibre on the odd one and eye on the even. From 4 to 9 the start
// moves on to fibre 5, leaving the eyes at 6 and 8, so two markers. Reversed ends give the same, a
// start of 0 or -1 draws all ten, and 3 to 3 holds no eye.
TEST_F(WindingAnimationTest, DrawRangeStartsAndEndsOnFibrePoints) {
  view(15, helix(10));
  auto& v = session.graphics.views2d;
  v.payout_display_choice = 6;  // a line and a marker at each eye
  struct Case {
    int from;
    int to;
    int markers;
  } cases[] = {{0, 0, 10}, {4, 9, 2}, {9, 4, 2}, {-1, 9, 10}, {3, 3, 0}};
  for (const auto& c : cases) {
    v.draw_range_from = c.from;
    v.draw_range_to = c.to;
    paint_and_answer(1, 0);
    EXPECT_EQ(fills_in(kMarker), c.markers) << c.from << " to " << c.to;
  }
}

// The first stop comes after the line from record 1 to 2, then every 10 records at 12 and 22; the
// next would be 32, past the 30 there are. The path index counts slots, so it rises by 20 for the
// same step.
TEST_F(WindingAnimationTest, SteppedDrawingStopsEveryStepSizePoints) {
  view(15, helix(30));
  auto& v = session.graphics.views2d;
  v.payout_display_choice = 1;
  session.program.view_2d.draw_in_steps = 1;
  v.step_size = 10;
  paint_and_answer(1, 3);
  EXPECT_EQ(questions_asked(), 3);
  const auto lines = host.text.lines();
  std::vector<std::string> stops;
  for (const auto& line : lines)
    if (line.rfind("Path Index", 0) == 0) stops.push_back(line);
  EXPECT_EQ(stops, (std::vector<std::string>{"Path Index     1, Fib/Pay Index     2",
                                             "Path Index    21, Fib/Pay Index    12",
                                             "Path Index    41, Fib/Pay Index    22"}));
  // No at the first stop ends the drawing there: one fibre line.
  host.dialog_host.shown.clear();
  paint_and_answer(2, 1);
  EXPECT_EQ(questions_asked(), 1);
  EXPECT_EQ(lines_in(kPath), 1);
}

TEST_F(WindingAnimationTest, BandPassesAskOnceWhenAllAreWanted) {
  view(46, helix(5), 3);
  // The test never sets this choice: opening a payout of type 46 selects it, and the counts of
  // filled bands below depend on it.
  ASSERT_EQ(session.graphics.views2d.payout_display_choice, 7);
  paint_and_answer(1, 1);
  EXPECT_EQ(questions_asked(), 1);
  // Three passes of four band segments, each centre filled light grey.
  EXPECT_EQ(fills_in(rgb(192, 192, 192)), 12);
  // No to "Draw all bands?", then No to "Draw Next band?": one pass.
  host.dialog_host.shown.clear();
  paint_and_answer(2, 2);
  EXPECT_EQ(questions_asked(), 2);
  EXPECT_EQ(fills_in(rgb(192, 192, 192)), 4);
}

// The planes stand at X 100 and 200. The line from 190 to 250 crosses the second one and is left
// out whole, not cut at 200, which would still count as a line.
TEST_F(WindingAnimationTest, ClipPlanesDropLinesReachingOutside) {
  view(15,
       {{{150, 0, 50}, {150, 0, 65}}, {{190, 0, 50}, {190, 0, 65}}, {{250, 0, 50}, {250, 0, 65}}});
  auto& g = session.graphics;
  g.views2d.payout_display_choice = 1;
  g.clip_planes_on = 1;
  g.clip_x_plane1 = 100;
  g.clip_x_plane2 = 200;
  paint_and_answer(1, 0);
  EXPECT_EQ(lines_in(kPath), 1);  // 150 to 190 only
  g.clip_planes_on = 0;
  paint_and_answer(1, 0);
  EXPECT_EQ(lines_in(kPath), 2);
}

TEST_F(WindingAnimationTest, ListAsksToContinueBetweenItemsAndColoursEachFile) {
  write_payout("P1.PAY", 46, "CYL.MND", helix(4, 20));
  write_payout("P2.PAY", 46, "CYL.MND", helix(4, 120));
  write_payout("P3.PAY", 46, "CYL.MND", helix(4, 220));
  // The leading 3 is the number of payouts listed. Three items have two gaps between them, hence
  // two questions, and four records give three band segments in each file's colour.
  write("LIST.CTL", "3\n1\nP1.PAY\n1\nP2.PAY\n1\nP3.PAY\n");
  host.files.queue(path("LIST.CTL"));
  view_pay_file(session, 5);
  paint_and_answer(1, 2);
  EXPECT_EQ(questions_asked(), 2);
  EXPECT_EQ(fills_in(rgb(0, 128, 0)), 3);
  EXPECT_EQ(fills_in(rgb(128, 128, 0)), 3);
  EXPECT_EQ(fills_in(rgb(0, 0, 128)), 3);
  EXPECT_EQ(session.program.payout_file_name, "P3.PAY");
}

// Seconds are held to 5 to 30 and the delay to 0 to 500: 45 becomes 30 and -4 becomes 0. A blank
// field keeps its value. Unreadable seconds fall to 5 and return 1; two blank fields return -1,
// the same as Cancel.
TEST_F(WindingAnimationTest, SettingsDialogClampsItsFields) {
  struct Case {
    const char* seconds;
    const char* delay;
    float expected_seconds;
    int expected_delay;
    int result;
  } cases[] = {
      {"3", "", 5, 5, 0},   {"45", "", 30, 5, 0},  {"text", "", 5, 5, 1}, {"", "900", 10, 500, 0},
      {"", "-4", 10, 0, 0}, {"12", "7", 12, 7, 0}, {"  ", "", 10, 5, -1}, {"", "", 10, 5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.seconds) + "|" + c.delay);
    auto& v = session.graphics.views2d;
    // Set again for each case, since the dialog changes them and the script expects to find 10 and
    // 5 filled in.
    v.anim_interrupt_seconds = 10;
    v.anim_draw_delay_ms = 5;
    host.dialog_host.queue([&c](platform::Dialog& d) {
      EXPECT_EQ(d.text(1057), "    10");
      EXPECT_EQ(d.text(1001), "     5");
      d.user_set_text(1057, c.seconds);
      d.user_set_text(1001, c.delay);
      d.user_click(platform::id_ok);
    });
    EXPECT_EQ(run_animation_settings_dialog(session), c.result);
    EXPECT_EQ(v.anim_interrupt_seconds, c.expected_seconds);
    EXPECT_EQ(v.anim_draw_delay_ms, c.expected_delay);
  }
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  EXPECT_EQ(run_animation_settings_dialog(session), -1);
}

TEST_F(WindingAnimationTest, TurningViewOfAMeshWaitsOnTheTimerAndOffersTheSettings) {
  view(15, helix(6));
  mesh_cylinder();
  auto& v = session.graphics.views2d;
  v.payout_display_choice = 5;
  v.anim_draw_delay_ms = 40;
  // Painted directly, without paint_and_answer, so that the posted task is still waiting when it
  // is counted.
  paint_main_window(session);
  // The paint drew the first frame and waits for the next.
  EXPECT_EQ(fills_in(kMarker), 1);
  EXPECT_EQ(host.window.posted_tasks(), 1u);
  // Twenty seconds on, the settings are offered; Cancel stops the turning.
  host.sys.now.second += 20;
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  host.window.run_posted_tasks();
  EXPECT_EQ(host.dialog_host.shown.back(), 211);
  EXPECT_EQ(fills_in(kMarker), 1);
  // The clock shows one 40 ms delay: the turning waited once and did not go on after Cancel.
  EXPECT_EQ(host.window.task_clock_ms, 40);
  EXPECT_EQ(session.program.view_2d.view_hold, 0);
}

}  // namespace
}  // namespace wyndra
