#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../support/folder_snapshot.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "designs/axisymmetric/edge_wound/tape_cone_winding.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;
using testing::text_lines;

constexpr int kTapeCone = 21;
constexpr double kDegree = M_PI / 180;

// The records of a payout file after its point count: for each run-length
// record, the point it stands before (from 1) and the count it announces.
struct RunRecord {
  int before;
  int count;
  bool operator==(const RunRecord&) const = default;
};

std::vector<RunRecord> run_records(const std::filesystem::path& file) {
  std::vector<RunRecord> runs;
  std::ifstream in(file);
  std::string line;
  for (int header = 0; header < 3; ++header) std::getline(in, line);
  while (std::getline(in, line) && line.starts_with("$")) {
  }
  int point = 1;
  while (std::getline(in, line)) {
    if (line.starts_with("ANR05")) {
      runs.push_back({point, std::stoi(line.substr(5))});
      continue;
    }
    std::getline(in, line);  // the eye line
    ++point;
  }
  return runs;
}

class TapeConeTest : public DesignBench {
 protected:
  // A cone narrowing from radius 50 at X 10 to 40 at X 110, the tape leaning
  // back 10 degrees; changed rows typed in their place.
  void type_cone(const std::string& cooling, int button, std::map<int, std::string> changed = {}) {
    std::map<int, std::string> rows{{1, "10"},    {2, "50"}, {3, "110"},   {4, "40"},
                                    {5, "10"},    {6, "2"},  {7, "20"},    {8, "0.05"},
                                    {9, "-0.02"}, {10, "3"}, {11, cooling}};
    for (const auto& [row, text] : changed) rows[row] = text;
    fill_sheet(rows, button);
  }
  std::string run() {
    std::string name;
    int length = 0;
    formwiz_dispatch(session, kTapeCone, name, length, 0, 30);
    return name;
  }
};

