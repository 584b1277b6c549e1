#include "designs/axisymmetric/reducer/reducer.h"
#include "base/written_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/folder_snapshot.h"
#include "../../support/numbers.h"
#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;
using testing::text_lines;
namespace id = reducer_id;

constexpr int kPipeReducerMenu = 315;

std::string fixture(const std::string& name) {
  return ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/reducer/" + name);
}

// The field texts of the reducer of the tests, in the order of the fields.
std::map<int, std::string> reducer_fields(std::map<int, std::string> changed = {}) {
  const char* texts[] = {"40", "50",  "100", "150", "300", "20", "10", "10",
                         "1",  "250", "30",  "40",  "0.3", "60", "5"};
  std::map<int, std::string> fields;
  for (std::size_t i = 0; i < kReducerFieldIds.size(); ++i) fields[kReducerFieldIds[i]] = texts[i];
  for (const auto& [box, text] : changed) fields[box] = text;
  return fields;
}

// The payout angle of a payout file's header, radians.
double header_angle(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  std::istringstream values(line);
  double passes = 0, nodes = 0, clearance = 0, band = 0, angle = 0;
  values >> passes >> nodes >> clearance >> band >> angle;
  return angle;
}

class ReducerMenuTest : public ::testing::Test {
 protected:
  ReducerMenuTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  // Runs the reducer from the Formwiz menu: the fields typed, Calculate,
  // the parameter file saved as name. A refused run must leave the sheet up,
  // which Exit then closes.
  enum class Sheet { closes, stays };
  void calculate(const std::map<int, std::string>& fields, const std::string& name,
                 Sheet after = Sheet::closes) {
    program.host.dialog_host.queue([fields, after](platform::Dialog& d) {
      for (const auto& [box, text] : fields) d.user_set_text(box, text);
      d.user_click(id::calculate);
      if (after == Sheet::closes) return;
      EXPECT_FALSE(d.ended());
      d.user_click(id::exit);
    });
    program.host.files.queue((program.folder / name).string());
    program.procedure.on_command(kPipeReducerMenu);
  }
  PayoutFile payout(const std::string& name) const {
    return PayoutFile::read(program.folder / name);
  }

  StartedProgram program;
};

TEST_F(ReducerMenuTest, AFullWindFromTheMenuToItsPayoutFile) {
  for (const int mr : {1, -1}) {
    program.clear_output();
    const std::string name = mr == 1 ? "red.par" : "redm.par";
    calculate(reducer_fields({{1164, std::to_string(mr)}}), name);
    const std::string stem = name.substr(0, name.find('.'));
    const std::string mandrel = stem + ".mnd";
    const std::string pay = stem + ".pay";

    EXPECT_EQ(program.session.program.payout_file_name, pay) << mr;
    EXPECT_TRUE(program.wrote("Full Wind LW>L2")) << mr;
    EXPECT_TRUE(program.wrote("Created Mandrel File>>> " + mandrel)) << mr;
    const auto saved = text_lines(ScratchFolder::read(program.folder / name));
    ASSERT_EQ(saved.size(), 17u);
    EXPECT_EQ(saved[0], "REDUCE2");
    EXPECT_EQ(saved[9], std::to_string(mr));
    EXPECT_EQ(saved[16], " 1");

    const PayoutFile file = payout(pay);
    EXPECT_EQ(file.type, 36);
    // NINT(2 pi 50 cos 30 / 10): the middle cylinder sets the circuits.
    EXPECT_EQ(file.passes, 27);
    EXPECT_EQ(file.stated_count, static_cast<long long>(file.fibre.size()));
    ASSERT_FALSE(file.fibre.empty());
    EXPECT_NEAR(file.fibre.front().x, -250, 1e-3);
    EXPECT_NEAR(file.fibre.back().x, -250, 1e-3);
    // The circuit turns the mandrel by the rotation the header states, in
    // the direction of MR.
    EXPECT_NEAR(file.summed_rotation(), mr * header_angle(program.folder / pay) * 180 / M_PI, 0.05)
        << mr;
    // Over the middle cylinder the fibre runs at A1 and, near its middle,
    // the eye lies on the envelope's cylinder of R2 + C1.
    const auto leads = file.leads(-50, 50);
    ASSERT_EQ(leads.size(), 2u);
    for (double lead : leads) EXPECT_NEAR(lead, 2 * M_PI * 50 / std::tan(30 * M_PI / 180), 0.5);
    // Every fibre point lies on the mandrel: R1 on the ends, R2 in the
    // middle, linear over the tapers.
    for (const auto& point : file.fibre) {
      const double a = std::fabs(point.x);
      const double r = a >= 150 ? 40 : a <= 100 ? 50 : 40 + (150 - a) / 5;
      EXPECT_NEAR(std::hypot(point.y, point.z), r, 0.1) << point.x;
    }
    for (std::size_t i = 0; i < file.fibre.size(); ++i) {
      if (std::fabs(file.fibre[i].x) > 20) continue;
      EXPECT_NEAR(std::hypot(file.eye[i].y, file.eye[i].z), 70, 1e-2) << i;
    }
  }
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
}

