#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../support/choice_buttons.h"
#include "../../support/folder_snapshot.h"
#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/javelin/javelin_winding.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;
using testing::text_lines;

constexpr int kJavelinMenu = 318;
constexpr int kBandPatternDialog = 112;
constexpr int kChoice = 109;
constexpr int kViewPanel = 145;

// javelin.par: nose radius 20 at X 100, tapers to 15 and 10, clearance 60,
// angles 30, 35, 40, band 5, dwell 90, friction 0.3.
JavelinValues javelin() {
  return {100, 300, 400, 300, 200, 300, 20, 15, 10, 60, 30, 35, 40, 5, 90, 0.3};
}

class JavelinTest : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    ASSERT_TRUE(session.program.log.open(path_of("wyndra.log")));
    session.program.log_path = path_of("wyndra.log");
  }
  void answer(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  void read_params(const std::string& file) {
    click_next_dialog(kSheetReadParams);
    answer(testing::kYesButton);  // "Load Existing parameter Data?"
    host.files.queue(path_of(file));
  }
  int run(std::string& name) {
    int length = static_cast<int>(name.size());
    formwiz_dispatch(session, 15, name, length, 0, 30);
    return length;
  }
  std::vector<std::string> log_lines() {
    session.program.log.close();
    return text_lines(ScratchFolder::read(folder / "wyndra.log"));
  }
  bool box_said(std::string_view text) const {
    for (const auto& box : host.dialog_host.boxes)
      if (box.text == text) return true;
    return false;
  }
};