TEST_F(TapeConeTest, SheetToConeSpiralWithTheTapeInTheHeader) {
  type_cone("1", kSheetCalculate);
  host.files.queue(path_of("cone.par"));
  EXPECT_EQ(run(), "cone.pay");
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_TRUE(wrote("Created Mandrel File>>> cone.mnd"));
  EXPECT_EQ(text_lines(ScratchFolder::read(folder / "cone.PAR")),
            (std::vector<std::string>{
                "EDGEWND1                      ", " 10.000000000000000", " 50.000000000000000",
                " 110.00000000000000", " 40.000000000000000", " 10.000000000000000",
                " 2.0000000000000000", " 20.000000000000000", " 0.50000000745058060E-1",
                " -0.19999999552965164E-1", " 3.0000000000000000", " 1"}));

  const PayoutFile pay = PayoutFile::read(folder / "cone.pay");
  EXPECT_EQ(pay.type, kPayoutTapeCone);
  EXPECT_EQ(pay.passes, 1);
  EXPECT_EQ(pay.vars.at("$P38-TAPE-LAY-ANG="), "    10.000");
  EXPECT_EQ(pay.vars.at("$P38-TAPE-THICK="), "    2.0000");
  EXPECT_EQ(pay.vars.at("$P38-ACTION-UPPER="), "    0.0500");
  EXPECT_EQ(pay.vars.at("$P38-ACTION-LOWER="), "   -0.0200");
  EXPECT_EQ(pay.vars.at("$P38-TAPE-SPEED="), "    3.0000");
  EXPECT_EQ(pay.vars.at("$P38-CONE-HALF-ANGLE="), "    5.7106");
  EXPECT_EQ(pay.vars.at("$P38-START-DIAMETER="), "  100.0000");
  EXPECT_EQ(pay.vars.at("$P38-WIND-LENGTH="), "  100.0000");
  EXPECT_EQ(pay.vars.at("$P38-REVS-BEFORE-COOLING="), "     1");
  // The fibre length is the spiral's own, known once it is laid.
  double length = 0;
  for (std::size_t i = 1; i < pay.fibre.size(); ++i)
    length += std::hypot(pay.fibre[i].x - pay.fibre[i - 1].x, pay.fibre[i].y - pay.fibre[i - 1].y,
                         pay.fibre[i].z - pay.fibre[i - 1].z);
  EXPECT_NEAR(pay.var("$TOT-FIB-LEN="), length, 0.01 * length);

  // One point every 20 degrees; the tape advances by its thickness along
  // its leaning plane per revolution.
  const double beta = std::atan(0.1);
  const double pitch = 2 * std::cos(beta) / std::cos(beta + 10 * kDegree);
  const int n = static_cast<int>(100 / pitch * 18) + 1;
  ASSERT_EQ(pay.fibre.size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(pay.stated_count, n + 1);
  const double delta = 2 * M_PI * (100 / pitch) / n;
  for (int i : {0, 1, 100, n}) {
    const double theta = i * delta;
    // The tape's edge, half its width back from its centre, on the cone.
    const double x = 10 + pitch * theta / (2 * M_PI) - 10 * std::sin(10 * kDegree);
    const double r = 50 - 0.1 * (x - 10);
    // Five digits a number in the records.
    EXPECT_NEAR(pay.fibre[static_cast<std::size_t>(i)].x, x, 6e-3);
    EXPECT_NEAR(pay.fibre[static_cast<std::size_t>(i)].y, r * std::sin(theta), 6e-4);
    EXPECT_NEAR(pay.fibre[static_cast<std::size_t>(i)].z, r * std::cos(theta), 6e-4);
  }
  // A cooling interval of one revolution: a run of 18 points from point 2
  // on, the last run the points that remain (points i to n + 1).
  std::vector<RunRecord> runs;
  for (int i = 2; i <= n + 1; i += 18) runs.push_back({i, std::min(18, n + 2 - i)});
  int counted = 0;
  for (const RunRecord& r : runs) counted += r.count;
  EXPECT_EQ(counted, n);  // every point after the first
  EXPECT_EQ(run_records(folder / "cone.pay"), runs);
}

TEST_F(TapeConeTest, SpiralGeometryEdges) {
  struct Case {
    const char* name;
    TapeConeValues v;
    std::size_t points;  // records written and stated
    bool run_records;
  };
  const Case cases[] = {
      // A cylinder without layback advances by the thickness.
      {"cylinder", {0, 50, 10, 50, 0, 1, 4, 0.01, -0.01, 1, 14}, 182, true},
      // Layback alone: t / cos(lambda), 2 for 60 degrees; the system's
      // degree makes it a little more than 2, so 89 points after the first.
      {"cylinder leaning", {0, 50, 10, 50, 60, 1, 4, 0.01, -0.01, 1, 14}, 91, true},
      // Cooling on from the start: no run-length records.
      {"no cooling interval", {0, 50, 10, 50, 0, 1, 4, 0.01, -0.01, 1, 0}, 182, false},
      // A cooling interval longer than the spiral: one run of all the points
      // after the first.
      {"cooling after ten million turns",
       {0, 50, 10, 50, 0, 1, 4, 0.01, -0.01, 1, 10000000},
       182,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(tape_cone_generate(session, c.v, "t"), 1);
    const PayoutFile pay = PayoutFile::read(folder / "t.pay");
    ASSERT_EQ(pay.fibre.size(), c.points);
    EXPECT_EQ(pay.stated_count, static_cast<long long>(c.points));
    EXPECT_EQ(run_records(folder / "t.pay").empty(), !c.run_records);
    // The spiral ends at the finish.
    if (c.points > 0) {
      EXPECT_NEAR(pay.fibre.back().x - pay.fibre.front().x, c.v.X1 - c.v.X0, 1e-4);
    }
  }
}

// Values that lay no spiral from the start to the finish, a spiral of more
// points than a payout holds, and a value its payout header key's field
// would write as asterisks write nothing.
TEST_F(TapeConeTest, SpiralsThatCannotBeWoundWriteNothing) {
  const struct {
    const char* name;
    TapeConeValues v;
    const char* message;
  } cases[] = {
      {"finish before start", {10, 50, 0, 50, 0, 1, 4, 0.01, -0.01, 1, 14}, "No spiral"},
      {"finish just before start", {10, 50, 9.92, 50, 0, 1, 4, 0.01, -0.01, 1, 14}, "No spiral"},
      {"layback 120", {0, 50, 10, 50, 120, 1, 4, 0.01, -0.01, 1, 14}, "No spiral"},
      {"layback 90", {0, 50, 10, 50, 90, 1, 4, 0.01, -0.01, 1, 14}, "No spiral"},
      // Narrowing by 45 degrees: a layback of 45 lays the tape flat.
      {"layback meets the cone", {0, 50, 10, 40, 45, 1, 4, 0.01, -0.01, 1, 14}, "No spiral"},
      // 10000 / 0.01 revolutions, 18 points each.
      {"too many points",
       {0, 50, 10000, 50, 0, 0.01, 4, 0.01, -0.01, 1, 14},
       "Too many payout points for the tape cone: "},
      // The keys are written (F10.4), the layback (F10.3).
      {"upper limit beyond its header key",
       {0, 50, 10, 50, 0, 1, 4, 100000, -0.01, 1, 14},
       "Upper action limit: Value out of range -9999.9999 : 99999.9999"},
      {"lower limit beyond its header key",
       {0, 50, 10, 50, 0, 1, 4, 0.01, -10000, 1, 14},
       "Lower action limit: Value out of range -9999.9999 : 99999.9999"},
      {"speed beyond its header key",
       {0, 50, 10, 50, 0, 1, 4, 0.01, -0.01, 123456, 14},
       "Tape Linear Speed: Value out of range -9999.9999 : 99999.9999"},
      {"start diameter beyond its header key",
       {0, 50000, 10, 50000, 0, 1, 4, 0.01, -0.01, 1, 14},
       "Start mandrel radius (twice, as the start diameter): Value out of range -9999.9999 : "
       "99999.9999"},
      {"length beyond its header key",
       {0, 50, 100000, 50, 0, 100, 4, 0.01, -0.01, 1, 14},
       "Finish X position (less the start, as the length): Value out of range -9999.9999 : "
       "99999.9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.dialog_host.boxes.clear();
    EXPECT_EQ(tape_cone_generate(session, c.v, "t"), -1);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_TRUE(host.dialog_host.boxes[0].text.starts_with(c.message))
        << host.dialog_host.boxes[0].text;
    EXPECT_EQ(files(), std::vector<std::string>{});
  }
  // Just short of flat, the tape still advances.
  EXPECT_EQ(tape_cone_generate(session, {0, 50, 10, 50, 89, 1, 4, 0.01, -0.01, 1, 14}, "t"), 1);
}

// At the sheet the same values are listed with the field they concern, and
// the sheet comes back with them.
TEST_F(TapeConeTest, SheetListsAFinishBeforeTheStartAndAFlatLayback) {
  const struct {
    const char* name;
    std::map<int, std::string> rows;
    std::string line;
  } cases[] = {
      {"finish before start",
       {{1, "110"}, {2, "50"}, {3, "10"}, {4, "40"}, {5, "10"}, {6, "2"}, {7, "20"}},
       "Finish X position - Start X position"},
      {"layback 120",
       {{1, "10"}, {2, "50"}, {3, "110"}, {4, "50"}, {5, "120"}, {6, "2"}, {7, "20"}},
       "Tape Layback angle (degrees)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.text.raw.clear();
    host.dialog_host.boxes.clear();
    fill_sheet(c.rows, kSheetCalculate);
    host.files.queue(path_of("back.par"));
    click_next_dialog(kSheetCancel);
    run();
    EXPECT_TRUE(wrote(c.line));
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, "Read Wyndra Text Window for errors and warnings");
    EXPECT_FALSE(std::filesystem::exists(folder / "back.pay"));
    EXPECT_FALSE(std::filesystem::exists(folder / "back.mnd"));
    // The parameter file CALCULATE saved goes with the refused run.
    EXPECT_FALSE(std::filesystem::exists(folder / "back.PAR"));
  }
}

// A payout that cannot be saved leaves the mandrel of the run before.
TEST_F(TapeConeTest, AFailedPayoutSaveKeepsTheFilesOfTheRunBefore) {
  const TapeConeValues cylinder{0, 50, 10, 50, 0, 1, 4, 0.01, -0.01, 1, 14};
  ASSERT_EQ(tape_cone_generate(session, cylinder, "t"), 1);
  const auto before = testing::folder_snapshot(folder.path());
  host.disk.fill_after(folder.str(), static_cast<long long>(before.at("t.mnd").size()) + 100);
  host.dialog_host.boxes.clear();
  TapeConeValues cone = cylinder;
  cone.R1 = 45;
  EXPECT_EQ(tape_cone_generate(session, cone, "t"), -1);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Error writing to payout file t.pay");
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

// Through the command, the parameter file Calculate saves goes with the
// run's payout: a payout the full disk will not take leaves the earlier
// parameter file, mandrel and payout as they were, and nothing beside them.
TEST_F(TapeConeTest, AFailedPayoutSaveFromTheSheetKeepsTheEarlierParameterFile) {
  type_cone("1", kSheetCalculate);
  host.files.queue(path_of("cone.par"));
  ASSERT_EQ(run(), "cone.pay");
  const auto before = testing::folder_snapshot(folder.path());
  ASSERT_EQ(before.count("cone.PAR"), 1u);
  long long room = 100;
  for (const auto& [name, bytes] : before)
    if (name != "cone.pay") room += static_cast<long long>(bytes.size());
  host.disk.fill_after(folder.str(), room);
  host.dialog_host.boxes.clear();
  type_cone("1", kSheetCalculate, {{3, "210"}, {4, "30"}});  // longer, narrowing to 30
  host.files.queue(path_of("cone.par"));
  run();
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Error writing to payout file cone.pay");
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

TEST_F(TapeConeTest, ValuesThatWindNothingAreListedAndTheSheetComesBack) {
  // Emptied rows keep their values of 0, which the sheet would not take.
  fill_sheet({{1, "10"}, {2, ""}, {3, "10"}, {4, ""}, {5, ""}, {6, "1"}, {7, "4"}},
             kSheetCalculate);
  host.files.queue(path_of("flat.par"));
  std::vector<std::string> shown;
  capture_sheet(shown, kSheetCancel);
  EXPECT_EQ(run(), "flat.PAR");
  EXPECT_TRUE(wrote("Start mandrel radius"));
  EXPECT_TRUE(wrote("Finish mandrel radius"));
  EXPECT_TRUE(wrote("Finish X position - Start X position"));
  EXPECT_TRUE(wrote("value <=0"));
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Read Wyndra Text Window for errors and warnings");
  // The values typed are kept.
  ASSERT_GE(shown.size(), 11u);
  EXPECT_EQ(testing::read_double(shown[5]), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "flat.pay"));
}

TEST_F(TapeConeTest, ReadParamsBringsBackWhatWriteParamsSaved) {
  ScratchFolder::write(folder / "pipe.par", "PIPE1  \n 50\n");
  ScratchFolder::write(folder / "cut.par", "EDGEWND1\n 10\n 50\n");
  type_cone("7", kSheetWriteParams);
  host.files.queue(path_of("saved.PAR"));
  click_next_dialog(kSheetReadParams);
  host.files.queue(path_of("saved.PAR"));
  std::vector<std::string> saved;
  capture_sheet(saved, kSheetReadParams);
  // A file of another design brings back the defaults; one cut short ends
  // the command.
  host.files.queue(path_of("pipe.par"));
  std::vector<std::string> defaults;
  capture_sheet(defaults, kSheetReadParams);
  host.files.queue(path_of("cut.par"));
  run();
  ASSERT_GE(saved.size(), 11u);
  EXPECT_EQ(testing::read_double(saved[2]), 110);
  EXPECT_FLOAT_EQ(testing::read_double(saved[8]), -0.02f);
  EXPECT_EQ(std::stoi(saved[10]), 7);
  ASSERT_GE(defaults.size(), 11u);
  EXPECT_EQ(testing::read_double(defaults[2]), 0);
  EXPECT_EQ(std::stoi(defaults[10]), 14);
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Error Reading .PAR file cut.par: Finish X position (record 4) is missing");
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

// A file of the bad-input folder loaded with Read Param's: the box it
// gives, and whether the sheet comes back (with the values from the start).
struct BadFile {
  const char* name;
  std::string box;
  bool sheet_again;
};

TEST_F(TapeConeTest, BadFilesAreRefusedWithTheirMessage) {
  const BadFile cases[] = {
      {"cut_short.par",
       "Error Reading .PAR file cut_short.par: Finish mandrel radius (record 5) is missing", false},
      {"cooling_too_big.par",
       "Error Reading .PAR file cooling_too_big.par: Rotations before cooling on (record 12) is "
       "not a whole number",
       false},
      {"other_design.par", "Invalid parametric file type", true},
  };
  const auto bad_folder = std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "tape_cone_bad";
  std::size_t checked = 0;
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    host.dialog_host.boxes.clear();
    host.dialog_host.shown.clear();
    std::filesystem::copy_file(bad_folder / bad.name, folder / bad.name,
                               std::filesystem::copy_options::overwrite_existing);
    click_next_dialog(kSheetReadParams);
    host.files.queue(path_of(bad.name));
    if (bad.sheet_again) click_next_dialog(kSheetCancel);
    std::string name;
    int length = 0;
    formwiz_dispatch(session, 21, name, length, 0, 30);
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