TEST_F(ReducerMenuTest, APartWindTurnsOnTheTapersWithoutDwells) {
  // From the hoop at 140 on the taper to 60 degrees at its wide end.
  calculate(reducer_fields({{1165, "140"}, {1166, "60"}}), "part.par");
  EXPECT_TRUE(program.wrote("Part Wind LW<L2"));
  const PayoutFile file = payout("part.pay");
  // NINT(2 pi 50 cos 60 / 10)
  EXPECT_EQ(file.passes, 16);
  EXPECT_NEAR(file.fibre.front().x, -140, 1e-3);
  double lowest = 0, highest = 0;
  for (const auto& p : file.fibre) {
    lowest = std::min(lowest, p.x);
    highest = std::max(highest, p.x);
  }
  EXPECT_NEAR(lowest, -140, 1e-3);
  EXPECT_NEAR(highest, 140, 1e-3);
  EXPECT_NEAR(file.summed_rotation(), header_angle(program.folder / "part.pay") * 180 / M_PI, 0.05);
}

TEST_F(ReducerMenuTest, OneCircuitNeedsNoBandPattern) {
  // A band as wide as the pipe: NINT(2 pi 50 cos 30 / 400) = 1.
  calculate(reducer_fields({{1179, "400"}}), "one.par");
  const PayoutFile file = payout("one.pay");
  EXPECT_EQ(file.passes, 1);
  EXPECT_EQ(file.vars.count("$BAND-PAT-NO="), 0u);
  // No dwells: the circuit turns by the rotation of its pieces alone.
  EXPECT_NEAR(file.summed_rotation(), header_angle(program.folder / "one.pay") * 180 / M_PI, 0.05);
}

TEST_F(ReducerMenuTest, AMandrelFileThatCannotBeWrittenWindsNothing) {
  // An earlier payout and no way to write the mandrel beside it: the path
  // would be wound on whatever mandrel file stood there.
  std::filesystem::create_directory(program.folder / "stale.mnd");
  ScratchFolder::write(program.folder / "stale.pay", "earlier\n");
  calculate(reducer_fields(), "stale.par", Sheet::stays);
  EXPECT_EQ(ScratchFolder::read(program.folder / "stale.pay"), "earlier\n");
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  EXPECT_EQ(program.host.dialog_host.boxes.back().text, "Error opening mandrel file stale.mnd");
}

TEST_F(ReducerMenuTest, OpenShowsTheFileAndTheGeodesicAngle) {
  ScratchFolder::write(program.folder / "red1.par", fixture("red1.par"));
  std::map<int, std::string> shown;
  program.host.files.queue((program.folder / "red1.par").string());
  program.host.dialog_host.queue([&shown](platform::Dialog& d) {
    EXPECT_EQ(d.text(1168), "0.1");
    EXPECT_EQ(d.text(1169), "60");
    EXPECT_EQ(d.text(1180), "0.0");
    EXPECT_EQ(d.selection(id::band_mode), 1);
    for (int hidden : {1329, 1130, 1131, 1216}) EXPECT_FALSE(d.at(hidden).visible);
    d.user_set_text(1180, "7");
    d.user_click(id::open);
    for (int box : kReducerFieldIds) shown[box] = d.text(box);
    shown[id::geodesic_a1] = d.text(id::geodesic_a1);
    d.user_click(id::exit);
  });
  program.procedure.on_command(kPipeReducerMenu);
  // An earlier file has no C3.
  EXPECT_EQ(shown[1180], "0.0");
  EXPECT_EQ(shown[1196], "40");
  // asin(sin 40 * 40 / 50)
  EXPECT_EQ(shown[id::geodesic_a1], "30.9");
  EXPECT_EQ(program.session.program.design_file_name, "red1.par");
  EXPECT_FALSE(std::filesystem::exists(program.folder / "red1.pay"));
}

