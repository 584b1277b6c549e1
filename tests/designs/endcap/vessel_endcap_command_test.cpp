/*
 * Drives the vessel end-cap command from start to finish with no real window: scripts stand in for
 * the user, and the tests then look at the session, the message boxes and the files left in a
 * scratch folder. The command runs to its end inside one call, so the dialog scripts and the
 * file-chooser answers a test needs are queued before vessel_endcap_command is called. Both queues
 * are taken in order, which makes the order of the queue calls part of each scenario. The later
 * tests cover failed saves and a sound design that has no name yet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../support/choice_buttons.h"
#include "../../support/numbers.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/multihoop_design.h"

namespace wyndra {
namespace {

using platform::Dialog;
using testing::LoggedDesignBench;
using testing::ScratchFolder;

constexpr int kValueEntry = 1036;  // the entry of "Enter Value"

// Tests that open one of these files first copy it into the scratch folder, because the mandrel
// and payout files take the design's name and are looked for there.
std::string endcap_data(const std::string& name) {
  return std::string(WYNDRA_TEST_DATA_DIR) + "/designs/endcap/" + name;
}

// The vessel sheet, the Multi-Hoop sheet, the value prompts and the yes/no questions all draw on
// the one queue in dialog_host. A script left out or put in the wrong place therefore reaches the
// wrong dialog, and the scripts after it shift too.
class VesselCommand : public LoggedDesignBench {
 protected:
  // The next showing of the vessel dialog runs the script.
  void on_dialog(std::function<void(Dialog&)> script) { host.dialog_host.queue(std::move(script)); }
  // With no copy options given, copy_file fails by exception if the name is already in the folder,
  // so a test can bring in a given name once.
  void copy(const std::string& from, const std::string& name) {
    std::filesystem::copy_file(from, folder / name);
  }
  // Reads the file afresh at each call, so call it after the command has run.
  std::vector<std::string> log() const {
    return testing::text_lines(ScratchFolder::read(folder / "wyndra.log"));
  }
};

// What a showing of the dialog holds.
struct Shown {
  std::string radius, friction, direction;
  // The starting values differ from what the tests expect (1 and 0 for the caps, false for Create
  // Multi-Hoop), so a showing whose script did not run fails the checks instead of passing by
  // chance.
  int left = -1, right = -1;
  bool create_multihoop = true;
};
// The values are matched to the members of Shown by position, so a member added or moved there has
// to be added or moved here as well.
Shown shown(const Dialog& d) {
  return {d.text(vessel_value_box(1)),       d.text(vessel_value_box(15)),
          d.text(vessel_value_box(16)),      d.selection(vessel_id::left_cap),
          d.selection(vessel_id::right_cap), d.at(vessel_id::create_multihoop).enabled};
}

// Radius 250 with the length still unset is refused as an input error, and the sheet comes up
// again within the same command. The second showing must read 0.000, not 250.000. A sheet refused
// for want of a design name behaves differently and keeps what was typed;
// CalculateWithoutANameKeepsTheSheet covers that.
TEST_F(VesselCommand, EveryShowingStartsFromTheDefaults) {
  Shown first;
  Shown second;
  on_dialog([&](Dialog& d) {
    first = shown(d);
    d.user_set_text(vessel_value_box(1), "250");
    d.user_set_text(vessel_value_box(15), "0.5");
    d.user_select(vessel_id::left_cap, 3);
    d.user_click(vessel_id::calculate);
  });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kNoButton); });  // View Errors?
  on_dialog([&](Dialog& d) {
    second = shown(d);
    d.user_click(vessel_id::exit);
  });
  vessel_endcap_command(session);
  for (const Shown& s : {first, second}) {
    EXPECT_EQ(s.radius, "0.000");
    EXPECT_EQ(s.friction, "0.200");
    EXPECT_EQ(s.direction, "1.000");
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.right, 0);
    EXPECT_FALSE(s.create_multihoop);
  }
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(VesselCommand, BoxesFollowTheCapsAndOptions) {
  // Each case runs the command anew and so starts from the default sheet; act holds just the
  // changes from it. The bare numbers are control ids: 1198 and 1175 are R2 and R3 of the left
  // cap, 1176 and 1177 those of the right.
  const struct {
    const char* name;
    std::function<void(Dialog&)> act;
    std::vector<int> enabled;
    std::vector<int> disabled;
    bool non_geodesic_checked;
  } cases[] = {
      {"defaults: torispherical left, spherical right",
       [](Dialog&) {},
       {1198, 1175, vessel_id::non_geodesic, 1179, 1164, 1127, 1128},
       {1176, 1177, 1131, 1132, 1138, 1140, vessel_id::joining_path, vessel_id::zero_wind},
       false},
      {"elliptical and conical caps have R2 only",
       [](Dialog& d) {
         // Places in the cap lists count from zero: 0 spherical, 1 torispherical, 2 elliptical, 3
         // conical, 4 open end. The parameter file stores the same number.
         d.user_select(vessel_id::left_cap, 2);
         d.user_select(vessel_id::right_cap, 3);
       },
       {1198, 1176},
       {1175, 1177},
       false},
      {"non-geodesic opens the opening radii",
       [](Dialog& d) { d.user_check(vessel_id::non_geodesic, true); },
       {1131, 1132},
       {},
       true},
      {"an open end clears non-geodesic and shuts it",
       [](Dialog& d) {
         // Checked before the end is opened, so that the case proves a set box is cleared and not
         // merely that an unset one stays so.
         d.user_check(vessel_id::non_geodesic, true);
         d.user_select(vessel_id::right_cap, 4);
       },
       {},
       {vessel_id::non_geodesic, 1131, 1132, 1176, 1177},
       false},
      {"two-axis mode shuts the axial and shaft clearances",
       [](Dialog& d) { d.user_check(vessel_id::two_axis, true); },
       {1178},
       {1179, 1164, 1127},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    on_dialog([&](Dialog& d) {
      c.act(d);
      // These are EXPECTs because a failing ASSERT would leave the script at once, before the
      // click on exit that ends the showing.
      for (int id : c.enabled) EXPECT_TRUE(d.at(id).enabled) << id;
      for (int id : c.disabled) EXPECT_FALSE(d.at(id).enabled) << id;
      EXPECT_EQ(d.checked(vessel_id::non_geodesic), c.non_geodesic_checked);
      d.user_click(vessel_id::exit);
    });
    vessel_endcap_command(session);
  }
}

TEST_F(VesselCommand, SaveThenOpenRestoresTheSheet) {
  copy(endcap_data("with_material.par"), "with_material.par");
  std::vector<std::string> before;
  std::vector<std::string> after;
  // Gives 25 strings: 18 value boxes, the left and right cap, then 5 option boxes as x or -. The
  // expected list further down follows the same order.
  const auto capture = [](const Dialog& d, std::vector<std::string>& out) {
    for (int n = 1; n <= 18; ++n) out.push_back(d.text(vessel_value_box(n)));
    out.push_back(std::to_string(d.selection(vessel_id::left_cap)));
    out.push_back(std::to_string(d.selection(vessel_id::right_cap)));
    for (int n = 1; n <= 5; ++n) out.push_back(d.checked(vessel_option_box(n)) ? "x" : "-");
  };
  bool enabled_after_open = false;
  // Starts as the opposite of the expected result, as enabled_after_open does, so that both must
  // really be set by the script.
  bool enabled_after_cancel = true;
  on_dialog([&](Dialog& d) {
    d.user_click(vessel_id::open);
    capture(d, before);
    enabled_after_open = d.at(vessel_id::create_multihoop).enabled;
    d.user_click(vessel_id::save);
    d.user_click(vessel_id::open);  // cancelled
    enabled_after_cancel = d.at(vessel_id::create_multihoop).enabled;
    d.user_click(vessel_id::exit);
  });
  // The chooser's answers in the order of the clicks: the first open, the save, then no name for
  // the open that is cancelled.
  host.files.queue(path_of("with_material.par"));
  host.files.queue(path_of("again.par"));
  host.files.queue(std::nullopt);
  vessel_endcap_command(session);
  // Wipes the material left in the session by the first run. The material checks at the end can
  // then pass only if the save wrote the block to again.par and the open read it back.
  session.payout.material_data = MaterialData{};
  on_dialog([&](Dialog& d) {
    d.user_click(vessel_id::open);
    capture(d, after);
    d.user_click(vessel_id::exit);
  });
  host.files.queue(path_of("again.par"));
  vessel_endcap_command(session);

  const std::vector<std::string> expected{
      "150.000", "600.000", "40.000", "0.000", "40.000", "0.000", "25.000", "10.000", "30.000",
      "30.000",  "30.000",  "12.000", "0.000", "0.000",  "0.250", "-1.000", "0.000",  "0.000",
      "2",       "3",       "x",      "-",     "-",      "x",     "-"};
  EXPECT_EQ(before, expected);
  EXPECT_EQ(after, expected);
  EXPECT_TRUE(enabled_after_open);
  // A cancelled open shuts Create Multi-Hoop even though the save just before it succeeded. A save
  // that fails or is cancelled leaves the button as it was.
  EXPECT_FALSE(enabled_after_cancel);
  EXPECT_EQ(session.program.design_file_name, "again.par");
  const MaterialData& m = session.payout.material_data;
  EXPECT_EQ(m.fibre_data_set, 1);
  EXPECT_EQ(m.num_rovings, 12);
  EXPECT_EQ(m.fibre_name, "E-GLASS 1200 TEX");
  EXPECT_EQ(m.resin_type, "EPOXY");
  EXPECT_DOUBLE_EQ(m.band_thickness, 0.6);
}

TEST_F(VesselCommand, AFieldThatIsNoNumberIsSavedAsZero) {
  on_dialog([&](Dialog& d) {
    d.user_set_text(vessel_value_box(1), "abc");
    d.user_set_text(vessel_value_box(2), "  812.5 ");
    d.user_click(vessel_id::save);
    d.user_click(vessel_id::exit);
  });
  host.files.queue(path_of("typed.par"));
  vessel_endcap_command(session);
  const auto lines = testing::text_lines(ScratchFolder::read(folder / "typed.par"));
  // Three records come first, then the 18 value boxes, so box n is at index n + 2: box 1 at 3, box
  // 2 at 4, box 18 at 20. The caps follow at 21 and 22, the five options after them, and the
  // material flag at 28 ends the 29 lines.
  ASSERT_GE(lines.size(), 29u);
  EXPECT_EQ(lines[0], "VESSAL3");
  EXPECT_EQ(testing::read_double(lines[3]), 0);
  EXPECT_EQ(testing::read_double(lines[4]), 812.5);
  EXPECT_EQ(testing::read_double(lines[21]), 1);  // left cap: Torispherical
  EXPECT_EQ(lines.back(), " 0");                  // no material
}

// Whatever letters the user types, the file the sheet saves is the one the
// text window names last; each case in a folder of its own.
TEST_F(VesselCommand, TheTextWindowNamesTheParameterFileSaved) {
  struct Case {
    const char* typed;
    const char* written;
  };
  // The stem keeps the letters the user typed; just the extension is brought to lower case.
  const Case cases[] = {
      {"VESSEL.PAR", "VESSEL.par"}, {"Tank.Par", "Tank.par"}, {"tank.par", "tank.par"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Where the file system ignores case, Tank.par and tank.par are one file, and in a shared
    // folder the listing below would not show which spelling was written.
    const std::filesystem::path where = folder / ("case" + std::to_string(++n));
    std::filesystem::create_directories(where);
    on_dialog([&](Dialog& d) {
      d.user_click(vessel_id::save);
      d.user_click(vessel_id::exit);
    });
    host.files.queue((where / c.typed).string());
    vessel_endcap_command(session);
    EXPECT_EQ(files_in(where), std::vector<std::string>{c.written});
    const std::string named = last_line_naming(".par");
    // The leading space makes the name match as a whole word, so a line ending in a longer name
    // such as MYVESSEL.par does not pass.
    EXPECT_TRUE(named.ends_with(std::string(" ") + c.written) || named == c.written) << named;
    EXPECT_EQ(session.program.design_file_name, c.written);
  }
}

// Files that do not read whole: what the text window and the boxes say, and
// what the sheet then shows. A file that ends early keeps what it held; one
// with a value there that does not read (the winding-material block's
// among them) is refused, the sheet left as it stood.
TEST_F(VesselCommand, BadFilesKeepWhatReadBeforeTheFault) {
  // Messages count records from 1, which puts value box n in record n + 3: the wind angle, box 11,
  // is record 14. A file cut after record 10 has thus filled boxes 1 to 7, so the radius reads
  // 100.000 while the angle is still 0.000. The limits of 20 and 5 in the surplus case are the 18
  // boxes with the two caps, and the five options.
  const struct {
    const char* file;
    std::string line;  // last text-window line ("" none expected)
    std::string box;   // last warning box ("" none)
    std::string radius, angle;
    int right_cap;
  } cases[] = {
      // A value that does not read is named with its field and record.
      {"ends_after_record_10.par", "",
       "Error Reading .PAR file ends_after_record_10.par: Axial clearance (C2) (record 11) is "
       "missing",
       "100.000", "0.000", 0},
      {"letter_in_wind_angle.par", "",
       "Error Reading .PAR file letter_in_wind_angle.par: Wind Angle (A 0-90) (record 14) is not a "
       "number",
       "0.000", "0.000", 0},
      {"another_design.par", "", "Invalid parametric file type", "0.000", "0.000", 0},
      {"surplus_values.par",
       "Parameter file holds 22 values and 6 options: only the first 20 and 5 are read", "",
       "100.000", "45.000", 4},
      {"material_cut_short.par", "",
       "Error Reading .PAR file material_cut_short.par: Fibre tex (record 32) is missing", "0.000",
       "0.000", 0},
      {"cap_type_outside_list.par", "", "", "100.000", "45.000", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The list of boxes grows over the cases. Without this mark, a case that expects no box would
    // be compared with the text of an earlier one.
    const std::size_t boxes_before = host.dialog_host.boxes.size();
    std::filesystem::copy_file(std::filesystem::path(endcap_data("bad")) / c.file, folder / c.file,
                               std::filesystem::copy_options::overwrite_existing);
    on_dialog([&](Dialog& d) {
      d.user_click(vessel_id::open);
      EXPECT_EQ(d.text(vessel_value_box(1)), c.radius);
      EXPECT_EQ(d.text(vessel_value_box(11)), c.angle);
      EXPECT_EQ(d.selection(vessel_id::right_cap), c.right_cap);
      d.user_click(vessel_id::exit);
    });
    host.files.queue(path_of(c.file));
    vessel_endcap_command(session);
    const auto lines = host.text.lines();
    // The text window is looked at just for the cases that name a line.
    if (!c.line.empty()) {
      EXPECT_TRUE(wrote(c.line)) << (lines.empty() ? "" : lines.back());
    }
    const auto& boxes = host.dialog_host.boxes;
    EXPECT_EQ(boxes.size() == boxes_before ? "" : boxes.back().text, c.box);
  }
}

// Fails when a file is added to the bad folder but not listed here, so the list has to be kept in
// step with the cases of the test above. The reverse, a case whose file is gone, shows up there,
// as its copy_file throws.
TEST(VesselBadFolder, EveryFileThereHasItsCase) {
  const std::set<std::string> listed{"ends_after_record_10.par", "letter_in_wind_angle.par",
                                     "another_design.par",       "surplus_values.par",
                                     "material_cut_short.par",   "cap_type_outside_list.par"};
  for (const auto& entry : std::filesystem::directory_iterator(endcap_data("bad")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

// Open a file, CALCULATE: the mandrel and the payout file are named after
// it, and the command ends.
TEST_F(VesselCommand, CalculateWindsTheOpenedDesign) {
  copy(endcap_data("open_right_end.par"), "open_right_end.par");
  on_dialog([](Dialog& d) {
    d.user_click(vessel_id::open);
    d.user_click(vessel_id::calculate);
  });
  host.files.queue(path_of("open_right_end.par"));
  take_first_pattern();
  vessel_endcap_command(session);
  EXPECT_TRUE(wrote("Created Mandrel File>>> open_right_end.mnd"));
  const auto pay = testing::PayoutFile::read(folder / "open_right_end.pay");
  EXPECT_EQ(pay.type, 37);
  EXPECT_EQ(pay.passes, 45);
  // One showing means the sheet did not come back after Calculate, and an empty queue means the
  // command asked for everything that was scripted.
  EXPECT_EQ(count_shown(kVesselDialog), 1);
  EXPECT_EQ(host.dialog_host.pending(), 0u);
}

// Input errors: the log on request, then the sheet again.
TEST_F(VesselCommand, ErrorsOfferTheLogAndShowTheSheetAgain) {
  // The untouched sheet is enough to be refused, since its radius starts at 0.
  on_dialog([](Dialog& d) { d.user_click(vessel_id::calculate); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });  // View Errors?
  on_dialog([](Dialog& d) { d.user_click(vessel_id::exit); });
  vessel_endcap_command(session);
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0].back(), session.program.log_path);
  const auto lines = log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error: Cylinder radius zero or negative"),
            lines.end());
  EXPECT_EQ(count_shown(kVesselDialog), 2);
}

// Create Multi-Hoop: the hoops alternate between the cylinder's ends and
// step in after every pair; the Multi-Hoop dialog opens on them.
TEST_F(VesselCommand, CreateMultiHoopPreloadsAlternatingPositions) {
  // The half length is 500 and the cancelled ST1 gives half the band of 10, so the first hoop lies
  // at 500 - 5 = 495 and the second at -495. The next pair moves in by the step of 15, to 480 and
  // -480. There is one position more than there are layers: two layers give 495, -495, 480.
  const struct {
    const char* name;
    std::string layers;
    bool start_left;
    std::vector<double> positions;
    int prompts;  // value prompts shown
  } cases[] = {
      {"two layers from the right", "2", false, {495, -495, 480}, 3},
      {"three layers from the left", "3", true, {-495, 495, -480, 480}, 3},
      {"one layer: two positions, no step per layer", "1", false, {495, -495}, 2},
      {"no layer is taken as one", "0", false, {495, -495}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.program.design_file_name = "tank.par";
    const std::size_t shown_before = host.dialog_host.shown.size();
    on_dialog([&](Dialog& d) {
      d.user_set_text(vessel_value_box(1), "100");
      d.user_set_text(vessel_value_box(2), "1000");
      d.user_set_text(vessel_value_box(7), "20");
      d.user_set_text(vessel_value_box(12), "10");
      // The successful save is what opens Create Multi-Hoop for the next click.
      d.user_click(vessel_id::save);
      d.user_click(vessel_id::create_multihoop);
    });
    host.files.queue(path_of("tank.par"));
    // An empty text stands for Cancel. The script holds its own copy of the text, because it runs
    // later, inside the command, when this parameter is gone.
    const auto answer = [&](std::string text) {
      host.dialog_host.queue([text](Dialog& d) {
        if (!text.empty()) d.user_set_text(kValueEntry, text);
        d.user_click(text.empty() ? platform::id_cancel : platform::id_ok);
      });
    };
    answer(c.layers);
    answer("");  // ST1: cancelled, half the band width
    // The step per layer is asked for only with more than one layer. Queued for a single layer,
    // this answer would be used up by the question about the starting side.
    if (c.prompts == 3) answer("15");
    host.dialog_host.queue(
        [&](Dialog& d) { d.user_click(c.start_left ? testing::kYesButton : testing::kNoButton); });
    std::vector<std::string> rows;
    host.dialog_host.queue([&](Dialog& d) {
      // Five rows take in the longest case, four positions, and the blank row that must follow it.
      for (int row = 1; row <= 5; ++row) rows.push_back(d.text(multihoop_position_box(row)));
      d.user_click(multihoop_id::cancel);
    });
    host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kNoButton); });  // save?
    vessel_endcap_command(session);
    const MultihoopData& m = session.designs.multihoop;
    ASSERT_EQ(m.position_count, static_cast<int>(c.positions.size()));
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
      EXPECT_DOUBLE_EQ(m.hoop_positions[i], c.positions[i]);
      EXPECT_EQ(m.hoop_dwells[i], 360);
    }
    EXPECT_EQ(m.hoop_variant, kHoopVariantNamedMandrel);
    EXPECT_EQ(m.hoop_mandrel_name, "tank.mnd");
    // The radius of 100 plus the 20 typed in box 7.
    EXPECT_EQ(m.clearance_radius, 120);
    EXPECT_EQ(m.mandrel_direction, 1);
    EXPECT_EQ(rows[0], c.start_left ? "-495.000" : "495.000");
    EXPECT_EQ(rows[c.positions.size()], " ");
    const auto& shown = host.dialog_host.shown;
    // The record of dialogs shown also runs on over the cases, so the count starts from where this
    // case began; 108 is the id of the value prompt.
    EXPECT_EQ(std::count(shown.begin() + static_cast<long>(shown_before), shown.end(), 108),
              c.prompts);
    EXPECT_TRUE(host.dialog_host.faults.empty());
  }
}

// After the Multi-Hoop dialog's Calculate (its data saved under a name) the
// hoops are wound on the vessel's mandrel.
TEST_F(VesselCommand, CreateMultiHoopWindsTheHoopsOnTheVesselMandrel) {
  copy(endcap_data("open_right_end.par"), "open_right_end.par");
  on_dialog([](Dialog& d) {
    d.user_click(vessel_id::open);
    d.user_click(vessel_id::create_multihoop);
  });
  host.files.queue(path_of("open_right_end.par"));
  for (int i = 0; i < 3; ++i)  // layers, ST1 and ST2 as preset
    host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kNoButton); });  // from the right
  host.dialog_host.queue([](Dialog& d) { d.user_click(multihoop_id::calculate); });
  host.dialog_host.queue([](Dialog& d) { d.user_click(testing::kYesButton); });  // save the hoops
  host.files.queue(path_of("hoops.par"));
  vessel_endcap_command(session);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  // The payout file is named after the saved hoops, here with its extension in capitals, while the
  // mandrel keeps the vessel's name.
  const auto pay = testing::PayoutFile::read(folder / "hoops.PAY");
  EXPECT_EQ(pay.type, kHoopVariantNamedMandrel);
  ASSERT_FALSE(pay.fibre.empty());
  // Two layers: hoops at 195, -195 and 195 again (no step per layer given).
  double lowest = 1e9;
  // Both limits start far outside the mandrel so that the first point replaces them. The ASSERT
  // above makes sure there is a point to do so.
  double highest = -1e9;
  for (const auto& p : pay.fibre) {
    lowest = std::min(lowest, p.x);
    highest = std::max(highest, p.x);
  }
  EXPECT_NEAR(lowest, -195, 0.01);
  EXPECT_NEAR(highest, 195, 0.01);
  EXPECT_EQ(session.designs.multihoop.hoop_mandrel_name, "open_right_end.mnd");
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A save that cannot be written (a read-only folder) says so, keeps the
// design's name and leaves Create Multi-Hoop as it was.
TEST_F(VesselCommand, AFailedSaveSaysSoAndLeavesMultiHoopAsItWas) {
  bool enabled_after_save = true;
  on_dialog([&](Dialog& d) {
    d.user_click(vessel_id::save);
    enabled_after_save = d.at(vessel_id::create_multihoop).enabled;
    d.user_click(vessel_id::exit);
  });
  host.files.queue(path_of("tank.par"));
  host.disk.make_read_only(folder.str());
  vessel_endcap_command(session);
  // A new fake disk drops the read-only mark set for the command.
  host.disk = platform::fake::FakeFileSystem();
  EXPECT_FALSE(enabled_after_save);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Parameter file not saved: tank.par");
  EXPECT_EQ(session.program.design_file_name, "");
  EXPECT_FALSE(std::filesystem::exists(folder / "tank.par"));
}

// A Save that fails at the file chooser (cancelled, or a folder that is not
// there) saves nothing: Create Multi-Hoop stays as it was, the design keeps
// its name, and a name the user gave is told why it was not taken.
TEST_F(VesselCommand, ASaveTheChooserFailsLeavesMultiHoopAsItWas) {
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "no such folder");
    // The cases below count boxes from zero, so those of the previous case must go first.
    host.dialog_host.boxes.clear();
    bool enabled_after_save = true;
    on_dialog([&](Dialog& d) {
      d.user_click(vessel_id::save);
      enabled_after_save = d.at(vessel_id::create_multihoop).enabled;
      d.user_click(vessel_id::exit);
    });
    if (cancelled)
      host.files.queue(std::nullopt);
    else
      host.files.queue(path_of("missing/tank.par"));
    vessel_endcap_command(session);
    EXPECT_FALSE(enabled_after_save);
    EXPECT_EQ(session.program.design_file_name, "");
    // The log alone is left: nothing was saved, and the missing folder was not created along the
    // way.
    EXPECT_EQ(files(), std::vector<std::string>{"wyndra.log"});
    if (cancelled) {
      EXPECT_TRUE(host.dialog_host.boxes.empty());
    } else {
      ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
      // Just the start of the message is fixed; what follows the last colon is left open.
      EXPECT_TRUE(host.dialog_host.boxes[0].text.starts_with(
          "Folder cannot be opened: " + path_of("missing") + ": "))
          << host.dialog_host.boxes[0].text;
    }
  }
}

// A sound vessel, but no design name to give its files: refused, nothing
// written, and the sheet stays open with what was typed.
TEST_F(VesselCommand, CalculateWithoutANameKeepsTheSheet) {
  Shown after;
  on_dialog([&](Dialog& d) {
    // These values have to pass the input checks, or the command would offer the error log and
    // show a fresh default sheet, and the missing name would not be reached.
    const std::map<int, std::string> values{{1, "100"},  {2, "400"}, {7, "20"},  {8, "10"},
                                            {9, "30"},   {10, "30"}, {11, "45"}, {12, "10"},
                                            {15, "0.3"}, {16, "-1"}};
    for (const auto& [n, text] : values) d.user_set_text(vessel_value_box(n), text);
    d.user_select(vessel_id::left_cap, kCapSpherical);
    d.user_select(vessel_id::right_cap, kCapNone);
    d.user_click(vessel_id::calculate);
  });
  host.dialog_host.queue([&](Dialog& d) {
    after = shown(d);
    d.user_click(vessel_id::exit);
  });
  vessel_endcap_command(session);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "No parametric file name loaded");
  EXPECT_EQ(files(), std::vector<std::string>{"wyndra.log"});
  // What was typed comes back written with three decimals: 100 as 100.000, -1 as -1.000.
  EXPECT_EQ(after.radius, "100.000");
  EXPECT_EQ(after.friction, "0.300");
  EXPECT_EQ(after.direction, "-1.000");
  EXPECT_EQ(after.left, kCapSpherical);
  EXPECT_EQ(after.right, kCapNone);
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
