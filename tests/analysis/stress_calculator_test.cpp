/*
 * Exercises the stress calculator through its dialog and the pole bending calculation by direct
 * call, then checks the files, log lines and message boxes they leave. In the dialog tests each
 * queued script serves one showing: it edits fields and presses a button, and unless that button
 * is cancel the dialog comes back for the next script. Analysis mode 1 gives the tube layout and
 * mode 2 the pole layout of the same dialog, so some controls change meaning. The pole tests read
 * the written table back as numbers and compare it with cantilever formulas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "../support/text_lines.h"
#include "analysis/stress/pole_analysis.h"
#include "analysis/stress/stress_dialog.h"
#include "analysis/stress/stress_reports.h"
#include "material_bench.h"

namespace wyndra {
namespace {

using testing::text_lines;

using platform::Dialog;
using testing::MaterialBench;
using testing::ScratchFolder;

// Edits of dialog 202.
constexpr int kModulusEx = 1057;
constexpr int kStrengthSs = 1046;
constexpr int kLoad1058 = 1058;  // tube: axial tension; pole: tip force
constexpr int kLoad1059 = 1059;  // tube: Y-shear; pole: tip moment
constexpr int kTorque = 1061;
constexpr int kPressure = 1064;
constexpr int kInsideDiameter = 1065;
// Tube: wall thickness; pole: inside diameter at the tip, while the thickness moves to
// kBaseThickness. A script must therefore suit the mode it runs in.
constexpr int kThicknessOrTip = 1067;
constexpr int kLength = 1068;
constexpr int kAngle = 1069;
constexpr int kBaseThickness = 1013;

// Two composites and a fibre; record 12 is the last unidirectional one.
std::string composite_database() {
  // The woven composite becomes record 11, after one fibre and nine resins. It is of another type,
  // so it must not turn up in the list of unidirectional ones.
  std::string csv = "Fibre,Glass,E-glass,2400,2.6,3450000000,72000000000,4.8,4000,17,4.5\n";
  for (int i = 2; i <= 10; ++i) csv += "Resin,Epoxy,Resin " + std::to_string(i) + ",-,1.15\n";
  csv +=
      "Compos,Other,Woven,38600000000,8270000000,0.26,4140000000,0.45,1800,1062000000,"
      "610000000,31000000,118000000,72000000\n";
  csv +=
      "Compos,UD_Mate,Glass epoxy UD,38600000000,8270000000,0.26,4140000000,0.45,1800,"
      "1062000000,610000000,31000000,118000000,72000000\n";
  return csv;
}

// Fixture for tests that go through the dialog. Scripts are added with then() and used up in that
// order.
class StressCalculator : public MaterialBench {
 protected:
  void SetUp() override {
    MaterialBench::SetUp();
    write_csv(composite_database());
  }
  // Dialog 202 runs the script; then the next showing is cancelled.
  void then(std::function<void(Dialog&)> script) {
    host.dialog_host.queue([script](Dialog& d) {
      EXPECT_EQ(d.number(), kStressDialog);
      script(d);
    });
  }
  // Queues the closing cancel itself, so call it after the then() scripts. A test whose last
  // script already cancels calls stress_analysis_main directly, which avoids a leftover script.
  void run(int mode) {
    host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_cancel); });
    session.analysis.analysis_mode = mode;
    stress_analysis_main(session);
  }
  std::string work(const std::string& name) const {
    return ScratchFolder::read(folder / "work" / name);
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(folder / "work" / name);
  }
};

TEST_F(StressCalculator, FirstShowingHoldsTheDefaultsAndTheLastUdComposite) {
  std::vector<std::string> items;
  std::map<int, std::string> texts;
  std::string title;
  then([&](Dialog& d) {
    items = d.at(kCompositeList).items;
    EXPECT_EQ(d.selection(kCompositeList), 0);
    title = d.title();
    for (int id : {kModulusEx, kStrengthSs, kLoad1058, kTorque, kInsideDiameter, kThicknessOrTip,
                   kLength, kAngle})
      texts[id] = d.text(id);
    EXPECT_FALSE(d.at(kBaseThickness).visible);
    EXPECT_TRUE(d.at(kOpenEndedBox).visible);
    d.user_click(platform::id_cancel);
  });
  session.analysis.analysis_mode = 1;
  stress_analysis_main(session);
  EXPECT_EQ(items, std::vector<std::string>{"[0012] Glass epoxy UD"});
  EXPECT_EQ(title, "Wyndra Tube Stress Analysis");
  EXPECT_EQ(texts[kModulusEx], "38600000000");
  EXPECT_EQ(texts[kStrengthSs], "72000000");
  EXPECT_EQ(texts[kLoad1058], "0");
  EXPECT_EQ(texts[kTorque], "0");
  EXPECT_EQ(texts[kInsideDiameter], "1.000");
  EXPECT_EQ(texts[kThicknessOrTip], "0.001");
  EXPECT_EQ(texts[kLength], "1.000");
  EXPECT_EQ(texts[kAngle], "55");
  EXPECT_TRUE(wrote("UD Composite: Glass epoxy UD"));
  EXPECT_FALSE(exists("stress_err_log.txt"));
}

// Whatever the hidden fields held, the pole keeps only its three loads.
TEST_F(StressCalculator, PoleLayoutKeepsItsThreeLoads) {
  then([](Dialog& d) {
    EXPECT_EQ(d.title(), "Wyndra Pole Design Calculations");
    EXPECT_FALSE(d.at(kTorque).visible);
    EXPECT_FALSE(d.at(kOpenEndedBox).visible);
    EXPECT_FALSE(d.at(kStressSummary).visible);
    EXPECT_EQ(d.at(kPipeStresses).caption, "Pole Calculations");
    // This edit goes to a hidden field on purpose: its 99 must not reach load_text, where slots 0,
    // 1, 4 and 6 are expected as 0.0.
    d.user_set_text(kTorque, "99");
    d.user_set_text(kLoad1058, "100");
    d.user_set_text(kLoad1059, "20");
    d.user_set_text(kThicknessOrTip, "0.8");
    d.user_set_text(kBaseThickness, "0.01");
    d.user_click(platform::id_cancel);
  });
  session.analysis.analysis_mode = 2;
  stress_analysis_main(session);
  const StressForm& form = session.analysis.stress.form;
  for (int k : {0, 1, 4, 6}) EXPECT_EQ(form.load_text[std::size_t(k)], "0.0                 ");
  EXPECT_EQ(form.load_text[5], "100                 ");
  EXPECT_EQ(form.load_text[2], "20                  ");
  EXPECT_EQ(form.tip_diameter_text, "0.8                 ");
  EXPECT_EQ(form.thickness_text, "0.01                ");
}

TEST_F(StressCalculator, SavedInputFileOpensToTheSameValues) {
  // File names wait in their own queue, apart from the dialog scripts: the first is used by the
  // save, the second by the open.
  host.files.queue((folder / "work" / "tube.txt").string());
  then([](Dialog& d) {
    d.user_set_text(kModulusEx, "4.5E10");
    d.user_set_text(kTorque, "12.5");
    d.user_set_text(kInsideDiameter, "0.2");
    d.user_set_text(kThicknessOrTip, "0.004");
    d.user_check(kOpenEndedBox, true);
    d.user_click(kStressSave);
  });
  std::map<int, std::string> reopened;
  std::vector<std::string> items;
  then([&](Dialog& d) {
    // Change the fields, then take the saved file back.
    d.user_set_text(kTorque, "0");
    d.user_set_text(kModulusEx, "1");
    d.user_click(kStressOpen);
  });
  host.files.queue((folder / "work" / "tube.txt").string());
  then([&](Dialog& d) {
    items = d.at(kCompositeList).items;
    for (int id : {kModulusEx, kTorque, kInsideDiameter, kThicknessOrTip})
      reopened[id] = d.text(id);
    EXPECT_TRUE(d.checked(kOpenEndedBox));
    d.user_click(platform::id_cancel);
  });
  session.analysis.analysis_mode = 1;
  stress_analysis_main(session);
  const auto file = text_lines(work("tube.txt"));
  ASSERT_EQ(file.size(), 6u);
  EXPECT_EQ(file[0], " wyndra_stress_input");
  EXPECT_EQ(file[1], " Glass epoxy UD");
  // Numbers come back in the file's form, not as typed: 4.5E10 returns with a mantissa below 1 as
  // 0.450000E+11, and 12.5 with six decimals.
  EXPECT_EQ(reopened[kModulusEx], "0.450000E+11");
  EXPECT_EQ(reopened[kTorque], "12.500000");
  EXPECT_EQ(reopened[kInsideDiameter], "0.200000");
  EXPECT_EQ(reopened[kThicknessOrTip], "0.004000");
  // Opening adds the composite from the file as record 13 beside record 12, although both stand
  // for the same material.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], "[0013]  Glass epoxy UD");  // the name read back keeps its blank
}

// Each file of the bad-input folder gives message 259 and changes nothing;
// a value that reads but is not a finite number is named after it. A good
// file may run its groups over lines as free form reads them.
TEST_F(StressCalculator, OpeningAFileThatIsNotOneChangesNothing) {
  const std::map<std::string, std::string> named = {
      {"modulus_past_double_range.txt", "Error reading file > Modulus Ex"},
      {"thickness_infinite.txt", "Error reading file > Thickness (m)"},
      {"torque_not_a_number.txt", "Error reading file > Torque(Nm)"},
      {"interaction_term_infinite.txt", "Error reading file > Interaction term F12*"},
  };
  // Directory order is not specified, so the expected messages are built in the same loop that
  // queues the files; a fixed list could fail.
  std::vector<std::string> expected;
  for (const auto& entry :
       std::filesystem::directory_iterator(testing::analysis_data("stress/bad"))) {
    host.files.queue(entry.path().string());
    then([](Dialog& d) {
      d.user_set_text(kTorque, "7");
      d.user_click(kStressOpen);
    });
    const auto it = named.find(entry.path().filename().string());
    expected.push_back(it == named.end() ? "Error reading file >" : it->second);
  }
  std::string pressure;
  host.files.queue(testing::analysis_data("stress/runs_on_over_lines.txt"));
  then([](Dialog& d) { d.user_click(kStressOpen); });
  then([&](Dialog& d) {
    pressure = d.text(kPressure);
    d.user_click(platform::id_cancel);
  });
  session.analysis.analysis_mode = 1;
  stress_analysis_main(session);
  std::vector<std::string> boxes;
  for (const auto& box : host.dialog_host.boxes) boxes.push_back(box.text);
  EXPECT_EQ(boxes, expected);
  EXPECT_EQ(pressure, "4.000000");
  EXPECT_EQ(session.analysis.stress.form.open_ended, 1);
}

// A thick wall is reported in the error log and on the text window, and the
// report is still written.
TEST_F(StressCalculator, ThickWallIsLoggedAndTheReportStillWritten) {
  then([](Dialog& d) {
    // Only the diameter changes. With the default thickness of 0.001 the wall is 1/30 of 0.03,
    // against 1/1000 at the default diameter.
    d.user_set_text(kInsideDiameter, "0.03");
    d.user_click(kPipeStresses);
  });
  run(1);
  EXPECT_EQ(work("stress_err_log.txt"),
            " Data Errors in Stress Calculation input data\n"
            "Thickness too large----Thin shell assumption is poor \n");
  EXPECT_TRUE(wrote("Thickness too large----Thin shell assumption is poor"));
  EXPECT_TRUE(exists("stress_output.txt"));
}

// A field that does not read is logged, and nothing is calculated with a 0
// in its place: the dialog comes back.
TEST_F(StressCalculator, UnreadableFieldIsLoggedAndNothingCalculated) {
  then([](Dialog& d) {
    d.user_set_text(kTorque, "abc");
    d.user_click(kPipeStresses);
  });
  run(1);
  // The field name takes 30 characters in the log: the 11 of " Torque(Nm)", with its leading
  // blank, and 19 blanks.
  EXPECT_EQ(work("stress_err_log.txt"),
            " Data Errors in Stress Calculation input data\n"
            "Invalid Real Number---- Torque(Nm)" +
                std::string(19, ' ') + "\n");
  EXPECT_FALSE(exists("stress_output.txt"));
  EXPECT_EQ(host.dialog_host.shown, (std::vector<int>{kStressDialog, kStressDialog}));
}

// A thickness that is not a finite number above 0, and any field that
// reads past the finite numbers, stop the calculation with the field's
// message: no report is written and the dialog comes back.
TEST_F(StressCalculator, NonFiniteAndNonPositiveFieldsStopTheCalculation) {
  // Expected lines end in a 30-character field name, left blank for the thickness message that
  // names none. 1.35E+400 lies past the largest double, about 1.8E+308, and is reported like text
  // that does not read.
  const struct {
    int field;
    const char* text;
    std::string logged;
  } cases[] = {
      {kThicknessOrTip, "-0.002", "Thickness zero or negative----" + std::string(30, ' ')},
      {kThicknessOrTip, "0", "Thickness zero or negative----" + std::string(30, ' ')},
      {kThicknessOrTip, "nan", "Invalid Real Number----Thickness (m)" + std::string(17, ' ')},
      {kTorque, "1.35E+400", "Invalid Real Number---- Torque(Nm)" + std::string(19, ' ')},
      {kTorque, "inf", "Invalid Real Number---- Torque(Nm)" + std::string(19, ' ')},
      {kModulusEx, "-inf", "Invalid Real Number ----Modulus Ex" + std::string(20, ' ')},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder / "work" / "stress_output.txt");
    // Nothing here puts a refused value back, so the cases depend on the next call starting
    // without it. The log must likewise hold just the latest call's line.
    then([&](Dialog& d) {
      d.user_set_text(c.field, c.text);
      d.user_click(kPipeStresses);
    });
    run(1);
    EXPECT_EQ(work("stress_err_log.txt"),
              " Data Errors in Stress Calculation input data\n" + c.logged + "\n")
        << c.text;
    EXPECT_FALSE(exists("stress_output.txt")) << c.text;
  }
}

// A length, modulus, density or strength of 0 or below, and a wall too
// thin to register against its diameter, would put Inf or NaN into the
// report: each is refused naming its field and nothing is written.
TEST_F(StressCalculator, FieldsThatWouldDivideByZeroAreRefusedByName) {
  constexpr int kModulusEy = 1001;
  constexpr int kPoisson = 1002;
  constexpr int kShearModulus = 1015;
  constexpr int kDensity = 1017;
  constexpr int kStrengthTx = 1044;
  constexpr int kStrengthCy = 1009;
  // Pads the name to 30: "Length (m)" has 10 characters and gets 20 blanks. A name longer than 30
  // would make the unsigned difference wrap round to a huge count.
  const auto zero_or_negative = [](const std::string& field) {
    return "Value zero or negative----" + field + std::string(30 - field.size(), ' ');
  };
  // The mode is stored with each case because the same control is checked under another name in
  // the other layout: kThicknessOrTip is the tip's inner diameter in mode 2. A Poisson ratio of 3
  // is too large for the record's moduli: 3 x 3 x 8.27 / 38.6 is about 1.93, and the product of
  // the two Poisson ratios has to stay below 1.
  const struct {
    int mode;
    int field;
    const char* text;
    std::string logged;
  } cases[] = {
      {1, kLength, "0", zero_or_negative("Length (m)")},
      {1, kLength, "-2", zero_or_negative("Length (m)")},
      {2, kLength, "0", zero_or_negative("Length (m)")},
      {1, kDensity, "0", zero_or_negative("Density Value 2")},
      {1, kModulusEx, "0", zero_or_negative("Modulus Ex")},
      {1, kModulusEy, "-1E9", zero_or_negative("Modulus Ey")},
      {1, kShearModulus, "0", zero_or_negative("Shear Modulus G")},
      {1, kStrengthTx, "0", zero_or_negative("Stength Value 1")},
      {1, kStrengthCy, "0", zero_or_negative("Stength Value 4")},
      {1, kStrengthSs, "-5", zero_or_negative("Stength Value 5")},
      {2, kStrengthTx, "0", zero_or_negative("Stength Value 1")},
      {1, kPoisson, "3", "Poisson ratio too large----Poisons V12" + std::string(19, ' ')},
      {1, kInsideDiameter, "-1", "Value negative----Inside Diameter(m)" + std::string(12, ' ')},
      {2, kThicknessOrTip, "-0.5", "Value negative----Inner diam. Tip (m)" + std::string(11, ' ')},
      // 1 + 2e-20 is 1: the wall has no section.
      {1, kThicknessOrTip, "1E-20", "Thickness zero or negative----" + std::string(30, ' ')},
      {2, kBaseThickness, "1E-20", "Thickness zero or negative----" + std::string(30, ' ')},
  };
  for (const auto& c : cases) {
    then([&](Dialog& d) {
      d.user_set_text(c.field, c.text);
      d.user_click(kPipeStresses);
    });
    run(c.mode);
    EXPECT_EQ(work("stress_err_log.txt"),
              " Data Errors in Stress Calculation input data\n" + c.logged + "\n")
        << c.field << " " << c.text;
    EXPECT_FALSE(exists("stress_output.txt")) << c.field << " " << c.text;
    EXPECT_FALSE(exists("wyndra_pole_data.csv")) << c.field << " " << c.text;
  }
  // With no field refused the summary of the same session is written.
  then([](Dialog& d) { d.user_click(kStressSummary); });
  run(1);
  EXPECT_TRUE(exists("fos_angle_data.csv"));
}

// With no load every strain is 0 and the strength ratios have nothing to
// scale: they print as the no-failure value, never as NaN.
TEST_F(StressCalculator, UnloadedTubeReportsNoFailureRatherThanNaN) {
  then([](Dialog& d) { d.user_click(kPipeStresses); });
  then([](Dialog& d) { d.user_click(kStressSummary); });
  run(1);
  for (const std::string name : {"stress_output.txt", "fos_angle_data.csv"}) {
    std::string text = work(name);
    // Lower case lets one search catch NaN, nan and INF. The cast to unsigned char is needed
    // because tolower is undefined for negative char values.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(text.find("nan"), std::string::npos) << name;
    EXPECT_EQ(text.find("inf"), std::string::npos) << name;
  }
  // Columns 7 to 14 of a summary line: R and R' of the four layer rows, in
  // four significant digits.
  const auto summary = text_lines(work("fos_angle_data.csv"));
  ASSERT_EQ(summary.size(), 18u);
  // Each column is 12 characters and a comma, so column k starts at 13 * k. Rounding to the
  // printed digits turns 99999.99 into 100000, which the tolerance of 0.5 allows for.
  for (std::size_t k = 6; k < 14; ++k)
    EXPECT_NEAR(testing::read_double(summary[1].substr(13 * k, 12)), 99999.99, 0.5) << k;
}

// At angle 0 the fibre runs along the tube axis, so the moduli of the record come back unchanged.
// The fourth value compared is the minor Poisson ratio, 0.26 x 8.27 / 38.6 = 0.055705. One heading
// and 19 angles make steps of 5 degrees.
TEST_F(StressCalculator, ModulusTableRunsFromAxialToHoop) {
  then([](Dialog& d) { d.user_click(kModulusTable); });
  run(1);
  const auto table = text_lines(work("modulus_angle_data.txt"));
  ASSERT_EQ(table.size(), 20u);
  EXPECT_EQ(table[0].size(), 191u);
  EXPECT_EQ(table[0].substr(0, 11), "     ANGLE,");
  // theta 0: Ex = E1, Ey = E2, nu12, G12.
  EXPECT_EQ(table[1].substr(0, 14), "       0.0000,");
  // After theta and A11 (13 columns), each value takes 14: Ex is the eighth.
  EXPECT_EQ(table[1].substr(14 + 13 + 7 * 14, 56),
            "   3.8600E+10,   8.2700E+09,   2.6000E-01,   5.5705E-02,");
  EXPECT_EQ(table[19].substr(0, 14), "      90.0000,");
  EXPECT_EQ(host.process_host.started.back().back(), "modulus_angle_data.txt");
}

// Exponents are kept to multiples of three. The outside diameter is the inside one plus two walls:
// 0.1 + 2 x 0.002 = 0.104, printed as 104.000E-03, and the pressure of 1E5 appears as 100.000E+03.
TEST_F(StressCalculator, ReportAndSummaryOfALoadedTube) {
  then([](Dialog& d) {
    d.user_set_text(kLoad1058, "1000");
    d.user_set_text(kTorque, "50");
    d.user_set_text(kPressure, "1E5");
    d.user_set_text(kInsideDiameter, "0.1");
    d.user_set_text(kThicknessOrTip, "0.002");
    d.user_click(kPipeStresses);
  });
  then([](Dialog& d) { d.user_click(kStressSummary); });
  run(1);
  const auto report = text_lines(work("stress_output.txt"));
  EXPECT_EQ(report.front(), std::string(100, '-'));
  EXPECT_EQ(report.back(), std::string(100, '-'));
  EXPECT_EQ(report[7], " Length of Tube     :    1.000E+00");
  EXPECT_EQ(report[8], " Outside diameter   :  104.000E-03");
  EXPECT_NE(std::find(report.begin(), report.end(), " Internal Pressure  :  100.000E+03"),
            report.end());
  const auto summary = text_lines(work("fos_angle_data.csv"));
  ASSERT_EQ(summary.size(), 18u);
  EXPECT_EQ(summary[1].substr(0, 13), "   5.000E+00,");
  EXPECT_EQ(summary[17].substr(0, 13), "  85.000E+00,");
  for (std::size_t i = 1; i < summary.size(); ++i) EXPECT_EQ(summary[i].size(), 21u * 13 + 4);
}

TEST(LeastFactor, OnlyPositiveFactorsCountAndTheFirstWinsATie) {
  // Zeros are passed over, so an empty table gives the no-failure value 99999.99 with mode 0.
  double c[19] = {};
  EXPECT_EQ(least_factor(c).value, 99999.99);
  EXPECT_EQ(least_factor(c).mode, 0);
  c[0] = 200000;
  EXPECT_EQ(least_factor(c).mode, 0);
  c[6] = -3;  // an R' never wins
  c[4] = 2.5;
  // The mode is the index plus 1: the tie between slots 4 and 13 goes to the lower one and gives
  // 5, and slot 0 later gives 1.
  c[13] = 2.5;
  EXPECT_EQ(least_factor(c).value, 2.5);
  EXPECT_EQ(least_factor(c).mode, 5);
  c[0] = 1.5;
  EXPECT_EQ(least_factor(c).mode, 1);
}

// Fixture for pole_bend, which is called directly with no dialog queued. Both helpers read the
// file it writes, so call them afterwards.
class PoleBench : public MaterialBench {
 protected:
  // Turns the station lines into numbers, one inner vector per line: index 0 is the height, and 6
  // to 9 are deflection, slope, shear force and bending moment.
  std::vector<std::vector<double>> rows() const {
    std::vector<std::vector<double>> table;
    const auto lines = text_lines(ScratchFolder::read(folder / "work" / "wyndra_pole_data.csv"));
    // Skips the 11 lines before the table (date, nine values, column heading) and stops after
    // 1000, which leaves out the closing results. A shorter file gives fewer rows, not an error.
    for (std::size_t i = 11; i < 11 + 1000 && i < lines.size(); ++i) {
      std::vector<double> row;
      std::istringstream in(lines[i]);
      for (std::string field; std::getline(in, field, ',');)
        row.push_back(testing::read_double(field));
      table.push_back(row);
    }
    return table;
  }
  std::vector<std::string> file() const {
    return text_lines(ScratchFolder::read(folder / "work" / "wyndra_pole_data.csv"));
  }
};

TEST_F(PoleBench, StraightPoleUnderTipForceCarriesItAllTheWay) {
  int status = 1;
  pole_bend(session, 40e9, 1800, 0.2, 0.2, 10, 0.005, 100, 20, 0, status);
  EXPECT_EQ(status, 0);
  const auto lines = file();
  ASSERT_EQ(lines.size(), 1 + 9 + 1 + 1000 + 5u);
  EXPECT_EQ(lines[0], "Date/Time,14-DEC-26   09:30:00");
  EXPECT_EQ(lines[1], "Axial Modulus E1,  40.00000E+09");
  EXPECT_EQ(lines[10],
            "height,id,od,thickness,CS Area,CS Iyy,deflection,slope,shear force,bending moment");
  const auto table = rows();
  // The stations are 10 / 1000 = 0.01 apart from the base up, so the last row is at 9.99 and the
  // tip itself has no row.
  ASSERT_EQ(table.size(), 1000u);
  // With equal end diameters the section may not vary, the shear force equals the 100 applied at
  // the tip, and the moment starts from 100 x 10 + 20 = 1020 at the base.
  for (std::size_t k = 0; k < table.size(); ++k) {
    EXPECT_DOUBLE_EQ(table[k][1], table[0][1]);
    EXPECT_NEAR(table[k][2], table[0][2], 1e-9);
    EXPECT_NEAR(table[k][8], 100, 1e-9);  // shear force
    // The moment falls linearly from F H + Mt at the base.
    EXPECT_NEAR(table[k][9], 100 * (10 - table[k][0]) + 20, 1e-6);
  }
  EXPECT_NEAR(table.back()[0], 9.99, 1e-9);
  EXPECT_TRUE(wrote("pole_bend start"));
  EXPECT_TRUE(wrote("pole_bend finish"));
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0][0], "xdg-open");
}

// A straight tube under a tip force: the tip values are those of the
// cantilever at its full height, F H^3 / 3EI and F H^2 / 2EI.
TEST_F(PoleBench, TipValuesAreTakenAtTheFullHeight) {
  int status = 1;
  pole_bend(session, 20e9, 1800, 0.1, 0.1, 5, 0.005, 1000, 0, 0, status);
  const double pi = 3.14159265358979;
  // The outer diameter is 0.1 + 2 x 0.005 = 0.11, which gives an EI of about 45563 and so a tip
  // displacement near 0.914 and a slope near 0.274.
  const double ei = 20e9 * pi / 64 * (std::pow(0.11, 4) - std::pow(0.1, 4));
  std::map<std::string, double> results;
  for (const auto& line : file())
    if (const auto comma = line.find(','); comma != std::string::npos)
      if (line.rfind("Tip ", 0) == 0)
        results[line.substr(0, comma)] = testing::read_double(line.substr(comma + 1));
  // Stops when a name is absent, since operator[] below would quietly insert a 0 for it.
  ASSERT_EQ(results.size(), 2u);
  // Taking the displacement from the last row, at height 4.995, would fall about 0.15 % short,
  // well outside the 1e-4 allowed.
  EXPECT_NEAR(results["Tip displacement"] / (1000 * 125 / (3 * ei)), 1, 1e-4);
  EXPECT_NEAR(results["Tip slope"] / (1000 * 25 / (2 * ei)), 1, 1e-4);
  EXPECT_EQ(rows().size(), 1000u);
}

TEST_F(PoleBench, UnloadedPoleStaysStraight) {
  int status = 1;
  pole_bend(session, 40e9, 1800, 0.3, 0.1, 8, 0.004, 0, 0, 0, status);
  // Columns 6 to 9 depend on the load and are compared exactly: without force or moment there is
  // nothing to round, even though this pole is tapered.
  for (const auto& row : rows())
    for (std::size_t k = 6; k < 10; ++k) EXPECT_EQ(row[k], 0);
  const auto lines = file();
  EXPECT_EQ(lines.back(), "Defl/Length%,   0.00000E+00");
}

}  // namespace
}  // namespace wyndra
