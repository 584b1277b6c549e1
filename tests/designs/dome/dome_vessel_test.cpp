#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/folder_snapshot.h"
#include "../../support/numbers.h"
#include "../../support/point_limit_message.h"
#include "../../support/started_program.h"
#include "../../support/turn_angle_law.h"
#include "../../support/turn_step_angles.h"
#include "../design_bench.h"
#include "../eye_round_axis.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"

namespace wyndra {
namespace {

using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;

constexpr int kDomeVesselCommand = 302;
constexpr int kBandPatternDialog = 112;
constexpr int kViewPanel = 145;

// A vessel of radius 100 with a cylinder 300 long (domes centred at +-150)
// and shafts of radius 20, wound at 30 degrees with a 10 wide band.
const std::map<int, std::string> kVessel = {
    {1, "200"}, {2, "300"}, {3, "40"}, {4, "30"},   {5, "10"}, {6, "50"},   {7, "20"}, {8, "10"},
    {9, "30"},  {10, "40"}, {11, "0"}, {12, "200"}, {13, "8"}, {14, "0.2"}, {15, "1"}};
constexpr double kR = 100;
constexpr double kH = 150;

class DomeVesselTest : public ::testing::Test {
 protected:
  DomeVesselTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  // The sheet with the boxes set, the rows typed, then the button.
  void sheet(std::map<int, std::string> rows, int button, std::vector<int> boxes = {}) {
    program.host.dialog_host.queue([rows, button, boxes](platform::Dialog& d) {
      for (int box : boxes) d.user_check(box, true);
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  void save_as(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  void take_first_pattern() {
    program.host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(1046, 0);
      d.user_click(platform::id_ok);
    });
  }
  void run() { program.procedure.on_command(kDomeVesselCommand); }
  int boxes_saying(std::string_view text) const {
    int n = 0;
    for (const auto& box : program.host.dialog_host.boxes) n += box.text == text ? 1 : 0;
    return n;
  }
  // The lines written after the line `after`.
  std::vector<std::string> lines_after(std::string_view after) const {
    const auto all = program.lines();
    std::vector<std::string> found;
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
      if (all[i] == after) found.push_back(all[i + 1]);
    return found;
  }
  // The values of a parameter file after its tag "VESSEL1 ".
  std::vector<double> par_values(const std::string& name) const {
    std::istringstream in(ScratchFolder::read(program.folder / name));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "VESSEL1 ");
    std::vector<double> values;
    while (std::getline(in, line)) values.push_back(testing::read_double(line));
    return values;
  }
  PayoutFile pay(const std::string& name) const { return PayoutFile::read(program.folder / name); }
  // How far a fibre point lies off the vessel's surface.
  static double off_surface(const PayoutFile::Point& p) {
    const double r = std::hypot(p.y, p.z);
    if (std::fabs(p.x) <= kH) return std::fabs(r - kR);
    return std::fabs(std::hypot(std::fabs(p.x) - kH, r) - kR);
  }

  StartedProgram program;
};

TEST_F(DomeVesselTest, GeodesicCircuitFromTheMenuToMandrelAndPayoutFiles) {
  sheet(kVessel, kSheetCalculate);
  save_as("vessel.par");
  take_first_pattern();
  run();

  EXPECT_EQ(program.host.dialog_host.shown,
            (std::vector<int>{kFormwizSheet, kBandPatternDialog, kViewPanel}));
  EXPECT_TRUE(program.wrote("Created Mandrel File>>> vessel.MND"));
  EXPECT_EQ(par_values("vessel.PAR"),
            (std::vector<double>{200, 300, 40, 30, 10, 0, 50, 20, 10, 0, 0, 1, 0, 0, 0, 0, 8,
                                 static_cast<double>(0.2f), 1}));  // rows 9 to 12 not offered
  // Five segments a dome, the shafts reaching 10 shaft radii beyond the poles.
  const MandrelState& m = program.session.mandrel;
  EXPECT_EQ(m.NOPNT, 17);
  EXPECT_FLOAT_EQ(m.MAN[0].x, -450);
  EXPECT_FLOAT_EQ(m.MAN[0].r, 20);
  EXPECT_FLOAT_EQ(m.MAN[16].x, 450);
  EXPECT_EQ(m.envelope_count, 17);
  EXPECT_FLOAT_EQ(m.envelope_profile[0].x, -150 - 150 - 200 - 20);
  EXPECT_FLOAT_EQ(m.envelope_profile[0].r, 40);

  const PayoutFile p = pay("vessel.PAY");
  EXPECT_EQ(p.type, 33);
  EXPECT_EQ(p.passes, 54);  // 2 pi R cos 30 / 10 bands
  EXPECT_EQ(p.stated_count, static_cast<long long>(p.fibre.size()));
  ASSERT_FALSE(p.annotations.empty());
  EXPECT_EQ(p.annotations.front(), "ANR07 0002   -236.603    236.603");
  double smallest = kR;
  for (const auto& point : p.fibre) {
    EXPECT_LT(off_surface(point), 0.02);
    smallest = std::min(smallest, std::hypot(point.y, point.z));
  }
  // The geodesic poles: R sin 30.
  EXPECT_NEAR(smallest, 50, 0.01);
  // One circuit turns the mandrel by the rotation the pattern asked for.
  EXPECT_NEAR(p.summed_rotation() * M_PI / 180, program.session.payout.file.payout_angt, 1e-3);
  // The band edges' opening, twice for a geodesic vessel.
  const std::string edge = "91.218";  // 2 R sin(30 degrees - w / 2R)
  EXPECT_EQ(lines_after("End dia. with band width xxxxxxxxxx"),
            (std::vector<std::string>{edge, edge}));
  EXPECT_EQ(lines_after("Number of bands          xxxxxxxxxx"), (std::vector<std::string>{"54"}));
}

TEST_F(DomeVesselTest, NonGeodesicDomesEndAtTheirOpenings) {
  sheet(kVessel, kSheetCalculate, {kSheetNonGeodesic});
  save_as("ng.par");
  take_first_pattern();
  run();
  const PayoutFile p = pay("ng.PAY");
  ASSERT_FALSE(p.fibre.empty());
  double minus = kR;
  double plus = kR;
  for (const auto& point : p.fibre) {
    EXPECT_LT(off_surface(point), 0.02);
    (point.x < 0 ? minus : plus) =
        std::min(point.x < 0 ? minus : plus, std::hypot(point.y, point.z));
  }
  // The poles lie half a band width (as an angle) beyond the openings.
  EXPECT_NEAR(minus, kR * std::sin(std::asin(0.3) + 0.05), 0.01);
  EXPECT_NEAR(plus, kR * std::sin(std::asin(0.4) + 0.05), 0.01);
  EXPECT_EQ(lines_after("End dia. with band width xxxxxxxxxx"),
            (std::vector<std::string>{"60.000", "80.000"}));
  // The geodesic flag 0 between the openings.
  const std::vector<double> saved = par_values("ng.PAR");
  ASSERT_EQ(saved.size(), 19u);
  EXPECT_EQ((std::vector<double>{saved[10], saved[11], saved[12]}),
            (std::vector<double>{30, 0, 40}));
}

TEST_F(DomeVesselTest, ShaftClearanceBeyondTheCylindersIsCorrected) {
  auto rows = kVessel;
  rows[7] = "200";  // 20 + 200 beyond the cylinder clearance radius 150
  sheet(rows, kSheetCalculate);
  save_as("clr.par");
  take_first_pattern();
  run();
  EXPECT_TRUE(program.wrote("Err: Clearance at shaft > Clearance on Cylinder, value changes"));
  EXPECT_FLOAT_EQ(program.session.mandrel.envelope_profile[0].r, 0.95f * 150);

  // Two-axis mode: a straight envelope far beyond the ends, no correction.
  program.clear_output();
  sheet(rows, kSheetCalculate, {kSheetTwoAxis});
  save_as("two.par");
  take_first_pattern();
  run();
  EXPECT_FALSE(program.wrote("Err: Clearance at shaft > Clearance on Cylinder, value changes"));
  const MandrelState& m = program.session.mandrel;
  ASSERT_EQ(m.envelope_count, 2);
  EXPECT_FLOAT_EQ(m.envelope_profile[0].x, -150 - 20 * 150);
  EXPECT_FLOAT_EQ(m.envelope_profile[1].r, 150);
  EXPECT_TRUE(std::filesystem::exists(program.folder / "two.PAY"));
}

TEST_F(DomeVesselTest, DwellsAtThePolesWindThePatternsAdvance) {
  sheet(kVessel, kSheetCalculate);
  save_as("dwell.par");
  // The pattern with dwells, then No to the help on fibre slip.
  program.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(1085);
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
  run();
  EXPECT_EQ(program.host.dialog_host.shown,
            (std::vector<int>{kFormwizSheet, kBandPatternDialog, 109, kViewPanel}));
  const PayoutFile p = pay("dwell.PAY");
  EXPECT_EQ(p.stated_count, static_cast<long long>(p.fibre.size()));
  // The dwells turn the mandrel at each pole at the pole radius.
  const double pole_x = kH + kR * std::cos(M_PI / 6);
  int at_plus = 0;
  int at_minus = 0;
  for (const auto& point : p.fibre) {
    EXPECT_LT(off_surface(point), 0.02);
    if (std::fabs(std::hypot(point.y, point.z) - 50) > 0.01) continue;
    at_plus += std::fabs(point.x - pole_x) < 0.01;
    at_minus += std::fabs(point.x + pole_x) < 0.01;
  }
  EXPECT_GT(at_plus, 2);
  EXPECT_GT(at_minus, 2);
  // With the advance in the dwells the circuit still turns by the pattern's
  // rotation.
  EXPECT_NEAR(p.summed_rotation() * M_PI / 180, program.session.payout.file.payout_angt, 1e-3);
  // The dwells take the advance: the helices and domes wind without one.
  EXPECT_EQ(lines_after("Progression factor       xxxxxxxxxx"),
            (std::vector<std::string>{"1.0000000"}));
}

// The helix over the cylinder turns in fifty steps, or in steps of about a
// quarter turn where fifty would each turn more than half a turn.
TEST_F(DomeVesselTest, HelixStepsFollowTheCylinderRotation) {
  struct Case {
    const char* length;
    const char* angle;
    double step;  // rotation of one helix step
  };
  const double steep = 3000 * std::tan(80 * M_PI / 180) / kR;
  const Case cases[] = {
      {"300", "30", 300 * std::tan(M_PI / 6) / kR / 50},
      {"3000", "80", steep / std::round(2 * steep / M_PI + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    program.clear_output();
    auto rows = kVessel;
    rows[2] = c.length;
    rows[4] = c.angle;
    rows[5] = "50";
    sheet(rows, kSheetCalculate);
    save_as("helix.par");
    take_first_pattern();
    run();
    const PayoutFile p = pay("helix.PAY");
    const double h = testing::read_double(c.length) / 2;
    double largest = 0;
    for (std::size_t i = 1; i < p.fibre.size(); ++i) {
      if (std::fabs(p.fibre[i].x) >= h - 0.01 || std::fabs(p.fibre[i - 1].x) >= h - 0.01) continue;
      largest = std::max(largest, std::fabs(std::remainder(p.phi(i) - p.phi(i - 1), 2 * M_PI)));
    }
    const double f = p.var("$PROGRESSION=");
    EXPECT_NEAR(largest, c.step * f, 1e-3);
  }
}

// A long, steep vessel turns the mandrel through more than the summary's
// fixed field shows: the rotation is written whole, not as asterisks.
TEST_F(DomeVesselTest, TheSummaryShowsARotationTooLargeForItsField) {
  auto rows = kVessel;
  rows[2] = "20000";
  rows[4] = "89";
  rows[5] = "50";
  sheet(rows, kSheetCalculate);
  save_as("long.par");
  take_first_pattern();
  run();
  ASSERT_TRUE(std::filesystem::exists(program.folder / "long.PAY"));
  const auto shown = lines_after("Mandrel rotation (deg.)  xxxxxxxxxx");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find('*'), std::string::npos) << shown[0];
  const double shown_degrees = testing::read_double(shown[0]);
  EXPECT_GT(shown_degrees, 999999.999);  // beyond what (F10.3) holds
  // The rotation from the geometry: the two helices over the cylinder each
  // turn L tan(a) / R, the two dome turns less than a turn each, all by the
  // progression the payout's header states; shown to single precision.
  const double helices = 2 * 20000 * std::tan(89 * M_PI / 180) / kR * 180 / M_PI;
  const double f = pay("long.PAY").var("$PROGRESSION=");
  EXPECT_GE(shown_degrees / f, helices * (1 - 1e-6));
  EXPECT_LE(shown_degrees / f, helices * (1 + 1e-6) + 720);
}

// Values that make no vessel or no circuit write nothing.
TEST_F(DomeVesselTest, ValuesThatMakeNoVesselAreRefused) {
  struct Case {
    std::map<int, std::string> changed;
    std::vector<int> boxes;
    std::string box;  // the message, or its start
  };
  const Case cases[] = {
      {{{3, "250"}}, {}, "Shaft Diameter must be less than Cylinder Diameter"},
      {{{9, "150"}}, {kSheetNonGeodesic}, "End Opening Radius larger than the cylinder radius"},
      // A cylinder turning about 1e13 radians under each helix.
      {{{1, "0.001"}, {2, "1000000"}, {3, "0.0005"}, {4, "89.99"}, {5, "0.0001"}},
       {},
       "Too many payout points for one dome vessel circuit: 1458"},
      // Just over what a payout holds: helix steps of a quarter turn at most
      // over 2 L tan a / R radians, two passes, four dome arcs of 8 steps.
      {{{1, "20"}, {2, "138500"}, {3, "4"}, {4, "80"}},
       {},
       "Too many payout points for one dome vessel circuit: " +
           std::to_string(2 * std::lround(2 * 138500 * std::tan(80 * M_PI / 180) / 10 / M_PI + 1) +
                          4 * 8 + 3) +
           " (at most 99999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    program.clear_output();
    auto rows = kVessel;
    for (const auto& [row, text] : c.changed) rows[row] = text;
    sheet(rows, kSheetCalculate, c.boxes);
    save_as("no.par");
    run();
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    EXPECT_TRUE(program.host.dialog_host.boxes.back().text.starts_with(c.box))
        << program.host.dialog_host.boxes.back().text;
    EXPECT_FALSE(std::filesystem::exists(program.folder / "no.PAY"));
    EXPECT_FALSE(std::filesystem::exists(program.folder / "no.MND"));
  }
}

// Dwells at the poles wind the pattern's advance as points of their own,
// which only the laid circuit counts: a circuit at the limit without them is
// refused with them, and leaves no file behind.
TEST_F(DomeVesselTest, DwellsThatTakeACircuitBeyondThePayoutLimitAreRefused) {
  auto rows = kVessel;
  rows[1] = "20";
  // Helix steps of a quarter turn at most over 2 L tan a / R radians: two
  // passes and four dome arcs of 8 steps come to 99999 points, the last.
  rows[2] = "138434";
  rows[3] = "4";
  rows[4] = "80";
  rows[5] = "1";
  sheet(rows, kSheetCalculate);
  const std::filesystem::path here = program.folder / "dwells";
  std::filesystem::create_directories(here);
  std::filesystem::current_path(here);
  program.host.files.queue((here / "dwell.par").string());
  program.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(1085);
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
  program.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
  run();
  if (std::filesystem::exists(here / "dwell.PAY"))
    ADD_FAILURE() << "written: " << PayoutFile::read(here / "dwell.PAY").stated_count << " points";
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  const std::string& said = program.host.dialog_host.boxes.back().text;
  EXPECT_GT(testing::refused_point_count(said, "one dome vessel circuit"), 99999) << said;
  for (const auto& [file, bytes] : testing::folder_snapshot(here))
    EXPECT_EQ(file, "dwell.PAR") << file;
}

TEST_F(DomeVesselTest, OneBandWindsWithoutAPattern) {
  auto rows = kVessel;
  rows[5] = "1000";  // wider than the circumference
  sheet(rows, kSheetCalculate);
  save_as("one.par");
  run();
  EXPECT_EQ(program.host.dialog_host.shown, (std::vector<int>{kFormwizSheet, kViewPanel}));
  const PayoutFile p = pay("one.PAY");
  EXPECT_EQ(p.passes, 1);
  EXPECT_EQ(p.stated_count, static_cast<long long>(p.fibre.size()));
}

// The sheet takes any whole number as the rotation direction: its sign
// decides, and the circuit stays on the vessel whichever is typed.
TEST_F(DomeVesselTest, AnyDirectionWindsOnTheVessel) {
  for (const char* direction : {"-1", "0", "2", "-7"}) {
    SCOPED_TRACE(direction);
    auto rows = kVessel;
    rows[15] = direction;
    sheet(rows, kSheetCalculate);
    save_as("turn.par");
    take_first_pattern();
    run();
    const PayoutFile p = pay("turn.PAY");
    ASSERT_FALSE(p.fibre.empty());
    double worst = 0;
    for (const auto& point : p.fibre) worst = std::max(worst, off_surface(point));
    EXPECT_LT(worst, 0.02);
    EXPECT_NEAR(std::fabs(p.summed_rotation()) * M_PI / 180,
                program.session.payout.file.payout_angt, 1e-3);
  }
}

// Joining paths between a dome and the cylinder: where the last point
// lies, on which side, and at what radius.
// A disk that fills while the payout is written: the warning of every
// design, no "Created" line for the mandrel file the design then puts
// back, and the mandrel and payout of the run before as they were.
TEST_F(DomeVesselTest, APayoutThatCannotBeWrittenSaysSoAndKeepsTheRunBefore) {
  sheet(kVessel, kSheetCalculate);
  save_as("vessel.par");
  take_first_pattern();
  run();
  auto before = testing::folder_snapshot(program.folder.path());
  ASSERT_TRUE(before.count("vessel.PAY"));
  const long long room =
      static_cast<long long>(before.at("vessel.PAR").size() + before.at("vessel.MND").size()) +
      2000;
  ASSERT_LT(room, static_cast<long long>(before.at("vessel.PAY").size()));

  program.clear_output();
  program.host.dialog_host.boxes.clear();
  program.host.disk.fill_after(program.folder.str(), room);
  auto longer = kVessel;
  longer[2] = "320";
  sheet(longer, kSheetCalculate);
  save_as("vessel.par");
  take_first_pattern();
  run();
  EXPECT_EQ(boxes_saying("Error writing to payout file vessel.PAY"), 1);
  for (const std::string& line : program.lines()) {
    EXPECT_FALSE(line.starts_with("Created")) << line;
    EXPECT_FALSE(line.starts_with(".PAY FILE")) << line;
  }
  const auto after = testing::folder_snapshot(program.folder.path());
  for (const char* name : {"vessel.MND", "vessel.PAY"}) {
    ASSERT_TRUE(after.count(name)) << name;
    EXPECT_EQ(after.at(name), before.at(name)) << name;
  }
}

struct JoinCase {
  const char* start;
  const char* end;
  const char* length;  // of the cylinder
  double last_x;       // the end's position, its sign kept
};

TEST_F(DomeVesselTest, JoiningPathsEndAtTheirPositions) {
  const JoinCase cases[] = {
      {"0", "200", "300", 200},       // one turn from the middle to the X+ pole
      {"100", "200", "300", 200},     // the turn runs the other way, back to X+
      {"0", "240", "300", 240},       // three passes over the cylinder
      {"0", "-200", "300", -200},     // from the middle to the X- pole
      {"-100", "-240", "300", -240},  // and from its own side
      {"0", "-250", "400", -250},    {"-150", "290", "400", 290},
      {"-200", "0", "300", 0},     // from the X- pole
      {"230", "-50", "300", -50},  // from the X+ pole
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " to " + c.end);
    auto rows = kVessel;
    rows[2] = c.length;
    rows[11] = c.start;
    rows[12] = c.end;
    sheet(rows, kSheetCalculate, {kSheetJoiningPath});
    save_as("join.par");
    run();
    const PayoutFile p = pay("join.PAY");
    EXPECT_EQ(p.type, 34);
    EXPECT_EQ(p.passes, 1);
    EXPECT_EQ(p.stated_count, static_cast<long long>(p.fibre.size()));
    ASSERT_FALSE(p.fibre.empty());
    const double h = testing::read_double(c.length) / 2;
    for (const auto& point : p.fibre) {
      // On the cylinder or on the dome of the side it is on.
      const double beyond = std::max(std::fabs(point.x) - h, 0.0);
      EXPECT_NEAR(std::hypot(beyond, point.y, point.z), 100, 0.02);
    }
    const auto& last = p.fibre.back();
    EXPECT_NEAR(last.x, c.last_x, 0.05);
    // A cylinder end is reached as a hoop.
    if (std::fabs(c.last_x) < h) {
      EXPECT_NEAR(p.fibre[p.fibre.size() - 2].x, last.x, 0.05);
    }
  }
}

// A joining path from the cylinder's middle ends at the X asked for, to the
// five digits its records hold, on a dome near or far from its pole: the
// apex of its last great circle, h + R cos(c), lies there.
TEST_F(DomeVesselTest, JoiningPathsEndAtTheAskedXNearAndFarFromThePole) {
  struct Case {
    const char* length;  // of the cylinder
    const char* end;
  };
  const Case cases[] = {
      {"300", "200"},     {"300", "-200"},     // c 60 degrees
      {"300", "245"},     {"300", "-245"},     // c 18.2
      {"300", "249.5"},   {"300", "-249.5"},   // c 5.7
      {"300", "249.9"},   {"300", "-249.9"},   // c 2.6
      {"300", "249.99"},  {"300", "-249.99"},  // c 0.8
      {"5.3", "102.55"},  {"5.3", "-102.55"},  // c 2.6 on a short cylinder
      {"300", "249.999"},                      // c 0.26
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.length) + " to " + c.end);
    auto rows = kVessel;
    rows[2] = c.length;
    rows[11] = "0";
    rows[12] = c.end;
    sheet(rows, kSheetCalculate, {kSheetJoiningPath});
    const std::filesystem::path here =
        program.folder / (std::string("L") + c.length + " to " + c.end);
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    program.host.files.queue((here / "join.par").string());
    run();
    const PayoutFile p = PayoutFile::read(here / "join.PAY");
    ASSERT_FALSE(p.fibre.empty());
    const double x = testing::read_double(c.end);
    const double h = testing::read_double(c.length) / 2;
    // The records' E13.5: half a unit of the fifth significant digit.
    const double digit = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 4);
    EXPECT_NEAR(p.fibre.back().x, x, digit / 2 + 1e-9);
    for (const auto& point : p.fibre) {
      const double beyond = std::max(std::fabs(point.x) - h, 0.0);
      EXPECT_NEAR(std::hypot(beyond, point.y, point.z), kR, 0.02);
    }
    // The apex: no point of the path lies beyond it on that dome.
    for (const auto& point : p.fibre)
      if (point.x * x > 0) {
        EXPECT_LE(std::fabs(point.x), std::fabs(x) + digit / 2 + 1e-9);
      }
  }
}

// Joining paths near the payout point limit: from the middle of a short
// cylinder to just short of a pole, every pass over the cylinder winds two
// dome arcs of 50 points, some thousand passes in all. One of more points
// than a payout holds is refused with the count and the limit, and leaves
// neither its mandrel nor its payout; one just within it is written whole.
TEST_F(DomeVesselTest, JoiningPathsTooLongForAPayoutAreRefused) {
  struct Case {
    const char* length;
    const char* end;
    bool fits;
  };
  const Case cases[] = {
      {"6.27", "103.085", false},
      {"6.27", "-103.085", false},
      {"3.28", "101.18", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    program.clear_output();
    program.host.dialog_host.boxes.clear();
    auto rows = kVessel;
    rows[2] = c.length;
    rows[3] = "4";
    rows[11] = "0";
    rows[12] = c.end;
    rows[13] = "50";
    sheet(rows, kSheetCalculate, {kSheetJoiningPath});
    const std::filesystem::path here = program.folder / (std::string("to ") + c.end);
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    program.host.files.queue((here / "long.par").string());
    run();
    if (c.fits) {
      const PayoutFile p = PayoutFile::read(here / "long.PAY");
      EXPECT_EQ(p.stated_count, static_cast<long long>(p.fibre.size()));
      EXPECT_GT(p.stated_count, 90000);
      EXPECT_LE(p.stated_count, 99999);
      ASSERT_FALSE(p.fibre.empty());
      EXPECT_NEAR(p.fibre.back().x, testing::read_double(c.end), 0.05);
      continue;
    }
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    const std::string& said = program.host.dialog_host.boxes.back().text;
    EXPECT_GT(testing::refused_point_count(said, "the joining path"), 99999) << said;
    // The parameter file the sheet saved, and nothing else.
    for (const auto& [file, bytes] : testing::folder_snapshot(here))
      EXPECT_EQ(file, "long.PAR") << file;
  }
}

TEST_F(DomeVesselTest, JoiningPathsItCannotWindAreRefused) {
  struct Case {
    const char* start;
    const char* end;
    const char* message;
    const char* friction = "0.2";
  };
  const Case cases[] = {
      {"0", "100", "Start/End on Cylinder, use Pipe Joining"},
      {"-251", "0",
       "ERROR: Start/Finish X positions out of mandrel limits: Joining Path Start X -251.0000"},
      {"0", "250.5",
       "ERROR: Start/Finish X positions out of mandrel limits: Joining Path End X 250.5000"},
      {"-200", "200", "Start/End both on domes: no joining path between them"},
      // No turn winds at 0 degrees, the angle that reaches a pole.
      {"0", "250", "Joining Path End X is the pole itself: a joining path turns short of it"},
      {"0", "-250", "Joining Path End X is the pole itself: a joining path turns short of it"},
      {"250", "0", "Joining Path Start X is the pole itself: a joining path turns short of it"},
      // The dome end 0.081 degrees from the pole (cos = 0.999999) at the least
      // friction: the turn, ((-0.8991425 ln 0.081 + 4.0664469)^2 - 0.0004) R / mu
      // = 40.0 * 100 / 0.01 = 400000, is longer than 1000 cylinder lengths
      // (300000).
      {"0", "249.9999",
       "Joining path turn longer than 1000 cylinder lengths: Joining Path End X 249.9999, "
       "Friction Coefficent .0100",
       "0.01"},
  };
  for (const Case& c : cases) {
    program.clear_output();
    auto rows = kVessel;
    rows[11] = c.start;
    rows[12] = c.end;
    rows[14] = c.friction;
    sheet(rows, kSheetCalculate, {kSheetJoiningPath});
    save_as("bad.par");
    run();
    EXPECT_TRUE(program.wrote(c.message) ||
                (!program.host.dialog_host.boxes.empty() &&
                 program.host.dialog_host.boxes.back().text == c.message))
        << c.start;
    EXPECT_FALSE(std::filesystem::exists(program.folder / "bad.PAY")) << c.start;
    EXPECT_FALSE(std::filesystem::exists(program.folder / "bad.MND")) << c.start;
    EXPECT_EQ(program.host.dialog_host.shown, (std::vector<int>{kFormwizSheet}));
  }
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// Joining paths over a cylinder of radius 100, 400 long, from its middle or
// near an end to a dome end from 60 degrees off its pole down to near the
// pole. On the cylinder the path is all turnarounds, joined at its ends by
// great circles over the domes; each step between two of their points winds
// at the angle tan a = R dphi / dx, which the record it leaves from must
// state within 0.1 degrees (and what the records' five digits leave
// unknown): the payout eye is aimed by it. That holds too for the step that
// leaves a cylinder end, where the record is the great circle's, and the
// step that arrives there winds at the angle the great circle goes on at:
// the fibre meets the dome without a kink, and no gap.
TEST_F(DomeVesselTest, JoiningPathTurnsStateTheAngleTheirPointsWind) {
  struct Case {
    const char* start;
    const char* end;
  };
  const Case cases[] = {{"0", "250"},     {"0", "-290"},     {"100", "-298"},   {"150", "-290"},
                        {"0", "-299.99"}, {"150", "-299.5"}, {"-150", "299.9"}, {"0", "-299.9999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " to " + c.end);
    auto rows = kVessel;
    rows[2] = "400";
    rows[11] = c.start;
    rows[12] = c.end;
    sheet(rows, kSheetCalculate, {kSheetJoiningPath});
    const std::filesystem::path here = program.folder / (std::string(c.start) + " to " + c.end);
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    program.host.files.queue((here / "join.par").string());
    run();
    const double end = 200.001;  // the cylinder ends, at five digits
    const auto steps = testing::cylinder_steps(here / "join.PAY", kR, end);
    ASSERT_GT(steps.size(), 10u);
    double worst = 0;
    double worst_arrival = 0;
    double least = 90;
    int arrivals = 0;
    for (const auto& s : steps) {
      worst = std::max(worst, std::fabs(s.wound - s.stated) - s.rounding);
      least = std::min(least, s.stated);
      if (std::fabs(s.next_x) > end - 0.01) {
        ++arrivals;
        worst_arrival = std::max(worst_arrival, std::fabs(s.wound - s.next_stated) - s.rounding);
      }
    }
    EXPECT_LT(worst, 0.1) << "least angle stated " << least;
    EXPECT_GT(arrivals, 0);
    EXPECT_LT(worst_arrival, 0.1);

    // The turn, from the points, against the length fit's angle law
    // (tests/support/turn_angle_law.h): it unfolds over every pass of the
    // cylinder from the hoop at the start to the end's great circle, whose
    // angle c at the cylinder's end puts its apex at h + R cos c. Each step
    // winds between the angles the law gives its two ends, the mandrel
    // turns by the integral of tan a / R, and the last pass arrives at c.
    // The sheet holds the end as a single-precision real of seven digits,
    // -299.9999 (the nearest the pole it keeps) as -299.99990845: its great
    // circle meets the cylinder at 0.0775 degrees, not the 0.0810 of the
    // typed digits.
    const double end_held = static_cast<float>(testing::read_double(c.end));
    const double joined = std::acos((std::fabs(end_held) - 200) / kR) * 180 / M_PI;
    double unfolded = 0;
    for (const auto& s : steps) unfolded += std::fabs(s.next_x - s.x);
    const double scale =
        unfolded / (testing::turn_length_shape(joined) - testing::turn_length_shape(90));
    double u = 0;
    double slack = 0;  // the written digits of X, over the passes so far
    double off_law = 0;
    double turned = 0;
    double expected = 0;
    double last_arrival = 0;
    double last_rounding = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const auto& s = steps[i];
      if (i == 0 || s.x != steps[i - 1].next_x) slack += 0.01;
      const double next_u = u + std::fabs(s.next_x - s.x);
      const double near_hoop = testing::turn_angle_after(u - slack, scale);
      const double far_from_it = testing::turn_angle_after(next_u + slack, scale);
      off_law =
          std::max({off_law, far_from_it - s.rounding - s.wound, s.wound - near_hoop - s.rounding});
      const double a = testing::turn_angle_after(u, scale);
      const double b = testing::turn_angle_after(next_u, scale);
      if (std::max(a, b) <= 89) {  // the hoop's own rotation grows without bound
        turned += std::tan(s.wound * M_PI / 180) * std::fabs(s.next_x - s.x) / kR;
        expected += testing::turn_rotation_between(a, b, scale, kR);
      }
      if (std::fabs(s.next_x) > end - 0.01) {
        last_arrival = s.wound;
        last_rounding = s.rounding;
      }
      u = next_u;
    }
    EXPECT_LT(off_law, 1e-6) << "joined at " << joined;
    EXPECT_NEAR(turned, expected, 0.002 * expected);
    EXPECT_NEAR(last_arrival, joined, 0.1 + last_rounding);
  }
}

// Joining paths that run from the cylinder to near a pole and back, the
// mandrel turning either way: each eye on its fibre's line ahead of the
// fibre point and never going back round the axis while the fibre goes on
// (the machine would turn the mandrel back under it). Near the pole the
// fibre's line runs far along the axis to the envelope and swings back as
// the turn comes round.
TEST_F(DomeVesselTest, AJoiningPathEyeGoesOnRoundTheAxisWithTheFibre) {
  struct Case {
    const char* length;  // of the cylinder
    const char* start;
    const char* end;
    const char* direction;
  };
  const Case cases[] = {
      {"400", "0", "-299.99", "1"},
      {"400", "-150", "299.9", "1"},
      {"400", "0", "-299.99", "-1"},
      {"300", "0", "249.99", "1"},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::string(c.length) + ", " + c.start + " to " + c.end + ", turning " + c.direction;
    SCOPED_TRACE(name);
    auto rows = kVessel;
    rows[2] = c.length;
    rows[11] = c.start;
    rows[12] = c.end;
    rows[15] = c.direction;
    sheet(rows, kSheetCalculate, {kSheetJoiningPath});
    const std::filesystem::path here = program.folder / ("eye " + name);
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    program.host.files.queue((here / "join.par").string());
    run();
    const PayoutFile pay = PayoutFile::read(here / "join.PAY");
    ASSERT_GT(pay.fibre.size(), 10u);
    for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
      EXPECT_LE(testing::eye_off_fibre_line(pay, i), testing::written_point_slack(pay.eye[i]) +
                                                         testing::written_point_slack(pay.fibre[i]))
          << "record " << i << ": the eye is off its fibre's line";
      EXPECT_GT(testing::eye_along_fibre_line(pay, i), 0) << "record " << i;
    }
    const auto back = testing::largest_eye_step_back(pay, testing::fibre_sense(pay));
    EXPECT_EQ(back.where, "") << "the eye steps back by " << testing::to_text(back.degrees)
                              << " degrees";
  }
}

}  // namespace
}  // namespace wyndra