TEST(JavelinMenu, ParameterFileToMandrelAndOneCircuitOfPayout) {
  StartedProgram program;
  std::filesystem::current_path(program.folder.path());
  ScratchFolder::write(
      program.folder / "javelin.par",
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/javelin.par"));
  program.clear_output();
  auto& dialogs = program.host.dialog_host;
  dialogs.queue([](platform::Dialog& d) { d.user_click(kSheetReadParams); });
  dialogs.queue([](platform::Dialog& d) { d.user_click(testing::kYesButton); });
  program.host.files.queue((program.folder / "javelin.par").string());
  std::vector<std::string> shown;
  dialogs.queue([&shown](platform::Dialog& d) {
    for (int row = 1; row <= 16; ++row) shown.push_back(d.text(formwiz_row_edit(row)));
    d.user_click(kSheetCalculate);
  });
  dialogs.queue(
      [](platform::Dialog& d) { d.user_click(testing::kNoButton); });  // "Save Plate Data?"
  dialogs.queue([](platform::Dialog& d) {
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  program.procedure.on_command(kJavelinMenu);

  EXPECT_TRUE(dialogs.faults.empty());
  EXPECT_EQ(dialogs.shown, (std::vector<int>{kFormwizSheet, kChoice, kFormwizSheet, kChoice,
                                             kBandPatternDialog, kViewPanel}));
  ASSERT_EQ(shown.size(), 16u);
  EXPECT_EQ(testing::read_double(shown[0]), 100);
  EXPECT_FLOAT_EQ(testing::read_double(shown[15]), 0.3f);  // Mu, shown but not typed
  EXPECT_TRUE(program.wrote("Created Mandrel File>>> javelin.MND"));

  const PayoutFile pay = PayoutFile::read(program.folder / "javelin.PAY");
  EXPECT_EQ(pay.type, kPayoutJavelin);
  EXPECT_EQ(pay.passes, 22);  // the first section: 2 pi 20 cos 30 / 5 = 21.8
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_EQ(pay.vars.count("$BAND-PAT-NO="), 1u);
  // One circuit: out from the nose and back to it, turning the rotation the
  // header states for the circuit.
  EXPECT_NEAR(pay.summed_rotation(), pay.var("$ROTATION-POST-PATTERN="), 0.01);
  EXPECT_NEAR(pay.fibre.front().x, 100, 0.01);
  EXPECT_NEAR(pay.fibre.back().x, 100, 0.01);
  const auto far = std::max_element(pay.fibre.begin(), pay.fibre.end(),
                                    [](auto& a, auto& b) { return a.x < b.x; });
  const double t3 = [] {
    const double f = -0.8991425 * std::log(40.0) + 4.0664469;
    return (f * f - 0.00041929866230397503) * 10 / 0.3;
  }();
  EXPECT_NEAR(far->x, 100 + 1200 + t3, 0.05);  // five digits
  // The eye stays on the clearance envelope over the part.
  for (std::size_t i = 0; i < pay.eye.size(); ++i)
    EXPECT_NEAR(std::hypot(pay.eye[i].y, pay.eye[i].z), 60, 0.01) << i;
  // The nose fillet, two cylinders, two tapers and the turning zone; the
  // envelope at the clearance radius beyond both ends.
  EXPECT_EQ(ScratchFolder::read(program.folder / "javelin.MND"),
            ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/javelin.MND"));
}

// What the data checks log, and the count that closes the report.
struct BadData {
  const char* name;
  void (*change)(JavelinValues&);
  std::vector<std::string> lines;
  int errors;
};

const BadData kBadData[] = {
    {"first radius at the clearance", [](JavelinValues& v) { v.R1 = 60; }, {" ERROR R1>RC"}, 1},
    {"second radius beyond it", [](JavelinValues& v) { v.R2 = 61; }, {" ERROR R2>RC"}, 1},
    {"angles at their limits",
     [](JavelinValues& v) {
       v.A2 = 5;
       v.A3 = 90.5;
     },
     {" ERROR 5>AL2>90", " ERROR 5>AL3>90"},
     2},
    {"no friction",
     [](JavelinValues& v) { v.Mu = 0; },
     {" ERROR L0 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", " TURN LENGTH IS  Infinity",
      " ERROR L4 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", " TURN LENGTH IS  Infinity"},
     2},
    // No turn length at all: no friction on a nose of no radius.
    {"no friction on no radius",
     [](JavelinValues& v) {
       v.Mu = 0;
       v.R1 = 0;
     },
     {" ERROR L0 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", " TURN LENGTH IS       NaN",
      " ERROR L4 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", " TURN LENGTH IS  Infinity"},
     2},
    {"turning zone too short",
     [](JavelinValues& v) { v.L4 = 18.7; },
     {" ERROR L4 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", " TURN LENGTH IS    18.717"},
     1},
    {"the defaults",
     [](JavelinValues& v) { v = {}; },
     {" ERROR R1>RC", " ERROR R2>RC", " ERROR 5>AL1>90", " ERROR 5>AL2>90", " ERROR 5>AL3>90",
      " ERROR L0 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", " TURN LENGTH IS100000.000",
      " ERROR L4 TOO SHORT OR MU TOO LOW TO ALLOW TURNING", " TURN LENGTH IS100000.000"},
     7},
};

TEST_F(JavelinTest, DataChecksLogEachFaultAndFrameTheirCount) {
  for (const BadData& bad : kBadData) {
    SCOPED_TRACE(bad.name);
    session.program.log.open(path_of("wyndra.log"));
    JavelinValues v = javelin();
    bad.change(v);
    EXPECT_EQ(javelin_data_errors(session, v), bad.errors);
    std::vector<std::string> expected = bad.lines;
    const std::string stars(40, '*');
    char count[40];
    std::snprintf(count, sizeof count, " NUMBER OF DATA ERRORS IS %4d", bad.errors);
    expected.insert(expected.end(), {stars, "JAVELIN", count, stars});
    EXPECT_EQ(log_lines(), expected);
  }
  // The third radius may reach the clearance.
  JavelinValues v = javelin();
  v.R3 = 60;
  v.L4 = 1000;  // the turn at the larger radius
  EXPECT_EQ(javelin_data_errors(session, v), 0);
}

TEST_F(JavelinTest, DataErrorsOfferTheLogAndStartOverFromZero) {
  use_fixture("javelin.par");
  ScratchFolder::write(folder / "short.par",
                       "JAVELIN\n 100\n 300\n 400\n 300\n 200\n 10\n 20\n 15\n 10\n 60\n 30\n 35\n "
                       "40\n 5\n 90\n 0.3\n");
  read_params("short.par");
  click_next_dialog(kSheetCalculate);
  answer(testing::kNoButton);   // "Save Plate Data?"
  answer(testing::kYesButton);  // "Errors in data, view LOG file Y/N?"
  std::vector<std::string> shown;
  capture_sheet(shown, kSheetCancel);
  std::string name;
  run(name);
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0].back(), path_of("wyndra.log"));
  ASSERT_GE(shown.size(), 15u);
  for (std::size_t row = 0; row < 15; ++row) EXPECT_EQ(testing::read_double(shown[row]), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "short.MND"));
}

TEST_F(JavelinTest, WriteParamsSavesAndShowsTheSheetAgainDeclinedItCalculates) {
  use_fixture("javelin.par");
  read_params("javelin.par");
  click_next_dialog(kSheetWriteParams);
  answer(testing::kYesButton);  // "Save Plate Data?"
  host.files.queue(path_of("copy.par"));
  std::vector<std::string> shown;
  capture_sheet(shown, kSheetWriteParams);
  answer(testing::kNoButton);  // declined: the design runs as CALCULATE would
  take_first_pattern();
  std::string name;
  run(name);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  // The values went through the sheet, single precision.
  EXPECT_EQ(
      text_lines(ScratchFolder::read(folder / "copy.PAR")),
      (std::vector<std::string>{"JAVELIN", " 100.00000000000000", " 300.00000000000000",
                                " 400.00000000000000", " 300.00000000000000", " 200.00000000000000",
                                " 300.00000000000000", " 20.000000000000000", " 15.000000000000000",
                                " 10.000000000000000", " 60.000000000000000", " 30.000000000000000",
                                " 35.000000000000000", " 40.000000000000000", " 5.0000000000000000",
                                " 90.000000000000000", " 0.30000001192092896"}));
  EXPECT_FLOAT_EQ(testing::read_double(shown[15]), 0.3f);
  EXPECT_EQ(name, "copy.PAY");
  EXPECT_TRUE(std::filesystem::exists(folder / "copy.MND"));
}

// The mandrel and payout files stand or fall together: a cancelled pattern
// writes neither.
TEST_F(JavelinTest, CancelledPatternWritesNeitherFile) {
  EXPECT_EQ(javelin_generate(session, javelin(), "pole"), -1);
  EXPECT_FALSE(std::filesystem::exists(folder / "pole.MND"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pole.PAY"));
  EXPECT_EQ(count_shown(kBandPatternDialog), 1);
}

// A payout that cannot be saved (the disk fills behind the mandrel) leaves
// the mandrel and payout of the run before as they were.
TEST_F(JavelinTest, AFailedPayoutSaveKeepsTheFilesOfTheRunBefore) {
  take_first_pattern();
  ASSERT_EQ(javelin_generate(session, javelin(), "pole"), 0);
  const auto before = testing::folder_snapshot(folder.path());
  host.disk.fill_after(folder.str(), static_cast<long long>(before.at("pole.MND").size()) + 100);
  host.dialog_host.boxes.clear();
  JavelinValues longer = javelin();
  longer.L0 = 350;
  take_first_pattern();
  EXPECT_EQ(javelin_generate(session, longer, "pole"), -1);
  EXPECT_TRUE(box_said("Error writing to payout file pole.PAY"));
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

// A band of no circuit round the part, and a winding of more points than a
// payout holds, are refused before any file is written.
TEST_F(JavelinTest, NoCircuitOrTooManyPointsWritesNothing) {
  JavelinValues wide = javelin();
  wide.BW = 500;  // 2 pi 20 cos 30 / 500 = 0.22 circuits
  EXPECT_EQ(javelin_generate(session, wide, "zero"), -1);
  EXPECT_EQ(count_shown(kBandPatternDialog), 0);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text,
            "No circuit to wind: band width 500.000 covers the javelin in less than half a "
            "circuit");
  // A helix point every 18 degrees of rotation: 300000 long at 40 degrees on
  // radius 10 turns 300000 tan 40 / 10 radians, about 80000 points each way.
  JavelinValues long_pole = javelin();
  long_pole.L3 = 300000;
  long_pole.L4 = 300000;
  host.dialog_host.boxes.clear();
  EXPECT_EQ(javelin_generate(session, long_pole, "long"), -1);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_TRUE(
      host.dialog_host.boxes[0].text.starts_with("Too many payout points for the javelin: "))
      << host.dialog_host.boxes[0].text;
  EXPECT_EQ(count_shown(kBandPatternDialog), 0);
  EXPECT_EQ(files(), std::vector<std::string>{"wyndra.log"});
}

TEST_F(JavelinTest, BandWiderThanTheCircumferenceWindsOneCircuitWithoutPattern) {
  JavelinValues v = javelin();
  v.BW = 200;
  ASSERT_EQ(javelin_generate(session, v, "wide"), 0);
  EXPECT_TRUE(box_said("No pattern possibilities,less than 2 cycles"));
  EXPECT_EQ(count_shown(kBandPatternDialog), 0);
  const PayoutFile pay = PayoutFile::read(folder / "wide.PAY");
  EXPECT_EQ(pay.passes, 1);
  EXPECT_EQ(pay.vars.at("$BAND-PAT-NO="), "0");
  EXPECT_EQ(pay.var("$PROGRESSION="), 1.0);
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));

  v.BW = 0;
  EXPECT_EQ(javelin_generate(session, v, "none"), -1);
  EXPECT_TRUE(box_said("Error: Band width zero or negative"));
  EXPECT_FALSE(std::filesystem::exists(folder / "none.MND"));
}

TEST_F(JavelinTest, BatchReadsTheNamedFileOrSaysWhyNot) {
  use_fixture("javelin.par");
  ScratchFolder::write(folder / "cut.par", "JAVELIN\n 100\n 300\n");
  struct Case {
    std::string file;
    std::string box;
  };
  for (const Case& c :
       {Case{"gone.par", "Error opening .PAR file gone.par"},
        Case{"cut.par",
             "Error Reading .PAR file cut.par: L1: 1st taper length (record 4) is missing"}}) {
    std::string name = c.file;
    int length = static_cast<int>(name.size());
    formwiz_dispatch(session, 15, name, length, 1, 30);
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.back().text, c.box);
    EXPECT_TRUE(host.dialog_host.shown.empty());
  }
  // A file that reads opens the sheet with its values; A.B.PAR names the
  // results A.
  std::filesystem::copy_file(folder / "javelin.par", folder / "A.B.PAR");
  std::vector<std::string> shown;
  capture_sheet(shown, kSheetCalculate);
  answer(testing::kNoButton);
  take_first_pattern();
  std::string name = "A.B.PAR";
  int length = 7;
  formwiz_dispatch(session, 15, name, length, 1, 30);
  EXPECT_EQ(testing::read_double(shown[6]), 20);
  EXPECT_TRUE(std::filesystem::exists(folder / "A.MND"));
  EXPECT_TRUE(std::filesystem::exists(folder / "A.PAY"));
}

