// The vessel with end caps carried down the whole chain: its menu command and
// sheet, the payout file it writes read back by the post-processor and
// turned into the NC program of a machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../post/post_run_fixture.h"
#include "../../support/numbers.h"
#include "../design_bench.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "shell/connect_layers.h"
#include "shell/menu_commands.h"

namespace wyndra {
namespace {

constexpr int kVesselMenuCommand = 301;
constexpr int kPatternList = 1046;
constexpr int kMachineType = 5;
constexpr double kRotationGearing = 2.0;  // of the test machine's A axis

class VesselToNcProgram : public testing::PostRunFixture {
 protected:
  // A closed vessel of two spherical caps, R1 100, a 400 cylinder, geodesic
  // openings, 45 degrees, band 10, friction 0.2, calculated from the sheet
  // with the first band pattern taken.
  void calculate_closed_vessel(bool start_right) {
    const std::map<int, std::string> values{{1, "100"},  {2, "400"}, {7, "20"},  {8, "10"},
                                            {9, "30"},   {10, "30"}, {11, "45"}, {12, "10"},
                                            {15, "0.2"}, {16, "1"}};
    host.dialog_host.queue([values, start_right](platform::Dialog& d) {
      for (const auto& [n, text] : values) d.user_set_text(vessel_value_box(n), text);
      d.user_select(vessel_id::left_cap, kCapSpherical);
      d.user_select(vessel_id::right_cap, kCapSpherical);
      if (start_right) d.user_check(vessel_id::start_right, true);
      d.user_click(vessel_id::calculate);
    });
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(kPatternList, 0);
      d.user_click(platform::id_ok);
    });
    ASSERT_TRUE(dispatch_menu_command(session, kVesselMenuCommand));
  }
};

struct Ends {
  const char* name;
  int left;
  int right;
  std::string program;
  const char* direction = "1";
};

// The radius of the part at x: R1 100 over the cylinder from -300 to 300, a
// hemisphere, an ellipse of depth 60 or a torisphere beyond it; 0 past a cap or an open end.
double part_radius(const Ends& ends, double x) {
  const double u = std::fabs(x) - 300;
  if (u <= 0) return 100;
  const int cap = x < 0 ? ends.left : ends.right;
  if (cap == kCapTorispherical) {
    // Knuckle of radius 20 tangent to the cylinder, crown of radius 150.
    TorisphericalShape t;
    torispherical_shape({100, 20, 150}, t);
    if (u <= t.h0) return 80 + std::sqrt(400 - u * u);
    const double c = u - (t.e - 150);
    return u >= t.e ? 0 : std::sqrt(150 * 150 - c * c);
  }
  const double depth = cap == kCapSpherical ? 100 : cap == kCapElliptical ? 60 : 0;
  if (u >= depth) return 0;
  return 100 * std::sqrt(1 - (u / depth) * (u / depth));
}

TEST_F(VesselToNcProgram, ProgramTurnsAndTravelsAsThePayoutEye) {
  const Ends cases[] = {
      {"spherical left, open right", kCapSpherical, kCapNone, "SPHERE.PRG"},
      {"open left, elliptical right", kCapNone, kCapElliptical, "ELLIPSE.PRG"},
      {"both open", kCapNone, kCapNone, "PIPE.PRG"},
      {"torispherical left, open right", kCapTorispherical, kCapNone, "TORI.PRG"}};
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  for (const Ends& ends : cases) {
    SCOPED_TRACE(ends.name);
    session.program.design_file_name = "vessel.par";
    const std::map<int, std::string> values{{1, "100"}, {2, "600"}, {3, "20"},  {4, "150"},
                                            {5, "60"},  {7, "20"},  {8, "10"},  {9, "30"},
                                            {10, "30"}, {11, "45"}, {12, "10"}, {15, "0.2"}};
    host.dialog_host.queue([&values, &ends](platform::Dialog& d) {
      for (const auto& [n, text] : values) d.user_set_text(vessel_value_box(n), text);
      d.user_set_text(vessel_value_box(16), ends.direction);
      d.user_select(vessel_id::left_cap, ends.left);
      d.user_select(vessel_id::right_cap, ends.right);
      d.user_click(vessel_id::calculate);
    });
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(kPatternList, 0);
      d.user_click(platform::id_ok);
    });
    ASSERT_TRUE(dispatch_menu_command(session, kVesselMenuCommand));
    const auto pay = testing::PayoutFile::read(path("vessel.pay"));
    ASSERT_GT(pay.fibre.size(), 50u);
    EXPECT_EQ(pay.type, 37);
    // Every fibre point lies on the mandrel, every eye outside it.
    for (std::size_t i = 0; i < pay.eye.size(); ++i) {
      EXPECT_NEAR(std::hypot(pay.fibre[i].y, pay.fibre[i].z), part_radius(ends, pay.fibre[i].x),
                  0.01)
          << pay.fibre[i].x;
      EXPECT_GE(std::hypot(pay.eye[i].y, pay.eye[i].z) + 1e-3, part_radius(ends, pay.eye[i].x))
          << pay.eye[i].x;
    }

    // The mandrel turns one way only, the way it was given.
    for (std::size_t i = 1; i < pay.fibre.size(); ++i) {
      double d = pay.phi(i) - pay.phi(i - 1);
      d = std::remainder(d, 2 * M_PI);
      EXPECT_GE(std::atof(ends.direction) * d, -1e-6) << i;
    }
    answer_run("vessel.pay", ends.program, 3.0);
    run(kMachineType);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    // The increments of the program add up to the mandrel rotation and the
    // carriage travel of the payout eye from its first point to its last.
    const testing::ProgramTravel travel =
        testing::program_travel(lines_of(ends.program), kRotationGearing);
    ASSERT_TRUE(travel.parsed);
    const double turned = travel.turned;
    const double travelled = travel.travelled;
    EXPECT_NEAR(turned, pay.summed_rotation(), 0.5);
    EXPECT_NEAR(travelled, pay.eye.back().x - pay.eye.front().x, 0.05);
    host.dialog_host.boxes.clear();
  }
}

