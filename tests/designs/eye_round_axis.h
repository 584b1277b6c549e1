#pragma once

// How the eye of a written payout goes round the X axis against its fibre:
// the machine turns the mandrel to the eye's angle, so an eye that goes
// back round the axis while the fibre goes on turns the mandrel back under
// a fibre still being laid on it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "base/written_digits.h"
#include "design_bench.h"

namespace wyndra::testing {

// Half the last of the five significant digits a record gives v.
inline double half_fifth_digit(double v) {
  return ::wyndra::half_last_digit(v, 5);
}

// How far round the axis the five written digits of (y, z) may leave it.
inline double written_turn_slack(double y, double z) {
  const double r2 = y * y + z * z;
  return r2 > 0 ? (half_fifth_digit(y) * std::fabs(z) + half_fifth_digit(z) * std::fabs(y)) / r2
                : M_PI;
}

// The turn round the axis from one point to the next, radians, from +z
// towards +y, the shorter way.
inline double turn_round_axis(const PayoutFile::Point& from, const PayoutFile::Point& to) {
  return std::remainder(std::atan2(to.y, to.z) - std::atan2(from.y, from.z), 2 * M_PI);
}

// The way the fibre of a payout winds round the axis over its records: +1
// from +z towards +y, -1 the other way.
inline int fibre_sense(const PayoutFile& pay) {
  double turned = 0;
  for (std::size_t i = 1; i < pay.fibre.size(); ++i)
    turned += turn_round_axis(pay.fibre[i - 1], pay.fibre[i]);
  return turned < 0 ? -1 : 1;
}

// How far a point written with five digits may lie from the point it
// stands for.
inline double written_point_slack(const PayoutFile::Point& p) {
  return std::hypot(half_fifth_digit(p.x), half_fifth_digit(p.y), half_fifth_digit(p.z));
}

// How far the eye of record i lies off its fibre's line, and how far along
// that line ahead of the fibre point (negative behind it).
inline double eye_off_fibre_line(const PayoutFile& pay, std::size_t i) {
  const auto& f = pay.fibre[i];
  const auto& d = pay.direction[i];
  const auto& e = pay.eye[i];
  const double ux = e.x - f.x, uy = e.y - f.y, uz = e.z - f.z;
  return std::hypot(uy * d.z - uz * d.y, uz * d.x - ux * d.z, ux * d.y - uy * d.x);
}
inline double eye_along_fibre_line(const PayoutFile& pay, std::size_t i) {
  const auto& f = pay.fibre[i];
  const auto& d = pay.direction[i];
  const auto& e = pay.eye[i];
  return (e.x - f.x) * d.x + (e.y - f.y) * d.y + (e.z - f.z) * d.z;
}

// The largest step back round the axis an eye takes, beyond what the
// written digits of the two eyes allow, from one record to the next while
// the fibre goes on in `sense`; where (record index) and what the eye and
// fibre were. No step back: 0 degrees and an empty text.
struct EyeStepBack {
  double degrees = 0;
  std::size_t record = 0;
  std::string where;
};
inline EyeStepBack largest_eye_step_back(const PayoutFile& pay, int sense) {
  EyeStepBack worst;
  for (std::size_t i = 1; i < pay.fibre.size() && i < pay.eye.size(); ++i) {
    if (sense * turn_round_axis(pay.fibre[i - 1], pay.fibre[i]) < 0) continue;
    const auto& a = pay.eye[i - 1];
    const auto& b = pay.eye[i];
    const double back = -sense * turn_round_axis(a, b) - written_turn_slack(a.y, a.z) -
                        written_turn_slack(b.y, b.z);
    if (back * 180 / M_PI > worst.degrees) {
      worst.degrees = back * 180 / M_PI;
      worst.record = i;
      worst.where = "record " + std::to_string(i) + ", fibre at x " + to_text(pay.fibre[i].x) +
                    ", eye at x " + to_text(b.x) + " from " + to_text(a.x);
    }
  }
  return worst;
}

// Every eye of the payout on its fibre's line, ahead of the fibre point and
// not inside the envelope (radius at X, 0 where there is none) by more than
// its written digits let it seem; and no eye going back round the axis
// while the fibre goes on.
inline void expect_eyes_on_their_lines_outside(const PayoutFile& pay,
                                               const std::function<double(double)>& envelope) {
  for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
    const auto& e = pay.eye[i];
    EXPECT_LE(eye_off_fibre_line(pay, i),
              written_point_slack(e) + written_point_slack(pay.fibre[i]))
        << "record " << i << ": the eye is off its fibre's line";
    EXPECT_GT(eye_along_fibre_line(pay, i), 0) << "record " << i;
    const double dx = 2 * half_fifth_digit(e.x);
    EXPECT_GE(std::hypot(e.y, e.z) + half_fifth_digit(e.y) + half_fifth_digit(e.z),
              std::min(envelope(e.x - dx), envelope(e.x + dx)))
        << "record " << i << ": the eye at x " << e.x << " is inside the envelope";
  }
  const auto back = largest_eye_step_back(pay, fibre_sense(pay));
  EXPECT_EQ(back.where, "") << "the eye steps back by " << to_text(back.degrees) << " degrees";
}

}  // namespace wyndra::testing