// A file of the bad-input folder loaded with Read Param's: the box it
// gives, and whether the sheet comes back (with the values from the start).
struct BadFile {
  const char* name;
  std::string box;
  bool sheet_again;
};

TEST_F(JavelinTest, BadFilesAreRefusedWithTheirMessage) {
  const BadFile cases[] = {
      {"cut_short.par",
       "Error Reading .PAR file cut_short.par: L2: 2nd taper length (record 5) is missing", false},
      {"letter_in_radius.par",
       "Error Reading .PAR file letter_in_radius.par: R3: 3rd Mandrel radius (record 10) is not a "
       "number",
       false},
      {"tag_only.par",
       "Error Reading .PAR file tag_only.par: XS: Start x position (record 2) is missing", false},
      {"other_design.par", "Invalid parametric file type", true},
  };
  const auto bad_folder = std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "javelin_bad";
  std::size_t checked = 0;
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    host.dialog_host.boxes.clear();
    host.dialog_host.shown.clear();
    std::filesystem::copy_file(bad_folder / bad.name, folder / bad.name,
                               std::filesystem::copy_options::overwrite_existing);
    click_next_dialog(kSheetReadParams);
    click_next_dialog(testing::kYesButton);  // "Load Existing parameter Data?"
    host.files.queue(path_of(bad.name));
    if (bad.sheet_again) click_next_dialog(kSheetCancel);
    std::string name;
    int length = 0;
    formwiz_dispatch(session, 15, name, length, 0, 30);
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.back().text, bad.box);
    EXPECT_EQ(count_shown(kFormwizSheet), bad.sheet_again ? 2 : 1);
    ++checked;
  }
  // Every file of the folder has its case.
  EXPECT_EQ(static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(bad_folder),
                                                   std::filesystem::directory_iterator())),
            checked);
}

}  // namespace
}  // namespace wyndra