// Both caps: the path laid on the caps and the cylinder and its payout made
// by the payout creator, post-processed the same way.
TEST_F(VesselToNcProgram, ClosedVesselProgramTurnsAndTravelsAsThePayoutEye) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  session.program.design_file_name = "closed.par";
  calculate_closed_vessel(false);
  if (HasFatalFailure()) return;
  const auto pay = testing::PayoutFile::read(path("closed.PAY"));
  ASSERT_GT(pay.fibre.size(), 30u);
  const Ends both{"both spherical", kCapSpherical, kCapSpherical, "CLOSED.PRG"};
  // This cylinder is 200 shorter than the one of part_radius: x moved out by 100.
  const auto radius_at = [&both](double x) { return part_radius(both, x + (x < 0 ? -100 : 100)); };
  for (std::size_t i = 0; i < pay.eye.size(); ++i) {
    // Within the written digits.
    EXPECT_NEAR(std::hypot(pay.fibre[i].y, pay.fibre[i].z), radius_at(pay.fibre[i].x), 0.01);
    EXPECT_GE(std::hypot(pay.eye[i].y, pay.eye[i].z) + 1e-3, radius_at(pay.eye[i].x));
  }
  answer_run("closed.PAY", both.program, 3.0);
  run(kMachineType);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  const testing::ProgramTravel travel =
      testing::program_travel(lines_of(both.program), kRotationGearing);
  ASSERT_TRUE(travel.parsed);
  EXPECT_NEAR(travel.turned, pay.summed_rotation(), 0.5);
  EXPECT_NEAR(travel.travelled, pay.eye.back().x - pay.eye.front().x, 0.05);
}

// The NC program replayed as a machine runs it: absolute moves after G90,
// increments after G91, M98 P<name> L<n> running sub program O<name> n
// times up to its M99. Each move leaves the position of A and X.
struct AxisPosition {
  double a = 0;
  double x = 0;
};

