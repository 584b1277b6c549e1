// Post-processed G-code read back: the summed increments, with the axis
// gearing, offsets and set-up undone and the machine's kinematics turned
// back, must put the payout eye where the payout file has it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kinematics_test_support.h"
#include "machine_cases.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

using testing::Helix;
using testing::turn_x;
using testing::unit;

constexpr double kMandrelRadius = 50;  // of TUBE.MND

using Case = testing::MachineCase;
using testing::kAxisLetters;

std::string machine_of(const Case& c) {
  return testing::gcode_machine(c.keys() + "$BLOCK-MAIN-PROGRAM=(RCLR @@RCLR@@)\n");
}

// The helix of a case: payout type 22 keeps the first point's mandrel angle
// (it does not restart the rotation at 0) and carries the surface normal.
Helix helix_of(const Case& c) {
  Helix helix;
  helix.type = 22;
  helix.normal = true;
  helix.dphi = c.dphi;
  return helix;
}

// The distance from the mandrel axis, across the fibre, at which a plane
// square to the fibre's Y-Z direction passes through the eye: where a 3-plane
// machine (type 2) holds the eye.
double control_plane_distance(const Helix& helix) {
  const Vec3 e = helix.eye(0);
  const Vec3 c = helix.fibre(0);
  const double dy = e[1] - c[1];
  const double dz = e[2] - c[2];
  return (e[1] * dy + e[2] * dz) / std::hypot(dy, dz);
}

Vec3 eye_from_axes(const Case& c, const std::map<char, double>& at, const Vec3& direction) {
  std::array<double, 6> axes{};
  for (std::size_t j = 0; j < 6; ++j) axes[j] = at.at(kAxisLetters[j]);
  return testing::eye_from_axes(c, axes, direction);
}

std::map<char, double> words_of(const std::vector<testing::NcWord>& words) {
  std::map<char, double> out;
  for (const auto& w : words) out[w.letter] = w.value;
  return out;
}

class GcodeRoundTrip : public testing::PostRunFixture {
 protected:
  // Answers a value question after checking that it is the one expected.
  void answer(const std::string& question, double value) {
    host.dialog_host.queue([question, value](platform::Dialog& d) {
      EXPECT_EQ(d.find(1037)->caption.substr(0, question.size()), question);
      d.user_set_text(testing::kValueEntry, format_real("(G0)", value).value());
      d.user_click(platform::id_ok);
    });
  }
  void run_case(const Case& c) {
    std::filesystem::remove(path("HELIX.PRG"));
    host.files.queue(path("HELIX.PAY"));
    host.files.queue(path("HELIX.PRG"));
    answer("Enter mandrel datum (Xdat)", c.datum);
    for (const auto& [question, value] : c.answers) answer(question, value);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
    run(c.machine_type);
  }
};

