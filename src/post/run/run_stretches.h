#pragma once

// How the main program calls a sub program of incremental moves so that its
// runs add up to what they demand. Each run moves an axis by its own motion
// on the output grid, which differs from the exact motion by less than a
// step; called again and again the difference would add up. The runs are
// called in stretches instead, and after a stretch a correcting move of a
// step brings each axis that would pass half a step off its exact demand
// back within half a step.

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "post/config/sm_registry.h"

namespace wyndra {

using StretchAxes = std::array<double, kAxisCount>;

// Past half a step off the exact demand an axis takes its correction.
inline constexpr double kHalfStep = 0.5;
// Steps a run may pass its exact turn by and still count as on it: what
// the sums of a long winding's angles carry in their last bits.
inline constexpr double kTurnNoise = 1e-6;

// Whether an axis that ends `steps` off its exact demand has drifted: past
// half a step by more than the sums' last bits carry, so that an end on the
// half step is no drift.
inline bool drifted_past_half_step(double steps) {
  return std::fabs(steps) > kHalfStep + kTurnNoise;
}

struct RunStretch {
  long long runs = 0;
  StretchAxes correction{};  // the move after the runs, in axis units, on the grid
};

// What one item's runs are, per axis: how far its start on the grid stands
// off its exact start, what a run moves it on the grid and exactly, and the
// grid's steps a unit.
struct RunMotion {
  StretchAxes start_offset{};
  StretchAxes grid_motion{};
  StretchAxes exact_motion{};
  StretchAxes resolution{};
};

// The stretches that call `runs` runs, each followed by its correction (none
// after the last where nothing needs it); one stretch of every run when no
// axis drifts. An axis whose motion on the grid is a whole step or more off
// the exact one (a move held back by the payout) is left as it runs. Empty
// when more than `most` stretches would be needed.
std::vector<RunStretch> plan_run_stretches(long long runs, const RunMotion& motion,
                                           std::size_t most);

// Steps each axis ends off its exact demand after `runs` runs with no
// correction between them; none for an axis that does not drift (see
// plan_run_stretches).
StretchAxes uncorrected_drift(long long runs, const RunMotion& motion);

// Where a run's last point puts the mandrel: `end` on the grid to the
// nearest step, unless the run's turn from `start` (on the grid) would then
// pass the exact turn `exact` in the way the mandrel turns; then a step
// short of it, so that the runs lag and every correction between them turns
// the mandrel forward. Never short of `last`, the value written before it:
// the mandrel would turn back to reach it.
double lagging_run_end(double end, double start, double exact, double last, double resolution);

}  // namespace wyndra
