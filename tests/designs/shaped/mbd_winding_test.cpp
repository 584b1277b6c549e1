#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "../eye_round_axis.h"
#include "base/header_variables.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "shaped_sheets.h"

namespace wyndra {
namespace {

using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;
using testing::text_lines;

constexpr int kMultiBendMenu = 325;

// A duct on the spine of tests/data (tube radius 20), one way.
const std::map<std::string, std::string> kDuct{
    {"$MBD_GMAN", "spine.mnd"},  {"$MBD_WIND_ANG", "45"},    {"$MBD_FRIC_COEF", "0.2"},
    {"$MBD_BANDWIDTH", "10"},    {"$MBD_ANGLE_STEP", "10"},  {"$MBD_START_ORIEN", "0"},
    {"$MBD_POS_START", "20"},    {"$MBD_POS_END", "180"},    {"$MBD_END1_DWELL", "30"},
    {"$MBD_END2_DWELL", "40"},   {"$MBD_BPAT_CALC", "0"},    {"$MBD_MANDREL_DIR", "1"},
    {"$MBD_CLEARANCE_TYP", "0"}, {"$MBD_YAW_RADIUS", "300"}, {"$MBD_YAW_CROSS_OFST", ""},
    {"$MBD_FIBRE_LENGTH", "50"}, {"$MBD_RETURN_PATH", "0"},
};

class MbdWindingTest : public ::testing::Test {
 protected:
  MbdWindingTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
    ScratchFolder::write(
        program.folder / "spine.mnd",
        ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/spine_mnd.mnd"));
  }
  // The dialog with the values typed in, then the button.
  void dialog(const std::map<std::string, std::string>& values, int button) {
    program.host.dialog_host.queue([values, button](platform::Dialog& d) {
      testing::type_duct_values(d, values);
      d.user_click(button);
    });
  }
  void save_as(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  void run() {
    program.procedure.on_command(kMultiBendMenu);
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
  }
  std::string read(const std::string& name) const {
    return ScratchFolder::read(program.folder / name);
  }

  StartedProgram program;
};

TEST_F(MbdWindingTest, OneWayDuctToParameterAndPayoutFiles) {
  // A straight spine along X: the tube is the cylinder of radius 20 about X.
  ScratchFolder::write(program.folder / "spine.mnd",
                       "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 2\n"
                       " -50.0 60.0 0 0.0\n 250.0 60.0 0 0.0\n");
  dialog(kDuct, mbd_id::calculate);
  save_as("duct.par");
  run();

  const auto par = text_lines(read("duct.par"));
  ASSERT_EQ(par.size(), 18u);
  EXPECT_EQ(par[0], "MBDUCT ");
  EXPECT_EQ(par[1], "$MBD_GMAN=spine.mnd");

  const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
  EXPECT_EQ(pay.type, 17);
  EXPECT_EQ(pay.passes, 1);
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  EXPECT_GT(pay.fibre.size(), 10u);
  EXPECT_EQ(std::count(pay.annotations.begin(), pay.annotations.end(),
                       "ANR08 ; previous point was hoop point"),
            2);
  // On the tube from the start station to the finish.
  for (const auto& p : pay.fibre) {
    EXPECT_NEAR(std::hypot(p.y, p.z), 20, 1e-3);
    EXPECT_GE(p.x, 20 - 1e-3);
    EXPECT_LE(p.x, 180 + 1e-3);
  }
  EXPECT_NEAR(pay.fibre.front().x, 20, 1e-3);
  EXPECT_NEAR(pay.fibre.back().x, 180, 1e-3);
  // Clearance type 0: the free length, and no yaw radius in the header.
  for (double free : pay.free_length) EXPECT_NEAR(free, 50, 1e-3);
  EXPECT_EQ(pay.vars.count("$MBD_YAW_RADIUS="), 0u);
  EXPECT_EQ(pay.vars.at("$MBD_WIND_ANG="), "45");
  EXPECT_TRUE(program.wrote("Finish orientation Angle (degrees)"));
  EXPECT_EQ(program.session.designs.spine_path_flag, 1);
  EXPECT_EQ(program.session.payout.emitter.settings.spine_mode, 0);
  EXPECT_EQ(program.session.program.payout_file_name, "duct.pay");
}

// The payout holds the duct's own keys only: keys an earlier design left in
// the header table, typed-in values or a parameter file of the older layout
// alike, are not carried into it.
TEST_F(MbdWindingTest, ThePayoutCarriesNoKeysOfAnEarlierDesign) {
  ScratchFolder::write(program.folder / "spine.mnd",
                       "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 2\n"
                       " -50.0 60.0 0 0.0\n 250.0 60.0 0 0.0\n");
  for (const char* line : {"$T_PAR_RADIUS=40", "$PAY-TYPE=32", "$SPAR_KEY=1"})
    store_header_line(program.session, line, 1);
  dialog(kDuct, mbd_id::calculate);
  save_as("duct.par");
  run();
  const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
  ASSERT_FALSE(pay.vars.empty());
  for (const auto& [key, value] : pay.vars) {
    const bool own = key.starts_with("$MBD_") || key == "$PAY-VERSION=" || key == "$TOT-FIB-LEN=" ||
                     key.starts_with("$MASS");
    EXPECT_TRUE(own) << key << value;
  }
  EXPECT_EQ(pay.vars.at("$MBD_WIND_ANG="), "45");
}

// Faults in the values: some are put right with a note, some end the run,
// some bring the dialog back.
TEST_F(MbdWindingTest, ValueFaults) {
  struct Case {
    const char* key;
    const char* value;
    const char* line;
    bool payout;  // the run still writes its payout
    bool dialog_again;
  };
  const Case cases[] = {
      {"$MBD_MANDREL_DIR", "2", "data error MBD_MANDREL_DIR=1 assumed", true, false},
      {"$MBD_RETURN_PATH", "7", "data error MBD_RETURN_PATH=0 assumed", true, false},
      {"$MBD_POS_END", "900", "Start/finish out of range in range 0.0 to", false, false},
      {"$MBD_POS_END", "30", "Wind length is less than turning length ", false, false},
      {"$MBD_FIBRE_LENGTH", "", "MBD_FIBRE_LENGTH must be set for MBD_CLEARANCE_TYP=0", false,
       true},
      {"$MBD_WIND_ANG", "x", "", false, true},
      {"$MBD_FIBRE_LENGTH", "inf", "MBD_FIBRE_LENGTH must be a finite length", false, true},
      {"$MBD_END2_DWELL", "-10", "MBD_END2_DWELL must be a number of 0 or more", false, true},
      {"$MBD_END1_DWELL", "-0.5", "MBD_END1_DWELL must be a number of 0 or more", false, true},
      {"$MBD_GMAN", "a_mandrel_name_of_more_than_30.mnd",
       "$MBD_GMAN is longer than its field of 30 characters", false, true},
      {"$MBD_CLEARANCE_TYP", "3", "MBD_YAW_CROSS_OFST must be set for MBD_CLEARANCE_TYP=3", false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    std::filesystem::remove(program.folder / "duct.pay");
    program.clear_output();
    auto values = kDuct;
    values[c.key] = c.value;
    dialog(values, mbd_id::calculate);
    save_as("duct.par");
    if (c.dialog_again)
      program.host.dialog_host.queue(
          [](platform::Dialog& d) { d.user_click(platform::id_cancel); });
    run();
    if (*c.line != 0) {
      bool found = false;
      for (const std::string& line : program.lines()) found = found || line.starts_with(c.line);
      EXPECT_TRUE(found);
    }
    EXPECT_EQ(std::filesystem::exists(program.folder / "duct.pay"), c.payout);
    if (c.dialog_again) {
      ASSERT_FALSE(program.host.dialog_host.boxes.empty());
      EXPECT_EQ(program.host.dialog_host.boxes.back().text,
                "Read Wyndra Text Window for errors and warnings");
    }
  }
}

// A band pattern lays its circuits there and back, here on a tube of radius
// 50 with the eye on a sphere about the origin.
TEST_F(MbdWindingTest, BandPatternCircuitsWithASphericalEye) {
  ScratchFolder::write(program.folder / "spine.mnd",
                       "SPINE_MND\n 50.0\n 2\n 0.0 0.0 0 0.0\n 400.0 0.0 0 0.0\n 2\n"
                       " -50.0 90.0 0 0.0\n 450.0 90.0 0 0.0\n");
  auto values = kDuct;
  values["$MBD_BPAT_CALC"] = "1";
  values["$MBD_CLEARANCE_TYP"] = "4";
  values["$MBD_POS_END"] = "380";
  values["$MBD_YAW_RADIUS"] = "600";
  dialog(values, mbd_id::calculate);
  save_as("duct.par");
  program.host.dialog_host.queue([](platform::Dialog& d) {  // the first pattern
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  run();
  // 2 pi 50 cos 45 / 10 = 22.2: 22 circuits, each with a dwell at each end.
  const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
  EXPECT_EQ(std::count(pay.annotations.begin(), pay.annotations.end(),
                       "ANR08 ; previous point was hoop point"),
            2 * 22);
  for (const auto& e : pay.eye)
    EXPECT_NEAR(std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z), 600, 1e-2);
  EXPECT_EQ(pay.vars.count("$MBD_FIBRE_LENGTH="), 0u);
  EXPECT_EQ(pay.vars.count("$BAND-PAT-NO="), 1u);
  EXPECT_NEAR(pay.fibre.front().x, pay.fibre.back().x, 1e-3);
}

// The fibre's rotation about the tube at each record, summed so that it
// runs on past a turn.
std::vector<double> summed_angles(const PayoutFile& pay) {
  std::vector<double> angles;
  for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
    if (i == 0) {
      angles.push_back(pay.phi(0) * 180 / M_PI);
      continue;
    }
    const double step = std::remainder(pay.phi(i) - pay.phi(i - 1), 2 * M_PI);
    angles.push_back(angles.back() + step * 180 / M_PI);
  }
  return angles;
}

// Dwells of different length at the two ends: the circuits of a band
// pattern still start at distinct angles evenly spaced round the tube, and
// all of them together turn the mandrel a whole number of turns.
TEST_F(MbdWindingTest, UnequalDwellsKeepThePatternClosed) {
  ScratchFolder::write(program.folder / "spine.mnd",
                       "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 2\n"
                       " -50.0 60.0 0 0.0\n 250.0 60.0 0 0.0\n");
  const struct {
    const char* d1;
    const char* d2;
  } cases[] = {{"30", "40"}, {"0", "90"}, {"40", "30"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.d1) + "/" + c.d2);
    std::filesystem::remove(program.folder / "duct.pay");
    auto values = kDuct;
    values["$MBD_BPAT_CALC"] = "1";
    values["$MBD_END1_DWELL"] = c.d1;
    values["$MBD_END2_DWELL"] = c.d2;
    dialog(values, mbd_id::calculate);
    save_as("duct.par");
    program.host.dialog_host.queue([](platform::Dialog& d) {  // the first pattern
      d.user_select(1046, 0);
      d.user_click(platform::id_ok);
    });
    run();
    const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
    ASSERT_FALSE(pay.fibre.empty());
    const std::vector<double> angles = summed_angles(pay);
    // 2 pi 20 cos 45 / 10 = 8.9: nine circuits. Each starts where the
    // winding stands at the start station before the next helix leaves it:
    // the last record of every stay at X 20.
    std::vector<double> starts;
    for (std::size_t i = 0; i + 1 < pay.fibre.size(); ++i)
      if (std::fabs(pay.fibre[i].x - 20) < 1e-3 && pay.fibre[i + 1].x > 20 + 1e-3)
        starts.push_back(angles[i]);
    ASSERT_EQ(starts.size(), 9u);
    std::vector<double> around;
    for (double a : starts) around.push_back(std::fmod(std::fmod(a - starts[0], 360) + 360, 360));
    std::sort(around.begin(), around.end());
    for (std::size_t k = 0; k < around.size(); ++k)
      EXPECT_NEAR(around[k], 40.0 * static_cast<double>(k), 0.05) << k;
    // Nine circuits turn the mandrel whole turns: the winding ends at the
    // start's angle.
    const double total = angles.back() - angles.front();
    EXPECT_NEAR(std::remainder(total, 360.0), 0, 0.05) << total;
  }
}

// The rotation the header states for its one pass, read from its third line.
double header_rotation(const std::filesystem::path& pay) {
  std::ifstream in(pay);
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  return testing::read_double(line.substr(40));
}

// A duct that repeats, by its return pass or by a band pattern, with dwells
// of every kind: the file is one pass, and its records turn the mandrel by
// the rotation the header states, each circuit by an equal share of it (a
// return pass a whole number of turns), and the circuits of a pattern
// together a whole number of turns. A circuit
// is measured from where its helix leaves the start (the last record of
// the stay at X 20) to where the next one's does, which takes in the next
// circuit's start dwell in place of its own; the first circuit's dwell
// before that record and the last one's way after it make one circuit more.
// One way, the header states the way out with its two dwells, as wound.
TEST_F(MbdWindingTest, RepeatedCircuitsTurnWhatTheHeaderStates) {
  ScratchFolder::write(program.folder / "spine.mnd",
                       "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 2\n"
                       " -50.0 60.0 0 0.0\n 250.0 60.0 0 0.0\n");
  const struct {
    const char* d1;
    const char* d2;
  } dwells[] = {{"30", "40"}, {"90", "0"}, {"0", "0"}};
  for (const char* kind : {"one way", "return pass", "pattern"}) {
    const bool pattern = std::string_view(kind) == "pattern";
    const bool one_way = std::string_view(kind) == "one way";
    for (const auto& c : dwells) {
      SCOPED_TRACE(std::string(kind) + " " + c.d1 + "/" + c.d2);
      std::filesystem::remove(program.folder / "duct.pay");
      program.clear_output();
      auto values = kDuct;
      values["$MBD_BPAT_CALC"] = pattern ? "1" : "0";
      values["$MBD_RETURN_PATH"] = one_way ? "0" : "1";
      values["$MBD_END1_DWELL"] = c.d1;
      values["$MBD_END2_DWELL"] = c.d2;
      dialog(values, mbd_id::calculate);
      save_as("duct.par");
      if (pattern)
        program.host.dialog_host.queue([](platform::Dialog& d) {  // the first pattern
          d.user_select(1046, 0);
          d.user_click(platform::id_ok);
        });
      run();
      const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
      ASSERT_FALSE(pay.fibre.empty());
      const std::vector<double> angles = summed_angles(pay);
      const double wound = std::fabs(angles.back() - angles.front());
      const auto circuits =
          static_cast<double>(std::count(pay.annotations.begin(), pay.annotations.end(),
                                         "ANR08 ; previous point was hoop point")) /
          2;
      ASSERT_GE(circuits, 1);
      EXPECT_EQ(pay.passes, 1);
      const double stated_pass = std::fabs(header_rotation(program.folder / "duct.pay"));
      EXPECT_NEAR(wound, stated_pass, 0.05);
      const double stated = stated_pass / circuits;
      if (one_way) {
        EXPECT_EQ(circuits, 1);
        continue;
      }
      EXPECT_NEAR(std::remainder(wound, 360.0), 0, 0.05) << wound;
      std::vector<std::size_t> starts;
      for (std::size_t i = 0; i + 1 < pay.fibre.size(); ++i)
        if (std::fabs(pay.fibre[i].x - 20) < 1e-3 && pay.fibre[i + 1].x > 20 + 1e-3)
          starts.push_back(i);
      ASSERT_EQ(static_cast<double>(starts.size()), circuits);
      for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        EXPECT_NEAR(std::fabs(angles[starts[k + 1]] - angles[starts[k]]), stated, 0.05)
            << "circuit " << k + 1;
      EXPECT_NEAR(std::fabs(angles[starts.front()] - angles.front()) +
                      std::fabs(angles.back() - angles[starts.back()]),
                  stated, 0.05)
          << "the last circuit";
      if (!pattern) {
        EXPECT_EQ(circuits, 1);
        EXPECT_NEAR(std::remainder(stated, 360.0), 0, 0.01);
        EXPECT_TRUE(program.wrote("NOTE! rotation added at end to make the path repeatable"));
      }
    }
  }
}

// Read Param's takes both layouts: keys, or values in the older order.
TEST_F(MbdWindingTest, ParameterFilesOfBothLayoutsFillTheDialog) {
  struct Case {
    const char* what;
    const char* file;
    std::map<int, std::string> shown;  // row -> value
  };
  const Case cases[] = {
      {"keys",
       "MBDUCT \n$MBD_GMAN=a.mnd\n$MBD_WIND_ANG=30\n$MBD_YAW_RADIUS=12345678901234\n",
       {{1, "a.mnd"}, {2, "30"}, {3, ""}, {14, "12345678901234"}}},
      // A value longer than its field is refused, not cut: the dialog stays.
      {"too long",
       "MBDUCT \n$MBD_GMAN=a.mnd\n$MBD_WIND_ANG=30\n"
       "$MBD_YAW_RADIUS=1234567890123456789012345678901\n",
       {{1, ""}, {2, ""}, {14, ""}}},
      {"older",
       "MBDUCT \n  b.mnd\n 40\n 0.3\n 8\n 5\n 0\n 10\n 90\n 1\n 2\n 25\n 1\n -1\n",
       {{1, "b.mnd"},
        {2, "40"},
        {3, "0.3"},
        {12, "-1"},
        {13, "0"},
        {14, ""},
        {16, "25"},
        {17, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program.clear_output();
    ScratchFolder::write(program.folder / "in.par", c.file);
    std::map<int, std::string> shown;
    program.host.dialog_host.queue([&](platform::Dialog& d) {
      d.user_click(mbd_id::read_params);
      for (const auto& [row, value] : c.shown) shown[row] = d.text(mbd_value_edit(row));
      d.user_click(platform::id_cancel);
    });
    save_as("in.par");
    run();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(program.wrote("$MBD_YAW_RADIUS is longer than its field of 30 characters"),
              std::string_view(c.what) == "too long");
    // The file read names the design, and so its payout file.
    EXPECT_EQ(program.session.payout.build_up.work_file_name, "in.par");
  }
}

// Values as long as their fields, saved by Write Param's, are read back by
// Read Param's as they were typed.
TEST_F(MbdWindingTest, ParametersSavedAreReadBack) {
  const std::string name(26, 'n');
  auto values = kDuct;
  values["$MBD_GMAN"] = name + ".mnd";
  values["$MBD_YAW_RADIUS"] = "300." + std::string(26, '0');  // 30 characters
  values["$MBD_YAW_CROSS_OFST"] = "  12";                     // blanks before it are not kept
  std::map<std::string, std::string> shown;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    testing::type_duct_values(d, values);
    d.user_click(mbd_id::write_params);
    for (int row = 1; row <= kMbdRows; ++row) d.user_set_text(mbd_value_edit(row), "");
    d.user_click(mbd_id::read_params);
    for (int row = 1; row <= kMbdRows; ++row)
      shown[std::string(kMbdParameters[row - 1].key)] = d.text(mbd_value_edit(row));
    d.user_click(platform::id_cancel);
  });
  save_as("saved.par");
  save_as("saved.par");
  run();
  ASSERT_EQ(values["$MBD_GMAN"].size(), 30u);
  ASSERT_EQ(values["$MBD_YAW_RADIUS"].size(), 30u);
  const auto saved = text_lines(read("saved.par"));
  EXPECT_NE(std::find(saved.begin(), saved.end(), "$MBD_GMAN=" + values["$MBD_GMAN"]), saved.end());
  values["$MBD_YAW_CROSS_OFST"] = "12";
  EXPECT_EQ(shown, values);
  for (const std::string& line : program.lines())
    EXPECT_EQ(line.find("longer than its field"), std::string::npos) << line;
}

// The text window names last the parameter file that is there: typed as
// DUCT.PAR, the save replaces the duct.par that was there before.
TEST_F(MbdWindingTest, TheTextWindowNamesTheParameterFileSaved) {
  ScratchFolder::write(program.folder / "duct.par", "MBDUCT \n");
  program.host.dialog_host.queue([](platform::Dialog& d) {
    testing::type_duct_values(d, kDuct);
    d.user_click(mbd_id::write_params);
    d.user_click(platform::id_cancel);
  });
  save_as("DUCT.PAR");
  run();
  EXPECT_FALSE(std::filesystem::exists(program.folder / "DUCT.PAR"));
  const auto saved = text_lines(read("duct.par"));
  EXPECT_NE(std::find(saved.begin(), saved.end(), "$MBD_WIND_ANG=45"), saved.end());
  std::string named;
  for (const std::string& line : program.lines())
    if (line.find(".par") != std::string::npos || line.find(".PAR") != std::string::npos)
      named = line;
  EXPECT_TRUE(named.ends_with(" duct.par")) << named;
}

// A winding of more points than a payout holds is refused with the count it
// would lay, and leaves no payout; one circuit fewer winds, under the limit.
// Circuits: 2 pi 20 cos 45 / band width, the same points each.
TEST_F(MbdWindingTest, AWindingOverThePayoutLimitWritesNoPayout) {
  ScratchFolder::write(program.folder / "spine.mnd",
                       "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 2\n"
                       " -50.0 60.0 0 0.0\n 250.0 60.0 0 0.0\n");
  const auto wind = [&](const char* width) {
    auto values = kDuct;
    values["$MBD_BPAT_CALC"] = "1";
    values["$MBD_BANDWIDTH"] = width;
    dialog(values, mbd_id::calculate);
    save_as("duct.par");
    program.host.dialog_host.queue([](platform::Dialog& d) {  // the first pattern
      d.user_select(1046, 0);
      d.user_click(platform::id_ok);
    });
    run();
  };
  const auto circuits = [](double width) {
    return std::lround(2 * M_PI * 20 * std::cos(M_PI / 4) / width);
  };
  wind("0.1127");
  const auto lines = program.lines();
  const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("Too many payout points for the duct winding: ");
  });
  ASSERT_NE(line, lines.end());
  const long long refused = std::stoll(line->substr(line->find(": ") + 2));
  EXPECT_GT(refused, 99999);
  EXPECT_TRUE(line->ends_with(" (at most 99999)"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "duct.pay"));

