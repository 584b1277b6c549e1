/*
 * Scripts the thickness options dialog as a user would and checks what it shows, refuses and
 * stores. A test queues a script on the dialog host, then starts the dialog or the whole build-up;
 * the script runs while the dialog is open, so expectations on fields sit inside it and those on
 * results follow the call. Accepted values land in the session's build-up options, which one
 * test's cases share, so a case that depends on an earlier value resets it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_commands.h"
#include "base/edit_format.h"
#include "thickness_fixture.h"

namespace wyndra {
namespace {

using platform::Dialog;

constexpr int kFibreFraction = 1349;  // dialog 176

class ThicknessDialogTest : public testing::ThicknessTest {
 protected:
  // Fills the options as the build-up does and runs the dialog with the
  // script; true when it closed with valid values.
  bool run(std::function<void(Dialog&)> script) {
    // The status is only an out argument here; the tests judge the defaults by what the dialog
    // shows.
    int status = 0;
    set_thickness_material_defaults(session, 1, status);
    // The script has to be queued before the dialog starts, because the call below returns only
    // once the dialog has ended.
    host.dialog_host.queue(std::move(script));
    return run_thickness_options_dialog(session);
  }
  // A reference into the session, not a copy, so tests see what OK stored as soon as the dialog
  // has run.
  BuildUpState& options = session.payout.build_up;
};

// A smoothing filter angle or length, or a payout clearance, that is 0 or below gives way to the
// default: 12 degrees, and 50 for both lengths, or 2 in inches. Positive settings are shown as
// they are, so 20, 30 and 75 appear in the last case.
TEST_F(ThicknessDialogTest, OpensWithTheDefaultsOfTheUnit) {
  struct Case {
    bool inch;
    double sm_angle, sm_length, payout_clearance;
    const char *band_width, *ply, *clearance, *angle, *length;
  } cases[] = {
      {false, 0, 0, 0, "5.000", "0.4755", " 50.000", " 12.000", " 50.000"},
      {true, 0, 0, 0, "0.2000", "0.1843E-1", "  2.000", " 12.000", "  2.000"},
      {false, -3, -1, 0, "5.000", "0.4755", " 50.000", " 12.000", " 50.000"},
      {false, 20, 30, 75, "5.000", "0.4755", " 75.000", " 20.000", " 30.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band_width + std::string(c.clearance));
    session.program.inch_units = c.inch;
    session.post.sm.sm_filter_angle = c.sm_angle;
    session.post.sm.sm_filter_length = c.sm_length;
    session.payout.file.payout_clearance = c.payout_clearance;
    // Clears the width that the previous case's OK stored; the inch case must show its own default
    // of 0.2, not the 5 left by the metric one.
    options.band_width = 0;
    run([&c](Dialog& d) {
      EXPECT_EQ(d.title(), "Thickness  Options");
      EXPECT_EQ(d.text(kThkBandWidth), c.band_width);
      EXPECT_EQ(d.text(kThkPlyThickness), c.ply);
      EXPECT_EQ(d.text(kThkClearance), c.clearance);
      EXPECT_EQ(d.text(kThkFilterAngle), c.angle);
      EXPECT_EQ(d.text(kThkFilterLength), c.length);
      for (int id : {kThkWriteThk, kThkWriteTh2, kThkUpdateMandrel, kThkNoFilter,
                     kThkNoReverseFilter, kThkConstantLength})
        EXPECT_FALSE(d.checked(id));
      d.user_click(platform::id_ok);
    });
  }
}

// A material whose band width is 0 gives no ply thickness to show: 1.
TEST_F(ThicknessDialogTest, BandWidthNotPositiveShowsPlyThicknessOne) {
  session.payout.material_data.fibre_data_set = 1;
  session.payout.material_data.material_band_width = 0;
  run([](Dialog& d) {
    EXPECT_EQ(d.text(kThkPlyThickness), "1.000");
    d.user_click(platform::id_ok);  // a band width of 0 does not check
    EXPECT_FALSE(d.ended());
    // A valid width lets the second OK close the dialog, so the script does not end with it still
    // open.
    d.user_set_text(kThkBandWidth, "6");
    d.user_click(platform::id_ok);
  });
}

// Filter values outside their range are clamped, not refused: an angle of 120 is stored as 90, and
// -4 and -5 both become 0. The dialog closes with success each time, and 45.5 and 0 pass
// unchanged.
TEST_F(ThicknessDialogTest, ValuesOutOfRangeAreBroughtIntoIt) {
  struct Case {
    const char *angle, *length;
    float stored_angle, stored_length;
  } cases[] = {{"120", "30", 90, 30}, {"-4", "-5", 0, 0}, {"45.5", "0", 45.5f, 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(run([&c](Dialog& d) {
      d.user_set_text(kThkFilterAngle, c.angle);
      d.user_set_text(kThkFilterLength, c.length);
      d.user_click(platform::id_ok);
    }));
    EXPECT_EQ(options.filter_angle, c.stored_angle);
    EXPECT_EQ(options.filter_length, c.stored_length);
  }
}

// OK keeps the dialog open on a value that does not check; t0 = 0 checks
// only while no thickness file is asked for.
TEST_F(ThicknessDialogTest, OkChecksEveryValue) {
  struct Case {
    int id;
    const char* text;
    int box;  // checked first, 0 none
    bool closes;
  } cases[] = {
      {kThkClearance, "0", 0, false},
      {kThkClearance, "-2", 0, false},
      {kThkBandWidth, "0", 0, false},
      {kThkBandWidth, "abc", 0, false},
      {kThkFilterAngle, "", 0, false},
      {kThkFilterLength, "x1", 0, false},
      {kThkPlyThickness, "", 0, false},
      {kThkPlyThickness, "0", kThkWriteThk, false},
      {kThkPlyThickness, "0", kThkWriteTh2, false},
      {kThkPlyThickness, "0", 0, true},
      {kThkBandWidth, "7.5   ", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    bool closed = false;
    const bool accepted = run([&c, &closed](Dialog& d) {
      // The t0 edit takes typing only while a file box is checked.
      d.user_check(kThkWriteTh2, true);
      d.user_set_text(c.id, c.text);
      // Unchecked again so that only the case's own box decides whether t0 is needed: "0" closes
      // the dialog with no box checked and is refused with either file box.
      d.user_check(kThkWriteTh2, false);
      if (c.box != 0) d.user_check(c.box, true);
      d.user_click(platform::id_ok);
      closed = d.ended();
      // Escape checks the values too, but with the bad one still in its field it ends the dialog
      // without accepting it, so run returns false.
      if (!closed) d.command(platform::id_cancel, platform::notify::clicked);  // Escape
    });
    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(accepted, c.closes);
  }
  // Left by the last case, whose "7.5   " shows that trailing blanks do not spoil a number.
  EXPECT_EQ(options.band_width, 7.5f);
}

// A value the options cannot use, not a number or none at all, 0 or below,
// infinite, or a ply thicker than its band is wide, is refused by the name
// of its field: OK shows a box that names it and keeps the dialog open, and
// nothing is stored.
TEST_F(ThicknessDialogTest, OkRefusesAValueByTheNameOfItsField) {
  struct Case {
    int id;
    const char* text;
    int box;  // checked first, 0 none
    const char* field;
  } cases[] = {
      {kThkPlyThickness, "nan", kThkWriteThk, "Band-Thickness (t0)"},
      {kThkPlyThickness, "inf", kThkWriteTh2, "Band-Thickness (t0)"},
      {kThkPlyThickness, "1e30", kThkWriteThk, "Band-Thickness (t0)"},
      {kThkPlyThickness, "5.5", kThkWriteThk, "Band-Thickness (t0)"},
      {kThkPlyThickness, "0", kThkWriteThk, "Band-Thickness (t0)"},
      {kThkPlyThickness, "-0.5", kThkWriteTh2, "Band-Thickness (t0)"},
      {kThkPlyThickness, "", kThkWriteThk, "Band-Thickness (t0)"},
      {kThkBandWidth, "nan", 0, "Band-Width (BW)"},
      {kThkBandWidth, "-inf", 0, "Band-Width (BW)"},
      {kThkBandWidth, "0", 0, "Band-Width (BW)"},
      {kThkBandWidth, "abc", 0, "Band-Width (BW)"},
      {kThkClearance, "nan", 0, "Payout Clearance"},
      {kThkClearance, "inf", 0, "Payout Clearance"},
      {kThkClearance, "-2", 0, "Payout Clearance"},
      {kThkFilterLength, "nan", 0, "Filter Length"},
      {kThkFilterLength, "inf", 0, "Filter Length"},
      {kThkFilterAngle, "nan", 0, "Filter Angle"},
      {kThkFilterAngle, "", 0, "Filter Angle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
    // Boxes pile up over the cases, so each case counts from here.
    const auto boxes_before = host.dialog_host.boxes.size();
    // Starts true so that a script that never ran would fail the check below.
    bool closed = true;
    const bool accepted = run([&](Dialog& d) {
      // A known width comes first, since t0 is checked against it: 5.5 is refused because it
      // exceeds 5. The band width cases then type over it.
      d.user_set_text(kThkBandWidth, "5");
      d.user_check(kThkWriteTh2, true);
      d.user_set_text(c.id, c.text);
      d.user_check(kThkWriteTh2, false);
      if (c.box != 0) d.user_check(c.box, true);
      // Copied after the typing and just before OK, so a difference below could only come from the
      // refused OK.
      const BuildUpState before = options;
      d.user_click(platform::id_ok);
      closed = d.ended();
      EXPECT_EQ(options.ply_thickness, before.ply_thickness);
      EXPECT_EQ(options.band_width, before.band_width);
      EXPECT_EQ(options.clearance, before.clearance);
      EXPECT_EQ(options.filter_length, before.filter_length);
      EXPECT_EQ(options.filter_angle, before.filter_angle);
      if (!closed) d.command(platform::id_cancel, platform::notify::clicked);  // Escape
    });
    EXPECT_FALSE(closed);
    EXPECT_FALSE(accepted);
    // Exactly one box: the refused OK shows it, and the Escape that follows adds none.
    ASSERT_EQ(host.dialog_host.boxes.size(), boxes_before + 1);
    EXPECT_TRUE(host.dialog_host.boxes.back().text.starts_with(c.field))
        << host.dialog_host.boxes.back().text;
  }
}

TEST_F(ThicknessDialogTest, UpdateMandrelGoesWithTheThicknessFile) {
  run([](Dialog& d) {
    EXPECT_FALSE(d.at(kThkUpdateMandrel).enabled);
    EXPECT_FALSE(d.at(kThkPlyThickness).enabled);
    d.user_check(kThkWriteTh2, true);
    EXPECT_FALSE(d.at(kThkUpdateMandrel).enabled);
    EXPECT_TRUE(d.at(kThkPlyThickness).enabled);
    d.user_check(kThkWriteThk, true);
    EXPECT_TRUE(d.at(kThkUpdateMandrel).enabled);
    d.user_check(kThkUpdateMandrel, true);
    d.user_check(kThkWriteThk, false);
    EXPECT_FALSE(d.at(kThkUpdateMandrel).enabled);
    EXPECT_FALSE(d.checked(kThkUpdateMandrel));
    d.user_check(kThkWriteTh2, false);
    EXPECT_FALSE(d.at(kThkPlyThickness).enabled);
    d.user_click(platform::id_ok);
  });
}

TEST_F(ThicknessDialogTest, SetMaterialDataRefillsBandWidthAndThicknessFromTheFibre) {
  testing::ScratchFolder::write(folder / "wyndra_material_data.csv",
                                "Fibre,Glass,E-glass 2400,2400,2.6,0,0,0,0,0,4.5\n"
                                "Resin,Epoxy,Epoxy LY556,-,1.15\n");
  run([this](Dialog& d) {
    // Both inner scripts must be queued before the click below, which opens the two material
    // dialogs in turn; they are used in queue order, the first for the material choice and the
    // second for the fibre fraction.
    host.dialog_host.queue([](Dialog& m) { m.user_click(platform::id_ok); });
    host.dialog_host.queue([](Dialog& m) {
      m.user_set_text(kFibreFraction, "60");
      m.user_click(platform::id_ok);
    });
    d.user_click(kThkSetMaterial);
    EXPECT_EQ(session.payout.material_data.fibre_data_set, 1);
    EXPECT_EQ(d.text(kThkBandWidth), "4.500");
    // Compared with the thickness the material dialogs left in the session, so the test ties the
    // field to that result and not to a fixed figure.
    EXPECT_EQ(d.text(kThkPlyThickness),
              format_real("(G0.4)", session.payout.material_data.band_thickness).value());
    d.user_click(platform::id_ok);
  });
  // The options dialog comes first, then the two that its button opened.
  EXPECT_EQ(host.dialog_host.shown, (std::vector<int>{139, 195, 176}));
  EXPECT_EQ(options.band_width, 4.5f);
}

// Escape and the close box check as OK does; with a value that does not
// check they leave the command: no payout, no scratch file.
TEST_F(ThicknessDialogTest, EscapeClosesAsOkOrLeavesTheCommand) {
  cylinder(50);
  helix(50, 60);
  host.dialog_host.queue([](Dialog& d) {
    d.user_check(kThkWriteThk, true);
    d.command(platform::id_cancel, platform::notify::clicked);  // Escape
  });
  EXPECT_EQ(build_up(), 0);
  EXPECT_EQ(flags[0], 1);
  EXPECT_TRUE(scratch_left());
  // Removes the file that the successful build-up left for the writing step, so that the check
  // after the next build-up speaks for that run alone.
  discard_thickness_scratch(session);

  // A marker value: finding 77 afterwards shows that the abandoned command never set the cycles.
  session.payout.no_passes = 77;
  host.dialog_host.queue([](Dialog& d) {
    d.user_check(kThkWriteThk, true);
    d.user_set_text(kThkClearance, "0");
    d.command(platform::id_cancel, platform::notify::clicked);  // Escape
  });
  EXPECT_LT(build_up(), 0);
  EXPECT_EQ(session.payout.no_passes, 77);
  EXPECT_FALSE(scratch_left());
  // A dialog the host ends on its own (the program quitting) is no answer.
  host.dialog_host.queue([](Dialog& d) { d.end(platform::id_cancel); });
  // Fails although the script typed nothing wrong, since ending the dialog directly does not go
  // through the check that Escape makes.
  EXPECT_LT(build_up(), 0);
}

}  // namespace
}  // namespace wyndra
