#pragma once

// How the point loop puts an axis value and its move on the axis's output
// grid: the checks that stop a run, the rounding, and the short way that
// nearly every point takes, which gives the same bits.

#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/rounding.h"

namespace wyndra {

// The grid steps a move may count: a signed 32-bit integer, as the
// machine's increments take them; one past either end would be written
// clamped.
inline constexpr long long kMaxMoveSteps = INT_MAX;
inline constexpr long long kMinMoveSteps = INT_MIN;
// The grid steps an axis value may count: below 2^52 a double holds every
// grid point of a decimal resolution, so the value goes on its grid exactly
// (a long winding's mandrel passes 2^31 thousandths of a degree after some
// 6,000 turns, and its program must not stop there).
inline constexpr long long kMaxValueSteps = (1LL << 52) - 1;

// How an axis value or move goes on its output grid.
enum class GridFit { fits, not_a_number, too_large };

inline GridFit grid_fit(double value, double resolution, long long low, long long high) {
  const double steps = value * resolution;
  // Nearly every value: below the limit it rounds to at most the limit.
  if (within_int(steps)) return GridFit::fits;
  if (!std::isfinite(value)) return GridFit::not_a_number;
  const long long count = round_half_away(steps);
  return count > high || count < low ? GridFit::too_large : GridFit::fits;
}

inline GridFit move_fit(double move, double resolution) {
  return grid_fit(move, resolution, kMinMoveSteps, kMaxMoveSteps);
}

inline GridFit value_fit(double value, double resolution) {
  return grid_fit(value, resolution, -kMaxValueSteps, kMaxValueSteps);
}

// A move on the axis's output grid, halves away from zero; the move fits.
inline double on_grid(double move, double resolution) {
  return static_cast<double>(nint(move * resolution)) / resolution;
}

// An axis value on its output grid, halves away from zero: the same as a
// move's below 2^31 steps, and exact up to the value's limit.
inline double value_on_grid(double value, double resolution) {
  return static_cast<double>(round_half_away(value * resolution)) / resolution;
}

// An axis value and its move from the last output, each counted in grid
// steps, where both count well inside int (within_int): then both fit their
// grids, and the counts are value_on_grid's and on_grid's, which the value
// and the move divide into by the resolution. Note that the move is counted
// from value - last, not from the value's count: last need not lie on the
// grid.
struct GridSteps {
  int value;
  int move;
};

inline bool small_grid_steps(double value, double last, double resolution, GridSteps& steps) {
  const double value_steps = value * resolution;
  const double move_steps = (value - last) * resolution;
  if (!within_int(value_steps) || !within_int(move_steps)) return false;
  steps = {round_within_int(value_steps), round_within_int(move_steps)};
  return true;
}

// Counts of grid steps over the resolution, as the last ones worked out for
// each axis: an axis that stands still, or moves at a steady pace, repeats
// its counts, and the division is left out. Other resolutions start afresh;
// they count by their bits (5 / +0 is not 5 / -0).
template <std::size_t Axes>
class GridQuotients {
 public:
  void use(const std::array<double, Axes>& resolution) {
    if (started_ && std::memcmp(resolution.data(), resolution_.data(), sizeof resolution_) == 0)
      return;
    started_ = true;
    resolution_ = resolution;
    for (std::size_t i = 0; i < Axes; ++i) value_[i] = move_[i] = {0, 0.0 / resolution[i]};
  }
  // The value's and the move's quotients of axis i for the resolutions in use.
  double value(std::size_t i, int steps) { return quotient(value_[i], steps, resolution_[i]); }
  double move(std::size_t i, int steps) { return quotient(move_[i], steps, resolution_[i]); }

 private:
  struct Last {
    int steps;
    double quotient;
  };
  static double quotient(Last& last, int steps, double resolution) {
    if (steps != last.steps) last = {steps, static_cast<double>(steps) / resolution};
    return last.quotient;
  }

  bool started_ = false;
  std::array<double, Axes> resolution_{};
  std::array<Last, Axes> value_{};
  std::array<Last, Axes> move_{};
};

}  // namespace wyndra