TEST_F(GcodeRoundTrip, EveryMachineTypeBringsTheEyeBack) {
  const double plane = control_plane_distance(Helix{});
  const std::vector<Case> cases = {
      {.name = "3-plane, mandrel turning positive",
       .machine_type = 2,
       .dphi = 0.15,
       .datum = 2,
       .answers = {{"Enter payout clearance for 2 axis system", plane - kMandrelRadius},
                   {"Enter end plane clearance", 20}},
       .control_plane = true},
      {.name = "3-plane, mandrel turning negative",
       .machine_type = 2,
       .dphi = -0.15,
       .answers = {{"Enter payout clearance for 2 axis system", plane - kMandrelRadius},
                   {"Enter end plane clearance", 20}},
       .control_plane = true},
      {.name = "feed ring, 3 axes",
       .machine_type = 8,
       .dphi = 0.15,
       .datum = 3,
       .answers = {{"Enter payout ring radius", 20}},
       .ring_radius = 20},
      {.name = "feed ring, 2 axes, eye on the clearance circle",
       .machine_type = 9,
       .dphi = -0.15,
       .answers = {{"Enter payout clearance for 2 axis system", 25},
                   {"Enter payout ring radius", 12}},
       .ring_radius = 12},
      // A ring machine whose roll axis is geared to 0 writes no roll, yet the
      // ring still leans with the fibre: the carriage stands where it does
      // with a roll axis.
      {.name = "feed ring, roll axis geared to 0",
       .machine_type = 8,
       .dphi = -0.15,
       .gearing = {2, 1, 1, 1, 0, 1},
       .offsets = {10, 100, -20, 5, 4, 0},
       .datum = 1,
       .answers = {{"Enter payout ring radius", 30}},
       .ring_radius = 30},
      {.name = "feed ring on the clearance circle, roll axis geared to 0",
       .machine_type = 9,
       .dphi = 0.15,
       .gearing = {2, 1, 1, 1, 0, 1},
       .answers = {{"Enter payout clearance for 2 axis system", 25},
                   {"Enter payout ring radius", 16}},
       .ring_radius = 16},
      {.name = "cylindrical axis",
       .machine_type = 11,
       .dphi = 0.15,
       .datum = 3,
       .settings = "$T11-CENTRE-AX4-COORD=40\n$T11-CENTRE-AX5-COORD=30\n",
       .centre = {40, 30}},
      {.name = "cylindrical axis with eye yaw",
       .machine_type = 15,
       .dphi = -0.15,
       .gearing = {2, 1, 2, 1, 1, 1.5},
       .datum = 4,
       .settings = "$T11-CENTRE-AX4-COORD=-20\n$T11-CENTRE-AX5-COORD=50\n$AX-3-ROTN-OFFSET=5\n",
       .centre = {-20, 25},
       .yaw_arm = 15},
      {.name = "geared axes with offsets",
       .machine_type = 4,
       .dphi = 0.15,
       .gearing = {1.5, 1.25, 0.5, 2, 1.5, 1},
       .offsets = {-30, 250, 40, -12, 15, -7},
       .eye_length = 4,
       .datum = 3,
       .settings = "$AX5-ZOFFSET=7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(read_config(machine_of(c)), 0);
    const Helix helix = helix_of(c);
    write("HELIX.PAY", helix.text());
    run_case(c);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    ASSERT_EQ(session.post.run.output_file_list, std::vector<std::string>{"HELIX.PRG"});

    std::map<char, double> start;
    std::vector<std::map<char, double>> moves;
    double clearance_radius = 0;
    for (const std::string& line : lines_of("HELIX.PRG")) {
      const auto words = testing::parse_nc_line(line);
      ASSERT_TRUE(words) << line;
      if (line.starts_with("(RCLR ")) clearance_radius = testing::read_double(line.substr(6));
      const auto w = words_of(*words);
      if (line.starts_with("G90"))
        start = w;
      else if (line.starts_with("G91") || line.starts_with("G01"))
        moves.push_back(w);
    }
    ASSERT_EQ(static_cast<int>(moves.size()), helix.points - 1);
    ASSERT_TRUE(start.count('A'));

    // The templates show the clearance radius as set up, never negated.
    const bool asks_clearance = c.machine_type == 2 || c.machine_type == 9;
    const double clearance = asks_clearance ? c.answers[0].second : 25.0;  // else the file's
    EXPECT_NEAR(clearance_radius, kMandrelRadius + clearance, 1e-3);

    std::map<char, double> at = start;
    for (int i = 0; i < helix.points; ++i) {
      if (i > 0) {
        const auto& move = moves[static_cast<std::size_t>(i - 1)];
        for (const char axis : std::string_view(kAxisLetters)) at[axis] += move.at(axis);
        EXPECT_GT(move.at('F'), 0);
      }
      const Vec3 expected = helix.eye(i);
      const Vec3 fibre = helix.fibre(i);
      const Vec3 direction =
          unit({expected[0] - fibre[0], expected[1] - fibre[1], expected[2] - fibre[2]});
      const Vec3 eye = eye_from_axes(c, at, direction);
      if (c.gearing[4] == 0) {
        EXPECT_EQ(at.at('B'), c.offsets[4]) << "point " << i;
      }
      // Within two steps of the axis formats (3 decimals).
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(eye[static_cast<std::size_t>(j)], expected[static_cast<std::size_t>(j)], 2e-3)
            << "point " << i << " coordinate " << j;
      if (c.control_plane) {
        // Only the eye geometry takes the winding sense: the eye stands on
        // the far side of the mandrel (negative vertical) when it turns
        // the positive way.
        const double vertical = (at.at('Z') - c.offsets[3]) / c.gearing[3];
        EXPECT_NEAR(vertical, c.dphi > 0 ? -clearance_radius : clearance_radius, 2e-3)
            << "point " << i;
      }
    }
    // The mandrel ends exactly one net rotation after its start.
    const double net = (helix.points - 1) * helix.dphi * c.gearing[0] * testing::kDegreesPerRadian;
    EXPECT_NEAR(at.at('A') - start.at('A'), net, 1e-3);
  }
}

}  // namespace
}  // namespace wyndra