// The files of tests/data/designs/reducer/bad, opened and calculated in the
// dialog: a line each must write, and no payout file.
struct BadReducer {
  const char* name;
  const char* line;
};
const BadReducer kBadFiles[] = {
    {"mr_with_point.par",
     "Error Reading .PAR file mr_with_point.par: Mandrel Rotation MR=+1/-1 (record 10) is not a "
     "whole number"},
    {"unknown_tag.par", "Invalid parametric file type"},
    {"mode_missing.par",
     "Error Reading .PAR file mode_missing.par: Band Pattern Mode (record 17) is missing"},
    {"lw_at_l3.par",
     "Error LW >= L3 or LW <= L1 - Wind start  Position LW must lie between Length L1 and "
     "Length L3"},
    {"r2_below_r1.par", "Error R2 <= R1 - Mandrel Radius R2 must be above Mandrel Radius R1"},
    {"turn_too_long.par", "Wind Length Is Too Short"},
};

TEST_F(ReducerMenuTest, EveryBadFileSaysWhatIsWrongAndWindsNothing) {
  const std::filesystem::path bad =
      std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "reducer" / "bad";
  std::set<std::string> listed;
  for (const BadReducer& c : kBadFiles) {
    listed.insert(c.name);
    program.clear_output();
    ScratchFolder::write(program.folder / c.name, ScratchFolder::read(bad / c.name));
    program.host.files.queue((program.folder / c.name).string());
    program.host.files.queue((program.folder / "out.par").string());
    program.host.dialog_host.queue([](platform::Dialog& d) {
      d.user_click(id::open);
      d.user_click(id::calculate);
      if (!d.ended()) d.user_click(id::exit);
    });
    program.procedure.on_command(kPipeReducerMenu);
    EXPECT_TRUE(program.wrote(c.line)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(program.folder / "out.pay")) << c.name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(bad))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

class ReducerTest : public DesignBench {
 protected:
  ReducerParameters good() {
    ReducerParameters p;
    p.R1 = 40, p.R2 = 50, p.L1 = 100, p.L2 = 150, p.L3 = 300, p.C1 = 20, p.C2 = 10, p.C3 = 5;
    p.BW = 10, p.LW = 250, p.A1 = 30, p.A2 = 40, p.MU = 0.3, p.MR = 1, p.NELE = 60;
    p.band_pattern_mode = 1;
    return p;
  }
  int check(ReducerParameters& p) {
    int status = 99;
    check_reducer_data(session, p, status);
    return status;
  }
};

TEST_F(ReducerTest, EachCheckNamesItsField) {
  struct Case {
    std::function<void(ReducerParameters&)> change;
    const char* line;
  };
  const Case cases[] = {
      {[](auto& p) { p.R1 = 0; }, "Invalid R1 - Mandrel Radius R1 must be above 0"},
      {[](auto& p) { p.R2 = 30; },
       "Error R2 <= R1 - Mandrel Radius R2 must be above Mandrel Radius R1"},
      {[](auto& p) { p.L1 = 160; }, "Error L2 <= L1 - Length L2 must be above Length L1"},
      {[](auto& p) { p.L3 = 150; }, "Error L3 <= L2 - Length L3 must be above Length L2"},
      {[](auto& p) { p.A1 = 45; },
       "Error A2 <= A1 - Wind Angle A2 must be above Wind Angle A1 when the wind runs out to the "
       "ends"},
      {[](auto& p) { p.LW = 300; },
       "Error LW >= L3 or LW <= L1 - Wind start  Position LW must lie between Length L1 and "
       "Length L3"},
      {[](auto& p) { p.LW = 100; },
       "Error LW >= L3 or LW <= L1 - Wind start  Position LW must lie between Length L1 and "
       "Length L3"},
      {[](auto& p) { p.C1 = 0; }, "Invalid C1 - Clearance on Diameter C1 must be above 0"},
      {[](auto& p) { p.C3 = -1; }, "Invalid C3 - Clearance on Small Diam C3 cannot be negative"},
      {[](auto& p) { p.MR = 0; }, "Invalid MR - Mandrel Rotation MR=+1/-1 must be 1 or -1"},
      {[](auto& p) { p.MU = std::nan(""); },
       "Invalid MU - Friction Coefficient MU must be above 0"},
      {[](auto& p) { p.band_pattern_mode = 3; },
       "Invalid BP MODE - Band Pattern Mode must be 0, 1 or 2"},
      {[](auto& p) { p.NELE = 29; }, "NELE < 30 - Mandrel Mesh NELE must be at least 30"},
      // Values no single-precision row of the mandrel, its envelope or the
      // payout holds.
      {[](auto& p) { p.L3 = 1e300; },
       "Length L3 too large for a single-precision field: 0.100000E+301"},
      {[](auto& p) { p.C1 = 1e300; },
       "Clearance on Diameter C1 too large for a single-precision field: 0.100000E+301"},
      {[](auto& p) { p.C2 = 1e300; },
       "End Clearance C2 too large for a single-precision field: 0.100000E+301"},
      {[](auto& p) { p.C3 = 1e300; },
       "Clearance on Small Diam C3 too large for a single-precision field: 0.100000E+301"},
      {[](auto& p) { p.BW = 1e-300; },
       "Bandwidth BW too small for a single-precision field: 0.100000E-299"},
      {[](auto& p) { p.MU = 1e-300; },
       "Friction Coefficient MU too small for a single-precision field: 0.100000E-299"},
      {[](auto& p) { p.MU = 1e-40; },
       "Friction Coefficient MU too small for a single-precision field: 0.100000E-39"},
      {[](auto& p) { p.L3 = 3e38, p.C2 = 3e38; },
       "Length L3 with End Clearance C2 and Clearance on Diameter C1 too large for a "
       "single-precision field: 0.600000E+39"},
  };
  for (const Case& c : cases) {
    host.text = platform::fake::FakeTextWindow();
    ReducerParameters p = good();
    c.change(p);
    EXPECT_EQ(check(p), -1) << c.line;
    EXPECT_TRUE(wrote(c.line)) << c.line;
    EXPECT_EQ(host.dialog_host.boxes.back().text,
              "Read Wyndra Text Window for errors and warnings");
  }
  // A part wind may wind the middle steeper than the ends; NELE 30 passes.
  ReducerParameters p = good();
  p.LW = 120;
  p.A1 = 45;
  p.NELE = 30;
  EXPECT_EQ(check(p), 0);
  EXPECT_EQ(p.wind_kind, kPartWind);
  EXPECT_TRUE(wrote("Part Wind LW<L2"));
}

TEST_F(ReducerTest, TheProfileTakesTheWindStartWhereItIsNoPointYet) {
  ReducerParameters p = good();
  p.R1 = 20;
  p.L1 = 100;
  p.L2 = 126;
  build_reducer_mandrel(session, p);
  const MandrelState& m = session.mandrel;
  ASSERT_EQ(m.NOPNT, 8);
  EXPECT_FLOAT_EQ(m.MAN[1].x, -250);
  EXPECT_FLOAT_EQ(m.MAN[1].r, 20);
  // Segment -L2 .. -L1: int(26 / 10 + 0.5).
  EXPECT_FLOAT_EQ(m.MAN[2].x, -126);
  EXPECT_FLOAT_EQ(m.MAN[2].extra_points, 3);
  EXPECT_FLOAT_EQ(m.MAN[7].extra_points, 0);
  ASSERT_EQ(m.envelope_count, 8);
  EXPECT_FLOAT_EQ(m.envelope_profile[0].x, -330);
  EXPECT_FLOAT_EQ(m.envelope_profile[3].r, 70);

  p.LW = p.L2;  // on the taper's end: no new point
  build_reducer_mandrel(session, p);
  EXPECT_EQ(m.NOPNT, 6);
}

TEST_F(ReducerTest, TheParameterFileReadsBackOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"latest", [](std::string t) { return t; }, 0, ""},
      {"integer with a point",
       [](std::string t) { return t.replace(t.find("\n1\n"), 3, "\n1.0\n"); }, -1,
       "Error Reading .PAR file r.par: Mandrel Rotation MR=+1/-1 (record 10) is not a whole "
       "number"},
      {"not a number", [](std::string t) { return t.replace(t.find("\n10\n1\n"), 4, "\nnan\n"); },
       -1, "Error Reading .PAR file r.par: Bandwidth BW (record 9) is not a number"},
      {"foreign tag", [](std::string t) { return "REDUCEX" + t.substr(7); }, -1,
       "Invalid parametric file type"},
      {"short", [](std::string t) { return t.substr(0, 20); }, -1,
       "Error Reading .PAR file r.par: Length L3 (record 6) is missing"},
  };
  for (const Case& c : cases) {
    host.text = platform::fake::FakeTextWindow();
    ScratchFolder::write(folder / "r.par", c.edit(fixture("red.par")));
    ReducerParameters p;
    std::array<std::string, kReducerFieldCount> texts;
    int status = 99;
    read_reducer_file(session, "r.par", "REDUCE2", p, texts, status);
    EXPECT_EQ(status == 0 ? 0 : -1, c.status) << c.name;
    if (!c.line.empty()) {
      EXPECT_TRUE(wrote(c.line)) << c.name;
    }
    if (c.status == 0) {
      EXPECT_EQ(p.C3, 5) << c.name;
      EXPECT_EQ(p.NELE, 60) << c.name;
      EXPECT_EQ(texts[14], "5") << c.name;
      EXPECT_EQ(p.band_pattern_mode, 1) << c.name;
    }
  }
}

