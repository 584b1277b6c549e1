// The machine kinematics down the whole chain: designs posted on machines
// whose eye yaw has limits, the tee's eye roll, and the lead moves between
// the items of a control file, each program replayed by the tests' own
// winder (nc_chain_check.h) and held to what the payout asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/nc_replay.h"
#include "../support/numbers.h"
#include "../support/text_lines.h"
#include "design_chain_fixture.h"
#include "machine_cases.h"

namespace wyndra {
namespace {

using testing::MachineCase;
using testing::NcReplay;

class KinematicsChain : public testing::DesignChain {
 protected:
  // Posts the input on the machine of the case, the shipped configuration
  // with `added` keys, and replays the program.
  NcReplay post_replayed(const MachineCase& c, const std::string& input, const std::string& added) {
    const std::string machine =
        read_text(kShippedMachine) + c.keys() + "$ASK-FOR-PAYOUT-EYE-LEN=0\n" + added;
    host.text = {};
    const std::vector<std::string> program = post_on_case(c, machine, input, "KIN.PRG");
    NcReplay nc(program);
    std::string fault;
    EXPECT_TRUE(nc.run(fault)) << fault;
    return nc;
  }
  // The text window's lines that start so.
  std::vector<std::string> said(const std::string& start) const {
    std::vector<std::string> lines;
    for (const std::string& line : host.text.lines())
      if (line.starts_with(start)) lines.push_back(line);
    return lines;
  }
};

// ---------------------------------------------------------------------------
// The eye yaw within its limits.

// The machines that turn the eye's yaw, on the shipped templates.
const MachineCase kYawMachines[] = {
    {.name = "yaw_across_the_fibre",
     .machine_type = 3,
     .settings = "$AX-3-ROTN-OFFSET=5\n",
     .yaw_arm = 15},
    {.name = "six_axis_from_the_fibre",
     .machine_type = 6,
     .answers = {{"Enter 6 axis transform angle deg.", 60}},
     .yaw_arm = 10},
    {.name = "six_axis",
     .machine_type = 7,
     .answers = {{"Enter 6 axis transform angle deg.", 45}},
     .yaw_arm = 10},
    {.name = "yaw", .machine_type = 10, .yaw_arm = 10},
    {.name = "yaw_across_the_normal", .machine_type = 13, .yaw_arm = 10},
    {.name = "cylindrical_axis_with_eye_yaw",
     .machine_type = 15,
     .gearing = {2, 1, 2, 1, 1, 1.5},
     // The arm's centre far across the axis: the yaw arm reaches across
     // every arm, the elbow's included.
     .settings = "$T11-CENTRE-AX4-COORD=-20\n$T11-CENTRE-AX5-COORD=-600\n$AX-3-ROTN-OFFSET=5\n",
     .centre = {-20, -300},
     .yaw_arm = 15},
    {.name = "from_the_fibre_with_yaw", .machine_type = 16, .yaw_arm = 10},
};

// The yaw axis may stand within +-90 and turn the eye 5 degrees a block.
constexpr double kYawLimit = 90;
constexpr double kLargestYawStep = 5;
const std::string kYawLimits = "$MIN-POS-AX-3=-90\n$MAX-POS-AX-3=90\n$MAX-AX-3-INCR=5\n";

// The blocks of a replayed program that take the yaw axis past its limits,
// or, in a sub program, turn it further than the largest yaw step (in the
// axis's units, through its gearing), each with the line.
std::vector<std::string> yaw_faults(const NcReplay& nc, const MachineCase& c) {
  std::vector<std::string> faults;
  const double half_step = 0.0005;
  for (const NcReplay::Move& move : nc.moves()) {
    const double yaw = move.to[5] - c.offsets[5];
    if (std::fabs(yaw) > kYawLimit + half_step) faults.push_back("past the limit: " + move.line);
    if (move.call > 0 &&
        std::fabs(move.to[5] - move.from[5]) > kLargestYawStep * c.gearing[5] + 2 * half_step)
      faults.push_back("past the largest step: " + move.line);
  }
  return faults;
}

class YawLimitChain : public KinematicsChain,
                      public ::testing::WithParamInterface<testing::Family> {};

// On every machine that turns the eye's yaw, every block of the program
// leaves the yaw axis within its limits, and every block of a sub program
// turns it no further than the largest yaw step.
TEST_P(YawLimitChain, TheYawAxisStaysWithinItsLimitsAndItsLargestStep) {
  const std::string input = GetParam().design(*this);
  ASSERT_TRUE(exists(input));
  for (const MachineCase& c : kYawMachines) {
    SCOPED_TRACE(c.name);
    const NcReplay nc = post_replayed(c, input, kYawLimits);
    EXPECT_GT(nc.moves().size(), 10u);
    const std::vector<std::string> faults = yaw_faults(nc, c);
    EXPECT_EQ(faults.size(), 0u) << ::testing::PrintToString(std::vector<std::string>(
        faults.begin(), faults.begin() + std::min<std::size_t>(faults.size(), 8)));
  }
}

const testing::Family kYawFamilies[] = {
    {"pipe", [](testing::DesignChain& t) { return pipe(t, "job", "50", "0"); }},
    {"open_end_cap_vessel",
     [](testing::DesignChain& t) { return vessel(t, kCapSpherical, kCapNone); }},
    {"elbow", [](testing::DesignChain& t) { return elbow(t); }},
    {"tee", [](testing::DesignChain& t) { return tee_pipe(t, testing::Helix{}); }},
};

INSTANTIATE_TEST_SUITE_P(Families, YawLimitChain, ::testing::ValuesIn(kYawFamilies),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The yaw a six-axis machine of type 7 asks of its eye at a payout point:
// the mandrel turns the eye into the machine's plane and on by the head
// angle, and the eye yaws so that it sees the surface normal in its own
// Y-Z plane, as far as the limit lets it (degrees).
double yaw_to_the_normal(const testing::ChainPayout::Point& p, double head_angle, double limit) {
  const double theta = -std::atan2(p.eye[2], p.eye[1]) + head_angle / testing::kDegreesPerRadian;
  const Vec3 n = testing::turn_x(p.normal, theta);
  const double yaw = -std::atan2(n[0], n[1]) * testing::kDegreesPerRadian;
  return std::clamp(yaw, -limit, limit);
}

// Where the normal the eye follows swings past the yaw's limits, so that the
// eye must turn from one limit to the other the long way round (through 0,
// never past a limit), the text window names the point and the yaw on
// either side: once for each such point of the elbow, and nowhere else.
TEST_F(KinematicsChain, WhereTheLimitsMakeTheYawFlipTheTextWindowSaysWhere) {
  const std::string input = elbow(*this);
  const MachineCase six_axis{.name = "six_axis",
                             .machine_type = 7,
                             .answers = {{"Enter 6 axis transform angle deg.", 45}},
                             .yaw_arm = 10};
  const NcReplay nc = post_replayed(six_axis, input, kYawLimits);
  EXPECT_EQ(yaw_faults(nc, six_axis), std::vector<std::string>{});

  const testing::ChainPayout pay = testing::ChainPayout::read(path(input));
  // The run names the payout as it upper-cases it.
  std::string name = pay.name;
  for (char& letter : name)
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::vector<std::string> expected;
  // The last point brings the yaw back to its start.
  const std::size_t points = pay.points.size() - (pay.return_flags[5] == 1 ? 1 : 0);
  for (std::size_t i = 1; i < points; ++i) {
    ASSERT_NE(pay.points[i].normal, Vec3{}) << "point " << i + 1 << " carries no normal";
    const double from = yaw_to_the_normal(pay.points[i - 1], 45, kYawLimit);
    const double to = yaw_to_the_normal(pay.points[i], 45, kYawLimit);
    if (std::fabs(to - from) < 2 * kYawLimit - 1e-9) continue;
    expected.push_back("Item 1: the eye yaw C flips from " + testing::fixed(from, 3) + " to " +
                       testing::fixed(to, 3) + " at point " + std::to_string(i + 1) + " of " +
                       name + ", the long way round within its limits");
  }
  EXPECT_GT(expected.size(), 10u);
  EXPECT_EQ(said("Item 1: the eye yaw"), expected);
}

// ---------------------------------------------------------------------------
// The tee's eye roll.

// The tee is wound turned 45 degrees about Y: its contact points circle the
// machine's axis otherwise than the mandrel turns (over a circuit they come
// round -12.5 degrees where the mandrel turns +335). The eye roll of a
// machine that leans the eye with the fibre (type 4) takes its sense from
// the way the mandrel turns: read back from the program, the eye's axis is
// square to the fibre at most points, more than with the other sense, and
// it leans the way the mandrel turns.
TEST_F(KinematicsChain, TheTeesEyeRollLeansTheWayTheMandrelTurns) {
  const std::string input = tee_pipe(*this, testing::Helix{});
  const testing::ChainPayout pay = testing::ChainPayout::read(path(input));
  ASSERT_TRUE(pay.turned);
  const MachineCase leaning{.name = "roll", .machine_type = 4};
  const NcReplay nc = post_replayed(leaning, input, "");
  // The sub program's moves, one a point after the first.
  std::vector<testing::NcAxes> at;
  for (const NcReplay::Move& move : nc.moves())
    if (move.call == 1 && move.pass == 0) {
      if (at.empty()) at.push_back(move.from);
      at.push_back(move.to);
    }
  ASSERT_EQ(at.size(), pay.points.size());
  const double mandrel_turn = (at.back()[0] - at.front()[0]) / leaning.gearing[0];
  EXPECT_NEAR(mandrel_turn, testing::chain_detail::eye_turn_of(pay) * testing::kDegreesPerRadian,
              0.01);
  EXPECT_GT(mandrel_turn, 300);

  // How far the eye's axis, leaned by the roll about the machine's Y, lies
  // from square to the fibre's direction there (degrees): T2 of the twist.
  const auto off_square = [](double roll, const Vec3& fibre) {
    const double along = std::sin(roll) * fibre[0] + std::cos(roll) * fibre[2];
    return std::fabs(std::acos(std::clamp(along, -1.0, 1.0)) * testing::kDegreesPerRadian - 90);
  };
  int square = 0;
  int square_the_other_way = 0;
  // The roll returns to its start at the last point, ready for the next run.
  ASSERT_EQ(pay.return_flags[4], 1);
  const std::size_t points = at.size() - 1;
  for (std::size_t i = 0; i < points; ++i) {
    const testing::ChainPayout::Point& p = pay.points[i];
    const Vec3 fibre = testing::turn_x(p.direction, -std::atan2(p.eye[2], p.eye[1]));
    const double roll = (at[i][4] - leaning.offsets[4]) / leaning.gearing[4];
    EXPECT_GE(roll, 0) << "point " << i + 1;
    const double rho = roll / testing::kDegreesPerRadian;
    square += off_square(rho, fibre) < 0.01;
    square_the_other_way += off_square(-rho, fibre) < 0.01;
  }
  EXPECT_EQ(square + square_the_other_way, static_cast<int>(points));
  EXPECT_GT(square, square_the_other_way);
  EXPECT_GT(2 * square, static_cast<int>(points));
  EXPECT_NEAR(at.back()[4], at.front()[4], 1e-9);
}

// The six-axis machine of type 6 turns the mandrel so that the fibre comes
// to the eye in its plane, on by the head angle the way the mandrel turns:
// the tee starts with the mandrel there, not half a turn off.
TEST_F(KinematicsChain, TheTeeStartsSixAxesOnTheHeadAngleTheWayTheMandrelTurns) {
  const std::string input = tee_pipe(*this, testing::Helix{});
  const testing::ChainPayout pay = testing::ChainPayout::read(path(input));
  const MachineCase six_axis{.name = "six_axis_from_the_fibre",
                             .machine_type = 6,
                             .answers = {{"Enter 6 axis transform angle deg.", 90}},
                             .yaw_arm = 10};
  const NcReplay nc = post_replayed(six_axis, input, "");
  ASSERT_FALSE(nc.moves().empty());
  // The mandrel turns each fibre direction into the plane, over the tee
  // the positive way.
  ASSERT_GT(testing::chain_detail::turn_of(pay, &testing::ChainPayout::Point::direction), 0);
  const Vec3& first = pay.points[0].direction;
  const double start = (-std::atan2(first[2], first[1]) - M_PI / 2) * testing::kDegreesPerRadian;
  const double a = (nc.moves().front().to[0] - six_axis.offsets[0]) / six_axis.gearing[0];
  EXPECT_NEAR(std::remainder(a - start, 360.0), 0, 0.001);
}

// ---------------------------------------------------------------------------
// Lead moves between the items of a control file.

// An X,R mandrel of radius 50 up to X 300, a flange of radius 150 to X 320,
// then radius 120 on to X 700.
const std::string kFlangedMandrel =
    "XRDATA   (WYNDRA AXISYMMETRIC)\n"
    "     0          (SYMMETRY FLAG)\n"
    "     6          (NO. OF MANDREL DATA POINTS)\n"
    "    0.0    50.0   0     0.0\n"
    "  300.0    50.0   0     0.0\n"
    "  300.0   150.0   0     0.0\n"
    "  320.0   150.0   0     0.0\n"
    "  320.0   120.0   0     0.0\n"
    "  700.0   120.0   0     0.0\n"
    "     2          (NO. OF ENVELOPE DATA POINTS)\n"
    "  -20.0   200.0   0     0.0\n"
    "  720.0   200.0   0     0.0\n";

// A helix on the flanged mandrel from X x0 on radius r, its eye 25 out (the
// payout's clearance).
std::string helix_on_the_flange(double x0, double radius) {
  testing::Helix helix;
  helix.mandrel = "PART.MND";
  helix.x0 = x0;
  helix.radius = radius;
  helix.eye_radius = radius + 25;
  return helix.text();
}

// From a helix on radius 50 to one on radius 120 past the flange, the lead
// move (one straight move of every axis) takes the eye through the flange:
// the text window says so, naming both items, where the eye comes nearest
// (worked out here from the replayed move: the eye's distance from the axis
// is the cross-feed's less the payout eye length, its place the carriage's
// less the datum), and the program is written all the same. Between two
// items on the radius 120 the eye stays clear, and nothing is said.
TEST_F(KinematicsChain, ALeadMoveThatPassesInsideTheMandrelIsReported) {
  write("PART.MND", kFlangedMandrel);
  write("SMALL.PAY", helix_on_the_flange(10, 50));
  write("LARGE.PAY", helix_on_the_flange(400, 120));
  write("OTHER.PAY", helix_on_the_flange(550, 120));
  const struct {
    const char* control;
    bool passes_inside;
  } cases[] = {{"2\n 1\nSMALL.PAY\n 1\nLARGE.PAY\n", true},
               {"2\n 1\nLARGE.PAY\n 1\nOTHER.PAY\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    write("TWO.CTL", c.control);
    host.text = {};
    std::filesystem::remove(path("TWO.MPF"));
    ASSERT_EQ(read_config_file(kShippedMachine), 0);
    post("TWO.CTL", "TWO.PRG");
    ASSERT_EQ(session.post.run.output_file_list.size(), 1u);
    NcReplay nc(lines_of(session.post.run.output_file_list.back()));
    std::string fault;
    ASSERT_TRUE(nc.run(fault)) << fault;
    const std::vector<std::string> lines = said("Item 2");
    if (!c.passes_inside) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      continue;
    }
    // The lead move: the main program's move after the first item's runs.
    const NcReplay::Move* lead = nullptr;
    bool wound = false;
    for (const NcReplay::Move& move : nc.moves()) {
      wound |= move.call != 0;
      if (wound && move.call == 0) {
        lead = &move;
        break;
      }
    }
    ASSERT_NE(lead, nullptr);
    const double x0 = lead->from[1] - kDatum;
    const double x1 = lead->to[1] - kDatum;
    const double r0 = lead->from[2] - kEyeLength;
    const double r1 = lead->to[2] - kEyeLength;
    ASSERT_LT(x0, 300);
    ASSERT_GT(x1, 320);
    // Climbing along its line, the eye comes nearest the flange at its near face.
    const double at_face = r0 + (r1 - r0) * (300 - x0) / (x1 - x0);
    ASSERT_LT(at_face, 150);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Item 2 (LARGE.PAY): the lead move from item 1 (SMALL.PAY) passes the "
                         "eye " +
                         testing::fixed(at_face, 3) +
                         " from the mandrel axis at X 300.000, where the mandrel reaches "
                         "150.000 and the clearance asks 175.000"});
  }
}

}  // namespace
}  // namespace wyndra
