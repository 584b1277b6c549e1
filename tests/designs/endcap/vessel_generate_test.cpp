#include "base/written_digits.h"
#include "designs/axisymmetric/endcap/vessel_endcap_generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/folder_snapshot.h"
#include "../../support/numbers.h"
#include "../../support/point_limit_message.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "../eye_round_axis.h"
#include "base/vector_math.h"
#include "cap_geodesic.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "shell/connect_layers.h"

namespace wyndra {
namespace {

using testing::LoggedDesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;

// R1 100, L 400, C1 20, C2 10, shafts 30, 45 degrees, band 10, friction
// 0.2; a spherical left cap and an open right end.
VesselParameters open_right_end() {
  VesselParameters v = vessel_defaults();
  v.at(vessel_p::cylinder_radius) = 100;
  v.at(vessel_p::cylinder_length) = 400;
  v.at(vessel_p::cylinder_clearance) = 20;
  v.at(vessel_p::axial_clearance) = 10;
  v.at(vessel_p::left_shaft) = 30;
  v.at(vessel_p::right_shaft) = 30;
  v.at(vessel_p::wind_angle) = 45;
  v.at(vessel_p::band_width) = 10;
  v.at(vessel_p::left_cap) = kCapSpherical;
  v.at(vessel_p::right_cap) = kCapNone;
  return v;
}

class VesselGenerate : public LoggedDesignBench {
 protected:
  void SetUp() override {
    LoggedDesignBench::SetUp();
    session.program.design_file_name = "tank.par";
  }
  int generate(const VesselParameters& v) {
    int errors = -1;
    vessel_endcap_generate(session, v, errors);
    return errors;
  }
  std::vector<std::string> log() const {
    return testing::text_lines(ScratchFolder::read(folder / "wyndra.log"));
  }
  bool logged(const std::string& line) const {
    const auto all = log();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
};

constexpr char kFrictionBeyond[] =
    "Error: FRiction Coefficient: Value out of range     0.000000     :     1000000.";

// Each check lists its line and the value it checked; a second fault keeps
// the generator from going on where the case itself passes.
TEST_F(VesselGenerate, ChecksListEachErrorInTheLog) {
  const struct {
    const char* name;
    std::function<void(VesselParameters&)> change;
    std::vector<std::string> lines;  // error lines expected
    std::vector<std::string> absent;
    int errors;
  } cases[] = {
      // A narrow band: the geodesic opening R1 sin 1 is more than half of it.
      {"wind angle just below 1",
       [](auto& v) {
         v.at(vessel_p::wind_angle) = 0.99;
         v.at(vessel_p::band_width) = 1;
       },
       {"Error: Invalid Wind angle"},
       {},
       1},
      {"wind angle 1 passes",
       [](auto& v) {
         v.at(vessel_p::wind_angle) = 1.0;
         v.at(vessel_p::band_width) = 1;
         v.at(vessel_p::cylinder_clearance) = 0;
       },
       {"Error: Cylinder clearance zero or negative"},
       {"Error: Invalid Wind angle"},
       1},
      {"wind angle 89.99 passes",
       [](auto& v) {
         v.at(vessel_p::wind_angle) = 89.99;
         v.at(vessel_p::cylinder_clearance) = 0;
       },
       {"Error: Cylinder clearance zero or negative"},
       {"Error: Invalid Wind angle"},
       1},
      {"wind angle 89.995",
       [](auto& v) { v.at(vessel_p::wind_angle) = 89.995; },
       {"Error: Invalid Wind angle"},
       {},
       1},
      {"opening of half a band passes",
       [](auto& v) {
         v.option(vessel_o::non_geodesic) = 1;
         v.at(vessel_p::left_opening) = 5;
         v.at(vessel_p::right_opening) = 5;
         v.at(vessel_p::friction) = 0;
       },
       {"Error: FRiction Coefficient zero or negative"},
       {"Error: Opening smaller than bandwidth/2"},
       1},
      {"opening just below half a band",
       [](auto& v) {
         v.option(vessel_o::non_geodesic) = 1;
         v.at(vessel_p::left_opening) = 4.999;
         v.at(vessel_p::right_opening) = 5;
       },
       {"Error: Opening smaller than bandwidth/2"},
       {},
       1},
      {"torispherical caps without lengths, mandrel direction 0",
       [](auto& v) {
         v.at(vessel_p::left_cap) = kCapTorispherical;
         v.at(vessel_p::right_cap) = kCapConical;
         v.at(vessel_p::direction) = 0;
       },
       {"Error: LH encap R2 zero or negative", "Error: LH encap R3 zero or negative",
        "Warning: LH encap R3<=R1", "Error: RH encap R2 zero or negative",
        "Error: Mandrel Direction must be +1 or -1"},
       {"Error: RH encap R3 zero or negative"},
       4},
      // Every refusal of the coefficient names it by the sheet's label, and
      // one beyond the sheet's range gives the range.
      {"friction far beyond the range",
       [](auto& v) { v.at(vessel_p::friction) = 1e300; },
       {kFrictionBeyond},
       {"Error: FRiction Coefficient zero or negative"},
       1},
      // Beyond the largest a pipe's sheet takes, the open ends' turns
      // (R1 / mu long) would be of nothing: refused by the field's label.
      {"friction 1000000 passes",
       [](auto& v) {
         v.at(vessel_p::friction) = 1e6;
         v.at(vessel_p::cylinder_clearance) = 0;
       },
       {"Error: Cylinder clearance zero or negative"},
       {kFrictionBeyond},
       1},
      {"friction just above 1000000",
       [](auto& v) { v.at(vessel_p::friction) = 1000000.1; },
       {kFrictionBeyond},
       {},
       1},
      {"friction 1e20", [](auto& v) { v.at(vessel_p::friction) = 1e20; }, {kFrictionBeyond}, {}, 1},
      {"friction infinite",
       [](auto& v) { v.at(vessel_p::friction) = INFINITY; },
       {kFrictionBeyond},
       {"Error: FRiction Coefficient zero or negative"},
       1},
      {"friction not a number",
       [](auto& v) { v.at(vessel_p::friction) = std::nan(""); },
       {"Error: FRiction Coefficient is not a number"},
       {kFrictionBeyond, "Error: FRiction Coefficient zero or negative"},
       1},
      {"friction negative",
       [](auto& v) { v.at(vessel_p::friction) = -0.2; },
       {"Error: FRiction Coefficient zero or negative"},
       {kFrictionBeyond},
       1},
      {"nothing given",
       [](auto& v) { v = VesselParameters{}; },
       {"Error: Cylinder radius zero or negative", "Error: Cylinder Length zero or negative",
        "Error: Bandwidth zero or negative", "Error: FRiction Coefficient zero or negative"},
       {},
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.program.log.open(session.program.log_path);  // empties it
    VesselParameters v = open_right_end();
    c.change(v);
    EXPECT_EQ(generate(v), c.errors);
    const auto lines = log();
    for (const auto& line : c.lines) {
      const auto at = std::find(lines.begin(), lines.end(), line);
      ASSERT_NE(at, lines.end()) << line;
      // The value it checked follows on a line of its own.
      ASSERT_NE(at + 1, lines.end());
      EXPECT_NO_THROW(testing::read_double(*(at + 1)));
    }
    for (const auto& line : c.absent) EXPECT_FALSE(logged(line)) << line;
    EXPECT_EQ(lines.back(), "***********End of Vessel Error(s)*************");
    EXPECT_FALSE(std::filesystem::exists(folder / "tank.pay"));
  }
}

TEST_F(VesselGenerate, UnusableCapsAndShortCylindersAreErrors) {
  const double turn = [] {
    const double f = -0.8991425 * std::log(45.0) + 4.0664469;
    return (f * f - 0.00041929866230397503) * 100 / 0.2;
  }();
  const struct {
    const char* name;
    std::function<void(VesselParameters&)> change;
    std::string line;
  } cases[] = {
      {"knuckle above 0.9 R1",
       [](auto& v) {
         v.at(vessel_p::left_cap) = kCapTorispherical;
         v.at(vessel_p::left_r2) = 95;
         v.at(vessel_p::left_r3) = 200;
       },
       "Error: Mandrel not created, check dome parameters R1,R2,R3"},
      {"one open end, L = W/2 + T", [&](auto& v) { v.at(vessel_p::cylinder_length) = 5 + turn; },
       "Error: Cylinder too short for friction turn"},
      {"two open ends, L = W + 2T",
       [&](auto& v) {
         v.at(vessel_p::left_cap) = kCapNone;
         v.at(vessel_p::cylinder_length) = 10 + 2 * turn;
       },
       "Error: Cylinder too short for friction turn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VesselParameters v = open_right_end();
    c.change(v);
    EXPECT_EQ(generate(v), 1);
    EXPECT_TRUE(logged(c.line));
    EXPECT_FALSE(std::filesystem::exists(folder / "tank.pay"));
  }
}

// The digits of a written coordinate, 0.ddddd E+ee: half a unit in the
// fifth.
double half_digit(double v) {
  return ::wyndra::half_last_digit(v, 5);
}

// How far the written fibre points over a cap lie from the geodesic of the
// given moment integrated over it, started where the way out leaves the
// cylinder: the worst distance (less the written digits), where, and how
// many points of the way out (up to the turn) and back were measured. The
// cap lies at side * X beyond the cylinder end at end_x; the payout's
// angles about the axis are taken back by its pattern factor.
struct OffGeodesic {
  double worst = 0;
  double x = 0;
  int out = 0;
  int back = 0;
};
OffGeodesic off_cap_geodesic(const PayoutFile& pay, std::size_t turn, double side, double end_x,
                             const testing::CapMeridian& cap, double moment, double factor,
                             bool back_too = true, double slip = 0) {
  const auto angle_of = [](const PayoutFile::Point& p) { return std::atan2(p.z, p.y); };
  const auto radius = [](const PayoutFile::Point& p) { return std::hypot(p.y, p.z); };
  std::vector<double> theta(pay.fibre.size());
  theta[0] = angle_of(pay.fibre[0]);
  for (std::size_t i = 1; i < pay.fibre.size(); ++i)
    theta[i] = theta[i - 1] +
               std::remainder(angle_of(pay.fibre[i]) - angle_of(pay.fibre[i - 1]), 2 * M_PI);
  // The last point of the way out at the cylinder's end or before it.
  std::size_t entry = turn;
  while (entry > 0 && side * (pay.fibre[entry].x - end_x) > 0.01) --entry;
  OffGeodesic off;
  if (entry == turn) return off;
  const double s0 = side * (pay.fibre[entry].x - end_x);
  const double sense = theta[turn] > theta[entry] ? 1 : -1;
  const auto geodesic = slip == 0
                            ? testing::cap_geodesic(cap, moment, s0, 0, sense, 0.02)
                            : testing::cap_slipping_path(cap, moment, s0, 0, sense, slip, 0.02);
  for (std::size_t i = entry; i < pay.fibre.size(); ++i) {
    const PayoutFile::Point& p = pay.fibre[i];
    const double s = cap.arc_at(side * (p.x - end_x), radius(p));
    if (i > turn && (!back_too || s < s0)) break;  // back on the cylinder
    const bool out_way = i <= turn;
    const double phi = (theta[i] - theta[entry]) / factor;
    const double digits =
        6 * std::max({half_digit(p.x), half_digit(p.y), half_digit(p.z), half_digit(radius(p))});
    const double d = testing::off_geodesic(geodesic, out_way, s, phi, cap.radius(s)) - digits;
    if (d > off.worst) {
      off.worst = d;
      off.x = p.x;
    }
    ++(out_way ? off.out : off.back);
  }
  return off;
}

// The radius of the mandrel at x: the spherical left cap, the cylinder.
double profile_radius(double x) {
  if (x >= -200) return 100;
  const double u = x + 200;
  return std::sqrt(std::max(0.0, 100 * 100 - u * u));
}

TEST_F(VesselGenerate, OpenRightEndWindsTheDomeGeodesically) {
  take_first_pattern();
  ASSERT_EQ(generate(open_right_end()), 0);
  EXPECT_TRUE(wrote("Created Mandrel File>>> tank.mnd"));
  const PayoutFile pay = PayoutFile::read(folder / "tank.pay");
  EXPECT_EQ(pay.type, 37);
  EXPECT_EQ(pay.passes, 45);  // 2 pi 100 cos 45 / 10 + 0.5 = 44.93
  for (const char* key : {"$BAND-PAT-NO=", "$DWELL-MODE=", "$DWELL-SPLIT-LH=", "$PROGRESSION=",
                          "$ROTATION-PRE-PATTERN=", "$ROTATION-POST-PATTERN=", "$PAY-VERSION="})
    EXPECT_TRUE(pay.vars.count(key)) << key;
  EXPECT_EQ(pay.var("$DWELL-SPLIT-LH="), 0);
  EXPECT_EQ(pay.vars.count("$CYLINDER-END1-X="), 0u);
  ASSERT_GT(pay.fibre.size(), 100u);
  // Every fibre point lies on the mandrel; the path turns at the geodesic
  // opening R1 sin 45 on the dome and half a band short of the open end.
  double lowest = 1e9;
  double highest = -1e9;
  for (const auto& p : pay.fibre) {
    EXPECT_NEAR(std::hypot(p.y, p.z), profile_radius(p.x), 0.01) << p.x;
    lowest = std::min(lowest, p.x);
    highest = std::max(highest, p.x);
  }
  EXPECT_NEAR(lowest, -200 - 100 * std::sqrt(0.5), 0.01);
  EXPECT_NEAR(highest, 195, 0.01);
  // The circuit leaves the dome from its turn and comes back to it at the
  // end: each way over the dome, taken from the cylinder to the turn, lies
  // on the geodesic of moment R1 sin 45 integrated over the hemisphere,
  // within 0.1 and the written digits. Outside dwell mode the rotations
  // are written scaled by the pattern's factor.
  const double factor = pay.var("$DWELL-MODE=") == 1 ? 1.0 : pay.var("$PROGRESSION=");
  const testing::CapMeridian hemisphere(kCapSpherical, 100, 0, 0);
  std::size_t leaves = 0;
  while (leaves + 1 < pay.fibre.size() && pay.fibre[leaves].x < -200 - 0.01) ++leaves;
  std::size_t arrives = pay.fibre.size() - 1;
  while (arrives > 0 && pay.fibre[arrives - 1].x < -200 - 0.01) --arrives;
  ASSERT_LT(leaves, arrives);
  PayoutFile leaving;
  leaving.fibre.assign(pay.fibre.rend() - static_cast<std::ptrdiff_t>(leaves) - 1,
                       pay.fibre.rend());
  PayoutFile arriving;
  arriving.fibre.assign(pay.fibre.begin() + static_cast<std::ptrdiff_t>(arrives) - 1,
                        pay.fibre.end());
  for (const PayoutFile* way : {&leaving, &arriving}) {
    std::size_t turn = 0;
    for (std::size_t i = 0; i < way->fibre.size(); ++i)
      if (way->fibre[i].x < way->fibre[turn].x) turn = i;
    const OffGeodesic off =
        off_cap_geodesic(*way, turn, -1, -200, hemisphere, 100 * std::sqrt(0.5), factor, false);
    EXPECT_GT(off.out, 10);
    EXPECT_LT(off.worst, 0.1) << "off the geodesic at X " << off.x;
  }
  // The eye keeps outside the part.
  for (std::size_t i = 0; i < pay.eye.size(); ++i)
    EXPECT_GE(std::hypot(pay.eye[i].y, pay.eye[i].z) + 1e-3,
              std::hypot(pay.fibre[i].y, pay.fibre[i].z));
  // The geodesic from R1 sin 45 meets the cylinder at 45 degrees: no friction.
  EXPECT_TRUE(wrote("Left Hand (LH) Encap Data"));
  EXPECT_TRUE(wrote("Endcap Friction Value:    0.000"));
  EXPECT_TRUE(wrote("Band Centre:    70.71"));
  EXPECT_TRUE(wrote("Geodesic Wind Angle endcap opening:    45.00"));
  EXPECT_TRUE(wrote("Number of cycles/layer            45"));
  EXPECT_FALSE(wrote("Right Hand (RH) Encap Data"));
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(VesselGenerate, TwoOpenEndsWindAPipe) {
  VesselParameters v = open_right_end();
  v.at(vessel_p::left_cap) = kCapNone;
  v.at(vessel_p::cylinder_length) = 1000;
  take_first_pattern();
  ASSERT_EQ(generate(v), 0);
  const PayoutFile pay = PayoutFile::read(folder / "tank.pay");
  double lowest = 1e9;
  double highest = -1e9;
  for (const auto& p : pay.fibre) {
    EXPECT_NEAR(std::hypot(p.y, p.z), 100, 0.01);
    lowest = std::min(lowest, p.x);
    highest = std::max(highest, p.x);
  }
  EXPECT_NEAR(lowest, -495, 0.01);
  EXPECT_NEAR(highest, 495, 0.01);
  EXPECT_FALSE(wrote("Left Hand (LH) Encap Data"));
}

// An open left end and a right cap: the circuit goes over the dome and back
// between its two helical passes.
TEST_F(VesselGenerate, OpenLeftEndTurnsOverTheRightDome) {
  VesselParameters v = open_right_end();
  v.at(vessel_p::left_cap) = kCapNone;
  v.at(vessel_p::right_cap) = kCapConical;
  v.at(vessel_p::right_r2) = 100;
  take_first_pattern();
  ASSERT_EQ(generate(v), 0);
  const PayoutFile pay = PayoutFile::read(folder / "tank.pay");
  double lowest = 1e9;
  double highest = -1e9;
  for (const auto& p : pay.fibre) {
    // The cone runs from the cylinder end at 200 to its apex at 300.
    const double r = p.x <= 200 ? 100 : 300 - p.x;
    EXPECT_NEAR(std::hypot(p.y, p.z), r, 0.01) << p.x;
    lowest = std::min(lowest, p.x);
    highest = std::max(highest, p.x);
  }
  EXPECT_NEAR(lowest, -195, 0.01);
  EXPECT_NEAR(highest, 300 - 100 * std::sqrt(0.5), 0.01);
  EXPECT_TRUE(wrote("Right Hand (RH) Encap Data"));
}

// A cap with no point at its opening. The open vessel finds no friction
// value, which is warned and counted as no input error; the closed vessel
// refuses the opening by its field, an error the log lists. Neither writes
// a file.
TEST_F(VesselGenerate, AnOpeningOffTheCapIsNotWound) {
  for (const int right : {kCapNone, kCapSpherical}) {
    SCOPED_TRACE(right);
    host.dialog_host.boxes.clear();
    VesselParameters v = open_right_end();
    v.at(vessel_p::right_cap) = right;
    v.option(vessel_o::non_geodesic) = 1;
    v.at(vessel_p::left_opening) = 120;
    v.at(vessel_p::right_opening) = 70;
    if (right == kCapNone) {
      EXPECT_EQ(generate(v), 0);
      ASSERT_FALSE(host.dialog_host.boxes.empty());
      EXPECT_EQ(host.dialog_host.boxes.back().text, "no solution found, check input data");
    } else {
      EXPECT_EQ(generate(v), 1);
      EXPECT_TRUE(host.dialog_host.boxes.empty());
      const auto lines = log();
      const auto at = std::find(lines.begin(), lines.end(),
                                "Error: End Opening Radius Left: at or beyond the Cylinder "
                                "Radius (R1)");
      ASSERT_NE(at, lines.end());
      ASSERT_NE(at + 1, lines.end());
      EXPECT_EQ(testing::read_double(*(at + 1)), 120);
      EXPECT_EQ(lines.back(), "***********End of Vessel Error(s)*************");
    }
    EXPECT_EQ(files(), std::vector<std::string>{"wyndra.log"});
  }
}

// The mandrel and payout files stand or fall together: a cancelled pattern
// writes neither.
TEST_F(VesselGenerate, CancelledPatternWritesNeitherFile) {
  click_next_dialog(platform::id_cancel);
  EXPECT_EQ(generate(open_right_end()), 0);
  EXPECT_EQ(files(), std::vector<std::string>{"wyndra.log"});
  EXPECT_EQ(host.text.raw.find("Created Mandrel File"), std::string::npos);
}

TEST_F(VesselGenerate, FrictionAboveTheCoefficientIsReported) {
  VesselParameters v = open_right_end();
  v.option(vessel_o::non_geodesic) = 1;
  v.at(vessel_p::left_opening) = 60;  // geodesic: 36.9 degrees at the cylinder
  v.at(vessel_p::right_opening) = 60;
  v.at(vessel_p::friction) = 0.05;
  v.at(vessel_p::cylinder_length) = 3000;
  take_first_pattern();
  ASSERT_EQ(generate(v), 0);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Friction needed is too high, check text window");
}

// Both caps present: the path laid on the caps and the cylinder, its
// payout made by the payout creator.
TEST_F(VesselGenerate, ClosedVesselTurnsAtBothOpenings) {
  connect_higher_layers(session);                         // the payout of the laid path
  session.program.window.client_rect = {0, 0, 800, 600};  // where the build-up draws
  VesselParameters v = open_right_end();
  v.at(vessel_p::right_cap) = kCapSpherical;
  take_first_pattern();
  ASSERT_EQ(generate(v), 0);
  // The payout creator names the file after the fibre path.
  ASSERT_TRUE(std::filesystem::exists(folder / "tank.PAY")) << host.text.raw;
  const PayoutFile pay = PayoutFile::read(folder / "tank.PAY");
  EXPECT_EQ(pay.type, 37);
  EXPECT_EQ(pay.var("$CYLINDER-END1-X="), -200);
  EXPECT_EQ(pay.var("$CYLINDER-END2-X="), 200);
  EXPECT_TRUE(wrote("Right Hand (RH) Encap Data"));
  EXPECT_TRUE(wrote("User Specified Wind Angle:    45.00"));
  // Geodesic openings on two hemispheres: the path turns at R1 sin 45 on
  // both and needs no dome friction.
  int reported = 0;
  const std::string label = "Endcap Friction Value:";
  for (auto at = host.text.raw.find(label); at != std::string::npos;
       at = host.text.raw.find(label, at + 1)) {
    const std::string field = host.text.raw.substr(at + label.size(), 10);
    if (field.find('%') != std::string::npos) continue;
    EXPECT_EQ(testing::read_double(field), 0) << field;
    ++reported;
  }
  EXPECT_EQ(reported, 2);
  EXPECT_TRUE(wrote("Band Edge:      67.07"));
  const auto extreme = std::minmax_element(pay.fibre.begin(), pay.fibre.end(),
                                           [](const auto& a, const auto& b) { return a.x < b.x; });
  // Within the written digits.
  EXPECT_NEAR(extreme.first->x, -200 - 100 * std::sqrt(0.5), 0.005);
  EXPECT_NEAR(extreme.second->x, 200 + 100 * std::sqrt(0.5), 0.005);
  EXPECT_FALSE(wrote("Total Fibre Length           0.0"));
  // A sound vessel reports no error on the way.
  EXPECT_EQ(host.text.raw.find("ERROR"), std::string::npos) << host.text.raw;
}

// At 60 degrees the cap's geodesic from the start opening meets the
// cylinder at the wind angle and turns at the far opening: no friction at
// all.
TEST_F(VesselGenerate, ClosedVesselOnGeodesicOpeningsWindsWithoutFriction) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  VesselParameters v = open_right_end();
  v.at(vessel_p::right_cap) = kCapSpherical;
  v.at(vessel_p::wind_angle) = 60;
  take_first_pattern();
  ASSERT_EQ(generate(v), 0);
  const auto times = [&](const std::string& text) {
    int n = 0;
    for (auto at = host.text.raw.find(text); at != std::string::npos;
         at = host.text.raw.find(text, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(times("Endcap Friction Value:    0.000"), 2);
  EXPECT_EQ(times("Endcap Friction Value:      0.0%"), 2);
  // The path turns at R1 sin 60 on both hemispheres.
  const PayoutFile pay = PayoutFile::read(folder / "tank.PAY");
  const auto extreme = std::minmax_element(pay.fibre.begin(), pay.fibre.end(),
                                           [](const auto& a, const auto& b) { return a.x < b.x; });
  const double turn = 200 + 100 * std::cos(60 / 57.29577951308232);
  EXPECT_NEAR(extreme.first->x, -turn, 0.005);
  EXPECT_NEAR(extreme.second->x, turn, 0.005);
}

// Openings off the geodesic, started on the right cap: both domes need
// friction, and the path turns at each cap's opening.
TEST_F(VesselGenerate, ClosedVesselWithFrictionOnBothDomes) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  VesselParameters v = open_right_end();
  v.at(vessel_p::right_cap) = kCapSpherical;
  v.option(vessel_o::non_geodesic) = 1;
  v.option(vessel_o::start_right) = 1;
  v.at(vessel_p::left_opening) = 60;
  v.at(vessel_p::right_opening) = 65;
  v.at(vessel_p::friction) = 0.3;
  take_first_pattern();
  ASSERT_EQ(generate(v), 0);
  const PayoutFile pay = PayoutFile::read(folder / "tank.PAY");
  const auto extreme = std::minmax_element(pay.fibre.begin(), pay.fibre.end(),
                                           [](const auto& a, const auto& b) { return a.x < b.x; });
  EXPECT_NEAR(extreme.first->x, -200 - std::sqrt(100 * 100 - 60 * 60), 1.5);
  EXPECT_NEAR(extreme.second->x, 200 + std::sqrt(100 * 100 - 65 * 65), 1.5);
  EXPECT_NEAR(std::hypot(extreme.first->y, extreme.first->z), 60, 1);
  EXPECT_NEAR(std::hypot(extreme.second->y, extreme.second->z), 65, 1);
  EXPECT_FALSE(wrote("Endcap Friction Value:   -0.000"));
  EXPECT_FALSE(wrote("Endcap Friction Value:    0.000"));
  EXPECT_EQ(host.text.raw.find("ERROR"), std::string::npos) << host.text.raw;
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A band so wide that one circuit covers the cylinder: no pattern to
// choose, warned, and the circuit written all the same.
TEST_F(VesselGenerate, OneCircuitWindsWithoutAPattern) {
  VesselParameters v = open_right_end();
  v.at(vessel_p::wind_angle) = 80;
  v.at(vessel_p::band_width) = 150;  // 2 pi 100 cos 80 / 150 + 0.5 = 1.23
  v.at(vessel_p::cylinder_length) = 2000;
  ASSERT_EQ(generate(v), 0);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.front().text, "No pattern possibilities,less than 2 cycles");
  EXPECT_EQ(count_shown(112), 0);
  const PayoutFile pay = PayoutFile::read(folder / "tank.pay");
  EXPECT_EQ(pay.passes, 1);
  EXPECT_EQ(pay.var("$BAND-PAT-NO="), 0);
  EXPECT_EQ(pay.var("$DWELL-MODE="), 0);
  EXPECT_EQ(pay.var("$PROGRESSION="), 1);
  EXPECT_GT(pay.fibre.size(), 50u);
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// The closed vessel on a mandrel turning the other way, started on either
// cap: the path still turns at both openings. Each start runs in a folder of
// its own, so that it is judged by the file it wrote.
TEST_F(VesselGenerate, ClosedVesselTurningTheOtherWay) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  for (const int start_right : {0, 1}) {
    SCOPED_TRACE(start_right);
    const std::filesystem::path run = folder / (start_right == 1 ? "right" : "left");
    std::filesystem::create_directories(run);
    std::filesystem::current_path(run);
    VesselParameters v = open_right_end();
    v.at(vessel_p::right_cap) = kCapSpherical;
    v.at(vessel_p::direction) = -1;
    v.option(vessel_o::start_right) = start_right;
    take_first_pattern();
    ASSERT_EQ(generate(v), 0);
    ASSERT_TRUE(std::filesystem::exists(run / "tank.PAY")) << host.text.raw;
    const PayoutFile pay = PayoutFile::read(run / "tank.PAY");
    const auto extreme = std::minmax_element(
        pay.fibre.begin(), pay.fibre.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    EXPECT_NEAR(extreme.first->x, -200 - 100 * std::sqrt(0.5), 1.5);
    EXPECT_NEAR(extreme.second->x, 200 + 100 * std::sqrt(0.5), 1.5);
  }
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// The values of the third record of a payout file: circuits, elements per
// revolution, clearance, band width, rotation per circuit.
std::vector<double> pass_record(const std::filesystem::path& path) {
  const auto lines = testing::text_lines(ScratchFolder::read(path));
  std::vector<double> values;
  std::istringstream in(lines.at(2));
  double v = 0;
  while (in >> v) values.push_back(v);
  return values;
}

// A closed vessel started on its right cap at 45 degrees: its payout is
// written without asking for thickness options, states the vessel's band
// width and as many circuits as the report, and those cover the cylinder
// (2 pi R1 cos 45 / W = 44.43 band widths round it).
TEST_F(VesselGenerate, RightStartClosedVesselStatesItsBandAndCircuits) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  const struct { double length, direction, friction; } cases[] = {{400, 1, 0.2}, {600, -1, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::filesystem::path run = folder / ("L" + std::to_string(int(c.length)));
    std::filesystem::create_directories(run);
    std::filesystem::current_path(run);
    host.text.raw.clear();
    host.dialog_host.shown.clear();
    VesselParameters v = open_right_end();
    v.at(vessel_p::right_cap) = kCapSpherical;
    v.at(vessel_p::cylinder_length) = c.length;
    v.at(vessel_p::direction) = c.direction;
    v.at(vessel_p::friction) = c.friction;
    v.option(vessel_o::start_right) = 1;
    take_first_pattern();
    ASSERT_EQ(generate(v), 0);
    EXPECT_EQ(count_shown(139), 0);
    ASSERT_TRUE(std::filesystem::exists(run / "tank.PAY")) << host.text.raw;
    const std::vector<double> header = pass_record(run / "tank.PAY");
    ASSERT_GE(header.size(), 4u);
    EXPECT_EQ(header[3], 10);
    const double cover = 2 * M_PI * 100 * std::cos(M_PI / 4) / 10;
    EXPECT_GE(header[0], std::floor(cover));
    EXPECT_LE(header[0], std::ceil(cover));
    const auto lines = host.text.lines();
    const auto cycles = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("Number of cycles/layer");
    });
    // A sound vessel reports no error on the way.
    EXPECT_EQ(host.text.raw.find("ERROR"), std::string::npos) << host.text.raw;
    ASSERT_NE(cycles, lines.end());
    EXPECT_EQ(testing::read_double(cycles->substr(std::string("Number of cycles/layer").size())),
              header[0]);
  }
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// An open-ended vessel so long that its helices alone hold more points than
// a payout: refused before the mandrel is written (2 x 1000000 tan 45 / 100
// radians, a point every 9 degrees: 127324 points).
TEST_F(VesselGenerate, TooManyPointsWritesNothing) {
  VesselParameters v = open_right_end();
  v.at(vessel_p::cylinder_length) = 1000000;
  EXPECT_EQ(generate(v), 0);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_TRUE(host.dialog_host.boxes[0].text.starts_with("Too many payout points for the vessel: "))
      << host.dialog_host.boxes[0].text;
  EXPECT_FALSE(std::filesystem::exists(folder / "tank.mnd"));
  EXPECT_FALSE(std::filesystem::exists(folder / "tank.pay"));
}

// Just short of that, the helices fit and the friction turns and the dwell
// at the open end take the circuit past the limit: only the laid circuit
// knows, and it is refused before either file is written.
TEST_F(VesselGenerate, TurnsAndDwellsPastThePointLimitWriteNothing) {
  VesselParameters v = open_right_end();
  v.at(vessel_p::cylinder_length) = 785000;
  take_first_pattern();
  generate(v);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  const std::string& said = host.dialog_host.boxes.back().text;
  EXPECT_GT(testing::refused_point_count(said, "the vessel"), 99999) << said;
  for (const char* name : {"tank.mnd", "tank.pay", "tank.PAY"})
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// An open vessel after a closed one of the same name replaces its tank.PAY
// (names match ignoring case) and keeps and shows the name on disk.
TEST_F(VesselGenerate, AnOpenRunAfterAClosedOneNamesTheFileOnDisk) {
  ScratchFolder::write(folder / "tank.PAY", "earlier\n");
  take_first_pattern();
  ASSERT_EQ(generate(open_right_end()), 0);
  EXPECT_EQ(session.program.payout_file_name, "tank.PAY");
  const auto names = files();
  EXPECT_EQ(std::count(names.begin(), names.end(), "tank.PAY"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "tank.pay"), 0);
  const PayoutFile pay = PayoutFile::read(folder / "tank.PAY");
  EXPECT_EQ(pay.type, 37);
  EXPECT_EQ(pay.passes, 45);
}

// And the other way round: a closed vessel after an open one of the same
// name replaces its tank.pay, and the name kept and shown is tank.pay too.
TEST_F(VesselGenerate, AClosedRunAfterAnOpenOneNamesTheFileOnDisk) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  take_first_pattern();
  ASSERT_EQ(generate(open_right_end()), 0);
  ASSERT_TRUE(std::filesystem::exists(folder / "tank.pay"));
  VesselParameters v = open_right_end();
  v.at(vessel_p::right_cap) = kCapSpherical;
  take_first_pattern();
  ASSERT_EQ(generate(v), 0);
  EXPECT_EQ(session.program.payout_file_name, "tank.pay");
  const auto names = files();
  EXPECT_EQ(std::count(names.begin(), names.end(), "tank.pay"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "tank.PAY"), 0);
  EXPECT_EQ(PayoutFile::read(folder / "tank.pay").type, 37);
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A closed vessel so long that its laid circuit (a point every 6 degrees
// round a radius of 1, over 20000 radians) does not fit the path store:
// refused, and neither its mandrel nor its payout is left behind.
TEST_F(VesselGenerate, ClosedVesselOfTooManyPointsWritesNothing) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  VesselParameters v = open_right_end();
  v.at(vessel_p::right_cap) = kCapSpherical;
  v.at(vessel_p::cylinder_radius) = 1;
  v.at(vessel_p::band_width) = 0.5;
  v.at(vessel_p::cylinder_length) = 20000;
  take_first_pattern();
  EXPECT_EQ(generate(v), 0);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u) << host.text.raw;
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Path data storage full");
  EXPECT_EQ(files(), std::vector<std::string>{"wyndra.log"});
  EXPECT_EQ(host.text.raw.find("Created Mandrel File"), std::string::npos);
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A payout that cannot be saved (the disk fills behind the mandrel) leaves
// the mandrel and payout of the run before as they were, and no line says
// that a file was created; for the open and the closed vessel.
TEST_F(VesselGenerate, AFailedPayoutSaveKeepsTheFilesOfTheRunBefore) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  const struct {
    const char* name;
    int right_cap;
    const char* payout;
  } cases[] = {{"open", kCapNone, "tank.pay"}, {"closed", kCapSpherical, "tank.PAY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& name : files())
      if (name != "wyndra.log") std::filesystem::remove(folder / name);
    VesselParameters v = open_right_end();
    v.at(vessel_p::right_cap) = c.right_cap;
    take_first_pattern();
    ASSERT_EQ(generate(v), 0);
    ASSERT_TRUE(std::filesystem::exists(folder / c.payout));
    const auto before = testing::folder_snapshot(folder.path());
    const long long mandrel = static_cast<long long>(before.at("tank.mnd").size());
    // A longer cylinder: a mandrel of other bytes, which fits; its payout
    // does not.
    v.at(vessel_p::cylinder_length) = 500;
    host.disk.fill_after(folder.str(), mandrel + 100);
    host.dialog_host.boxes.clear();
    host.text.raw.clear();
    take_first_pattern();
    generate(v);
    host.disk = platform::fake::FakeFileSystem();
    const auto& boxes = host.dialog_host.boxes;
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const auto& box) {
      // The open vessel's payout is tank.pay, the closed vessel's tank.PAY.
      return box.text == "Error writing to payout file tank.pay" ||
             box.text == "Error writing to payout file tank.PAY";
    })) << (boxes.empty() ? "no box" : boxes.back().text);
    EXPECT_EQ(host.text.raw.find("Created Mandrel File"), std::string::npos);
    auto after = testing::folder_snapshot(folder.path());
    after.erase("wyndra.log");
    auto kept = before;
    kept.erase("wyndra.log");
    EXPECT_EQ(after, kept);
  }
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// A closed vessel at the geodesic openings (R1 sin a on both caps): the
// path from the hoop at the start opening crosses the cylinder at a with no
// friction, whatever the caps (Clairaut: r sin(angle) stays R1 sin a), and
// turns on the far cap where its radius meets that opening. Both legs over
// the far cap keep r sin(angle to the meridian) at the opening radius. With
// openings of their own (Non-Geodesic) the friction searched on each dome
// brings the path to the cylinder at a and turns it at the far opening.
// Each case runs in a folder of its own, once with the payout's point
// filter and once with a machine that filters nothing, whose payout holds
// every traced point of both legs: there the way back lies on the way out
// mirrored through the turn's meridian.
TEST_F(VesselGenerate, ClosedVesselTurnsAtTheFarOpeningOnMirrorGeodesics) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  struct Case {
    int left, right;  // cap kinds
    double angle;     // degrees
    int start_right;
    int direction;
    double opening = 0;  // of both caps, Non-Geodesic; 0: the geodesic R1 sin a
    double depth = 0;    // of a cone or an ellipse; 0: 100 and 60
  };
  const Case cases[] = {
      {kCapSpherical, kCapSpherical, 45, 0, 1},
      {kCapSpherical, kCapSpherical, 45, 1, 1},
      {kCapSpherical, kCapSpherical, 60, 0, -1},
      {kCapSpherical, kCapSpherical, 20, 1, -1},
      {kCapSpherical, kCapSpherical, 30, 0, 1},
      {kCapTorispherical, kCapTorispherical, 30, 0, 1},
      {kCapTorispherical, kCapTorispherical, 20, 1, -1},
      {kCapSpherical, kCapTorispherical, 45, 0, 1},
      {kCapElliptical, kCapElliptical, 45, 1, -1},
      {kCapConical, kCapConical, 45, 0, 1},
      {kCapConical, kCapConical, 60, 1, -1},
      {kCapTorispherical, kCapElliptical, 60, 1, 1},
      {kCapElliptical, kCapConical, 30, 0, -1},
      {kCapConical, kCapSpherical, 20, 1, 1},
      {kCapSpherical, kCapElliptical, 30, 0, 1},
      // The friction searched on the far dome decides where it turns: every
      // cap kind on either side, out from the moment and in towards it.
      {kCapSpherical, kCapSpherical, 45, 0, 1, 65},
      {kCapSpherical, kCapSpherical, 45, 1, -1, 65},
      {kCapTorispherical, kCapElliptical, 30, 1, -1, 45},
      {kCapElliptical, kCapTorispherical, 30, 0, 1, 45},
      {kCapSpherical, kCapConical, 60, 0, -1, 85},
      {kCapElliptical, kCapElliptical, 20, 1, 1, 32},
      // Caps over which the geodesic turns more than half way round the
      // axis before it turns back: 221 degrees on the cone, 336 on the
      // ellipse (Clairaut).
      {kCapConical, kCapConical, 20, 0, 1, 0, 300},
      {kCapElliptical, kCapSpherical, 60, 1, -1, 0, 400},
      // Started on such an ellipse, where friction can hold the fibre on
      // the start hoop: it goes round it no more than a few times.
      {kCapElliptical, kCapElliptical, 60, 1, 1, 0, 400},
      {kCapSpherical, kCapElliptical, 60, 1, -1, 0, 400},
  };
  const double r1 = 100;
  const double half = 200;  // of the cylinder
  const auto as_vec = [](const PayoutFile::Point& p) { return Vec3{p.x, p.y, p.z}; };
  const auto radius = [](const PayoutFile::Point& p) { return std::hypot(p.y, p.z); };
  for (const Case& c : cases) {
    for (const bool every_point : {false, true}) {
      const std::string name = "caps " + std::to_string(c.left) + std::to_string(c.right) + " at " +
                               std::to_string(int(c.angle)) + (c.start_right ? " right" : " left") +
                               (c.direction > 0 ? " +1" : " -1") +
                               (c.opening > 0 ? " non-geodesic" : "") + (every_point ? " all" : "");
      SCOPED_TRACE(name);
      const std::filesystem::path run = folder / name;
      std::filesystem::create_directories(run);
      std::filesystem::current_path(run);
      session.post.sm.sm_filter_length = every_point ? 1e-9 : 0;
      session.post.sm.sm_filter_angle = every_point ? 1e-9 : 0;
      VesselParameters v = open_right_end();
      v.at(vessel_p::left_cap) = c.left;
      v.at(vessel_p::right_cap) = c.right;
      for (const auto& [cap, r2, r3] :
           {std::tuple{c.left, vessel_p::left_r2, vessel_p::left_r3},
            std::tuple{c.right, vessel_p::right_r2, vessel_p::right_r3}}) {
        // A knuckle of 20 under a crown of 150, an ellipse 60 deep, a cone
        // 100 high.
        v.at(r2) = cap == kCapTorispherical ? 20
                   : c.depth > 0            ? c.depth
                   : cap == kCapElliptical  ? 60
                                            : 100;
        v.at(r3) = cap == kCapTorispherical ? 150 : 0;
      }
      v.at(vessel_p::wind_angle) = c.angle;
      v.at(vessel_p::direction) = c.direction;
      v.option(vessel_o::start_right) = c.start_right;
      if (c.opening > 0) {
        v.option(vessel_o::non_geodesic) = 1;
        v.at(vessel_p::left_opening) = c.opening;
        v.at(vessel_p::right_opening) = c.opening;
      }
      host.dialog_host.boxes.clear();
      take_first_pattern();
      ASSERT_EQ(generate(v), 0);
      ASSERT_TRUE(std::filesystem::exists(run / "tank.PAY")) << host.text.raw;
      const PayoutFile pay = PayoutFile::read(run / "tank.PAY");
      ASSERT_GT(pay.fibre.size(), 20u);

      const double opening = c.opening > 0 ? c.opening : r1 * std::sin(c.angle * M_PI / 180);
      const double far = c.start_right ? -1 : 1;  // the side of the far cap
      // The far turn: the point of least radius over the far cap (its X,
      // five digits in the records, ties with its neighbours').
      std::size_t turn = 0;
      for (std::size_t i = 0; i < pay.fibre.size(); ++i)
        if (far * pay.fibre[i].x > half &&
            (far * pay.fibre[turn].x <= half || radius(pay.fibre[i]) < radius(pay.fibre[turn])))
          turn = i;
      EXPECT_NEAR(radius(pay.fibre[turn]) / opening, 1, 0.001) << radius(pay.fibre[turn]);

      // The payout turns every point about the axis by the band pattern's
      // factor on the rotation it has come (the circuits then close the
      // pattern), the factor its header states. Taken back by it, the way
      // over the cylinder winds at the wind angle (Clairaut from the hoop
      // at the opening, R1 sin a), out and back.
      const double factor = pay.var("$PROGRESSION=");
      ASSERT_GT(factor, 0.5);
      const auto angle_of = [](const PayoutFile::Point& p) { return std::atan2(p.z, p.y); };
      const auto turned = [&](const PayoutFile::Point& a, const PayoutFile::Point& b) {
        return std::remainder(angle_of(b) - angle_of(a), 2 * M_PI);
      };
      double angle_out = 0;  // over the cylinder on the way out
      for (const bool out_way : {true, false}) {
        double turned_over_cylinder = 0;
        double along_cylinder = 0;
        for (std::size_t i = 1; i < pay.fibre.size(); ++i) {
          const PayoutFile::Point& a = pay.fibre[i - 1];
          const PayoutFile::Point& b = pay.fibre[i];
          if ((i <= turn) != out_way || std::fabs(a.x) > half || std::fabs(b.x) > half) continue;
          turned_over_cylinder += std::fabs(turned(a, b)) / factor;
          along_cylinder += std::fabs(b.x - a.x);
        }
        ASSERT_GT(along_cylinder, half) << "no way over the cylinder";
        const double angle = std::atan(r1 * turned_over_cylinder / along_cylinder);
        EXPECT_NEAR(angle * 180 / M_PI, c.angle, 0.01) << (out_way ? "out" : "back");
        if (out_way) angle_out = angle;
      }
      // The band pattern closes: the circuits, each turning the mandrel as
      // far as its written points do from the first to the last, come round
      // a whole number of turns; and there are as many as bands fit round
      // the cylinder across the fibre, 2 pi R1 cos a / W, give or take its
      // rounding.
      if (!every_point) {
        const std::vector<double> record = pass_record(run / "tank.PAY");
        ASSERT_GE(record.size(), 4u);
        const double circuits = record[0];
        double circuit_turn = 0;
        for (std::size_t i = 1; i < pay.fibre.size(); ++i)
          circuit_turn += turned(pay.fibre[i - 1], pay.fibre[i]);
        const double turns = circuits * circuit_turn / (2 * M_PI);
        EXPECT_NEAR(turns, std::round(turns), 1e-3) << circuits << " circuits";
        const double cover = 2 * M_PI * r1 * std::cos(c.angle * M_PI / 180) / 10;
        EXPECT_GE(circuits, std::floor(cover));
        EXPECT_LE(circuits, std::ceil(cover));
      }
      const auto as_traced = [&](const PayoutFile::Point& a, const PayoutFile::Point& b) {
        const double theta = angle_of(a) + turned(a, b) / factor;
        const double r = radius(b);
        return PayoutFile::Point{b.x, r * std::cos(theta), r * std::sin(theta)};
      };

      // The legs over the far cap: the way out up to the turn, the way back
      // from it. Each is measured on its own against the opening radius, the
      // way back from the turn itself: mirrored about any other point it
      // would leave the turn off its geodesic.
      std::vector<PayoutFile::Point> out;
      std::vector<PayoutFile::Point> back;
      for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
        if (far * pay.fibre[i].x < half) continue;
        if (i <= turn) out.push_back(pay.fibre[i]);
        if (i >= turn) back.push_back(pay.fibre[i]);
      }
      ASSERT_GE(out.size(), 2u);
      ASSERT_GE(back.size(), 2u);
      // With friction on the far dome the moment changes along the legs.
      const std::vector<const std::vector<PayoutFile::Point>*> geodesic_legs =
          c.opening > 0 ? std::vector<const std::vector<PayoutFile::Point>*>{}
                        : std::vector<const std::vector<PayoutFile::Point>*>{&out, &back};
      // Clairaut: on the far cap r sin(angle to the meridian) stays the
      // opening radius on both legs. For the straight step a -> b it is
      // (a x b)_x / |b - a|, the same at every point of the step.
      const int far_kind = far > 0 ? c.right : c.left;
      const double far_r2 = far_kind == kCapTorispherical ? 20.0
                            : c.depth > 0                 ? c.depth
                            : far_kind == kCapElliptical  ? 60.0
                                                          : 100.0;
      // The least radius of curvature the fibre meets there: the knuckle,
      // the ellipse's rim (b^2 / a) or pole (a^2 / b), or the turn's own
      // circle.
      const double rho =
          std::min(far_kind == kCapTorispherical ? 20.0
                   : far_kind == kCapElliptical  ? std::min(far_r2 * far_r2 / r1, r1 * r1 / far_r2)
                   : far_kind == kCapSpherical   ? r1
                                                 : opening,
                   opening);
      const testing::CapMeridian far_cap(far_kind, r1, far_r2,
                                         far_kind == kCapTorispherical ? 150.0 : 0.0);
      // The written digits: 0.ddddd E+ee, half a unit in the fifth.
      const auto unit = [](double x) { return ::wyndra::half_last_digit(x, 5); };
      // Chords of at least 2 mm: the rounding of the written digits weighs
      // on a short step's direction as the curve does not on a long one.
      constexpr double kLeastChord = 2;
      for (const auto* leg : geodesic_legs) {
        for (std::size_t k = 0; k + 1 < leg->size(); ++k) {
          const PayoutFile::Point& a = (*leg)[k];
          std::size_t j = k + 1;
          while (j + 1 < leg->size() &&
                 vec::distance(as_vec(a), as_vec(as_traced(a, (*leg)[j]))) < kLeastChord)
            ++j;
          const PayoutFile::Point b = as_traced(a, (*leg)[j]);
          const double s = vec::distance(as_vec(a), as_vec(b));
          if (s < kLeastChord) continue;
          const double moment = std::fabs(a.y * b.z - a.z * b.y) / s;
          // Rounding of the four coordinates in the moment and of the step;
          // the chord under the arc (cos(s / 2 rho)).
          const double rounding =
              (unit(a.y) * std::fabs(b.z) + std::fabs(a.y) * unit(b.z) +
               unit(a.z) * std::fabs(b.y) + std::fabs(a.z) * unit(b.y)) /
                  s +
              opening * 2 * std::sqrt(3.0) *
                  std::max({unit(a.x), unit(a.y), unit(a.z), unit(b.x), unit(b.y), unit(b.z)}) / s;
          const double chord = opening * s * s / (8 * rho * rho);
          const double tolerance = rounding + chord;
          EXPECT_NEAR(moment, opening, tolerance) << a.x << " to " << b.x;
        }
      }

      // Unfiltered, on a geodesic opening: every written point of both legs
      // over the far cap lies within 0.1 (and what the written digits leave
      // unknown) of the geodesic integrated here over the cap the sheet
      // gives, of moment R1 sin a (Clairaut from the hoop at the opening),
      // started where the way out leaves the cylinder; the payout's angles
      // taken back by its factor. The integration turns of itself: a turn
      // cut or mirrored off its own puts the way back some r times twice
      // that angle away.
      if (every_point && c.opening == 0) {
        const OffGeodesic off =
            off_cap_geodesic(pay, turn, far, far * half, far_cap, opening, factor);
        EXPECT_GT(off.out, 2);
        EXPECT_GT(off.back, 2);
        EXPECT_LT(off.worst, 0.1) << "off the geodesic at X " << off.x;
      }
      // Unfiltered, with an opening of its own: the way out over the far cap
      // slips as the friction the run states for that dome holds it, its
      // geodesic curvature that share of the coefficient times its normal
      // curvature (integrated here over the cap the sheet gives, from the
      // moment the way over the cylinder winds with); towards the pole where
      // the opening lies inside that moment. Within 0.1 of every point of
      // the way out up to the turn, laid on the cap itself.
      if (every_point && c.opening > 0) {
        const std::string& text = host.text.raw;
        const std::string label = "Endcap Friction Value:";
        const auto header =
            text.rfind(far > 0 ? "Right Hand (RH) Encap Data" : "Left Hand (LH) Encap Data");
        ASSERT_NE(header, std::string::npos);
        const auto percent = text.find(label, text.find(label, header) + 1);
        ASSERT_NE(percent, std::string::npos);
        const double share = testing::read_double(text.substr(percent + label.size(), 9)) / 100;
        const double mu = v.at(vessel_p::friction);
        const double moment = r1 * std::sin(angle_out);
        const double slip = std::copysign(std::fabs(share) * mu, opening - moment);
        const OffGeodesic off =
            off_cap_geodesic(pay, turn, far, far * half, far_cap, moment, factor, false, slip);
        EXPECT_GT(off.out, 2);
        EXPECT_LT(off.worst, 0.1) << "off the slipping path at X " << off.x;
      }

      // Unfiltered, the payout holds every traced point of both legs, and
      // the way back over the far cap is the way out mirrored through the
      // turn's meridian: each of its points, its angle about the axis
      // reflected about the turn's, lies within 0.1 (and what the written
      // digits leave unknown) of the way out, a point of it or the chord
      // between two. Mirrored about a point a step from the turn it would
      // lie some r times twice that step's turn away, millimetres.
      if (every_point) {
        std::vector<double> theta(pay.fibre.size());
        theta[0] = angle_of(pay.fibre[0]);
        for (std::size_t i = 1; i < pay.fibre.size(); ++i)
          theta[i] = theta[i - 1] + turned(pay.fibre[i - 1], pay.fibre[i]);
        std::size_t first_out = turn;
        while (first_out > 0 && far * pay.fibre[first_out - 1].x >= half) --first_out;
        ASSERT_LT(first_out, turn);

        // The join of the way over the far cap to the way over the
        // cylinder, both laid on the surface itself: the step across it
        // falls no further than a facet of the mandrel's mesh would sag
        // (R1 (1 - cos(pi / 60))), and the fibre goes on across it at the
        // angle to the meridian it came with, from the steps either side of
        // the join (tan = r dphi / ds, the payout's turn taken back by its
        // factor).
        {
          ASSERT_GE(first_out, 2u);
          ASSERT_LT(first_out + 1, pay.fibre.size());
          const PayoutFile::Point& last = pay.fibre[first_out - 1];
          const PayoutFile::Point& first = pay.fibre[first_out];
          const double sag = r1 * (1 - std::cos(M_PI / 60));
          const double fall = radius(last) - radius(first);
          const double join_digits = 2 * (unit(radius(last)) + unit(radius(first)));
          EXPECT_LE(std::fabs(fall), sag + join_digits) << "radial step at the join, X " << first.x;
          // The angle to the meridian of the step k -> k + 1 and what the
          // written digits leave unknown of it.
          const auto meridian_angle = [&](std::size_t k) {
            const PayoutFile::Point& a = pay.fibre[k];
            const PayoutFile::Point& b = pay.fibre[k + 1];
            const double across = 0.5 * (radius(a) + radius(b)) * std::fabs(turned(a, b)) / factor;
            const double along = std::hypot(b.x - a.x, radius(b) - radius(a));
            const double off =
                (unit(a.y) + unit(a.z) + unit(b.y) + unit(b.z) + unit(a.x) + unit(b.x)) /
                std::hypot(across, along);
            struct StepAngle {
              double angle, off, r;
            };
            return StepAngle{std::atan2(across, along) * 180 / M_PI, off * 180 / M_PI,
                             0.5 * (radius(a) + radius(b))};
          };
          const auto before = meridian_angle(first_out - 2);
          const auto across = meridian_angle(first_out - 1);
          const auto after = meridian_angle(first_out);
          EXPECT_NEAR(across.angle, before.angle, 0.1 + across.off + before.off)
              << "kink at the join, X " << first.x;
          // On from the join over the cap, on a geodesic, the angle grows as
          // the radius falls (Clairaut, r sin stays): the step after it winds
          // between the angles of that moment at its two ends. With friction
          // the way is held to the slipping path integrated above.
          if (c.opening == 0) {
            const double moment = std::sin(across.angle * M_PI / 180) * across.r;
            const auto at = [&](const PayoutFile::Point& p) {
              return std::asin(std::min(1.0, moment / radius(p))) * 180 / M_PI;
            };
            const double slack = 0.1 + after.off + across.off;
            EXPECT_GE(after.angle, at(first) - slack) << "kink at the join, X " << first.x;
            EXPECT_LE(after.angle, at(pay.fibre[first_out + 1]) + slack)
                << "kink at the join, X " << first.x;
          }
        }
        const auto off_chord = [](const Vec3& q, const Vec3& a, const Vec3& b) {
          const Vec3 ab = vec::sub(b, a);
          const double t = std::clamp(
              vec::dot(vec::sub(q, a), ab) / std::max(vec::dot(ab, ab), 1e-300), 0.0, 1.0);
          return vec::distance(q, vec::add(a, vec::scale(ab, t)));
        };
        double worst = 0;
        double worst_x = 0;
        int mirrored_points = 0;
        for (std::size_t i = turn + 1; i < pay.fibre.size() && far * pay.fibre[i].x >= half; ++i) {
          const PayoutFile::Point& p = pay.fibre[i];
          const double m = 2 * theta[turn] - theta[i];
          const Vec3 q{p.x, radius(p) * std::cos(m), radius(p) * std::sin(m)};
          // Off the nearest chord, less its sag under the arc (s^2 / 8 rho)
          // where the payout's filters left a gap in the way out.
          double nearest = 1e300;
          for (std::size_t k = first_out; k < turn; ++k) {
            const Vec3 a = as_vec(pay.fibre[k]);
            const Vec3 b = as_vec(pay.fibre[k + 1]);
            const double s = vec::distance(a, b);
            nearest = std::min(nearest, off_chord(q, a, b) - s * s / (8 * rho));
          }
          // The digits of this point, of the turn's and of the way out's.
          const double digits = 6 * std::max({unit(p.x), unit(p.y), unit(p.z), unit(radius(p))});
          if (nearest - digits > worst) {
            worst = nearest - digits;
            worst_x = p.x;
          }
          ++mirrored_points;
        }
        EXPECT_GT(mirrored_points, 2);
        EXPECT_LT(worst, 0.1) << "at X " << worst_x;

        // No jump: over the far cap the path goes on in steps no longer
        // than the longest it took to get there (give or take a hundredth:
        // the steps over the cylinder share its length out evenly, the
        // cap's may come up to the same bound).
        double longest_before = 0;
        double longest_over_cap = 0;
        double jump_x = 0;
        for (std::size_t i = 1; i <= turn + 2 && i < pay.fibre.size(); ++i) {
          const double d = vec::distance(as_vec(pay.fibre[i - 1]), as_vec(pay.fibre[i]));
          if (i <= first_out) {
            longest_before = std::max(longest_before, d);
          } else if (d > longest_over_cap) {
            longest_over_cap = d;
            jump_x = pay.fibre[i].x;
          }
        }
        EXPECT_LE(longest_over_cap, 1.01 * longest_before) << "a jump to X " << jump_x;
      }
    }
  }
}

}  // namespace
}  // namespace wyndra
namespace wyndra {
namespace {

// A closed vessel's mandrel holds X in single precision (to 0.00195 beyond
// 16384), its ends placed to 0.001: one that reaches further is refused by
// its length, before any file is written,
// and one too long for a single-precision field at all by that. Just inside
// the reach a vessel of small radius (which fails first beyond it) is wound
// and turns at its openings.
TEST_F(VesselGenerate, AClosedVesselLongerThanItsMeshResolvesIsRefusedByItsLength) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  const std::string too_long =
      "Error: Cylinder Length (L) with its end caps too long: a closed vessel must end within X "
      "+-16384";
  const struct {
    double length;
    double radius;
    std::string line;  // the error listed; none: wound
    double reach;      // the value listed after it: the cylinder's half and the cap (0:
                       // one of three exponent digits, as the log writes it)
  } cases[] = {
      {1e5, 100, too_long, 50000 + 100},
      {32600, 100, too_long, 16300 + 100},
      {2 * 16384 - 20, 10, too_long, 16374 + 10},
      {1e300, 100, "Error: Cylinder Length (L) too large for a single-precision field", 0},
      {32700, 10, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::filesystem::path run = folder / std::to_string(c.length).substr(0, 12);
    std::filesystem::create_directories(run);
    std::filesystem::current_path(run);
    session.program.log_path = (run / "wyndra.log").string();
    session.program.log.open(session.program.log_path);
    host.dialog_host.boxes.clear();
    VesselParameters v = open_right_end();
    v.at(vessel_p::right_cap) = kCapSpherical;
    v.at(vessel_p::cylinder_length) = c.length;
    v.at(vessel_p::cylinder_radius) = c.radius;
    v.at(vessel_p::band_width) = c.radius / 10;
    if (c.line.empty()) {
      take_first_pattern();
      ASSERT_EQ(generate(v), 0);
      EXPECT_TRUE(host.dialog_host.boxes.empty()) << host.dialog_host.boxes[0].text;
      const PayoutFile pay = PayoutFile::read(run / "tank.PAY");
      const auto extreme =
          std::minmax_element(pay.fibre.begin(), pay.fibre.end(),
                              [](const auto& a, const auto& b) { return a.x < b.x; });
      // The turns at R1 sin 45 on both hemispheres, within the written
      // digits (a unit of X there is 1).
      const double turn = c.length / 2 + c.radius * std::sqrt(0.5);
      EXPECT_NEAR(extreme.first->x, -turn, 0.5);
      EXPECT_NEAR(extreme.second->x, turn, 0.5);
      continue;
    }
    EXPECT_EQ(generate(v), 1);
    for (const auto& box : host.dialog_host.boxes) ADD_FAILURE() << "a box: " << box.text;
    const auto lines = testing::text_lines(ScratchFolder::read(run / "wyndra.log"));
    const auto at = std::find(lines.begin(), lines.end(), c.line);
    ASSERT_NE(at, lines.end()) << (lines.empty() ? "" : lines.back());
    ASSERT_NE(at + 1, lines.end());
    if (c.reach > 0) {
      EXPECT_NEAR(testing::read_double(*(at + 1)) / c.reach, 1, 1e-6);
    }
    EXPECT_EQ(lines.back(), "***********End of Vessel Error(s)*************");
    EXPECT_EQ(files_in(run), std::vector<std::string>{"wyndra.log"});
  }
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// The clearance envelope the sheet asks for round an open-ended vessel: R1 +
// C1 over the cylinder and its cap, falling to the shaft's clearance radius
// within the axial clearance C2 beyond the cap (its depth given a hundredth
// more room) and running on at that radius beyond; its radius at x, 0 where
// it ends.
double open_vessel_envelope_radius(const VesselParameters& v, double x) {
  const auto depth = [&](int cap, int r2) {
    const double r1 = v.at(vessel_p::cylinder_radius);
    switch (static_cast<int>(v.at(cap))) {
      case kCapSpherical:
        return r1;
      case kCapElliptical:
      case kCapConical:
        return v.at(r2);
      default:
        return 0.0;
    }
  };
  const double half = v.at(vessel_p::cylinder_length) / 2;
  const double re = v.at(vessel_p::cylinder_radius) + v.at(vessel_p::cylinder_clearance);
  const double c2 = v.at(vessel_p::axial_clearance);
  const double dl = depth(vessel_p::left_cap, vessel_p::left_r2);
  const double dr = depth(vessel_p::right_cap, vessel_p::right_r2);
  const double sl = v.at(vessel_p::left_shaft), sr = v.at(vessel_p::right_shaft);
  const double rows[][2] = {{-half - 1.01 * dl - c2 - 10 * sl, sl},
                            {-half - 1.01 * dl - c2, sl},
                            {-half - dl, re},
                            {half + dr, re},
                            {half + 1.01 * dr + c2, sr},
                            {half + 1.01 * dr + c2 + 10 * sr, sr}};
  for (std::size_t i = 1; i < std::size(rows); ++i)
    if (x >= rows[i - 1][0] && x <= rows[i][0])
      return rows[i - 1][1] +
             (x - rows[i - 1][0]) / (rows[i][0] - rows[i - 1][0]) * (rows[i][1] - rows[i - 1][1]);
  return 0;
}

// An open-ended vessel over a spherical, an elliptical or a conical cap,
// winding either way round: each eye on its fibre's line ahead of the fibre
// point, never inside the clearance envelope, and never going back round
// the axis while the fibre goes on (the machine would turn the mandrel back
// under it). The eye crosses the envelope's kinks where it falls from over
// the cap to the shaft.
TEST_F(VesselGenerate, TheEyeGoesOnRoundTheAxisWithTheFibre) {
  struct Case {
    const char* name;
    int left, right;
    double cap_height;  // R2 of the cap
    double direction;
  };
  const Case cases[] = {
      {"spherical cap", kCapSpherical, kCapNone, 0, 1},
      {"elliptical cap", kCapElliptical, kCapNone, 60, 1},
      {"conical cap", kCapConical, kCapNone, 100, 1},
      {"conical cap, turning the other way", kCapConical, kCapNone, 100, -1},
      {"conical cap on the right", kCapNone, kCapConical, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder / "tank.pay");
    VesselParameters v = open_right_end();
    v.at(vessel_p::left_cap) = c.left;
    v.at(vessel_p::right_cap) = c.right;
    v.at(c.left == kCapNone ? vessel_p::right_r2 : vessel_p::left_r2) = c.cap_height;
    v.at(vessel_p::direction) = c.direction;
    take_first_pattern();
    ASSERT_EQ(generate(v), 0);
    const PayoutFile pay = PayoutFile::read(folder / "tank.pay");
    ASSERT_GT(pay.fibre.size(), 100u);
    testing::expect_eyes_on_their_lines_outside(
        pay, [&](double x) { return open_vessel_envelope_radius(v, x); });
  }
}

}  // namespace
}  // namespace wyndra