TEST_F(ReducerTest, ATurnLongerThanTheEndCylinderIsRefused) {
  ReducerParameters p = good();
  p.MU = 0.05;
  p.wind_kind = kFullWind;
  int status = 99;
  reducer_cone_path(session, status, "long.par", p);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(wrote("Wind Length Is Too Short"));
  EXPECT_FALSE(std::filesystem::exists(folder / "long.pay"));
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A band that covers the pipe in less than half a circuit winds nothing: the
// sheet stays with its message, and no mandrel or payout is written.
TEST_F(ReducerMenuTest, NoCircuitWritesNothingAndTheSheetStays) {
  // NINT(2 pi 50 cos 30 / 1000) = 0.
  calculate(reducer_fields({{1179, "1000"}}), "zero.par", Sheet::stays);
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  EXPECT_EQ(program.host.dialog_host.boxes.back().text,
            "No circuit to wind: band width 1000.000 covers the reducer in less than half a "
            "circuit");
  EXPECT_FALSE(std::filesystem::exists(program.folder / "zero.mnd"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "zero.pay"));
  EXPECT_FALSE(program.wrote("Now NC Post-Process"));
}

// A payout that cannot be saved leaves the mandrel and fibre path of the run
// before beside the old payout.
TEST_F(ReducerMenuTest, AFailedPayoutSaveKeepsTheFilesOfTheRunBefore) {
  calculate(reducer_fields(), "red.par");
  ASSERT_TRUE(std::filesystem::exists(program.folder / "red.pay"));
  const auto before = testing::folder_snapshot(program.folder.path());
  long long room = 100;
  for (const auto& [name, bytes] : before)
    if (!name.ends_with(".pay") && !name.ends_with(".PAY") && name != "wyndra.log")
      room += static_cast<long long>(bytes.size());
  program.host.disk.fill_after(program.folder.str(), room);
  program.host.dialog_host.boxes.clear();
  program.clear_output();
  calculate(reducer_fields({{1176, "320"}}), "red.par");  // a longer reducer
  // The parameter file belongs to the run: it goes back with the others.
  EXPECT_TRUE(testing::folder_snapshot(program.folder.path()) == before);
  // The mandrel the group put back was never created.
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  EXPECT_EQ(program.host.dialog_host.boxes.back().text, "Error writing to payout file red.pay");
  for (const std::string& line : program.lines()) EXPECT_FALSE(line.starts_with("Created")) << line;
}

// The fields are read and checked as their file would read back before
// anything is saved: a field that is no number is refused by its label, and
// a refused run leaves the earlier parameter file as it was. A file that
// cannot be written is named.
TEST_F(ReducerMenuTest, ARefusedRunSavesNoParameterFile) {
  calculate(reducer_fields(), "red.par");
  ASSERT_TRUE(std::filesystem::exists(program.folder / "red.pay"));
  const auto before = testing::folder_snapshot(program.folder.path());
  const struct {
    const char* name;
    std::map<int, std::string> changed;
    std::string box;
    std::string line = {};  // the text window's line of a check's refusal
  } cases[] = {
      {"not a number", {{1179, "nan"}}, "Bandwidth BW: \"nan\" is not a number"},
      {"not whole", {{1164, "1.0"}}, "Mandrel Rotation MR=+1/-1: \"1.0\" is not a whole number"},
      {"refused by the checks", {{1196, "-40"}}, "Read Wyndra Text Window for errors and warnings"},
      {"L3 beyond a single field",
       {{kReducerFieldIds[4], "1e300"}},
       "Read Wyndra Text Window for errors and warnings",
       "Length L3 too large for a single-precision field: 0.100000E+301"},
      {"C2 beyond a single field",
       {{kReducerFieldIds[6], "1e300"}},
       "Read Wyndra Text Window for errors and warnings",
       "End Clearance C2 too large for a single-precision field: 0.100000E+301"},
      {"MU below a single field",
       {{kReducerFieldIds[12], "1e-300"}},
       "Read Wyndra Text Window for errors and warnings",
       "Friction Coefficient MU too small for a single-precision field: 0.100000E-299"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    program.host.dialog_host.boxes.clear();
    calculate(reducer_fields(c.changed), "red.par", Sheet::stays);
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    EXPECT_EQ(program.host.dialog_host.boxes.back().text, c.box);
    if (!c.line.empty()) {
      EXPECT_TRUE(program.wrote(c.line));
    }
    EXPECT_TRUE(testing::folder_snapshot(program.folder.path()) == before);
  }

  // A parameter file the disk will not take: its name is told.
  program.host.dialog_host.boxes.clear();
  program.host.disk.make_read_only(program.folder.str());
  calculate(reducer_fields(), "red.par", Sheet::stays);
  program.host.disk = platform::fake::FakeFileSystem();
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  EXPECT_EQ(program.host.dialog_host.boxes.back().text, "Error opening file > red.par");
  EXPECT_TRUE(testing::folder_snapshot(program.folder.path()) == before);
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A record of a payout as written: fibre point, its direction and the eye.
struct ReducerRecord {
  double fx, fy, fz, dx, dy, dz, ex, ey, ez;
};
std::vector<ReducerRecord> reducer_records(const std::filesystem::path& path) {
  const auto numbers = [](std::string_view line) {
    std::vector<double> values;
    std::size_t used = 0;
    for (; line.find_first_not_of(" \t\r") != line.npos; line.remove_prefix(used))
      values.push_back(testing::read_double(line, &used));
    return values;
  };
  // The type, the mandrel, the passes, the header's variables, the count.
  const auto lines = text_lines(ScratchFolder::read(path));
  std::size_t i = 3;
  while (i < lines.size() && lines[i].starts_with("$")) ++i;
  std::vector<ReducerRecord> records;
  for (++i; i + 1 < lines.size(); ++i) {
    if (lines[i].starts_with("ANR")) continue;
    const auto a = numbers(lines[i]);
    const auto b = numbers(lines[++i]);
    if (a.size() < 6 || b.size() < 3) break;
    records.push_back({a[0], a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2]});
  }
  return records;
}

// The clearance envelope round the reducer, as its sheet asks it: C2
// beyond the mandrel's ends and kinks, C1 over the middle and C3 over the
// ends. Its radius at x.
double reducer_envelope_radius(const ReducerParameters& p, double x) {
  const double a = std::fabs(x);
  const double points[][2] = {{0, p.R2 + p.C1},
                              {p.L1 + p.C2, p.R2 + p.C1},
                              {p.L2 + p.C2, p.R1 + p.C3},
                              {p.L3 + p.C2, p.R1 + p.C3},
                              {p.L3 + p.C2 + p.C1, 0}};
  for (std::size_t i = 1; i < std::size(points); ++i)
    if (a <= points[i][0])
      return points[i - 1][1] + (a - points[i - 1][0]) / (points[i][0] - points[i - 1][0]) *
                                    (points[i][1] - points[i - 1][1]);
  return 0;
}

// How far along a record's fibre line, from its fibre point, the line
// leaves the envelope.
double reducer_envelope_cut(const ReducerParameters& p, const ReducerRecord& r) {
  const auto outside = [&](double t) {
    const double x = r.fx + t * r.dx;
    return std::hypot(r.fy + t * r.dy, r.fz + t * r.dz) >= reducer_envelope_radius(p, x);
  };
  double t = 0;
  const double step = 0.5;
  while (!outside(t + step) && t < 1e5) t += step;
  double a = t, b = t + step;
  for (int i = 0; i < 60; ++i) (outside((a + b) / 2) ? b : a) = (a + b) / 2;
  return b;
}

// Half the last of the five digits a record gives v.
double half_last_digit(double v) {
  return ::wyndra::half_last_digit(v, 5);
}

// How far round the axis the five digits of (y, z) may leave it.
double digits_round_axis(double y, double z) {
  const double r2 = y * y + z * z;
  return r2 > 0 ? (half_last_digit(y) * std::fabs(z) + half_last_digit(z) * std::fabs(y)) / r2
                : M_PI;
}

double turned_round_axis(double from_y, double from_z, double y, double z) {
  return std::remainder(std::atan2(y, z) - std::atan2(from_y, from_z), 2 * M_PI);
}

// The eye of each record lies on its fibre's line ahead of the fibre point,
// never inside the clearance envelope, and never goes back round the axis
// against the mandrel's turn while the fibre goes on: the machine would turn
// the mandrel back under a fibre going on round it.
TEST_F(ReducerMenuTest, TheEyeGoesOnRoundTheAxisWithTheFibre) {
  const struct {
    const char* name;
    std::map<int, std::string> changed;
  } cases[] = {
      {"full wind", {}},
      {"full wind, the mandrel turning back", {{1164, "-1"}}},
      {"part wind", {{1165, "140"}, {1166, "60"}}},
      {"envelope kinks over the mandrel's", {{1178, "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(program.folder / "eye");
    std::filesystem::create_directory(program.folder / "eye");
    const auto fields = reducer_fields(c.changed);
    calculate(fields, "eye/eye.par");
    ReducerParameters p;
    const auto number = [&](int box) { return testing::read_double(fields.at(box)); };
    p.R1 = number(1196), p.R2 = number(1197), p.L1 = number(1198), p.L2 = number(1175);
    p.L3 = number(1176), p.C1 = number(1177), p.C2 = number(1178), p.C3 = number(1180);
    const int sense = std::stoi(fields.at(1164));
    const auto records = reducer_records(program.folder / "eye/eye.pay");
    ASSERT_EQ(static_cast<long long>(records.size()), payout("eye/eye.pay").stated_count);
    double worst = 0;
    std::string where;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const ReducerRecord& r = records[i];
      const double ux = r.ex - r.fx, uy = r.ey - r.fy, uz = r.ez - r.fz;
      EXPECT_GT(ux * r.dx + uy * r.dy + uz * r.dz, 0) << "record " << i;
      // An eye slides on beyond the envelope by no more than the free length
      // to it.
      const double cut = reducer_envelope_cut(p, r);
      const double slide = ux * r.dx + uy * r.dy + uz * r.dz - cut;
      EXPECT_LE(slide, cut + 0.02) << "record " << i << ": the eye slid " << slide;
      EXPECT_LT(std::hypot(uy * r.dz - uz * r.dy, uz * r.dx - ux * r.dz, ux * r.dy - uy * r.dx),
                0.02)
          << "record " << i << ": the eye is off the fibre's line";
      EXPECT_GE(std::hypot(r.ey, r.ez) + half_last_digit(r.ey) + half_last_digit(r.ez),
                reducer_envelope_radius(p, r.ex) - 2 * half_last_digit(r.ex))
          << "record " << i << ": the eye at x " << r.ex << " is inside the envelope";
      if (i == 0) continue;
      const ReducerRecord& b = records[i - 1];
      if (sense * turned_round_axis(b.fy, b.fz, r.fy, r.fz) < 0) continue;
      const double back = -sense * turned_round_axis(b.ey, b.ez, r.ey, r.ez) -
                          digits_round_axis(b.ey, b.ez) - digits_round_axis(r.ey, r.ez);
      if (back > worst) {
        worst = back;
        where = "record " + std::to_string(i) + ", fibre at x " + testing::to_text(r.fx) +
                ", eye at x " + testing::to_text(r.ex) + " from " + testing::to_text(b.ex);
      }
    }
    EXPECT_EQ(where, "") << "the eye steps back by " << testing::to_text(worst * 180 / M_PI)
                         << " degrees";
  }
}

}  // namespace
}  // namespace wyndra
