#pragma once

// How the point loop puts an axis value and its move on the axis's output
// grid: the checks that stop a run, the rounding, and the short way that
// nearly every point takes, which gives the same bits.

#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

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

// The grid steps of a move from the last output to a value: the steps
// between the two on their grid, so that the moves written add up to exactly
// the values on the grid, however far the run goes. Both values fit their
// grid (value_fit).
inline long long grid_steps_between(double last, double value, double resolution) {
  return round_half_away(value * resolution) - round_half_away(last * resolution);
}

inline GridFit move_steps_fit(long long steps) {
  return steps > kMaxMoveSteps || steps < kMinMoveSteps ? GridFit::too_large : GridFit::fits;
}

// An axis value and its move from the last output, each counted in grid
// steps, where the value, the last output and the move all count well inside
// int (within_int): then both fit their grids, the value's count is
// value_on_grid's and the move's is grid_steps_between's, which the value and
// the move divide into by the resolution.
struct GridSteps {
  int value;
  int move;
};

inline bool small_grid_steps(double value, double last, double resolution, GridSteps& steps) {
  const double value_steps = value * resolution;
  const double last_steps = last * resolution;
  if (!within_int(value_steps) || !within_int(last_steps)) return false;
  const int value_count = round_within_int(value_steps);
  const long long move = static_cast<long long>(value_count) - round_within_int(last_steps);
  if (!within_int(static_cast<double>(move))) return false;
  steps = {value_count, static_cast<int>(move)};
  return true;
}

// Whether x lies well inside the steps a value may count (|x| < 2^51), where
// round_within_value rounds it; false for NaN.
inline bool within_value_steps(double x) {
  return std::fabs(x) < 0x1p51;
}

// round_half_away of an x within_value_steps, the short way: truncate in 64
// bits and step by the fraction, which x minus its truncation gives exactly.
inline long long round_within_value(double x) {
  const long long whole = static_cast<long long>(x);
  const double fraction = x - static_cast<double>(whole);
  return whole + static_cast<long long>(fraction >= 0.5) - static_cast<long long>(fraction <= -0.5);
}

// small_grid_steps for a value past int, as a long winding's mandrel counts
// after some 6,000 turns: where the value and the last output count well
// inside what a value may (within_value_steps) and the move well inside
// int, both fit their grids and nothing can be refused; the value's count is
// value_on_grid's and the move's grid_steps_between's.
struct FarGridSteps {
  long long value;
  long long move;
};

inline bool far_grid_steps(double value, double last, double resolution, FarGridSteps& steps) {
  const double value_steps = value * resolution;
  const double last_steps = last * resolution;
  if (!within_value_steps(value_steps) || !within_value_steps(last_steps)) return false;
  const long long value_count = round_within_value(value_steps);
  const long long move = value_count - round_within_value(last_steps);
  if (!within_int(static_cast<double>(move))) return false;
  steps = {value_count, move};
  return true;
}

// small_grid_steps that keeps its last small steps of an axis: asked again
// for the same value, last output and resolution (NaN is never the same), it
// gives them without rounding again.
class StandingGridSteps {
 public:
  bool steps(double value, double last, double resolution, GridSteps& steps) {
    if (value == value_ && last == last_ && resolution == resolution_) {
      steps = steps_;
      return true;
    }
    if (!small_grid_steps(value, last, resolution, steps)) return false;
    value_ = value;
    last_ = last;
    resolution_ = resolution;
    steps_ = steps;
    return true;
  }

 private:
  double value_ = std::numeric_limits<double>::quiet_NaN();
  double last_ = std::numeric_limits<double>::quiet_NaN();
  double resolution_ = std::numeric_limits<double>::quiet_NaN();
  GridSteps steps_{};
};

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