  wind("0.1129");
  const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
  const long long laid = static_cast<long long>(pay.fibre.size());
  EXPECT_LE(laid, 99999);
  ASSERT_EQ(circuits(0.1127), circuits(0.1129) + 1);
  ASSERT_EQ((laid - 1) % circuits(0.1129), 0);
  EXPECT_EQ(refused - 1, (laid - 1) / circuits(0.1129) * circuits(0.1127));
}

// A duct on a straight spine whose eye lies on the clearance envelope, the
// envelope drawn in from 60 to 40 (or out from 40 to 60) between two X, so
// that the eyes of each pass cross its kinks; winding both ways along and
// either way round, and at 45 degrees over a 45 degree chamfer, where the
// fibre runs nearly at the chamfer's slope: each eye on its fibre's line
// ahead of the fibre point, never inside the envelope, no envelope missed,
// and never going back round the axis while the fibre goes on (the machine
// would turn the mandrel back under it).
TEST_F(MbdWindingTest, AnEnvelopeEyeGoesOnRoundTheAxisWithTheFibre) {
  struct Case {
    const char* name;
    double from, to;  // the envelope's radius up to X start and from X end
    double start = 80, end = 120;
    const char* direction;
  };
  const Case cases[] = {
      {"drawn in", 60, 40, 80, 120, "1"},
      {"drawn in, turning the other way", 60, 40, 80, 120, "-1"},
      {"drawn out", 40, 60, 80, 120, "1"},
      {"45 degree chamfer", 60, 40, 90, 110, "1"},
      {"45 degree chamfer, turning the other way", 60, 40, 90, 110, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(program.folder / "duct.pay");
    program.clear_output();
    ScratchFolder::write(program.folder / "spine.mnd",
                         "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 4\n -50.0 " +
                             testing::fixed(c.from, 1) + " 0 0.0\n " + testing::fixed(c.start, 1) +
                             " " + testing::fixed(c.from, 1) + " 0 0.0\n " +
                             testing::fixed(c.end, 1) + " " + testing::fixed(c.to, 1) +
                             " 0 0.0\n 250.0 " + testing::fixed(c.to, 1) + " 0 0.0\n");
    auto values = kDuct;
    values["$MBD_CLEARANCE_TYP"] = "2";
    values["$MBD_RETURN_PATH"] = "1";
    values["$MBD_MANDREL_DIR"] = c.direction;
    dialog(values, mbd_id::calculate);
    save_as("duct.par");
    run();
    for (const auto& box : program.host.dialog_host.boxes)
      EXPECT_EQ(box.text.find("Envelope error"), std::string::npos) << box.text;
    const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
    ASSERT_GT(pay.fibre.size(), 10u);
    const auto envelope = [&](double x) {
      if (x < -50 || x > 250) return 0.0;
      if (x <= c.start) return c.from;
      if (x >= c.end) return c.to;
      return c.from + (x - c.start) / (c.end - c.start) * (c.to - c.from);
    };
    testing::expect_eyes_on_their_lines_outside(pay, envelope);
  }
}

// An envelope of radius 60 that ends at X 100, short of the duct's finish:
// the fibres that leave the tube beyond it miss the envelope and their eyes
// fall back along the fibre by the envelope's widest radius, never onto the
// fibre point; the header's clearance is the envelope's over the tube.
TEST_F(MbdWindingTest, AFibreMissingTheEnvelopeFallsBackByItsWidestRadius) {
  ScratchFolder::write(program.folder / "spine.mnd",
                       "SPINE_MND\n 20.0\n 2\n 0.0 0.0 0 0.0\n 200.0 0.0 0 0.0\n 3\n"
                       " -50.0 50.0 0 0.0\n 0.0 60.0 0 0.0\n 100.0 60.0 0 0.0\n");
  auto values = kDuct;
  values["$MBD_CLEARANCE_TYP"] = "2";
  dialog(values, mbd_id::calculate);
  save_as("duct.par");
  run();
  const std::string text = read("duct.pay");
  const auto lines = text_lines(text);
  ASSERT_GT(lines.size(), 3u);
  // The parameter record: passes, nodes, then the clearance.
  const std::string& parameters = lines[2];
  std::size_t used = 0;
  testing::read_double(parameters, &used);
  std::size_t at = used;
  testing::read_double(parameters.substr(at), &used);
  at += used;
  EXPECT_NEAR(testing::read_double(parameters.substr(at)), 60 - 20, 1e-3);

  const PayoutFile pay = PayoutFile::read(program.folder / "duct.pay");
  ASSERT_GT(pay.fibre.size(), 10u);
  int fell_back = 0;
  for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
    const auto& e = pay.eye[i];
    const double slack =
        testing::written_point_slack(e) + testing::written_point_slack(pay.fibre[i]);
    EXPECT_LE(testing::eye_off_fibre_line(pay, i), slack) << "record " << i;
    if (std::fabs(std::hypot(e.y, e.z) - 60) <= slack && e.x <= 100 + slack) continue;
    ++fell_back;
    EXPECT_NEAR(pay.free_length[i], 60, 1e-3) << "record " << i;
    EXPECT_NEAR(testing::eye_along_fibre_line(pay, i), 60, slack) << "record " << i;
  }
  EXPECT_GT(fell_back, 0) << "no fibre missed the envelope";
}

}  // namespace
}  // namespace wyndra
