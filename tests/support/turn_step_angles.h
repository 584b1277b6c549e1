#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/written_digits.h"
#include "numbers.h"
#include "scratch_folder.h"

namespace wyndra::testing {

// For each step between two point records of a payout on the cylinder of
// radius r about the X axis: the angle (degrees from the axis) at which the
// step winds, tan a = r dphi / dx, the angles the directions of the records
// it leaves from and arrives at state, and how far the wound angle may be
// off for the five digits the records give each coordinate. Steps with an end off the
// cylinder (|X| at or beyond `inside`, or radius off r by more than 0.01)
// and repeated points are left out.
struct TurnStep {
  double x = 0;
  double wound = 0;
  double stated = 0;
  double next_x = 0;
  double next_stated = 0;
  double rounding = 0;  // degrees
};

// Half a unit of the fifth significant digit of v: what E13.5 may round off.
inline double fifth_digit(double v) {
  return ::wyndra::half_last_digit(v, 5);
}

inline std::vector<TurnStep> cylinder_steps(const std::filesystem::path& pay, double r,
                                            double inside = 1e300) {
  std::istringstream in(ScratchFolder::read(pay));
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  while (std::getline(in, line) && line.starts_with("$")) {
  }
  struct Record {
    double x, y, z, dx, dy, dz;
  };
  std::vector<Record> records;
  while (std::getline(in, line)) {
    if (line.starts_with("ANR")) continue;
    // Three E13.5 for the point, three F11.7 for the direction.
    const auto field = [&](std::size_t at, std::size_t width) {
      return read_double(line.substr(at, width));
    };
    records.push_back(
        {field(0, 13), field(13, 13), field(26, 13), field(39, 11), field(50, 11), field(61, 11)});
    std::getline(in, line);  // the eye line
  }
  std::vector<TurnStep> steps;
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    const Record& a = records[i];
    const Record& b = records[i + 1];
    const bool on = std::fabs(a.x) < inside && std::fabs(b.x) < inside &&
                    std::fabs(std::hypot(a.y, a.z) - r) < 0.01 &&
                    std::fabs(std::hypot(b.y, b.z) - r) < 0.01;
    if (!on) continue;
    const double dphi = std::remainder(std::atan2(b.y, b.z) - std::atan2(a.y, a.z), 2 * M_PI);
    const double dx = b.x - a.x;
    if (std::hypot(dx, r * dphi) < 1e-3) continue;
    const auto angle_of = [](const Record& p) {
      return std::acos(std::min(1.0, std::fabs(p.dx) / std::hypot(p.dx, p.dy, p.dz))) * 180 / M_PI;
    };
    const double wound = std::atan2(r * std::fabs(dphi), std::fabs(dx));
    // The step across the axis (r dphi) and along it (dx), each off by the
    // rounding of its two ends, turn the angle by at most this much.
    const double across_off =
        fifth_digit(a.y) + fifth_digit(a.z) + fifth_digit(b.y) + fifth_digit(b.z);
    const double along_off = fifth_digit(a.x) + fifth_digit(b.x);
    const double rounding = (std::cos(wound) * across_off + std::sin(wound) * along_off) /
                            std::hypot(dx, r * dphi) * 180 / M_PI;
    steps.push_back({a.x, wound * 180 / M_PI, angle_of(a), b.x, angle_of(b), rounding});
  }
  return steps;
}

}  // namespace wyndra::testing
