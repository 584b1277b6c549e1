#pragma once

// The test machines of the sixteen kinematics: each machine type set up with
// its gearing, offsets and the questions a run asks for it, and the eye its
// axes hold, worked out from the machine's geometry alone.

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../support/numbers.h"
#include "kinematics_test_support.h"

namespace wyndra::testing {

inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr char kAxisLetters[] = "AXYZBC";          // internal axis order
inline constexpr int kConfigAxis[] = {1, 4, 5, 6, 2, 3};  // key number of each internal axis

// One machine set-up and what the run asks for it.
struct MachineCase {
  const char* name;
  int machine_type;
  double dphi = 0.15;  // winding sense of a helix wound on it
  std::array<double, 6> gearing{2, 1, 1, 1, 1, 1};
  std::array<double, 6> offsets{10, 100, -20, 5, 0, 0};
  double eye_length = 10;
  double datum = 0;
  std::string settings;
  // The questions after the mandrel datum, in the order they come.
  std::vector<std::pair<std::string, double>> answers;
  double ring_radius = 0;          // types 8 and 9
  std::array<double, 2> centre{};  // types 11 and 15: arm pivot (x, radial)
  double yaw_arm = 0;              // the eye-yaw arm of type 15, and of the types that yaw
  bool control_plane = false;      // type 2: the clearance puts the plane through the eye

  // The configuration keys of the set-up.
  std::string keys() const {
    std::string text = settings;
    for (int j = 0; j < 6; ++j) {
      const std::string n = std::to_string(kConfigAxis[j]);
      text += "$GEARING-AX-" + n + "=" + to_text(gearing[j]) + "\n";
      text += "$OFFSET-AX-" + n + "=" + to_text(offsets[j]) + "\n";
    }
    text += "$PAYOUT-EYE-DEFAULT-LEN=" + to_text(eye_length) + "\n";
    return text;
  }
  // The clearance a type-1, -2 or -9 machine is given, if any.
  double clearance() const {
    for (const auto& [question, value] : answers)
      if (question == "Enter payout clearance for 2 axis system") return value;
    return 0;
  }
};

// The eye that the axes at `at` (internal order) hold, in the frame of the
// mandrel standing at its zero, for the fibre leaving the point along
// `direction` in that same frame.
inline Vec3 eye_from_axes(const MachineCase& c, const std::array<double, 6>& at,
                          const Vec3& direction) {
  std::array<double, 6> u{};
  for (int j = 0; j < 6; ++j) {
    const bool rotary = j == 0 || j >= 4;
    // An axis geared to 0 stands still whatever the angle: it tells nothing.
    if (c.gearing[j] == 0) continue;
    u[j] = (at[static_cast<std::size_t>(j)] - c.offsets[j]) /
           (c.gearing[j] * (rotary ? kDegreesPerRadian : 1));
  }
  const double theta = u[0];
  double x = u[1] - c.datum;
  double y = u[2] - c.eye_length;
  const double z = u[3];
  // The eye-yaw arm: the carriage stands back by its sine, the cross-feed
  // by what its cosine leaves of it.
  const bool yaws = c.machine_type == 3 || c.machine_type == 6 || c.machine_type == 7 ||
                    c.machine_type == 10 || c.machine_type == 11 || c.machine_type == 13 ||
                    c.machine_type == 16;
  if (yaws && c.machine_type != 11) {
    x += c.yaw_arm * std::sin(u[5]);
    y += (1 - std::cos(u[5])) * c.yaw_arm;
  }
  Vec3 machine{x, y, z};
  switch (c.machine_type) {
    case 8:
    case 9: {
      // The feed ring lies square to the radial direction at the eye, the
      // plane the eye roll turns in. The fibre bears on the ring's rim on the
      // side it is pulled towards, the contact point, so it leaves the ring
      // one ring radius from the centre towards the contact point along its
      // own direction in that plane: along the mandrel axis the carriage,
      // the ring's centre, stands r cos(roll) from the eye, away from the
      // contact point.
      const Vec3 d = turn_x(direction, theta);
      machine[0] -= c.ring_radius * d[0] / std::hypot(d[0], d[2]);
      break;
    }
    case 11:
    case 15: {
      // The carriage axis holds the arm angle in degrees and the cross-feed
      // the arm length from the pivot; the eye-yaw arm of type 15 turns the
      // arm back by the angle it adds at the arm's end. The mandrel datum
      // moves the pivot along the mandrel, not the angle.
      const double length = y;
      double angle = u[1] / kDegreesPerRadian;
      if (c.machine_type == 15) angle += std::asin(c.yaw_arm * std::sin(u[5]) / length);
      machine = {c.centre[0] - c.datum - length * std::sin(angle),
                 c.centre[1] + length * std::cos(angle), 0.0};
      break;
    }
    default:
      break;
  }
  return turn_x(machine, -theta);
}

}  // namespace wyndra::testing