std::vector<AxisPosition> replay_program(const std::vector<std::string>& lines) {
  std::vector<std::vector<testing::NcWord>> blocks;
  for (const std::string& line : lines) {
    const auto words = testing::parse_nc_line(line);
    if (!words) {
      ADD_FAILURE() << "not an NC block: " << line;
      return {};
    }
    blocks.push_back(*words);
  }
  const auto word = [](const std::vector<testing::NcWord>& b, char letter, double& value) {
    for (const testing::NcWord& w : b)
      if (w.letter == letter) {
        value = w.value;
        return true;
      }
    return false;
  };
  const auto code = [&](const std::vector<testing::NcWord>& b, char letter, double number) {
    for (const testing::NcWord& w : b)
      if (w.letter == letter && w.value == number) return true;
    return false;
  };
  // Where each program starts: its O block.
  std::map<long long, std::size_t> label;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (!blocks[i].empty() && blocks[i].front().letter == 'O')
      label[std::llround(blocks[i].front().value)] = i;

  std::vector<AxisPosition> moves;
  AxisPosition at;
  bool incremental = false;
  int depth = 0;
  // Runs the blocks from `from` up to M99 (a sub program) or M30.
  std::function<void(std::size_t)> run = [&](std::size_t from) {
    if (++depth > 4) {
      ADD_FAILURE() << "sub programs nested too deep";
      return;
    }
    for (std::size_t i = from; i < blocks.size(); ++i) {
      const auto& b = blocks[i];
      if (code(b, 'M', 99) || code(b, 'M', 30)) break;
      if (code(b, 'G', 90)) incremental = false;
      if (code(b, 'G', 91)) incremental = true;
      if (code(b, 'M', 98)) {
        double name = 0;
        double times = 1;
        word(b, 'L', times);
        if (!word(b, 'P', name) || !label.count(std::llround(name))) {
          ADD_FAILURE() << "no sub program to call in block " << i;
          break;
        }
        for (long long k = 0; k < std::llround(times); ++k) run(label[std::llround(name)] + 1);
        continue;
      }
      if (!code(b, 'G', 1)) continue;
      double a = 0;
      double x = 0;
      const bool has_a = word(b, 'A', a);
      const bool has_x = word(b, 'X', x);
      if (incremental) {
        at.a += a;
        at.x += x;
      } else {
        if (has_a) at.a = a;
        if (has_x) at.x = x;
      }
      moves.push_back(at);
    }
    --depth;
  };
  // The main program: the first O block that calls a sub program.
  for (const auto& [name, start] : label) {
    bool calls = false;
    for (std::size_t i = start + 1;
         i < blocks.size() && !code(blocks[i], 'M', 99) && !code(blocks[i], 'M', 30); ++i)
      calls = calls || code(blocks[i], 'M', 98);
    if (calls) {
      run(start + 1);
      return moves;
    }
  }
  ADD_FAILURE() << "no main program";
  return moves;
}

// A right-start closed vessel at 45 degrees, post-processed by a machine
// that writes its NC loops out: the program winds as many circuits as the
// payout's header states and the report gives, each turning the mandrel
// by the rotation of one circuit of the payout.
TEST_F(VesselToNcProgram, AnExpandedProgramWindsEveryCircuitOfARightStartClosedVessel) {
  connect_higher_layers(session);
  session.program.window.client_rect = {0, 0, 800, 600};
  ASSERT_EQ(read_config(testing::gcode_machine("$EXPAND-NC-LOOPS=1\n")), 0);
  ASSERT_EQ(session.post.sm.expand_nc_loops, 1);
  session.program.design_file_name = "right.par";
  calculate_closed_vessel(true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(exists("right.PAY"));
  const auto pay = testing::PayoutFile::read(path("right.PAY"));
  ASSERT_GT(pay.fibre.size(), 30u);
  // The cylinder takes 2 pi R1 cos 45 / W = 44.43 band widths.
  const double cover = 2 * M_PI * 100 * std::cos(M_PI / 4) / 10;
  EXPECT_GE(pay.passes, std::floor(cover));
  EXPECT_LE(pay.passes, std::ceil(cover));
  const auto said = host.text.lines();
  const auto cycles = std::find_if(said.begin(), said.end(), [](const std::string& line) {
    return line.starts_with("Number of cycles/layer");
  });
  ASSERT_NE(cycles, said.end());
  EXPECT_EQ(testing::read_double(cycles->substr(std::string("Number of cycles/layer").size())),
            pay.passes);

  answer_run("right.PAY", "RIGHT.PRG", 3.0);
  run(kMachineType);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  const std::vector<AxisPosition> moves = replay_program(lines_of("RIGHT.PRG"));
  ASSERT_GT(moves.size(), pay.fibre.size());

  // A circuit starts on the right and comes back: count the returns of the
  // carriage over the middle of its travel towards the start.
  double lowest = moves.front().x;
  double highest = moves.front().x;
  for (const AxisPosition& m : moves) {
    lowest = std::min(lowest, m.x);
    highest = std::max(highest, m.x);
  }
  const double middle = (lowest + highest) / 2;
  int returns = 0;
  for (std::size_t i = 1; i < moves.size(); ++i)
    if (moves[i - 1].x < middle && moves[i].x >= middle) ++returns;
  EXPECT_EQ(returns, pay.passes);
  // The A axis (geared 2:1) turns one way by the payout's circuit rotation
  // per circuit: its whole travel counts the circuits again.
  const double per_circuit = pay.summed_rotation();
  ASSERT_GT(std::fabs(per_circuit), 180.0);
  const double turned = (moves.back().a - moves.front().a) / kRotationGearing;
  EXPECT_NEAR(turned / per_circuit, pay.passes, 0.02);
}

}  // namespace
}  // namespace wyndra
