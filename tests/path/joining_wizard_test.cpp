/*
 * Drives the wizard that prepares a path joining the ends of two existing payouts, from the file
 * questions to the start record it leaves in the session. The fixture writes small mandrel and
 * payout files, and scripted answers, file choices and dialog actions are queued before the call
 * that uses them up. OK stores the first payout's end as the start and takes one of the two
 * mandrels, which Swap changes; Cancel must put back the path and mandrel that were loaded before.
 * The later tests enter through menu command 105 and the combined winding editor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "path/joining_wizard_dialog.h"
#include "path/patch_winding.h"
#include "path/path_commands.h"
#include "path_test_support.h"
#include "payout/editors/editor_dialog.h"
#include "payout/payout_commands.h"
#include "shell/main_window_procedure.h"

namespace wyndra {
namespace {

namespace id = joining_control;
using testing::expect_near;
using testing::PathFixture;

// The last point record of a payout: the fibre point and the eye point.
struct PayoutEnd {
  Vec3 fibre;
  Vec3 eye;
};

// A joining payout (type 13) on a mandrel, ending at `end` after a first
// record at X 0.
std::string payout_text(const std::string& mandrel, int per_rev, double band_width,
                        const PayoutEnd& end) {
  char line[200];
  std::string text = "    13 0 0 0 0 0 0\n " + mandrel + "\n";
  // Both integers are right-aligned in six columns with no separator, so 1 and 48 become "     1
  // 48". The second is the elements per revolution that the wizard shows.
  std::snprintf(line, sizeof line, "%6d%6d", 1, per_rev);
  text += line + wyndra::testing::exponent(30.0, 6, 14) +
          wyndra::testing::exponent(band_width, 6, 14) + wyndra::testing::exponent(0.0, 6, 14) +
          "\n";
  text += "$PAY-VERSION=9.31\n        -1\n";
  auto record = [&](const Vec3& p, const Vec3& e) {
    for (double v : p) text += " " + wyndra::testing::fixed(v, 12);
    text += " 0.6 0.8 0.0\n";
    for (double v : {e[0], e[1], e[2], 30.0, 0.0}) text += wyndra::testing::exponent(v, 5, 13);
    text += "\n";
  };
  record({0, 0, 50}, {0, 0, 80});
  record(end.fibre, end.eye);
  return text;
}

class JoiningWizardTest : public PathFixture {
 protected:
  void SetUp() override {
    session.program.view_2d.window = {-1000, -1000, 1000, 1000};
    // The two mandrels differ in radius (50 and 40) and length (100 and 300), and the payouts in
    // band width and elements, so a value taken from the wrong file shows up in the checks.
    write_file("cyl.mnd", "XRDATA\n0\n2\n0 50 0 0\n100 50 0 0\n" + testing::kEnvelope);
    write_file("long.mnd", "XRDATA\n0\n2\n0 40 0 0\n300 40 0 0\n" + testing::kEnvelope);
    // The first payout leaves at X 80 turning +Y (seen from +X, the other
    // way round the axis from the second).
    write_file("first.pay", payout_text("cyl.mnd", 48, 6.5, {{80, 0, 50}, {80, 30, 50}}));
    write_file("second.pay", payout_text("long.mnd", 72, 4, {{20, 40, 0}, {20, 40, 25}}));
    write_file("same.pay", payout_text("cyl.mnd", 36, 5, {{60, 0, -50}, {60, 20, -50}}));
  }
  // Yes to the question and the file chosen; nullopt cancels the chooser.
  void pick(const std::optional<std::string>& name) {
    // A question comes before the file chooser, so each pick queues one reply for both, in the
    // order of the payouts.
    answer(true);
    host.files.queue(name ? std::optional<std::string>((folder / *name).string()) : std::nullopt);
  }
  // The wizard's dialog, looked at and then left by the button given.
  int run(int creation_value, int button, bool swap = false) {
    // The script must be queued before the wizard opens, because it runs while the dialog is up.
    // The texts are read before Swap is clicked and the enabled states after it, so seen holds the
    // opening values and enabled the final choice. Entries 0 to 4 of seen belong to the first
    // payout, 5 to 9 to the second.
    host.dialog_host.queue([this, button, swap](platform::Dialog& d) {
      seen.clear();
      for (std::size_t k = 0; k < 2; ++k)
        for (const auto& row : {id::payout_file, id::mandrel_file, id::axial_position,
                                id::end_angle, id::elements_per_rev})
          seen.push_back(d.text(row[k]));
      if (swap) d.user_click(id::swap);
      enabled = {d.at(id::mandrel_file[0]).enabled, d.at(id::elements_per_rev[0]).enabled,
                 d.at(id::mandrel_file[1]).enabled, d.at(id::elements_per_rev[1]).enabled};
      d.user_click(button);
    });
    return join_path_wizard_dialog_proc(session, creation_value);
  }
  std::vector<std::string> seen;  // per payout: file, mandrel, X, angle, elements
  std::vector<bool> enabled;      // mandrel and elements of the first, then of the second
};

TEST_F(JoiningWizardTest, NoOrACancelledChoiceEndsWithNothingChanged) {
  struct Case {
    const char* what;
    std::function<void()> script;
  } cases[] = {
      {"No to the first payout", [&] { answer(false); }},
      {"the first chooser cancelled", [&] { pick(std::nullopt); }},
      {"No to the second payout",
       [&] {
         pick("first.pay");
         answer(false);
       }},
      {"the second chooser cancelled",
       [&] {
         pick("first.pay");
         pick(std::nullopt);
       }},
  };
  for (const auto& c : cases) {
    questions.clear();
    c.script();
    // Cleared for each case, so the count below covers this call alone.
    host.dialog_host.shown.clear();
    EXPECT_EQ(join_path_wizard_dialog_proc(session, 124), -1) << c.what;
    EXPECT_EQ(host.dialog_host.pending(), 0u) << c.what;
    // No payout read, no wizard window.
    EXPECT_EQ(std::count(host.dialog_host.shown.begin(), host.dialog_host.shown.end(),
                         kJoiningWizardDialog),
              0)
        << c.what;
    EXPECT_EQ(session.payout.path_count, 0) << c.what;
  }
  // The list is emptied at the start of each case, so this is the last case's pair: both questions
  // were asked, in this order.
  EXPECT_EQ(questions.front(), "Pick first payout file");
  EXPECT_EQ(questions.back(), "Pick second payout file");
}

TEST_F(JoiningWizardTest, ShowsBothEndsAndTakesTheFirstMandrelWithoutSwap) {
  pick("first.pay");
  pick("second.pay");
  ASSERT_EQ(run(124, platform::id_ok), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"first.pay", "cyl.mnd", "80.000", "+90", "48",
                                            "second.pay", "long.mnd", "20.000", "-90", "72"}));
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false}));
  // A reference into the session, so the checks after the second run read the new values through
  // it.
  const AutoStartRecord& start = session.path.auto_start;
  EXPECT_EQ(start.auto_start_x, 80);
  EXPECT_EQ(start.auto_band_width, 6.5);
  EXPECT_EQ(start.auto_start_sense, 1);
  EXPECT_EQ(start.auto_elements_per_rev, 48);
  EXPECT_EQ(session.mandrel.NOELEM, 48);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "cyl.mnd");
  // Each row holds the payout's first X, its last X and a radius 1 percent above the mandrel's: 50
  // * 1.01 = 50.5 and 40 * 1.01 = 40.4. Swap leaves the rows in payout order.
  EXPECT_EQ(session.path.join_path_limits,
            (std::vector<std::array<double, 3>>{{0, 80, 50.5}, {0, 20, 40.4}}));

  // Swapped, the second payout's mandrel and mesh; the start stays the
  // first payout's end. Reopened with 99, no question is asked.
  questions.clear();
  ASSERT_EQ(run(99, platform::id_ok, true), 0);
  EXPECT_TRUE(questions.empty());
  // Still the two requests from the first run, so the second one used the payouts already chosen.
  EXPECT_TRUE(host.files.requests.size() == 2);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(session.mandrel.mandrel_file_name, "long.mnd");
  EXPECT_EQ(session.mandrel.NOELEM, 72);
  EXPECT_EQ(start.auto_elements_per_rev, 72);
  EXPECT_EQ(start.auto_start_x, 80);
  EXPECT_EQ(start.auto_band_width, 6.5);
  EXPECT_EQ(start.auto_start_sense, 1);
  EXPECT_EQ(session.path.join_path_limits,
            (std::vector<std::array<double, 3>>{{0, 80, 50.5}, {0, 20, 40.4}}));
}

TEST_F(JoiningWizardTest, TwoPayoutsOnOneMandrelShowTheSameName) {
  pick("same.pay");
  pick("first.pay");
  // The mandrel names are equal, so the elements per revolution, 36 against 48, are what show that
  // Swap took effect.
  ASSERT_EQ(run(124, platform::id_ok, true), 0);
  EXPECT_EQ(seen[1], "cyl.mnd");
  EXPECT_EQ(seen[6], "cyl.mnd");
  // A fibre leaving at the bottom towards +Y turns the other way: -90.
  EXPECT_EQ(seen[3], "-90");
  EXPECT_EQ(session.path.auto_start.auto_start_sense, -1);
  // The swap takes only the second payout's elements per revolution.
  EXPECT_EQ(session.mandrel.mandrel_file_name, "cyl.mnd");
  EXPECT_EQ(session.mandrel.NOELEM, 48);
}

TEST_F(JoiningWizardTest, CancelLeavesTheStoreAndTheMandrelAsTheyWere) {
  // A state unlike either payout is loaded first: another mandrel with 60 elements, two circuits
  // of 3 and 2 points, band width 9 and a header line. Reading the payouts must leave no trace of
  // their own values in it after Cancel.
  read_cylinder(60, 50, 100, "mine.mnd");
  PayoutState& path = session.payout;
  path.path_count = 2;
  path.circuit_table[1] = {1, 3};
  path.circuit_table[2] = {4, 2};
  for (int i = 1; i <= 5; ++i) path.path_xyz[static_cast<std::size_t>(i)] = {1.0 * i, 2, 3};
  path.band_width = 9;
  session.program.reapay_count = 1;
  session.program.reapay_vars[0] = "$KEEP=1";
  const int rows = session.mandrel.NOPNT;
  pick("first.pay");
  pick("second.pay");
  EXPECT_EQ(run(124, platform::id_cancel), -1);
  EXPECT_EQ(path.path_count, 2);
  EXPECT_EQ(circuit(1).count, 3);
  EXPECT_EQ(circuit(2).first, 4);
  EXPECT_EQ(circuit(2).count, 2);
  for (int i = 1; i <= 5; ++i) expect_near(point(i), {1.0 * i, 2, 3}, 0);
  EXPECT_EQ(path.band_width, 9);
  EXPECT_EQ(session.mandrel.mandrel_file_name, "mine.mnd");
  EXPECT_EQ(session.mandrel.NOELEM, 60);
  EXPECT_EQ(session.mandrel.NOPNT, rows);
  EXPECT_EQ(session.program.reapay_count, 1);
  EXPECT_EQ(session.program.reapay_vars[0], "$KEEP=1");

  // A payout that does not read ends the wizard with its reader's status.
  write_file("broken.pay", "    13 0 0 0 0 0 0\n");
  pick("broken.pay");
  pick("second.pay");
  // The cancelled run above did show the wizard, so its entry has to go before counting.
  host.dialog_host.shown.clear();
  EXPECT_EQ(join_path_wizard_dialog_proc(session, 124), -1);
  EXPECT_EQ(path.path_count, 2);
  EXPECT_EQ(std::count(host.dialog_host.shown.begin(), host.dialog_host.shown.end(),
                       kJoiningWizardDialog),
            0);
}

TEST_F(JoiningWizardTest, JoinPathStartsTheJoiningPathHoopDownInTheTool) {
  // Command 105: Yes to the wizard, the two payouts, OK: the path command's
  // mode 8 starts on the chosen mandrel at the first payout's end.
  answer(true);
  // The replies are used in order: the wizard question, the two payouts, then OK in the dialog.
  // With same.pay first, the joining path must take its 36 elements, band width 5 and end at X 60.
  pick("same.pay");
  pick("second.pay");
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  MainWindowProcedure(session).on_command(105);
  EXPECT_EQ(questions.front(), "Run Joining Path Wizard?");
  EXPECT_EQ(host.dialog_host.pending(), 0u);
  EXPECT_EQ(session.program.winding_type, 47);
  EXPECT_EQ(session.mandrel.NOELEM, 36);
  EXPECT_EQ(session.payout.band_width, 5);
  EXPECT_EQ(session.payout.path_count, 1);
  EXPECT_EQ(circuit().count, 1);
  EXPECT_NEAR(point(1)[0], 60, 1e-9);
  // Hoop Down: X x r.
  const Vec3& p1 = point(1);
  // For a point (0, y, z) the cross product is (0, -z, y), so at +Y the path starts towards +Z.
  // That is the sense joining_hand calls -1, which is also how same.pay ends.
  expect_near(session.payout.circuit_start_dir[1],
              vec::unit(vec::cross({1, 0, 0}, {0, p1[1], p1[2]})), 1e-12);
  ASSERT_NE(session.path.dialogs.friction_dialog_window, nullptr);
}

TEST_F(JoiningWizardTest, TheCombinedWindingEditorsJoinPathOpensTheWizardOnItsTwoLines) {
  write_file("T.CTL", "   2\n   1\nfirst.pay\n   1\nsecond.pay\n");
  host.files.queue((folder / "T.CTL").string());
  host.files.queue((folder / "T.CTL").string());
  // The first script works the editor and its last click opens the wizard, which then takes the
  // second script. The names come from the control file's entries, so no pick question may appear.
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(kEditorOpen);
    d.user_select(kEditorList, 0);
    d.user_click(kEditorJoinOrEdit);
  });
  host.dialog_host.queue([this](platform::Dialog& d) {
    seen = {d.text(id::payout_file[0]), d.text(id::payout_file[1])};
    d.user_click(platform::id_cancel);
  });
  open_combined_winding_editor(session, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first.pay", "second.pay"}));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(host.dialog_host.pending(), 0u);
}

TEST_F(JoiningWizardTest, TheHandIsTheSenseTheFibreLeavesInAboutTheAxis) {
  struct Case {
    Vec3 a;
    Vec3 b;
    int hand;
  } cases[] = {
      {{0, 0, 50}, {0, 10, 50}, 1},
      {{0, 0, 50}, {0, -10, 50}, -1},
      {{0, 50, 0}, {0, 50, -10}, 1},
      {{0, 0, 50}, {10, 0, 80}, -1},  // no turn: -1
  };
  // The expected hand is 1 where a.y * b.z - a.z * b.y is negative. The first row gives 0 * 50 -
  // 50 * 10 = -500 and hand 1, the second +500 and hand -1. In the last row the fibre leaves along
  // the axis and outwards, the value is 0, and the result falls to -1 and not to 0.
  for (const auto& c : cases) EXPECT_EQ(joining_hand(c.a, c.b), c.hand);
}

}  // namespace
}  // namespace wyndra
